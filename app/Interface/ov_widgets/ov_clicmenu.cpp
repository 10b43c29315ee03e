/*
 * Builds the canvas's context menu once, then adapts it by showing, hiding and enabling entries.
 * makeEntry ties an entry to a slot and its keys to shortcuts on the canvas, so that a key and a
 * click run the same slot. The slots hold no editing logic: they pass the work to the canvas's
 * event object or to the installed layers panel. refresh derives the entries' states from the
 * current mapping when the menu opens, after an entry has run and when the selection changes while
 * it shows. It only marks the "Move to" list as outdated, and rebuildMoveTo does the costly part
 * later.
 */
#include "app/Interface/ov_widgets/ov_clicmenu.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_glevent.h"
#include "app/Canevas/selectionmenu.h"
#include "app/Groups/abstractgroupobject.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/layerspanellink.h"
#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/Interface/ov_widgets/movetogroupqwidgetaction.h"
#include "app/Interface/ov_widgets/rotationmenu.h"
#include "app/Interface/ov_widgets/symmetrymenu.h"
#include "app/widgeticons.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QShortcut>

using namespace OV2;

namespace {

// Null while no panel is installed, so the slots test it and then do nothing.
LayersPanelLink* layers() { return LayersPanelLink::installed(); }

// A curve whose centre point is its own: the one kind of shape whose centre
// can be put back.
bool hasOwnCentre(const MappingGeoObject& shape)
{
    if (!shape.isCurve() || !shape.hasCustomCenter())
        return false;
    const MappingPoint* centre = shape.customCenter();
    // A point that lists two or more shapes is shared between them, so it does not count as this
    // shape's own.
    return centre && centre->mappingGeoObjectIDs().size() <= 1;
}

// Where the menu opened, or where the pointer last was over the canvas
// when a key runs the entry (canvas coordinates).
Coordinates menuPoint(const OV_CanvasDrawWidget* canvas)
{
    // Without a canvas there is no pointer position to convert, and the origin stands in.
    return canvas ? canvas->widgetToCanvas(canvas->contextMenuPosition()) : Coordinates(0.0f, 0.0f);
}

// A null path adds no picture for that mode, which leaves Qt to derive one from the normal
// picture.
QIcon iconWithModes(const char* normal, const char* disabled, const char* active)
{
    QIcon icon(QString::fromLatin1(normal));
    if (disabled)
        icon.addFile(QString::fromLatin1(disabled), QSize(), QIcon::Disabled, QIcon::Off);
    if (active)
        icon.addFile(QString::fromLatin1(active), QSize(), QIcon::Active, QIcon::Off);
    return icon;
}

} // namespace

