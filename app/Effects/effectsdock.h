#pragma once

// Puts the Group Effects panel into the main window: a scrolled area among
// the right-side panels, shown and hidden by the checkable "Effects" button
// of the right dock, and the hooks through which the groups' undoable effect
// edits read and show the panel's focused category. The panel is built by
// buildPanel, or when first needed (the button, a request to show a
// category), or a part per turn of the event loop from buildInSteps on:
// built in one go it holds the GUI thread for about half a second.

#include "app/Effects/effectspanel.h"

#include <QPointer>
#include <QScrollArea>
#include <QTimer>

class QAbstractButton;

namespace OV2 {

class EffectsPanelArea : public QScrollArea
{
    Q_OBJECT
public:
    EffectsPanelArea(QWidget* parent, FollowProjectLoads followLoads);

    // The panel, built on the first call (what steps are left run now).
    EffectsPanel* buildPanel();
    // The panel's header and category rows, which set its width, made now;
    // its pages wait for buildInSteps or buildPanel. Nothing once begun.
    void beginPanel();
    // Builds what is left of the panel one step per turn of the event loop
    // (each step one part of a page), beginning it first when needed; then,
    // while the panel is hidden, its outline page, a part per turn.
    void buildInSteps();
    // The panel once it is whole, else null.
    EffectsPanel* panel() const { return m_panel.data(); }

signals:
    // The panel is whole.
    void panelBuilt();

private:
    void runStep();
    // At least as wide as the panel needs.
    void fitPanelWidth(const EffectsPanel& panel);
    // The whole panel into the area.
    void finishPanel();

    FollowProjectLoads m_followLoads;
    QPointer<EffectsPanel> m_panel;
    // The panel while its steps run.
    QPointer<EffectsPanel> m_building;
    BuildSteps m_steps;
    QTimer* m_stepTimer = nullptr;
};

// The area, hidden; button's toggled signal shows and hides it.
EffectsPanelArea* createEffectsPanelArea(QWidget* parent, QAbstractButton* button, FollowProjectLoads followLoads);

} // namespace OV2
