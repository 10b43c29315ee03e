#include "app/outputs/outputsetupdialog.h"

#include "app/SaveLoad/projectmanager.h"
#include "app/mainwindow.h"
#include "app/outputs/outputsetupbackend.h"

#include <QCloseEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QShortcut>
#include <QVBoxLayout>

static void initOutputResources()
{
    Q_INIT_RESOURCE(outputs);
}

namespace OV2 {

OutputSetupDialog::OutputSetupDialog(OutputSetupBackend* setup, QWidget* parent) : QDialog(parent), m_setup(setup)
{
    initOutputResources();
    setWindowTitle(QStringLiteral("Output Setup"));
    setObjectName(QStringLiteral("outputSetupDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QQuickWidget(this);
    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    QQmlEngine::setObjectOwnership(setup, QQmlEngine::CppOwnership);
    m_view->rootContext()->setContextProperty(QStringLiteral("setupBackendInstance"), setup);
    m_view->setSource(QUrl(QStringLiteral("qrc:/ui_qml/Output/OutputSetupDialog.qml")));
    if (!m_view->errors().isEmpty())
        qWarning() << "Output setup view:" << m_view->errors();
    layout->addWidget(m_view);
    resize(780, 540);

    connect(setup, &OutputSetupBackend::acceptDialog, this, &OutputSetupDialog::acceptDialog);
    connect(setup, &OutputSetupBackend::rejectDialog, this, &OutputSetupDialog::rejectDialog);
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this, [this] {
        if (m_setup)
            m_setup->restoreLastUndoableState();
    });
}

OutputSetupDialog::~OutputSetupDialog() = default;

void OutputSetupDialog::acceptDialog()
{
    if (m_setup && m_setup->isDirty()) {
        if (MainWindow* window = MainWindow::existing(); window && window->projectManager())
            window->projectManager()->markModified();
    }
    QDialog::accept();
}

void OutputSetupDialog::rejectDialog()
{
    if (m_setup && m_setup->isDirty())
        m_setup->restoreFromMainBackupState();
    m_rejecting = true;
    QDialog::reject();
    m_rejecting = false;
}

void OutputSetupDialog::reject()
{
    // Escape: with changes the view asks first.
    if (!m_rejecting && m_setup && m_setup->isDirty()) {
        emit m_setup->rejectOrPromptUserIfDirty();
        return;
    }
    rejectDialog();
}

void OutputSetupDialog::closeEvent(QCloseEvent* event)
{
    if (m_setup && m_setup->isDirty()) {
        event->ignore();
        emit m_setup->rejectOrPromptUserIfDirty();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace OV2
