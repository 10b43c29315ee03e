#pragma once

// One media file opened with FFmpeg, decoded frame by frame into packed RGBA,
// or into packed 4:2:2 YUV (UYVY) when asked and the picture is YUV without
// alpha: half the bytes to convert, copy and upload, and the colour
// conversion left to the GPU. When asked, pictures the decoder gives in a
// planar layout the GPU converter reads (NV12, YUV420P, P010, YUV420P10,
// YUV422P, YUV422P10) keep their planes, copied as they come, with the
// stream's colour matrix and range.
// Used from one thread at a time (the player's worker); only cancel() may be
// called from elsewhere, and it makes every blocking read return at once.

#include "src/core/pixelformat.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <array>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace OV2 {

// A decoded picture: rows packed (width * 4 bytes for RGBA, width * 2 for
// UYVY), top row first; a planar one holds its planes one after another
// (see planeOffset).
struct DecodedFrame
{
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::RGBA;
    // How a planar picture's YUV becomes RGB.
    YuvColour colour;
    double ptsMs = 0.0;
    double durationMs = 0.0;
    std::vector<std::uint8_t> pixels;
    // RGBA rows stored from the picture's bottom up, as GL textures hold
    // them (setBottomRowFirst); rgbaAt and toImage still read it upright.
    bool bottomRowFirst = false;

    // Bytes of a row (of the first plane of a planar picture), and of the
    // whole picture.
    int rowBytes() const;
    std::size_t byteSize() const;
    // The colour of one pixel as RGBA (UYVY read as BT.601 video range, as
    // the GPU converter reads it, planar pictures with their own colour);
    // transparent outside the picture.
    std::array<std::uint8_t, 4> rgbaAt(int x, int y) const;
    // The picture as an RGBA image of its own size (a deep copy).
    QImage toImage() const;
    // The picture stretched to size, as smoothlyScaled makes it of
    // toImage(); an RGBA picture is read in place, with no copy of its size.
    QImage scaledImage(QSize size) const;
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
    // The first audio stream, when there is one.
    bool hasAudio = false;
    QString audioCodec;
    int audioChannels = 0;
    int audioSampleRate = 0;
    // The file as FFmpeg describes it (see mediainformation.h), and the
    // video stream's codec parameters.
    QVariantMap mediaInformation;
    QVariantMap codecParameters;
    // False for a video codec the video media refuse: the file opens, its
    // pictures are not decoded.
    bool codecsSupported = true;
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

    // The next frame in decoding order of presentation.
    Status decodeNext(DecodedFrame& frame);
    // Positions so that the next decodeNext answers the frame shown at ms
    // (the last one whose time is not after ms), decoding from the key
    // frame before it.
    bool seekExact(double ms);
    // Backward playing: the frames whose time is before beforeMs, decoded
    // from the key frame before it, oldest first; only the last maxFrames
    // are kept (the call nearer the start decodes the rest again). Buffers
    // come from spare and dropped ones go back there. After it, the next
    // forward read needs a seek. False when reading failed.
    bool decodeBefore(double beforeMs, std::size_t maxFrames, std::vector<DecodedFrame>& out,
                      std::vector<DecodedFrame>& spare);

    // Sound: while set, the audio stream's packets met by decodeNext are
    // decoded and handed over as interleaved float stereo at 48 kHz with
    // their time in ms of the file. Called on the decoding thread; seeks
    // decode no sound. Set before open or between reads.
    using AudioOutput = std::function<void(const float* samples, int frames, double ptsMs)>;
    void setAudioOutput(AudioOutput output) { m_audioOutput = std::move(output); }

    // UYVY output for YUV pictures of an even width without alpha; RGBA for
    // the rest. Set before open.
    void setPreferPackedYuv(bool on) { m_preferPackedYuv = on; }
    // Planar 4:2:0 and 4:2:2 pictures in their own planes rather than
    // converted; before
    // UYVY when both are asked. Set before open.
    void setNativePlanes(bool on) { m_nativePlanes = on; }
    // RGBA pictures written bottom row first (DecodedFrame::bottomRowFirst):
    // the conversion turns them over as it writes, for nothing, where the
    // upload into a texture would otherwise copy them once more to do it.
    // Planes and packed YUV stay top row first. Set before open.
    void setBottomRowFirst(bool on) { m_bottomRowFirst = on; }

    // Any thread: pending and later reads fail until the decoder is closed.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled.load(); }

    // How many libavcodec threads a decoder opened now for pictures of this
    // size gets: alone, FrameThreadsPerHdPicture for each 1080p picture's
    // worth of pixels (an unknown size counts as one), at most the cores;
    // many open files share the cores.
    static constexpr int FrameThreadsPerHdPicture = 1;
    static int decodeThreads(int width = 0, int height = 0);
    static int openDecoders();
    // The cores the calling thread may run on (its affinity, as taskset or a
    // container's limit sets it; the machine's count where there is none),
    // at least one: threads are counted against these, not the machine's.
    static int usableCores();

private:
    struct Impl;
    Status receive(DecodedFrame& frame);
    bool convert(DecodedFrame& frame);
    void openAudio();
    void decodeAudio();
    void playHeldAudio(double fromMs);

    std::unique_ptr<Impl> d;
    VideoInfo m_info;
    AudioOutput m_audioOutput;
    bool m_preferPackedYuv = false;
    bool m_nativePlanes = false;
    bool m_bottomRowFirst = false;
    bool m_counted = false;
    std::atomic<bool> m_cancelled{false};
};

} // namespace OV2
