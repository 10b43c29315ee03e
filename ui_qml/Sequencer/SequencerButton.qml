import QtQuick 2.15
import "../Components/PanelStyle.js" as Style

// A small square button of the sequencer: a glyph on the panel's dark
// gradient, on the accent while pressed or lit.
Rectangle {
    id: button
    property alias text: label.text
    property bool lit: false
    property int glyphSize: Style.fontPixelSize
    signal clicked()

    implicitWidth: Math.max(24, label.implicitWidth + 12)
    implicitHeight: 22
    radius: 2
    border.width: 1
    border.color: area.containsMouse && !lit ? Style.accent : Style.border
    opacity: enabled ? 1.0 : 0.4
    gradient: Gradient {
        GradientStop { position: 0.0; color: button.lit || area.pressed ? Style.accent : Style.gradientTop }
        GradientStop { position: 1.0; color: button.lit || area.pressed ? Style.accentDark : Style.gradientBottom }
    }

    Text {
        id: label
        anchors.centerIn: parent
        font.family: Style.fontFamily
        font.pixelSize: button.glyphSize
        color: button.lit || area.pressed ? Style.onAccent : Style.text
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
