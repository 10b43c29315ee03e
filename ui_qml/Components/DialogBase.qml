import QtQuick 2.15
import "PanelStyle.js" as Style

// The frame of the program's QML dialogs: a title bar with the title and a
// close button, and the content below it.
Rectangle {
    id: dialogBase
    objectName: "dialogBase"
    color: Style.dialog
    border.color: Style.border
    border.width: 1
    radius: 6

    property string title: ""
    property alias closeButton: closeButton
    property int titleBarHeight: 30
    default property alias content: contentArea.data

    signal closeRequested()
    // The title bar dragged: the pointer's offset from where it was pressed.
    signal mouseMoved(real x, real y)
    // The expand button toggled: the expanded size when on, the normal one
    // when off. Documents that show the button set the expanded size.
    signal resizeRequested(int width, int height)

    property bool expandable: false
    property bool expanded: false
    property int normalWidth: width
    property int normalHeight: height
    property int expandedWidth: width
    property int expandedHeight: height
    Component.onCompleted: { normalWidth = width; normalHeight = height }

    Rectangle {
        id: titleBar
        objectName: "titleBar"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 1 }
        height: dialogBase.titleBarHeight
        color: Style.field
        radius: 6

        MouseArea {
            id: dragArea
            objectName: "titleDragArea"
            anchors.fill: parent
            property point pressedAt
            onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
            onPositionChanged: if (pressed) dialogBase.mouseMoved(mouse.x - pressedAt.x, mouse.y - pressedAt.y)
        }

        Text {
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            text: dialogBase.title
            color: Style.text
            font.pixelSize: 12
            font.family: "Roboto"
        }

        Rectangle {
            id: expandButton
            objectName: "expandButton"
            visible: dialogBase.expandable
            anchors { right: closeButton.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
            width: 18
            height: 18
            radius: 3
            color: expandArea.containsMouse ? Style.accent : "transparent"
            Text {
                anchors.centerIn: parent
                text: dialogBase.expanded ? "\u2750" : "\u25a1"
                color: expandArea.containsMouse ? Style.onAccent : Style.text
                font.pixelSize: 12
            }
            MouseArea {
                id: expandArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    dialogBase.expanded = !dialogBase.expanded
                    if (dialogBase.expanded)
                        dialogBase.resizeRequested(dialogBase.expandedWidth, dialogBase.expandedHeight)
                    else
                        dialogBase.resizeRequested(dialogBase.normalWidth, dialogBase.normalHeight)
                }
            }
        }

        Rectangle {
            id: closeButton
            objectName: "closeButton"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            width: 18
            height: 18
            radius: 3
            color: closeArea.containsMouse ? Style.accent : "transparent"
            Text {
                anchors.centerIn: parent
                text: "\u00d7"
                color: closeArea.containsMouse ? Style.onAccent : Style.text
                font.pixelSize: 14
            }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: dialogBase.closeRequested()
            }
        }
    }

    Item {
        id: contentArea
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
    }
}
