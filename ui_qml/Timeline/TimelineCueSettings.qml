import QtQuick 2.15
import QtQuick.Controls 2.15
import com.norvik.orvane 1.0
import "../Components"
import "../Components/PanelStyle.js" as Style
import "CueKinds.js" as Kinds
import QtQml 2.15

// The selected cue's settings beside the timeline: its name, what it does
// (with the sequence it plays or the cue it jumps to) and its trigger, and
// its removal. Every change is one undo step of the editor.
Rectangle {
    id: settings
    objectName: "cueSettings"

    property var timelinePanel: null
    readonly property var editor: timelinePanel ? timelinePanel.editor : null
    readonly property var cue: timelinePanel ? timelinePanel.selectedCue : null
    readonly property int kind: cue ? cue.actionType : TimelineCue.None
    readonly property int labelWidth: 58

    color: Style.dialog
    border.color: Style.border

    // The sequences a cue can play, blackout first.
    readonly property var sequenceEntries: {
        var entries = [{ name: "Blackout", id: 0 }]
        var list = SequenceManager ? SequenceManager.sequencesList : []
        for (var i = 0; i < list.length; ++i)
            entries.push({ name: list[i].name, id: list[i].id })
        return entries
    }
    // The cues a cue can jump to, the start first; read only for a jump.
    readonly property var jumpEntries: {
        var entries = [{ name: "Start", id: 0 }]
        if (kind !== TimelineCue.JumpToCue || !timelinePanel || !timelinePanel.timeline)
            return entries
        var list = timelinePanel.timeline.cues
        for (var i = 0; i < list.length; ++i)
            if (list[i] !== cue)
                entries.push({ name: list[i].name, id: list[i].id })
        return entries
    }
    function indexOfId(entries, id) {
        if (!editor || !entries)
            return -1
        var wanted = editor.idValue(id)
        for (var i = 0; i < entries.length; ++i)
            if (editor.idValue(entries[i].id) === wanted)
                return i
        return -1
    }

    Text {
        objectName: "noCueText"
        visible: !settings.cue
        anchors { fill: parent; margins: 10 }
        wrapMode: Text.WordWrap
        verticalAlignment: Text.AlignVCenter
        text: "Click a cue to edit it, or add one at the playhead with \"+ Cue\" above."
        font.family: Style.fontFamily
        font.pixelSize: Style.fontPixelSize
        color: Style.dimText
    }

    Column {
        visible: !!settings.cue
        anchors { fill: parent; margins: 6 }
        spacing: 4

        Row {
            spacing: 6
            Text {
                width: settings.labelWidth
                height: nameField.height
                verticalAlignment: Text.AlignVCenter
                text: "Cue"
                font.family: Style.fontFamily
                font.pixelSize: Style.fontPixelSize
                color: Style.label
            }
            PanelTextField {
                id: nameField
                objectName: "cueNameField"
                width: settings.width - settings.labelWidth - deleteButton.width - 30
                onEditingFinished: if (settings.cue) settings.editor.renameCue(settings.cue.id, text)
                Binding on text {
                    value: settings.cue ? settings.cue.name : ""
                    when: !nameField.activeFocus
                    restoreMode: Binding.RestoreNone
                }
            }
            PanelButton {
                id: deleteButton
                objectName: "deleteCueButton"
                width: 58
                height: nameField.height
                text: "Delete"
                onClicked: settings.editor.removeCue(settings.cue.id)
            }
        }

        Row {
            spacing: 6
            Text {
                width: settings.labelWidth
                height: actionBox.height
                verticalAlignment: Text.AlignVCenter
                text: "Does"
                font.family: Style.fontFamily
                font.pixelSize: Style.fontPixelSize
                color: Style.label
            }
            PanelComboBox {
                id: actionBox
                objectName: "cueActionBox"
                width: (settings.width - settings.labelWidth - 24) / 2
                height: 24
                model: Kinds.labels
                onActivated: settings.editor.setCueActionType(settings.cue.id, index)
                Binding on currentIndex { value: settings.kind; restoreMode: Binding.RestoreNone }
            }
            PanelComboBox {
                id: triggerBox
                objectName: "cueTriggerBox"
                width: actionBox.width
                height: 24
                model: ["Instant", "Manual"]
                onActivated: settings.editor.setCueTriggerType(settings.cue.id, index)
                Binding on currentIndex {
                    value: settings.cue ? settings.cue.triggerType : 0
                    restoreMode: Binding.RestoreNone
                }
            }
        }

        Row {
            visible: settings.kind === TimelineCue.PlaySequence
            spacing: 6
            Text {
                width: settings.labelWidth
                height: sequenceBox.height
                verticalAlignment: Text.AlignVCenter
                text: "Sequence"
                font.family: Style.fontFamily
                font.pixelSize: Style.fontPixelSize
                color: Style.label
            }
            PanelComboBox {
                id: sequenceBox
                objectName: "cueSequenceBox"
                width: settings.width - settings.labelWidth - 18
                height: 24
                model: settings.sequenceEntries
                textRole: "name"
                displayText: settings.cue && settings.cue.isPlayedSequenceDeleted ? "(deleted)" : currentText
                onActivated: settings.editor.setCuePlayedSequence(settings.cue.id, settings.sequenceEntries[index].id)
                Binding on currentIndex {
                    value: settings.cue ? settings.indexOfId(settings.sequenceEntries, settings.cue.playedSequenceId) : -1
                    restoreMode: Binding.RestoreNone
                }
            }
        }

        Row {
            id: jumpRow
            visible: settings.kind === TimelineCue.JumpToCue
            spacing: 6
            Text {
                width: settings.labelWidth
                height: jumpBox.height
                verticalAlignment: Text.AlignVCenter
                text: "Jump to"
                font.family: Style.fontFamily
                font.pixelSize: Style.fontPixelSize
                color: Style.label
            }
            PanelComboBox {
                id: jumpBox
                objectName: "cueJumpBox"
                width: settings.width - settings.labelWidth - 18
                height: 24
                model: settings.jumpEntries
                textRole: "name"
                onActivated: settings.editor.setCueJumpedCue(settings.cue.id, settings.jumpEntries[index].id)
                Binding on currentIndex {
                    value: settings.cue ? settings.indexOfId(settings.jumpEntries, settings.cue.jumpedCueId) : -1
                    restoreMode: Binding.RestoreNone
                }
            }
        }

        Text {
            objectName: "cueTimeText"
            text: settings.cue ? "At " + Kinds.timeText(settings.cue.timestamp, true) : ""
            font.family: Style.fontFamily
            font.pixelSize: 11
            color: Style.dimText
        }
    }
}
