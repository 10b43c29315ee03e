import QtQuick 2.15
import "qrc:/ui_qml/Components/PanelStyle.js" as Style
import QtQuick.Controls 2.15
import com.norvik.orvane 1.0
import "qrc:/ui_qml/Components"

// The user presets of one kind that suit a target: delete one, or give it a
// new name ("Warm/Cosy" moves it into the sub-folder Warm).
DialogBase {
    id: root
    width: 300
    height: 276
    title: "Manage " + presetTypeStr + " Presets"

    property int presetType: PresetsManager.GroupEffectsPreset
    property string presetTypeStr: ""
    property var presets: []

    signal presetRenamingRequested(var presetId)

    onPresetRenamingRequested: {
        for (var i = 0; i < presets.length; ++i) {
            if (presets[i].id == presetId) {
                list.currentIndex = i
                list.positionViewAtIndex(i, ListView.Contain)
                if (list.currentItem)
                    list.currentItem.startEditing()
                return
            }
        }
    }

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state !== Qt.ApplicationActive)
                root.closeRequested()
        }
    }

    ListView {
        id: list
        objectName: "presetsList"
        anchors { fill: parent; margins: 8 }
        clip: true
        visible: root.presets.length > 0
        model: root.presets
        spacing: 2
        ScrollBar.vertical: PanelScrollBar {}

        delegate: Rectangle {
            id: row
            objectName: "presetRow"
            width: list.width
            height: 26
            color: ListView.isCurrentItem ? "#3a3a3a" : "#323232"
            property var presetId: modelData.id
            property var preset: modelData.preset
            property bool editing: false

            function startEditing() {
                editing = true
                editor.text = preset.nameWithSubdirs
                editor.forceActiveFocus()
                editor.selectAll()
            }

            Image {
                id: removeButton
                objectName: "removeButton"
                anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
                width: 14; height: 14
                source: "qrc:/icones/media/Croix_2x.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        var type = root.presetType
                        var id = row.presetId
                        Qt.callLater(function() { PresetsManager.removePreset(type, id) })
                    }
                }
            }

            Text {
                objectName: "presetName"
                visible: !row.editing
                anchors { left: removeButton.right; leftMargin: 8; right: renameButton.left; rightMargin: 8;
                          verticalCenter: parent.verticalCenter }
                text: row.preset ? row.preset.nameWithSubdirs : ""
                color: Style.text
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
                anchors { left: removeButton.right; leftMargin: 8; right: renameButton.left; rightMargin: 8;
                          verticalCenter: parent.verticalCenter }
                height: 22
                validator: RegularExpressionValidator { regularExpression: /[^<>.:;,?"\\*|]+/ }
                onEditingFinished: {
                    if (row.editing && text.length > 0)
                        PresetsManager.renamePreset(root.presetType, row.presetId, text)
                    row.editing = false
                }
                onActiveFocusChanged: if (!activeFocus) row.editing = false
            }

            Image {
                id: renameButton
                objectName: "renameButton"
                anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                width: 14; height: 14
                source: "qrc:/icones/text/edit-icon.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: row.startEditing()
                }
            }
        }
    }

    Column {
        objectName: "emptyExplanation"
        visible: root.presets.length === 0
        anchors { fill: parent; margins: 16 }
        spacing: 10
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            color: "#c4c4c4"
            font.pixelSize: 12
            text: "There are no user presets of this type yet."
        }
        Row {
            spacing: 6
            Text {
                color: "#c4c4c4"
                font.pixelSize: 12
                text: "Use \"Save current values as...\" in the"
            }
            Image {
                width: 10; height: 14
                source: "qrc:/icones/effects/lightning_20x28.png"
            }
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            color: "#c4c4c4"
            font.pixelSize: 12
            text: "presets menu to make one from the current values."
        }
    }
}
