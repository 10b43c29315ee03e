import QtQuick 2.15
import QtQuick.Controls 2.15
import "PanelStyle.js" as Style

// A push button of the side panels in the window's dark look: white text
// on a dark gradient, on the accent while pressed or checked. flat: a
// borderless tool button on the panel's own colour, its text amber when
// hovered.
Button {
    id: button
    implicitHeight: Style.height
    font.family: Style.fontFamily
    font.pixelSize: Style.fontPixelSize
    hoverEnabled: true
    readonly property bool lit: button.down || button.checked

    contentItem: Text {
        text: button.text
        font: button.font
        color: !button.enabled ? Style.dimText
               : button.flat ? (button.hovered || button.lit ? Style.accent : Style.text)
               : (button.lit ? Style.onAccent : Style.text)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        objectName: "background"
        implicitWidth: button.flat ? Style.height : 80
        implicitHeight: Style.height
        radius: 2
        visible: !button.flat
        border.color: button.hovered && !button.lit ? Style.accent : Style.border
        border.width: 1
        gradient: Gradient {
            GradientStop { position: 0.0; color: button.lit ? Style.accent : Style.gradientTop }
            GradientStop { position: 1.0; color: button.lit ? Style.accentDark : Style.gradientBottom }
        }
    }
}
