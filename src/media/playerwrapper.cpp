#include "src/media/playerwrapper.h"
#include "src/media/hardwaredecoders.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/core/glrenderer.h"
#include "src/core/glworker.h"
#include "src/core/textureuploader.h"
#include "src/media/guardedplayercall.h"
#include "src/media/mediabenchmark.h"

extern "C" {
#include <libavutil/avutil.h>
}

#include <QDateTime>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace OV2 {

namespace {
// The player's worker may be inside a read that takes its time to give up:
// a player's deletion does not hold the render thread past a second.
void deletePlayer(std::unique_ptr<FFmpegPlayer> owned)
{
    FFmpegPlayer* player = owned.release();
    runGuardedPlayerCall([player] { delete player; }, false, 0, 2000);
}
} // namespace

PlayerWrapper::PlayerWrapper(Media& media, const QString& kind, bool reportsEnd)
    : m_media(media),
      m_kind(kind),
      m_reportsEnd(reportsEnd),
      m_player(std::make_unique<FFmpegPlayer>())
{
    configureNewPlayer(*m_player);
}

void PlayerWrapper::configureNewPlayer(FFmpegPlayer& player)
{
    // The uploader turns decoded pictures over (initDisplay); RGBA ones
    // come already turned, which saves it a copy of every frame.
    player.setBottomRowFirst(true);
    // Once uploaded, a picture lives on in the texture every player of the
    // source draws: its pixels go back to the decoder (upload).
    player.setReturnsShownPixels(true);
}

PlayerWrapper::~PlayerWrapper()
{
    // The uploader's GL goes with freeGL; one left here has no context.
    if (m_uploader && !m_media.glContext())
        m_uploader.release(); // NOLINT: its GL died with the context
    stopCountingPreview();
    deletePlayer(std::move(m_player));
}

void PlayerWrapper::open(const std::string& path, bool hardware)
{
    if (!m_previewCounted) {
        // Until the media counts as loaded (its thumbnail made), the render
        // worker keeps updating the media even while rendering is off.
        m_previewCounted = true;
        ++videoPreviewsInProgress;
    }
    m_path = path;
    m_player->setRange(m_rangeStartMs, m_rangeEndMs);
    m_player->setMedia(QString::fromStdString(path), hardware);
}

void PlayerWrapper::reopen(bool hardware, const std::function<void(FFmpegPlayer&)>& configure)
{
    if (m_path.empty())
        return;
    // Where the new decoder starts: the frame on show, else the range start
    // (backward: its end). Offline, the next step asks for its own time.
    const double shown = m_player->position();
    const bool backward = m_player->backward();
    const PlayerState state = m_player->state();
    auto next = std::make_unique<FFmpegPlayer>();
    configureNewPlayer(*next);
    if (configure)
        configure(*next);
    next->setBackward(backward);
    next->setRange(m_rangeStartMs, m_rangeEndMs);
    next->setOffline(m_playerOffline);
    std::unique_ptr<FFmpegPlayer> previous;
    {
        // Readers on other threads (the sources panel) hold the media's lock
        // while they read the player's values.
        ThreadAwareLocker holder;
        m_media.lock(holder);
        previous = std::move(m_player);
        m_player = std::move(next);
    }
    applyLoopMode(m_media.loopMode());
    if (!m_playerOffline)
        m_player->seek(shown >= 0.0 ? shown : (backward ? std::numeric_limits<double>::max() : m_rangeStartMs));
    m_player->setState(state);
    m_player->setMedia(QString::fromStdString(m_path), hardware);
    m_offlineShown = false;
    m_reopening = true;
    deletePlayer(std::move(previous));
}

void PlayerWrapper::setRangeMs(double startMs, double endMs)
{
    m_rangeStartMs = std::max(0.0, startMs);
    m_rangeEndMs = endMs;
    m_player->setRange(m_rangeStartMs, m_rangeEndMs);
}