// With a parent that is no canvas, m_canvas stays null: the menu still works, but its keys are
// shown without being bound. glEvent is used without a test in the slots, so it must be valid and
// outlive the menu.
OV_ClicMenu::OV_ClicMenu(QWidget* parent, OV_GLEvent* glEvent)
    : QMenu(parent), m_canvas(qobject_cast<OV_CanvasDrawWidget*>(parent)), m_glEvent(glEvent)
{
    OV2::initWidgetIcons();
    // The focus scope answers a key only while the canvas itself has the keyboard; the other one
    // also answers while a child widget of the canvas has it.
    const auto focus = Qt::WidgetShortcut;
    const auto children = Qt::WidgetWithChildrenShortcut;
    // A standard key can stand for several sequences on a platform, and makeEntry then binds each
    // of them.
    auto keys = [](QKeySequence::StandardKey key) { return QKeySequence::keyBindings(key); };

    m_moveToMenu = new QMenu(QStringLiteral("Move to"), this);
    // Belongs to this menu and not to the submenu, which is why it survives when the submenu's
    // list is rebuilt.
    m_newGroupAction = makeEntry(tr("New Group"), &OV_ClicMenu::toAddToNewGroup);
    m_selectionMenu = new SelectionMenu(m_canvas, this);

    m_addShapeMenu = new QMenu(QStringLiteral("Add Shape"), this);
    m_addShapeMenu->addAction(makeEntry(tr("Triangle"), &OV_ClicMenu::createTriangle, {Qt::SHIFT + Qt::Key_T}, focus));
    m_addShapeMenu->addAction(makeEntry(tr("Square"), &OV_ClicMenu::createSquare, {Qt::SHIFT + Qt::Key_R}, focus));
    m_addShapeMenu->addAction(makeEntry(tr("Circle"), &OV_ClicMenu::createCircle, {Qt::SHIFT + Qt::Key_O}, focus));
    m_polygonsMenu = new QMenu(QStringLiteral("Polygons"), this);
    // Indexed by sides - 5, so the order here and the bounds of the loop must agree: 7 sides takes
    // index 2, createPolygons7sides. Another polygon needs a slot, an entry here and a wider loop.
    void (OV_ClicMenu::*polygons[])() = {&OV_ClicMenu::createPolygons5sides, &OV_ClicMenu::createPolygons6sides,
                                         &OV_ClicMenu::createPolygons7sides, &OV_ClicMenu::createPolygons8sides,
                                         &OV_ClicMenu::createPolygons9sides, &OV_ClicMenu::createPolygons10sides};
    for (int sides = 5; sides <= 10; ++sides)
        m_polygonsMenu->addAction(makeEntry(tr("%1 sides").arg(sides), polygons[sides - 5]));
    m_addShapeMenu->addMenu(m_polygonsMenu)->setVisible(true);
    m_addShapeMenu->addSeparator();
    m_addShapeMenu->addAction(makeEntry(tr("Player"), &OV_ClicMenu::createPlayer, {Qt::SHIFT + Qt::Key_P}, focus));

    m_displayModeMenu = new QMenu(QStringLiteral("Display Mode"), this);
    QAction* clipped = m_displayModeMenu->addAction(
        iconWithModes(":/icones/players_display_modes/display6-clippedbygroup.png", nullptr,
                      ":/icones/players_display_modes/display6-clippedbygroup-grey.png"),
        QStringLiteral("Clipped (display in group faces)"));
    connect(clipped, &QAction::triggered, this, &OV_ClicMenu::toSelectedPlayerClipped);
    QAction* unclipped = m_displayModeMenu->addAction(
        iconWithModes(":/icones/players_display_modes/display6-notclipped.png", nullptr,
                      ":/icones/players_display_modes/display6-notclipped-grey.png"),
        QStringLiteral("Unclipped (display in full)"));
    connect(unclipped, &QAction::triggered, this, &OV_ClicMenu::toSelectedPlayerUnclipped);

    m_cutAction = makeEntry(tr("&Cut"), &OV_ClicMenu::toCut, keys(QKeySequence::Cut), focus);
    m_copyAction = makeEntry(tr("&Copy"), &OV_ClicMenu::toCopy, keys(QKeySequence::Copy), focus);
    m_pasteAction = makeEntry(tr("&Paste Here"), &OV_ClicMenu::toPaste, keys(QKeySequence::Paste), children);
    m_pasteInPlaceAction =
        makeEntry(tr("&Paste in Place"), &OV_ClicMenu::toPasteInPlace, {Qt::CTRL + Qt::SHIFT + Qt::Key_V}, children);
    m_duplicateAction = makeEntry(tr("&Duplicate"), &OV_ClicMenu::toDuplicate, {Qt::CTRL + Qt::Key_D}, focus);
    // Not the platform's Delete keys: under X11 they hold Ctrl+D, which
    // duplicates here.
    m_deleteAction = makeEntry(tr("&Delete"), &OV_ClicMenu::toDelete, {Qt::Key_Delete, Qt::Key_Backspace}, focus);
    m_lockAction = makeEntry(tr("&Lock"), &OV_ClicMenu::toLock, {Qt::CTRL + Qt::Key_L}, focus);
    m_unlockAction = makeEntry(tr("&UnLock"), &OV_ClicMenu::toUnlock, {Qt::CTRL + Qt::Key_U}, focus);
    m_lockAllAction = makeEntry(tr("&Lock All "), &OV_ClicMenu::toLockAll, {Qt::CTRL + Qt::SHIFT + Qt::Key_L}, children);
    m_unlockAllAction =
        makeEntry(tr("&Unlock All"), &OV_ClicMenu::toUnlockAll, {Qt::CTRL + Qt::SHIFT + Qt::Key_U}, children);
    m_resetCenterAction = makeEntry(tr("&Reset Center"), &OV_ClicMenu::toResetCenter);
    m_makeMaskAction = makeEntry(tr("Use as Mask"), &OV_ClicMenu::toMakeMask);
    m_unmaskAction = makeEntry(tr("Unmask"), &OV_ClicMenu::toUnmask);
    m_selectAllAction = makeEntry(tr("&Select All"), &OV_ClicMenu::toSelectAll, keys(QKeySequence::SelectAll), children);
    m_showAllAction = makeEntry(tr("&Show All"), &OV_ClicMenu::toShowAll, {Qt::CTRL + Qt::SHIFT + Qt::Key_H}, children);
    m_hideAllAction = makeEntry(tr("&Hide All"), &OV_ClicMenu::toHideAll);
    m_hideAction = makeEntry(tr("&Hide"), &OV_ClicMenu::toHideSelection, {Qt::CTRL + Qt::Key_H}, focus);
    m_arrangeMenu = new QMenu(QStringLiteral("Arrange "), this);
    m_moveToFrontAction = makeEntry(tr("&Move To Front"), &OV_ClicMenu::toMoveToFront);
    m_moveToBackAction = makeEntry(tr("&Move To Back"), &OV_ClicMenu::toMoveToBack);
    m_moveForwardAction = makeEntry(tr("&Move Forward"), &OV_ClicMenu::toMoveForward, {Qt::CTRL + Qt::Key_Up}, focus);
    m_moveForwardAction->setIcon(iconWithModes(":/icones/arrows/arrow-gray-forward_32x32.png",
                                               ":/icones/arrows/arrow-gray-forward_disabled_32x32.png",
                                               ":/icones/arrows/arrow-darkgray-forward_32x32.png"));
    m_moveBackwardAction =
        makeEntry(tr("&Move Backward"), &OV_ClicMenu::toMoveBackward, {Qt::CTRL + Qt::Key_Down}, focus);
    m_moveBackwardAction->setIcon(iconWithModes(":/icones/arrows/arrow-gray-backward_32x32.png",
                                                ":/icones/arrows/arrow-gray-backward_disabled_32x32.png",
                                                ":/icones/arrows/arrow-darkgray-backward_32x32.png"));

    addMenu(m_addShapeMenu);
    addSeparator();
    addMenu(m_selectionMenu);
    addAction(m_selectAllAction);
    addSeparator();
    addActions({m_cutAction, m_copyAction, m_pasteAction, m_pasteInPlaceAction, m_duplicateAction});
    addSeparator();
    addAction(m_deleteAction);
    addSeparator();
    addActions({m_hideAction, m_hideAllAction, m_showAllAction, m_lockAction, m_unlockAction, m_lockAllAction,
                m_unlockAllAction});
    addSeparator();
    m_arrangeMenu->addActions({m_moveToFrontAction, m_moveForwardAction, m_moveBackwardAction, m_moveToBackAction});
    addMenu(m_arrangeMenu);
    addMenu(m_moveToMenu);
    addSeparator();
    setStyleSheet(menuStyleSheet());

    m_transformMenu = addMenu(tr("&Transform"));
    m_rotationMenu = new RotationMenu(QStringLiteral("Rotation"), this);
    m_symmetryMenu = new SymmetryMenu(QStringLiteral("Symmetry"), this);
    m_transformMenu->addMenu(m_rotationMenu);
    m_transformMenu->addMenu(m_symmetryMenu);
    // The mirror keys act in the canvas's window, menu closed.
    if (m_canvas)
        for (QAction* mirror : m_symmetryMenu->actions())
            if (!mirror->isSeparator())
                m_canvas->addAction(mirror);
    m_transformMenu->addAction(m_resetCenterAction);
    m_transformMenu->addSeparator();
    m_editAction = m_transformMenu->addAction(tr("&Edit"), this, &OV_ClicMenu::toEditMode);
    m_exitEditAction = m_transformMenu->addAction(tr("&Exit Edit"), this, &OV_ClicMenu::toQuitEditMode);
    // Shown only: the canvas itself turns the edit mode on and off with it.
    m_editAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_E));
    m_exitEditAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_E));
    addMenu(m_displayModeMenu);
    // Hidden until refresh finds a player in the selection.
    m_displayModeMenu->menuAction()->setVisible(false);
    addActions({m_makeMaskAction, m_unmaskAction});
    // An entry may change locks, masks or the selection, so the states are taken anew after it has
    // run. Qt also emits this signal for entries chosen in submenus.
    connect(this, &QMenu::triggered, this, [this] { refresh(); });
    // The last moment at which the list can be rebuilt before it is seen. If nothing was refreshed
    // since the last time, the entries stay as they are.
    connect(m_moveToMenu, &QMenu::aboutToShow, this, [this] {
        if (m_moveToDirty)
            rebuildMoveTo();
    });
    if (MappingManager::exists())
        connect(MappingManager::instance(), &MappingManager::selectionChanged, this, [this] {
            // A hidden menu can skip the work, as showEvent refreshes it before it appears.
            if (isVisible())
                refresh();
        });
}

