import QtQuick 2.15
import "qrc:/ui_qml/Components/PanelStyle.js" as Style
import QtQuick.Controls 2.15
import com.norvik.orvane 1.0
import "qrc:/ui_qml/Components"

// "Export as Image...": where the snapshot went, or why it could not be
// written.
DialogBase {
    id: root
    width: 360
    height: 200
    title: "Export as Image..."

    SnapshotExportDialogBackend {
        id: backend
    }

    Text {
        objectName: "messageLabel"
        width: parent.width
        height: 60
        y: 10
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        color: backend.failed ? "#ff6b5b" : Style.text
        font.pixelSize: 11
        text: backend.message
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 90
        spacing: 36
        PushButton {
            objectName: "showInFolderButton"
            text: "Show in Folder"
            onClicked: { Qt.openUrlExternally(SharedConstants.exportFolder); backend.closeExportDialogRequested() }
        }
        PushButton {
            objectName: "okButton"
            text: "Ok"
            onClicked: backend.closeExportDialogRequested()
        }
    }
    PanelCheckBox {
        objectName: "dontShowAgainBox"
        x: 4
        y: 126
        width: implicitWidth
        height: 16
        checked: false
        text: "Don't show this again"
        font.pixelSize: 11
        onToggled: backend.toggleDontShowThisDialogAgain(checked)
    }
}
