/*
 * Renders the timeline frame by frame on a fixed clock and pipes the raw pixels to ffmpeg, which
 * encodes a temporary file that gets its final name on success. The GUI thread prepares the export
 * and switches scenes; onFrame runs on the render thread, reads the texture back and passes frames
 * to writeFrame. Rendering pauses while a read-back is late or ffmpeg has too much queued. Once an
 * export has begun, success, failure and cancellation all end in finishOnGui, where clearing
 * m_exporting lets the first result count.
 */
#include "app/exports/videoexporter.h"

#include "app/exports/exportnames.h"
#include "app/exports/offlineaudiomanager.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/texturedownloader.h"
#include "src/ressource/ressourceclient.h"

#include <QDebug>
#include <QOffscreenSurface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace OV2 {

namespace {

const char* const kFFmpegProgramKey = "ffmpegProgram";
// A read-back's fence tells nobody when it passes: while one is still under
// way, the render thread looks again this often from its event loop.
constexpr int kReadBackPollMs = 1;
// Frames handed to ffmpeg and not yet read by it: rendering pauses above the
// first count and goes on once ffmpeg is down to the second. ffmpeg still has
// frames to encode while the next one is drawn after a pause, and the frames
// held stay few (a 1080p frame is 8 MB).
constexpr qint64 kMostFramesQueued = 4;
constexpr qint64 kFramesQueuedOnResume = 2;

} // namespace

VideoExporter::VideoExporter(GLManager* gl, Services services, QObject* parent)
    : QObject(parent), m_gl(gl), m_services(std::move(services)), m_downloader(std::make_unique<TextureDownloader>())
{
    // Progress is emitted from the render thread and received on the GUI thread, so it travels
    // through a queued connection that needs the type registered. Both spellings are registered
    // because signatures may name it with or without the namespace.
    qRegisterMetaType<VideoExportProgress>("VideoExportProgress");
    qRegisterMetaType<VideoExportProgress>("OV2::VideoExportProgress");
    RessourceClientDescriptor descriptor;
    descriptor.name = "VideoExporter";
    descriptor.label = "VideoExporter";
    // The first callback keeps the texture name the client is given, as an unsigned or a signed
    // integer; a negative one becomes 0. The second runs onFrame, which reads the texture kept
    // there.
    m_client = std::make_unique<RessourceClient>(
        RessourceClient::Sampler2D, descriptor,
        [this](const AnyValue& value) {
            if (const std::uint32_t* name = std::any_cast<std::uint32_t>(&value))
                m_receivedTexture = *name;
            else if (const int* signedName = std::any_cast<int>(&value))
                m_receivedTexture = GLuint(std::max(*signedName, 0));
        },
        [this] { onFrame(); }, true);
}

VideoExporter::~VideoExporter()
{
    // Render-thread steps still to come find the exporter gone.
    m_life.reset();
    // Ends a running export as cancelled while the client, the encoder and the downloader still
    // exist, since finishOnGui uses all three.
    if (m_exporting.load())
        finishOnGui(Result::Cancelled);
    // The client leaves its ressources before the rest goes.
    m_client.reset();
    m_encoder.reset();
    if (m_gl) {
        // Render tasks of this exporter still queued run before it goes.
        m_gl->waitForPendingTasks();
        if (m_downloader->isInitialized())
            m_gl->post([this] { releaseRenderSide(); }, true);
    }
}

void VideoExporter::setReadBackCheck(std::function<bool(bool fencePassed)> check)
{
    // Ignored during an export, where the render thread may be using the downloader.
    if (!isBusy())
        m_downloader->setCompletionCheck(std::move(check));
}

QString VideoExporter::ffmpegProgram()
{
    // The program chosen in the settings wins, then the one found on the PATH. If neither exists
    // the bare name is returned, so that starting it fails and the failure is reported through
    // onEncoderError.
    const QString chosen = QSettings().value(QLatin1String(kFFmpegProgramKey)).toString();
    if (!chosen.isEmpty())
        return chosen;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return found.isEmpty() ? QStringLiteral("ffmpeg") : found;
}

int VideoExporter::bitrateMbps(int width, int height)
{
    // The rate grows with the number of pixels, rounded up, with a floor of 4. For 1280x720 the
    // product is about 7.1, giving 8; for 640x360 it is about 1.8, giving 4.
    return std::max(4, int(std::ceil(double(width) * 7.71604938271605e-6 * double(height))));
}

