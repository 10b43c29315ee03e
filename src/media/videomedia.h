#pragma once

// A video file source played through the player layer: range, speed,
// direction, volume (its sound goes to the shared audio output) and hardware
// decoding, seeks by ratio of the range.

#include "src/media/playermedia.h"

#include <QVariantMap>

#include <functional>
#include <string>

namespace OV2 {

// Paused: a play keeps the picture still.
enum class VideoPlaybackDirection : std::int32_t { Backward = 0, Paused = 1, Forward = 2 };

class VideoMedia : public PlayerMedia
{
    Q_OBJECT

public:
    VideoMedia();
    ~VideoMedia() override;

    // The load step: the file opens on the player's worker; the media is
    // loaded on a later frame.
    void load(const std::string& path);

    // Clamped to half a second before the end.
    void seekToRatio(float ratio);
    void setPlaybackSpeed(double speed);
    // Any other value than the three directions is refused with a report.
    void setPlaybackDirection(int direction);
    // Negative volumes give 0.
    void setVolume(float volume);
    void play() override;
    void setStartPosition(std::int64_t ms);
    // At least 500 ms.
    void setEndPosition(std::int64_t ms);
    void setHardwareAcceleration(bool on);

    double playbackSpeed() const { return m_speed; }
    VideoPlaybackDirection playbackDirection() const { return m_direction; }
    float volume() const { return m_volume; }
    std::int64_t startPosition() const { return m_start; }
    std::int64_t endPosition() const { return m_end; }
    bool hardwareAcceleration() const { return m_hardware; }
    float seekRatio() const { return m_seekRatio; }

    // Any thread. False once the file opened with a video codec we refuse
    // (see mediainformation.h); true before.
    bool codecsSupported() const { return info().codecsSupported; }
    // The video stream's codec parameters (the media information dialog
    // shows them); empty before the file opened.
    QVariantMap codecParameters() const { return info().codecParameters; }
    QVariantMap mediaInformation() const { return info().mediaInformation; }
    // The message for a refused codec, and showing it through show (the
    // program's message dialog: title, text).
    QString unsupportedCodecText() const;
    using MessagePresenter = std::function<void(const QString& title, const QString& text)>;
    void showUnsupportedCodecDialog(const MessagePresenter& show) const;

private:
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
