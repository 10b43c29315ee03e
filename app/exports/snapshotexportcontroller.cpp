/*
 * Connects the snapshot exporter to a modal dialog that reports its outcome. install() stores the
 * ingredients, instance() builds the shared controller from them when first asked, and
 * exportSnapshot() starts a request whose end arrives in onFinished(). The "don't show again"
 * choice lives in QSettings: the backend writes it and onFinished() reads it afresh each time.
 */
#include "app/exports/snapshotexportcontroller.h"

#include "app/qml/qmldialog.h"
#include "app/exports/exportqmltypes.h"
#include "app/exports/snapshotexporter.h"

#include <QPointer>
#include <QQuickItem>
#include <QSettings>

namespace OV2 {

namespace {

// The parent is a QPointer, so a widget destroyed before the controller is made reads as null
// instead of dangling.
struct Installed
{
    GLManager* gl = nullptr;
    std::function<SceneID()> editedScene;
    QPointer<QWidget> parent;
    SnapshotExportController* controller = nullptr;
};

Installed& installed()
{
    static Installed i;
    return i;
}

const QString kDone = QStringLiteral("Done !\n\nA screenshot of the output has been\nexported as a .jpg file at your canvas resolution.");

} // namespace

// Replaces an earlier installation: its controller is deleted along with its dialog, so pointers
// from instance() must not be kept across this call.
void SnapshotExportController::install(GLManager* gl, std::function<SceneID()> editedScene, QWidget* dialogParent)
{
    Installed& i = installed();
    delete i.controller;
    i.controller = nullptr;
    i.gl = gl;
    i.editedScene = std::move(editedScene);
    i.parent = dialogParent;
}

// Null until install() has supplied a non-null gl.
SnapshotExportController* SnapshotExportController::instance()
{
    Installed& i = installed();
    if (!i.controller && i.gl)
        i.controller = new SnapshotExportController(i.gl, i.editedScene, i.parent);
    return i.controller;
}

SnapshotExportController::SnapshotExportController(GLManager* gl, std::function<SceneID()> editedScene,
                                                   QWidget* dialogParent)
    : m_exporter(std::make_unique<SnapshotExporter>(gl, std::move(editedScene)))
{
    // Before the dialog is built, so that its QML finds the backend type registered.
    registerExportQmlTypes();
    m_dialog = new QmlDialogWithBackend<SnapshotExportDialogBackend>(
        QUrl(QStringLiteral("qrc:/ui_qml/Exports/SnapshotExportDialog.qml")), dialogParent);
    m_dialog->setObjectName(QStringLiteral("snapshotExportDialog"));
    m_dialog->setWindowTitle(tr("Export as Image..."));
    m_dialog->setModal(true);
    m_dialog->hide();
    // The exporter finishes on this thread, its outcome stored.
    connect(m_exporter.get(), &SnapshotExporter::finished, this, &SnapshotExportController::onFinished);
    if (SnapshotExportDialogBackend* b = backend())
        connect(b, &SnapshotExportDialogBackend::closeExportDialogRequested, m_dialog, &QDialog::close);
}

SnapshotExportController::~SnapshotExportController()
{
    // The exporter goes first, so it cannot report to a controller whose dialog is already
    // deleted.
    m_exporter.reset();
    delete m_dialog;
    // A controller constructed directly must not clear the shared one's pointer.
    if (installed().controller == this)
        installed().controller = nullptr;
}

SnapshotExportDialogBackend* SnapshotExportController::backend() const
{
    return m_dialog ? m_dialog->backend() : nullptr;
}

void SnapshotExportController::exportSnapshot()
{
    m_exporter->requestSnapshot();
}

void SnapshotExportController::onFinished()
{
    const bool ok = m_exporter->succeeded();
    // The text is set before the choice to show is made; without a root item the dialog still
    // appears, just without new text.
    if (QQuickItem* view = m_dialog->widget()->root()) {
        view->setProperty("failed", !ok);
        view->setProperty("message", ok ? kDone
                                        : tr("The image could not be saved.\n\n%1\n%2")
                                              .arg(m_exporter->error(), m_exporter->path()));
    }
    // A failure is always told; a success only while the user wants it.
    if (ok && QSettings().value(QLatin1String(DontShowAgainKey), false).toBool())
        return;
    m_dialog->show();
    m_dialog->raise();
}

// Takes effect from the next successful snapshot, and unchecking brings the dialog back.
void SnapshotExportDialogBackend::toggleDontShowThisDialogAgain(bool checked)
{
    QSettings().setValue(QLatin1String(SnapshotExportController::DontShowAgainKey), checked);
}

} // namespace OV2
