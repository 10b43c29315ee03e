#pragma once

// The canvas's right-click menu: shape creation, selection, clipboard,
// deletion, visibility, locks, symmetry and edit mode, each calling the
// canvas interaction's command. Its keys are installed on the canvas, so
// they work while the canvas has the focus whether or not the menu is open.

#include "src/core/base/coordinates.h"

#include <QMenu>

class OV_CanvasDrawWidget;
class OV_GLEvent;

class OV_ClicMenu : public QMenu
{
    Q_OBJECT

public:
    OV_ClicMenu(OV_CanvasDrawWidget* canvas, OV_GLEvent* glEvent);

    // Shows the menu at the global position for the canvas position of the
    // click that opened it.
    void openAt(const QPoint& globalPosition, OV2::Coordinates canvasPosition);
    // Enables the entries for the current map's selection.
    void refresh();
    OV2::Coordinates clickPosition() const { return m_clickPosition; }

public slots:
    void createTriangle();
    void createSquare();
    void createCircle();
    void createPlayer();
    void createPolygons(int sides);
    void toSelectAll();
    void toCut();
    void toCopy();
    void toPaste();
    void toPasteInPlace();
    void toDuplicate();
    void toDelete();
    void toHideSelection();
    void toLock();
    void toUnlock();
    void toLockAll();
    void toUnlockAll();
    void toEditMode();
    void toQuitEditMode();
    void toSymmetry(int direction);
    void toResetCenters();

private:
    QAction* addEntry(QMenu* menu, const QString& text, const QList<QKeySequence>& keys, Qt::ShortcutContext scope,
                      void (OV_ClicMenu::*slot)());
    // The pointer's canvas position when a key, not the menu, runs a command.
    OV2::Coordinates commandPosition() const;

    OV_CanvasDrawWidget* m_canvas = nullptr;
    OV_GLEvent* m_glEvent = nullptr;
    OV2::Coordinates m_clickPosition{0.0f, 0.0f};
    QAction* m_editEntry = nullptr;
    QAction* m_exitEditEntry = nullptr;
    QList<QAction*> m_selectionEntries;
};
