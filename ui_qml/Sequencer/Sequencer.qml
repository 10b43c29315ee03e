import QtQuick 2.15
import QtQuick.Controls 2.15
import com.norvik.orvane 1.0
import "../Components"
import "../Components/PanelStyle.js" as Style
import "../Timeline"

// The sequencer in the main window's bottom dock: a header with the fold
// button, the "Grid" and "Timeline" tabs, the edited grid's name between its
// previous and next arrows (or the timeline's controls) and the tempo: the
// Ableton Link switch, the resync and tap buttons; below it the edited
// grid's cells or the timeline. Every
// action is a call of the sequence manager, the sequence, the displayer or
// the timeline's editor, which push the undo steps. The root's implicit
// height is the header's: the dock's folded height and its least height.
Rectangle {
    id: sequencer
    objectName: "sequencer"
    // The timeline's waveform is drawn under the items: nothing covers it.
    color: showTimeline ? "transparent" : "#2c2c2c"

    signal requestMinimized()
    signal requestExpanded()

    property bool minimized: false
    readonly property bool showTimeline: tabs.currentIndex === 1
    readonly property var grid: SequenceManager.editedSequencesGrid
    readonly property bool severalGrids: SequenceManager.grids.length > 1

    implicitHeight: header.height
    // The size the dock opens at: the header and two rows of cells.
    width: 800
    height: header.height + 2 * 58 + 8

    function toggleMinimized() {
        minimized = !minimized
        if (minimized)
            requestMinimized()
        else
            requestExpanded()
    }

    Rectangle {
        id: header
        objectName: "sequencerHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 32
        gradient: Gradient {
            GradientStop { position: 0.0; color: Style.gradientTop }
            GradientStop { position: 1.0; color: Style.gradientBottom }
        }

        Row {
            anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
            spacing: 6

            SequencerButton {
                objectName: "minimizeButton"
                text: sequencer.minimized ? "\u25b4" : "\u25be"
                onClicked: sequencer.toggleMinimized()
            }
            TabBar {
                id: tabs
                objectName: "sequencerTabs"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0
                background: Item {}
                PanelTabButton {
                    objectName: "gridTab"
                    width: 64
                    text: "Grid"
                }
                PanelTabButton {
                    objectName: "timelineTab"
                    width: 84
                    text: "Timeline"
                }
            }
            Item { width: 6; height: 1 }
            SequencerButton {
                visible: !sequencer.showTimeline
                objectName: "previousGridButton"
                text: "\u2039"
                enabled: sequencer.severalGrids
                onClicked: SequenceManager.previousSequencesGrid()
            }
            Text {
                visible: !sequencer.showTimeline
                objectName: "gridName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(80, implicitWidth)
                horizontalAlignment: Text.AlignHCenter
                text: sequencer.grid ? sequencer.grid.name : ""
                font.family: Style.fontFamily
                font.pixelSize: Style.fontPixelSize
                color: Style.text
            }
            SequencerButton {
                visible: !sequencer.showTimeline
                objectName: "nextGridButton"
                text: "\u203a"
                enabled: sequencer.severalGrids
                onClicked: SequenceManager.nextSequencesGrid()
            }
            TimelineToolbar {
                visible: sequencer.showTimeline
                anchors.verticalCenter: parent.verticalCenter
                timelinePanel: timelineView
            }
        }

        Row {
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 6

            // Ableton Link: lit while the session is joined, with the number
            // of other programs in it. Link and resync leave the header to
            // the timeline's long toolbar while it is shown.
            SequencerButton {
                objectName: "abletonLinkButton"
                visible: !sequencer.showTimeline
                text: SequenceDisplayer && SequenceDisplayer.abletonLinkEnabled
                      ? "Link " + SequenceDisplayer.abletonLinkNumPeers : "Link"
                lit: SequenceDisplayer !== null && SequenceDisplayer.abletonLinkEnabled
                enabled: SequenceDisplayer !== null
                onClicked: SequenceDisplayer.enableAbletonLink(!SequenceDisplayer.abletonLinkEnabled)
            }
            // The next beat starts a bar.
            SequencerButton {
                objectName: "resyncButton"
                visible: !sequencer.showTimeline
                text: "Resync"
                enabled: SequenceDisplayer !== null
                onClicked: SequenceDisplayer.resetBar()
            }
            Text {
                objectName: "tempoLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: SequenceDisplayer ? SequenceDisplayer.bpm + " BPM" : ""
                font.family: Style.fontFamily
                font.pixelSize: Style.fontPixelSize
                color: Style.text
            }
            SequencerButton {
                objectName: "tapTempoButton"
                text: "Tap"
                enabled: SequenceDisplayer !== null
                onClicked: SequenceDisplayer.tapTempo()
            }
        }
    }

    TableView {
        id: cells
        objectName: "sequencerCells"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; margins: 2 }
        visible: !sequencer.minimized && !sequencer.showTimeline
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // A grid that grows has the view lay its cells out again; items
        // taken back from the pool would go to other cells and keep their
        // hover (a "+" lit far from the pointer) until the pointer passes.
        reuseItems: false
        model: sequencer.grid
        delegate: SequenceCellView {
            onMenuRequested: cellMenu.openFor(cell, x, y)
        }
        ScrollBar.horizontal: ScrollBar {}
        ScrollBar.vertical: ScrollBar {}
    }

    TimelinePanel {
        id: timelineView
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        visible: !sequencer.minimized && sequencer.showTimeline
    }

    Menu {
        id: cellMenu
        objectName: "cellMenu"
        property var cell: null
        readonly property var sequence: cell ? cell.sequence : null
        // Rename opens its field once the menu has handed the focus back.
        property bool renameOnClose: false
        onClosed: {
            if (renameOnClose && cell)
                cell.startRename()
            renameOnClose = false
        }

        function openFor(target, x, y) {
            cell = target
            popup(target, x, y)
        }

        background: Rectangle {
            implicitWidth: 150
            color: Style.popup
            border.color: Style.border
        }

        SequencerMenuItem {
            objectName: "duplicateItem"
            text: "Duplicate"
            enabled: !!cellMenu.sequence
            onTriggered: SequenceManager.duplicateSequence(cellMenu.sequence.id)
        }
        SequencerMenuItem {
            objectName: "copyItem"
            text: "Copy"
            enabled: !!cellMenu.sequence
            onTriggered: SequenceManager.copySequence(cellMenu.sequence.id)
        }
        SequencerMenuItem {
            objectName: "cutItem"
            text: "Cut"
            enabled: !!cellMenu.sequence && SequenceManager.sequencesList.length > 1
            onTriggered: SequenceManager.cutSequence(cellMenu.sequence.id)
        }
        SequencerMenuItem {
            objectName: "pasteItem"
            text: "Paste"
            enabled: SequenceManager.hasSequenceInClipboard
            onTriggered: SequenceManager.pasteSequenceAt(sequencer.grid.id, cellMenu.cell.cellPoint())
        }
        SequencerMenuItem {
            objectName: "deleteItem"
            text: "Delete"
            enabled: !!cellMenu.sequence && SequenceManager.sequencesList.length > 1
            onTriggered: SequenceManager.removeSequence(cellMenu.sequence.id)
        }
        SequencerMenuItem {
            objectName: "renameItem"
            text: "Rename"
            enabled: !!cellMenu.sequence
            onTriggered: cellMenu.renameOnClose = true
        }
    }
}