OV_ClicMenu::~OV_ClicMenu() = default;

// The canvas becomes the menu's parent and so deletes it; the pointer returned is not the caller's
// to free. The callback given to the canvas brings the main entries and the selection submenu up
// to date.
OV_ClicMenu* OV_ClicMenu::installOn(OV_CanvasDrawWidget* canvas)
{
    auto* menu = new OV_ClicMenu(canvas, canvas->glEvent());
    canvas->setContextMenu(menu, [menu] {
        menu->refresh();
        menu->selectionMenu()->refresh();
    });
    return menu;
}

// Makes an action owned by this menu and connects it to the slot. Without keys it ends there. With
// keys and a canvas it also makes one QShortcut per sequence, owned by the canvas and kept in
// m_shortcuts. The action is not put into a menu here; that is left to the caller.
QAction* OV_ClicMenu::makeEntry(const QString& text, void (OV_ClicMenu::*slot)(), const QList<QKeySequence>& keys,
                                Qt::ShortcutContext scope)
{
    auto* entry = new QAction(text, this);
    // A key held down runs the entry once: holding Ctrl+D makes one duplicate and not a row of
    // them.
    entry->setAutoRepeat(false);
    connect(entry, &QAction::triggered, this, slot);
    if (keys.isEmpty())
        return entry;
    // The entry shows its keys; it is in menus only, so they are not bound
    // through it but through the canvas's own shortcuts below.
    entry->setShortcuts(keys);
    if (!m_canvas)
        return entry;
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, m_canvas, nullptr, nullptr, scope);
        shortcut->setAutoRepeat(false);
        // The entry is the context of the connection, so the shortcut stops calling it once the
        // entry is destroyed.
        connect(shortcut, &QShortcut::activated, entry, [entry] {
            if (entry->isCheckable())
                entry->toggle();
            else
                entry->trigger();
        });
        m_shortcuts.push_back(shortcut);
    }
    return entry;
}

