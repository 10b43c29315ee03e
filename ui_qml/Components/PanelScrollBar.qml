import QtQuick 2.15
import QtQuick.Controls 2.15
import "PanelStyle.js" as Style

// A scroll bar of the dark windows: a narrow rounded handle on its dark
// groove, there only while there is something to scroll.
ScrollBar {
    id: bar
    implicitWidth: orientation === Qt.Vertical ? 7 : 0
    implicitHeight: orientation === Qt.Horizontal ? 7 : 0
    padding: 2
    // With nothing to scroll it neither shows nor takes the pointer from
    // what lies under it.
    interactive: size < 1
    contentItem: Rectangle {
        implicitWidth: 3
        implicitHeight: 3
        radius: 1.5
        color: bar.pressed ? Style.accent : Style.scrollHandle
        opacity: bar.size < 1 ? 1 : 0
    }
    background: Rectangle {
        color: Style.scrollGroove
        radius: 3
        opacity: bar.size < 1 ? 1 : 0
    }
}