QStringList VideoExporter::ffmpegArguments(int width, int height, int frameRate, const QString& audio,
                                           const QString& output)
{
    // Options before an -i describe that input, so the raw format, rate and size must come before
    // the "-" that stands for standard input. Raw video has no header: the size given here has to
    // match the bytes writeFrame sends. With -n ffmpeg refuses to overwrite an existing output,
    // which is why prepareExport empties the temporary folder first.
    const QString rate = QString::number(frameRate);
    QStringList args{QStringLiteral("-n"),
                     QStringLiteral("-f"), QStringLiteral("rawvideo"),
                     QStringLiteral("-vcodec"), QStringLiteral("rawvideo"),
                     QStringLiteral("-framerate"), rate,
                     QStringLiteral("-pixel_format"), QStringLiteral("rgba"),
                     QStringLiteral("-r"), rate,
                     QStringLiteral("-video_size"), QStringLiteral("%1x%2").arg(width).arg(height),
                     QStringLiteral("-i"), QStringLiteral("-")};
    if (!audio.isEmpty())
        args << QStringLiteral("-i") << audio << QStringLiteral("-shortest");
    // GL rows run bottom-up.
    args << QStringLiteral("-vf") << QStringLiteral("vflip")
         << QStringLiteral("-c:v") << QStringLiteral("libx264")
         << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
         << QStringLiteral("-b:v") << QStringLiteral("%1M").arg(bitrateMbps(width, height))
         << QStringLiteral("-sn") << output;
    return args;
}

void VideoExporter::startRendering()
{
    if (isBusy())
        return;
    // Marks the delay before the export begins. cancelExport relies on it to tell a start that can
    // simply be dropped from an export that has to be torn down.
    m_waiting = true;
    m_shown = m_services.stopPlayback ? m_services.stopPlayback() : Shown();
    // The timeline's stop and the undisplay settle before the frames start.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        timer->deleteLater();
        m_waiting = false;
        beginExport();
    });
    m_startTimer = timer;
    timer->start(StartDelayMs);
}

void VideoExporter::cancelExport()
{
    // Nothing has been prepared yet during the delay: stopping the timer and restoring playback is
    // enough. finishOnGui would return at once here, as m_exporting is not set.
    if (m_waiting) {
        if (m_startTimer)
            m_startTimer->deleteLater();
        m_waiting = false;
        if (m_services.restorePlayback)
            m_services.restorePlayback(m_shown);
        emit cancelled();
        return;
    }
    if (m_exporting.load())
        finishOnGui(Result::Cancelled);
}

void VideoExporter::beginExport()
{
    if (!m_gl)
        return;
    // Set before anything can fail, because finishOnGui does nothing without it and a failed
    // prepareExport depends on it to restore the services.
    m_exporting = true;
    const QSize canvas = m_services.canvasSize ? m_services.canvasSize() : QSize();
    m_width = canvas.width();
    m_height = canvas.height();
    m_audio = std::make_unique<OfflineAudioManager>(FrameRate);
    if (m_services.setPlayedAudioAnalysed)
        m_services.setPlayedAudioAnalysed(false);
    if (!prepareExport()) {
        finishOnGui(Result::Aborted);
        return;
    }
    // From here the export alone switches the frames on and off: an output
    // closed now, or anything else that asks for rendering while the export
    // waits (a read-back, its encoder, the next sequence), would have frames
    // drawn, and the fixed clock stepped, that the file never gets.
    m_gl->holdRendering(true);
    if (m_services.closeOutputs)
        m_services.closeOutputs();
    m_gl->clearDisplayedScene();
    // Scene time moves by one video frame per drawn frame, however long drawing, reading back or
    // encoding takes.
    m_gl->setFixedFrameStep(1000.0 / FrameRate);
    m_gl->setVideoExportMode(true);
    m_savedPreview = m_services.setCanvasPreview ? m_services.setCanvasPreview(false) : true;
    // The changes above have to reach the render thread before the first item is shown.
    m_gl->waitForPendingTasks();
    switchToItem(0);
}

