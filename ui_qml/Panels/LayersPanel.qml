import QtQuick 2.15
import QtQuick.Controls 2.15
import com.norvik.orvane 1.0

// The layers panel: for the edited sequence its groups, front first, each
// with its masks and shapes. The rows come from the controller's signals and
// every click, toggle and drop is a call of the controller; the panel keeps
// one page (a list of group rows, each with a mask and a shape list) per
// sequence.
Rectangle {
    id: panel
    objectName: "layersPanel"
    color: "#2c2c2c"

    readonly property int maximumGroups: 30
    property var pages: ({})
    property int sceneId: 0
    property var page: null
    property int pageSerial: 0
    readonly property int groupCount: page ? page.groups.count : 0
    property bool headerVisible: true
    property bool headerLocked: false
    property int lastSelectedMgoid: -1
    readonly property int rowHeight: 24
    // Each group's masks and shapes under a "MASKS" and a "SHAPES"
    // sub-header of their own, each folding apart; else listed directly
    // under the group's row.
    readonly property bool subLists: SceneViewController.showSubLists
    // The icon of a shape's row by the kind the controller names.
    readonly property var shapeIcons: ({ player: "\u25b6", ellipse: "\u25cb", triangle: "\u25b3", quad: "\u25a1",
                                         polygon: "\u2b20", curve: "\u223f" })

    Component { id: listModel; ListModel {} }

    function createPage(id) {
        var p = { groups: listModel.createObject(panel), backends: {}, masks: {}, shapes: {} }
        pages[id] = p
        return p
    }
    function dropPage(id) {
        var p = pages[id]
        delete pages[id]
        if (sceneId === id)
            showPage(0)
        if (!p)
            return
        for (var groupId in p.shapes) {
            rowHints.delete(p.shapes[groupId])
            rowHints.delete(p.masks[groupId])
        }
        p.groups.destroy()
    }
    // Whether one of the page's groups is gone (its backend deleted).
    function isStale(p) {
        for (var groupId in p.backends) {
            var b = p.backends[groupId]
            if (!b || b.id === undefined)
                return true
        }
        return false
    }
    function groupIndex(p, groupId) {
        for (var i = 0; i < p.groups.count; ++i)
            if (p.groups.get(i).groupId === groupId)
                return i
        return -1
    }
    function sectionOf(p, groupId, type, changedMaskState) {
        var mask = changedMaskState === undefined ? type === "mask"
                                                  : ((type === "mask" && !changedMaskState) || (type === "face" && changedMaskState))
        return (mask ? p.masks[groupId] : p.shapes[groupId]) || null
    }
    function hasObjectRows(p) {
        for (var groupId in p.shapes)
            if (p.shapes[groupId].count > 0 || p.masks[groupId].count > 0)
                return true
        return false
    }
    // The row of each scene object by section list, from the last walk of
    // that list: a row found there is checked against the list, and only a
    // miss (rows came or went above it) walks the list again. An opened
    // project of thousands of shapes refreshes every row's fields, a walk
    // per field would take minutes on the GUI thread.
    property var rowHints: new Map()
    function objectIndex(list, soid) {
        var rows = rowHints.get(list)
        var i = rows ? rows[soid] : undefined
        if (i !== undefined && i < list.count && list.get(i).soid === soid)
            return i
        rows = {}
        for (var k = 0; k < list.count; ++k) {
            var row = list.get(k).soid
            if (rows[row] === undefined)
                rows[row] = k
        }
        rowHints.set(list, rows)
        i = rows[soid]
        return i === undefined ? -1 : i
    }
    function setObjectField(sceneId, groupId, type, soid, field, value) {
        var p = pages[sceneId]
        if (!p)
            return
        var list = sectionOf(p, groupId, type)
        if (!list)
            return
        var i = objectIndex(list, soid)
        if (i >= 0)
            list.setProperty(i, field, value)
    }
    // The group of the last object selected in one turn becomes the active
    // group, once: a selection of many shapes over many groups would else
    // make each group current (and scroll the list to it) in turn.
    property int groupToActivate: -1
    function activateGroupSoon(groupId) {
        groupToActivate = groupId
        Qt.callLater(activatePendingGroup)
    }
    function activatePendingGroup() {
        var groupId = groupToActivate
        groupToActivate = -1
        if (groupId >= 0)
            SceneViewController.setActiveGroup(groupId)
    }
    function showPage(id) {
        sceneId = id
        page = pages[id] || null
        pageSerial++
        if (listedPage !== page)
            listedPage = null
        layoutSoon()
    }

    // Where each group of the shown page starts in the list, counted from
    // the rows of the groups above it: once a turn, after rows came, went or
    // folded (a page filled in one turn is laid out once). A group makes its
    // object rows only when it starts near the view, so a sequence of many
    // groups of many shapes builds the rows one sees, not all of them. The
    // list takes a page shown anew at its first layout: filled in the turn
    // it was shown, its groups are made once, at their full heights, rather
    // than a screenful of empty groups made and grown row by row.
    property var listedPage: null
    property var groupTops: []
    property int layoutSerial: 0
    function groupHeight(p, groupId) {
        return rowHeight * rowsOfGroup(p.backends[groupId], p.masks[groupId], p.shapes[groupId])
    }
    // The rows a group takes: its own, and when unfolded its objects, with
    // the sub-lists shown a sub-header a section and a folded section's
    // objects left out.
    function rowsOfGroup(b, masks, shapes) {
        if (!b || b.folded)
            return 1
        var m = masks ? masks.count : 0
        var s = shapes ? shapes.count : 0
        if (!subLists)
            return 1 + m + s
        return 3 + (b.masksFolded ? 0 : m) + (b.shapesFolded ? 0 : s)
    }
    // Asked once a turn: a page filled in one turn asks it for every row.
    property bool layoutPending: false
    function layoutSoon() {
        if (layoutPending)
            return
        layoutPending = true
        Qt.callLater(panel.layOutPendingGroups)
    }
    function layOutPendingGroups() {
        if (layoutPending)
            layOutGroups()
    }
    function layOutGroups() {
        layoutPending = false
        var tops = []
        var p = page
        var top = 0
        if (p) {
            for (var i = 0; i < p.groups.count; ++i) {
                tops.push(top)
                top += groupHeight(p, p.groups.get(i).groupId)
            }
        }
        groupTops = tops
        layoutSerial++
        if (listedPage !== p) {
            listedPage = p
            if (p && p.activeGroupId !== undefined)
                groupList.currentIndex = groupIndex(p, p.activeGroupId)
        }
    }

    Connections {
        target: SceneViewController
        function onSceneAdded(id) {
            // A page whose groups are gone without their removal heard (a
            // project opened before the panel listened) lists a sequence
            // replaced under the same id: the new one gets a page of its own.
            if (panel.pages[id] && panel.isStale(panel.pages[id]))
                panel.dropPage(id)
            if (!panel.pages[id]) {
                panel.createPage(id)
                SceneViewController.fillScene(id)
            }
        }
        function onActiveSceneChanged(id) {
            var created = !panel.pages[id]
            if (created)
                panel.createPage(id)
            panel.showPage(id)
            // The objects' states refresh the rows the page has: a page
            // without rows yet (its objects are still to be announced) has
            // none to refresh, and five calls an object would reach nothing.
            if (panel.hasObjectRows(panel.pages[id]))
                SceneViewController.updateScene(id)
            if (created)
                SceneViewController.fillScene(id)
            SceneViewController.clearSelection()
        }
        function onSceneSoonRemoved(id) { panel.dropPage(id) }
        function onHeaderIsVisibleChanged(id, visible) { if (id === panel.sceneId) panel.headerVisible = visible }
        function onHeaderIsLockedChanged(id, locked) { if (id === panel.sceneId) panel.headerLocked = locked }
        function onGroupAdded(id, backend) {
            var p = panel.pages[id]
            if (!p || panel.groupIndex(p, backend.id) >= 0)
                return
            var at = Math.max(0, Math.min(backend.order, p.groups.count))
            // The two section lists, filled by the objects' announcements.
            p.backends[backend.id] = backend
            p.masks[backend.id] = listModel.createObject(panel)
            p.shapes[backend.id] = listModel.createObject(panel)
            p.groups.insert(at, { groupId: backend.id })
            panel.layoutSoon()
            if (id === panel.sceneId && p.groups.count >= panel.maximumGroups)
                SceneViewController.warningMaximumGroupNumberReached()
        }
        function onGroupOrderChanged(id, groupId, order) {
            var p = panel.pages[id]
            if (!p)
                return
            var i = panel.groupIndex(p, groupId)
            if (i >= 0 && i !== order && order < p.groups.count)
                p.groups.move(i, order, 1)
            panel.layoutSoon()
        }
        function onGroupSoonRemoved(id, groupId) {
            var p = panel.pages[id]
            if (!p)
                return
            var i = panel.groupIndex(p, groupId)
            if (i >= 0)
                p.groups.remove(i)
            panel.layoutSoon()
            delete p.backends[groupId]
        }
        function onActiveGroupChanged(id, groupId) {
            var p = panel.pages[id]
            if (p)
                p.activeGroupId = groupId
            if (p && p === panel.listedPage)
                groupList.currentIndex = panel.groupIndex(p, groupId)
        }
        function onGroupObjectAdded(id, groupId, mgoid, type, soid, order, name, isClipped, isVisible, isLocked, isSelected) {
            var p = panel.pages[id]
            if (!p)
                return
            var list = panel.sectionOf(p, groupId, type)
            if (!list)
                return
            if (order < list.count && list.get(order).mgoid === mgoid)
                return
            panel.layoutSoon()
            list.insert(Math.min(order, list.count), { mgoid: mgoid, type: type, soid: soid, name: name,
                                                      shapeKind: LayerViews.shapeKindName(id, mgoid),
                                                      isClipped: isClipped, isVisible: isVisible, isLocked: isLocked,
                                                      isSelected: isSelected, isHoveredInCanvas: false })
        }
        function onGroupObjectSoonRemoved(id, groupId, type, soid, changedMaskState) {
            var p = panel.pages[id]
            if (!p)
                return
            var list = panel.sectionOf(p, groupId, type, changedMaskState)
            if (!list)
                return
            var i = panel.objectIndex(list, soid)
            if (i >= 0)
                list.remove(i)
            panel.layoutSoon()
        }
        function onGroupObjectNameChanged(id, groupId, type, soid, name) { panel.setObjectField(id, groupId, type, soid, "name", name) }
        function onGroupObjectIsVisibleChanged(id, groupId, type, soid, v) { panel.setObjectField(id, groupId, type, soid, "isVisible", v) }
        function onGroupObjectIsLockedChanged(id, groupId, type, soid, v) { panel.setObjectField(id, groupId, type, soid, "isLocked", v) }
        function onGroupObjectIsClippedChanged(id, groupId, type, soid, v) { panel.setObjectField(id, groupId, type, soid, "isClipped", v) }
        function onGroupObjectIsHoveredInCanvasChanged(id, groupId, type, soid, v) { panel.setObjectField(id, groupId, type, soid, "isHoveredInCanvas", v) }
        function onGroupObjectIsSelectedChanged(id, groupId, type, soid, v) {
            panel.setObjectField(id, groupId, type, soid, "isSelected", v)
            if (v && id === panel.sceneId) {
                panel.activateGroupSoon(groupId)
                var list = panel.sectionOf(panel.pages[id], groupId, type)
                var i = list ? panel.objectIndex(list, soid) : -1
                if (i >= 0)
                    panel.lastSelectedMgoid = list.get(i).mgoid
            }
        }
        function onGroupObjectOrderChanged(id, groupId, type, soid, order) {
            var p = panel.pages[id]
            if (!p)
                return
            var list = panel.sectionOf(p, groupId, type)
            if (!list)
                return
            var i = panel.objectIndex(list, soid)
            if (i >= 0 && i !== order && order < list.count)
                list.move(i, order, 1)
        }
    }

    // The sequences announced as the document loads are laid out before its
    // first frame.
    Component.onCompleted: {
        SceneViewController.onViewIsInitialized()
        layOutPendingGroups()
    }

    // ---- header: the sequence's eye and lock, and the new-group button
    Rectangle {
        id: header
        objectName: "layersHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 30
        color: "#232323"
        Text { anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
               text: "Layers"; color: "#e6e6e6"; font.pixelSize: 12 }
        Row {
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 6
            RowToggle {
                objectName: "headerVisible"
                glyph: "\u25c9"; on: panel.headerVisible
                onClicked: panel.headerVisible ? SceneViewController.hideAllObjectsOfAllGroups()
                                               : SceneViewController.showAllObjectsOfAllGroups()
            }
            RowToggle {
                objectName: "headerLocked"
                glyph: "\u26bf"; on: panel.headerLocked
                onClicked: panel.headerLocked ? SceneViewController.unlockAllObjectsOfAllGroups()
                                              : SceneViewController.lockAllObjectsOfAllGroups()
            }
            HighlightButton {
                objectName: "AddGroup"
                text: "+"
                enabled: panel.page !== null && panel.groupCount < panel.maximumGroups
                onClicked: SceneViewController.addNewGroup()
            }
        }
    }

    ListView {
        id: groupList
        objectName: "groupList"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        clip: true
        model: panel.listedPage ? panel.listedPage.groups : null
        boundsBehavior: Flickable.StopAtBounds
        highlightFollowsCurrentItem: SceneViewController.autoScroll
        delegate: Item {
            id: groupDelegate
            width: groupList.width
            readonly property int groupId: model.groupId
            readonly property var backend: panel.listedPage ? panel.listedPage.backends[groupId] : null
            readonly property bool current: ListView.isCurrentItem
            readonly property var masksModel: panel.listedPage ? panel.listedPage.masks[groupId] : null
            readonly property var shapesModel: panel.listedPage ? panel.listedPage.shapes[groupId] : null
            readonly property bool unfolded: backend !== null && !backend.folded
            readonly property int groupIndex: index
            // Where each section's sub-header and rows start below the
            // group's top; a folded section keeps its sub-header only.
            readonly property bool subLists: panel.subLists
            readonly property bool masksShown: unfolded && !(subLists && backend.masksFolded)
            readonly property bool shapesShown: unfolded && !(subLists && backend.shapesFolded)
            readonly property real masksTop: panel.rowHeight * (subLists ? 2 : 1)
            readonly property real shapesHeaderTop: masksTop + (masksShown && masksModel ? masksModel.count * panel.rowHeight : 0)
            readonly property real shapesTop: shapesHeaderTop + (subLists ? panel.rowHeight : 0)
            objectName: "group_" + groupId
            // The height the rows take, made or not: the list lays the
            // groups out the same whether their rows exist.
            readonly property int rows: panel.rowsOfGroup(backend, masksModel, shapesModel)
            height: panel.rowHeight * rows
            onRowsChanged: panel.layoutSoon()
            // The rows exist only in and near the view (from the last
            // layout: the delegates' own places lag behind a burst of rows).
            readonly property real margin: panel.rowHeight * 10
            readonly property bool nearView: {
                var tops = panel.layoutSerial >= 0 ? panel.groupTops : []
                if (index < 0 || index >= tops.length)
                    return false
                var top = tops[index]
                var bottom = index + 1 < tops.length ? tops[index + 1] : top + height
                return bottom > groupList.contentY - margin && top < groupList.contentY + groupList.height + margin
            }

            Rectangle {
                id: groupRow
                objectName: "groupRow"
                width: parent.width
                height: panel.rowHeight
                color: groupDelegate.current ? "#3d3d3d" : "#2c2c2c"
                Rectangle { objectName: "groupColor"; width: 4; height: parent.height; color: backend ? backend.color : "gray" }
                Text {
                    objectName: "groupName"
                    anchors { left: parent.left; leftMargin: 22; verticalCenter: parent.verticalCenter }
                    text: backend ? backend.name : ""
                    color: "#e6e6e6"; font.pixelSize: 11; font.bold: true
                }
                MouseArea {
                    id: groupMouse
                    objectName: "groupMouse"
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton
                    property bool dragged: false
                    property real pressY: 0
                    onPressed: { dragged = false; pressY = mouse.y }
                    onPositionChanged: if (Math.abs(mouse.y - pressY) > 4) dragged = true
                    onReleased: {
                        if (!dragged) {
                            SceneViewController.selectGroup(groupDelegate.backend)
                            return
                        }
                        panel.dropGroup(groupDelegate.groupId, index, mapToItem(groupList.contentItem, mouse.x, mouse.y))
                    }
                }
                Row {
                    anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    spacing: 6
                    RowToggle {
                        objectName: "groupVisible"
                        glyph: "\u25c9"; on: backend ? backend.visible : true
                        onClicked: SceneViewController.setGroupVisible(groupDelegate.groupId, !on)
                    }
                    RowToggle {
                        objectName: "groupLocked"
                        glyph: "\u26bf"; on: backend ? backend.locked : false
                        onClicked: SceneViewController.setGroupLocked(groupDelegate.groupId, !on)
                    }
                    RowToggle {
                        objectName: "groupFold"
                        glyph: backend && backend.folded ? "\u25b8" : "\u25be"; on: true
                        onClicked: SceneViewController.changeGroupFoldingState(groupDelegate.groupId, !backend.folded)
                    }
                }
            }
            SubHeader {
                objectName: "masksHeader"
                title: "MASKS"
                y: panel.rowHeight
                visible: groupDelegate.subLists && groupDelegate.unfolded
                backend: groupDelegate.backend
                folded: backend ? backend.masksFolded : false
                shown: backend ? backend.masksVisible : true
                locked: backend ? backend.masksLocked : false
                onShowClicked: SceneViewController.setMasksVisible(groupDelegate.groupId, !shown)
                onLockClicked: SceneViewController.setMasksLocked(groupDelegate.groupId, !locked)
                onFoldClicked: SceneViewController.changeGroupMasksSectionFoldingState(groupDelegate.groupId, !folded)
            }
            SectionRows {
                objectName: "maskRows"
                section: groupDelegate.masksShown && groupDelegate.nearView ? groupDelegate.masksModel : null
                sectionTop: groupDelegate.masksTop
                delegate: ObjectRow { groupId: groupDelegate.groupId; sectionIndex: index; section: groupDelegate.masksModel; firstOfGroup: index === 0 }
            }
            SubHeader {
                objectName: "shapesHeader"
                title: "SHAPES"
                y: groupDelegate.shapesHeaderTop
                visible: groupDelegate.subLists && groupDelegate.unfolded
                backend: groupDelegate.backend
                folded: backend ? backend.shapesFolded : false
                shown: backend ? backend.shapesVisible : true
                locked: backend ? backend.shapesLocked : false
                onShowClicked: SceneViewController.setShapesVisible(groupDelegate.groupId, !shown)
                onLockClicked: SceneViewController.setShapesLocked(groupDelegate.groupId, !locked)
                onFoldClicked: SceneViewController.changeGroupShapesSectionFoldingState(groupDelegate.groupId, !folded)
            }
            SectionRows {
                objectName: "shapeRows"
                section: groupDelegate.shapesShown && groupDelegate.nearView ? groupDelegate.shapesModel : null
                sectionTop: groupDelegate.shapesTop
                delegate: ObjectRow {
                    groupId: groupDelegate.groupId; sectionIndex: index; section: groupDelegate.shapesModel
                    firstOfGroup: index === 0 && (!groupDelegate.masksModel || groupDelegate.masksModel.count === 0)
                }
            }
        }
    }

    // The object rows of one section of a group, made only in and near the
    // view: a list of their own, as high as the part of the section that
    // the panel's list shows (with a margin of rows round it) and scrolled
    // along with it, so a group of thousands of shapes makes the rows one
    // sees rather than all of them at once. It lies in its group's
    // delegate, sectionTop below the group's top.
    component SectionRows: ListView {
        property var section: null
        property real sectionTop: 0
        readonly property real margin: panel.rowHeight * 50
        readonly property real full: section ? section.count * panel.rowHeight : 0
        // The group's top from the last layout, as nearView takes it.
        readonly property real groupTop: {
            var tops = panel.layoutSerial >= 0 ? panel.groupTops : []
            var i = parent ? parent.groupIndex : -1
            return i >= 0 && i < tops.length ? tops[i] : 0
        }
        readonly property real shownTop: groupList.contentY - margin - groupTop - sectionTop
        readonly property real shownBottom: groupList.contentY + groupList.height + margin - groupTop - sectionTop
        readonly property real windowTop: Math.max(0, Math.min(full, shownTop))
        readonly property real windowBottom: Math.max(windowTop, Math.min(full, shownBottom))
        y: sectionTop + windowTop
        width: parent ? parent.width : 0
        height: windowBottom - windowTop
        contentY: originY + windowTop
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        model: section
    }

    // A group dropped at a point of the list: the row under it and the half
    // it fell in give the group's new place.
    function dropGroup(groupId, from, point) {
        var target = groupList.itemAt(point.x, point.y)
        if (!target)
            return
        var to = -1
        for (var i = 0; i < groupList.count; ++i)
            if (groupList.itemAtIndex(i) === target)
                to = i
        if (to < 0)
            return
        var lower = point.y - target.y > panel.rowHeight / 2
        var order = lower ? to + 1 : to
        if (order > from)
            order -= 1
        if (order !== from)
            SceneViewController.changeGroupOrder(groupId, order)
    }

    // Rows of the selection dropped on an object row: into that row's group,
    // below the row when in its lower half, else below the row above (first
    // for the first row).
    function dropObjects(groupId, section, sectionIndex, firstOfGroup, lowerHalf) {
        var below
        if (lowerHalf)
            below = section.get(sectionIndex).mgoid
        else if (firstOfGroup)
            below = -1
        else if (sectionIndex > 0)
            below = section.get(sectionIndex - 1).mgoid
        else
            below = -1
        SceneViewController.moveSelectionToGroupBelow(groupId, below)
    }

    // A section's sub-header in its group: the section's name, its eye,
    // lock and fold arrow.
    component SubHeader: Rectangle {
        id: subHeader
        property string title: ""
        property var backend: null
        property bool folded: false
        property bool shown: true
        property bool locked: false
        signal showClicked()
        signal lockClicked()
        signal foldClicked()
        width: parent ? parent.width : 0
        height: panel.rowHeight
        color: "#292929"
        Text {
            anchors { left: parent.left; leftMargin: 22; verticalCenter: parent.verticalCenter }
            text: subHeader.title
            color: "#a0a0a0"; font.pixelSize: 10; font.bold: true
        }
        Row {
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 6
            RowToggle {
                objectName: "sectionVisible"
                glyph: "\u25c9"; on: subHeader.shown
                onClicked: subHeader.showClicked()
            }
            RowToggle {
                objectName: "sectionLocked"
                glyph: "\u26bf"; on: subHeader.locked
                onClicked: subHeader.lockClicked()
            }
            RowToggle {
                objectName: "sectionFold"
                glyph: subHeader.folded ? "\u25b8" : "\u25be"; on: true
                onClicked: subHeader.foldClicked()
            }
        }
    }

    component RowToggle: Rectangle {
        property string glyph: ""
        property bool on: false
        signal clicked()
        width: 18; height: 18; radius: 3
        color: toggleArea.containsMouse ? "#555555" : "transparent"
        Text { anchors.centerIn: parent; text: parent.glyph; font.pixelSize: 12; color: parent.on ? "#ffb11b" : "#808080" }
        MouseArea { id: toggleArea; anchors.fill: parent; hoverEnabled: true; onClicked: parent.clicked() }
    }

    // A button the tutorial can mark: a ring 35 pixels across while
    // highlight is true.
    component HighlightButton: Rectangle {
        id: button
        property string text: ""
        property bool highlight: false
        signal clicked()
        width: 24; height: 24; radius: 4
        color: !enabled ? "#3a3a3a" : (buttonArea.containsMouse ? "#ffb11b" : "#444444")
        Text { anchors.centerIn: parent; text: button.text; color: button.enabled ? "white" : "#777777"; font.pixelSize: 16 }
        MouseArea { id: buttonArea; anchors.fill: parent; hoverEnabled: true; enabled: button.enabled; onClicked: button.clicked() }
        Rectangle {
            objectName: "highlightRing"
            visible: button.highlight
            anchors.centerIn: parent
            width: 35; height: 35; radius: 17.5
            gradient: null
            color: "transparent"
            border.color: "#FF0099FF"; border.width: 2
        }
    }

    component ObjectRow: Rectangle {
        id: row
        property int groupId: 0
        property int sectionIndex: 0
        property var section: null
        property bool firstOfGroup: false
        objectName: "object_" + model.mgoid
        width: groupList.width
        height: panel.rowHeight
        color: model.isSelected ? "#5a4a20" : (model.isHoveredInCanvas ? "#404040" : "#333333")
        // A mask shows the mask mark; a shape the outline of its kind.
        readonly property string icon: model.type === "mask" ? "\u25a3" : (panel.shapeIcons[model.shapeKind] || "\u25c7")
        Text {
            objectName: "objectIcon"
            anchors { left: parent.left; leftMargin: 34; verticalCenter: parent.verticalCenter }
            width: 14
            horizontalAlignment: Text.AlignHCenter
            text: row.icon
            color: model.isLocked ? "#888888" : "#dddddd"; font.pixelSize: 11
        }
        Text {
            anchors { left: parent.left; leftMargin: 52; right: parent.right; rightMargin: 78; verticalCenter: parent.verticalCenter }
            text: model.name
            elide: Text.ElideRight
            color: model.isLocked ? "#888888" : "#dddddd"; font.pixelSize: 11
        }
        MouseArea {
            objectName: "objectMouse"
            anchors.fill: parent
            hoverEnabled: true
            property bool dragged: false
            property real pressY: 0
            onEntered: SceneViewController.hoverGroupObjectInCanvas(row.groupId, model.soid, true)
            onExited: SceneViewController.hoverGroupObjectInCanvas(row.groupId, model.soid, false)
            onPressed: { dragged = false; pressY = mouse.y }
            onPositionChanged: if (pressed && Math.abs(mouse.y - pressY) > 4) dragged = true
            onReleased: {
                if (dragged) {
                    var p = mapToItem(groupList.contentItem, mouse.x, mouse.y)
                    panel.dropObjectsAt(p)
                    return
                }
                if (mouse.modifiers & Qt.ControlModifier) {
                    SceneViewController.setIsSelectedGroupObject(model.mgoid, !model.isSelected)
                } else if ((mouse.modifiers & Qt.ShiftModifier) && panel.lastSelectedMgoid >= 0) {
                    SceneViewController.selectToObject(row.groupId, panel.lastSelectedMgoid, model.mgoid)
                } else {
                    SceneViewController.clearSelection()
                    SceneViewController.setIsSelectedGroupObject(model.mgoid, true)
                }
            }
        }
        Row {
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 6
            // Made for players' rows only: a panel of many shapes builds
            // many rows, and a face's row has no clip button.
            Loader {
                active: model.type === "player"
                visible: active
                sourceComponent: HighlightButton {
                    objectName: "ClipPlayer"
                    width: 18; height: 18
                    text: model.isClipped ? "\u25a2" : "\u25a1"
                    onClicked: SceneViewController.setGroupObjectClipped(model.mgoid, !model.isClipped)
                }
            }
            RowToggle {
                objectName: "objectVisible"
                glyph: "\u25c9"; on: model.isVisible
                onClicked: SceneViewController.setIsVisibleGroupObject(model.mgoid, !model.isVisible)
            }
            RowToggle {
                objectName: "objectLocked"
                glyph: "\u26bf"; on: model.isLocked
                onClicked: SceneViewController.setIsLockedGroupObject(model.mgoid, !model.isLocked)
            }
        }
    }

    // The object row under a point of the list's content, with its half.
    function dropObjectsAt(point) {
        var group = groupList.itemAt(point.x, point.y)
        if (!group)
            return
        var local = group.mapFromItem(groupList.contentItem, point.x, point.y)
        var row = group.childAt(local.x, local.y)
        if (!row)
            return
        if (row.objectName === "groupRow" || row.objectName === "masksHeader" || row.objectName === "shapesHeader") {
            SceneViewController.moveSelectionToGroup(group.groupId)
            return
        }
        // An object row lies in its section's list.
        if (row.objectName === "maskRows" || row.objectName === "shapeRows") {
            var inList = row.mapFromItem(group, local.x, local.y)
            row = row.itemAt(inList.x + row.contentX, inList.y + row.contentY)
            if (!row)
                return
        }
        if (row.section === undefined || row.section === null)
            return
        var inRow = row.mapFromItem(group, local.x, local.y)
        dropObjects(row.groupId, row.section, row.sectionIndex, row.firstOfGroup, inRow.y > row.height / 2)
    }
}
