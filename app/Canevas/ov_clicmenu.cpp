/*
 * Builds the canvas's context menu and turns its entries into calls on the event object. The
 * constructor creates the actions once and registers many of them on the canvas as well, so their
 * keys work without the menu. To show it, openAt stores the clicked canvas position, refreshes
 * which entries are enabled or visible, then pops the menu up. Commands that place something get
 * their position from commandPosition; the others act on the selection, on everything or on the
 * edit mode.
 */
#include "app/Canevas/ov_clicmenu.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_glevent.h"
#include "app/Canevas/selectionmenu.h"
#include "src/geometry/maps/mappingmanager.h"

using namespace OV2;

// The canvas is the Qt parent, so it deletes this menu. It must not be null, since the entries are
// added to it here; the event object is only stored and must outlive any command.
OV_ClicMenu::OV_ClicMenu(OV_CanvasDrawWidget* canvas, OV_GLEvent* glEvent)
    : QMenu(canvas)
    , m_canvas(canvas)
    , m_glEvent(glEvent)
{
    setStyleSheet(SelectionMenu::styleSheetText);
    // A key with the first scope fires only while the canvas itself has the focus; with the
    // second, also while one of its child widgets has it.
    const auto focus = Qt::WidgetShortcut;
    const auto children = Qt::WidgetWithChildrenShortcut;
    QMenu* add = addMenu(QStringLiteral("Add Shape"));
    addEntry(add, QStringLiteral("Triangle"), {QKeySequence(Qt::SHIFT + Qt::Key_T)}, focus, &OV_ClicMenu::createTriangle);
    addEntry(add, QStringLiteral("Square"), {QKeySequence(Qt::SHIFT + Qt::Key_R)}, focus, &OV_ClicMenu::createSquare);
    addEntry(add, QStringLiteral("Circle"), {QKeySequence(Qt::SHIFT + Qt::Key_O)}, focus, &OV_ClicMenu::createCircle);
    QMenu* polygons = add->addMenu(QStringLiteral("Polygons"));
    // Six entries, 5 to 10 sides; 3 and 4 are the Triangle and Square above. The lambda copies the
    // side count because the loop variable is gone by the time an entry is clicked.
    for (int sides = 5; sides <= 10; ++sides)
        connect(polygons->addAction(QStringLiteral("%1 sides").arg(sides)), &QAction::triggered, this,
                [this, sides] { createPolygons(sides); });
    add->addSeparator();
    addEntry(add, QStringLiteral("Player"), {QKeySequence(Qt::SHIFT + Qt::Key_P)}, focus, &OV_ClicMenu::createPlayer);
    addSeparator();
    addEntry(this, QStringLiteral("&Select All"), QKeySequence::keyBindings(QKeySequence::SelectAll), children,
             &OV_ClicMenu::toSelectAll);
    addSeparator();
    // Entries gathered in this list need a selection, and refresh greys them when there is none. A
    // new command that works on the selection belongs here too; pasting, selecting all and the
    // "All" entries stay out, as they can run with nothing selected.
    m_selectionEntries << addEntry(this, QStringLiteral("&Cut"), QKeySequence::keyBindings(QKeySequence::Cut), focus,
                                   &OV_ClicMenu::toCut);
    m_selectionEntries << addEntry(this, QStringLiteral("&Copy"), QKeySequence::keyBindings(QKeySequence::Copy), focus,
                                   &OV_ClicMenu::toCopy);
    addEntry(this, QStringLiteral("&Paste Here"), QKeySequence::keyBindings(QKeySequence::Paste), children,
             &OV_ClicMenu::toPaste);
    addEntry(this, QStringLiteral("&Paste in Place"), {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_V)}, children,
             &OV_ClicMenu::toPasteInPlace);
    m_selectionEntries << addEntry(this, QStringLiteral("&Duplicate"), {QKeySequence(Qt::CTRL + Qt::Key_D)}, focus,
                                   &OV_ClicMenu::toDuplicate);
    addSeparator();
    QList<QKeySequence> deleteKeys = QKeySequence::keyBindings(QKeySequence::Delete);
    // The platform's delete keys include Emacs's Ctrl+D under X11: two
    // entries on one key make the key ambiguous, and neither would run.
    deleteKeys.removeAll(QKeySequence(Qt::CTRL + Qt::Key_D));
    deleteKeys << QKeySequence(Qt::Key_Backspace);
    m_selectionEntries << addEntry(this, QStringLiteral("&Delete"), deleteKeys, focus, &OV_ClicMenu::toDelete);
    addSeparator();
    m_selectionEntries << addEntry(this, QStringLiteral("&Hide"), {QKeySequence(Qt::CTRL + Qt::Key_H)}, focus,
                                   &OV_ClicMenu::toHideSelection);
    m_selectionEntries << addEntry(this, QStringLiteral("&Lock"), {QKeySequence(Qt::CTRL + Qt::Key_L)}, focus,
                                   &OV_ClicMenu::toLock);
    m_selectionEntries << addEntry(this, QStringLiteral("&UnLock"), {QKeySequence(Qt::CTRL + Qt::Key_U)}, focus,
                                   &OV_ClicMenu::toUnlock);
    addEntry(this, QStringLiteral("&Lock All "), {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_L)}, children,
             &OV_ClicMenu::toLockAll);
    addEntry(this, QStringLiteral("&Unlock All"), {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_U)}, children,
             &OV_ClicMenu::toUnlockAll);
    addSeparator();
    QMenu* transform = addMenu(QStringLiteral("&Transform"));
    QMenu* symmetry = transform->addMenu(QStringLiteral("Symmetry"));
    const struct
    {
        const char* text;
        int key;
        // Counts clockwise from up: 0 up, 1 right, 2 down, 3 left.
        int direction;
    } mirrors[] = {{"Mirror Up", Qt::Key_Up, 0},
                   {"Mirror Down", Qt::Key_Down, 2},
                   {"Mirror Left", Qt::Key_Left, 3},
                   {"Mirror Right", Qt::Key_Right, 1}};
    // Done by hand instead of through addEntry, whose slots take no argument, while toSymmetry
    // needs the direction. These keys have window scope, so they also fire when another widget of
    // the same window has the focus.
    for (const auto& m : mirrors) {
        QAction* entry = symmetry->addAction(QString::fromLatin1(m.text));
        entry->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + m.key));
        entry->setShortcutContext(Qt::WindowShortcut);
        m_canvas->addAction(entry);
        const int direction = m.direction;
        connect(entry, &QAction::triggered, this, [this, direction] { toSymmetry(direction); });
        m_selectionEntries << entry;
    }
    m_selectionEntries << transform->addAction(QStringLiteral("Reset &Centers"), this, &OV_ClicMenu::toResetCenters);
    transform->addSeparator();
    m_editEntry = transform->addAction(QStringLiteral("&Edit"), this, &OV_ClicMenu::toEditMode);
    m_editEntry->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_E));
    m_editEntry->setShortcutContext(Qt::WidgetShortcut);
    m_exitEditEntry = transform->addAction(QStringLiteral("&Exit Edit"), this, &OV_ClicMenu::toQuitEditMode);
    m_exitEditEntry->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_E));
    m_exitEditEntry->setShortcutContext(Qt::WidgetShortcut);
    // A disabled entry's key does nothing: greyed only while the menu shows,
    // so that the keys act on whatever is selected when they are pressed.
    connect(this, &QMenu::aboutToHide, this, [this] {
        for (QAction* entry : m_selectionEntries)
            entry->setEnabled(true);
    });
}