bool VideoExporter::prepareExport()
{
    ensureExportFolder();
    const QString folder = exportFolderPath();
    m_tmpFolder = folder + QStringLiteral("_tmp/");
    // Clears what an earlier export may have left. The file is encoded here and moved out when
    // complete, so an unfinished video does not appear under the final name.
    QDir(m_tmpFolder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("_logs"));
    QDir().mkpath(m_tmpFolder);
    m_outputPath = exportFilePath(QStringLiteral("mov"));
    m_encodedPath = m_tmpFolder + QFileInfo(m_outputPath).fileName();

    const TimelineBlueprint timeline = m_services.timeline ? m_services.timeline() : TimelineBlueprint();
    m_items = buildVideoExportItems(timeline, m_services.sequences, FrameRate);
    m_frameTotal = videoExportFrameCount(timeline.duration, FrameRate);
    m_audio->addSource(timeline.audioFilePath, timeline.audioStartTimestamp);
    for (const VideoExportItem& item : m_items)
        if (!item.scene.isNull())
            m_audio->addSource(item.audioFilePath, item.startMs);
    // Stays empty without sources or when the mix cannot be written; ffmpegArguments then leaves
    // out the audio input and the video is made without sound.
    QString audio;
    if (m_audio->hasSources()) {
        const QString track = m_tmpFolder + QStringLiteral("audio.wav");
        if (m_audio->encodeToFile(track, timeline.duration))
            audio = track;
    }
    m_nextFrame = 0;
    m_finalized = false;
    m_paused = false;
    m_readPaused = false;
    m_failed = false;
    m_receivedTexture = 0;
    m_activeItem = -1;
    // Sent before the check below, with m_items possibly empty: itemOfFrame then gives -1, which
    // progressAt accepts.
    emit progressChanged(progressAt(0, itemOfFrame(0)));
    if (m_frameTotal <= 0 || m_items.empty() || m_width <= 0 || m_height <= 0) {
        qWarning().noquote() << QStringLiteral("Video export: nothing to render (%1 frames, canvas %2x%3)")
                                    .arg(m_frameTotal).arg(m_width).arg(m_height);
        return false;
    }
    // The encoder is the context of its own connections, so they end with it. They are direct, so
    // the handlers run on the thread that emits and leave the teardown to the GUI thread through
    // finishExport.
    m_encoder = std::make_unique<FFmpegEncoder>();
    connect(m_encoder.get(), &FFmpegEncoder::finished, m_encoder.get(),
            [this](int code, QProcess::ExitStatus status) { onEncoderFinished(code, status); }, Qt::DirectConnection);
    connect(m_encoder.get(), &FFmpegEncoder::failed, m_encoder.get(),
            [this](QProcess::ProcessError error, const QString& message) { onEncoderError(error, message); },
            Qt::DirectConnection);
    // Rendering goes on in a later turn of the render thread, never from
    // inside the frame that paused it.
    connect(m_encoder.get(), &FFmpegEncoder::drained, m_encoder.get(), [this] {
        std::weak_ptr<int> life = m_life;
        m_gl->postLater([this, life] {
            if (life.lock())
                resumeAfterDrain();
        });
    }, Qt::DirectConnection);
    m_encoder->start(ffmpegProgram(), ffmpegArguments(m_width, m_height, FrameRate, audio, m_encodedPath),
                     exportFolderPath() + QStringLiteral("_logs/ffmpeg_logs.txt"));
    return true;
}

// The last item starting at or before the frame wins. With first frames 0, 50, 50 and 80, frame 60
// gives index 2, and so does frame 50: index 1 has no frames and is passed over. The result is -1
// when no item has started.
int VideoExporter::itemOfFrame(std::int64_t frame) const
{
    int found = -1;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].firstFrame <= frame)
            found = int(i);
    return found;
}

