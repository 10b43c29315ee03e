#pragma once

// One media file opened with FFmpeg, decoded frame by frame into packed RGBA.
// Used from one thread at a time (the player's worker); only cancel() may be
// called from elsewhere, and it makes every blocking read return at once.

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace OV2 {

// A decoded picture: rows packed (stride == width * 4), top row first.
struct DecodedFrame
{
    int width = 0;
    int height = 0;
    double ptsMs = 0.0;
    double durationMs = 0.0;
    std::vector<std::uint8_t> pixels;
};

struct VideoInfo
{
    bool hasVideo = false;
    int width = 0;
    int height = 0;
    double durationMs = 0.0;
    double frameRate = 0.0;
    std::int64_t bitRate = 0;
    int streamCount = 0;
    QString container;
    QString codec;       // avcodec name: "h264", "gif", "av1"...
    QString pixelFormat; // "yuv420p"...
    bool hardware = false;
};

class VideoDecoder
{
public:
    enum class Status { Frame, End, Error };

    VideoDecoder();
    ~VideoDecoder();

    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // False with a message when the file cannot be read or holds no video
    // stream. With hardware, a VAAPI device is tried first and decoding falls
    // back to software when none is offered.
    bool open(const QString& path, bool hardware, QString* error);
    const VideoInfo& info() const { return m_info; }
    QVariantMap infoMap() const;

    // The next frame in decoding order of presentation.
    Status decodeNext(DecodedFrame& frame);
    // Positions so that the next decodeNext answers the frame shown at ms
    // (the last one whose time is not after ms), decoding from the key
    // frame before it.
    bool seekExact(double ms);

    // Any thread: pending and later reads fail until the decoder is closed.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled.load(); }

    // How many libavcodec threads decode; 0 lets FFmpeg choose.
    static int decodeThreads();

private:
    struct Impl;
    Status receive(DecodedFrame& frame);
    bool convert(DecodedFrame& frame);

    std::unique_ptr<Impl> d;
    VideoInfo m_info;
    std::atomic<bool> m_cancelled{false};
};

} // namespace OV2
