/*
 * Decides who gets the keys that reach the left panel. Ctrl+Right and Ctrl+Left are tested first
 * and kept for the layers view, the rest is offered to the canvas, and what the canvas cannot get
 * falls back to the QML view. Press and release take the same path, and a focused text item
 * switches off the first two steps so that typing stays in the document.
 */
#include "app/qml/leftpanel.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/layersviewoptions.h"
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
// Called for the base constructor's argument, so the resource is registered before the base loads
// the document from it.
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
    // Searches anywhere in the class name, since QML types carry prefixes or suffixes:
    // QQuickTextInput matches as well as TextField_QMLTYPE_12.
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
    // A modifier alone reaches the canvas without taking the focus there:
    // it may begin one of the layers view's own keys.
    const int key = event->key();
    // With the focus moved, the keys that follow go to the canvas directly instead of through this
    // panel.
    if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
        canvas->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendEvent(canvas, event);
    // True means handed over, whether or not the canvas accepted the event.
    return true;
}

bool LeftPanel::isLayersViewKey(const QKeyEvent* event) const
{
    // The modifiers must be Ctrl exactly: Ctrl+Shift+Right is not a layers view key and goes on to
    // the canvas.
    return event->modifiers() == Qt::ControlModifier
           && (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) && !textInputHasFocus();
}

void LeftPanel::keyPressEvent(QKeyEvent* event)
{
    if (isLayersViewKey(event)) {
        if (LayersViewOptions* options = LayersViewOptions::installed())
            options->setShowSubLists(event->key() == Qt::Key_Right);
        event->accept();
        return;
    }
    if (!forwardToCanvas(event))
        QmlWidget::keyPressEvent(event);
}

void LeftPanel::keyReleaseEvent(QKeyEvent* event)
{
    // The canvas never got this key's press, so its release is kept from it too while Ctrl is
    // still held.
    if (isLayersViewKey(event)) {
        event->accept();
        return;
    }
    if (!forwardToCanvas(event))
        QmlWidget::keyReleaseEvent(event);
}

} // namespace OV2
