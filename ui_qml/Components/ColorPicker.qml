import QtQuick 2.15
import "PanelStyle.js" as Style

// The colour picker's document: a saturation and value square for the hue
// of the strip beside it, an opacity strip and a hexadecimal field. Every
// change the user makes is emitted as currentColorChanged; the host sets
// selectedColor to the colour being edited and closed while it is hidden.
Rectangle {
    id: picker
    objectName: "colorPicker"
    width: 315
    height: 168
    color: Style.dialog
    border.color: Style.border
    border.width: 1
    radius: 4

    property color selectedColor: "white"
    property bool closed: true
    signal currentColorChanged(color color)

    // The colour as hue, saturation, value and alpha, each 0..1: a grey
    // keeps the hue last shown, so that the square does not jump.
    property real hue: 0
    property real saturation: 0
    property real value: 1
    property real alpha: 1
    property bool editing: false

    function follow() {
        if (editing)
            return
        if (selectedColor.hsvHue >= 0)
            hue = selectedColor.hsvHue
        saturation = selectedColor.hsvSaturation
        value = selectedColor.hsvValue
        alpha = selectedColor.a
        hexInput.text = hexOf(selectedColor)
    }
    function hexOf(c) {
        function two(x) { var s = Math.round(x * 255).toString(16); return s.length < 2 ? "0" + s : s }
        return (two(c.r) + two(c.g) + two(c.b) + two(c.a)).toUpperCase()
    }
    function clamp(x) { return Math.max(0, Math.min(1, x)) }
    function publish() {
        editing = true
        picker.currentColorChanged(Qt.hsva(hue, saturation, value, alpha))
        editing = false
        hexInput.text = hexOf(Qt.hsva(hue, saturation, value, alpha))
    }
    onSelectedColorChanged: follow()
    Component.onCompleted: follow()

    Rectangle {
        id: square
        objectName: "saturationValueArea"
        x: 10; y: 10; width: 148; height: 148
        color: Qt.hsva(picker.hue, 1, 1, 1)
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#ffffffff" }
                GradientStop { position: 1; color: "#00ffffff" }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "#00000000" }
                GradientStop { position: 1; color: "#ff000000" }
            }
        }
        Rectangle {
            x: picker.saturation * square.width - 4
            y: (1 - picker.value) * square.height - 4
            width: 8; height: 8; radius: 4
            color: "transparent"; border.color: "white"; border.width: 1
        }
        MouseArea {
            anchors.fill: parent
            function pick(mouse) {
                picker.saturation = picker.clamp(mouse.x / (width - 1))
                picker.value = 1 - picker.clamp(mouse.y / (height - 1))
                picker.publish()
            }
            onPressed: pick(mouse)
            onPositionChanged: if (pressed) pick(mouse)
        }
    }

    Rectangle {
        id: hueStrip
        objectName: "hueArea"
        x: 166; y: 10; width: 18; height: 148
        gradient: Gradient {
            GradientStop { position: 0 / 6; color: "#ff0000" }
            GradientStop { position: 1 / 6; color: "#ffff00" }
            GradientStop { position: 2 / 6; color: "#00ff00" }
            GradientStop { position: 3 / 6; color: "#00ffff" }
            GradientStop { position: 4 / 6; color: "#0000ff" }
            GradientStop { position: 5 / 6; color: "#ff00ff" }
            GradientStop { position: 6 / 6; color: "#ff0000" }
        }
        Rectangle {
            y: picker.hue * hueStrip.height - 1
            width: hueStrip.width; height: 3
            color: "transparent"; border.color: "white"; border.width: 1
        }
        MouseArea {
            anchors.fill: parent
            function pick(mouse) {
                picker.hue = Math.min(picker.clamp(mouse.y / (height - 1)), 0.9999)
                picker.publish()
            }
            onPressed: pick(mouse)
            onPositionChanged: if (pressed) pick(mouse)
        }
    }

    Column {
        x: 194; y: 10; width: 111
        spacing: 8

        Rectangle {
            objectName: "preview"
            width: parent.width; height: 40
            radius: 2
            border.color: Style.border
            color: Qt.hsva(picker.hue, picker.saturation, picker.value, picker.alpha)
        }

        Text { text: "Opacity"; color: Style.label; font.pixelSize: 11; font.family: "Roboto" }
        Rectangle {
            id: alphaStrip
            objectName: "alphaArea"
            width: parent.width; height: 14
            border.color: Style.border
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.hsva(picker.hue, picker.saturation, picker.value, 0) }
                GradientStop { position: 1; color: Qt.hsva(picker.hue, picker.saturation, picker.value, 1) }
            }
            Rectangle {
                x: picker.alpha * alphaStrip.width - 1
                width: 3; height: alphaStrip.height
                color: "transparent"; border.color: "white"; border.width: 1
            }
            MouseArea {
                anchors.fill: parent
                function pick(mouse) {
                    picker.alpha = picker.clamp(mouse.x / (width - 1))
                    picker.publish()
                }
                onPressed: pick(mouse)
                onPositionChanged: if (pressed) pick(mouse)
            }
        }

        Text { text: "Hex (RGBA)"; color: Style.label; font.pixelSize: 11; font.family: "Roboto" }
        Rectangle {
            width: parent.width; height: 20
            color: "#282828"; border.color: Style.border; radius: 2
            TextInput {
                id: hexInput
                objectName: "hexInput"
                anchors.fill: parent
                anchors.leftMargin: 4
                verticalAlignment: TextInput.AlignVCenter
                color: Style.text
                font.pixelSize: 11
                selectByMouse: true
                validator: RegularExpressionValidator { regularExpression: /[0-9A-Fa-f]{0,8}/ }
                // Six digits are an opaque colour, eight carry the opacity last.
                onAccepted: {
                    if (text.length !== 6 && text.length !== 8)
                        return
                    var n = function (i) { return parseInt(text.substr(i, 2), 16) / 255 }
                    var c = Qt.rgba(n(0), n(2), n(4), text.length === 8 ? n(6) : 1)
                    if (c.hsvHue >= 0)
                        picker.hue = c.hsvHue
                    picker.saturation = c.hsvSaturation
                    picker.value = c.hsvValue
                    picker.alpha = c.a
                    picker.publish()
                }
            }
        }
    }
}
