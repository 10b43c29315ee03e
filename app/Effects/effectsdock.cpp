#include "app/Effects/effectsdock.h"

#include "app/Effects/effectspanel.h"
#include "app/Groups/groupcontent.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace OV2 {

EffectsPanelDock::EffectsPanelDock(QMainWindow& window, ProjectManager* projects)
    : QDockWidget(QObject::tr("Group Effects"), &window), m_projects(projects)
{
    setObjectName(QStringLiteral("effectsDock"));
    // Scrolled, so that the panel never sets the window's smallest height.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("effectsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_scroll);
}

EffectsPanel* EffectsPanelDock::buildPanel()
{
    if (m_panel)
        return m_panel;
    // Made in its final place: moving a finished tree of this size into the
    // scroll area would restyle every widget of it.
    m_panel = new EffectsPanel(m_scroll->viewport(), m_projects);
    m_scroll->setWidget(m_panel);
    m_scroll->setMinimumWidth(m_panel->minimumWidth() + 8);
    return m_panel;
}

EffectsPanelDock* createEffectsPanelDock(QMainWindow& window, ProjectManager* projects)
{
    auto* dock = new EffectsPanelDock(window, projects);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    // Shown by its button: the sources and master shaders keep the right
    // side until the operator asks for the effects.
    dock->hide();

    // In the menu bar's right corner, above the right docks, so that it
    // takes no room from them.
    const int barHeight = window.menuBar()->sizeHint().height();
    auto* button = new QPushButton(QObject::tr("Effects"), window.menuBar());
    // As high as the bar's own entries: the bar keeps its height.
    button->setFixedHeight(std::max(12, barHeight - 2));
    button->setObjectName(QStringLiteral("Effects"));
    button->setCheckable(true);
    button->setChecked(false);
    button->setFlat(true);
    window.menuBar()->setCornerWidget(button, Qt::TopRightCorner);
    QObject::connect(button, &QPushButton::toggled, dock, [dock](bool on) {
        if (on)
            dock->buildPanel();
        dock->setVisible(on);
    });
    // The button shows the dock's state, also when the dock's own close button hid it.
    QObject::connect(dock, &QDockWidget::visibilityChanged, button, [button, dock](bool) {
        const QSignalBlocker quiet(button);
        button->setChecked(!dock->isHidden());
    });

    OV_GroupContent::EffectsPanelAccess access = OV_GroupContent::effectsPanelAccess();
    QPointer<EffectsPanelDock> guarded(dock);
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
    return dock;
}

} // namespace OV2
