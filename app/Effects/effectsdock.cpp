#include "app/Effects/effectsdock.h"

#include "app/Effects/effectspanel.h"
#include "app/Groups/groupcontent.h"

#include <QAbstractButton>

#include <algorithm>

namespace OV2 {

EffectsPanelArea::EffectsPanelArea(QWidget* parent, FollowProjectLoads followLoads)
    : QScrollArea(parent), m_followLoads(std::move(followLoads))
{
    // Scrolled, so that the panel never sets the window's smallest height.
    setObjectName(QStringLiteral("effectsScroll"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The right side may be wider than the panel (the sources or the master
    // shaders set its width): what the panel leaves shows the panel's own
    // ground, not the scroll area's light one. The rules name the area and
    // its viewport only; the panel's widgets keep theirs.
    setStyleSheet(QStringLiteral("#effectsScroll, #effectsScroll > QWidget#qt_scrollarea_viewport"
                                 " { background-color: #343434; }"));
    // A zero timer fires once per turn of the event loop, after the input
    // and the paints that came meanwhile.
    m_stepTimer = new QTimer(this);
    m_stepTimer->setSingleShot(true);
    m_stepTimer->setInterval(0);
    connect(m_stepTimer, &QTimer::timeout, this, &EffectsPanelArea::runStep);
}

void EffectsPanelArea::beginPanel()
{
    if (m_panel || m_building)
        return;
    // Made in its final place: moving a finished tree of this size into the
    // scroll area would restyle every widget of it.
    m_building = new EffectsPanel(viewport(), m_followLoads, &m_steps);
    fitPanelWidth(*m_building);
}

void EffectsPanelArea::fitPanelWidth(const EffectsPanel& panel)
{
    // Never narrower than the place the window gave the right side's panels.
    setMinimumWidth(std::max(minimumWidth(), panel.minimumWidth() + 8));
}

void EffectsPanelArea::buildInSteps()
{
    if (m_panel)
        return;
    beginPanel();
    m_stepTimer->start();
}

void EffectsPanelArea::runStep()
{
    // Whole and still hidden, the panel makes the page its first show
    // shows, a part per turn.
    if (m_panel) {
        if (m_panel->makeOutlinePagePart())
            m_stepTimer->start();
        return;
    }
    if (!m_building)
        return;
    runNextBuildStep(m_steps);
    if (m_steps.empty())
        finishPanel();
    m_stepTimer->start();
}

EffectsPanel* EffectsPanelArea::buildPanel()
{
    if (m_panel)
        return m_panel;
    beginPanel();
    m_stepTimer->stop();
    runBuildSteps(m_steps);
    finishPanel();
    return m_panel;
}

void EffectsPanelArea::finishPanel()
{
    m_panel = m_building;
    m_building = nullptr;
    if (!m_panel)
        return;
    setWidget(m_panel);
    fitPanelWidth(*m_panel);
    emit panelBuilt();
}

EffectsPanelArea* createEffectsPanelArea(QWidget* parent, QAbstractButton* button, FollowProjectLoads followLoads)
{
    auto* area = new EffectsPanelArea(parent, std::move(followLoads));
    // Shown by its button only: the right side shows one panel at a time.
    area->hide();
    if (button)
        QObject::connect(button, &QAbstractButton::toggled, area, [area](bool on) {
            if (on)
                area->buildPanel();
            area->setVisible(on);
        });

    OV_GroupContent::EffectsPanelAccess access = OV_GroupContent::effectsPanelAccess();
    QPointer<EffectsPanelArea> guarded(area);
    access.shownCategory = [guarded] {
        EffectsPanel* panel = guarded ? guarded->panel() : nullptr;
        return panel ? int(panel->focusedEffectType()) : 0;
    };
    access.isVisible = [guarded] {
        EffectsPanel* panel = guarded ? guarded->panel() : nullptr;
        return panel && panel->isVisible();
    };
    access.switchToCategory = [guarded](int category) {
        if (guarded)
            guarded->buildPanel()->showEffectCategory(EffectType(category));
    };
    OV_GroupContent::setEffectsPanelAccess(std::move(access));
    return area;
}

} // namespace OV2
