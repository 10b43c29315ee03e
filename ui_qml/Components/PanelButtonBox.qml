import QtQuick 2.15
import QtQuick.Controls 2.15
import "PanelStyle.js" as Style

// The buttons of a dark dialog: its standard buttons and the ones put in
// it are the panels' buttons, on the dialog's colour.
DialogButtonBox {
    id: box
    spacing: 8
    padding: 10
    alignment: Qt.AlignRight
    delegate: PanelButton {}
    background: Rectangle { color: Style.dialog }
}
