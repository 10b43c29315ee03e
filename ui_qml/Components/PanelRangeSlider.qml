import QtQuick 2.15
import QtQuick.Controls 2.15

// A range slider in the window's dark look: a dark groove filled with the
// accent between the two values, and two accent handles.
RangeSlider {
    id: slider
    implicitHeight: 20
    background: PanelSliderGroove { slider: slider; from: slider.first.visualPosition; to: slider.second.visualPosition }
    first.handle: PanelSliderHandle { slider: slider; position: slider.first.visualPosition; held: slider.first.pressed }
    second.handle: PanelSliderHandle { slider: slider; position: slider.second.visualPosition; held: slider.second.pressed }
}