// A leading item without a scene is an intro and not counted as a sequence. With an intro and two
// sequences the count is 2 and item 1 has sequence index 1; without an intro, item 0 has index 1.
// For an item running from frame 50 to 150, 75 frames done give a sequence progress of 0.25.
// onFrame passes the item just drawn, so its last frame brings 1.0.
VideoExportProgress VideoExporter::progressAt(std::int64_t framesDone, int item) const
{
    VideoExportProgress p;
    const bool intro = !m_items.empty() && m_items.front().scene.isNull();
    p.numberOfSequencesToExport = int(m_items.size()) - (intro ? 1 : 0);
    for (const VideoExportItem& i : m_items)
        p.totalDuration += double(i.durationMs);
    const double frameMs = 1000.0 / FrameRate;
    p.remainingDuration = std::max(0.0, p.totalDuration - double(framesDone) * frameMs);
    p.progress = m_frameTotal > 0 ? double(framesDone) / double(m_frameTotal) : 0.0;
    p.currentItem = framesDone >= m_frameTotal && m_frameTotal > 0 ? -1 : item;
    p.sequenceIndex = std::max(item, 0) + (intro ? 0 : 1);
    if (item >= 0) {
        const std::int64_t first = m_items[std::size_t(item)].firstFrame;
        const std::int64_t next = std::size_t(item) + 1 < m_items.size() ? m_items[std::size_t(item) + 1].firstFrame
                                                                          : m_frameTotal;
        p.currentSequenceProgress = next > first ? double(framesDone - first) / double(next - first) : 1.0;
        p.currentSequenceProgress = std::clamp(p.currentSequenceProgress, 0.0, 1.0);
    }
    p.finished = m_frameTotal > 0 && framesDone >= m_frameTotal;
    p.frameCount = int(framesDone);
    return p;
}

// Called from the GUI thread for the first item and from the render thread for the later ones.
// Rendering stops at once, while the change of scene is posted to the GUI thread, where the export
// may have ended by the time it runs.
void VideoExporter::switchToItem(int index)
{
    m_gl->setHeldRenderingEnabled(false);
    GLManager::postToGui([this, index] {
        if (!m_exporting.load() || index < 0 || std::size_t(index) >= m_items.size())
            return;
        const SceneID scene = m_items[std::size_t(index)].scene;
        // Two items in a row with the same scene keep the registration; a different scene, or
        // none, drops it.
        if (!m_registeredScene.isNull() && m_registeredScene != scene) {
            m_gl->unregisterClientForSceneTextureRessource(m_registeredScene, m_client.get(), {});
            m_registeredScene = SceneID();
        }
        m_activeItem = index;
        if (!scene.isNull()) {
            if (m_registeredScene != scene)
                m_gl->registerClientForSceneTextureRessource(scene, m_client.get(), {});
            m_registeredScene = scene;
            m_gl->setDisplayedScene(scene);
            if (m_services.sequenceDisplayed)
                m_services.sequenceDisplayed(scene);
            // The render thread must have taken the new scene before frames are let through again,
            // or the first ones could still belong to the old scene.
            m_gl->waitForPendingTasks();
            m_gl->setHeldRenderingEnabled(true);
        } else {
            m_gl->clearDisplayedScene();
            m_gl->waitForPendingTasks();
            requestBlackFrame();
        }
    });
}

void VideoExporter::requestBlackFrame()
{
    // Items without a scene have no running render loop: the empty frame goes to the same client,
    // so onFrame counts and encodes it like a drawn one, and the next is requested from there.
    m_gl->renderEmptyFrameToClient(m_client.get());
}

void VideoExporter::onFrame()
{
    if (!m_exporting.load() || m_finalized || m_failed || !m_encoder)
        return;
    const int item = itemOfFrame(m_nextFrame);
    // Frames of the scene being left, while the switch is under way, are
    // not the export's.
    if (item < 0 || item != m_activeItem.load() || m_gl->displayedSceneId() != m_items[std::size_t(item)].scene)
        return;
    // Done at the first frame because it has to happen on the render thread, and the canvas size
    // is known by then. releaseRenderSide frees it after the export.
    if (!m_downloader->isInitialized())
        m_downloader->init(m_gl->context(), m_gl->surface(), m_width, m_height, false);
    // The read-back hands out the previous frame while this one is read.
    const auto write = [this](const void* pixels, int) { writeFrame(pixels); };
    if (!m_downloader->download(m_receivedTexture, PixelFormat::RGBA, PixelFormat::RGBA, write)) {
        // The previous frame is still on its way back: this one stays in its
        // texture, with rendering paused, until it can be handed in.
        if (!m_readPaused.exchange(true))
            m_gl->setHeldRenderingEnabled(false);
        // m_nextFrame has not moved, so the retry handles the same frame again, and
        // m_receivedTexture still names its texture because nothing new is drawn meanwhile.
        retryLater([this] { onFrame(); });
        return;
    }
    // Remembers that this frame had stopped rendering. The paths below that finish, switch item or
    // wait for ffmpeg leave it stopped; otherwise the end of the method turns it on again.
    const bool readPaused = m_readPaused.exchange(false);
    if (m_audio && m_services.analysis)
        m_audio->feedAudioAnalysis(m_services.analysis);
    // Counts the frame once it is handed to the read-back, not when its pixels reach ffmpeg: those
    // follow with the next download or, for the last frame, in finishReadBack.
    ++m_nextFrame;
    if (m_failed)
        return;
    emit progressChanged(progressAt(m_nextFrame, item));
    if (m_nextFrame >= m_frameTotal) {
        m_finalized = true;
        m_gl->setHeldRenderingEnabled(false);
        finishReadBack();
        return;
    }
    const int next = itemOfFrame(m_nextFrame);
    if (next != item) {
        // No item matches -1, so frames that still arrive before switchToItem has run on the GUI
        // thread are dropped at the top of this method.
        m_activeItem = -1;
        switchToItem(next);
        return;
    }
    // ffmpeg lags: rendering waits until it has read part of what it was
    // given.
    const qint64 frameBytes = qint64(m_width) * m_height * 4;
    // At 1920x1080 a frame has 8,294,400 bytes: rendering pauses above 33,177,600 pending bytes
    // and goes on at 16,588,800. The pause is recorded before the notification is requested, since
    // resumeAfterDrain does nothing unless it finds m_paused set.
    if (m_encoder->pendingBytes() > kMostFramesQueued * frameBytes) {
        m_paused = true;
        m_gl->setHeldRenderingEnabled(false);
        m_encoder->notifyWhenDrained(kFramesQueuedOnResume * frameBytes);
        return;
    }
    if (m_items[std::size_t(item)].scene.isNull())
        requestBlackFrameLater();
    else if (readPaused)
        m_gl->setHeldRenderingEnabled(true);
}

