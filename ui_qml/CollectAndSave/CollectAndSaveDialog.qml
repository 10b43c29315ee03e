import QtQuick 2.15
import com.norvik.orvane 1.0
import "qrc:/ui_qml/Components"

// The progress of "Collect Media Files & Save": which file of how many is
// being copied, and a button to stop.
DialogBase {
    id: root
    objectName: "collectDialogRoot"
    width: 320
    height: 150
    title: qsTr("Collect Media Files & Save...")
    closeButton.visible: false

    CollectAndSaveDialogBackend {
        id: backend
        objectName: "collectBackend"
    }

    // No file to copy is no progress, not a division by zero.
    function progressOf(current, total) { return total > 0 ? current / total : 0 }
    readonly property real progress: progressOf(backend.currentAssetCount, backend.totalAssetsCount)

    Column {
        anchors { fill: parent; topMargin: 15 }
        spacing: 15

        CustomProgressBar {
            objectName: "collectProgress"
            anchors { left: parent.left; right: parent.right; leftMargin: 15; rightMargin: 15 }
            value: root.progress
        }

        CustomLabel {
            objectName: "collectLabel"
            anchors { left: parent.left; right: parent.right; leftMargin: 15; rightMargin: 15 }
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Copying file %1/%2 (%3%)").arg(backend.currentAssetCount).arg(backend.totalAssetsCount)
                  .arg(Math.round(root.progressOf(backend.currentAssetCount, backend.totalAssetsCount) * 100))
        }

        PushButton {
            objectName: "cancelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Cancel")
            onClicked: backend.cancelCollect()
        }
    }
}
