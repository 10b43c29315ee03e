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
    // The range the value and the animation's two ends are shown in, in
    // the parameter's own units: the one of its SetValue action (2), read
    // again when its bounds move (a centre's follow the rendered size).
    property int rangeRevision: 0
    readonly property var valueRange: {
        rangeRevision
        var actions = parameter ? parameter.assignableInterface : null
        return actions ? actions.getRangedSettings(2) : undefined
    }
    readonly property int lowest: valueRange ? Math.round(valueRange.min) : 0
    readonly property int highest: valueRange ? Math.round(valueRange.max) : 0
    // The audio bands (the modes after the seven LFO shapes) have no time
    // of their own.
    readonly property bool audio: parameter ? parameter.animationMode > 7 : false
    readonly property bool speedMode: parameter ? parameter.timeMode : false
    // The entry of the tempo list the parameter's multiplier is.
    readonly property int tempoIndex: {
        var entries = SharedConstants.tempoMultipliers
        var multiplier = parameter ? parameter.tempoMultiplier : 1
        for (var i = 0; i < entries.length; ++i)
            if (Math.abs(entries[i].value - multiplier) < 1e-6)
                return i
        return -1
    }
    readonly property int labelWidth: 40
    readonly property int fieldWidth: 130
    spacing: 2

    Connections {
        target: editor.parameter ? editor.parameter.assignableInterface : null
        function onRangedSettingsChanged() { editor.rangeRevision++ }
    }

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
    // Animated: each field on its own labelled row (side by side they
    // overflow the narrow panel): the two ends the animation runs between,
    // then for an LFO its time (tempo multiplier or free speed), for an
    // audio band its inversion.
    Column {
        objectName: "animated"
        visible: !editor.fixed
        spacing: 2
        LabelledRow {
            text: "Min"
            PanelSpinBox {
                objectName: "leftValue"
                width: editor.fieldWidth
                editable: true
                from: editor.lowest; to: editor.highest
                value: editor.parameter ? Math.round(editor.parameter.leftValue) : 0
                onValueModified: if (editor.parameter) editor.parameter.leftValue = value
            }
        }
        LabelledRow {
            text: "Max"
            PanelSpinBox {
                objectName: "rightValue"
                width: editor.fieldWidth
                editable: true
                from: editor.lowest; to: editor.highest
                value: editor.parameter ? Math.round(editor.parameter.rightValue) : 0
                onValueModified: if (editor.parameter) editor.parameter.rightValue = value
            }
        }
        LabelledRow {
            visible: !editor.audio
            text: "Time"
            PanelComboBox {
                objectName: "timeMode"
                width: editor.fieldWidth
                model: ["Tempo", "Speed"]
                currentIndex: editor.parameter && editor.parameter.timeMode ? 1 : 0
                onActivated: if (editor.parameter) editor.parameter.timeMode = index === 1
            }
        }
        LabelledRow {
            visible: !editor.audio && !editor.speedMode
            text: "Tempo"
            PanelComboBox {
                objectName: "tempoMultiplier"
                width: editor.fieldWidth
                model: SharedConstants.tempoMultipliers
                textRole: "text"
                currentIndex: editor.tempoIndex
                onActivated: if (editor.parameter) editor.parameter.tempoMultiplier = model[index].value
            }
        }
        LabelledRow {
            visible: !editor.audio && editor.speedMode
            text: "Speed"
            // Hundredths of the speed: two decimals, one step a whole unit.
            PanelSpinBox {
                id: speedBox
                objectName: "speed"
                width: editor.fieldWidth
                editable: true
                from: 0; to: 100 * 100
                stepSize: 100
                value: editor.parameter ? Math.round(editor.parameter.speed * 100) : 0
                textFromValue: function(v) { return (v / 100).toFixed(2) }
                valueFromText: function(text) {
                    var parsed = parseFloat(text)
                    return isNaN(parsed) ? speedBox.value : Math.round(parsed * 100)
                }
                validator: DoubleValidator { bottom: 0; top: 100; decimals: 2; notation: DoubleValidator.StandardNotation }
                onValueModified: if (editor.parameter) editor.parameter.speed = value / 100
            }
        }
        PanelCheckBox {
            objectName: "invert"
            visible: editor.audio
            width: editor.labelWidth + 6 + editor.fieldWidth
            text: "Invert"
            checked: editor.parameter ? editor.parameter.invert : false
            onToggled: if (editor.parameter) editor.parameter.invert = checked
        }
    }

    component LabelledRow: Row {
        property alias text: name.text
        spacing: 6
        Text {
            id: name
            width: editor.labelWidth
            anchors.verticalCenter: parent.verticalCenter
            color: "#cccccc"
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }
}
