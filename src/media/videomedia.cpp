#include "src/media/videomedia.h"

#include "src/core/base/ovcheck.h"
#include "src/core/renderdevice.h"
#include "src/media/mediablueprint.h"

#include <QDateTime>
#include <QDebug>
#include <QSettings>

#include <algorithm>
#include <cmath>

// Resources of a static library are kept only when something names them.
static void initMediaResources()
{
    Q_INIT_RESOURCE(media);
}

namespace OV2 {

const char* const VideoMedia::greyThumbnailPath = ":/icones/media/media_grey_128x128.png";

QImage VideoMedia::greyThumbnail()
{
    static const QImage icon = [] {
        initMediaResources();
        QImage image(QString::fromLatin1(greyThumbnailPath));
        if (!ov_verify(!image.isNull(), OV_CHECK_MSG("src/media/videomedia", QStringLiteral("The grey media icon is missing")))) {
            image = QImage(128, 128, QImage::Format_RGBA8888);
            image.fill(QColor(128, 128, 128));
        }
        return image.convertToFormat(QImage::Format_RGBA8888);
    }();
    return icon;
}

VideoMedia::VideoMedia()
    : PlayerMedia(QStringLiteral("Video")),
      // The program's choice for new videos; each can change it.
      m_hardware(QSettings().value(QStringLiteral("videoHWAccel"), false).toBool())
{
    configurePlayer(player());
    wrapper().setPreviewBeforeLoad([this](const DecodedFrame& frame) { takeThumbnail(frame); });
}

void VideoMedia::configurePlayer(FFmpegPlayer& p)
{
    p.setAudioSink(makeAudioSink());
    // Planar pictures stay in their own planes for the render side's shader
    // where the GL is hardware; a software rasteriser gets RGBA from the
    // workers, straight into the drawn texture (decodesIntoPlanes). Packed
    // YUV adds the same shader pass without the planes' saving: 4.5 fps for
    // sixteen 720p clips on llvmpipe against about 30 as RGBA (bench_media).
    p.setNativePlanes(decodesIntoPlanes(renderDevice()));
    p.setPreferPackedYuv(false);
    p.setPlaybackRate(m_speed);
    p.setVolume(m_volume);
}

void VideoMedia::fillBlueprint(MediaBlueprint& bp) const
{
    Media::fillBlueprint(bp);
    bp.filePath = filePath();
    bp.playbackDirection = int(m_direction);
    bp.startPosition = int(m_start);
    bp.endPosition = int(m_end > 0 ? m_end : std::int64_t(fileDurationMs()));
    bp.playbackSpeed = m_speed;
    bp.volume = m_volume;
    bp.hardwareAcceleration = m_hardware.load();
}

VideoMedia::~VideoMedia()
{
    // No received position reaches a media being destroyed.
    m_startPositionFunction.reset();
}

void VideoMedia::onIdAssigned()
{
    auto previous = std::move(m_startPositionFunction);
    m_startPositionFunction = MediaSync::registerFunction(
        QStringLiteral("setNextStartPositionForVideo%1").arg(mediaId().value()),
        [this](const MediaSync::Args& args) { applyStartPosition(args); });
}

void VideoMedia::applyStartPosition(const MediaSync::Args& args)
{
    if (const std::int64_t* ms = netsync::argumentAs<std::int64_t>(args, 0))
        m_pendingStartMs.store(std::max<std::int64_t>(0, *ms));
}

int VideoMedia::fileDurationMs() const
{
    return int(std::lround(info().durationMs));
}

float VideoMedia::positionRatio() const
{
    const double length = info().durationMs;
    const double at = player().position();
    if (length <= 0.0 || at < 0.0)
        return 0.f;
    return float(std::clamp(at / length, 0.0, 1.0));
}

QImage VideoMedia::preview() const
{
    std::lock_guard<std::mutex> lock(m_thumbnailMutex);
    return m_hasThumbnail ? m_thumbnail : greyThumbnail();
}

QImage VideoMedia::previewPlaceholder(QSize) const
{
    return greyThumbnail();
}

void VideoMedia::takeThumbnail()
{
    if (!m_hasThumbnail && player().hasFrame())
        takeThumbnail(player().frame());
}

void VideoMedia::takeThumbnail(const DecodedFrame& frame)
{
    if (m_hasThumbnail)
        return;
    // The size of the file, not yet the media's before it counts as loaded.
    const QSize size = previewSize(QSize(frame.width, frame.height));
    QImage thumbnail = size.isEmpty() ? QImage() : frame.scaledImage(size);
    if (thumbnail.isNull())
        return;
    std::lock_guard<std::mutex> lock(m_thumbnailMutex);
    m_thumbnail = std::move(thumbnail);
    m_hasThumbnail = true;
}

void VideoMedia::render()
{
    PlayerMedia::render();
    takeThumbnail();
    reportPosition();
}

void VideoMedia::reportPosition()
{
    if (isOfflineMode() || uploadCount() == m_reportedUploads)
        return;
    const double at = player().position();
    if (at < 0.0)
        return;
    // A frame away from where the clock would have brought the last one is
    // a seek, reported at once; playing on is reported at a steady pace.
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    const bool jumped = m_reportedPosition < 0.0 || std::abs(at - m_reportedPosition) > 1000.0;
    if (!jumped && now - m_reportedAtMs < PositionSignalIntervalMs)
        return;
    m_reportedUploads = uploadCount();
    m_reportedPosition = at;
    m_reportedAtMs = now;
    emit playbackPositionChanged(positionRatio());
}

void VideoMedia::advanceTime(double ms)
{
    PlayerMedia::advanceTime(ms);
    takeThumbnail();
}

void VideoMedia::pause()
{
    PlayerMedia::pause();
    if (!m_startPositionFunction)
        return;
    // The shown frame's time, inside the played range.
    const double shown = player().position();
    const double start = rangeStartMs();
    double at = shown < 0.0 ? start : shown;
    if (m_end > 0)
        at = std::min(at, double(m_end));
    m_startPositionFunction->call({std::int64_t(std::llround(std::max(at, start)))});
}

void VideoMedia::restart()
{
    m_pendingStartMs.store(-1);
    PlayerMedia::restart();
}

QString VideoMedia::unsupportedCodecText() const
{
    return QStringLiteral("This video codec is not supported\n") + displayName() + QStringLiteral(" (")
           + codecParameters().value(QStringLiteral("codec")).toString() + QStringLiteral(")");
}

void VideoMedia::showUnsupportedCodecDialog(const MessagePresenter& show) const
{
    const QString text = unsupportedCodecText();
    if (show)
        show(QStringLiteral("Unsupported media"), text);
    else
        qWarning().noquote() << "Unsupported media:" << text;
}

void VideoMedia::load(const std::string& path)
{
    open(path, m_hardware.load());
}

void VideoMedia::seekToRatio(float ratio)
{
    const float clamped = std::clamp(ratio, 0.f, 1.f);
    const double length = durationMs();
    const double target = std::clamp(double(clamped) * length, 0.0, std::max(0.0, length - 500.0));
    player().seek(rangeStartMs() + target);
    // The first frame shown at the new place is reported at once; frames
    // shown before it are not reported any more.
    m_reportedPosition = -1.0;
    m_reportedUploads = uploadCount();
}

void VideoMedia::setPlaybackSpeed(double speed)
{
    if (ov_verify(speed > 0.0, OV_CHECK_MSG("src/media/videomedia",
                                            QStringLiteral("VideoMedia::setPlaybackSpeed invalid speed %1").arg(speed)))) {
        m_speed = speed;
        player().setPlaybackRate(speed);
        setOfflineSpeed(speed);
    }
}

void VideoMedia::setPlaybackDirection(int direction)
{
    // A stored or received value out of range keeps the current direction.
    if (!ov_verify(direction >= int(VideoPlaybackDirection::Backward) && direction <= int(VideoPlaybackDirection::Forward),
                   OV_CHECK_MSG("src/media/videomedia",
                                QStringLiteral("VideoMedia::setPlaybackDirection unsupported direction %1").arg(direction))))
        return;
    m_direction = VideoPlaybackDirection(direction);
    if (m_direction != VideoPlaybackDirection::Paused)
        player().setBackward(m_direction == VideoPlaybackDirection::Backward);
    if (isDisplaying() && !isStoppedAtEnd() && !isPausedAtEnd())
        play();
}

void VideoMedia::play()
{
    // A position received while paused is where this run resumes; the one
    // this computer sent itself is where it already is.
    const std::int64_t resume = m_pendingStartMs.exchange(-1);
    if (resume >= 0) {
        double at = std::max(double(resume), rangeStartMs());
        if (m_end > 0)
            at = std::min(at, double(m_end));
        const double shown = player().position();
        if (shown < 0.0 || std::abs(shown - at) >= 1.0)
            player().seek(at);
    }
    if (m_direction == VideoPlaybackDirection::Paused)
        PlayerMedia::pause();
    else
        PlayerMedia::play();
}

void VideoMedia::setVolume(float volume)
{
    m_volume = std::max(0.f, volume);
    player().setVolume(m_volume);
}

void VideoMedia::setStartPosition(std::int64_t ms)
{
    m_start = std::max<std::int64_t>(0, ms);
    setRangeMs(double(m_start), m_end > 0 ? double(m_end) : 0.0);
    emit durationChanged();
}

void VideoMedia::setEndPosition(std::int64_t ms)
{
    m_end = std::max<std::int64_t>(500, ms);
    setRangeMs(double(m_start), double(m_end));
    emit durationChanged();
}

void VideoMedia::setHardwareAcceleration(bool on)
{
    if (on == m_hardware)
        return;
    m_hardware = on;
    // Before the load step the open takes the choice itself; a file that
    // could not be read stays in its error state.
    if (path().empty() || hasError())
        return;
    wrapper().reopen(on, [this](FFmpegPlayer& p) { configurePlayer(p); });
    if (isDisplaying()) {
        endDisplay();
        releaseDisplay();
        startDisplayWhenLoaded();
    }
}

} // namespace OV2
