import QtQuick 2.15
import "PanelStyle.js" as Style

// The groove of the dark sliders, filled with the accent between two
// positions (0 to 1).
Rectangle {
    property Item slider: null
    property real from: 0
    property real to: 0
    objectName: "background"
    x: slider ? slider.leftPadding : 0
    y: slider ? slider.topPadding + (slider.availableHeight - height) / 2 : 0
    implicitWidth: 120
    implicitHeight: 4
    width: slider ? slider.availableWidth : implicitWidth
    height: implicitHeight
    radius: 2
    color: Style.field
    border.color: Style.border
    Rectangle {
        x: parent.from * parent.width
        width: (parent.to - parent.from) * parent.width
        height: parent.height
        radius: 2
        color: Style.accent
    }
}
