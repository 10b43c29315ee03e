import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Components"
import QtQuick.Layouts 1.15
import "../Shaders"
import "../Binding"
import com.norvik.orvane 1.0

// The master post-shaders, drawn over whatever sequence is shown: a switch
// for all of them, one row per shader (its switch and its cross), a cross
// that deletes them all, and the clipping choice in the settings pop-up.
Rectangle {
    id: root
    objectName: "masterShadersPanelRoot"
    width: 300
    height: 260
    color: "#15191f"

    // Handed over by the native panel once the document is loaded.
    property var list: null
    property var sequences: null
    property var panel: null
    property int count: list ? list.shaders.length : 0
    // Follows every shader's switch, however it moved (a row, a controller,
    // an undo).
    readonly property bool oneActivated: {
        var shaders = list ? list.shaders : []
        for (var i = 0; i < shaders.length; ++i)
            if (shaders[i].activated)
                return true
        return false
    }
    // The pop-up's items live outside this item's tree.
    property alias clipBox: clipBox

    // A shader dragged below the last one goes to the bottom.
    function dropOnBottom(index) { shaders.dropOnBottom(index) }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 4

        // The title gives way to the controls: narrowed, it is cut short
        // and the switch and the buttons stay whole inside the panel.
        RowLayout {
            Layout.fillWidth: true
            spacing: 2
            ColumnLayout {
                spacing: 0
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; elide: Text.ElideRight
                        text: "Master Shaders"; color: "#e6e6e6"; font.bold: true }
                Label { Layout.fillWidth: true; elide: Text.ElideRight
                        text: "all sequences"; color: "#8a8f98"; font.pixelSize: 10 }
            }
            // The learn overlay sits beside the switch, not in it: a
            // disabled switch would take its clicks away.
            Item {
                implicitWidth: allSwitch.implicitWidth
                implicitHeight: allSwitch.implicitHeight
                PanelSwitch {
                    id: allSwitch
                    objectName: "masterShadersSwitch"
                    anchors.fill: parent
                    enabled: root.count > 0
                    checked: root.oneActivated
                    onToggled: { ShaderViews.switchAllShadersUndoably(root.list, checked); allOverlay.feedback(checked) }
                }
                BindingOverlay {
                    id: allOverlay
                    objectName: "masterShadersSwitchOverlay"
                    assignableInterface: root.list ? root.list.assignableInterface : null
                    actionId: 1
                }
            }
            PanelButton {
                flat: true
                objectName: "masterShadersAdd"
                text: "+"
                onClicked: root.list.addNewShaders()
            }
            PanelButton {
                flat: true
                objectName: "masterShadersDeleteAll"
                text: "\u2715"
                enabled: root.count > 0
                onClicked: root.list.promptDeleteAllShaders("Are you sure you want to delete all master shaders?")
            }
            PanelButton {
                flat: true
                objectName: "masterShadersSettings"
                text: "\u2699"
                onClicked: settingsPopup.open()
            }
        }

        PostshaderRows {
            id: shaders
            namePrefix: "master"
            Layout.fillWidth: true
            Layout.fillHeight: true
            list: root.list
        }
    }

    Popup {
        id: settingsPopup
        objectName: "masterShadersSettingsPopup"
        x: root.width - width - 6
        y: 40
        CheckBox {
            id: clipBox
            objectName: "masterShadersClip"
            text: "Clip master shaders overflow"
            checked: root.sequences ? root.sequences.areMasterShadersClipped : false
            onToggled: if (root.panel) root.panel.clipMasterShaders(checked)
        }
    }
}
