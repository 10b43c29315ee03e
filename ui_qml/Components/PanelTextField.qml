import QtQuick 2.15
import QtQuick.Controls 2.15
import "PanelStyle.js" as Style

// A text field in the window's dark look: white text on the dark field,
// its border the accent while it has the keyboard.
TextField {
    id: field
    implicitHeight: Style.height - 4
    font.family: Style.fontFamily
    font.pixelSize: Style.fontPixelSize
    color: enabled ? Style.text : Style.dimText
    placeholderTextColor: Style.dimText
    selectionColor: Style.accent
    selectedTextColor: Style.onAccent
    selectByMouse: true
    leftPadding: 6
    rightPadding: 6
    topPadding: 2
    bottomPadding: 2
    background: Rectangle {
        objectName: "background"
        implicitWidth: 80
        color: Style.field
        radius: 2
        border.color: field.activeFocus ? Style.accent : Style.border
        border.width: 1
    }
}
