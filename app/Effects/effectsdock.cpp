#include "app/Effects/effectsdock.h"

#include "app/Effects/effectspanel.h"
#include "app/Groups/groupcontent.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <QMenuBar>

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
