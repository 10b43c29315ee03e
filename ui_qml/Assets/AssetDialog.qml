import QtQuick 2.15
import "qrc:/ui_qml/Components/PanelStyle.js" as Style
import QtQuick.Controls 2.15
import com.norvik.orvane 1.0
import "qrc:/ui_qml/Components"

// "Media Loading Error": the files the last load did not find, each with a
// button to locate it.
DialogBase {
    id: root
    objectName: "assetDialogRoot"
    width: 830
    height: 364
    color: Style.dialog
    title: qsTr("Media Loading Error")

    AssetTableModel {
        id: assetModel
        objectName: "assetTableModel"
    }

    FileDialogLoader {
        id: locateDialog
        objectName: "locateDialog"
        property int row: -1
        folder: SharedConstants.relocateDefaultDir
        onAccepted: assetModel.replaceAsset(row, fileUrl)
    }

    Item {
        anchors { fill: parent; leftMargin: 25; rightMargin: 25; topMargin: 15; bottomMargin: 25 }

        CustomLabel {
            id: intro
            objectName: "introLabel"
            anchors { left: parent.left; top: parent.top }
            text: qsTr("The following media files could not be loaded:")
        }

        HorizontalHeaderView {
            id: header
            objectName: "assetHeader"
            anchors { left: parent.left; right: parent.right; top: intro.bottom; topMargin: 10 }
            syncView: table
            clip: true
            delegate: Rectangle {
                implicitHeight: 26
                implicitWidth: 100
                color: "#3D3D3D"
                border.color: Style.border
                border.width: 1
                CustomLabel {
                    anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                    text: display
                }
            }
        }

        TableView {
            id: table
            objectName: "assetTable"
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: info.top; bottomMargin: 10 }
            model: assetModel
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            columnSpacing: -0.5
            rowSpacing: -1
            columnWidthProvider: function (column) { return column === 0 ? 239 : 540 }
            ScrollBar.vertical: PanelScrollBar {}

            delegate: Rectangle {
                id: cell
                objectName: "assetCell_" + row + "_" + column
                implicitHeight: 30
                color: relocated ? "#505050" : "#343434"
                border.color: Style.border
                border.width: 1

                property bool isRelocated: relocated
                property string shownText: display

                CustomLabel {
                    id: cellText
                    objectName: "cellText"
                    anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter
                              right: column === 0 ? undefined : locateButton.left; rightMargin: 8 }
                    width: column === 0 ? 230 : undefined
                    elide: Text.ElideRight
                    text: display
                    color: column === 0 || relocated ? Style.text : Style.error
                    MouseArea { id: cellArea; anchors.fill: parent; hoverEnabled: true }
                    PanelToolTip { visible: cellArea.containsMouse && cellText.truncated; text: display }
                }

                PushButton {
                    id: locateButton
                    objectName: "locateButton"
                    anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    width: 75
                    height: 20
                    text: qsTr("Locate...")
                    visible: column === 1 && !relocated
                    onClicked: {
                        var segments = String(display).split("/")
                        locateDialog.row = row
                        locateDialog.folder = SharedConstants.relocateDefaultDir
                        locateDialog.title = qsTr("Locate %1").arg(segments[segments.length - 1])
                        locateDialog.nameFilters = [extensions]
                        locateDialog.open()
                    }
                }

                Image {
                    objectName: "relocatedIcon"
                    anchors { right: parent.right; rightMargin: 8 + (75 - 14) / 2; verticalCenter: parent.verticalCenter }
                    width: 14
                    height: 14
                    source: "qrc:/icones/media/spout_active_20x20.png"
                    visible: column === 1 && relocated
                }
            }
        }

        Row {
            id: info
            anchors { left: parent.left; bottom: okButton.top; bottomMargin: 12 }
            spacing: 8
            Rectangle {
                width: 14
                height: 14
                radius: 7
                color: "#BBBBBB"
                Text { anchors.centerIn: parent; text: "i"; color: Style.dialog; font.pixelSize: 10; font.bold: true }
            }
            CustomLabel {
                width: 750
                textFormat: Text.RichText
                wrapMode: Text.WordWrap
                text: qsTr("Use ") + "<b><font color=\"white\">" + qsTr("File -> Collect Media Files & Save")
                      + "</font></b>" + qsTr(" to gather all your external media files in the project folder when you save to make sure Orvane always")
                      + "<br>" + qsTr("finds them at reload, even when switching computers!")
            }
        }

        PushButton {
            id: okButton
            objectName: "okButton"
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
            width: 100
            text: qsTr("Ok")
            onClicked: root.closeRequested()
        }
    }
}
