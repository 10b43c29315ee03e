import QtQuick 2.15

// The dialogs' text: white, Roboto, 11 pixels unless told.
Text {
    color: "white"
    font.family: "Roboto"
    font.pixelSize: 11
}
