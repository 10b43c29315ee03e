import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Components"
import com.norvik.orvane 1.0
import "../Shaders"

// The properties of what is selected: a header with the item's name (and,
// for a group, its properties presets button), then the sections the
// controller lists, in the fixed order Group, Player, Shape, Vertex,
// Center. Each binds only to the controller's viewed backend. The sections
// other than the group's are built at their first showing.
Rectangle {
    id: panel
    objectName: "propertiesPanel"
    color: "#2c2c2c"

    property string shownName: ""
    readonly property var shown: PropertiesPanel.visibleProperties
    function showing(type) { return shown.indexOf(type) >= 0 }
    readonly property var group: PropertiesPanel.viewedGroup
    readonly property var player: PropertiesPanel.viewedPlayer
    readonly property var shape: PropertiesPanel.viewedShape
    readonly property var point: PropertiesPanel.viewedPoint

    Connections {
        target: PropertiesPanel
        function onSelectedObjectsNameChanged(name) { panel.shownName = name }
    }

    readonly property bool groupShown: showing(PropertiesPanel.Group) && group !== null

    // The title row, and below it while the Group section shows the button
    // of the group's properties presets: the narrow panel has no room for
    // it beside the name.
    Rectangle {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: panel.groupShown ? titleRow.height + presets.height + 6 : titleRow.height
        color: "#232323"
        Item {
            id: titleRow
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 30
            Text { anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                   text: "Properties"; color: "#e6e6e6"; font.pixelSize: 12 }
            Rectangle {
                objectName: "groupColor"
                visible: panel.groupShown
                anchors { right: nameLabel.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                width: 10; height: 10
                color: panel.group ? panel.group.color : "transparent"
            }
            Text {
                id: nameLabel
                objectName: "selectedName"
                anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                text: panel.shownName
                color: "#ffb11b"; font.pixelSize: 11
                elide: Text.ElideRight
                width: Math.min(implicitWidth, 140)
            }
        }
        PanelButton {
            id: presets
            objectName: "groupPresets"
            visible: panel.groupShown
            anchors { left: parent.left; leftMargin: 8; top: titleRow.bottom }
            height: 26
            text: "Group Properties presets"
            font.pixelSize: 11
            // The menu opens under the button, in screen coordinates.
            onClicked: {
                if (!panel.group)
                    return
                var at = mapToGlobal(0, height)
                panel.group.openPropertiesPresetsMenuAt(Qt.point(Math.round(at.x), Math.round(at.y)))
            }
        }
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        contentHeight: sections.height
        clip: true
        Column {
            id: sections
            width: parent.width
            spacing: 6
            padding: 8

            Column {
                objectName: "groupSection"
                visible: panel.groupShown
                width: sections.width - 2 * sections.padding
                spacing: 4
                Text { text: "Blend mode"; color: "#cccccc" }
                // The compose pass's modes, in the order of their values.
                PanelComboBox {
                    objectName: "blendMode"
                    width: 180
                    model: ["Normal", "Darker", "Multiply", "Color Burn", "Linear Burn", "Lighten", "Screen",
                            "Color Dodge", "Linear Dodge", "Overlay", "Soft Light", "Hard Light", "Vivid Light",
                            "Linear Light", "Pin Light", "Hard Mix", "Difference", "Exclusion", "Subtract",
                            "Divide", "Invert", "Invert RGB", "Hue", "Saturation", "Color", "Luminosity"]
                    currentIndex: panel.group ? panel.group.blendMode : 0
                    onActivated: if (panel.group) panel.group.blendMode = index
                }
                Text { text: "Opacity"; color: "#cccccc" }
                AnimableParameterEditor {
                    objectName: "opacity"
                    parameter: panel.group ? panel.group.opacity : null
                }
                ShadersList {
                    objectName: "groupShaders"
                    width: parent.width
                    namePrefix: "group"
                    list: panel.group ? panel.group.postshadersListBackend : null
                }
                PanelCheckBox {
                    objectName: "effectsClipped"
                    text: "Clip the overflow of Group Effects"
                    checked: panel.group ? panel.group.effectsClipped : false
                    onToggled: if (panel.group) panel.group.effectsClipped = checked
                }
                PanelCheckBox {
                    objectName: "shadersClipped"
                    text: "Clip the overflow of Group Shaders"
                    checked: panel.group ? panel.group.shadersClipped : false
                    onToggled: if (panel.group) panel.group.shadersClipped = checked
                }
                PanelComboBox {
                    objectName: "msaa"
                    model: ["Fast", "Accurate"]
                    currentIndex: panel.group && panel.group.msaaCorrection ? 1 : 0
                    onActivated: if (panel.group) panel.group.msaaCorrection = index === 1
                }
            }
            DeferredSection {
                objectName: "playerSection"
                shown: panel.showing(PropertiesPanel.Player) && panel.player !== null
                width: sections.width - 2 * sections.padding
                sourceComponent: Column {
                    spacing: 4
                    PanelCheckBox {
                        objectName: "playerClipped"
                        text: "Clipped by its group"
                        checked: panel.shape ? panel.shape.clipped : false
                        onToggled: if (panel.shape) panel.shape.clipped = checked
                    }
                    PanelButton {
                        objectName: "openSliceSelector"
                        text: "Crop..."
                        onClicked: if (panel.player) panel.player.openSliceSelector()
                    }
                    ShadersList {
                        objectName: "playerShaders"
                        width: parent.width
                        namePrefix: "player"
                        list: panel.player ? panel.player.postshaderListBackend : null
                    }
                    // The canvas warps this player's shape while checked.
                    PanelCheckBox {
                        objectName: "warpingMode"
                        text: "Warping mode"
                        checked: panel.player ? panel.player.isBeingWarped : false
                        onToggled: if (panel.player) panel.player.isBeingWarped = checked
                    }
                    Text { text: "Subdivisions"; color: "#cccccc" }
                    // One above the other: side by side they overflow the narrow
                    // panel.
                    Grid {
                        columns: 2
                        spacing: 6
                        verticalItemAlignment: Grid.AlignVCenter
                        Text { text: "Columns"; color: "#cccccc" }
                        PanelSpinBox {
                            objectName: "warpColumns"
                            from: 3; to: 15
                            value: panel.player ? panel.player.warpingColumnSubDiv : 3
                            onValueModified: if (panel.player) panel.player.warpingColumnSubDiv = value
                        }
                        Text { text: "Rows"; color: "#cccccc" }
                        PanelSpinBox {
                            objectName: "warpRows"
                            from: 3; to: 15
                            value: panel.player ? panel.player.warpingRowSubDiv : 3
                            onValueModified: if (panel.player) panel.player.warpingRowSubDiv = value
                        }
                    }
                    PanelCheckBox {
                        objectName: "warpShown"
                        text: "Always show warping grid"
                        checked: panel.player ? panel.player.isWarpingShown : false
                        onToggled: if (panel.player) panel.player.isWarpingShown = checked
                    }
                    PanelButton {
                        objectName: "resetWarping"
                        text: "Reset warping"
                        onClicked: if (panel.player) panel.player.resetWarping()
                    }
                }
            }
            DeferredSection {
                objectName: "shapeSection"
                shown: panel.showing(PropertiesPanel.Shape) && panel.shape !== null
                width: sections.width - 2 * sections.padding
                sourceComponent: Column {
                    spacing: 4
                    Text { text: "Rendering"; color: "#cccccc" }
                    PanelComboBox {
                        objectName: "rendering"
                        enabled: panel.shape ? panel.shape.isPolygon : false
                        model: ["Fast", "Accurate"]
                        currentIndex: panel.shape && panel.shape.accurateRendering ? 1 : 0
                        onActivated: if (panel.shape) panel.shape.accurateRendering = index === 1
                    }
                }
            }
            DeferredSection {
                objectName: "vertexSection"
                shown: panel.showing(PropertiesPanel.Vertex) && panel.point !== null
                width: sections.width - 2 * sections.padding
                sourceComponent: Column {
                    spacing: 4
                    Text { text: "Handles"; color: "#cccccc" }
                    // One button per handle mode, in the backend's order; the
                    // mode shown is the one checked.
                    Grid {
                        id: handleModes
                        width: parent.width
                        columns: 2
                        spacing: 4
                        Repeater {
                            model: ["Straight", "Mirrored", "Colinear", "Disconnected"]
                            PanelButton {
                                objectName: "handleMode" + index
                                width: (handleModes.width - handleModes.spacing) / 2
                                text: modelData
                                checkable: true
                                checked: panel.point ? Number(panel.point.tangentMode) === index : false
                                onClicked: {
                                    if (panel.point)
                                        panel.point.tangentMode = index
                                    checked = Qt.binding(function() {
                                        return panel.point ? Number(panel.point.tangentMode) === index : false })
                                }
                            }
                        }
                    }
                }
            }
            DeferredSection {
                objectName: "centerSection"
                shown: panel.showing(PropertiesPanel.Center) && panel.point !== null
                width: sections.width - 2 * sections.padding
                sourceComponent: Column {
                    spacing: 4
                    Text { text: "Center"; color: "#cccccc" }
                    AnimableParameterEditor {
                        objectName: "centerX"
                        label: "X"
                        parameter: panel.point ? panel.point.centerXPosParamBackend : null
                    }
                    AnimableParameterEditor {
                        objectName: "centerY"
                        label: "Y"
                        parameter: panel.point ? panel.point.centerYPosParamBackend : null
                    }
                    PanelButton {
                        objectName: "resetPosition"
                        text: "Reset position"
                        onClicked: if (panel.point) panel.point.resetCenter()
                    }
                }
            }
        }
    }
}
