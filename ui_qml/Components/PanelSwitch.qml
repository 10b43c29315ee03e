import QtQuick 2.15
import QtQuick.Controls 2.15
import "PanelStyle.js" as Style

// An on/off switch of the side panels in the window's dark look: a dark
// groove, filled with the accent while on.
Switch {
    id: control
    indicator: Rectangle {
        implicitWidth: 34
        implicitHeight: 16
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? Style.accent : Style.field
        border.color: Style.border
        opacity: control.enabled ? 1 : 0.4
        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12; radius: 6
            color: control.checked ? Style.onAccent : Style.text
        }
    }
}
