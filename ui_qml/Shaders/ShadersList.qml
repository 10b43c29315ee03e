import QtQuick 2.15
import "../Components/PanelStyle.js" as Style
import QtQuick.Controls 2.15
import "../Components"

// The post-shaders of a group or a player in a panel's section: the title
// "Shaders" with the add button, then one row per shader. The enclosing
// panel scrolls; the rows take the height they need.
Column {
    id: section
    property var list: null
    property string namePrefix: ""
    spacing: 2

    Item {
        width: section.width
        height: 26
        Text {
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            text: "Shaders"
            color: Style.label
        }
        PanelButton {
            flat: true
            objectName: section.namePrefix + "ShadersAdd"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            height: 26
            text: "+"
            enabled: section.list !== null
            onClicked: section.list.addNewShaders()
        }
    }
    PostshaderRows {
        width: section.width
        height: implicitHeight
        interactive: false
        list: section.list
        namePrefix: section.namePrefix
    }
}
