import QtQuick 2.15
import "PanelStyle.js" as Style

// The dialogs' text: white, Roboto, 11 pixels unless told.
Text {
    color: Style.text
    font.family: "Roboto"
    font.pixelSize: 11
}
