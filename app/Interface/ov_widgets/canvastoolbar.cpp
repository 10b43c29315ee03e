#include "app/Interface/ov_widgets/canvastoolbar.h"

#include "app/Interface/ov_widgets/addplayerbutton.h"
#include "app/Interface/ov_widgets/masteropacitywidget.h"
#include "app/Interface/ov_widgets/ov_dragablebutton.h"
#include "app/Interface/ov_widgets/pentoolbutton.h"

#include <QMainWindow>
#include <QToolBar>

namespace OV2 {

QToolBar* addCanvasToolBar(QMainWindow& window, OV_CanvasDrawWidget* canvas, ProjectionManager* projections)
{
    auto* bar = new QToolBar(QStringLiteral("Tools"), &window);
    bar->setObjectName(QStringLiteral("canvasToolBar"));
    bar->setMovable(false);
    const struct
    {
        const char* name;
        const char* text;
        const char* shape;
    } shapes[] = {{"b_DrawSquare", "Square", "square"},
                  {"b_DrawTriangle", "Triangle", "triangle"},
                  {"b_DrawCircle", "Circle", "ellipse"}};
    for (const auto& s : shapes) {
        auto* button = new OV_DragableButton(bar);
        button->setObjectName(QString::fromLatin1(s.name));
        button->setText(QString::fromLatin1(s.text));
        button->setToolTip(QStringLiteral("Drag onto the canvas"));
        button->setMimeText(QString::fromLatin1(s.shape));
        bar->addWidget(button);
    }
    auto* player = new AddPlayerButton(bar, canvas);
    player->setObjectName(QStringLiteral("b_DrawPlayer"));
    player->setToolTip(QStringLiteral("Drag onto the canvas to add a player"));
    bar->addWidget(player);
    auto* pen = new PenToolButton(bar, canvas);
    pen->setObjectName(QStringLiteral("widget_drawEdit"));
    bar->addWidget(pen);
    bar->addSeparator();
    auto* opacity = new MasterOpacityWidget(bar);
    opacity->setObjectName(QStringLiteral("widget_opacity"));
    opacity->setProjectionManager(projections);
    bar->addWidget(opacity);
    window.addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

} // namespace OV2
