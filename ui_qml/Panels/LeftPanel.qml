import QtQuick 2.15

// The window's left column: the layers panel above the properties panel,
// split by a 2-pixel line. The properties panel is resized from its top
// edge, never below 34 pixels, and starts at half of the height.
Rectangle {
    id: leftPanel
    objectName: "leftPanelRoot"
    width: 263
    height: 600
    color: "#1b1b1b"

    readonly property int separatorHeight: 2
    readonly property int minimumPropertiesHeight: 34
    // The properties panel's share of the height: half until the user
    // drags the line.
    property real propertiesRatio: 0.5
    readonly property real propertiesHeight: clampedPropertiesHeight(height * propertiesRatio)

    function clampedPropertiesHeight(wanted) {
        var most = Math.max(minimumPropertiesHeight, height - separatorHeight)
        return Math.min(Math.max(wanted, minimumPropertiesHeight), most)
    }

    // The layers panel goes in here.
    Item {
        id: layersArea
        objectName: "layersArea"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: separator.top }
        clip: true
        LayersPanel { anchors.fill: parent }
    }

    Rectangle {
        id: separator
        objectName: "leftPanelSeparator"
        anchors { left: parent.left; right: parent.right; bottom: propertiesArea.top }
        height: leftPanel.separatorHeight
        color: "#232323"

        // Dragging the line moves the properties panel's top edge.
        MouseArea {
            id: resizeArea
            objectName: "propertiesResizeArea"
            anchors { fill: parent; topMargin: -3; bottomMargin: -3 }
            cursorShape: Qt.SizeVerCursor
            property real pressedY: 0
            property real pressedHeight: 0
            onPressed: {
                pressedY = mapToItem(leftPanel, mouse.x, mouse.y).y
                pressedHeight = leftPanel.propertiesHeight
            }
            onPositionChanged: {
                if (!pressed)
                    return
                var y = mapToItem(leftPanel, mouse.x, mouse.y).y
                if (leftPanel.height > 0)
                    leftPanel.propertiesRatio = leftPanel.clampedPropertiesHeight(pressedHeight - (y - pressedY))
                                                / leftPanel.height
            }
        }
    }

    // The properties panel goes in here.
    Item {
        id: propertiesArea
        objectName: "propertiesArea"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: leftPanel.propertiesHeight
        clip: true
        PropertiesPanelView { anchors.fill: parent }
    }
}
