/*
 * Wires the exporter's signals to the dialog's status and the dialog's requests to the exporter.
 * An export runs from a start request through progress reports and finalizing to success, abort or
 * cancellation, and the backend's status follows these steps. The dialog cannot be closed from the
 * start request until the export ends or is cancelled. The backend may be missing, so its uses are
 * guarded, while the dialog itself is expected to exist until the destructor.
 */
#include "app/exports/videoexportcontroller.h"

#include "app/qml/qmldialog.h"
#include "app/exports/exportqmltypes.h"
#include "app/exports/videoexportdialogbackend.h"
#include "app/globalaccessors.h"
#include "app/stats/ov_stats.h"

#include <QWidget>

namespace OV2 {

// The services are used twice: m_services is declared before m_exporter, so it takes its copy
// before the argument is moved into the exporter. Swapping the two members would leave the copy
// with moved-from functions.
VideoExportController::VideoExportController(GLManager* gl, VideoExporter::Services services, QWidget* dialogParent)
    : m_services(services), m_exporter(std::make_unique<VideoExporter>(gl, std::move(services)))
{
    registerExportQmlTypes();
    m_dialog = new QmlDialogWithBackend<VideoExportDialogBackend>(
        QUrl(QStringLiteral("qrc:/ui_qml/Exports/VideoExportDialog.qml")), dialogParent);
    m_dialog->setObjectName(QStringLiteral("videoExportDialog"));
    m_dialog->setWindowTitle(tr("Export as video..."));
    m_dialog->setModal(true);
    m_dialog->hide();
    connect(m_exporter.get(), &VideoExporter::progressChanged, this, &VideoExportController::onProgressChanged);
    connect(m_exporter.get(), &VideoExporter::succeeded, this, &VideoExportController::onExportSucceeded);
    connect(m_exporter.get(), &VideoExporter::aborted, this, &VideoExportController::onExportAborted);
    connect(m_exporter.get(), &VideoExporter::finalizing, this, &VideoExportController::onFinalizing);
    connect(m_exporter.get(), &VideoExporter::cancelled, this, &VideoExportController::closeVideoExportDialog);
    if (VideoExportDialogBackend* b = backend()) {
        connect(b, &VideoExportDialogBackend::startRenderingRequested, this,
                &VideoExportController::onStartRenderingRequested);
        connect(b, &VideoExportDialogBackend::cancelRenderingRequested, this,
                &VideoExportController::onCancelRenderingRequested);
        connect(b, &VideoExportDialogBackend::closeExportDialogRequested, this,
                &VideoExportController::closeVideoExportDialog);
    }
}

VideoExportController::~VideoExportController()
{
    // The exporter goes first. Destroying it during an export emits cancelled, which calls
    // closeVideoExportDialog and so still needs m_dialog.
    m_exporter.reset();
    delete m_dialog;
}

VideoExportDialogBackend* VideoExportController::backend() const
{
    return m_dialog ? m_dialog->backend() : nullptr;
}

void VideoExportController::openVideoExportDialog()
{
    // Worked out anew at each opening, as the timeline may have changed since. The status goes
    // back to Stopped so that the result of an earlier export is not shown.
    updateVideoExportAllowed();
    if (VideoExportDialogBackend* b = backend())
        b->setStatus(SharedConstants::Stopped);
    m_dialog->setClosable(true);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void VideoExportController::updateVideoExportAllowed()
{
    VideoExportDialogBackend* b = backend();
    if (!b)
        return;
    const TimelineBlueprint timeline = m_services.timeline ? m_services.timeline() : TimelineBlueprint();
    b->setVideoExportAllowed(hasActiveExportCue(timeline, m_services.sequences));
}

void VideoExportController::onStartRenderingRequested()
{
    // Set on the request, so an export that is later cancelled or fails has set it too.
    OV2::stats()->values().videoExported = 1;
    m_dialog->setClosable(false);
    if (VideoExportDialogBackend* b = backend())
        b->setStatus(SharedConstants::Started);
    m_exporter->startRendering();
}

void VideoExportController::onCancelRenderingRequested()
{
    m_exporter->cancelExport();
    m_dialog->setClosable(true);
}

void VideoExportController::onProgressChanged(VideoExportProgress progress)
{
    VideoExportDialogBackend* b = backend();
    if (!b)
        return;
    // Just Started moves on to Running. A report that arrives after the status became Finalizing
    // or Aborted updates the numbers without bringing Running back.
    if (b->status() == SharedConstants::Started)
        b->setStatus(SharedConstants::Running);
    b->setSequenceIndex(progress.sequenceIndex);
    b->setNumberOfSequencesToExport(progress.numberOfSequencesToExport);
    b->setProgress(float(progress.progress));
    b->setEditedSequenceProgress(float(progress.currentSequenceProgress));
}

void VideoExportController::onFinalizing()
{
    if (VideoExportDialogBackend* b = backend())
        b->setStatus(SharedConstants::Finalizing);
}

void VideoExportController::onExportAborted()
{
    m_dialog->setClosable(true);
    if (VideoExportDialogBackend* b = backend())
        b->setStatus(SharedConstants::Aborted);
}

void VideoExportController::onExportSucceeded()
{
    m_dialog->setClosable(true);
    // An abort already shown is not replaced by a success.
    if (VideoExportDialogBackend* b = backend(); b && b->status() != SharedConstants::Aborted)
        b->setStatus(SharedConstants::Finished);
}

void VideoExportController::closeVideoExportDialog()
{
    m_dialog->setClosable(true);
    m_dialog->close();
}

} // namespace OV2
