#include "src/media/playermedia.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/core/textureuploader.h"
#include "src/media/guardedplayercall.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace OV2 {

PlayerMedia::PlayerMedia(const QString& kind)
    : m_kind(kind),
      m_player(std::make_unique<FFmpegPlayer>())
{
}

PlayerMedia::~PlayerMedia()
{
    // The uploader's GL goes with freeGL; one left here has no context.
    if (m_uploader && !glContext())
        m_uploader.release(); // NOLINT: its GL died with the context
    // The player's worker may be inside a read that takes its time to give
    // up: its deletion does not hold the render thread past a second.
    FFmpegPlayer* player = m_player.release();
    runGuardedPlayerCall([player] { delete player; }, false, 0, 2000);
}

void PlayerMedia::open(const std::string& path, bool hardware)
{
    m_path = path;
    m_player->setRange(m_rangeStartMs, m_rangeEndMs);
    m_player->setMedia(QString::fromStdString(path), hardware);
}

void PlayerMedia::setRangeMs(double startMs, double endMs)
{
    m_rangeStartMs = std::max(0.0, startMs);
    m_rangeEndMs = endMs;
    m_player->setRange(m_rangeStartMs, m_rangeEndMs);
}

QSize PlayerMedia::previewSize(QSize picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return QSize();
    if (picture.width() >= picture.height())
        return QSize(128, std::max(1, int(std::lround(128.0 * picture.height() / picture.width()))));
    return QSize(std::max(1, int(std::lround(64.0 * picture.width() / picture.height()))), 64);
}

bool PlayerMedia::supportsLoopMode(MediaLoopMode mode) const
{
    return mode == MediaLoopMode::PauseAtEnd || Media::supportsLoopMode(mode);
}

int PlayerMedia::durationMs() const
{
    const VideoInfo i = m_player->info();
    double end = i.durationMs;
    if (m_rangeEndMs > 0.0 && m_rangeEndMs < end)
        end = m_rangeEndMs;
    return std::max(0, int(std::lround(end - m_rangeStartMs)));
}

int PlayerMedia::positionMs() const
{
    if (isOfflineMode())
        return int(std::lround(m_player->backward() ? std::max(0.0, durationMs() - m_offlineMs) : m_offlineMs));
    const double p = m_player->position();
    return p < 0.0 ? 0 : std::max(0, int(std::lround(p - m_rangeStartMs)));
}

GLuint PlayerMedia::textureId() const
{
    return m_uploader && m_uploads > 0 ? m_uploader->texture() : 0;
}

QString PlayerMedia::displayName() const
{
    const QString name = QString::fromStdString(m_path).section(QLatin1Char('/'), -1);
    return name.isEmpty() ? m_kind : name;
}

void PlayerMedia::applyLoopMode(MediaLoopMode mode)
{
    m_player->setLoop(mode == MediaLoopMode::Loop);
    m_player->setContinueAtEnd(m_continueAtEnd || mode == MediaLoopMode::PauseAtEnd);
}

void PlayerMedia::setContinueAtEnd(bool on)
{
    m_continueAtEnd = on;
    applyLoopMode(loopMode());
}

void PlayerMedia::play()
{
    m_player->setState(PlayerState::Playing);
}

void PlayerMedia::pause()
{
    m_player->setState(PlayerState::Paused);
}

void PlayerMedia::restart()
{
    m_offlineMs = 0.0;
    m_offlineShown = false;
    // Backward, the start is the range end (the player clamps it).
    m_player->seek(m_player->backward() ? std::numeric_limits<double>::max() : m_rangeStartMs);
}

void PlayerMedia::initDisplay()
{
    if (m_uploader || !isGLInitialized())
        return;
    // Decoded pictures come top row first; textures hold the bottom row
    // first, as image and camera media store theirs.
    m_uploader = std::make_unique<TextureUploader>(glContext(), glSurface(), true);
    m_uploads = 0;
    m_allocatedWidth = m_allocatedHeight = 0;
    m_offlineShown = false;
}

void PlayerMedia::releaseDisplay()
{
    if (!isGLInitialized()) {
        m_uploader.reset();
        return;
    }
    if (m_uploader) {
        publishNoTexture();
        m_uploader.reset();
        m_uploads = 0;
    }
}

void PlayerMedia::onFreeGL(QOpenGLFunctions_3_3_Core*)
{
    releaseDisplay();
}