void VideoExporter::finishReadBack()
{
    if (!m_exporting.load() || m_failed || !m_encoder)
        return;
    // The downloader still holds the last frame, as no further download pushes it out. It has to
    // be written before the input is closed, because the end of its input is what tells ffmpeg to
    // complete the file.
    if (!m_downloader->takeLast([this](const void* pixels, int) { writeFrame(pixels); })) {
        retryLater([this] { finishReadBack(); });
        return;
    }
    if (m_failed)
        return;
    m_encoder->closeInput();
    emit finalizing();
}

void VideoExporter::retryLater(std::function<void()> step)
{
    // The step may come due after the exporter is gone. The weak pointer is tested first, so no
    // member is touched in that case, and an export that has ended meanwhile drops the step as
    // well.
    std::weak_ptr<int> life = m_life;
    m_gl->postLater([this, life, step = std::move(step)] {
        if (life.lock() && m_exporting.load())
            step();
    }, kReadBackPollMs);
}

void VideoExporter::requestBlackFrameLater()
{
    // Posted rather than called, so that a long black item does not nest one onFrame inside
    // another for each of its frames.
    std::weak_ptr<int> life = m_life;
    m_gl->postLater([this, life] {
        if (life.lock() && m_exporting.load())
            requestBlackFrame();
    });
}

void VideoExporter::writeFrame(const void* pixels)
{
    // Without pixels the frame would be missing from the file and the picture would run ahead of
    // the sound, so the export is aborted. m_failed stops further frames before the GUI thread
    // gets to the teardown.
    if (!pixels || !m_encoder) {
        m_failed = true;
        finishExport(Result::Aborted);
        return;
    }
    const int bytes = m_width * m_height * 4;
    QByteArray* frame = nullptr;
    // A buffer is free again when no other QByteArray shares its data, which isDetached tells.
    // Reusing it avoids an allocation per frame, and the list grows when all the kept buffers are
    // still in use.
    for (QByteArray& kept : m_frames)
        if (kept.isDetached() && kept.size() == bytes) {
            frame = &kept;
            break;
        }
    if (frame) {
        // ffmpeg's writer let it go: what it read comes before this write.
        std::atomic_thread_fence(std::memory_order_acquire);
    } else {
        m_frames.emplace_back(bytes, Qt::Uninitialized);
        frame = &m_frames.back();
    }
    std::memcpy(frame->data(), pixels, std::size_t(bytes));
    m_encoder->write(*frame);
}

void VideoExporter::resumeAfterDrain()
{
    // Clearing the flag in the same step makes one pause resume once. If an item switch is under
    // way, m_activeItem does not match and switchToItem turns rendering on instead.
    if (!m_paused.exchange(false) || !m_exporting.load() || m_finalized)
        return;
    const int item = itemOfFrame(m_nextFrame);
    if (item < 0 || item != m_activeItem.load())
        return;
    if (m_items[std::size_t(item)].scene.isNull())
        requestBlackFrame();
    else
        m_gl->setHeldRenderingEnabled(true);
}