// Searches level by level: the list of menus grows while it is walked, so it is read by index and
// not by iterator. The text must match exactly, with its ampersand and any trailing space, as in
// "&Lock All ". The first match wins, and null means none. Entries of "Move to", "New Group"
// included, are found only after that submenu has been built once.
QAction* OV_ClicMenu::entry(const QString& text) const
{
    std::vector<const QMenu*> menus{this};
    for (std::size_t i = 0; i < menus.size(); ++i)
        for (QAction* action : menus[i]->actions()) {
            if (action->text() == text)
                return action;
            if (action->menu())
                menus.push_back(action->menu());
        }
    return nullptr;
}

// Refreshes before the base class shows the menu, so it is right even when it was not opened
// through the canvas's callback.
void OV_ClicMenu::showEvent(QShowEvent* event)
{
    refresh();
    m_selectionMenu->refresh();
    QMenu::showEvent(event);
}

// Sets the states in one pass over the map and one over the selection. Without a mapping manager
// the entries keep the states they had.
void OV_ClicMenu::refresh()
{
    if (!MappingManager::exists())
        return;
    MappingManager* maps = MappingManager::instance();
    maps->applyToCurrentMapping([&](Mapping& map) {
        const std::list<MappingGeoObject*>& selected = map.selectedMappingGeoObjects();
        const bool any = !selected.empty();
        const bool points = !map.selectedMappingPoints().empty();
        // Taken over the whole map, for the two entries that act on it. With nothing selected and
        // three locked shapes, "Unlock All" shows and "Lock All" does not; with one of them
        // unlocked, both show.
        bool someUnlockedInMap = false, someLockedInMap = false;
        for (const MappingGeoObject* shape : map.mappingGeoObjects()) {
            someUnlockedInMap = someUnlockedInMap || !shape->locked();
            someLockedInMap = someLockedInMap || shape->locked();
        }
        // The entries for the whole map give way to those for the selection as soon as one shape
        // is selected, and an empty map shows neither kind.
        const bool wholeMap = map.mappingGeoObjects().size() > 0 && !any;
        m_selectAllAction->setVisible(wholeMap);
        m_showAllAction->setVisible(wholeMap);
        m_hideAllAction->setVisible(wholeMap);
        m_lockAllAction->setVisible(wholeMap && someUnlockedInMap);
        m_unlockAllAction->setVisible(wholeMap && someLockedInMap);

        // Each flag says that at least one selected shape has the trait, so both flags of a pair
        // can be true. One locked and one unlocked shape make "Lock" and "UnLock" show together.
        bool unlocked = false, locked = false, player = false, notPlayer = false, mask = false, notMask = false;
        bool curve = false;
        int resettable = 0;
        for (const MappingGeoObject* shape : selected) {
            unlocked = unlocked || !shape->locked();
            locked = locked || shape->locked();
            player = player || shape->isPlayer();
            notPlayer = notPlayer || !shape->isPlayer();
            mask = mask || shape->mask();
            notMask = notMask || !shape->mask();
            // Decides whether the reset entry shows, whatever the lock or the sharing of the
            // point. The count below decides whether it can be used, so a locked curve with its
            // own centre shows the entry greyed.
            curve = curve || (shape->isCurve() && shape->hasCustomCenter());
            if (!shape->locked() && hasOwnCentre(*shape))
                ++resettable;
        }
        // The canvas's answer comes first; the event object is asked only when the menu has no
        // canvas.
        const bool editMode = m_canvas ? m_canvas->isEditMode() : m_glEvent->isEditMode();
        m_addShapeMenu->menuAction()->setVisible(!any);
        m_cutAction->setVisible(any);
        // One unlocked shape is enough. A selection that is locked throughout still shows the
        // entry, but greyed.
        m_cutAction->setEnabled(unlocked);
        m_copyAction->setVisible(any);
        m_duplicateAction->setVisible(any);
        m_hideAction->setVisible(any);
        // Buffer 0 is the one that toCut and toCopy fill and toPaste reads, so the paste entries
        // show only once there is something to paste.
        const bool buffer = !maps->copyBuffer(0).blueprints.empty();
        m_pasteAction->setVisible(buffer);
        m_pasteInPlaceAction->setVisible(buffer);
        m_deleteAction->setVisible(any || points);
        m_deleteAction->setEnabled(unlocked);
        m_lockAction->setVisible(unlocked);
        m_unlockAction->setVisible(locked);
        m_arrangeMenu->menuAction()->setVisible(any);
        m_moveToMenu->menuAction()->setVisible(any);
        m_transformMenu->menuAction()->setVisible(any);
        m_symmetryMenu->menuAction()->setVisible(any);
        m_rotationMenu->menuAction()->setVisible(any);
        m_rotationMenu->menuAction()->setEnabled(unlocked);
        m_resetCenterAction->setVisible(curve);
        // Enabled exactly when the reset would change a centre.
        m_resetCenterAction->setEnabled(resettable > 0);
        // Two unlocked curves with centres of their own and a locked third count as 2 and give the
        // plural; a single one, or none, gives the singular.
        m_resetCenterAction->setText(resettable >= 2 ? tr("Reset Centers") : tr("&Reset Center"));
        // Excludes the exit entry, which needs the edit mode on. A selection of players alone
        // offers no editing.
        m_editAction->setVisible(any && !editMode && notPlayer);
        m_editAction->setEnabled(unlocked);
        m_exitEditAction->setVisible(editMode);
        m_displayModeMenu->menuAction()->setVisible(player);
        // A mask selected with a plain shape shows both entries; a selection of players alone
        // shows neither.
        m_makeMaskAction->setVisible(notMask && notPlayer);
        m_unmaskAction->setVisible(mask && notPlayer);
    });
    // Its entries are widgets, costly to make: made again when it shows.
    m_moveToDirty = true;
    // A submenu already on screen sends no further aboutToShow, so it has to be rebuilt at once.
    if (m_moveToMenu->isVisible())
        rebuildMoveTo();
}

