import QtQuick 2.15
import "PanelStyle.js" as Style

// The busy spinner: six dots turning once every 1250 ms above the message.
// Nothing in it closes the dialog; the program hides it when its work ends.
DialogBase {
    id: root
    width: 300
    height: 150
    title: "Opening project..."
    Component.onCompleted: closeButton.visible = false

    Item {
        id: wheel
        objectName: "spinnerWheel"
        width: 44
        height: 44
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 18 }

        Repeater {
            model: 6
            Rectangle {
                readonly property real angle: index * Math.PI / 3
                width: 8
                height: 8
                radius: 4
                color: "#ffb11b"
                opacity: 0.35 + 0.65 * (index + 1) / 6
                x: wheel.width / 2 + 18 * Math.cos(angle) - width / 2
                y: wheel.height / 2 + 18 * Math.sin(angle) - height / 2
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1250
            loops: Animation.Infinite
            running: root.visible
        }
    }

    Text {
        anchors { horizontalCenter: parent.horizontalCenter; top: wheel.bottom; topMargin: 14 }
        text: "The project is loading, please wait."
        color: Style.text
        font.family: Style.fontFamily
        font.pixelSize: 12
    }
}
