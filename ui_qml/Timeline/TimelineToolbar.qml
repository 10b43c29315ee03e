import QtQuick 2.15
import QtQuick.Controls 2.15
import com.norvik.orvane 1.0
import "../Components"
import "../Components/PanelStyle.js" as Style
import "../Sequencer"
import "CueKinds.js" as Kinds
import QtQml 2.15

// The timeline's controls in the sequencer's header: previous cue, play or
// pause, stop, next cue; the playhead's time; what to add and "+ Cue",
// which adds it at the playhead; the zoom, whether the view follows the
// playhead, and the timeline's sound file (chosen and taken away as undoable
// edits) with the time it starts at.
Row {
    id: toolbar
    objectName: "timelineToolbar"

    property var timelinePanel: null
    readonly property var timeline: timelinePanel ? timelinePanel.timeline : null
    readonly property bool playing: timelinePanel ? timelinePanel.playing : false

    spacing: 6

    // What "+ Cue" adds: a play cue of each sequence, then the other kinds.
    readonly property var addEntries: {
        var entries = []
        var list = SequenceManager ? SequenceManager.sequencesList : []
        for (var i = 0; i < list.length; ++i)
            entries.push({ text: "Play " + list[i].name, type: TimelineCue.PlaySequence, id: list[i].id })
        entries.push({ text: "Blackout", type: TimelineCue.PlaySequence, id: 0 })
        entries.push({ text: "Pause", type: TimelineCue.Pause, id: 0 })
        entries.push({ text: "Stop", type: TimelineCue.Stop, id: 0 })
        entries.push({ text: "Jump to start", type: TimelineCue.JumpToCue, id: 0 })
        entries.push({ text: "Marker", type: TimelineCue.None, id: 0 })
        return entries
    }
    // The edited sequence's play cue among the entries, chosen again
    // whenever another one is edited and whenever the entries are made again
    // (a rename remakes them, and the box would fall back to the first).
    function editedEntry(entries) {
        var edited = SequenceManager ? SequenceManager.editedSequence : null
        var editor = timelinePanel ? timelinePanel.editor : null
        if (!edited || !editor)
            return 0
        var wanted = editor.idValue(edited.id)
        for (var i = 0; i < entries.length; ++i)
            if (entries[i].type === TimelineCue.PlaySequence && editor.idValue(entries[i].id) === wanted)
                return i
        return 0
    }
    // The new cue is the selected one, and the keyboard is the strip's:
    // Delete takes it away again.
    function addAtPlayhead() {
        var entry = addEntries[addBox.currentIndex]
        if (entry)
            timelinePanel.editor.addCue(entry.type, timelinePanel.playhead, entry.id)
        timelinePanel.takeKeyboard()
    }

    SequencerButton {
        objectName: "previousCueButton"
        // One width whatever it shows: nothing beside it moves.
        width: 32
        text: "\u2759\u25C0"
        onClicked: toolbar.timeline.previous()
    }
    SequencerButton {
        objectName: "playPauseButton"
        width: 32
        text: toolbar.playing ? "\u2759\u2759" : "\u25B6"
        lit: toolbar.playing
        onClicked: toolbar.playing ? toolbar.timeline.pause() : toolbar.timeline.play()
    }
    SequencerButton {
        objectName: "stopButton"
        width: 32
        text: "\u25A0"
        onClicked: toolbar.timeline.stop()
    }
    SequencerButton {
        objectName: "nextCueButton"
        width: 32
        text: "\u25B6\u2759"
        onClicked: toolbar.timeline.next()
    }
    Text {
        objectName: "timeLabel"
        anchors.verticalCenter: parent.verticalCenter
        width: 64
        horizontalAlignment: Text.AlignRight
        text: Kinds.timeText(toolbar.timelinePanel.playhead, true)
        font.family: Style.fontFamily
        font.pixelSize: Style.fontPixelSize
        color: Style.text
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "of"
        font.family: Style.fontFamily
        font.pixelSize: Style.fontPixelSize
        color: Style.label
    }
    // The timeline's length in seconds: the length of an exported video.
    PanelSpinBox {
        id: lengthBox
        objectName: "durationBox"
        anchors.verticalCenter: parent.verticalCenter
        height: 24
        width: 104
        editable: true
        from: 1
        to: 36000
        onValueModified: toolbar.timelinePanel.editor.setDuration(value * 1000)
        Binding on value {
            value: Math.ceil(toolbar.timelinePanel.duration / 1000)
            restoreMode: Binding.RestoreNone
        }
        PanelToolTip {
            visible: lengthBox.hovered
            text: "The timeline's length in seconds, which an exported video has too"
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "s"
        font.family: Style.fontFamily
        font.pixelSize: Style.fontPixelSize
        color: Style.label
    }

    PanelComboBox {
        id: addBox
        objectName: "addCueKindBox"
        anchors.verticalCenter: parent.verticalCenter
        width: 170
        height: 24
        model: toolbar.addEntries
        textRole: "text"
        Binding on currentIndex { value: toolbar.editedEntry(toolbar.addEntries); restoreMode: Binding.RestoreNone }
    }
    PanelButton {
        objectName: "addCueButton"
        anchors.verticalCenter: parent.verticalCenter
        height: 24
        width: 64
        text: "+ Cue"
        focusPolicy: Qt.NoFocus
        onClicked: toolbar.addAtPlayhead()
    }

    Item { width: 12; height: 1 }

    SequencerButton {
        objectName: "zoomOutButton"
        text: "\u2212"
        enabled: toolbar.timelinePanel.viewDuration < toolbar.timelinePanel.duration
        onClicked: toolbar.timelinePanel.zoomAboutPlayhead(0.5)
    }
    SequencerButton {
        objectName: "zoomInButton"
        text: "+"
        enabled: toolbar.timelinePanel.viewDuration > toolbar.timelinePanel.minViewDuration
        onClicked: toolbar.timelinePanel.zoomAboutPlayhead(2)
    }
    PanelCheckBox {
        objectName: "followPlayheadBox"
        anchors.verticalCenter: parent.verticalCenter
        width: 130
        text: "Follow playhead"
        checked: toolbar.timelinePanel.follows
        onToggled: toolbar.timeline.scrollFollowsPlayhead = checked
    }

    Item { width: 12; height: 1 }

    FileDialogLoader {
        id: soundDialog
        title: "Choose the timeline's sound"
        nameFilters: ["Sound files (*.wav *.mp3 *.flac *.ogg *.aif *.aiff *.m4a)", "All files (*)"]
        // After the dialog has closed: the undo step waits for the timeline
        // in an event loop of its own, in which the loader may drop the
        // dialog.
        onAccepted: {
            var chosen = fileUrl
            Qt.callLater(function() { toolbar.timelinePanel.editor.setAudioFile(chosen) })
        }
    }
    PanelButton {
        objectName: "soundButton"
        anchors.verticalCenter: parent.verticalCenter
        height: 24
        width: 170
        readonly property string path: toolbar.timeline ? toolbar.timeline.audioFilePath : ""
        text: path ? "\u266A " + path.substring(path.lastIndexOf("/") + 1) : "Sound..."
        onClicked: soundDialog.open()
        PanelToolTip {
            visible: parent.hovered
            text: parent.path ? parent.path : "Choose a sound file that plays with the timeline"
        }
    }
    SequencerButton {
        objectName: "removeSoundButton"
        visible: !!(toolbar.timeline && toolbar.timeline.audioFilePath)
        text: "\u2715"
        onClicked: toolbar.timelinePanel.editor.removeAudioFile()
    }
    Text {
        visible: soundStart.visible
        anchors.verticalCenter: parent.verticalCenter
        text: "starts at (ms)"
        font.family: Style.fontFamily
        font.pixelSize: Style.fontPixelSize
        color: Style.label
    }
    PanelSpinBox {
        id: soundStart
        objectName: "soundStartBox"
        visible: !!(toolbar.timeline && toolbar.timeline.audioFilePath)
        anchors.verticalCenter: parent.verticalCenter
        height: 24
        width: 120
        editable: true
        from: 0
        to: 3600000
        stepSize: 100
        onValueModified: toolbar.timeline.setAudioStartTimestamp(value)
        Binding on value {
            value: toolbar.timeline ? toolbar.timeline.audioStartTimestamp : 0
            restoreMode: Binding.RestoreNone
        }
    }
}
