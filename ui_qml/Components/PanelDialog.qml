import QtQuick 2.15
import QtQuick.Controls 2.15
import "PanelStyle.js" as Style

// A question asked inside a QML dialog, in the window's dark look: the
// title on the title bar's colour, white text on the dialog's colour, the
// panels' buttons at the bottom.
Dialog {
    id: dialog
    padding: 14
    palette.windowText: Style.text
    palette.text: Style.text
    font.family: Style.fontFamily
    font.pixelSize: Style.fontPixelSize

    header: Rectangle {
        implicitHeight: 30
        color: Style.field
        visible: dialog.title.length > 0
        Text {
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            text: dialog.title
            color: Style.text
            font.family: Style.fontFamily
            font.pixelSize: Style.fontPixelSize
            font.bold: true
        }
    }
    footer: PanelButtonBox { visible: count > 0 }
    background: Rectangle {
        objectName: "background"
        color: Style.dialog
        border.color: Style.border
        border.width: 1
        radius: 2
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
}
