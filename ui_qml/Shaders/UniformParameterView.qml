import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../Components"
import "../Binding"
import "../Components/PanelStyle.js" as Style
import com.norvik.orvane 1.0

// One input of a shader: its label (its name when it has none) and the
// editor of its kind (the backend's type: event, float, boolean, colour,
// choice, point). Each edit of the operator's is one undo step: a pick
// at once, a drag from its press to its release. In learn mode each editor
// is covered by the learn overlay of the input's action it drives (the
// local ids of the uniform actions of SharedConstants); a range slider and
// a point offer their two actions side by side.
RowLayout {
    id: view
    property var uniform: null
    readonly property var actions: uniform ? uniform.assignableInterface : null
    spacing: 20

    // A change of its own, one step.
    function edit(change) {
        ShaderViews.beginEdit(uniform)
        change()
        ShaderViews.endEdit(uniform)
    }
    // A change within a drag, which the release ends; a change by a key
    // (nothing held) is a step of its own.
    function drag(held, change) {
        ShaderViews.beginEdit(uniform)
        change()
        if (!held)
            ShaderViews.endEdit(uniform)
    }

    Label {
        // A narrow pop-up (the side panels') shrinks it with the editor.
        Layout.preferredWidth: 100
        Layout.minimumWidth: 40
        elide: Text.ElideRight
        color: Style.label
        objectName: "uniformLabel"
        text: view.uniform ? ShaderViews.labelOf(view.uniform) : ""
        MouseArea { id: nameArea; anchors.fill: parent; hoverEnabled: true }
        PanelToolTip { visible: parent.truncated && nameArea.containsMouse; text: parent.text }
    }
    Loader {
        id: editorLoader
        Layout.fillWidth: true
        // A layout sizes the loader but not what it loaded: the editor
        // follows the loader's width, never wider than the pop-up.
        onLoaded: item.width = Qt.binding(function() { return editorLoader.width })
        sourceComponent: {
            if (!view.uniform) return null
            switch (view.uniform.type) {
            case 0: return eventEditor
            case 1: return floatEditor
            case 2: return boolEditor
            case 3: return colourEditor
            case 4: return choiceEditor
            case 5: return pointEditor
            }
            return null
        }
    }

    Component {
        id: eventEditor
        PanelButton {
            implicitWidth: 60; implicitHeight: 20
            text: "Trigger"
            onClicked: view.uniform.trigger()
            BindingOverlay { assignableInterface: view.actions; actionId: 12 }
        }
    }
    Component {
        id: floatEditor
        ColumnLayout {
            PanelComboBox {
                Layout.fillWidth: true
                model: ["Fixed", "Sine", "Triangle", "Saw", "Reverse saw", "Square", "Random", "Noise",
                        "Low band", "Mid band", "High band"]
                currentIndex: view.uniform.animationMode
                onActivated: view.edit(function() { view.uniform.animationMode = index })
                BindingOverlay { assignableInterface: view.actions; actionId: 1 }
            }
            PanelSlider {
                objectName: "uniformValueSlider"
                Layout.fillWidth: true
                visible: view.uniform.animationMode === 0
                from: 0; to: 100
                value: view.uniform.value
                onMoved: view.drag(pressed, function() { view.uniform.value = value })
                onPressedChanged: if (!pressed) ShaderViews.endEdit(view.uniform)
                BindingOverlay { assignableInterface: view.actions; actionId: 2 }
            }
            PanelRangeSlider {
                Layout.fillWidth: true
                visible: view.uniform.animationMode !== 0
                from: 0; to: 100
                first.value: view.uniform.leftValue
                second.value: view.uniform.rightValue
                first.onMoved: view.drag(first.pressed, function() { view.uniform.leftValue = first.value })
                second.onMoved: view.drag(second.pressed, function() { view.uniform.rightValue = second.value })
                first.onPressedChanged: if (!first.pressed) ShaderViews.endEdit(view.uniform)
                second.onPressedChanged: if (!second.pressed) ShaderViews.endEdit(view.uniform)
                // The minimum on the left half, the maximum on the right.
                Item {
                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                    width: parent.width / 2
                    BindingOverlay { assignableInterface: view.actions; actionId: 3 }
                }
                Item {
                    anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                    width: parent.width / 2
                    BindingOverlay { assignableInterface: view.actions; actionId: 4 }
                }
            }
            RowLayout {
                visible: view.uniform.animationMode >= 1 && view.uniform.animationMode <= 7
                PanelCheckBox {
                    width: implicitWidth
                    text: "Speed"
                    checked: view.uniform.timeMode
                    onToggled: view.edit(function() { view.uniform.timeMode = checked })
                }
                PanelSpinBox {
                    visible: view.uniform.timeMode
                    from: 0; to: 100
                    value: Math.round(view.uniform.speed)
                    onValueModified: view.edit(function() { view.uniform.speed = value })
                    BindingOverlay { assignableInterface: view.actions; actionId: 6 }
                }
            }
            // In tempo mode, the multiplier of the tempo, on a row of its own:
            // the side panels' pop-ups are narrow. Made only while shown, so
            // that the tempo list is read only then.
            Loader {
                Layout.fillWidth: true
                active: view.uniform.animationMode >= 1 && view.uniform.animationMode <= 7 && !view.uniform.timeMode
                visible: active
                sourceComponent: PanelComboBox {
                    objectName: "uniformTempoMultiplier"
                    model: SharedConstants.tempoMultipliers
                    textRole: "text"
                    currentIndex: {
                        var entries = SharedConstants.tempoMultipliers
                        for (var i = 0; i < entries.length; ++i)
                            if (Math.abs(entries[i].value - view.uniform.tempoMultiplier) < 1e-6)
                                return i
                        return -1
                    }
                    onActivated: view.edit(function() { view.uniform.tempoMultiplier = model[index].value })
                    BindingOverlay { assignableInterface: view.actions; actionId: 5 }
                }
            }
            PanelCheckBox {
                width: implicitWidth
                visible: view.uniform.animationMode >= 8
                text: "Invert"
                checked: view.uniform.invert
                onToggled: view.edit(function() { view.uniform.invert = checked })
            }
        }
    }
    Component {
        id: boolEditor
        PanelCheckBox {
            objectName: "uniformCheckBox"
            implicitHeight: 16
            checked: view.uniform.checked
            onToggled: view.edit(function() { view.uniform.checked = checked })
            BindingOverlay { assignableInterface: view.actions; actionId: 7 }
        }
    }
    Component {
        id: colourEditor
        Rectangle {
            objectName: "uniformColour"
            implicitWidth: 47; implicitHeight: 20
            color: view.uniform.color
            border.color: "#555"
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    var corner = parent.mapToGlobal(0, 0)
                    ShaderViews.pickColor(view.uniform, Qt.rect(corner.x, corner.y, parent.width, parent.height))
                }
            }
        }
    }
    Component {
        id: choiceEditor
        PanelComboBox {
            model: view.uniform.labels
            currentIndex: view.uniform.currentIndex
            onActivated: view.edit(function() { view.uniform.currentIndex = index })
            BindingOverlay { assignableInterface: view.actions; actionId: 9 }
        }
    }
    Component {
        id: pointEditor
        Rectangle {
            implicitWidth: 80; implicitHeight: 40
            color: Style.field
            Rectangle {
                width: 6; height: 6; radius: 3; color: Style.accent
                x: view.uniform.coordinates.x * (parent.width - width) / 100
                y: view.uniform.coordinates.y * (parent.height - height) / 100
            }
            MouseArea {
                anchors.fill: parent
                function place(mouse) {
                    view.uniform.coordinates = Qt.point(Math.max(0, Math.min(100, mouse.x * 100 / width)),
                                                        Math.max(0, Math.min(100, mouse.y * 100 / height)))
                }
                onPressed: { ShaderViews.beginEdit(view.uniform); place(mouse) }
                onPositionChanged: place(mouse)
                onReleased: ShaderViews.endEdit(view.uniform)
                onCanceled: ShaderViews.endEdit(view.uniform)
            }
            // X on the left half, Y on the right.
            Item {
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                width: parent.width / 2
                BindingOverlay { assignableInterface: view.actions; actionId: 10 }
            }
            Item {
                anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                width: parent.width / 2
                BindingOverlay { assignableInterface: view.actions; actionId: 11 }
            }
        }
    }
}
