import QtQuick 2.15
import QtQuick.Controls 2.15
import "PanelStyle.js" as Style

// A tab of a dark tab bar: white text on the dark gradient, the chosen tab
// in the accent with a line of it under its text.
TabButton {
    id: tab
    implicitHeight: Style.height + 2
    font.family: Style.fontFamily
    font.pixelSize: Style.fontPixelSize
    hoverEnabled: true

    contentItem: Text {
        text: tab.text
        font: tab.font
        color: tab.checked ? Style.accent : (tab.enabled ? Style.text : Style.dimText)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        objectName: "background"
        border.color: Style.border
        border.width: 1
        gradient: Gradient {
            GradientStop { position: 0.0; color: tab.checked || tab.hovered ? Style.gradientTop : Style.gradientBottom }
            GradientStop { position: 1.0; color: Style.gradientBottom }
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 1 }
            height: 2
            visible: tab.checked
            color: Style.accent
        }
    }
}
