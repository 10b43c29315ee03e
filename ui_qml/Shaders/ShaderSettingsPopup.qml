import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../Components"
import "../Components/PanelStyle.js" as Style
import com.norvik.orvane 1.0

// The settings of one shader: its credits, description and one editor per
// input when it compiled; its file, path and "Reload" / "Locate..." when it
// did not (with the reason).
Popup {
    id: popup
    objectName: "shaderSettingsPopup"
    property var shader: null
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 8
    width: parent ? Math.min(366, parent.width - 12) : 366
    height: Math.min(content.implicitHeight, 320) + 2 * padding
    background: Rectangle { color: Style.popup; border.color: Style.border; radius: 3 }

    ScrollView {
        id: scroll
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth
        // Nothing scrolls sideways: no bar lies over the last editor's foot.
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        ScrollBar.vertical: PanelScrollBar {
            parent: scroll
            x: scroll.width - width
            height: scroll.height
        }
        ColumnLayout {
            id: content
            width: parent.width
            spacing: 10

            // ShaderUniformsSettings
            ColumnLayout {
                objectName: "shaderUniformsSettings"
                visible: popup.shader && popup.shader.successfullyCompiled
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    Label { text: "Credits"; color: Style.label; Layout.preferredWidth: 80 }
                    Label {
                        Layout.fillWidth: true
                        text: popup.shader ? popup.shader.credits : ""
                        font.italic: true
                        wrapMode: Text.WordWrap
                        color: "#b3b3b3"
                    }
                    PanelButton {
                        flat: true
                        objectName: "shaderRandomize"
                        text: "\u2684"
                        PanelToolTip { visible: parent.hovered; text: "Randomize" }
                        onClicked: popup.shader.randomize()
                    }
                }
                RowLayout {
                    Label { text: "Description"; color: Style.label; Layout.preferredWidth: 80 }
                    Label {
                        Layout.fillWidth: true
                        text: popup.shader ? popup.shader.description : ""
                        font.italic: true
                        wrapMode: Text.WordWrap
                        color: "#b3b3b3"
                    }
                }
                Item { height: 10; width: 1 }
                Repeater {
                    objectName: "shaderUniformRows"
                    model: popup.shader ? popup.shader.uniforms : []
                    delegate: UniformParameterView { uniform: modelData; Layout.fillWidth: true }
                }
            }

            // UncompiledShaderSettings
            ColumnLayout {
                objectName: "uncompiledShaderSettings"
                visible: popup.shader && !popup.shader.successfullyCompiled
                Layout.fillWidth: true
                RowLayout {
                    Label { text: "File"; color: Style.label; Layout.preferredWidth: 40 }
                    Label {
                        Layout.fillWidth: true
                        elide: Text.ElideLeft
                        color: "#e6e6e6"
                        text: popup.shader ? popup.shader.name : ""
                    }
                }
                RowLayout {
                    Label { text: "Path"; color: Style.label; Layout.preferredWidth: 40 }
                    Label {
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        color: popup.shader && popup.shader.missing ? Style.error : "#e6e6e6"
                        text: popup.shader ? popup.shader.path : ""
                    }
                    PanelButton {
                        objectName: "shaderLocateOrReload"
                        text: popup.shader && popup.shader.missing ? "Locate..." : "Reload"
                        onClicked: popup.shader.locateOrReloadShader()
                    }
                }
                Label {
                    objectName: "shaderErrorMessage"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: Style.error
                    // Read again at every reload and switch-off, which
                    // tell the compile state.
                    text: popup.shader && !popup.shader.successfullyCompiled
                          ? ShaderViews.errorMessageOf(popup.shader) : ""
                }
            }
        }
    }
}
