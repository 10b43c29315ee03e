import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/ui_qml/Components"
import "qrc:/ui_qml/Components/PanelStyle.js" as Style

// The maps of another project, each with a tick box. Import hands the
// ticked rows to mapsIndexToImport and closes; Cancel and the close button
// leave it empty.
DialogBase {
    id: root
    width: 300
    height: 320
    title: "Import Maps"

    property var projectMapsListModel: null
    property string projectName: ""
    property var mapsIndexToImport: []
    // The ticks while the operator chooses; handed over on Import only.
    property var mapsIndexToImportIfValidated: []

    function isTicked(index) {
        return mapsIndexToImportIfValidated.indexOf(index) >= 0
    }
    function setTicked(index, on) {
        var ticks = mapsIndexToImportIfValidated.filter(function(i) { return i !== index })
        if (on)
            ticks.push(index)
        ticks.sort(function(a, b) { return a - b })
        mapsIndexToImportIfValidated = ticks
    }

    Text {
        id: heading
        objectName: "projectHeading"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        text: "Maps of " + root.projectName + ":"
        color: Style.label
        font.family: Style.fontFamily
        font.pixelSize: 12
        elide: Text.ElideMiddle
    }

    ListView {
        id: list
        objectName: "projectMapsList"
        anchors { left: parent.left; right: parent.right; top: heading.bottom; bottom: buttons.top; margins: 10 }
        clip: true
        spacing: 2
        model: root.projectMapsListModel
        ScrollBar.vertical: PanelScrollBar {}
        delegate: Rectangle {
            objectName: "projectMapRow"
            width: list.width
            height: 26
            color: "#323232"
            PanelCheckBox {
                objectName: "mapCheckBox"
                anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
                width: parent.width - 8
                text: model.display
                checked: root.isTicked(index)
                onToggled: root.setTicked(index, checked)
            }
        }
    }

    Text {
        anchors.centerIn: list
        visible: list.count === 0
        text: "This project has no maps."
        color: Style.dimText
        font.family: Style.fontFamily
        font.pixelSize: 12
    }

    Row {
        id: buttons
        anchors { right: parent.right; bottom: parent.bottom; margins: 10 }
        spacing: 6
        PanelButton {
            objectName: "cancelButton"
            text: "Cancel"
            onClicked: {
                root.mapsIndexToImport = []
                root.closeRequested()
            }
        }
        PanelButton {
            objectName: "importButton"
            text: "Import"
            enabled: root.mapsIndexToImportIfValidated.length > 0
            onClicked: {
                root.mapsIndexToImport = root.mapsIndexToImportIfValidated.slice()
                root.closeRequested()
            }
        }
    }
}