// Lists the groups the selection can move to and remakes the entries only if that list differs
// from the one shown. The comparison uses the id, name and colour of each group in their order, so
// a renamed or recoloured group also leads to a rebuild.
void OV_ClicMenu::rebuildMoveTo()
{
    m_moveToDirty = false;
    // Filled with plain values while the sequence is at hand, so the entries made further down
    // need no pointer into it.
    std::vector<ListedGroup> listed;
    if (SequenceManager::exists())
        SequenceManager::instance()->applyOnEditedSequence([&listed](SequenceBackend& sequence) {
            const OV_GroupContent* current = sequence.currentGroupContent();
            // The current group is a useful target only if a selected object lies outside it. With
            // group 2 current and a selection wholly in group 2, it is left out; one selected
            // object in group 5 brings it back. Without a current group nothing is left out.
            bool elsewhere = false;
            if (current)
                for (const AbstractGroupObject* object : sequence.selectedObjects())
                    elsewhere = elsewhere || object->groupID != current->groupId;
            for (const OV_GroupContent* group : sequence.groupContents()) {
                if (group == current && !elsewhere)
                    continue;
                const GroupBackend* backend = group->groupBackend();
                listed.push_back({int(group->groupId), backend->name(), backend->color().rgba()});
            }
        });
    // The flag is needed for the first call: an empty new list equals the still empty stored one,
    // and without it "New Group" would not be added.
    if (m_moveToBuilt && listed == m_moveToListed)
        return;
    // actions() returns a list of its own, so entries can be removed from the menu during the
    // loop.
    for (QAction* action : m_moveToMenu->actions()) {
        m_moveToMenu->removeAction(action);
        // Tells the disposable entries from the lasting one: the separator and the group entries
        // have the submenu as parent and are deleted, while "New Group" belongs to the outer menu
        // and is only taken out.
        if (action->parent() == m_moveToMenu)
            delete action;
    }
    m_moveToMenu->addAction(m_newGroupAction);
    m_moveToMenu->addSeparator();
    // The submenu must be the parent of these entries, since the loop above deletes by parent on
    // the next rebuild.
    for (const ListedGroup& group : listed)
        m_moveToMenu->addAction(
            new MoveToGroupQWidgetAction(group.name, QColor::fromRgba(group.color), group.id, m_moveToMenu));
    m_moveToListed = std::move(listed);
    m_moveToBuilt = true;
}

