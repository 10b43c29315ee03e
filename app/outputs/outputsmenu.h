#pragma once

// The main window's "Output" menu: "Output Setup..." makes sure the set-up
// has its displays, opens them on their destinations and shows the set-up
// dialog; "Identify Displays" follows and switches the screen
// identification; "Fullscreen" lists the screens and DeckLink cards the
// set-up can send to: choosing one shows the single output there (fullscreen
// on a screen, started on a card), choosing the checked one closes it.

#include "app/outputs/outputsetupdialog.h"

#include <QObject>
#include <QMenu>
#include <QPointer>

class QAction;
class QMainWindow;

namespace OV2 {

class OutputSetupBackend;
class ProjectionManager;

class OutputsMenu : public QObject
{
    Q_OBJECT
public:
    OutputsMenu(QMainWindow* window, OutputSetupBackend* setup);
    ~OutputsMenu() override;

    QMenu* menu() const { return m_menu; }
    QAction* setupAction() const { return m_setupAction; }
    QAction* identifyAction() const { return m_identifyAction; }
    OutputSetupDialog* dialog() const { return m_dialog; }
    QMenu* fullscreenMenu() const { return m_destinations; }
    // The projections the single output goes through; without it the
    // destinations are listed but do nothing.
    void setProjectionManager(ProjectionManager* manager);
    // Rebuilds "Fullscreen" (also each time it opens).
    void refreshDestinations();

public slots:
    // Opens the outputs, then shows the dialog.
    void openOutputSetup();

private:
    QPointer<QMainWindow> m_window;
    QPointer<OutputSetupBackend> m_setup;
    QPointer<QMenu> m_menu;
    QMenu* m_destinations = nullptr;
    QAction* m_setupAction = nullptr;
    QAction* m_identifyAction = nullptr;
    QPointer<OutputSetupDialog> m_dialog;
    QPointer<ProjectionManager> m_projections;
};

} // namespace OV2
