#pragma once

// Puts the Group Effects panel into the main window: a scrolled area among
// the right-side panels, shown and hidden by the checkable "Effects" button
// of the right dock, and the hooks through which the groups' undoable effect
// edits read and show the panel's focused category. The panel is built by
// buildPanel, or when first needed (the button, a request to show a
// category).

#include "app/Effects/effectspanel.h"

#include <QPointer>
#include <QScrollArea>

class QAbstractButton;

namespace OV2 {

class ProjectManager;

class EffectsPanelArea : public QScrollArea
{
    Q_OBJECT
public:
    EffectsPanelArea(QWidget* parent, ProjectManager* projects);

    // The panel, built on the first call.
    EffectsPanel* buildPanel();
    // The panel if it was built, else null.
    EffectsPanel* panel() const { return m_panel.data(); }

private:
    ProjectManager* m_projects = nullptr;
    QPointer<EffectsPanel> m_panel;
};

// The area, hidden; button's toggled signal shows and hides it.
EffectsPanelArea* createEffectsPanelArea(QWidget* parent, QAbstractButton* button, ProjectManager* projects);

} // namespace OV2