// Places a new shape at the menu's point. The callers pass kind 0 with a corner count for the
// straight-sided shapes, and kind 1 (circle) or 3 (player) with 0 corners. The callback ignores
// the new shape's id, as nothing here follows up on it.
void OV_ClicMenu::createShape(quint8 kind, int corners)
{
    m_glEvent->createShapeAt(kind, menuPoint(m_canvas), corners, [](MappingGeoObjectID) {});
}

// Does the same as choosing a group's entry in "Move to", for callers that have the id.
void OV_ClicMenu::toGroup(int idGroup)
{
    if (LayersPanelLink* c = layers())
        c->moveSelectionToGroup(uint(idGroup));
}
void OV_ClicMenu::toAddToNewGroup()
{
    if (LayersPanelLink* c = layers())
        c->addNewGroup();
}
void OV_ClicMenu::toLock() { m_glEvent->lockSelection(); }
void OV_ClicMenu::toUnlock() { m_glEvent->unlockSelection(); }
void OV_ClicMenu::toLockAll() { m_glEvent->setAllLocked(true); }
void OV_ClicMenu::toUnlockAll() { m_glEvent->setAllLocked(false); }
void OV_ClicMenu::toCut()
{
    // The copy must come first: after the deletion there is no selection left to copy.
    m_glEvent->copySelection(0);
    m_glEvent->deleteSelection();
}
void OV_ClicMenu::toCopy() { m_glEvent->copySelection(0); }
// Reads the buffer that toCopy fills and takes the place from menuPoint, so a key pastes at the
// pointer and a click where the menu was opened.
void OV_ClicMenu::toPaste() { m_glEvent->pasteAt(0, menuPoint(m_canvas)); }
void OV_ClicMenu::toPasteInPlace() { m_glEvent->pasteInPlace(); }
void OV_ClicMenu::toDelete() { m_glEvent->deleteSelection(); }
// Passes the same point as pasting does, but leaves the copy buffer out of the call.
void OV_ClicMenu::toDuplicate() { m_glEvent->duplicateSelection(menuPoint(m_canvas)); }
void OV_ClicMenu::toResetCenter() { m_glEvent->resetSelectionCentres(); }
void OV_ClicMenu::toMakeMask()
{
    if (LayersPanelLink* c = layers())
        c->useSelectionAsMask();
}
void OV_ClicMenu::toUnmask()
{
    if (LayersPanelLink* c = layers())
        c->useSelectionAsShape();
}
void OV_ClicMenu::toSelectAll() { m_glEvent->setAllSelected(true); }
// Goes through the layers panel because it covers the objects of all groups, whereas hiding the
// selection below is left to the event object.
void OV_ClicMenu::toShowAll()
{
    if (LayersPanelLink* c = layers())
        c->showAllObjectsOfAllGroups();
}
void OV_ClicMenu::toHideAll()
{
    if (LayersPanelLink* c = layers())
        c->hideAllObjectsOfAllGroups();
}
void OV_ClicMenu::toHideSelection() { m_glEvent->hideSelection(); }
void OV_ClicMenu::toMoveForward()
{
    if (LayersPanelLink* c = layers())
        c->moveSelectionForward();
}
void OV_ClicMenu::toMoveBackward()
{
    if (LayersPanelLink* c = layers())
        c->moveSelectionBackward();
}
void OV_ClicMenu::toMoveToFront()
{
    if (LayersPanelLink* c = layers())
        c->moveSelectionToFront();
}
void OV_ClicMenu::toMoveToBack()
{
    if (LayersPanelLink* c = layers())
        c->moveSelectionToBack();
}
void OV_ClicMenu::toEditMode() { m_glEvent->setEditMode(true, false); }
void OV_ClicMenu::toQuitEditMode() { m_glEvent->setEditMode(false, false); }
// Passes true for clipped; the unclipped counterpart makes the same call with false.
void OV_ClicMenu::toSelectedPlayerClipped()
{
    if (LayersPanelLink* c = layers())
        c->changeClipModeForSelectedPlayers(true);
}
void OV_ClicMenu::toSelectedPlayerUnclipped()
{
    if (LayersPanelLink* c = layers())
        c->changeClipModeForSelectedPlayers(false);
}
// From here on each slot fixes the arguments of createShape: a triangle is kind 0 with 3 corners,
// a square the same kind with 4. One slot per shape is needed because makeEntry takes member
// functions without parameters.
void OV_ClicMenu::createTriangle() { createShape(0, 3); }
void OV_ClicMenu::createSquare() { createShape(0, 4); }
void OV_ClicMenu::createCircle() { createShape(1, 0); }
void OV_ClicMenu::createPlayer() { createShape(3, 0); }
void OV_ClicMenu::createPolygons5sides() { createShape(0, 5); }
void OV_ClicMenu::createPolygons6sides() { createShape(0, 6); }
void OV_ClicMenu::createPolygons7sides() { createShape(0, 7); }
void OV_ClicMenu::createPolygons8sides() { createShape(0, 8); }
void OV_ClicMenu::createPolygons9sides() { createShape(0, 9); }
void OV_ClicMenu::createPolygons10sides() { createShape(0, 10); }