void VideoExporter::onEncoderFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_exporting.load())
        return;
    // A clean exit counts as success only after the last frame was handed in. If ffmpeg ends
    // earlier, even with code 0, the file lacks frames and the export is aborted.
    if (exitCode != 0 || status != QProcess::NormalExit || !m_finalized) {
        qDebug().noquote() << "FFmpeg aborted export : exit code = " << exitCode << " exitStatus = " << status;
        finishExport(Result::Aborted);
        return;
    }
    finishExport(Result::Succeeded);
}

void VideoExporter::onEncoderError(QProcess::ProcessError error, const QString& message)
{
    if (!m_exporting.load())
        return;
    qWarning().noquote() << QStringLiteral("Video export: ffmpeg failed (%1): %2").arg(int(error)).arg(message);
    // A crash also ends the process: its finished signal decides. A program
    // that never started, or that stopped reading, has nothing to finish.
    if (error == QProcess::FailedToStart || error == QProcess::WriteError) {
        m_failed = true;
        finishExport(Result::Aborted);
    }
}

void VideoExporter::finishExport(Result result)
{
    // The teardown waits for pending render tasks, so a caller on the render thread hands it over
    // instead of waiting for itself.
    GLManager::postToGui([this, result] { finishOnGui(result); });
}

void VideoExporter::releaseRenderSide()
{
    m_frames.clear();
    m_downloader->free();
    m_receivedTexture = 0;
}

void VideoExporter::finishOnGui(Result result)
{
    // Several endings can be posted for one export, such as a write error followed by the process
    // exit. The first clears the flag and the others return here.
    if (!m_exporting.exchange(false))
        return;
    // Frames stop and the running tasks finish before the encoder is taken away, as onFrame uses
    // it without a lock.
    m_gl->setHeldRenderingEnabled(false);
    m_gl->waitForPendingTasks();
    // ffmpeg goes first: its signals reach nothing after this.
    if (m_encoder)
        m_encoder->stop();
    m_gl->post([this] { releaseRenderSide(); }, true);
    m_encoder.reset();
    if (!m_registeredScene.isNull())
        m_gl->unregisterClientForSceneTextureRessource(m_registeredScene, m_client.get(), {});
    m_registeredScene = SceneID();
    m_activeItem = -1;
    if (result == Result::Succeeded) {
        // The name was picked when the export began; a file may have taken it since, so a free one
        // is looked for again. The encoder is already gone, so the move does not touch a file
        // still being written.
        m_outputPath = uniqueFilePath(m_outputPath);
        if (!QFile::rename(m_encodedPath, m_outputPath)) {
            qWarning().noquote() << QStringLiteral("Video export: could not move %1 to %2")
                                        .arg(m_encodedPath, m_outputPath);
            result = Result::Aborted;
        }
    }
    if (!m_tmpFolder.isEmpty())
        QDir(m_tmpFolder).removeRecursively();
    m_audio.reset();
    m_items.clear();
    m_nextFrame = 0;
    if (m_services.setPlayedAudioAnalysed)
        m_services.setPlayedAudioAnalysed(true);
    m_gl->setVideoExportMode(false);
    m_gl->clearDisplayedScene();
    if (m_services.sequenceDisplayed)
        m_services.sequenceDisplayed(SceneID());
    if (m_services.setCanvasPreview)
        m_services.setCanvasPreview(m_savedPreview);
    // The hold is lifted after the render thread has left export mode and dropped the exported
    // scene, so normal rendering does not start in the export's state.
    m_gl->waitForPendingTasks();
    m_gl->holdRendering(false);
    m_gl->setRenderingEnabled(true);
    // The canvas's preview and the outputs show again what they showed.
    if (m_services.restorePlayback)
        m_services.restorePlayback(m_shown);
    // Emitted last, when the playback is restored and m_exporting is clear, so a slot finds the
    // exporter idle. A success whose file could not be moved is reported as aborted.
    switch (result) {
    case Result::Succeeded:
        emit succeeded();
        break;
    case Result::Cancelled:
        emit cancelled();
        break;
    case Result::Aborted:
        emit aborted();
        break;
    }
}

} // namespace OV2
