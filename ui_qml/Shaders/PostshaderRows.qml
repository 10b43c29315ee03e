import QtQuick 2.15
import "../Components/PanelStyle.js" as Style
import QtQuick.Controls 2.15
import "../Components"
import QtQuick.Layouts 1.15
import "../Binding"
import com.norvik.orvane 1.0

// The rows of one post-shader list, one per element of its shaders in their
// order: each shader's name (red when it did not compile; the row is dragged
// by it), its switch with the learn overlay of its toggle, its settings and
// its cross. A row dropped on another goes before or after it, below the
// last one to the bottom. The panels that show several lists tell their rows
// apart by namePrefix, which begins every object name here.
Item {
    id: root
    objectName: namePrefix + "ShadersRows"
    implicitHeight: view.contentHeight

    property var list: null
    property string namePrefix: ""
    // False where an enclosing view scrolls instead.
    property alias interactive: view.interactive
    readonly property var shaders: list ? list.shaders : []
    property int count: shaders.length

    // The shader at that place goes to the bottom: one undoable move.
    function dropOnBottom(index) {
        if (list && index >= 0 && index < shaders.length)
            list.moveShaderOnBottom(shaders[index].id)
    }
    // A row dropped on another's upper half goes before it, on its lower
    // half after it: one undoable move.
    function dropOnRow(from, onto, after) {
        if (!list || from === onto || !shaders[from] || !shaders[onto])
            return
        if (after)
            list.moveShaderAfter(shaders[from].id, shaders[onto].id)
        else
            list.moveShaderBefore(shaders[from].id, shaders[onto].id)
    }

    ListView {
        id: view
        anchors.fill: parent
        clip: true
        model: root.shaders
        delegate: Rectangle {
            id: row
            objectName: root.namePrefix + "ShaderRow" + index
            property int rowIndex: index
            // The shader's settings: PostshaderBackend.
            readonly property var shader: modelData
            width: view.width
            height: 28
            color: dragArea.drag.active ? "#2a303a" : "transparent"
            Drag.active: dragArea.drag.active
            Drag.source: row
            Drag.hotSpot.y: height / 2
            // Where another row would land: a line on the half it hovers.
            Repeater {
                model: 2
                DropArea {
                    objectName: root.namePrefix + (index === 0 ? "ShaderDropBefore" : "ShaderDropAfter")
                    // The dragged row is no place to drop itself.
                    enabled: !dragArea.drag.active
                    x: 0; y: index * row.height / 2
                    width: row.width; height: row.height / 2
                    z: 1
                    onDropped: if (drop.source && drop.source.rowIndex !== undefined)
                                   root.dropOnRow(drop.source.rowIndex, row.rowIndex, index === 1)
                    Rectangle {
                        visible: parent.containsDrag
                        width: parent.width; height: 2
                        y: index === 0 ? 0 : parent.height - height
                        color: Style.accent
                    }
                }
            }
            RowLayout {
                anchors.fill: parent
                Label {
                    objectName: root.namePrefix + "ShaderName"
                    // The shader's own name: the action names all begin
                    // with the owner's, which the narrow panels cut off.
                    readonly property var shader: row.shader
                    Layout.fillWidth: true
                    Layout.preferredWidth: 40
                    color: shader && !shader.successfullyCompiled ? Style.error : "#e6e6e6"
                    elide: Text.ElideRight
                    text: shader ? shader.name : ""
                    // An enclosing view would take the drag over once it
                    // moves vertically.
                    MouseArea { id: dragArea; anchors.fill: parent; drag.target: row; drag.axis: Drag.YAxis
                                preventStealing: true
                                onReleased: { row.Drag.drop(); row.x = 0; row.y = row.rowIndex * row.height } }
                }
                // The controls keep to the row's height: taller, they would
                // reach into the next row.
                PanelSwitch {
                    objectName: root.namePrefix + "ShaderSwitch"
                    Layout.maximumHeight: row.height
                    checked: row.shader ? row.shader.activated : false
                    onToggled: { ShaderViews.switchShaderUndoably(root.list, row.shader, checked); rowOverlay.feedback(checked) }
                    BindingOverlay {
                        id: rowOverlay
                        assignableInterface: row.shader ? row.shader.assignableInterface : null
                        actionId: 1
                    }
                }
                PanelButton {
                    flat: true
                    objectName: root.namePrefix + "ShaderSettings"
                    Layout.maximumHeight: row.height
                    text: "\u2699"
                    onClicked: {
                        shaderSettings.shader = row.shader
                        // Under its row, which stays in sight.
                        shaderSettings.y = row.y + row.height - view.contentY
                        shaderSettings.open()
                    }
                }
                PanelButton {
                    flat: true
                    objectName: root.namePrefix + "ShaderRemove"
                    Layout.maximumHeight: row.height
                    text: "\u2715"
                    // The shader asks its list to remove it, by its id.
                    onClicked: if (row.shader) row.shader.removalRequested(row.shader.id)
                }
            }
        }
        footer: DropArea {
            objectName: root.namePrefix + "ShadersBottomDrop"
            width: view.width
            height: 28
            onDropped: if (drop.source && drop.source.rowIndex !== undefined) root.dropOnBottom(drop.source.rowIndex)
        }
    }

    // Kept inside the window: a list low in a panel would push it off.
    ShaderSettingsPopup {
        id: shaderSettings
        margins: 4
    }
}
