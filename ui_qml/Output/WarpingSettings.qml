import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQml 2.15
import "qrc:/ui_qml/Components"
import "qrc:/ui_qml/Components/PanelStyle.js" as Style

// The warping of one display: perspective (its four corners) or linear (a
// grid of columns x rows cells), each handle dragged on a preview of the
// display, and a reset of either. The handles are the display's own
// objects: a drag moves the projection's control point, and the projection
// moves the handle back where it really put it.
ColumnLayout {
    id: root
    objectName: "warpingSettings"
    spacing: 6

    // The OutputDisplayBackend shown.
    property var display: null
    // Linear warping shows the grid's handles, perspective the corners.
    // A display opens in linear warping when its grid has the cells the
    // linear mode offers.
    property bool linear: false
    // The handles shown: the corners while the warp is not valid.
    property var handles: []
    // Whether the handles shown are the grid's.
    property bool gridShown: false
    readonly property int gridMin: 3
    readonly property int gridMax: 15

    function refreshHandles() {
        if (!display) {
            gridShown = false
            handles = []
            return
        }
        gridShown = linear && display.isValid
        var list = gridShown ? display.warpingHandles : display.cornerHandles
        var shown = []
        for (var i = 0; i < list.length; ++i)
            if (list[i] && (list[i].isActive || !gridShown))
                shown.push(list[i])
        handles = shown
        preview.requestPaint()
    }

    function setLinear(on) {
        linear = on
        if (on && display) {
            if (display.warpingColumnsNumber < gridMin)
                display.warpingColumnsNumber = gridMin
            if (display.warpingRowsNumber < gridMin)
                display.warpingRowsNumber = gridMin
            display.updateWarpingHandlesActiveFlag()
        }
        refreshHandles()
    }

    function showDisplay() {
        linear = display !== null && display.warpingColumnsNumber >= gridMin && display.warpingRowsNumber >= gridMin
        refreshHandles()
    }

    onDisplayChanged: showDisplay()
    Component.onCompleted: showDisplay()

    Connections {
        target: root.display
        ignoreUnknownSignals: true
        function onWarpingColumnsNumberChanged() { root.refreshHandles() }
        function onWarpingRowsNumberChanged() { root.refreshHandles() }
        function onIsValidChanged() { root.refreshHandles() }
        function onGeometryChanged() { root.refreshHandles() }
        function onFinishInitializingFromBlueprint() { root.refreshHandles() }
    }

    // A change of the grid's size reaches the handles' active flags after
    // the grid: the shown handles are listed again once they settle.
    Instantiator {
        model: root.display ? root.display.warpingHandles : []
        delegate: Connections {
            target: modelData
            function onIsActiveChanged() { Qt.callLater(root.refreshHandles) }
        }
    }

    RowLayout {
        spacing: 8
        Label { text: "Warping"; color: Style.accent; font.family: Style.fontFamily; font.pixelSize: Style.fontPixelSize }
        PanelButton {
            objectName: "perspectiveWarping"
            text: "Perspective"
            checked: !root.linear
            onClicked: root.setLinear(false)
        }
        PanelButton {
            objectName: "linearWarping"
            text: "Linear"
            checked: root.linear
            onClicked: root.setLinear(true)
        }
        Item { Layout.fillWidth: true }
        PanelButton {
            objectName: "resetWarping"
            text: "Reset"
            onClicked: {
                if (!root.display)
                    return
                if (root.linear)
                    root.display.resetWarpingHandles()
                else
                    root.display.resetCornerHandles()
            }
        }
    }

    RowLayout {
        spacing: 8
        enabled: root.linear
        Label { text: "Columns"; color: Style.label; font.family: Style.fontFamily; font.pixelSize: Style.fontPixelSize }
        PanelSpinBox {
            objectName: "warpingColumns"
            from: root.gridMin; to: root.gridMax
            value: root.display ? Math.max(root.gridMin, root.display.warpingColumnsNumber) : root.gridMin
            onValueModified: root.display.warpingColumnsNumber = value
        }
        Label { text: "Rows"; color: Style.label; font.family: Style.fontFamily; font.pixelSize: Style.fontPixelSize }
        PanelSpinBox {
            objectName: "warpingRows"
            from: root.gridMin; to: root.gridMax
            value: root.display ? Math.max(root.gridMin, root.display.warpingRowsNumber) : root.gridMin
            onValueModified: root.display.warpingRowsNumber = value
        }
    }

    // The display's rectangle at the preview's scale, its handles on it.
    Item {
        id: area
        Layout.fillWidth: true
        Layout.preferredHeight: 180
        readonly property real margin: 8
        readonly property real geometryWidth: root.display ? Math.max(1, root.display.geometry.width) : 1
        readonly property real geometryHeight: root.display ? Math.max(1, root.display.geometry.height) : 1
        readonly property real scale: Math.min((width - 2 * margin) / geometryWidth, (height - 2 * margin) / geometryHeight)

        Rectangle {
            id: frame
            objectName: "warpingPreview"
            x: area.margin
            y: area.margin
            width: area.geometryWidth * area.scale
            height: area.geometryHeight * area.scale
            color: Style.field
            border.color: Style.border

            Canvas {
                id: preview
                anchors.fill: parent
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                // The warp's outline: the corners' quad, or the grid's rows
                // and columns.
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    ctx.strokeStyle = Style.accent
                    ctx.lineWidth = 1
                    var list = root.handles
                    for (var k = 0; k < list.length; ++k)
                        if (!list[k])
                            return
                    var point = function(h) { return [h.coordinates.x * area.scale, h.coordinates.y * area.scale] }
                    if (!root.gridShown || !root.display) {
                        if (list.length !== 4)
                            return
                        ctx.beginPath()
                        for (var i = 0; i <= 4; ++i) {
                            var p = point(list[i % 4])
                            if (i === 0) ctx.moveTo(p[0], p[1]); else ctx.lineTo(p[0], p[1])
                        }
                        ctx.stroke()
                        return
                    }
                    var columns = root.display.warpingColumnsNumber + 1
                    var rows = Math.floor(list.length / columns)
                    if (rows * columns !== list.length)
                        return
                    ctx.beginPath()
                    for (var r = 0; r < rows; ++r)
                        for (var c = 0; c < columns; ++c) {
                            var at = point(list[r * columns + c])
                            if (c + 1 < columns) {
                                var right = point(list[r * columns + c + 1])
                                ctx.moveTo(at[0], at[1]); ctx.lineTo(right[0], right[1])
                            }
                            if (r + 1 < rows) {
                                var below = point(list[(r + 1) * columns + c])
                                ctx.moveTo(at[0], at[1]); ctx.lineTo(below[0], below[1])
                            }
                        }
                    ctx.stroke()
                }
            }

            Repeater {
                model: root.handles
                delegate: Rectangle {
                    id: knob
                    objectName: "warpHandle" + index
                    // Null once the display has made its handles anew.
                    property var handle: modelData
                    onHandleChanged: if (!handle) Qt.callLater(root.refreshHandles)
                    readonly property real size: 12
                    width: size
                    height: size
                    radius: handle && handle.isWarpingHandle ? size / 2 : 0
                    color: grab.pressed ? Style.accent : Style.popup
                    border.color: Style.accent
                    // Follows the handle unless the operator holds it.
                    Binding on x {
                        when: !grab.pressed && knob.handle !== null
                        value: knob.handle ? knob.handle.coordinates.x * area.scale - knob.size / 2 : 0
                        restoreMode: Binding.RestoreNone
                    }
                    Binding on y {
                        when: !grab.pressed && knob.handle !== null
                        value: knob.handle ? knob.handle.coordinates.y * area.scale - knob.size / 2 : 0
                        restoreMode: Binding.RestoreNone
                    }

                    Connections {
                        target: knob.handle
                        function onCoordinatesChanged() { preview.requestPaint() }
                    }

                    // The knob keeps under the pointer from where it was
                    // taken; its centre is the handle's new place.
                    MouseArea {
                        id: grab
                        anchors.fill: parent
                        anchors.margins: -4
                        cursorShape: Qt.SizeAllCursor
                        property point taken
                        property point knobAtPress
                        onPressed: {
                            taken = mapToItem(frame, mouse.x, mouse.y)
                            knobAtPress = Qt.point(knob.x, knob.y)
                        }
                        onPositionChanged: {
                            if (!pressed || !knob.handle)
                                return
                            var at = mapToItem(frame, mouse.x, mouse.y)
                            knob.x = knobAtPress.x + at.x - taken.x
                            knob.y = knobAtPress.y + at.y - taken.y
                            knob.handle.coordinates = Qt.vector2d(Math.round((knob.x + knob.size / 2) / area.scale),
                                                                  Math.round((knob.y + knob.size / 2) / area.scale))
                        }
                    }
                }
            }
        }
    }
}
