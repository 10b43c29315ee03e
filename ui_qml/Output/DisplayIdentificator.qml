import QtQuick 2.15

// A screen's label, shown near the screen's bottom-left corner while the
// output set-up identifies the screens.
Rectangle {
    id: root
    objectName: "displayIdentificatorRoot"
    width: 500
    height: 500
    color: "#BF000000"

    property string text: ""

    Text {
        objectName: "displayIdentificatorText"
        anchors.centerIn: parent
        width: 450
        text: root.text
        color: "white"
        font.family: "Roboto"
        font.bold: true
        font.pixelSize: 60
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
