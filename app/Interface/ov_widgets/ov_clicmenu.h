#pragma once

// The canvas's right-click menu: adds shapes and players at the clicked
// point, works the clipboard, deletes, hides, shows and locks shapes,
// changes their order, moves them to another group, rotates and mirrors
// them, resets their centres, enters and leaves the edit mode, sets the
// display mode of players and turns shapes into masks and back. Each entry
// calls a command of the canvas interaction or of the layers controller; the
// menu keeps no document state.
//
// Before it shows, after an entry ran, and while it is open whenever a
// selection changes, it shows and enables its entries for the selection of
// the edited map. Most entries have keys, installed on the canvas as
// shortcuts of their own: they act while the menu is closed, whatever the
// entries show, and every key is bound once.

#include <QMenu>

#include <vector>

class OV_CanvasDrawWidget;
class OV_GLEvent;
class QShortcut;
class RotationMenu;

namespace OV2 {
class SelectionMenu;
class SymmetryMenu;
} // namespace OV2

class OV_ClicMenu : public QMenu
{
    Q_OBJECT

public:
    OV_ClicMenu(QWidget* parent, OV_GLEvent* glEvent);
    ~OV_ClicMenu() override;

    // Makes the canvas's menu and hands it to the canvas, which fills its
    // entries for the selection before it places it at the cursor.
    static OV_ClicMenu* installOn(OV_CanvasDrawWidget* canvas);

    // The entries for the current selection of the edited map; "Move to" is
    // filled again when it shows (at once while it is open).
    void refresh();
    // "Move to" filled again from the edited sequence.
    void rebuildMoveTo();
    // The keys installed on the canvas, one shortcut each.
    const std::vector<QShortcut*>& canvasShortcuts() const { return m_shortcuts; }
    // The entry of that text (as written, with its "&"), in this menu or
    // one of its sub-menus; null when none.
    QAction* entry(const QString& text) const;
    QMenu* moveToMenu() const { return m_moveToMenu; }
    OV2::SelectionMenu* selectionMenu() const { return m_selectionMenu; }
    OV2::SymmetryMenu* symmetryMenu() const { return m_symmetryMenu; }
    RotationMenu* rotationMenu() const { return m_rotationMenu; }

public slots:
    void toGroup(int idGroup);
    void toAddToNewGroup();
    void toLock();
    void toUnlock();
    void toLockAll();
    void toUnlockAll();
    void toCut();
    void toCopy();
    void toPaste();
    void toPasteInPlace();
    void toDelete();
    void toDuplicate();
    void toResetCenter();
    void toMakeMask();
    void toUnmask();
    void toSelectAll();
    void toShowAll();
    void toHideAll();
    void toHideSelection();
    void toMoveForward();
    void toMoveBackward();
    void toMoveToFront();
    void toMoveToBack();
    void toEditMode();
    void toQuitEditMode();
    void toSelectedPlayerClipped();
    void toSelectedPlayerUnclipped();
    void createTriangle();
    void createSquare();
    void createCircle();
    void createPlayer();
    void createPolygons5sides();
    void createPolygons6sides();
    void createPolygons7sides();
    void createPolygons8sides();
    void createPolygons9sides();
    void createPolygons10sides();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // An entry calling slot, with its keys installed on the canvas in scope.
    QAction* makeEntry(const QString& text, void (OV_ClicMenu::*slot)(), const QList<QKeySequence>& keys = {},
                       Qt::ShortcutContext scope = Qt::WidgetShortcut);
    void createShape(quint8 kind, int corners);

    OV_CanvasDrawWidget* m_canvas = nullptr;
    OV_GLEvent* m_glEvent = nullptr;
    QMenu* m_moveToMenu = nullptr;
    QMenu* m_displayModeMenu = nullptr;
    QMenu* m_addShapeMenu = nullptr;
    QMenu* m_polygonsMenu = nullptr;
    QMenu* m_arrangeMenu = nullptr;
    QMenu* m_transformMenu = nullptr;
    RotationMenu* m_rotationMenu = nullptr;
    OV2::SymmetryMenu* m_symmetryMenu = nullptr;
    OV2::SelectionMenu* m_selectionMenu = nullptr;
    QAction* m_lockAction = nullptr;
    QAction* m_unlockAction = nullptr;
    QAction* m_lockAllAction = nullptr;
    QAction* m_unlockAllAction = nullptr;
    QAction* m_cutAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_pasteInPlaceAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_duplicateAction = nullptr;
    QAction* m_resetCenterAction = nullptr;
    QAction* m_makeMaskAction = nullptr;
    QAction* m_unmaskAction = nullptr;
    QAction* m_selectAllAction = nullptr;
    QAction* m_hideAction = nullptr;
    QAction* m_hideAllAction = nullptr;
    QAction* m_showAllAction = nullptr;
    QAction* m_moveBackwardAction = nullptr;
    QAction* m_moveForwardAction = nullptr;
    QAction* m_moveToFrontAction = nullptr;
    QAction* m_moveToBackAction = nullptr;
    QAction* m_newGroupAction = nullptr;
    QAction* m_editAction = nullptr;
    QAction* m_exitEditAction = nullptr;
    std::vector<QShortcut*> m_shortcuts;
    bool m_moveToDirty = true;
    // What the "Move to" list shows, in order: a rebuild that would list the
    // same groups keeps the entries (and their widgets) it has.
    struct ListedGroup
    {
        int id;
        QString name;
        QRgb color;
        bool operator==(const ListedGroup& o) const { return id == o.id && name == o.name && color == o.color; }
    };
    std::vector<ListedGroup> m_moveToListed;
    bool m_moveToBuilt = false;
};
