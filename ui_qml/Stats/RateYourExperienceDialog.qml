import QtQuick 2.15
import "qrc:/ui_qml/Components/PanelStyle.js" as Style
import QtQuick.Controls 2.15
import com.norvik.orvane 1.0
import "qrc:/ui_qml/Components"

// The satisfaction survey: one to five smileys, then a thank-you page or a
// comment page, following the backend's state.
DialogBase {
    id: root
    width: 360
    height: titleBarHeight + content.implicitHeight + 24

    property RateYourExperienceBackend backend: null
    property string helpCenterUrl: ""

    readonly property int dialogState: backend ? backend.dialogState : RateYourExperienceBackend.IntentionalRatingPrompt
    readonly property int rating: backend ? backend.rating : 0
    readonly property bool prompting: dialogState === RateYourExperienceBackend.IntentionalRatingPrompt
                                      || dialogState === RateYourExperienceBackend.UnintentionalRatingPrompt
    readonly property bool commenting: dialogState === RateYourExperienceBackend.FourStarsReview
                                       || dialogState === RateYourExperienceBackend.UnsatisfiedReview
    readonly property bool thanking: dialogState === RateYourExperienceBackend.FiveStarsThankYou
                                     || dialogState === RateYourExperienceBackend.ThankYou

    title: thanking ? "Thank you!" : "Satisfaction survey"
    closeButton.visible: dialogState !== RateYourExperienceBackend.UnintentionalRatingPrompt

    function link(words) {
        return helpCenterUrl.length > 0 ? "<a href=\"" + helpCenterUrl + "\">" + words + "</a>" : words
    }

    Column {
        id: content
        x: 16
        y: 12
        width: root.width - 32
        spacing: 12

        Text {
            visible: root.prompting
            width: parent.width
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.RichText
            color: Style.text
            font.pixelSize: 12
            text: "<strong>How would you rate your overall experience with Orvane?</strong>"
        }
        Row {
            visible: root.prompting
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Repeater {
                model: 5
                Smiley {
                    objectName: "smiley" + (index + 1)
                    value: index + 1
                    chosen: root.rating === index + 1
                    onPicked: root.backend.setRating(index + 1)
                }
            }
        }

        Text {
            objectName: "pageText"
            visible: root.thanking || root.commenting
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.RichText
            color: Style.text
            font.pixelSize: 11
            onLinkActivated: Qt.openUrlExternally(link)
            text: {
                switch (root.dialogState) {
                case RateYourExperienceBackend.FiveStarsThankYou:
                    return "Thank you for your positive feedback, we\u2019re glad to know that you are happy with Orvane! If you ever have a question or suggestion, don\u2019t hesitate to reach out to us " + root.link("here") + "."
                case RateYourExperienceBackend.FourStarsReview:
                    return "Almost great! Please let us know what we can improve to enhance your experience in the field below.<br><br>If your slight dissatisfaction is due to a technical issue, please use the online form to " + root.link("report a bug") + "."
                case RateYourExperienceBackend.UnsatisfiedReview:
                    return "We\u2019re sorry to hear that your experience with Orvane has not been the best. Please let us know what\u2019s missing and/or could be improved in the field below.<br><br>If your dissatisfaction is due to a technical issue, please use the online form to " + root.link("report a bug") + "."
                case RateYourExperienceBackend.ThankYou:
                    return "Thank you for the feedback. Your help is precious and we\u2019re always looking to move forward to provide you with the best experience possible."
                }
                return ""
            }
        }
        Smiley {
            objectName: "chosenSmiley"
            visible: root.commenting
            anchors.horizontalCenter: parent.horizontalCenter
            value: Math.max(1, root.rating)
            chosen: true
        }
        TextArea {
            id: comment
            objectName: "commentField"
            visible: root.commenting
            width: parent.width
            height: 80
            wrapMode: TextArea.Wrap
            color: Style.text
            placeholderText: "Tell us what's " + (root.dialogState === RateYourExperienceBackend.FourStarsReview ? "missing" : "wrong") + "... (required)"
            background: Rectangle { color: Style.field; border.color: Style.border; radius: 3 }
        }
        Text {
            visible: root.commenting
            color: "#909090"
            font.pixelSize: 10
            text: "Reviews are anonymous and not shared publicly"
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            PushButton {
                objectName: "sendRatingButton"
                visible: root.prompting
                enabled: root.rating !== 0
                opacity: enabled ? 1 : 0.4
                width: 150
                text: "Send anonymous rating"
                onClicked: root.backend.validateRating()
            }
            PushButton {
                objectName: "askLaterButton"
                visible: root.dialogState === RateYourExperienceBackend.UnintentionalRatingPrompt
                text: "Ask me later"
                onClicked: root.closeRequested()
            }
            PushButton {
                objectName: "dontAskButton"
                visible: root.dialogState === RateYourExperienceBackend.UnintentionalRatingPrompt
                text: "Don't ask again"
                onClicked: { root.backend.disableAutomaticReviewPrompting(); root.closeRequested() }
            }
            PushButton {
                objectName: "cancelReviewButton"
                visible: root.commenting
                text: "Cancel review"
                onClicked: root.closeRequested()
            }
            PushButton {
                objectName: "sendCommentButton"
                visible: root.commenting
                enabled: comment.text.length >= 10
                opacity: enabled ? 1 : 0.4
                width: 130
                text: "Send with comment"
                onClicked: root.backend.sendReview(comment.text)
            }
            PushButton {
                objectName: "dismissButton"
                visible: root.thanking
                text: "Dismiss"
                onClicked: root.closeRequested()
            }
        }
    }
}
