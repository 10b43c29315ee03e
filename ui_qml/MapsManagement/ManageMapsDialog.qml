import QtQuick 2.15
import QtQuick.Controls 2.15
import com.norvik.orvane 1.0
import "qrc:/ui_qml/Components"
import "qrc:/ui_qml/Components/PanelStyle.js" as Style

// The project's maps: rename (double-click or the pen), remove (while more
// than one is left), create, duplicate the chosen one, or import maps from
// another saved project. Every change goes through the map manager, which
// makes it undoable.
DialogBase {
    id: root
    width: 260
    height: 276
    title: "Manage Maps"

    readonly property var maps: MappingManager.maps

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state !== Qt.ApplicationActive)
                root.closeRequested()
        }
    }

    FileDialogLoader {
        id: projectDialog
        objectName: "importProjectDialog"
        title: "Import maps from project"
        folder: SharedConstants.savedDir
        nameFilters: ["Project files (*" + SharedConstants.projectExtension + ")"]
        onAccepted: {
            var url = fileUrl
            Qt.callLater(function() { MappingManager.openImportMapsDialogAndImportSelected(url) })
        }
    }

    ListView {
        id: list
        objectName: "mapsList"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttons.top; margins: 8 }
        clip: true
        model: root.maps
        spacing: 2
        currentIndex: 0
        ScrollBar.vertical: PanelScrollBar {}

        delegate: Rectangle {
            id: row
            objectName: "mapRow"
            width: list.width
            height: 26
            color: ListView.isCurrentItem ? "#3a3a3a" : "#323232"
            property var mid: modelData.mid
            property string name: modelData.name
            property bool editing: false

            function startEditing() {
                list.currentIndex = index
                editing = true
                editor.text = name
                editor.forceActiveFocus()
                editor.selectAll()
            }

            Text {
                id: removeButton
                objectName: "removeButton"
                visible: root.maps.length > 1
                anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
                width: 14
                text: "\u00d7"
                color: removeArea.containsMouse ? Style.accent : Style.label
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                MouseArea {
                    id: removeArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        var id = row.mid
                        Qt.callLater(function() { MappingManager.removeMap(id) })
                    }
                }
            }

            Text {
                objectName: "mapName"
                visible: !row.editing
                anchors { left: parent.left; leftMargin: 26; right: renameButton.left; rightMargin: 6;
                          verticalCenter: parent.verticalCenter }
                text: row.name
                color: Style.text
                font.family: Style.fontFamily
                font.pixelSize: 12
                elide: Text.ElideRight
                MouseArea {
                    anchors.fill: parent
                    onClicked: list.currentIndex = index
                    onDoubleClicked: row.startEditing()
                }
            }

            PanelTextField {
                id: editor
                objectName: "nameEditor"
                visible: row.editing
                anchors { left: parent.left; leftMargin: 26; right: renameButton.left; rightMargin: 6;
                          verticalCenter: parent.verticalCenter }
                height: 22
                onEditingFinished: {
                    if (row.editing && text.length > 0 && text !== row.name)
                        MappingManager.renameMapping(row.mid, text)
                    row.editing = false
                }
                onActiveFocusChanged: if (!activeFocus) row.editing = false
            }

            Text {
                id: renameButton
                objectName: "renameButton"
                anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                width: 14
                text: "\u270e"
                color: renameArea.containsMouse ? Style.accent : Style.label
                font.pixelSize: 13
                horizontalAlignment: Text.AlignHCenter
                MouseArea {
                    id: renameArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: row.startEditing()
                }
            }
        }
    }

    Column {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
        spacing: 4
        Row {
            width: parent.width
            spacing: 4
            PanelButton {
                objectName: "createNewButton"
                width: (parent.width - 4) / 2
                text: "Create New"
                onClicked: Qt.callLater(function() { MappingManager.createNewMap() })
            }
            PanelButton {
                objectName: "createNewFromButton"
                width: (parent.width - 4) / 2
                text: "Create New from"
                enabled: list.currentIndex >= 0 && list.currentIndex < root.maps.length
                onClicked: {
                    var id = root.maps[list.currentIndex].mid
                    Qt.callLater(function() { MappingManager.duplicateMap(id) })
                }
            }
        }
        PanelButton {
            objectName: "importFromProjectButton"
            width: parent.width
            text: "Import from Project"
            onClicked: projectDialog.open()
        }
    }
}
