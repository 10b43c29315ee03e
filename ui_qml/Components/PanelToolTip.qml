import QtQuick 2.15
import QtQuick.Controls 2.15
import "PanelStyle.js" as Style

// A tool tip of the dark windows: white text on the pop-ups' colour in a
// near-black border. Declared inside the item it explains.
ToolTip {
    id: tip
    font.family: Style.fontFamily
    font.pixelSize: Style.fontPixelSize
    delay: 500
    contentItem: Text {
        text: tip.text
        font: tip.font
        color: Style.text
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        objectName: "background"
        color: Style.popup
        border.color: Style.border
        radius: 2
    }
}
