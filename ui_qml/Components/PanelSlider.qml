import QtQuick 2.15
import QtQuick.Controls 2.15

// A slider in the window's dark look: a dark groove filled with the accent
// up to the value, and an accent handle.
Slider {
    id: slider
    implicitHeight: 20
    background: PanelSliderGroove { slider: slider; to: slider.visualPosition }
    handle: PanelSliderHandle { slider: slider; position: slider.visualPosition; held: slider.pressed }
}
