#pragma once

// A video file source. Decoding is not part of this build: the media keeps
// its file and playback settings so that sources, projects and commands work
// unchanged, reports itself unavailable and never loads.

#include "src/media/unavailablemedia.h"

#include <string>

namespace OV2 {

enum class VideoPlaybackDirection : std::int32_t { Backward = 0, Forward = 1 };

class VideoMedia : public UnavailableMedia
{
    Q_OBJECT

public:
    VideoMedia();
    ~VideoMedia() override;

    // The load step: stores the path and reports that it cannot be played.
    void load(const std::string& path);

    void seekToRatio(float ratio);
    void setPlaybackSpeed(double speed);
    // Backward playing is not supported: refused with a report.
    void setPlaybackDirection(int direction);
    // Negative volumes give 0.
    void setVolume(float volume);
    void setStartPosition(std::int64_t ms);
    void setEndPosition(std::int64_t ms);
    void setHardwareAcceleration(bool on);

    const std::string& path() const { return m_path; }
    double playbackSpeed() const { return m_speed; }
    VideoPlaybackDirection playbackDirection() const { return m_direction; }
    float volume() const { return m_volume; }
    std::int64_t startPosition() const { return m_start; }
    std::int64_t endPosition() const { return m_end; }
    bool hardwareAcceleration() const { return m_hardware; }
    float seekRatio() const { return m_seekRatio; }

private:
    std::string m_path;
    double m_speed = 1.0;
    VideoPlaybackDirection m_direction = VideoPlaybackDirection::Forward;
    float m_volume = 1.f;
    std::int64_t m_start = 0;
    std::int64_t m_end = 0;
    bool m_hardware = false;
    float m_seekRatio = 0.f;
};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::VideoPlaybackDirection)
