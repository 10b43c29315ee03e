#pragma once

// Renders the timeline into one video file. The active "Play" cues are shown
// in turn (black before the first one when it is not at 0) while the render
// thread runs in export mode: the clock advances by exactly 1000/30 ms a
// frame and frames follow one another at once. Each frame of the shown scene
// (or the black frame) is read back at the canvas size and written as raw
// RGBA to the standard input of the ffmpeg program, which encodes an H.264
// QuickTime file. The timeline's and the sequences' sounds are mixed offline
// into "_tmp/audio.wav", which ffmpeg muxes into the same file, and the mix
// is replayed into the audio analysis frame by frame.
//
// ffmpeg writes into the export folder's "_tmp" and the file takes its name
// in the export folder only when the export succeeded, so an ending export
// never deletes a file it did not make. Nothing waits on the render thread:
// ffmpeg's start, its exit and its failures arrive as signals, and while
// ffmpeg lags more than three frames behind, rendering pauses until it has
// read all but one. A frame's read-back overlaps the next frame's drawing;
// when it has not arrived by the next frame, rendering pauses with that
// frame kept in its texture and goes on once the read-back is in. While it
// runs the export holds the render worker's rendering
// (GLManager::holdRendering): frames render only when it asks for them, so
// that nobody else's request for frames (an output closed or shown, a
// projection's task) draws one that the file does not get.
//
// Threads: the GUI thread starts, prepares and ends the export and switches
// scenes; the render thread renders and reads back the frames; the encoder's
// own thread (FFmpegEncoder) feeds them to ffmpeg while the next frame
// renders.

#include "app/exports/ffmpegencoder.h"
#include "app/exports/videoexportitems.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <qopengl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace OV2 {

class GLManager;
class OfflineAudioManager;
class RessourceClient;
class TextureDownloader;

class VideoExporter : public QObject
{
    Q_OBJECT

public:
    enum class Result { Succeeded = 0, Cancelled = 1, Aborted = 2 };
    static constexpr int FrameRate = 30;
    static constexpr int StartDelayMs = 1000;

    // What was on show when an export started: the sequence on the outputs
    // (none: black) and the edited one.
    struct Shown
    {
        SceneID displayed;
        SceneID edited;
    };

    // What the export reaches of the rest of the program; the main window
    // installs the real ones. Empty members do nothing.
    struct Services
    {
        std::function<QSize()> canvasSize;
        std::function<TimelineBlueprint()> timeline;
        VideoExportSequences sequences;
        // The auto-pilot off, the timeline stopped, no sequence displayed;
        // tells what was on show.
        std::function<Shown()> stopPlayback;
        // Puts back what was on show before the export, once it has ended
        // (done, failed or cancelled).
        std::function<void(const Shown&)> restorePlayback;
        std::function<void()> closeOutputs;
        // Shows or hides the canvas preview; returns whether it was shown.
        std::function<bool(bool)> setCanvasPreview;
        // Whether the played audio reaches the audio analysis.
        std::function<void(bool)> setPlayedAudioAnalysed;
        // The sources react to the sequence being displayed.
        std::function<void(SceneID)> sequenceDisplayed;
        // Where the offline mix goes, one chunk a frame (mono samples).
        std::function<void(const float*, int)> analysis;
    };

    VideoExporter(GLManager* gl, Services services, QObject* parent = nullptr);
    ~VideoExporter() override;

    // The ffmpeg of the system ("ffmpegProgram" in the settings overrides it).
    static QString ffmpegProgram();
    // Mbit/s: max(4, ceil(width * height / 129600)).
    static int bitrateMbps(int width, int height);
    // The encoder's arguments; audio empty: no sound track.
    static QStringList ffmpegArguments(int width, int height, int frameRate, const QString& audio,
                                       const QString& output);

    // GUI thread: stops playback, then begins after StartDelayMs.
    void startRendering();
    // GUI thread: ends a running export as cancelled (or drops one that is
    // still waiting to begin); nothing otherwise.
    void cancelExport();

    bool isExporting() const { return m_exporting.load(); }
    bool isBusy() const { return m_exporting.load() || m_waiting; }
    // The file of the last export, in the export folder.
    QString outputPath() const { return m_outputPath; }
    const std::vector<VideoExportItem>& items() const { return m_items; }
    std::int64_t frameTotal() const { return m_frameTotal; }
    // GUI thread, while no export runs: decides from whether a frame's
    // read-back fence has passed whether it counts as arrived (see
    // TextureDownloader::setCompletionCheck); empty: once it has passed.
    void setReadBackCheck(std::function<bool(bool fencePassed)> check);
    // The running encoder's process id, 0 when none (any thread).
    qint64 encoderProcessId() const { return m_encoder ? m_encoder->processId() : 0; }

signals:
    void progressChanged(VideoExportProgress progress);
    void succeeded();
    void aborted();
    void cancelled();
    void finalizing();

private:
    void beginExport();
    bool prepareExport();
    // Render thread.
    void onFrame();
    void writeFrame(const void* pixels);
    // The last frame's read-back to ffmpeg, then the end of its input.
    void finishReadBack();
    // Runs step on the render thread a little later, after the frame that
    // asks, while the export goes on.
    void retryLater(std::function<void()> step);
    void resumeAfterDrain();
    void requestBlackFrame();
    // The next black frame, asked after the frame that asks for it.
    void requestBlackFrameLater();
    void releaseRenderSide();
    // The encoder's thread.
    void onEncoderFinished(int exitCode, QProcess::ExitStatus status);
    void onEncoderError(QProcess::ProcessError error, const QString& message);
    // Any thread: the body runs on the GUI thread.
    void switchToItem(int index);
    void finishExport(Result result);
    void finishOnGui(Result result);
    int itemOfFrame(std::int64_t frame) const;
    VideoExportProgress progressAt(std::int64_t framesDone, int item) const;

    GLManager* m_gl;
    Services m_services;
    std::unique_ptr<RessourceClient> m_client;
    std::unique_ptr<TextureDownloader> m_downloader;
    std::unique_ptr<OfflineAudioManager> m_audio;
    std::vector<VideoExportItem> m_items;
    QPointer<QTimer> m_startTimer;
    bool m_waiting = false;
    std::atomic<bool> m_exporting{false};
    QString m_outputPath;
    QString m_encodedPath;
    QString m_tmpFolder;
    int m_width = 0;
    int m_height = 0;
    std::int64_t m_frameTotal = 0;
    bool m_savedPreview = true;
    Shown m_shown;
    // GUI thread: the scene the client listens to.
    SceneID m_registeredScene;
    // The item whose scene is shown and listened to; -1 while switching.
    std::atomic<int> m_activeItem{-1};

    // Made by the GUI thread before the frames start, deleted after they
    // stopped.
    std::unique_ptr<FFmpegEncoder> m_encoder;
    // Queued calls check it is still there.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    // Render thread.
    GLuint m_receivedTexture = 0;
    // Frames handed to ffmpeg; one is written again once ffmpeg has taken
    // it (nothing else holds it), so that no frame costs a new allocation.
    std::vector<QByteArray> m_frames;
    std::int64_t m_nextFrame = 0;
    std::atomic<bool> m_finalized{false};
    std::atomic<bool> m_paused{false};
    // Rendering waits for the previous frame's read-back.
    std::atomic<bool> m_readPaused{false};
    std::atomic<bool> m_failed{false};
};

} // namespace OV2
