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
    // Set by the controller for each snapshot.
    property string message: "Done !\n\nA screenshot of the output has been\nexported as a .jpg file at your canvas resolution."
    property bool failed: false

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
        color: root.failed ? "#ff6b5b" : Style.text
        font.pixelSize: 11
        text: root.message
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
