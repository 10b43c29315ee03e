import QtQuick 2.15
import QtQuick.Controls 2.15
import "PanelStyle.js" as Style

// A whole-number field of the side panels in the window's dark look, with
// its minus and plus on either side. It shows plain digits: a coordinate
// of 1449 reads "1449", never with a thousands separator.
SpinBox {
    id: box
    implicitHeight: Style.height
    font.family: Style.fontFamily
    font.pixelSize: Style.fontPixelSize
    textFromValue: function(value) { return String(value) }
    valueFromText: function(text) {
        var parsed = parseInt(text, 10)
        return isNaN(parsed) ? box.value : parsed
    }
    validator: IntValidator {
        bottom: Math.min(box.from, box.to)
        top: Math.max(box.from, box.to)
    }

    contentItem: TextInput {
        z: 2
        text: box.displayText
        font: box.font
        color: box.enabled ? Style.text : Style.dimText
        selectionColor: Style.accent
        selectedTextColor: Style.onAccent
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !box.editable
        validator: box.validator
        selectByMouse: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
    }
    up.indicator: Rectangle {
        x: box.mirrored ? 0 : box.width - width
        height: box.height
        implicitWidth: Style.height
        implicitHeight: Style.height
        border.color: Style.border
        color: box.up.pressed ? Style.accent : Style.popup
        Text {
            anchors.centerIn: parent
            text: "+"
            font.pixelSize: Style.fontPixelSize + 2
            color: box.up.pressed ? Style.onAccent : (box.enabled ? Style.text : Style.dimText)
        }
    }
    down.indicator: Rectangle {
        x: box.mirrored ? box.width - width : 0
        height: box.height
        implicitWidth: Style.height
        implicitHeight: Style.height
        border.color: Style.border
        color: box.down.pressed ? Style.accent : Style.popup
        Text {
            anchors.centerIn: parent
            text: "\u2212"
            font.pixelSize: Style.fontPixelSize + 2
            color: box.down.pressed ? Style.onAccent : (box.enabled ? Style.text : Style.dimText)
        }
    }
    background: Rectangle {
        objectName: "background"
        implicitWidth: 120
        color: Style.field
        border.color: box.activeFocus ? Style.accent : Style.border
        border.width: 1
    }
}
