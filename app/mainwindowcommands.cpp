// The main window's slots behind the tool bar's buttons, the menus' entries
// and the dialogs' answers: the canvas commands, the dialogs it keeps, the
// output display state, the group-limit warning and the window title.
#include "app/mainwindow.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/mainwindowdialogs.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_orvane.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/layers/sceneviewcontroller.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"

#include <QEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

void MainWindow::createSymmetry(int direction)
{
    if (m_canvas)
        m_canvas->createSymmetry(direction);
}

void MainWindow::setHideButtonTop(bool b)
{
    for (const char* name : {"b_DrawEllipse", "b_DrawSquare", "b_DrawTriangle", "b_magnetic", "b_aim", "b_DrawPlayer",
                             "widget_drawEdit"})
        if (auto* button = findChild<QWidget*>(QLatin1String(name)))
            button->setEnabled(!b);
}

void MainWindow::exportProjAction() {}

void MainWindow::effectPanelChange() { emit deleteChildWidgets(); }

void MainWindow::toggleKeyboardInterface() { hideAllEffectsPanels(); }

void MainWindow::updateVersion()
{
    m_titleBase = OV2::productName() + QStringLiteral(" - v") + OV2::versionString() + QStringLiteral(" - ");
    updateTitle();
}

void MainWindow::setProjectionState(bool state)
{
    m_projectionAvailable = state;
    m_projectionEnabled = true;
}

void MainWindow::changeDisplayProj()
{
    if (m_projectionAvailable)
        m_projectionEnabled = !m_projectionEnabled;
}

void MainWindow::warningMaxGroups()
{
    closeDialogChoice();
    auto* warning = new OV_DialogChoice(
        this, QString(),
        tr("You can't create more than %1 groups in a sequence.").arg(OV2::SceneViewController::maximumGroups), true);
    warning->setObjectName(QStringLiteral("maximumGroupsWarning"));
    warning->setButtonsTexts(tr("Ok"), QString(), QString());
    m_dialogChoice = warning;
    connect(warning, &OV_DialogChoice::leftButton, this, &MainWindow::closeDialogChoice);
    if (OV2::SequenceManager::exists())
        OV2::SequenceManager::instance()->applyOnEditedSequence([warning](OV2::SequenceBackend& sequence) {
            warning->setInfoText(tr("There are too many groups in sequence %1.").arg(sequence.name()));
        });
    warning->show();
}

void MainWindow::closeDialogChoice()
{
    if (QDialog* shown = m_dialogChoice.data()) {
        m_dialogChoice.clear();
        shown->close();
    }
}

void MainWindow::openShortcutsList()
{
    if (m_dialogs)
        m_dialogs->openShortcutsList();
}

void MainWindow::openPreferences()
{
    if (m_dialogs)
        m_dialogs->openPreferences();
}

void MainWindow::openDesignerTesting()
{
    if (m_dialogs)
        m_dialogs->openDesignerTesting();
}

void MainWindow::on_b_aim_clicked(bool checked)
{
    if (m_canvas)
        m_canvas->setModeAim(checked);
}

void MainWindow::onSaveProjectRequestedFromExit()
{
    if (m_dialogs)
        m_dialogs->saveThenQuit();
}

void MainWindow::onProjectLoaded()
{
    // The project manager resumes the rendering it paused for the load.
    setWindowModified(false);
    updateTitle();
}

void MainWindow::onProjectSaved()
{
    setWindowModified(false);
    updateTitle();
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        emit activatedChanged();
    // The window draws no background of its own (main() says so): what it
    // shows itself are the strips between the docks and the central widget.
    // They are filled before the separators are drawn on them, or a moved
    // dock leaves the pixels it covered there in the window's picture.
    if (event->type() == QEvent::Paint && testAttribute(Qt::WA_NoSystemBackground)) {
        QPainter painter(this);
        painter.fillRect(static_cast<QPaintEvent*>(event)->rect(), Qt::black);
    }
    return QMainWindow::event(event);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    emit moved(event->pos());
    QScreen* now = windowHandle() ? windowHandle()->screen() : nullptr;
    if (now && now != m_lastScreen) {
        const bool first = m_lastScreen.isNull();
        m_lastScreen = now;
        if (!first)
            emit screenChanged();
    }
}
