import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/ui_qml/Components"
import "qrc:/ui_qml/Components/PanelStyle.js" as Style

// The soft edges of one display: the switch, then per side that overlaps
// another display its blending on or off, the overlap's width and the
// curve of its ramp, and the gamma of the ramps.
ColumnLayout {
    id: root
    objectName: "edgeBlendingSettings"
    spacing: 6

    // The OutputDisplayBackend shown.
    property var display: null

    // The sides, by the name their properties take.
    readonly property var sides: [
        { "name": "Top", "key": "top" },
        { "name": "Right", "key": "right" },
        { "name": "Bottom", "key": "bottom" },
        { "name": "Left", "key": "left" }
    ]

    RowLayout {
        spacing: 8
        Label { text: "Edge blending"; color: Style.accent; font.family: Style.fontFamily; font.pixelSize: Style.fontPixelSize }
        Item { Layout.fillWidth: true }
        PanelSwitch {
            objectName: "softEdge"
            checked: root.display ? root.display.isSoftEdgeToggled : false
            onToggled: root.display.isSoftEdgeToggled = checked
        }
    }

    GridLayout {
        columns: 4
        columnSpacing: 8
        rowSpacing: 4
        enabled: root.display !== null && root.display.isSoftEdgeToggled

        Repeater {
            model: root.sides
            delegate: PanelCheckBox {
                objectName: "blending" + modelData.name
                Layout.row: index
                Layout.column: 0
                Layout.preferredWidth: 90
                text: modelData.name
                enabled: root.display !== null && root.display["isOverlapped" + modelData.name]
                checked: root.display !== null && root.display["blendingCurve" + modelData.name + "Enabled"]
                onToggled: root.display["blendingCurve" + modelData.name + "Enabled"] = checked
            }
        }
        Repeater {
            model: root.sides
            delegate: Label {
                objectName: "overlap" + modelData.name
                Layout.row: index
                Layout.column: 1
                Layout.preferredWidth: 60
                color: Style.label
                font.family: Style.fontFamily
                font.pixelSize: Style.fontPixelSize
                text: (root.display ? root.display.overlapPixelMap[modelData.key] : 0) + " px"
            }
        }
        Repeater {
            model: root.sides
            delegate: PanelSlider {
                objectName: "curve" + modelData.name
                Layout.row: index
                Layout.column: 2
                Layout.fillWidth: true
                enabled: root.display !== null && root.display["isOverlapped" + modelData.name]
                         && root.display["blendingCurve" + modelData.name + "Enabled"]
                from: 0; to: 1; stepSize: 0.01
                value: root.display ? root.display["blendingCurve" + modelData.name] : 0
                onMoved: root.display["blendingCurve" + modelData.name] = Math.round(value * 100) / 100
            }
        }
        Repeater {
            model: root.sides
            delegate: Label {
                Layout.row: index
                Layout.column: 3
                Layout.preferredWidth: 36
                color: Style.text
                font.family: Style.fontFamily
                font.pixelSize: Style.fontPixelSize
                text: root.display ? Number(root.display["blendingCurve" + modelData.name]).toFixed(2) : ""
            }
        }
    }

    RowLayout {
        spacing: 8
        enabled: root.display !== null && root.display.isSoftEdgeToggled && root.display.gammaCorrectionEnabled
        Label { text: "Gamma"; color: Style.label; Layout.preferredWidth: 90; font.family: Style.fontFamily; font.pixelSize: Style.fontPixelSize }
        PanelSlider {
            objectName: "gamma"
            Layout.fillWidth: true
            from: 0; to: 3; stepSize: 0.01
            value: root.display ? root.display.gammaCorrection : 0
            onMoved: root.display.gammaCorrection = Math.round(value * 100) / 100
        }
        Label {
            Layout.preferredWidth: 36
            color: Style.text
            font.family: Style.fontFamily
            font.pixelSize: Style.fontPixelSize
            text: root.display ? Number(root.display.gammaCorrection).toFixed(2) : ""
        }
    }
}
