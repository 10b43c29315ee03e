import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import com.norvik.orvane 1.0
import "qrc:/ui_qml/Components"
import "qrc:/ui_qml/Components/PanelStyle.js" as Style

// The output set-up: canvas size, screen grid, test card, screen
// identification and, per display, its destination and geometry. The
// native dialog hands the set-up over as setupBackendInstance once the
// document is loaded; the content is made then.
DialogBase {
    id: root
    objectName: "outputSetupRoot"
    width: 950
    height: 650
    title: "Output Setup"
    expandable: true
    expandedWidth: 1280
    expandedHeight: 770

    property var setupBackendInstance: null
    property var setup: setupBackendInstance
    property var displayList: setup ? setup.displays : []

    function refreshDisplays() { displayList = setup.displays }

    Connections {
        target: setup
        function onDisplayBackendAdded() { refreshDisplays() }
        function onDisplayBackendRemoved() { refreshDisplays() }
        function onDisplaysSoonRemoved() { displayList = [] }
        function onInitializedFromBlueprint() { refreshDisplays() }
        function onRejectOrPromptUserIfDirty() {
            if (setup.isDirty())
                quitQuestion.open()
            else
                setup.rejectDialog()
        }
    }

    Loader {
        anchors.fill: parent
        anchors.margins: 16
        active: root.setup !== null
        sourceComponent: content
    }

    Component {
        id: content
        ColumnLayout {
            spacing: 10

            RowLayout {
                spacing: 8
                Label { text: "Canvas"; color: Style.label }
                PanelSpinBox {
                    id: canvasWidth
                    objectName: "canvasWidth"
                    editable: true
                    from: 1; to: setup.maxWidth
                    value: setup.canvasWidth
                }
                Label { text: "x"; color: Style.label }
                PanelSpinBox {
                    id: canvasHeight
                    objectName: "canvasHeight"
                    editable: true
                    from: 1; to: setup.maxHeight
                    value: setup.canvasHeight
                }
                PanelButton {
                    text: "Apply"
                    onClicked: setup.setCanvasResolution(canvasWidth.value, canvasHeight.value)
                }
                PanelCheckBox {
                    width: implicitWidth
                    text: "Keep ratio"
                    checked: setup.canvasKeepRatio
                    onToggled: setup.canvasKeepRatio = checked
                }
                PanelComboBox {
                    id: presets
                    Layout.fillWidth: true
                    textRole: "text"
                    model: setup.resolutions.map(function(r) {
                        return { "text": r.width + " x " + r.height + " " + r.description,
                                 "width": r.width, "height": r.height }
                    })
                    displayText: "Presets"
                    onActivated: setup.setCanvasResolution(model[index].width, model[index].height)
                }
            }

            RowLayout {
                spacing: 8
                Label { text: "Rows"; color: Style.label }
                PanelSpinBox {
                    objectName: "screenRows"
                    from: 1; to: 16
                    value: Math.max(1, setup.screenRows)
                    onValueModified: setup.screenRows = value
                }
                Label { text: "Columns"; color: Style.label }
                PanelSpinBox {
                    objectName: "screenColumns"
                    from: 1; to: 16
                    value: Math.max(1, setup.screenColumns)
                    onValueModified: setup.screenColumns = value
                }
                PanelCheckBox {
                    width: implicitWidth
                    text: "Test card"
                    checked: setup.showTestCard
                    onToggled: setup.showTestCard = checked
                }
                // The outputs' test card; a new identifier each time, so
                // that the image is never taken from the cache.
                Image {
                    objectName: "testCardPreview"
                    visible: setup.showTestCard
                    Layout.preferredWidth: 96
                    Layout.preferredHeight: 54
                    fillMode: Image.PreserveAspectFit
                    cache: false
                    source: visible ? "image://testcard/" + Math.random() : ""
                }
                PanelButton {
                    text: "Identify"
                    checkable: true
                    checked: setup.screensIdentificatorShowed
                    onToggled: setup.screensIdentificatorShowed = checked
                }
            }

            // The display list beside their places on the canvas; both
            // select the same display.
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 12
            ListView {
                id: displays
                objectName: "displays"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 6
                model: root.displayList
                delegate: Rectangle {
                    width: displays.width
                    height: 48
                    color: Style.popup
                    border.color: ListView.isCurrentItem ? Style.accent : "transparent"
                    // Null, or a display already gone, while the set-up
                    // makes its displays anew.
                    property var display: modelData
                    TapHandler { onTapped: displays.currentIndex = index }
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 8
                        Label { text: (index + 1) + "  " + (display ? display.name : ""); color: Style.accent; Layout.preferredWidth: 220; elide: Text.ElideRight }
                        Label {
                            color: Style.text
                            text: display && display.geometry ? display.geometry.x + ", " + display.geometry.y + "  " + display.geometry.width + " x " + display.geometry.height : ""
                            Layout.preferredWidth: 180
                        }
                        PanelComboBox {
                            id: destination
                            Layout.fillWidth: true
                            textRole: "text"
                            model: setup.destinations.concat([{ "text": OutputSharedConstants.noDisplayId,
                                                                 "value": OutputSharedConstants.noDisplayDestination }])
                            displayText: display ? display.name : ""
                            onActivated: {
                                var value = model[index].value
                                if (!display)
                                    return
                                if (setup.isDestinationUsedByADisplay(value)) {
                                    reassign.display = display
                                    reassign.value = value
                                    reassign.open()
                                } else {
                                    display.destination = value
                                }
                            }
                        }
                    }
                }
            }
            DisplayPositioner {
                Layout.fillWidth: false
                Layout.preferredWidth: 380
                Layout.fillHeight: true
                setup: root.setup
                displayList: root.displayList
                currentIndex: displays.currentIndex
                onPicked: displays.currentIndex = index
            }
            }

            // The selected display's warping and soft edges.
            RowLayout {
                readonly property var selected: root.displayList.length > 0
                    ? root.displayList[Math.max(0, Math.min(displays.currentIndex, root.displayList.length - 1))] : null
                visible: selected !== null
                spacing: 16
                WarpingSettings { display: parent.selected; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop }
                EdgeBlendingSettings { display: parent.selected; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                PanelButton { text: "Cancel"; onClicked: setup.rejectOrPromptUserIfDirty() }
                PanelButton { text: "OK"; onClicked: setup.acceptDialog() }
            }
        }
    }

    PanelDialog {
        id: reassign
        property var display: null
        property var value: null
        anchors.centerIn: parent
        modal: true
        title: "Destination"
        standardButtons: Dialog.Yes | Dialog.No
        Label { text: "This Destination is already assigned to another Screen.\nWould you like to reassign it to this Screen?" }
        onAccepted: if (display) display.destination = value
    }

    PanelDialog {
        id: quitQuestion
        anchors.centerIn: parent
        modal: true
        title: "Output Setup"
        Label { text: "Some changes have not been saved.\nDo you want to save your Setup before quitting?" }
        footer: PanelButtonBox {
            PanelButton { text: "Save & Quit"; onClicked: { quitQuestion.close(); setup.acceptDialog() } }
            PanelButton { text: "Quit without saving"; onClicked: { quitQuestion.close(); setup.restoreFromMainBackupState(); setup.rejectDialog() } }
        }
    }
}