// Creates an action in the given menu, connects it to a member function without arguments and
// returns it, so that the caller can add it to the selection entries. The key list may hold
// several sequences, and each one triggers the action.
QAction* OV_ClicMenu::addEntry(QMenu* menu, const QString& text, const QList<QKeySequence>& keys,
                               Qt::ShortcutContext scope, void (OV_ClicMenu::*slot)())
{
    QAction* entry = menu->addAction(text);
    entry->setShortcuts(keys);
    entry->setShortcutContext(scope);
    // The canvas holds the keys, so they work with the menu closed.
    m_canvas->addAction(entry);
    connect(entry, &QAction::triggered, this, slot);
    return entry;
}

// While the menu is visible this is the position stored by openAt, because the pointer has since
// moved onto an entry. Otherwise it is the pointer's present position, converted from widget to
// canvas coordinates.
Coordinates OV_ClicMenu::commandPosition() const
{
    return isVisible() ? m_clickPosition : m_canvas->widgetToCanvas(m_canvas->mousePosition());
}

// The position and the entry states are set before popup, which returns at once without waiting
// for a choice; the commands run later from the event loop.
void OV_ClicMenu::openAt(const QPoint& globalPosition, Coordinates canvasPosition)
{
    m_clickPosition = canvasPosition;
    refresh();
    popup(globalPosition);
}

