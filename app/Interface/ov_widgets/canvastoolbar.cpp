/*
 * Builds the canvas tool bar in one pass, in display order: draggable shapes, player and pen
 * buttons, three on/off switches, then the opacity box. The widgets are children of the bar and
 * the bar is a child of the window, so Qt's parent ownership deletes them together. The switches
 * start from the canvas's state and are then joined to it by signals, so a change made elsewhere
 * also reaches the buttons.
 */
#include "app/Interface/ov_widgets/canvastoolbar.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Interface/ov_widgets/addplayerbutton.h"
#include "app/Interface/ov_widgets/masteropacitywidget.h"
#include "app/Interface/ov_widgets/ov_dragablebutton.h"
#include "app/Interface/ov_widgets/pentoolbutton.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QToolBar>

namespace OV2 {

namespace {

// The bar's texts belong to the main window's translation context.
QString windowText(const char* text)
{
    // The lookup happens at run time, while QT_TRANSLATE_NOOP only marks the literals for
    // extraction. Both must name the same context, or the translation is not found.
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

QToolBar* addCanvasToolBar(QMainWindow& window, OV_CanvasDrawWidget* canvas, ProjectionManager* projections)
{
    auto* bar = new QToolBar(QStringLiteral("Tools"), &window);
    // QMainWindow's saveState and restoreState identify a tool bar by its object name, so it has
    // to stay stable.
    bar->setObjectName(QStringLiteral("canvasToolBar"));
    bar->setMovable(false);
    const struct
    {
        const char* name;
        const char* text;
        // The text the button carries when dragged. It can differ from the label: the button that
        // reads "Circle" carries "ellipse".
        const char* shape;
        const char* toolTip;
    } shapes[] = {
        {"b_DrawSquare", "Square", "square",
         QT_TRANSLATE_NOOP("MainWindow", "<strong>Create Square (Shift+R)</strong><br>Drag & drop this icon in the "
                                         "canvas to add a square.")},
        {"b_DrawTriangle", "Triangle", "triangle",
         QT_TRANSLATE_NOOP("MainWindow", "<strong>Create Triangle (Shift+T)</strong><br>Drag & drop this icon in the "
                                         "canvas to add a triangle.")},
        {"b_DrawEllipse", "Circle", "ellipse",
         QT_TRANSLATE_NOOP("MainWindow", "<strong>Create Ellipse (Shift+O)</strong><br>Drag & drop this icon in the "
                                         "canvas to add an ellipse.")},
    };
    for (const auto& s : shapes) {
        auto* button = new OV_DragableButton(bar);
        button->setObjectName(QString::fromLatin1(s.name));
        // The label is set as it stands; only the tool tip goes through translation.
        button->setText(QString::fromLatin1(s.text));
        button->setToolTip(windowText(s.toolTip));
        button->setMimeText(QString::fromLatin1(s.shape));
        // Without focus, a click on the bar leaves the keyboard with the widget that had it.
        button->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(button);
    }
    auto* player = new AddPlayerButton(bar, canvas);
    player->setObjectName(QStringLiteral("b_DrawPlayer"));
    player->setToolTip(windowText(QT_TRANSLATE_NOOP(
        "MainWindow", "<strong>Create Player (Shift+P)</strong><br>Drag & drop this icon in the canvas to add a player.")));
    bar->addWidget(player);
    auto* pen = new PenToolButton(bar, canvas);
    pen->setObjectName(QStringLiteral("widget_drawEdit"));
    pen->setToolTip(windowText(QT_TRANSLATE_NOOP(
        "MainWindow", "<strong>Draw or Edit tool</strong><br>Use the dropdown to choose either the Draw Tool (to create "
                      "custom faces) or the Edit Tool (to add points to existing faces).")));
    bar->addWidget(pen);
    bar->addSeparator();

    // The canvas's switches: each button follows the canvas's own signal, so
    // that the menu's entries and the keys keep it right.
    const auto toggle = [bar](const char* name, const char* text, const char* toolTip) {
        auto* button = new QPushButton(QString::fromLatin1(text), bar);
        // The name is how the window finds a switch, "b_aim" for one, so renaming it here breaks
        // that link.
        button->setObjectName(QString::fromLatin1(name));
        // A plain push button keeps no checked state; the toggled connections below depend on
        // this.
        button->setCheckable(true);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(windowText(toolTip));
        bar->addWidget(button);
        return button;
    };
    QPushButton* magnetic = toggle(
        "b_magnetic", "Magnet",
        QT_TRANSLATE_NOOP("MainWindow", "<strong>Magnet Snap (Ctrl+M)</strong><br>Enable the Magnet Snap to be able to "
                                        "snap points together when you bring them close to each other."));
    QPushButton* centers = toggle(
        "b_showAllCenters", "Centers",
        QT_TRANSLATE_NOOP("MainWindow", "<strong>Show All Centers</strong><br>Enable this option to make Center points "
                                        "visible at all times (and not only when their associated faces are selected.)"));
    QPushButton* aim = toggle(
        "b_aim", "Cursor",
        QT_TRANSLATE_NOOP("MainWindow", "<strong>Cursor Tool</strong><br>Enable the Cursor Tool to display a crosshair "
                                        "pointer in the output, that pinpoints the location of your mouse pointer in "
                                        "the canvas. Customize it in Edit -> Preferences."));
    // Without a canvas the bar is still built, with its switches unchecked and joined to nothing.
    if (canvas) {
        // The states are read before the connections are made, so these setChecked calls do not
        // write back to the canvas.
        magnetic->setChecked(canvas->isMagnetic());
        aim->setChecked(canvas->isAimMode());
        centers->setChecked(canvas->isDisplayAllCenters());
        // Each pair of connections forms a loop that ends by itself: a click sends toggled(true)
        // to the canvas, and if the canvas answers with its changed signal, setChecked(true) finds
        // the button already checked and emits nothing.
        QObject::connect(magnetic, &QPushButton::toggled, canvas, &OV_CanvasDrawWidget::setModeMagnetic);
        QObject::connect(canvas, &OV_CanvasDrawWidget::magneticStateChanged, magnetic, &QPushButton::setChecked);
        QObject::connect(centers, &QPushButton::toggled, canvas, &OV_CanvasDrawWidget::setDisplayAllCenters);
        QObject::connect(canvas, &OV_CanvasDrawWidget::displayAllCentersChanged, centers, &QPushButton::setChecked);
        // Only the direction from canvas to button is joined here, unlike the two switches above;
        // the window's own slot handles the button's toggles.
        QObject::connect(canvas, &OV_CanvasDrawWidget::aimStateChanged, aim, &QPushButton::setChecked);
    }
    bar->addSeparator();
    auto* opacity = new MasterOpacityWidget(bar);
    opacity->setObjectName(QStringLiteral("widget_opacity"));
    opacity->setProjectionManager(projections);
    bar->addWidget(opacity);
    // The bar joins the window's layout once it is filled, in the top area.
    window.addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

} // namespace OV2
