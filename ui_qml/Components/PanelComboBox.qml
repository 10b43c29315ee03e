import QtQuick 2.15
import QtQuick.Controls 2.15
import "PanelStyle.js" as Style

// A choice list of the side panels in the window's dark look: white text on
// a dark gradient, its open list dark with the accent on the highlighted
// entry.
ComboBox {
    id: box
    implicitHeight: Style.height
    font.family: Style.fontFamily
    font.pixelSize: Style.fontPixelSize

    contentItem: Text {
        leftPadding: 8
        rightPadding: box.indicator.width + box.spacing
        text: box.displayText
        font: box.font
        color: box.enabled ? Style.text : Style.dimText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: Text {
        x: box.width - width - 8
        y: (box.height - height) / 2
        text: "\u25BE"
        font.pixelSize: Style.fontPixelSize
        color: box.enabled ? Style.text : Style.dimText
    }
    background: Rectangle {
        objectName: "background"
        implicitWidth: 120
        implicitHeight: Style.height
        radius: 2
        border.color: box.visualFocus ? Style.accent : Style.border
        border.width: 1
        gradient: Gradient {
            GradientStop { position: 0.0; color: box.pressed ? Style.gradientBottom : Style.gradientTop }
            GradientStop { position: 1.0; color: box.pressed ? Style.gradientTop : Style.gradientBottom }
        }
    }
    delegate: ItemDelegate {
        width: box.width
        height: Style.height
        highlighted: box.highlightedIndex === index
        contentItem: Text {
            text: box.textAt(index)
            font: box.font
            color: highlighted ? Style.onAccent : Style.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle { color: highlighted ? Style.accent : Style.popup }
    }
    popup: Popup {
        y: box.height
        width: box.width
        implicitHeight: Math.min(contentItem.implicitHeight + 2, 320)
        padding: 1
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle { color: Style.popup; border.color: Style.border; border.width: 1 }
    }
}
