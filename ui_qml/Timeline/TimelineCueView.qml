import QtQuick 2.15
import com.norvik.orvane 1.0
import "../Components/PanelStyle.js" as Style
import "CueKinds.js" as Kinds

// One cue on the timeline: a line at its time down the whole strip and a
// flag in its colour with what it does and its name, the sequence it plays
// under. A click selects it and plays from it (the timeline decides what a
// click on a cue does while stopped, paused or playing); a drag moves it,
// one undo step at the release.
Item {
    id: view

    property var cue: null
    property var timelinePanel: null
    readonly property var timeline: timelinePanel ? timelinePanel.timeline : null
    readonly property bool selected: cue ? cue.selected : false
    readonly property color cueColor: cue && cue.color.a > 0 ? cue.color : "#707070"
    readonly property int kind: cue ? cue.actionType : TimelineCue.None

    // While dragged, and after the release until the timeline has moved it,
    // it shows where it goes.
    property bool dragging: false
    property bool held: false
    property int dragMs: 0
    readonly property int shownMs: dragging || held ? dragMs : (cue ? cue.timestamp : 0)

    objectName: cue && timelinePanel ? "cue_" + timelinePanel.editor.idValue(cue.id) : "cue"
    x: timelinePanel ? Math.round(timelinePanel.xOf(shownMs)) : 0
    y: 0
    width: flag.width
    height: parent ? parent.height : 0
    z: selected || dragging ? 2 : 1

    function sequenceText() {
        if (!cue || kind !== TimelineCue.PlaySequence)
            return ""
        if (cue.isPlayedSequenceDeleted)
            return "(deleted)"
        var name = timeline ? timeline.getSequenceName(cue.playedSequenceId) : ""
        // Read from the sequence itself when it is listed, so that a rename
        // shows at once.
        var list = SequenceManager ? SequenceManager.sequencesList : []
        var editor = timelinePanel ? timelinePanel.editor : null
        var wanted = editor ? editor.idValue(cue.playedSequenceId) : 0
        for (var i = 0; editor && i < list.length; ++i)
            if (editor.idValue(list[i].id) === wanted)
                name = list[i].name
        return cue.isPlayedSequenceMarkedAsDraft ? name + " (draft)" : name
    }

    Connections {
        target: view.cue
        function onTimestampChanged() { view.held = false }
    }
    // A move the timeline refused leaves the cue where it was.
    Timer {
        running: view.held
        interval: 2000
        onTriggered: view.held = false
    }

    Rectangle {
        objectName: "cueLine"
        x: -1
        width: 2
        height: parent.height
        color: view.selected ? Style.accent : view.cueColor
    }

    Rectangle {
        id: flag
        objectName: "cueFlag"
        y: timelinePanel ? timelinePanel.rulerHeight + 2 : 25
        width: Math.min(160, Math.max(56, Math.max(nameLabel.implicitWidth, sequenceLabel.implicitWidth) + 12))
        height: 32
        // Opaque and square: a crowded strip draws each covered pixel once.
        color: view.cueColor
        opacity: view.dragging ? 0.75 : 1
        border.width: view.selected ? 2 : 1
        border.color: view.selected ? Style.accent : Qt.lighter(view.cueColor, 1.6)

        Text {
            id: nameLabel
            objectName: "cueName"
            x: 6
            y: 3
            width: parent.width - 10
            elide: Text.ElideRight
            text: Kinds.glyphs[view.kind] + " " + (view.cue ? view.cue.name : "")
            font.family: Style.fontFamily
            font.pixelSize: 11
            color: Kinds.textOn(view.cueColor)
        }
        Text {
            id: sequenceLabel
            objectName: "cueSequence"
            x: 6
            y: 17
            width: parent.width - 10
            elide: Text.ElideRight
            text: view.sequenceText()
            font.family: Style.fontFamily
            font.pixelSize: 10
            color: view.cue && view.cue.isPlayedSequenceDeleted ? Style.error : Kinds.textOn(view.cueColor)
            opacity: 0.8
        }

        MouseArea {
            id: area
            objectName: "cueArea"
            anchors.fill: parent
            preventStealing: true
            cursorShape: view.dragging ? Qt.ClosedHandCursor : Qt.PointingHandCursor
            property real pressX: 0
            property int startMs: 0

            function layerX(mouse) { return mapToItem(view.parent, mouse.x, mouse.y).x }

            onPressed: {
                pressX = layerX(mouse)
                startMs = view.cue.timestamp
                view.timelinePanel.takeKeyboard()
            }
            onPositionChanged: {
                var dx = layerX(mouse) - pressX
                if (!view.dragging && Math.abs(dx) > 3) {
                    view.dragMs = startMs
                    view.dragging = true
                }
                if (view.dragging)
                    view.dragMs = view.timelinePanel.clampMs(startMs + dx / view.timelinePanel.pixelsPerMs)
            }
            onReleased: {
                var id = view.cue.id
                if (view.dragging) {
                    view.dragging = false
                    if (view.dragMs !== view.cue.timestamp) {
                        view.held = true
                        view.timelinePanel.editor.moveCue(id, view.dragMs)
                    }
                    view.timeline.setCueSelected(id, true)
                } else {
                    view.timeline.setCueSelected(id, true)
                    view.timeline.setPlayheadTimestamp(view.cue.timestamp, true)
                }
            }
            onCanceled: view.dragging = false
        }
    }
}
