import QtQuick 2.15
import "PanelStyle.js" as Style

// A bar filled to value (0 to 1).
Rectangle {
    id: bar
    property real value: 0
    property bool indeterminate: false

    implicitHeight: 10
    radius: 3
    color: Style.field
    border.color: Style.border
    border.width: 1

    Rectangle {
        objectName: "progressFill"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: 1 }
        width: Math.max(0, Math.min(1, bar.value)) * (bar.width - 2)
        radius: 3
        color: Style.accent
    }
}
