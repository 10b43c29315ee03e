#include "app/qml/leftpanel.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/windowservices.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QRegularExpression>

static void initQmlPanelResources()
{
    Q_INIT_RESOURCE(qmlpanels);
}

namespace OV2 {

namespace {
QString qmlSource()
{
    initQmlPanelResources();
    return QString::fromLatin1(LeftPanel::source);
}
} // namespace

LeftPanel::LeftPanel(QWidget* parent) : QmlWidget(qmlSource(), parent, [](QmlWidget*) {})
{
    setObjectName(QStringLiteral("leftPanel"));
    setMinimumSize(panelWidth, 0);
    setMaximumSize(panelWidth, QWIDGETSIZE_MAX);
}

bool LeftPanel::textInputHasFocus() const
{
    const QQuickWindow* window = quickWindow();
    const QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
    if (!focused)
        return false;
    static const QRegularExpression textItem(QStringLiteral("(TextField|TextInput|TextArea|TextEdit)"));
    return textItem.match(QString::fromLatin1(focused->metaObject()->className())).hasMatch();
}

bool LeftPanel::forwardToCanvas(QKeyEvent* event)
{
    if (textInputHasFocus())
        return false;
    OV2::WindowServices* window = OV2::WindowServices::existing();
    OV_CanvasDrawWidget* canvas = window ? window->canvas() : nullptr;
    if (!canvas)
        return false;
    canvas->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendEvent(canvas, event);
    return true;
}

void LeftPanel::keyPressEvent(QKeyEvent* event)
{
    if (!forwardToCanvas(event))
        QmlWidget::keyPressEvent(event);
}

void LeftPanel::keyReleaseEvent(QKeyEvent* event)
{
    if (!forwardToCanvas(event))
        QmlWidget::keyReleaseEvent(event);
}

} // namespace OV2
