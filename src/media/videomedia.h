#pragma once

// A video file source played through the player layer: range, speed,
// direction, volume (its sound goes to the shared audio output) and hardware
// decoding, seeks by ratio of the range.

#include "src/media/mediasync.h"
#include "src/media/playermedia.h"

#include <QVariantMap>

#include <atomic>
#include <functional>
#include <mutex>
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
    // loaded on a later frame, once its thumbnail exists.
    void load(const std::string& path);

    // The loop mode, the file, the played range, direction, speed, volume
    // and the decoder choice.
    void fillBlueprint(MediaBlueprint& bp) const override;

    // Clamped to half a second before the end.
    void seekToRatio(float ratio);
    void setPlaybackSpeed(double speed);
    // Any other value than the three directions is refused with a report.
    void setPlaybackDirection(int direction);
    // Negative volumes give 0.
    void setVolume(float volume);
    void play() override;
    // Sends the shown position to the other computers of a network session
    // (see onIdAssigned).
    void pause() override;
    void restart() override;
    void render() override;
    void advanceTime(double ms) override;
    // Registers "setNextStartPositionForVideo<id>": a position (ms of the
    // file) received through it is where the next play resumes.
    void onIdAssigned() override;
    // The first value must be a 64-bit integer, anything else is ignored.
    // Any thread.
    void applyStartPosition(const MediaSync::Args& args);
    bool hasStartPositionFunction() const { return bool(m_startPositionFunction); }
    // Where the next play resumes, ms of the file; negative: where it was.
    std::int64_t pendingStartPositionMs() const { return m_pendingStartMs.load(); }
    void setStartPosition(std::int64_t ms);
    // At least 500 ms.
    void setEndPosition(std::int64_t ms);
    // Takes effect at once on an opened file: its decoder opens again at
    // the shown position, playing if it played; a displayed video restarts
    // its display. Where no hardware decoder exists, decoding stays in
    // software.
    void setHardwareAcceleration(bool on);

    // Any thread: single values written on the render thread.
    double playbackSpeed() const { return m_speed; }
    VideoPlaybackDirection playbackDirection() const { return m_direction; }
    float volume() const { return m_volume; }
    // The played range, ms of the file; an end of 0 is the file's end.
    std::int64_t startPositionMs() const { return m_start; }
    std::int64_t endPositionMs() const { return m_end; }
    // 0 before the file opened.
    int fileDurationMs() const;
    // The shown frame's time over the file's duration; 0 before any.
    float positionRatio() const;
    bool hardwareAcceleration() const { return m_hardware.load(); }
    QString filePath() const { return QString::fromStdString(path()); }
    // The thumbnail: the first frame shown, at previewSize. Until there is
    // one, and for a file that cannot be played or whose codec is refused,
    // the grey media icon (greyThumbnail).
    QImage preview() const;
    static const char* const greyThumbnailPath; // ":/icones/media/media_grey_128x128.png"
    static QImage greyThumbnail();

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

    // The least time between two playbackPositionChanged while playing.
    static constexpr int PositionSignalIntervalMs = 50;

signals:
    // The shown frame's time over the file's duration, from the render
    // thread as new frames show (at most every PositionSignalIntervalMs)
    // and once after every seek; GUI receivers get it queued.
    void playbackPositionChanged(float position);

protected:
    QImage previewPlaceholder(QSize size) const override;

private:
    void takeThumbnail();
    void takeThumbnail(const DecodedFrame& frame);
    void configurePlayer(FFmpegPlayer& player);
    void reportPosition();

    double m_speed = 1.0;
    VideoPlaybackDirection m_direction = VideoPlaybackDirection::Forward;
    float m_volume = 1.f;
    std::int64_t m_start = 0;
    std::int64_t m_end = 0;
    // Read by the sources panel while the render side may change it.
    std::atomic<bool> m_hardware{false};
    std::atomic<std::int64_t> m_pendingStartMs{-1};
    mutable std::mutex m_thumbnailMutex;
    QImage m_thumbnail;
    bool m_hasThumbnail = false;
    std::unique_ptr<MediaSync::Function> m_startPositionFunction;
    int m_reportedUploads = 0;
    double m_reportedPosition = -1.0;
    std::int64_t m_reportedAtMs = 0;
};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::VideoPlaybackDirection)
