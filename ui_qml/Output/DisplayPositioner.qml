import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQml 2.15
import "qrc:/ui_qml/Components"
import "qrc:/ui_qml/Components/PanelStyle.js" as Style

// The displays' places: the canvas drawn to scale with each display a
// numbered rectangle on it or beside it (a grid of screens may reach past
// the canvas). Dragging a rectangle moves its display, dragging its
// bottom-right corner resizes it, in whole canvas pixels and never left of
// or above the canvas; a click selects it. Below, the selected display's
// place and size as numbers. Every change writes the display's geometry,
// which keeps a display at least 100 x 100.
ColumnLayout {
    id: root
    objectName: "displayPositioner"
    spacing: 6

    // The set-up backend: the canvas size.
    property var setup: null
    // The OutputDisplayBackend objects, in display order.
    property var displayList: []
    // The selected display's index, shared with the display list.
    property int currentIndex: 0
    signal picked(int index)

    readonly property int minimumSize: 100
    readonly property int canvasWidth: setup ? Math.max(1, setup.canvasWidth) : 1
    readonly property int canvasHeight: setup ? Math.max(1, setup.canvasHeight) : 1
    readonly property int maxWidth: setup ? Math.max(minimumSize, setup.maxWidth) : minimumSize
    readonly property int maxHeight: setup ? Math.max(minimumSize, setup.maxHeight) : minimumSize
    readonly property var selected: displayList.length > 0
        ? displayList[Math.max(0, Math.min(currentIndex, displayList.length - 1))] : null
    // The area drawn: the canvas and every display (an entry may be a
    // display already gone while the set-up makes its displays anew).
    readonly property int spanWidth: {
        var w = canvasWidth
        for (var i = 0; i < displayList.length; ++i)
            if (displayList[i] && displayList[i].geometry)
                w = Math.max(w, displayList[i].geometry.x + displayList[i].geometry.width)
        return w
    }
    readonly property int spanHeight: {
        var h = canvasHeight
        for (var i = 0; i < displayList.length; ++i)
            if (displayList[i] && displayList[i].geometry)
                h = Math.max(h, displayList[i].geometry.y + displayList[i].geometry.height)
        return h
    }
    // Held while a rectangle is dragged: the scale stays that of the
    // press, so that the pointer keeps its place on the display.
    property bool dragging: false

    function clamp(value, low, high) { return Math.max(low, Math.min(high, value)) }

    // Writes a rectangle of whole pixels, its size within [minimum, the
    // largest canvas], its place never left of or above the canvas.
    function place(display, x, y, width, height) {
        if (!display)
            return
        var w = clamp(Math.round(width), minimumSize, maxWidth)
        var h = clamp(Math.round(height), minimumSize, maxHeight)
        display.geometry = Qt.rect(Math.max(0, Math.round(x)), Math.max(0, Math.round(y)), w, h)
    }

    Item {
        id: area
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 120
        clip: true
        readonly property real margin: 4
        property real scale: 1
        Binding on scale {
            when: !root.dragging
            value: Math.max(0.0001, Math.min((area.width - 2 * area.margin) / root.spanWidth,
                                             (area.height - 2 * area.margin) / root.spanHeight))
            restoreMode: Binding.RestoreNone
        }

        Rectangle {
            id: canvas
            objectName: "positionerCanvas"
            x: area.margin
            y: area.margin
            width: root.canvasWidth * area.scale
            height: root.canvasHeight * area.scale
            color: Style.field
            border.color: Style.border

            Repeater {
                model: root.displayList
                delegate: Rectangle {
                    id: box
                    objectName: "positionedDisplay" + index
                    // Null, or a display already gone, while the set-up
                    // makes its displays anew.
                    property var display: modelData
                    readonly property var g: display && display.geometry ? display.geometry : null
                    readonly property bool current: index === root.currentIndex
                    x: g ? g.x * area.scale : 0
                    y: g ? g.y * area.scale : 0
                    width: g ? g.width * area.scale : 0
                    height: g ? g.height * area.scale : 0
                    visible: g !== null
                    z: current ? 1 : 0
                    color: Qt.rgba(0.4, 0.4, 0.4, 0.35)
                    border.color: current ? Style.accent : Style.border
                    border.width: current ? 2 : 1

                    Text {
                        anchors.centerIn: parent
                        text: index + 1
                        color: box.current ? Style.accent : Style.text
                        font.family: Style.fontFamily
                        font.pixelSize: Style.fontPixelSize + 4
                    }

                    // A drag from inside the rectangle, in canvas pixels
                    // from where it was taken; the geometry at the press
                    // stays the reference so that rounding does not drift.
                    MouseArea {
                        id: mover
                        anchors.fill: parent
                        cursorShape: Qt.SizeAllCursor
                        property point taken
                        property rect atPress
                        onPressed: {
                            root.dragging = true
                            root.picked(index)
                            taken = mapToItem(canvas, mouse.x, mouse.y)
                            atPress = box.g ? box.g : Qt.rect(0, 0, 0, 0)
                        }
                        onReleased: root.dragging = false
                        onCanceled: root.dragging = false
                        onPositionChanged: {
                            if (!pressed || !box.g)
                                return
                            var at = mapToItem(canvas, mouse.x, mouse.y)
                            root.place(box.display, atPress.x + (at.x - taken.x) / area.scale,
                                       atPress.y + (at.y - taken.y) / area.scale, atPress.width, atPress.height)
                        }
                    }

                    Rectangle {
                        objectName: "resizeDisplay" + index
                        readonly property real size: 10
                        width: size
                        height: size
                        x: parent.width - size
                        y: parent.height - size
                        color: box.current ? Style.accent : Style.border
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -3
                            cursorShape: Qt.SizeFDiagCursor
                            property point taken
                            property rect atPress
                            onPressed: {
                                root.dragging = true
                                root.picked(index)
                                taken = mapToItem(canvas, mouse.x, mouse.y)
                                atPress = box.g ? box.g : Qt.rect(0, 0, 0, 0)
                            }
                            onReleased: root.dragging = false
                            onCanceled: root.dragging = false
                            onPositionChanged: {
                                if (!pressed || !box.g)
                                    return
                                var at = mapToItem(canvas, mouse.x, mouse.y)
                                var w = atPress.width + (at.x - taken.x) / area.scale
                                var h = atPress.height + (at.y - taken.y) / area.scale
                                root.place(box.display, atPress.x, atPress.y, w, h)
                            }
                        }
                    }
                }
            }
        }
    }

    // The selected display's place and size in canvas pixels.
    GridLayout {
        columns: 2
        columnSpacing: 12
        rowSpacing: 4
        enabled: root.selected !== null
        Repeater {
            model: [
                { "name": "X", "key": "x" },
                { "name": "Y", "key": "y" },
                { "name": "W", "key": "width" },
                { "name": "H", "key": "height" }
            ]
            delegate: RowLayout {
                spacing: 4
                readonly property var g: root.selected && root.selected.geometry ? root.selected.geometry : Qt.rect(0, 0, 0, 0)
                Label { text: modelData.name; Layout.preferredWidth: 14; color: Style.label; font.family: Style.fontFamily; font.pixelSize: Style.fontPixelSize }
                PanelSpinBox {
                    objectName: "position" + modelData.name
                    editable: true
                    Layout.preferredWidth: 110
                    from: modelData.key === "width" || modelData.key === "height" ? root.minimumSize : 0
                    to: modelData.key === "x" || modelData.key === "width" ? root.maxWidth : root.maxHeight
                    value: g[modelData.key]
                    onValueModified: {
                        var r = { "x": g.x, "y": g.y, "width": g.width, "height": g.height }
                        r[modelData.key] = value
                        root.place(root.selected, r.x, r.y, r.width, r.height)
                        // What was kept, even when the geometry did not
                        // change.
                        value = Qt.binding(function() { return g[modelData.key] })
                    }
                }
            }
        }
    }
}
