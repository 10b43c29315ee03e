/*
 * Ties a panel's visibility to a checkable button in both directions: toggling the button shows or
 * hides the panel, and hiding the panel unchecks the button. A filter on the whole application
 * sees mouse presses, so one outside the panel can close it. Such a press is remembered until a
 * release, which then clears stale hover states.
 */
#include "app/Interface/ov_widgets/autohidewidget.h"

#include <QApplication>
#include <QMouseEvent>

namespace OV2 {

namespace {
bool containsGlobal(const QWidget* widget, const QPoint& global)
{
    // A 200 x 80 widget at (100, 50) covers x 100..299 and y 50..129. Children are still tried
    // when this fails, since a child can lie outside its parent's rectangle.
    if (QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(global))
        return true;
    for (const QObject* child : widget->children())
        if (const auto* w = qobject_cast<const QWidget*>(child); w && w->isVisible() && containsGlobal(w, global))
            return true;
    return false;
}
} // namespace

AutoHideWidget::AutoHideWidget(QWidget* parent) : QWidget(parent)
{
    qApp->installEventFilter(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    hide();
}

void AutoHideWidget::setShowButton(QAbstractButton* button)
{
    // Cuts every connection from the old button to this panel, so that its toggles no longer show
    // or hide it.
    if (m_showButton)
        disconnect(m_showButton, nullptr, this, nullptr);
    m_showButton = button;
    if (button) {
        connect(button, &QObject::destroyed, this, &AutoHideWidget::onShowButtonDestroyed);
        connect(button, &QAbstractButton::toggled, this, &AutoHideWidget::onShowButtonToggled);
    }
}

void AutoHideWidget::onShowButtonToggled(bool checked)
{
    // Shown at once; its layout settles in the event loop, never in a
    // nested one run from here.
    setVisible(checked);
}

void AutoHideWidget::onShowButtonDestroyed()
{
    // The button is mid-destruction, no longer a button: it is let go of
    // without being read as one (its connections go with it).
    m_showButton.clear();
}

bool AutoHideWidget::shouldHideOnPress(const QPoint& globalPosition) const
{
    return !containsGlobal(this, globalPosition);
}

void AutoHideWidget::hideEvent(QHideEvent* event)
{
    // When this unchecks the button, toggled comes back as setVisible(false) on a panel already
    // hidden, and the round ends there.
    if (!testAttribute(Qt::WA_DontShowOnScreen) && m_showButton)
        m_showButton->setChecked(false);
    QWidget::hideEvent(event);
}

bool AutoHideWidget::eventFilter(QObject* object, QEvent* event)
{
    if (isVisible() && event->type() == QEvent::MouseButtonPress) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
        if (object != m_showButton && shouldHideOnPress(global)) {
            m_pressedOutside = true;
            // The native window receives the press before the button does. Hiding here would
            // uncheck the button, and the click that follows would check it again and reopen the
            // panel.
            const bool onButton =
                m_showButton && QRect(m_showButton->mapToGlobal(QPoint(0, 0)), m_showButton->size()).contains(global);
            if (!onButton)
                hide();
            return false;
        }
    }
    if (m_pressedOutside && event->type() == QEvent::MouseButtonRelease && m_showButton) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
        // Climbs from the button to the first ancestor under the cursor; with the release on the
        // button itself, nothing is sent.
        for (QWidget* w = m_showButton; w; w = w->parentWidget()) {
            if (QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(global))
                break;
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(w, &leave);
            w->setAttribute(Qt::WA_UnderMouse, false);
            w->update();
        }
        m_pressedOutside = false;
    }
    return false;
}

} // namespace OV2
