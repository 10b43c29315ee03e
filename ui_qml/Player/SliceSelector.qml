import QtQuick 2.15
import QtQuick.Controls 2.15
import com.norvik.orvane 1.0
import "qrc:/ui_qml/Components"
import "qrc:/ui_qml/Components/PanelStyle.js" as Style

// The crop of one player's media: the picture with the kept rectangle, the
// rectangle's position and size in pixels or percent, the ratio lock, and
// Cancel (the crop of the opening back) or Create (keep it).
DialogBase {
    id: root
    objectName: "sliceSelector"
    width: 800
    height: 600

    signal cancelRequested()

    readonly property var player: SliceSelector.associatedPlayer
    readonly property real sourceW: player && player.sourceWidth > 0 ? player.sourceWidth : 1280
    readonly property real sourceH: player && player.sourceHeight > 0 ? player.sourceHeight : 720
    readonly property rect crop: player ? player.cropArea : Qt.rect(0, 0, 1, 1)
    readonly property bool inPixels: SliceSelector.cropUnit === SliceSelector.CropUnit.Pixel
    property int pictureSerial: 0

    title: "Slice Selector " + (player ? player.name : "(none)")

    // The title bar's cross cancels like the Cancel button.
    MouseArea {
        parent: root.closeButton
        anchors.fill: parent
        z: 10
        onClicked: root.cancelRequested()
    }

    Connections {
        target: root.player
        ignoreUnknownSignals: true
        function onSourceChanged() { root.pictureSerial = Math.floor(Math.random() * 1000000) }
    }

    // The player's bounds as they are, then the crop, held inside the media
    // (as SliceSelector::editCropArea holds it).
    function edit(x, y, w, h) {
        if (!player)
            return
        var left = Math.min(Math.max(x, 0), 1)
        var top = Math.min(Math.max(y, 0), 1)
        player.computeBounds()
        player.cropArea = Qt.rect(left, top, Math.min(Math.max(w, 0), 1 - left), Math.min(Math.max(h, 0), 1 - top))
    }
    function shown(value, size) { return inPixels ? Math.round(value * size) : Math.round(value * 1000) / 10 }
    function fromShown(value, size) { return inPixels ? value / size : value / 100 }

    Item {
        id: stage
        objectName: "stage"
        x: 16; y: 12
        width: root.width - 32
        height: root.height - root.titleBarHeight - 130

        readonly property real fit: Math.min(width / root.sourceW, height / root.sourceH)
        readonly property real pw: root.sourceW * fit
        readonly property real ph: root.sourceH * fit

        Rectangle {
            id: picture
            anchors.centerIn: parent
            width: stage.pw; height: stage.ph
            color: Style.field
            Image {
                anchors.fill: parent
                cache: false
                source: root.player ? "image://playermedia/image" + root.pictureSerial + ".png" : ""
            }
            Rectangle {
                id: cropRect
                objectName: "cropRectangle"
                x: root.crop.x * picture.width
                y: root.crop.y * picture.height
                width: root.crop.width * picture.width
                height: root.crop.height * picture.height
                color: "transparent"
                border.color: Style.accent
                border.width: 2
                MouseArea {
                    objectName: "cropDragArea"
                    anchors.fill: parent
                    enabled: root.player !== null
                    property point pressedAt
                    property rect start
                    onPressed: { pressedAt = mapToItem(picture, mouse.x, mouse.y); start = root.crop }
                    onPositionChanged: {
                        var p = mapToItem(picture, mouse.x, mouse.y)
                        var nx = Math.max(0, Math.min(1 - start.width, start.x + (p.x - pressedAt.x) / picture.width))
                        var ny = Math.max(0, Math.min(1 - start.height, start.y + (p.y - pressedAt.y) / picture.height))
                        root.edit(nx, ny, start.width, start.height)
                    }
                }
            }
        }
    }

    Row {
        id: fields
        anchors { left: parent.left; leftMargin: 16; bottom: buttons.top; bottomMargin: 14 }
        spacing: 12
        Repeater {
            model: [ { label: "X", key: "x", size: root.sourceW }, { label: "Y", key: "y", size: root.sourceH },
                     { label: "W", key: "width", size: root.sourceW }, { label: "H", key: "height", size: root.sourceH } ]
            delegate: Row {
                spacing: 4
                Text { text: modelData.label; color: Style.label; anchors.verticalCenter: parent.verticalCenter }
                PanelTextField {
                    objectName: "crop_" + modelData.key
                    width: 70
                    enabled: root.player !== null
                    text: root.shown(root.crop[modelData.key], modelData.size)
                    validator: DoubleValidator { bottom: 0 }
                    onEditingFinished: {
                        var r = { x: root.crop.x, y: root.crop.y, width: root.crop.width, height: root.crop.height }
                        r[modelData.key] = root.fromShown(parseFloat(text), modelData.size)
                        root.edit(r.x, r.y, r.width, r.height)
                    }
                }
            }
        }
        PanelCheckBox {
            objectName: "ratioLock"
            width: implicitWidth
            text: "Lock ratio"
            enabled: root.player !== null
            checked: root.player ? root.player.ratioLocked : false
            onToggled: if (root.player) root.player.ratioLocked = checked
        }
        PanelComboBox {
            objectName: "cropUnit"
            width: 110
            model: ["Percentage", "Pixel"]
            currentIndex: SliceSelector.cropUnit
            onActivated: SliceSelector.cropUnit = index
        }
    }

    Row {
        id: buttons
        anchors { right: parent.right; rightMargin: 16; bottom: parent.bottom; bottomMargin: 14 }
        spacing: 10
        PushButton { objectName: "cancelButton"; text: "Cancel"; onClicked: root.cancelRequested() }
        PushButton { objectName: "createButton"; text: "Create"; onClicked: root.closeRequested() }
    }
}
