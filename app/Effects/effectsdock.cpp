#include "app/Effects/effectsdock.h"

#include "app/Effects/effectspanel.h"
#include "app/Groups/groupcontent.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>

namespace OV2 {

EffectsPanel* createEffectsPanelDock(QMainWindow& window, ProjectManager* projects)
{
    auto* dock = new QDockWidget(QObject::tr("Group Effects"), &window);
    dock->setObjectName(QStringLiteral("effectsDock"));
    // Scrolled, so that the panel never sets the window's smallest height.
    auto* scroll = new QScrollArea(dock);
    scroll->setObjectName(QStringLiteral("effectsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new EffectsPanel(scroll, projects);
    scroll->setWidget(panel);
    scroll->setMinimumWidth(panel->minimumWidth() + 8);
    dock->setWidget(scroll);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);

    auto* bar = new QToolBar(QObject::tr("Panels"), &window);
    bar->setObjectName(QStringLiteral("rightPanelsBar"));
    bar->setMovable(false);
    auto* button = new QPushButton(QObject::tr("Effects"), bar);
    button->setObjectName(QStringLiteral("Effects"));
    button->setCheckable(true);
    button->setChecked(true);
    bar->addWidget(button);
    window.addToolBar(Qt::RightToolBarArea, bar);
    QObject::connect(button, &QPushButton::toggled, dock, &QDockWidget::setVisible);
    // The button shows the dock's state, also when the dock's own close button hid it.
    QObject::connect(dock, &QDockWidget::visibilityChanged, button, [button, dock](bool) {
        const QSignalBlocker quiet(button);
        button->setChecked(!dock->isHidden());
    });

    OV_GroupContent::EffectsPanelAccess access = OV_GroupContent::effectsPanelAccess();
    QPointer<EffectsPanel> guarded(panel);
    access.shownCategory = [guarded] { return guarded ? int(guarded->focusedEffectType()) : 0; };
    access.isVisible = [guarded] { return guarded && guarded->isVisible(); };
    access.showEffectCategory = [guarded](int category) {
        if (guarded)
            guarded->showEffectCategory(EffectType(category));
    };
    OV_GroupContent::setEffectsPanelAccess(std::move(access));
    return panel;
}

} // namespace OV2
