import QtQuick 2.15
import com.norvik.orvane 1.0

// Covers a bindable control while a learn mode is on, in the protocol's
// colour, with the control's binding in its middle. A click makes the
// control's action the one the next key, MIDI message, OSC address or DMX
// channel binds to. Place it as a child of the control, with the control's
// assignable interface and the action's local id.
Rectangle {
    id: overlay
    objectName: "bindingOverlay"

    property var assignableInterface: null
    property int actionId: 0
    property bool active: false
    property string bindingText: ""

    // What the control reports on user interaction goes to its controllers.
    function feedback(value) {
        if (assignableInterface)
            assignableInterface.feedback(actionId, value)
    }
    function refreshText() {
        bindingText = assignableInterface && actionId !== 0 ? assignableInterface.bindingText(actionId) : ""
    }

    anchors.fill: parent
    z: 100
    visible: BindingController.learningActive && assignableInterface !== null && assignableInterface !== undefined
             && actionId !== 0
    color: BindingController.overlayColor
    radius: 2
    border.width: 3
    border.color: active ? "#FFB11B" : Qt.lighter(BindingController.overlayColor, 1.2)
    // Upright whatever the control's own rotation.
    rotation: parent ? -parent.rotation : 0

    onVisibleChanged: {
        if (!visible)
            active = false
        else
            refreshText()
    }
    onAssignableInterfaceChanged: refreshText()
    onActionIdChanged: refreshText()

    Text {
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        clip: true
        color: "white"
        font.bold: true
        font.pixelSize: 11
        text: overlay.bindingText
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            overlay.active = true
            overlay.forceActiveFocus()
            if (overlay.assignableInterface)
                overlay.assignableInterface.focusLearning(overlay.actionId)
        }
    }

    // The learned key does not also reach the control.
    Keys.onPressed: event.accepted = true

    Connections {
        target: overlay.assignableInterface ? overlay.assignableInterface : null
        ignoreUnknownSignals: true
        function onBindingTextChanged() { overlay.refreshText() }
    }
    Connections {
        target: BindingController
        function onHasActiveLearningActionChanged() {
            overlay.active = BindingController.hasActiveLearningAction && overlay.assignableInterface
                    ? overlay.assignableInterface.isActiveActionId(overlay.actionId) : false
        }
    }
}
