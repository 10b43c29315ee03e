#include "app/outputs/outputsmenu.h"

#include "app/outputs/outputsetupbackend.h"
#include "app/outputs/outputsetupdialog.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace OV2 {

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
    m_identifyAction->setChecked(setup->screensIdentificatorShowed());
    connect(m_identifyAction, &QAction::toggled, setup, &OutputSetupBackend::setScreensIdentificatorShowed);
    connect(setup, &OutputSetupBackend::screensIdentificatorShowedChanged, m_identifyAction, &QAction::setChecked);

    m_menu->addSeparator();
    m_destinations = m_menu->addMenu(QStringLiteral("Destinations"));
    connect(setup, &OutputSetupBackend::destinationsChanged, this, &OutputsMenu::refreshDestinations);
    refreshDestinations();
}

OutputsMenu::~OutputsMenu()
{
    delete m_dialog.data();
}

void OutputsMenu::openOutputSetup()
{
    if (!m_setup)
        return;
    QPointer<OutputsMenu> self(this);
    m_setup->openOutputs([self] {
        if (!self || !self->m_setup)
            return;
        if (!self->m_dialog)
            self->m_dialog = new OutputSetupDialog(self->m_setup, self->m_window);
        self->m_dialog->show();
        self->m_dialog->raise();
    });
}

void OutputsMenu::refreshDestinations()
{
    if (!m_setup || !m_destinations)
        return;
    m_destinations->clear();
    for (const auto& [type, list] : m_setup->availableDestinationsByType()) {
        Q_UNUSED(type)
        for (const Destination& destination : list) {
            QAction* action = m_destinations->addAction(m_setup->destinationLabel(destination));
            action->setEnabled(false);
        }
    }
    m_destinations->setEnabled(!m_destinations->isEmpty());
}

} // namespace OV2