void OV_ClicMenu::refresh()
{
    // Stays false when there is no mapping manager, which greys the selection entries. One
    // selected object or one selected point is enough to enable them all.
    bool anySelected = false;
    if (MappingManager::exists())
        MappingManager::instance()->applyToCurrentMapping(
            [&](Mapping& map) { anySelected = !map.selectedMappingGeoObjects().empty() || !map.selectedMappingPoints().empty(); });
    for (QAction* entry : m_selectionEntries)
        entry->setEnabled(anySelected);
    // Exactly one of the two shows: Edit outside edit mode, Exit Edit within it.
    m_editEntry->setVisible(!m_canvas->isEditMode());
    m_exitEditEntry->setVisible(m_canvas->isEditMode());
}

// Triangle, square and polygons share the first argument 0 and differ only in the third, the
// number of sides: 3, 4, or 5 to 10 from the submenu. Circle and player are told apart by their
// first argument, 1 and 3, and both pass 4.
void OV_ClicMenu::createTriangle() { m_glEvent->createShapeAt(0, commandPosition(), 3, {}); }
void OV_ClicMenu::createSquare() { m_glEvent->createShapeAt(0, commandPosition(), 4, {}); }
void OV_ClicMenu::createCircle() { m_glEvent->createShapeAt(1, commandPosition(), 4, {}); }
void OV_ClicMenu::createPlayer() { m_glEvent->createShapeAt(3, commandPosition(), 4, {}); }
void OV_ClicMenu::createPolygons(int sides) { m_glEvent->createShapeAt(0, commandPosition(), sides, {}); }
void OV_ClicMenu::toSelectAll() { m_glEvent->setAllSelected(true); }
void OV_ClicMenu::toCut()
{
    // The copy has to come first, while the selected items still exist.
    m_glEvent->copySelection(0);
    m_glEvent->deleteSelection();
}
void OV_ClicMenu::toCopy() { m_glEvent->copySelection(0); }
// Needs a target position, unlike toPasteInPlace, which passes none.
void OV_ClicMenu::toPaste() { m_glEvent->pasteAt(0, commandPosition()); }
void OV_ClicMenu::toPasteInPlace() { m_glEvent->pasteInPlace(); }
void OV_ClicMenu::toDuplicate() { m_glEvent->duplicateSelection(commandPosition()); }
void OV_ClicMenu::toDelete() { m_glEvent->deleteSelection(); }
void OV_ClicMenu::toHideSelection() { m_glEvent->hideSelection(); }
void OV_ClicMenu::toLock() { m_glEvent->lockSelection(); }
void OV_ClicMenu::toUnlock() { m_glEvent->unlockSelection(); }
// Locking and unlocking everything is one call with a flag, and takes no account of the selection.
void OV_ClicMenu::toLockAll() { m_glEvent->setAllLocked(true); }
void OV_ClicMenu::toUnlockAll() { m_glEvent->setAllLocked(false); }
void OV_ClicMenu::toEditMode() { m_glEvent->setEditMode(true, false); }
void OV_ClicMenu::toQuitEditMode() { m_glEvent->setEditMode(false, false); }
void OV_ClicMenu::toResetCenters() { m_glEvent->resetSelectionCentres(); }
void OV_ClicMenu::toSymmetry(int direction) { m_glEvent->applySymmetry(direction); }
