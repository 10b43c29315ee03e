import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import com.norvik.orvane 1.0
import "../Components"
import "../Components/PanelStyle.js" as Style

// The shader library: the shaders installed with the program ("Library")
// and the operator's own ("My Shaders"), as previews of their snapshots.
// A click selects, Ctrl+click toggles and Shift+click selects a range (not
// for transitions, which take one); a double click opens.
DialogBase {
    id: root
    objectName: "shaderDialogRoot"
    title: "Shaders"
    width: 635
    height: 500 + titleBarHeight
    color: "#1d2128"

    property alias backend: backend
    // A transition takes one shader, from the built-in library only.
    property bool transitionOnly: backend.libraryType === "transition"
    property bool multiple: !transitionOnly
    property bool userTab: tabs.currentIndex === 1 && !transitionOnly
    property var selected: []
    property int lastClicked: -1

    ShaderDialogBackend {
        id: backend
        objectName: "shaderDialogBackend"
        onUserShaderAdded: {
            for (var i = 0; i < userModel.count; ++i)
                if (userModel.get(i).path === path)
                    return
            userModel.append({ "path": path, "snapshot": "" })
        }
        onSnapshotAddedForUserShader: {
            for (var i = 0; i < userModel.count; ++i)
                if (userModel.get(i).path === shader)
                    userModel.setProperty(i, "snapshot", snapshot)
        }
        onUserShadersLoaded: root.selectFirst()
        onShaderRemovalConfirmed: {
            for (var i = userModel.count - 1; i >= 0; --i)
                if (root.selected.indexOf(userModel.get(i).path) >= 0)
                    userModel.remove(i)
            root.selected = []
        }
        onLibraryTypeChanged: root.fillLibrary()
    }
    // The built-in shaders of the backend's kind and the file choices.
    ShaderLibraryFiles {
        id: files
        backend: backend
    }

    ListModel { id: libraryModel }
    ListModel { id: userModel }

    function fillLibrary() {
        libraryModel.clear()
        var shaders = files.builtInShaders
        for (var i = 0; i < shaders.length; ++i)
            libraryModel.append({ "path": shaders[i], "snapshot": files.snapshotOf(shaders[i]) })
        selectFirst()
    }
    function currentModel() { return tabs.currentIndex === 1 && !transitionOnly ? userModel : libraryModel }
    function selectFirst() {
        var m = currentModel()
        selected = m.count > 0 ? [m.get(0).path] : []
        lastClicked = m.count > 0 ? 0 : -1
    }
    function clicked(index, modifiers) {
        var m = currentModel()
        var path = m.get(index).path
        var s = selected.slice()
        if (multiple && (modifiers & Qt.ControlModifier)) {
            var at = s.indexOf(path)
            if (at >= 0) s.splice(at, 1); else s.push(path)
        } else if (multiple && (modifiers & Qt.ShiftModifier) && lastClicked >= 0) {
            s = []
            for (var i = Math.min(lastClicked, index); i <= Math.max(lastClicked, index); ++i)
                s.push(m.get(i).path)
        } else {
            s = [path]
        }
        selected = s
        lastClicked = index
    }
    // A file's base name: from the last "/" to the last ".".
    function baseNameOf(path) {
        var slash = path.lastIndexOf("/")
        var dot = path.lastIndexOf(".")
        return dot > slash ? path.substring(slash + 1, dot) : path.substring(slash + 1)
    }
    function open() { if (selected.length > 0) backend.addShaders(selected, backend.libraryType) }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6

        TabBar {
            id: tabs
            objectName: "shaderDialogTabs"
            visible: !root.transitionOnly
            Layout.fillWidth: true
            background: Rectangle { color: Style.field }
            PanelTabButton { text: "Library" }
            PanelTabButton { objectName: "shaderDialogUserTab"; text: "My Shaders" }
            onCurrentIndexChanged: root.selectFirst()
        }

        GridView {
            id: grid
            objectName: "shaderDialogGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            cellWidth: 142
            cellHeight: 109
            model: root.userTab ? userModel : libraryModel
            ScrollBar.vertical: PanelScrollBar {}
            delegate: Rectangle {
                width: 142
                height: 109
                color: root.selected.indexOf(model.path) >= 0 ? "#3a4452" : "transparent"
                radius: 3
                Rectangle {
                    id: frame
                    x: 11
                    y: 8
                    width: 120
                    height: 68
                    color: "#2b3038"
                    AnimatedImage {
                        anchors.fill: parent
                        visible: model.snapshot !== ""
                        source: model.snapshot
                        fillMode: Image.PreserveAspectCrop
                    }
                    Label {
                        anchors.centerIn: parent
                        visible: model.snapshot === ""
                        text: "no snapshot"
                        color: "#6b717c"
                        font.pixelSize: 10
                    }
                }
                Label {
                    anchors.top: frame.bottom
                    anchors.topMargin: 6
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 130
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    color: Style.text
                    text: root.baseNameOf(model.path)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.clicked(index, mouse.modifiers)
                    onDoubleClicked: { root.clicked(index, 0); root.open() }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            PanelButton {
                objectName: "shaderDialogAddNew"
                visible: root.userTab
                text: "Add New"
                onClicked: backend.addUserShaders(files.askShaderFiles())
            }
            PanelButton {
                objectName: "shaderDialogRemove"
                visible: root.userTab
                enabled: root.selected.length > 0
                text: "Remove"
                onClicked: backend.removeUserShaders(root.selected)
            }
            PanelButton {
                visible: root.userTab
                enabled: root.selected.length > 0
                text: "Add Snapshot"
                onClicked: {
                    var picture = files.askSnapshotFile()
                    if (picture !== "")
                        backend.setSnapshotForShader(root.selected[0], picture)
                }
            }
            PanelButton {
                visible: root.userTab
                enabled: root.selected.length === 1
                text: "Show in Folder"
                onClicked: files.showInFolder(root.selected[0])
            }
            Item { Layout.fillWidth: true }
            PanelButton {
                objectName: "shaderDialogOpen"
                enabled: root.selected.length > 0
                text: "Open"
                onClicked: root.open()
            }
        }
    }
}
