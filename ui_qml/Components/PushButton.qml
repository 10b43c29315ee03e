import QtQuick 2.15
import "PanelStyle.js" as Style

// The dialog button: a dark gradient, amber when hovered, the other way
// round while pressed.
Rectangle {
    id: button
    property string text: ""
    signal clicked()

    implicitWidth: 100
    implicitHeight: 24
    radius: 4
    border.color: Style.border
    border.width: 1
    gradient: Gradient {
        GradientStop { position: 0.0; color: area.pressed ? Style.accentDark : (area.containsMouse ? Style.accent : Style.gradientTop) }
        GradientStop { position: 1.0; color: area.pressed ? Style.accent : (area.containsMouse ? Style.accentDark : Style.gradientBottom) }
    }

    Text {
        anchors.centerIn: parent
        text: button.text
        color: area.containsMouse || area.pressed ? Style.onAccent : Style.text
        font.pixelSize: 11
        font.family: "Roboto"
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
