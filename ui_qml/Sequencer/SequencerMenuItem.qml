import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Components/PanelStyle.js" as Style

// A row of the sequencer's cell menu in the dark look: white text, the
// accent behind the hovered row.
MenuItem {
    id: item
    implicitHeight: Style.height
    font.family: Style.fontFamily
    font.pixelSize: Style.fontPixelSize
    contentItem: Text {
        leftPadding: 8
        text: item.text
        font: item.font
        color: !item.enabled ? Style.dimText : item.highlighted ? Style.onAccent : Style.text
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 140
        color: item.highlighted && item.enabled ? Style.accent : "transparent"
    }
}
