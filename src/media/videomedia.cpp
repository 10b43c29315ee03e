#include "src/media/videomedia.h"

#include "src/core/base/ovcheck.h"

#include <algorithm>

namespace OV2 {

VideoMedia::VideoMedia()
    : UnavailableMedia(QStringLiteral("Video"))
{
}

VideoMedia::~VideoMedia() = default;

void VideoMedia::load(const std::string& path)
{
    m_path = path;
    report(QString::fromStdString(path));
}

void VideoMedia::seekToRatio(float ratio)
{
    m_seekRatio = std::clamp(ratio, 0.f, 1.f);
}

void VideoMedia::setPlaybackSpeed(double speed)
{
    if (ov_verify(speed > 0.0, OV_CHECK_MSG("src/media/videomedia", QStringLiteral("Invalid playback speed %1").arg(speed))))
        m_speed = speed;
}

void VideoMedia::setPlaybackDirection(int direction)
{
    // Only forward playing exists; a stored or received backward request
    // keeps the current direction.
    if (ov_verify(direction == int(VideoPlaybackDirection::Forward),
                  OV_CHECK_MSG("src/media/videomedia",
                               QStringLiteral("Unsupported playback direction %1").arg(direction))))
        m_direction = VideoPlaybackDirection::Forward;
}

void VideoMedia::setVolume(float volume)
{
    m_volume = std::max(0.f, volume);
}

void VideoMedia::setStartPosition(std::int64_t ms)
{
    m_start = std::max<std::int64_t>(0, ms);
    emit durationChanged();
}

void VideoMedia::setEndPosition(std::int64_t ms)
{
    m_end = std::max<std::int64_t>(500, ms);
    emit durationChanged();
}

void VideoMedia::setHardwareAcceleration(bool on)
{
    m_hardware = on;
}

} // namespace OV2
