import QtQuick 2.15
import QtQuick.Controls 2.15

// A check box of the narrow side panels: as wide as its column, its label
// light on the dark panel and wrapped onto more lines rather than cut.
CheckBox {
    id: box
    width: parent ? parent.width : implicitWidth
    contentItem: Text {
        text: box.text
        font: box.font
        color: box.enabled ? "#cccccc" : "#808080"
        wrapMode: Text.WordWrap
        verticalAlignment: Text.AlignVCenter
        leftPadding: box.indicator.width + box.spacing
    }
}