void PlayerMedia::checkLoaded()
{
    if (m_loadHandled || mediaId().isNull())
        return;
    if (m_player->opened()) {
        const VideoInfo i = m_player->info();
        setWidth(i.width);
        setHeight(i.height);
        m_loadHandled = true;
        applyLoopMode(loopMode());
        setLoaded(mediaId());
        emit mediaSizeChanged(mediaId());
        emit durationChanged();
    } else if (m_player->failed()) {
        m_loadHandled = true;
        m_hasError = true;
        m_errorMessage = m_player->errorMessage();
        setWidth(0);
        setHeight(0);
        qWarning().noquote() << m_kind << "source not playable:" << m_errorMessage;
        // Loaded all the same, so that a display request does not wait for
        // ever; it shows no texture.
        setLoaded(mediaId());
    }
}

void PlayerMedia::syncOffline()
{
    if (m_playerOffline != isOfflineMode()) {
        m_playerOffline = isOfflineMode();
        m_player->setOffline(m_playerOffline);
        m_offlineShown = false;
        m_offlineMs = 0.0;
    }
}

void PlayerMedia::upload(bool exact)
{
    if (!m_uploader || !m_player->hasFrame())
        return;
    const DecodedFrame& frame = m_player->frame();
    FrameData data;
    data.width = frame.width;
    data.height = frame.height;
    data.format = frame.format;
    data.pixels = frame.pixels.data();
    GLContextGuard guard(glContext(), glSurface(), GLContextGuard::OnFailure::Fatal, "src/media/playermedia", __LINE__);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    if (!f)
        return;
    // A new size or layout, the first frame and every exact (offline) frame
    // go straight to the output; other frames stream through the buffers.
    if (exact || m_uploads == 0 || frame.width != m_allocatedWidth || frame.height != m_allocatedHeight
        || frame.format != m_allocatedFormat) {
        m_uploader->allocate(data, f);
        m_allocatedWidth = frame.width;
        m_allocatedHeight = frame.height;
        m_allocatedFormat = frame.format;
    } else {
        m_uploader->swapBuffers();
        m_uploader->upload(data, f);
    }
    ++m_uploads;
    if (publishedTexture() != m_uploader->texture() && !isStoppedAtEnd())
        publishTexture(m_uploader->texture());
    notifyTextureUpdated();
}

void PlayerMedia::stepOffline()
{
    const StepResult r = m_player->step(m_offlineMs, StepTimeoutMs);
    m_offlineShown = true;
    if (r == StepResult::NewFrame)
        upload(true);
    else if (r == StepResult::ReachedEnd)
        emit mediaReachedEnd();
}

void PlayerMedia::advanceTime(double ms)
{
    checkLoaded();
    syncOffline();
    if (!isOfflineMode() || !m_loadHandled || m_hasError)
        return;
    if (!m_offlineShown) {
        // The frame at the start shows before the first step moves on.
        stepOffline();
        if (isStoppedAtEnd())
            return;
    }
    m_offlineMs += std::max(0.0, ms) * m_offlineSpeed;
    stepOffline();
}

void PlayerMedia::render()
{
    checkLoaded();
    syncOffline();
    if (!m_loadHandled || m_hasError || !isDisplaying())
        return;
    if (isOfflineMode()) {
        if (!m_offlineShown)
            stepOffline();
        return;
    }
    if (m_player->update())
        upload(false);
    if (m_player->takeEnded())
        emit mediaReachedEnd();
}

void PlayerMedia::requestPreview(PreviewCallback callback)
{
    if (!ov_verify(bool(callback), OV_CHECK_MSG("src/media/playermedia", QStringLiteral("PlayerMedia::requestPreview without a callback"))))
        return;
    const QSize size = previewSize(this->size());
    QImage image;
    if (m_player->hasFrame() && !size.isEmpty()) {
        const QImage picture = m_player->frame().toImage();
        if (!picture.isNull())
            image = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.isNull())
        image = previewPlaceholder(size);
    callback(std::move(image));
}

QImage PlayerMedia::previewPlaceholder(QSize size) const
{
    // Nothing decoded yet, or no picture at all: transparent, never
    // uninitialised memory.
    QImage image(size.isEmpty() ? QSize(100, 100) : size, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    return image;
}

} // namespace OV2
