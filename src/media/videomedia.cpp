#include "src/media/videomedia.h"

#include "src/core/base/ovcheck.h"

#include <QDebug>

#include <algorithm>

namespace OV2 {

VideoMedia::VideoMedia()
    : PlayerMedia(QStringLiteral("Video"))
{
    player().setAudioSink(makeAudioSink());
    // RGBA from the workers goes straight into the drawn texture. Packed
    // YUV (setPreferPackedYuv) halves the bytes but adds a shader pass per
    // frame, which costs more than it saves on a software renderer: sixteen
    // 720p clips hold about 28 fps as RGBA there against 4.5 as UYVY.
    player().setPreferPackedYuv(false);
}

VideoMedia::~VideoMedia() = default;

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
    open(path, m_hardware);
}

void VideoMedia::seekToRatio(float ratio)
{
    m_seekRatio = std::clamp(ratio, 0.f, 1.f);
    const double length = durationMs();
    const double target = std::clamp(double(m_seekRatio) * length, 0.0, std::max(0.0, length - 500.0));
    player().seek(rangeStartMs() + target);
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
    m_hardware = on;
}

} // namespace OV2
