#include "app/Effects/effectsdock.h"

#include "app/Effects/effectspanel.h"
#include "app/Groups/groupcontent.h"

#include <QAbstractButton>

namespace OV2 {

EffectsPanelArea::EffectsPanelArea(QWidget* parent, ProjectManager* projects)
    : QScrollArea(parent), m_projects(projects)
{
    // Scrolled, so that the panel never sets the window's smallest height.
    setObjectName(QStringLiteral("effectsScroll"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

EffectsPanel* EffectsPanelArea::buildPanel()
{
    if (m_panel)
        return m_panel;
    // Made in its final place: moving a finished tree of this size into the
    // scroll area would restyle every widget of it.
    m_panel = new EffectsPanel(viewport(), m_projects);
    setWidget(m_panel);
    setMinimumWidth(m_panel->minimumWidth() + 8);
    return m_panel;
}

EffectsPanelArea* createEffectsPanelArea(QWidget* parent, QAbstractButton* button, ProjectManager* projects)
{
    auto* area = new EffectsPanelArea(parent, projects);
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
    access.showEffectCategory = [guarded](int category) {
        if (guarded)
            guarded->buildPanel()->showEffectCategory(EffectType(category));
    };
    OV_GroupContent::setEffectsPanelAccess(std::move(access));
    return area;
}

} // namespace OV2
