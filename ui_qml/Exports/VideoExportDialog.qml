import QtQuick 2.15
import "qrc:/ui_qml/Components/PanelStyle.js" as Style
import QtQuick.Controls 2.15
import com.norvik.orvane 1.0
import "qrc:/ui_qml/Components"

// "Export as video...": the start view, then the run view following the
// export's status.
DialogBase {
    id: root
    width: 360
    height: 240
    title: "Export as video..."
    closeButton.visible: backend.status === SharedConstants.Stopped || backend.status === SharedConstants.Aborted
                         || backend.status === SharedConstants.Finished

    readonly property string linkStyle: "<style>a { color: #ffb11b; text-decoration: underline; }</style>"
    readonly property string helpLink: "https://help.orvane.app/video-export"
    readonly property string exampleLink: "https://help.orvane.app/timeline-show"
    readonly property string supportLink: "https://help.orvane.app/support-request"

    VideoExportDialogBackend {
        id: backend
    }

    function percent() { return Math.round(backend.currentSequenceProgress * 100) }
    function statusText() {
        switch (backend.status) {
        case SharedConstants.Started: return "Starting export..."
        case SharedConstants.Running:
            return backend.sequenceIndex !== 0
                ? "Rendering cue %1/%2 (%3%)".arg(backend.sequenceIndex).arg(backend.numberOfSequencesToExport).arg(percent())
                : "Rendering intro blackout (%1%)".arg(percent())
        case SharedConstants.Finalizing: return "Finalizing export..."
        case SharedConstants.Aborted:
            return linkStyle + "An error has occurred. Please make sure there is enough disk space available for the export and that your Canvas width and height are not odd numbers.<br>If this is not the issue, please send your project files and "
                + "<a href=\"" + SharedConstants.exportFolder + "_logs\">logs</a> to the <a href=\"" + supportLink + "\">support</a>."
        case SharedConstants.Finished: return "Rendering is done!"
        }
        return ""
    }

    Column {
        id: startView
        objectName: "startView"
        visible: backend.status === SharedConstants.Stopped
        anchors.centerIn: parent
        spacing: backend.videoExportAllowed ? 25 : 40

        Text {
            objectName: "startText"
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.RichText
            color: Style.text
            font.pixelSize: 11
            text: root.linkStyle + (backend.videoExportAllowed
                ? "This will create a rendering of the Timeline as a single<br>"
                  + "video file. The duration of the file is equal to the length<br>"
                  + "of the Timeline and its resolution to the Canvas size.<br>"
                  + "More details <a href=\"" + root.helpLink + "\">here</a>."
                : "<b>There is no active \"Play\" cue on your Timeline.</b><br><br>"
                  + "Video export follows the triggers set by \"Play\" cues on<br>"
                  + "the Timeline. Add at least one in the sequencer's Timeline<br>"
                  + "tab, at the bottom of the window: choose a sequence there<br>"
                  + "and click \"+ Cue\". Here is an <a href=\"" + root.exampleLink + "\">example</a>.")
            onLinkActivated: Qt.openUrlExternally(link)
        }
        Row {
            visible: backend.videoExportAllowed
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Rectangle {
                width: 14; height: 14; radius: 7
                color: "#BBBBBB"
                Text { anchors.centerIn: parent; text: "i"; color: "#232323"; font.pixelSize: 10; font.bold: true }
            }
            Text { text: "Only active \"Play\" cues are taken into account."; color: Style.text; font.pixelSize: 11 }
        }
        PushButton {
            objectName: backend.videoExportAllowed ? "startRenderingButton" : "gotItButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: backend.videoExportAllowed ? "Start Rendering" : "Got it!"
            onClicked: backend.videoExportAllowed ? backend.startRenderingRequested() : backend.closeExportDialogRequested()
        }
    }

    Column {
        id: runView
        objectName: "runView"
        visible: backend.status !== SharedConstants.Stopped
        anchors.centerIn: parent
        width: parent.width - 20
        spacing: 18

        CustomProgressBar {
            objectName: "progressBar"
            width: parent.width
            indeterminate: backend.status === SharedConstants.Aborted
            value: backend.status === SharedConstants.Started ? 0.01
                 : backend.status === SharedConstants.Running ? 0.01 + backend.progress * (1 - 0.01)
                 : backend.status === SharedConstants.Stopped ? 0 : 1
        }
        Text {
            objectName: "statusLabel"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.RichText
            color: Style.text
            font.pixelSize: 11
            text: root.statusText()
            onLinkActivated: Qt.openUrlExternally(link)
        }
        PushButton {
            objectName: "cancelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: backend.status === SharedConstants.Running || backend.status === SharedConstants.Finalizing
            text: "Cancel"
            onClicked: backend.cancelRenderingRequested()
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: backend.status === SharedConstants.Finished || backend.status === SharedConstants.Aborted
            spacing: 36
            PushButton {
                objectName: "showInFolderButton"
                visible: backend.status === SharedConstants.Finished
                text: "Show in Folder"
                onClicked: { Qt.openUrlExternally(SharedConstants.exportFolder); backend.closeExportDialogRequested() }
            }
            PushButton {
                objectName: "okButton"
                text: "Ok"
                onClicked: backend.closeExportDialogRequested()
            }
        }
    }
}
