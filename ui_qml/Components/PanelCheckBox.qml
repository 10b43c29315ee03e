import QtQuick 2.15
import QtQuick.Controls 2.15
import "PanelStyle.js" as Style

// A check box of the narrow side panels: as wide as its column, its box and
// label in the window's dark look, the label wrapped onto more lines rather
// than cut.
CheckBox {
    id: box
    width: parent ? parent.width : implicitWidth
    font.family: Style.fontFamily
    font.pixelSize: Style.fontPixelSize
    indicator: Rectangle {
        implicitWidth: 16
        implicitHeight: 16
        x: box.leftPadding
        y: (box.height - height) / 2
        radius: 2
        color: Style.field
        border.color: box.visualFocus ? Style.accent : Style.border
        Rectangle {
            anchors { fill: parent; margins: 4 }
            radius: 1
            color: Style.accent
            visible: box.checked
        }
    }
    contentItem: Text {
        text: box.text
        font: box.font
        color: box.enabled ? Style.label : Style.dimText
        wrapMode: Text.WordWrap
        verticalAlignment: Text.AlignVCenter
        leftPadding: box.indicator.width + box.spacing
    }
}
