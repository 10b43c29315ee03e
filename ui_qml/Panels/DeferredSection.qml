import QtQuick 2.15

// A section of a panel that the start does not show: its controls are built
// the first time it is shown, then kept for its later showings, so a hidden
// section costs the panel's first build nothing. Its `sourceComponent` is
// the section's content, sized to the section's width.
Loader {
    // Whether the section shows now.
    property bool shown: false

    visible: shown
    active: false
    onShownChanged: if (shown) active = true
    Component.onCompleted: if (shown) active = true
}
