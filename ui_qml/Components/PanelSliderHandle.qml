import QtQuick 2.15
import "PanelStyle.js" as Style

// A handle of the dark sliders: an accent block at its position along the
// slider's groove, darker while held.
Rectangle {
    property Item slider: null
    property real position: 0
    property bool held: false
    x: slider ? slider.leftPadding + position * (slider.availableWidth - width) : 0
    y: slider ? slider.topPadding + (slider.availableHeight - height) / 2 : 0
    implicitWidth: 10
    implicitHeight: 14
    radius: 2
    color: held ? Style.accentDark : Style.accent
    border.color: Style.border
}
