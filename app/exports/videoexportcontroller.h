#pragma once

// Owns the video exporter and the modal "Export as video..." dialog and
// translates between them: the dialog asks to start, cancel or close; the
// exporter's progress, last frame, success, failure and cancellation become
// the dialog's status.

#include "app/exports/videoexporter.h"
#include "src/core/base/singletoncontroller.h"

#include <memory>

class QWidget;

namespace OV2 {

class GLManager;
class VideoExportDialogBackend;
template<class T>
class QmlDialogWithBackend;

class VideoExportController : public SingletonController<VideoExportController>
{
    Q_OBJECT
public:
    VideoExportController(GLManager* gl, VideoExporter::Services services, QWidget* dialogParent);
    ~VideoExportController() override;

    // The menu action: the start view, with or without an active "Play" cue.
    void openVideoExportDialog();

    VideoExporter* exporter() const { return m_exporter.get(); }
    QmlDialogWithBackend<VideoExportDialogBackend>* dialog() const { return m_dialog; }
    VideoExportDialogBackend* backend() const;

private slots:
    void onStartRenderingRequested();
    void onCancelRenderingRequested();
    void onProgressChanged(OV2::VideoExportProgress progress);
    void onExportSucceeded();
    void onExportAborted();
    void onFinalizing();
    void closeVideoExportDialog();

private:
    void updateVideoExportAllowed();

    VideoExporter::Services m_services;
    std::unique_ptr<VideoExporter> m_exporter;
    QmlDialogWithBackend<VideoExportDialogBackend>* m_dialog = nullptr;
};

} // namespace OV2
