import QtQuick 2.15
import "qrc:/ui_qml/Components/PanelStyle.js" as Style

// One rating of the satisfaction survey, one to five, as a face turned on
// its side; lit in the accent colour when chosen.
Rectangle {
    property int value: 1
    property bool chosen: false
    signal picked()
    width: 40
    height: 40
    radius: 20
    color: chosen ? Style.accent : "#909090"
    Text {
        anchors.centerIn: parent
        font.pixelSize: 16
        font.bold: true
        rotation: 90
        color: Style.field
        text: [":'(", ":(", ":|", ":)", ":D"][value - 1]
    }
    MouseArea { anchors.fill: parent; onClicked: parent.picked() }
}
