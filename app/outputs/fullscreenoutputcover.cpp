#include "app/outputs/fullscreenoutputcover.h"

#include "src/interface/projectionmanager.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace OV2 {

FullscreenOutputCover::FullscreenOutputCover(QWidget* window, ProjectionManager* manager)
    : QObject(window), m_window(window), m_manager(manager)
{
}

void FullscreenOutputCover::onOutputVisibilityChanged()
{
    // Closing an output and showing its replacement come in one call: the
    // state is looked at once they are done.
    if (!m_covered || m_checkPosted)
        return;
    m_checkPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_checkPosted = false;
        checkUncovered();
    });
}

bool FullscreenOutputCover::isOnWindowScreen(QScreen* screen) const
{
    return screen && m_window->screen() == screen;
}

QList<QWidget*> FullscreenOutputCover::openDialogs() const
{
    QList<QWidget*> open;
    for (QDialog* dialog : m_window->findChildren<QDialog*>()) {
        if (dialog->isWindow() && dialog->isVisible())
            open.append(dialog);
    }
    return open;
}

void FullscreenOutputCover::onOutputShown(QScreen* screen)
{
    if (!isOnWindowScreen(screen))
        return;
    m_covered = true;
    // Minimising would take the open dialogs with the window: they are
    // raised over the output instead.
    if (!openDialogs().isEmpty() || m_window->isMinimized())
        return;
    m_minimised = true;
    m_window->setWindowState(m_window->windowState() | Qt::WindowMinimized);
}

void FullscreenOutputCover::onOutputRaised(QScreen* screen)
{
    if (!isOnWindowScreen(screen))
        return;
    const QList<QWidget*> dialogs = openDialogs();
    for (QWidget* dialog : dialogs)
        dialog->raise();
    if (QWidget* front = keyboardTaker(dialogs))
        front->activateWindow();
}

void FullscreenOutputCover::raiseAnsweredWindows()
{
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == modal || !window->isVisible() || window->isMinimized())
            continue;
        if (window->isModal() || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            window->raise();
    }
    if (modal && modal->isVisible()) {
        modal->raise();
        modal->activateWindow();
    }
}

QWidget* FullscreenOutputCover::keyboardTaker(const QList<QWidget*>& dialogs)
{
    // A dialog shown without taking the keyboard (a tutorial's step) is
    // never given it.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        if (!(*it)->testAttribute(Qt::WA_ShowWithoutActivating))
            return *it;
    }
    return nullptr;
}

void FullscreenOutputCover::checkUncovered()
{
    if (!m_covered || !m_manager || m_manager->hasFullscreenProjectionOnScreen(m_window->screen()))
        return;
    m_covered = false;
    if (m_minimised) {
        m_minimised = false;
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        m_window->show();
    }
    m_window->raise();
    const QList<QWidget*> dialogs = openDialogs();
    for (QWidget* dialog : dialogs)
        dialog->raise();
    // An output still shown in front (the window F11 put in place of the
    // fullscreen one) keeps the keyboard it takes when it is first exposed;
    // one shown aside leaves it to the window.
    if (!m_manager->hasProjectionInFront()) {
        QWidget* front = keyboardTaker(dialogs);
        (front ? front : m_window)->activateWindow();
    }
}

} // namespace OV2
