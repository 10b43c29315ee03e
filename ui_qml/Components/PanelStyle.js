.pragma library
// The dark look of the side panels' controls, the same as the main window's
// widgets: white light text, dark gradients inside 1-pixel near-black
// borders, the accent for what is chosen, held or hovered.
var text = "#ffffff"
var dimText = "#808080"
// Labels beside the controls, a little softer than the values.
var label = "#cccccc"
// What failed or is missing.
var error = "#FF323C"
var fontFamily = "Roboto Light"
var fontPixelSize = 12
var border = "#111111"
var gradientTop = Qt.rgba(51 / 255, 51 / 255, 51 / 255, 1)
var gradientBottom = Qt.rgba(30 / 255, 30 / 255, 30 / 255, 1)
var field = "#1e1e1e"
var popup = "#2a2a2a"
var accent = "#ffb11b"
var accentDark = "#B3901A"
// Text on the accent.
var onAccent = "#000000"
var height = 26
// The dialogs' own background, under their title bar.
var dialog = "#2c2c2c"
// Scroll-bar handles: narrow and rounded on their dark groove.
var scrollGroove = "#444444"
var scrollHandle = "#808080"
