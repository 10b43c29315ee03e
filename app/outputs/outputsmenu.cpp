/*
 * Builds the "Output" menu and keeps it in step with the set-up and the projections. The
 * "Fullscreen" entries are thrown away and made anew on each refresh, so their handlers hold ids
 * and guarded pointers, not screens. The set-up dialog is made on first use and then kept for
 * later openings.
 */
#include "app/outputs/outputsmenu.h"

#include "app/outputs/outputsetupbackend.h"
#include "app/outputs/outputsetupdialog.h"
#include "src/interface/projectionmanager.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace OV2 {

// Both arguments must be valid: the menu bar and the identification state are read at once.
OutputsMenu::OutputsMenu(QMainWindow* window, OutputSetupBackend* setup)
    : QObject(window), m_window(window), m_setup(setup)
{
    m_menu = window->menuBar()->addMenu(QStringLiteral("Output"));
    m_menu->setObjectName(QStringLiteral("outputMenu"));
    m_setupAction = m_menu->addAction(QStringLiteral("Output Setup..."));
    m_setupAction->setObjectName(QStringLiteral("outputSetupAction"));
    connect(m_setupAction, &QAction::triggered, this, &OutputsMenu::openOutputSetup);

    m_identifyAction = m_menu->addAction(QStringLiteral("Identify Displays"));
    m_identifyAction->setObjectName(QStringLiteral("identifyDisplaysAction"));
    m_identifyAction->setCheckable(true);
    // Set before the connections, so taking over the present state does not call the setter.
    m_identifyAction->setChecked(setup->screensIdentificatorShowed());
    connect(m_identifyAction, &QAction::toggled, setup, &OutputSetupBackend::setScreensIdentificatorShowed);
    connect(setup, &OutputSetupBackend::screensIdentificatorShowedChanged, m_identifyAction, &QAction::setChecked);

    m_menu->addSeparator();
    m_destinations = m_menu->addMenu(QStringLiteral("Fullscreen"));
    m_destinations->setObjectName(QStringLiteral("fullscreenMenu"));
    connect(setup, &OutputSetupBackend::destinationsChanged, this, &OutputsMenu::refreshDestinations);
    // The check marks come from the projections, whose changes destinationsChanged does not
    // report, so they are read again on each opening.
    connect(m_destinations, &QMenu::aboutToShow, this, &OutputsMenu::refreshDestinations);
    refreshDestinations();
}

OutputsMenu::~OutputsMenu()
{
    // The dialog's parent is the main window, so it would otherwise outlive this object. The
    // guarded pointer is null if the window has deleted it already, and deleting null does
    // nothing.
    delete m_dialog.data();
}

void OutputsMenu::openOutputSetup()
{
    if (!m_setup)
        return;
    QPointer<OutputsMenu> self(this);
    // The dialog is shown from the callback, once the outputs are open; the menu or the set-up may
    // be gone by then.
    m_setup->openOutputs([self] {
        if (!self || !self->m_setup)
            return;
        if (!self->m_dialog)
            self->m_dialog = new OutputSetupDialog(self->m_setup, self->m_window);
        self->m_dialog->show();
        self->m_dialog->raise();
        // Where no window manager focuses it, its Escape needs the keyboard.
        self->m_dialog->activateWindow();
    });
}

void OutputsMenu::setProjectionManager(ProjectionManager* manager)
{
    m_projections = manager;
    refreshDestinations();
}

void OutputsMenu::refreshDestinations()
{
    if (!m_setup || !m_destinations)
        return;
    // Also deletes the old actions, which the submenu owns, and their connections with them.
    m_destinations->clear();
    const QPointer<ProjectionManager> projections = m_projections;
    for (const auto& [type, list] : m_setup->availableDestinationsByType()) {
        if (type != Destination::normalType && type != Destination::deckLinkType)
            continue;
        for (const Destination& destination : list) {
            QAction* action = m_destinations->addAction(m_setup->destinationLabel(destination));
            action->setCheckable(true);
            action->setEnabled(projections != nullptr);
            if (!projections)
                continue;
            if (type == Destination::normalType) {
                QScreen* screen = m_setup->screenForUniqueName(destination.id);
                // A screen that no longer resolves is shown unchecked.
                action->setChecked(screen && projections->isSingleOutputFullscreenOnScreen(screen));
                const QString name = destination.id;
                const QPointer<OutputSetupBackend> setup = m_setup;
                // The argument is the state after the click: choosing an unchecked entry arrives
                // as true and opens the output, choosing the checked one arrives as false and
                // closes it.
                connect(action, &QAction::triggered, this, [projections, setup, name](bool checked) {
                    if (!projections || !setup)
                        return;
                    if (!checked) {
                        projections->closeSingleOutputProjection();
                        return;
                    }
                    // Resolved now: the screen may have gone since the menu opened.
                    if (QScreen* target = setup->screenForUniqueName(name))
                        projections->toggleWindowProjectionFullscreen(target);
                });
            } else {
                action->setChecked(projections->isSingleOutputDeckLinkOn(destination.id));
                const QString device = destination.id;
                connect(action, &QAction::triggered, this, [projections, device](bool checked) {
                    if (!projections)
                        return;
                    if (checked)
                        projections->toggleDeckLinkProjection(device);
                    else
                        projections->closeSingleOutputProjection();
                });
            }
        }
    }
    // With nothing to send to, the submenu is greyed out instead of opening empty.
    m_destinations->setEnabled(!m_destinations->isEmpty());
}

} // namespace OV2
