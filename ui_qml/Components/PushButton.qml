import QtQuick 2.15

// The dialog button: a dark gradient, amber when hovered, the other way
// round while pressed.
Rectangle {
    id: button
    property string text: ""
    signal clicked()

    implicitWidth: 100
    implicitHeight: 24
    radius: 4
    border.color: "#111111"
    border.width: 1
    gradient: Gradient {
        GradientStop { position: 0.0; color: area.pressed ? "#B3901A" : (area.containsMouse ? "#ffb11b" : Qt.rgba(51 / 255, 51 / 255, 51 / 255, 1)) }
        GradientStop { position: 1.0; color: area.pressed ? "#ffb11b" : (area.containsMouse ? "#B3901A" : Qt.rgba(30 / 255, 30 / 255, 30 / 255, 1)) }
    }

    Text {
        anchors.centerIn: parent
        text: button.text
        color: area.containsMouse || area.pressed ? "black" : "white"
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
