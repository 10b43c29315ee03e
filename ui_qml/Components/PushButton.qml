import QtQuick 2.15

// A push button in the dialog button style.
Rectangle {
    id: button
    property string text: ""
    signal clicked()

    implicitWidth: Math.max(96, label.implicitWidth + 24)
    implicitHeight: 26
    width: implicitWidth
    height: implicitHeight
    radius: 4
    border.color: "#111111"
    border.width: 1
    readonly property bool lit: area.containsMouse
    gradient: Gradient {
        GradientStop { position: 0.0; color: area.pressed ? (button.lit ? "#B3901A" : "#1e1e1e") : (button.lit ? "#ffb11b" : "#333333") }
        GradientStop { position: 1.0; color: area.pressed ? (button.lit ? "#ffb11b" : "#333333") : (button.lit ? "#B3901A" : "#1e1e1e") }
    }
    Text {
        id: label
        text: button.text
        anchors.centerIn: parent
        font.pixelSize: 11
        color: button.lit ? "#000000" : "#ffffff"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
