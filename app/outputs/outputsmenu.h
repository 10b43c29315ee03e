#pragma once

// The main window's "Output" menu: "Output Setup..." makes sure the set-up
// has its displays, opens them on their destinations and shows the set-up
// dialog; "Identify Displays" follows and switches the screen
// identification; the screens and DeckLink cards the set-up can send to are
// listed below.

#include "app/outputs/outputsetupdialog.h"

#include <QObject>
#include <QMenu>
#include <QPointer>

class QAction;
class QMainWindow;

namespace OV2 {

class OutputSetupBackend;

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

public slots:
    // Opens the outputs, then shows the dialog.
    void openOutputSetup();

private:
    void refreshDestinations();

    QPointer<QMainWindow> m_window;
    QPointer<OutputSetupBackend> m_setup;
    QPointer<QMenu> m_menu;
    QMenu* m_destinations = nullptr;
    QAction* m_setupAction = nullptr;
    QAction* m_identifyAction = nullptr;
    QPointer<OutputSetupDialog> m_dialog;
};

} // namespace OV2
