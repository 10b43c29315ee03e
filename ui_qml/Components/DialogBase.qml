import QtQuick 2.15

// The frame every QML dialog shares: a title bar with the title and a close
// button, and the content panel below it.
Rectangle {
    id: dialogBase
    property string title: ""
    // Whether the title bar shows its close button.
    property bool closeButton: true
    // Set by the hosting dialog: whether it may be closed now.
    property bool closable: true
    default property alias content: body.data
    signal closeRequested()

    color: "#2c2c2c"
    border.color: "#111111"
    border.width: 1
    radius: 6

    Item {
        id: titleBar
        objectName: "titleBar"
        height: 30
        anchors { left: parent.left; right: parent.right; top: parent.top }
        Text {
            text: dialogBase.title
            color: "#ffffff"
            font.pixelSize: 12
            anchors.centerIn: parent
        }
        Text {
            id: closeCross
            objectName: "closeButton"
            visible: dialogBase.closeButton
            text: "\u2715"
            color: closeArea.containsMouse ? "#ffb11b" : "#bbbbbb"
            font.pixelSize: 13
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                anchors.margins: -6
                hoverEnabled: true
                onClicked: dialogBase.closeRequested()
            }
        }
    }
    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom; margins: 12 }
    }
}
