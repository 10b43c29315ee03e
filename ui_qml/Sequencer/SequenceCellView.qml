import QtQuick 2.15
import QtQuick.Controls 2.15
import com.norvik.orvane 1.0
import "../Components/PanelStyle.js" as Style

// One cell of the edited grid. A sequence's cell shows its name on its
// colour, framed in the accent while it is edited, its play button lit
// while it is on the output; a click edits it, a double click or the play
// button shows it, a right click opens the cell menu. An empty cell's "+"
// adds a sequence there.
Item {
    id: cellView
    objectName: "cell_" + column + "_" + row

    property var cellBackend: model.sequenceCellBackend
    readonly property var sequence: cellBackend ? cellBackend.sequence : null
    readonly property bool filled: !!sequence
    readonly property bool edited: sequence ? sequence.edited : false
    readonly property bool displayed: sequence ? sequence.displayed : false
    readonly property bool renaming: renameField.visible

    signal menuRequested(var cell, real x, real y)

    implicitWidth: 118
    implicitHeight: 58

    function cellPoint() {
        return Qt.point(column, row)
    }
    function startRename() {
        if (!sequence)
            return
        renameField.text = sequence.name
        renameField.visible = true
        renameField.forceActiveFocus()
        renameField.selectAll()
    }
    function finishRename(accept) {
        if (!renameField.visible)
            return
        renameField.visible = false
        if (accept && sequence && renameField.text.trim().length > 0)
            sequence.name = renameField.text.trim()
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        anchors.margins: 3
        radius: 3
        color: cellView.filled ? "#3a3a3a" : "#252525"
        border.width: cellView.edited ? 2 : 1
        border.color: cellView.edited ? Style.accent : Style.border

        // The sequence's colour, as a strip along the top.
        Rectangle {
            visible: cellView.filled
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: frame.border.width }
            height: 6
            color: cellView.sequence ? cellView.sequence.color : "transparent"
        }

        Text {
            id: nameLabel
            objectName: "nameLabel"
            visible: cellView.filled && !cellView.renaming
            anchors { left: parent.left; right: playButton.left; verticalCenter: parent.verticalCenter
                      leftMargin: 6; rightMargin: 4; verticalCenterOffset: 3 }
            text: cellView.sequence ? cellView.sequence.name : ""
            elide: Text.ElideRight
            font.family: Style.fontFamily
            font.pixelSize: Style.fontPixelSize
            color: cellView.sequence && cellView.sequence.markedAsDraft ? Style.dimText : Style.text
        }

        MouseArea {
            id: area
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onPressed: {
                if (mouse.button === Qt.RightButton)
                    cellView.menuRequested(cellView, mouse.x, mouse.y)
            }
            onClicked: {
                if (mouse.button === Qt.LeftButton && cellView.sequence)
                    cellView.sequence.setAsEdited()
            }
            onDoubleClicked: {
                if (mouse.button === Qt.LeftButton && cellView.sequence)
                    cellView.sequence.setAsEditedAndDisplayed()
            }
        }

        SequencerButton {
            id: playButton
            objectName: "playButton"
            visible: cellView.filled
            anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 5
                      verticalCenterOffset: 3 }
            text: "\u25b6"
            glyphSize: 10
            lit: cellView.displayed
            onClicked: cellView.sequence.setAsDisplayed()
        }

        SequencerButton {
            id: addButton
            objectName: "addButton"
            visible: !cellView.filled
            anchors.centerIn: parent
            text: "+"
            glyphSize: 16
            onClicked: SequenceManager.addSequenceAt(SequenceManager.editedSequencesGrid.id,
                                                     Qt.point(column, row), false)
        }

        TextField {
            id: renameField
            objectName: "renameField"
            visible: false
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                      margins: 4; verticalCenterOffset: 3 }
            height: 22
            padding: 2
            font.family: Style.fontFamily
            font.pixelSize: Style.fontPixelSize
            color: Style.text
            selectionColor: Style.accent
            selectedTextColor: Style.onAccent
            background: Rectangle { color: Style.field; border.color: Style.accent; border.width: 1 }
            onAccepted: cellView.finishRename(true)
            onActiveFocusChanged: if (!activeFocus) cellView.finishRename(true)
            Keys.onEscapePressed: cellView.finishRename(false)
        }
    }
}
