#pragma once

// Puts the Group Effects panel into the main window: a right dock holding
// the panel, shown and hidden by the checkable "Effects" button in the menu
// bar's right corner, and the hooks through which the groups' undoable effect edits
// read and show the panel's focused category. The panel is built by
// buildPanel, or when first needed (the button, a request to show a
// category).

#include "app/Effects/effectspanel.h"

#include <QDockWidget>
#include <QPointer>

class QMainWindow;
class QScrollArea;

namespace OV2 {

class ProjectManager;

class EffectsPanelDock : public QDockWidget
{
    Q_OBJECT
public:
    EffectsPanelDock(QMainWindow& window, ProjectManager* projects);

    // The panel, built on the first call.
    EffectsPanel* buildPanel();
    // The panel if it was built, else null.
    EffectsPanel* panel() const { return m_panel.data(); }

private:
    QScrollArea* m_scroll = nullptr;
    ProjectManager* m_projects = nullptr;
    QPointer<EffectsPanel> m_panel;
};

EffectsPanelDock* createEffectsPanelDock(QMainWindow& window, ProjectManager* projects);

} // namespace OV2