QSize PlayerWrapper::previewSize(QSize picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return QSize();
    if (picture.width() >= picture.height())
        return QSize(128, std::max(1, int(std::lround(128.0 * picture.height() / picture.width()))));
    return QSize(std::max(1, int(std::lround(64.0 * picture.width() / picture.height()))), 64);
}

QImage PlayerWrapper::transparentPreview(QSize size)
{
    QImage image(size.isEmpty() ? QSize(100, 100) : size, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    return image;
}

int PlayerWrapper::durationMs() const
{
    const VideoInfo i = m_player->info();
    double end = i.durationMs;
    if (m_rangeEndMs > 0.0 && m_rangeEndMs < end)
        end = m_rangeEndMs;
    return std::max(0, int(std::lround(end - m_rangeStartMs)));
}

int PlayerWrapper::positionMs() const
{
    if (m_media.isOfflineMode())
        return int(std::lround(m_player->backward() ? std::max(0.0, durationMs() - m_offlineMs) : m_offlineMs));
    const double p = m_player->position();
    return p < 0.0 ? 0 : std::max(0, int(std::lround(p - m_rangeStartMs)));
}

GLuint PlayerWrapper::textureId() const
{
    return m_uploader && m_uploads > 0 ? m_uploader->texture() : 0;
}

QString PlayerWrapper::displayName() const
{
    const QString name = QString::fromStdString(m_path).section(QLatin1Char('/'), -1);
    return name.isEmpty() ? m_kind : name;
}

void PlayerWrapper::applyLoopMode(MediaLoopMode mode)
{
    if (!m_reportsEnd) {
        // The media's own clock ends it: the animation goes round for ever.
        m_player->setLoop(true);
        return;
    }
    m_player->setLoop(mode == MediaLoopMode::Loop);
    m_player->setContinueAtEnd(m_continueAtEnd || mode == MediaLoopMode::PauseAtEnd);
}

void PlayerWrapper::setContinueAtEnd(bool on)
{
    m_continueAtEnd = on;
    applyLoopMode(m_media.loopMode());
}

void PlayerWrapper::play()
{
    m_player->setState(PlayerState::Playing);
}

void PlayerWrapper::pause()
{
    m_player->setState(PlayerState::Paused);
}

void PlayerWrapper::restart()
{
    m_offlineMs = 0.0;
    m_offlineShown = false;
    // Backward, the start is the range end (the player clamps it).
    m_player->seek(m_player->backward() ? std::numeric_limits<double>::max() : m_rangeStartMs);
}

void PlayerWrapper::initDisplay()
{
    if (m_uploader || !m_media.isGLInitialized())
        return;
    // Decoded pictures come top row first; textures hold the bottom row
    // first, as image and camera media store theirs.
    m_uploader = std::make_unique<TextureUploader>(m_media.glContext(), m_media.glSurface(), true);
    m_uploads = 0;
    m_allocatedWidth = m_allocatedHeight = 0;
    m_offlineShown = false;
}

void PlayerWrapper::releaseDisplay()
{
    if (!m_media.isGLInitialized()) {
        m_uploader.reset();
        return;
    }
    if (m_uploader) {
        m_media.publishNoTexture();
        m_uploader.reset();
        m_uploads = 0;
    }
}

void PlayerWrapper::checkLoaded()
{
    if (m_reopening) {
        if (m_player->opened()) {
            m_reopening = false;
        } else if (m_player->failed()) {
            m_reopening = false;
            m_hasError = true;
            m_errorMessage = m_player->errorMessage();
            qWarning().noquote() << m_kind << "source not playable after its decoder changed:" << m_errorMessage;
        }
        return;
    }
    if (m_loadHandled || m_media.mediaId().isNull())
        return;
    if (m_player->opened()) {
        const VideoInfo i = m_player->info();
        if (!waitForPreview(i))
            return;
        m_media.setWidth(i.width);
        m_media.setHeight(i.height);
        m_loadHandled = true;
        applyLoopMode(m_media.loopMode());
        createBenchmarkRecord();
        m_media.setLoaded(m_media.mediaId());
        emit m_media.mediaSizeChanged(m_media.mediaId());
        emit m_media.durationChanged();
    } else if (m_player->failed()) {
        m_loadHandled = true;
        m_hasError = true;
        m_errorMessage = m_player->errorMessage();
        stopCountingPreview();
        m_media.setWidth(0);
        m_media.setHeight(0);
        qWarning().noquote() << m_kind << "source not playable:" << m_errorMessage;
        // Loaded all the same, so that a display request does not wait for
        // ever; it shows no texture.
        m_media.setLoaded(m_media.mediaId());
    }
}

bool PlayerWrapper::waitForPreview(const VideoInfo& info)
{
    if (!m_previewHook || m_media.isOfflineMode() || !info.codecsSupported) {
        stopCountingPreview();
        return true;
    }
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (m_previewWaitStartMs < 0)
        m_previewWaitStartMs = now;
    // Takes the first decoded picture even before playing starts.
    m_player->update();
    if (!m_player->hasFrame() && now - m_previewWaitStartMs < PreviewWaitMs)
        return false;
    if (m_player->hasFrame())
        m_previewHook(m_player->frame());
    else
        qWarning().noquote() << m_kind << "source: no picture decoded within" << PreviewWaitMs
                             << "ms; it loads without a thumbnail";
    stopCountingPreview();
    return true;
}

void PlayerWrapper::stopCountingPreview()
{
    if (m_previewCounted) {
        m_previewCounted = false;
        --videoPreviewsInProgress;
    }
}

void PlayerWrapper::createBenchmarkRecord()
{
    const std::shared_ptr<MediaBenchmark> benchmark = MediaBenchmark::installed();
    if (!benchmark)
        return;
    const VideoInfo i = m_player->info();
    const QString path = QString::fromStdString(m_path);
    m_benchmarkRecord = MediaBenchmark::videoRecordName(path);
    QVariantMap metadata;
    // The key the record readers know; the player layer is FFmpeg's.
    metadata.insert(QStringLiteral("mdk_version"), QString::fromLatin1(av_version_info()));
    metadata.insert(QStringLiteral("media_path"), path);
    metadata.insert(QStringLiteral("codecs_supported"), i.codecsSupported);
    QStringList decoders = i.hardware ? configuredVideoDecoders() : QStringList();
    for (const QString& software : defaultMDKDecoders())
        if (!decoders.contains(software))
            decoders << software;
    metadata.insert(QStringLiteral("decoders"), decoders);
    metadata.insert(QStringLiteral("mdkplayer_mediainfo"), i.mediaInformation);
    benchmark->createRecord(m_benchmarkRecord, metadata, MediaBenchmark::ReservedSamples);
}

void PlayerWrapper::benchmarkInterval(const char* name, std::int64_t& stampNs)
{
    if (m_benchmarkRecord.isEmpty() || m_previewCounted)
        return;
    const std::shared_ptr<MediaBenchmark> benchmark = MediaBenchmark::installed();
    if (!benchmark || !benchmark->hasRecord(m_benchmarkRecord))
        return;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (stampNs >= 0) {
        QVariantMap values;
        values.insert(QString::fromLatin1(name), double(now - stampNs) / 1e6);
        benchmark->addTimestamp(m_benchmarkRecord, values);
    }
    stampNs = now;
}

void PlayerWrapper::syncOffline()
{
    if (m_playerOffline != m_media.isOfflineMode()) {
        m_playerOffline = m_media.isOfflineMode();
        m_player->setOffline(m_playerOffline);
        m_offlineShown = false;
        m_offlineMs = 0.0;
    }
}

void PlayerWrapper::upload(bool exact)
{
    if (!m_uploader || !m_player->hasFrame())
        return;
    const DecodedFrame& frame = m_player->frame();
    // A picture already uploaded and handed back holds no pixels: its
    // texture shows it still.
    if (frame.pixels.size() < frame.byteSize())
        return;
    FrameData data;
    data.width = frame.width;
    data.height = frame.height;
    data.format = frame.format;
    data.pixels = frame.pixels.data();
    data.colour = frame.colour;
    data.bottomRowFirst = frame.bottomRowFirst;
    GLContextGuard guard(m_media.glContext(), m_media.glSurface(), GLContextGuard::OnFailure::Fatal,
                         "src/media/playerwrapper", __LINE__);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    if (!f)
        return;
    // A new size or layout, the first frame and every exact (offline) frame
    // go straight to the output; other frames stream through the buffers.
    if (exact || m_uploads == 0 || frame.width != m_allocatedWidth || frame.height != m_allocatedHeight
        || frame.format != m_allocatedFormat || frame.colour != m_allocatedColour) {
        m_uploader->allocate(data, f);
        m_allocatedWidth = frame.width;
        m_allocatedHeight = frame.height;
        m_allocatedFormat = frame.format;
        m_allocatedColour = frame.colour;
    } else {
        m_uploader->swapBuffers();
        m_uploader->upload(data, f);
    }
    ++m_uploads;
    if (m_media.publishedTexture() != m_uploader->texture() && !m_media.isStoppedAtEnd())
        m_media.publishTexture(m_uploader->texture());
    m_media.notifyTextureUpdated();
    // The thumbnail, when none was made before the load, is the last use of
    // the pixels on this side.
    if (m_previewHook)
        m_previewHook(frame);
    m_player->releaseShownPixels();
}

void PlayerWrapper::stepOffline()
{
    const StepResult r = m_player->step(m_offlineMs, StepTimeoutMs);
    m_offlineShown = true;
    if (r == StepResult::NewFrame)
        upload(true);
    else if (r == StepResult::ReachedEnd && m_reportsEnd)
        emit m_media.mediaReachedEnd();
}

void PlayerWrapper::advanceTime(double ms)
{
    checkLoaded();
    syncOffline();
    if (!m_media.isOfflineMode() || !m_loadHandled || m_hasError || m_reopening)
        return;
    if (!m_offlineShown) {
        // The frame at the start shows before the first step moves on.
        stepOffline();
        if (m_media.isStoppedAtEnd())
            return;
    }
    m_offlineMs += std::max(0.0, ms) * m_offlineSpeed;
    stepOffline();
}

void PlayerWrapper::render()
{
    checkLoaded();
    syncOffline();
    if (!m_loadHandled || m_hasError || m_reopening || !m_media.isDisplaying())
        return;
    if (m_media.isOfflineMode()) {
        if (!m_offlineShown)
            stepOffline();
        return;
    }
    // The first picture may have been taken for the thumbnail already.
    const bool fresh = m_player->update();
    if (fresh)
        benchmarkInterval("new_frame_ready_interval_msec", m_frameReadyStampNs);
    if (fresh || (m_uploads == 0 && m_player->hasFrame())) {
        upload(false);
        benchmarkInterval("render_video_interval_msec", m_renderStampNs);
    }
    if (m_player->takeEnded() && m_reportsEnd)
        emit m_media.mediaReachedEnd();
}

void PlayerWrapper::requestPreview(const Media::PreviewCallback& callback,
                                   const std::function<QImage(QSize)>& placeholder) const
{
    if (!ov_verify(bool(callback), OV_CHECK_MSG("src/media/playerwrapper", QStringLiteral("A preview was requested without a callback"))))
        return;
    const QSize size = previewSize(m_media.size());
    QImage image;
    if (m_player->hasFrame() && !size.isEmpty()) {
        image = m_player->frame().scaledImage(size);
        // The shown picture's pixels went back to the decoder: it is read
        // from its texture (this runs on the render thread, as uploads do).
        if (image.isNull() && m_uploads > 0 && m_uploader && m_media.isGLInitialized()) {
            GLContextGuard guard(m_media.glContext(), m_media.glSurface(), GLContextGuard::OnFailure::Fatal,
                                 "src/media/playerwrapper", __LINE__);
            if (QOpenGLFunctions_3_3_Core* f = guard.functions())
                image = GLRenderer::textureToReducedImage(m_uploader->texture(), size, f);
        }
    }
    if (image.isNull())
        image = placeholder ? placeholder(size) : transparentPreview(size);
    callback(std::move(image));
}

} // namespace OV2
