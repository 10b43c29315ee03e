import QtQuick 2.15
import QtQuick.Controls 2.15
import com.norvik.orvane 1.0
import "../Components"
import "../Components/PanelStyle.js" as Style
import "CueKinds.js" as Kinds
import QtQml 2.15

// The timeline in the sequencer's dock: the strip with the time scale and
// the waveform of the timeline's sound (drawn under the items), the cues on
// it, the playhead, a scroll bar, and the selected cue's settings at the
// right. A click or a drag on the strip moves the playhead without touching
// playback; the wheel scrolls, Ctrl and the wheel zoom about the pointer;
// Delete removes the selected cue. The header's transport and cue adding
// (TimelineToolbar) act on this panel's timeline and view.
Item {
    id: panel
    objectName: "timelinePanel"

    property alias editor: editor
    readonly property var timeline: editor.timeline
    readonly property alias strip: strip

    TimelineEditor {
        id: editor
    }

    // The view: the time at the strip's left edge and the time across it.
    readonly property real duration: timeline ? Math.max(1, timeline.timelineDuration) : 600000
    readonly property real minViewDuration: Math.min(1000, duration)
    property real viewStart: 0
    property real viewDuration: 600000
    readonly property real pixelsPerMs: strip.width > 0 ? strip.width / viewDuration : 1
    readonly property int rulerHeight: 23

    readonly property int playhead: timeline ? timeline.playheadTimestamp : 0
    readonly property bool playing: !!timeline && timeline.playState === TimelineBackend.Playing
    readonly property bool follows: timeline ? timeline.scrollFollowsPlayhead : true

    // The first selected cue, read again when the list changes: a removed
    // cue leaves the list before it goes.
    property var selectedCue: null
    function readSelection() { selectedCue = timeline ? timeline.selectedCue : null }
    Connections {
        target: panel.timeline
        function onSelectedCueChanged() { panel.readSelection() }
        function onCuesChanged() { panel.readSelection() }
    }
    onTimelineChanged: readSelection()

    function xOf(ms) { return (ms - viewStart) * pixelsPerMs }
    function clampMs(ms) { return Math.round(Math.max(0, Math.min(duration, ms))) }
    function msAt(x) { return clampMs(viewStart + x / pixelsPerMs) }

    // Whether the view shows the whole timeline: it keeps doing so when the
    // duration changes.
    property bool wholeView: true
    function setView(start, length) {
        viewDuration = Math.max(minViewDuration, Math.min(duration, length))
        viewStart = Math.max(0, Math.min(duration - viewDuration, start))
        wholeView = viewDuration >= duration
    }
    // Zooms by a factor (above 1: closer) keeping the time under x in place.
    function zoomBy(factor, x) {
        var at = viewStart + x / pixelsPerMs
        var length = viewDuration / factor
        setView(at - x / strip.width * length, length)
    }
    function zoomAboutPlayhead(factor) {
        var x = xOf(playhead)
        zoomBy(factor, x >= 0 && x <= strip.width ? x : strip.width / 2)
    }
    // While playing, a playhead about to leave the view turns it one page on.
    function keepPlayheadInView() {
        if (playhead < viewStart || playhead > viewStart + viewDuration * 0.95)
            setView(playhead - viewDuration * 0.05, viewDuration)
    }
    onPlayheadChanged: if (playing && follows) keepPlayheadInView()
    onDurationChanged: setView(wholeView ? 0 : viewStart, wholeView ? duration : viewDuration)
    Component.onCompleted: { setView(0, duration); readSelection() }

    // The cues the strip shows: those in the view and those just before it
    // whose flags reach into it.
    function updateWindow() {
        editor.cues.setWindow(Math.floor(viewStart - 170 / pixelsPerMs), Math.ceil(viewStart + viewDuration))
    }
    onViewStartChanged: Qt.callLater(updateWindow)
    onViewDurationChanged: Qt.callLater(updateWindow)
    onPixelsPerMsChanged: Qt.callLater(updateWindow)

    function takeKeyboard() { strip.forceActiveFocus() }
    function removeSelectedCue() {
        if (selectedCue)
            editor.removeCue(selectedCue.id)
    }

    TimelineShaderEffect {
        id: waveform
        objectName: "timelineWaveform"
        anchors.fill: strip
        zoom: panel.duration / panel.viewDuration
        startTimestamp: panel.viewStart
        endTimestamp: panel.viewStart + panel.viewDuration
        timelineDuration: panel.duration
    }

    Item {
        id: strip
        objectName: "timelineStrip"
        anchors { left: parent.left; top: parent.top; right: settings.left; bottom: scrollBar.top }
        clip: true
        focus: true
        Keys.onPressed: {
            if (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) {
                panel.removeSelectedCue()
                event.accepted = true
            }
        }

        // The time of each big line of the waveform's time scale.
        Repeater {
            id: labels
            readonly property real division: editor.divisionDuration(panel.viewDuration, strip.width)
            readonly property real first: Math.floor(panel.viewStart / division) * division
            model: Math.min(200, Math.ceil(panel.viewDuration / division) + 2)
            Text {
                readonly property real time: labels.first + index * labels.division
                x: Math.round(panel.xOf(time)) + 4
                y: 5
                visible: time <= panel.duration
                text: Kinds.timeText(time, labels.division < 1000)
                font.family: Style.fontFamily
                font.pixelSize: 10
                color: Style.label
            }
        }

        // A press or a drag anywhere the cues are not moves the playhead.
        MouseArea {
            id: scrubArea
            objectName: "rulerArea"
            anchors.fill: parent
            preventStealing: true
            enabled: !!panel.timeline
            onPressed: {
                panel.takeKeyboard()
                panel.timeline.clearCuesSelection()
                panel.timeline.setPlayheadTimestamp(panel.msAt(mouse.x), false)
            }
            onPositionChanged: if (pressed) panel.timeline.setPlayheadTimestamp(panel.msAt(mouse.x), false)
            onWheel: {
                if (wheel.modifiers & Qt.ControlModifier)
                    panel.zoomBy(wheel.angleDelta.y > 0 ? 1.25 : 0.8, wheel.x)
                else {
                    var notches = (wheel.angleDelta.x !== 0 ? -wheel.angleDelta.x : -wheel.angleDelta.y) / 120
                    panel.setView(panel.viewStart + notches * panel.viewDuration * 0.1, panel.viewDuration)
                }
            }
        }

        Item {
            id: cueLayer
            objectName: "cueLayer"
            anchors.fill: parent
            Repeater {
                id: cueViews
                objectName: "cueViews"
                model: editor.cues
                delegate: TimelineCueView {
                    cue: model.cue
                    timelinePanel: panel
                }
            }
        }

        Item {
            id: playheadMark
            objectName: "playhead"
            x: Math.round(panel.xOf(panel.playhead))
            height: parent.height
            visible: x >= -6 && x <= strip.width + 6
            z: 3
            Rectangle {
                x: -1
                width: 2
                height: parent.height
                color: Style.accent
            }
            Rectangle {
                x: -5
                width: 10
                height: 8
                color: Style.accent
            }
        }
    }

    PanelScrollBar {
        id: scrollBar
        objectName: "timelineScrollBar"
        anchors { left: parent.left; right: settings.left; bottom: parent.bottom }
        orientation: Qt.Horizontal
        height: 9
        size: panel.viewDuration / panel.duration
        Binding on position {
            value: panel.viewStart / panel.duration
            when: !scrollBar.pressed
            restoreMode: Binding.RestoreNone
        }
        onPositionChanged: if (pressed) panel.setView(position * panel.duration, panel.viewDuration)
    }

    TimelineCueSettings {
        id: settings
        timelinePanel: panel
        anchors { top: parent.top; right: parent.right; bottom: parent.bottom }
        width: 330
    }
}
