import QtQuick 2.15
import "../Components/PanelStyle.js" as Style
import QtQuick.Controls 2.15
import "../Components"
import com.norvik.orvane 1.0

// The editor of one animable parameter: its label, its animation (a fixed
// value or one of the LFOs) and the value in the parameter's range, or the
// two ends the animation runs between. Every edit is a write to the
// backend, which makes it the owner's undoable edit.
Column {
    id: editor
    property string label: ""
    property var parameter: null
    readonly property bool fixed: parameter ? parameter.animationMode === 0 : true
    readonly property int lowest: parameter ? Math.round(parameter.minimum) : 0
    readonly property int highest: parameter ? Math.round(parameter.maximum) : 0
    spacing: 2

    Row {
        spacing: 6
        // Without a label (a heading above names the parameter) the
        // animation choice starts at the left edge.
        Text { text: editor.label; visible: editor.label !== ""; color: Style.label; width: 16
               anchors.verticalCenter: parent.verticalCenter }
        PanelComboBox {
            objectName: "animation"
            width: 150
            model: SharedConstants.lfos
            textRole: "text"
            currentIndex: editor.parameter ? editor.parameter.animationMode : 0
            onActivated: if (editor.parameter) editor.parameter.animationMode = index
        }
    }
    PanelSpinBox {
        objectName: "value"
        visible: editor.fixed
        editable: true
        from: editor.lowest; to: editor.highest
        value: editor.parameter ? Math.round(editor.parameter.value) : 0
        onValueModified: if (editor.parameter) editor.parameter.value = value
    }
    // The two ends one above the other: side by side they overflow the
    // narrow panel.
    Column {
        visible: !editor.fixed
        spacing: 2
        PanelSpinBox {
            objectName: "leftValue"
            editable: true
            from: editor.lowest; to: editor.highest
            value: editor.parameter ? Math.round(editor.parameter.leftValue) : 0
            onValueModified: if (editor.parameter) editor.parameter.leftValue = value
        }
        PanelSpinBox {
            objectName: "rightValue"
            editable: true
            from: editor.lowest; to: editor.highest
            value: editor.parameter ? Math.round(editor.parameter.rightValue) : 0
            onValueModified: if (editor.parameter) editor.parameter.rightValue = value
        }
    }
}
