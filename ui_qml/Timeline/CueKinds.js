.pragma library
// What a cue does, by its action type (TimelineCue.ActionType: PlaySequence
// 0, Pause 1, Stop 2, JumpToCue 3, None 4): the word the panel shows for it
// and the glyph on its flag.
var labels = ["Play", "Pause", "Stop", "Jump", "Marker"]
var glyphs = ["\u25B6", "\u2759\u2759", "\u25A0", "\u21B7", "\u25C6"]

// Minutes, seconds and, when asked, hundredths: "1:05", "1:05.25".
function timeText(ms, withHundredths) {
    var total = Math.max(0, Math.round(ms))
    var minutes = Math.floor(total / 60000)
    var seconds = Math.floor(total / 1000) % 60
    var text = minutes + ":" + (seconds < 10 ? "0" : "") + seconds
    if (withHundredths) {
        var hundredths = Math.floor(total / 10) % 100
        text += "." + (hundredths < 10 ? "0" : "") + hundredths
    }
    return text
}

// Light text on a dark colour, dark text on a light one.
function textOn(colour) {
    return colour.r * 0.299 + colour.g * 0.587 + colour.b * 0.114 > 0.6 ? "#000000" : "#ffffff"
}
