#include "src/media/videodecoder.h"

#include "src/core/base/imagescaling.h"
#include "src/media/audiosink.h"
#include "src/media/hardwaredecoders.h"
#include "src/media/mediainformation.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/hwcontext.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QtDebug>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace OV2 {

namespace {

int interruptCallback(void* opaque)
{
    return static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

// The surface format of the opened hardware device travels in the codec
// context's opaque field.
AVPixelFormat pickHardwareFormat(AVCodecContext* context, const AVPixelFormat* formats)
{
    const auto* wanted = static_cast<const AVPixelFormat*>(context->opaque);
    for (const AVPixelFormat* p = formats; *p != AV_PIX_FMT_NONE; ++p)
        if (wanted && *p == *wanted && context->hw_device_ctx)
            return *p;
    // No surface of the device offered for this stream: decode in software.
    for (const AVPixelFormat* p = formats; *p != AV_PIX_FMT_NONE; ++p) {
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(*p);
        if (desc && !(desc->flags & AV_PIX_FMT_FLAG_HWACCEL))
            return *p;
    }
    return formats[0];
}

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof(text));
    return QString::fromUtf8(text);
}

void noFree(void*, std::uint8_t*) {}

// Whether a picture of this layout loses nothing worth keeping in 8-bit
// 4:2:2: YUV, no alpha, no palette.
bool packsToUyvy(int format, int width)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(format));
    if (!desc || width % 2 != 0 || desc->nb_components < 3)
        return false;
    return !(desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL
                            | AV_PIX_FMT_FLAG_BITSTREAM));
}

std::uint8_t clampByte(float v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0.f, 255.f) + 0.5f);
}

// The planar layout the GPU converter reads for a decoder's picture format,
// and whether the format itself says full range (the JPEG forms).
struct PlanarSource
{
    AVPixelFormat av;
    PixelFormat format;
    bool fullRange;
};
const PlanarSource kPlanarSources[] = {
    {AV_PIX_FMT_NV12, PixelFormat::NV12, false},
    {AV_PIX_FMT_YUV420P, PixelFormat::YUV420P, false},
    {AV_PIX_FMT_YUVJ420P, PixelFormat::YUV420P, true},
    {AV_PIX_FMT_P010, PixelFormat::P010, false},
    {AV_PIX_FMT_YUV420P10, PixelFormat::YUV420P10, false},
    {AV_PIX_FMT_YUV422P, PixelFormat::YUV422P, false},
    {AV_PIX_FMT_YUVJ422P, PixelFormat::YUV422P, true},
    {AV_PIX_FMT_YUV422P10, PixelFormat::YUV422P10, false},
};

const PlanarSource* planarSourceOf(int format)
{
    for (const PlanarSource& s : kPlanarSources)
        if (s.av == format)
            return &s;
    return nullptr;
}

// The stream's matrix and range; a stream that names no matrix is taken as
// BT.709 from 720 lines up (high definition) and BT.601 below, as players do.
YuvColour colourOf(const AVFrame* frame, const PlanarSource& source)
{
    YuvColour colour;
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_SMPTE240M: colour.matrix = YuvMatrix::BT709; break;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_FCC: colour.matrix = YuvMatrix::BT601; break;
    default: colour.matrix = frame->height >= 720 ? YuvMatrix::BT709 : YuvMatrix::BT601; break;
    }
    colour.fullRange = source.fullRange || frame->color_range == AVCOL_RANGE_JPEG;
    return colour;
}

// One sample of a plane as the texture reads it, 0..1.
float planeSample(const std::uint8_t* plane, int sampleBytes, std::size_t index)
{
    if (sampleBytes == 1)
        return float(plane[index]) / 255.f;
    const std::uint8_t* p = plane + index * 2;
    return float(unsigned(p[0]) | (unsigned(p[1]) << 8)) / 65535.f;
}

// Planar 10-bit 4:2:0 and 4:2:2 pictures (ProRes, deep H.264 and HEVC) into
// RGBA rows, nearest chroma sample as SWS_POINT takes it, with the stream's
// matrix and range: swscale has no fast path for these and spends more on
// them than the decoder does. The matrix is the one the GPU converter
// applies (yuvToRgbRows). Eight pixels at a time in 16-bit fixed point
// (SSE2, every x86-64 has it): each channel is two multiply-adds of sample
// pairs, a 1080p picture in under 2 ms of one core where a float loop took
// 7; the last pixels of a row, and other processors, take the float form.
// Both stay well within half a step of the exact result, so they round to
// the same value or a neighbour.
class DeepPlanesToRgba
{
public:
    static bool takes(int format) { return format == AV_PIX_FMT_YUV420P10 || format == AV_PIX_FMT_YUV422P10; }

    DeepPlanesToRgba(PixelFormat layout, YuvColour colour)
    {
        const std::array<float, 12> m = yuvToRgbRows(layout, colour);
        // A sample s reads as s / 65535 in the shader, the result as 0..1;
        // the half rounds the truncation that follows.
        for (std::size_t i = 0; i < 12; ++i)
            m_c[i] = i % 4 == 3 ? m[i] * 255.f + 0.5f : m[i] * (255.f / 65535.f);
#ifdef __SSE2__
        // The most fractional bits that keep every factor in 16 bits: 14 for
        // the matrices here (their largest factor is about 0.6 a code).
        float largest = 0.f;
        for (std::size_t i = 0; i < 12; ++i)
            if (i % 4 != 3)
                largest = std::max(largest, std::fabs(m_c[i]));
        m_shift = 14;
        while (m_shift > 0 && largest * float(1 << m_shift) > 32767.f)
            --m_shift;
        const auto pair = [this](float a, float b) {
            const auto fixed = [this](float v) {
                return std::uint32_t(std::uint16_t(std::int16_t(std::lround(v * float(1 << m_shift)))));
            };
            return _mm_set1_epi32(int(fixed(a) | (fixed(b) << 16)));
        };
        const auto offset = [this](float v) {
            return _mm_set1_epi32(int(std::lround(double(v) * double(1 << m_shift))));
        };
        // R = y c0 + v c2; G = y c4 + u c5 + v c6; B = y c8 + u c9.
        m_lumaRed = pair(m_c[0], m_c[2]);
        m_lumaGreen = pair(m_c[4], m_c[5]);
        m_crGreen = pair(m_c[6], 0.f);
        m_lumaBlue = pair(m_c[8], m_c[9]);
        m_offsets[0] = offset(m_c[3]);
        m_offsets[1] = offset(m_c[7]);
        m_offsets[2] = offset(m_c[11]);
#endif
    }

    // Row y of the picture into out (width RGBA pixels).
    void row(const AVFrame* source, int y, std::uint8_t* out) const
    {
        const int chromaRow = source->format == AV_PIX_FMT_YUV420P10 ? y / 2 : y;
        const auto* luma = reinterpret_cast<const std::uint16_t*>(source->data[0] + std::ptrdiff_t(y) * source->linesize[0]);
        const auto* cb =
            reinterpret_cast<const std::uint16_t*>(source->data[1] + std::ptrdiff_t(chromaRow) * source->linesize[1]);
        const auto* cr =
            reinterpret_cast<const std::uint16_t*>(source->data[2] + std::ptrdiff_t(chromaRow) * source->linesize[2]);
        const int width = source->width;
        int x = 0;
#ifdef __SSE2__
        x = eightAtATime(luma, cb, cr, width, out);
#endif
        const float* c = m_c;
        for (; x < width; ++x) {
            const float l = float(luma[x]), u = float(cb[x >> 1]), v = float(cr[x >> 1]);
            const std::uint32_t r = channel(c[0] * l + c[1] * u + c[2] * v + c[3]);
            const std::uint32_t g = channel(c[4] * l + c[5] * u + c[6] * v + c[7]);
            const std::uint32_t b = channel(c[8] * l + c[9] * u + c[10] * v + c[11]);
            // Bytes R, G, B, A in memory.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            const std::uint32_t word = r | (g << 8) | (b << 16) | 0xFF000000u;
#else
            const std::uint32_t word = (r << 24) | (g << 16) | (b << 8) | 0xFFu;
#endif
            std::memcpy(out + std::size_t(x) * 4, &word, 4);
        }
    }

private:
    static std::uint32_t channel(float v) { return std::uint32_t(std::min(std::max(v, 0.f), 255.f)); }

#ifdef __SSE2__
    // The pixels of whole groups of eight; returns how many it wrote.
    int eightAtATime(const std::uint16_t* luma, const std::uint16_t* cb, const std::uint16_t* cr, int width,
                     std::uint8_t* out) const
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i opaque = _mm_set1_epi16(255);
        const int shift = m_shift;
        const auto scaled = [shift](__m128i sum, __m128i offset) {
            return _mm_srai_epi32(_mm_add_epi32(sum, offset), shift);
        };
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x));
            // Four chroma samples, each standing for two pixels.
            const __m128i u4 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + (x >> 1)));
            const __m128i v4 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + (x >> 1)));
            const __m128i u = _mm_unpacklo_epi16(u4, u4), v = _mm_unpacklo_epi16(v4, v4);
            // Pixels 0-3 in the low halves, 4-7 in the high ones.
            const __m128i lvLow = _mm_unpacklo_epi16(l, v), lvHigh = _mm_unpackhi_epi16(l, v);
            const __m128i luLow = _mm_unpacklo_epi16(l, u), luHigh = _mm_unpackhi_epi16(l, u);
            const __m128i v0Low = _mm_unpacklo_epi16(v, zero), v0High = _mm_unpackhi_epi16(v, zero);
            const __m128i rLow = scaled(_mm_madd_epi16(lvLow, m_lumaRed), m_offsets[0]);
            const __m128i rHigh = scaled(_mm_madd_epi16(lvHigh, m_lumaRed), m_offsets[0]);
            const __m128i gLow = scaled(
                _mm_add_epi32(_mm_madd_epi16(luLow, m_lumaGreen), _mm_madd_epi16(v0Low, m_crGreen)), m_offsets[1]);
            const __m128i gHigh = scaled(
                _mm_add_epi32(_mm_madd_epi16(luHigh, m_lumaGreen), _mm_madd_epi16(v0High, m_crGreen)),
                m_offsets[1]);
            const __m128i bLow = scaled(_mm_madd_epi16(luLow, m_lumaBlue), m_offsets[2]);
            const __m128i bHigh = scaled(_mm_madd_epi16(luHigh, m_lumaBlue), m_offsets[2]);
            // Saturated to 0..255: R0-7 G0-7 and B0-7 A0-7, then R G B A a pixel.
            const __m128i rg = _mm_packus_epi16(_mm_packs_epi32(rLow, rHigh), _mm_packs_epi32(gLow, gHigh));
            const __m128i ba = _mm_packus_epi16(_mm_packs_epi32(bLow, bHigh), opaque);
            const __m128i rgPixels = _mm_unpacklo_epi8(rg, _mm_srli_si128(rg, 8));
            const __m128i baPixels = _mm_unpacklo_epi8(ba, _mm_srli_si128(ba, 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t(x) * 4),
                             _mm_unpacklo_epi16(rgPixels, baPixels));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t(x) * 4 + 16),
                             _mm_unpackhi_epi16(rgPixels, baPixels));
        }
        return x;
    }

    int m_shift = 14;
    __m128i m_lumaRed, m_lumaGreen, m_crGreen, m_lumaBlue;
    __m128i m_offsets[3];
#endif
    float m_c[12] = {};
};

} // namespace

int DecodedFrame::rowBytes() const
{
    if (isPlanarPixelFormat(format))
        return planeRowBytes(format, width, 0);
    return format == PixelFormat::UYVY ? width * 2 : width * 4;
}

std::size_t DecodedFrame::byteSize() const
{
    if (isPlanarPixelFormat(format))
        return planarFrameBytes(format, width, height);
    return std::size_t(rowBytes()) * std::size_t(height);
}

std::array<std::uint8_t, 4> DecodedFrame::rgbaAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.size() < byteSize())
        return {0, 0, 0, 0};
    if (const PlaneLayout* layout = planeLayout(format)) {
        // The nearest chroma sample (the GPU interpolates between them).
        const std::uint8_t* luma = pixels.data();
        const std::uint8_t* chroma = pixels.data() + planeOffset(format, width, height, 1);
        const int cw = planeWidth(format, width, 1);
        const PlaneLayout::Plane& shape = layout->planes[1];
        const std::size_t c = std::size_t(y >> shape.yShift) * std::size_t(cw) + std::size_t(x >> shape.xShift);
        float s[3] = {planeSample(luma, layout->sampleBytes, std::size_t(y) * std::size_t(width) + std::size_t(x)), 0.f,
                      0.f};
        if (layout->count == 2) {
            s[1] = planeSample(chroma, layout->sampleBytes, c * 2);
            s[2] = planeSample(chroma, layout->sampleBytes, c * 2 + 1);
        } else {
            s[1] = planeSample(chroma, layout->sampleBytes, c);
            s[2] = planeSample(pixels.data() + planeOffset(format, width, height, 2), layout->sampleBytes, c);
        }
        const std::array<float, 12> m = yuvToRgbRows(format, colour);
        std::array<std::uint8_t, 4> out{0, 0, 0, 255};
        for (int r = 0; r < 3; ++r) {
            const float v = m[std::size_t(r) * 4] * s[0] + m[std::size_t(r) * 4 + 1] * s[1]
                            + m[std::size_t(r) * 4 + 2] * s[2] + m[std::size_t(r) * 4 + 3];
            out[std::size_t(r)] = clampByte(v * 255.f);
        }
        return out;
    }
    if (format != PixelFormat::UYVY) {
        const int row = bottomRowFirst ? height - 1 - y : y;
        const std::uint8_t* p = pixels.data() + std::size_t(row) * std::size_t(rowBytes()) + std::size_t(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    const std::uint8_t* p = pixels.data() + std::size_t(y) * std::size_t(rowBytes()) + std::size_t(x / 2) * 4;
    // The converter's shader on 0..255 values.
    const float yy = 1.1643f * (float(x % 2 == 0 ? p[1] : p[3]) - 15.9375f);
    const float u = float(p[0]) - 127.5f;
    const float v = float(p[2]) - 127.5f;
    return {clampByte(yy + 1.5958f * v), clampByte(yy - 0.39173f * u - 0.81290f * v), clampByte(yy + 2.017f * u), 255};
}

QImage DecodedFrame::toImage() const
{
    if (width <= 0 || height <= 0 || pixels.size() < byteSize())
        return QImage();
    if (format != PixelFormat::UYVY && !isPlanarPixelFormat(format)) {
        const QImage image = QImage(pixels.data(), width, height, rowBytes(), QImage::Format_RGBA8888).copy();
        return bottomRowFirst ? image.mirrored(false, true) : image;
    }
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::array<std::uint8_t, 4> c = rgbaAt(x, y);
            std::copy(c.begin(), c.end(), line + std::size_t(x) * 4);
        }
    }
    return image;
}

QImage DecodedFrame::scaledImage(QSize size) const
{
    if (width <= 0 || height <= 0 || pixels.size() < byteSize())
        return QImage();
    if (format != PixelFormat::UYVY && !isPlanarPixelFormat(format))
        return smoothlyScaledRgba(pixels.data(), width, height, rowBytes(), bottomRowFirst, size, Qt::IgnoreAspectRatio);
    return smoothlyScaled(toImage(), size, Qt::IgnoreAspectRatio);
}

struct VideoDecoder::Impl
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVBufferRef* hardwareDevice = nullptr;
    AVPixelFormat hardwareFormat = AV_PIX_FMT_NONE;
    SwsContext* scaler = nullptr;
    int scalerWidth = 0, scalerHeight = 0, scalerFormat = -1, scalerOutput = -1;
    // The matrix and range the scaler was last told, for YUV pictures it
    // turns into RGBA.
    bool scalerColourSet = false;
    YuvColour scalerColour;
    int stream = -1;
    AVRational timeBase{1, 1};
    std::int64_t startTime = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* transfer = nullptr;
    AVFrame* output = nullptr;
    bool flushing = false;
    bool ended = false;
    // Frames decoded by a seek and not yet handed out, oldest first.
    std::deque<AVFrame*> pending;
    double frameMs = 40.0;
    // Sound.
    int audioStream = -1;
    AVCodecContext* audio = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* audioFrame = nullptr;
    AVRational audioTimeBase{1, 1};
    std::vector<float> samples;
    bool seeking = false;
    // Sound read while a seek decoded up to its target, heard afterwards.
    std::deque<AVPacket*> heldAudio;

    ~Impl()
    {
        dropHeldAudio();
        av_frame_free(&audioFrame);
        swr_free(&resampler);
        avcodec_free_context(&audio);
        for (AVFrame* f : pending)
            av_frame_free(&f);
        av_frame_free(&frame);
        av_frame_free(&transfer);
        av_frame_free(&output);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        av_buffer_unref(&hardwareDevice);
    }

    // Drops the frames a seek held, moves the demuxer to the key frame at or
    // before ms (the stream's start when that fails) and flushes the picture
    // decoder, which then reads on from there.
    void rewindTo(double ms)
    {
        for (AVFrame* f : pending)
            av_frame_free(&f);
        pending.clear();
        const std::int64_t ts = startTime + std::int64_t(std::max(0.0, ms) / 1000.0 / av_q2d(timeBase));
        if (av_seek_frame(format, stream, ts, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(format, stream, startTime, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
        avcodec_flush_buffers(codec);
        flushing = false;
        ended = false;
    }

    // Marks the decoding up to a seek's target for as long as it lives.
    struct Seeking
    {
        explicit Seeking(bool& flag) : flag(flag) { flag = true; }
        ~Seeking() { flag = false; }
        Seeking(const Seeking&) = delete;
        Seeking& operator=(const Seeking&) = delete;
        bool& flag;
    };

    void dropHeldAudio()
    {
        for (AVPacket* p : heldAudio)
            av_packet_free(&p);
        heldAudio.clear();
    }

    double msOf(const AVFrame* f) const
    {
        std::int64_t pts = f->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = f->pts;
        if (pts == AV_NOPTS_VALUE)
            return 0.0;
        return double(pts - startTime) * av_q2d(timeBase) * 1000.0;
    }
    double durationOf(const AVFrame* f) const
    {
        const double ms = double(f->pkt_duration) * av_q2d(timeBase) * 1000.0;
        return ms > 0.0 ? ms : frameMs;
    }
};

namespace {
// Decoders open at once in the process: they share the cores between them.
std::atomic<int> g_openDecoders{0};
} // namespace

VideoDecoder::VideoDecoder()
    : d(std::make_unique<Impl>())
{
}

VideoDecoder::~VideoDecoder()
{
    if (m_counted)
        --g_openDecoders;
}

int VideoDecoder::openDecoders()
{
    return g_openDecoders.load();
}

int VideoDecoder::usableCores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, int(std::thread::hardware_concurrency()));
}

int VideoDecoder::decodeThreads(int width, int height)
{
    // Many files at once split the cores, since each frame thread holds
    // pictures in flight and sixteen decoders of nine threads each spend
    // their time on each other. A file alone gets the threads its pictures
    // need, at most the cores: FrameThreadsPerHdPicture for each 1080p
    // picture's worth of pixels. Each frame thread holds a picture in flight
    // and a context of its own; FFmpeg's own choice (a thread per core and
    // one more) held about 70 MiB more for a 1080p clip on a machine of
    // thirteen cores and decoded it no faster (270 pictures a second either
    // way), two threads where four were held 14 MiB less, and one thread
    // where two were holds about 9 MiB less again (a picture in flight and
    // the thread's own pools of picture tables), spends the same processor
    // time and still decodes a 1080p H.264 clip at about 250 pictures a
    // second, eight times its rate.
    const int cores = usableCores();
    const int open = std::max(1, g_openDecoders.load());
    if (open > 1)
        return std::max(1, cores / open);
    constexpr double hdPixels = 1920.0 * 1080.0;
    const double pictures = std::max(1.0, std::ceil(double(std::max(0, width)) * double(std::max(0, height)) / hdPixels));
    return std::min(cores, int(std::min(pictures, 16.0)) * FrameThreadsPerHdPicture);
}

bool VideoDecoder::open(const QString& path, bool hardware, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    d->format = avformat_alloc_context();
    if (!d->format)
        return fail(QStringLiteral("Could not open %1: FFmpeg's libraries could not be loaded").arg(path));
    d->format->interrupt_callback.callback = &interruptCallback;
    d->format->interrupt_callback.opaque = &m_cancelled;
    const QByteArray file = path.toUtf8();
    int rc = avformat_open_input(&d->format, file.constData(), nullptr, nullptr);
    if (rc < 0) {
        d->format = nullptr; // freed by FFmpeg on failure
        return fail(QStringLiteral("Could not open %1: %2").arg(path, errorText(rc)));
    }
    rc = avformat_find_stream_info(d->format, nullptr);
    if (rc < 0)
        return fail(QStringLiteral("Could not read %1: %2").arg(path, errorText(rc)));
    m_info.streamCount = int(d->format->nb_streams);
    m_info.container = QString::fromUtf8(d->format->iformat->name);
    m_info.bitRate = d->format->bit_rate;
    m_info.mediaInformation = mediaInfoToVariantMap(d->format);
    const AVCodec* codec = nullptr;
    d->stream = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d->stream >= 0) {
        // A codec the video media refuse is reported, not decoded.
        AVStream* stream = d->format->streams[d->stream];
        m_info.codecParameters = videoStreamToVariantMap(stream).value(QStringLiteral("codec_params")).toMap();
        const QString codecName = m_info.codecParameters.value(QStringLiteral("codec")).toString();
        if (!isVideoCodecSupported(codecName)) {
            m_info.hasVideo = true;
            m_info.codecsSupported = false;
            m_info.codec = codecName;
            m_info.width = stream->codecpar->width;
            m_info.height = stream->codecpar->height;
            if (d->format->duration != AV_NOPTS_VALUE)
                m_info.durationMs = double(d->format->duration) / 1000.0;
            return true;
        }
    }
    if (d->stream == AVERROR_STREAM_NOT_FOUND) {
        // Sound only, or a picture-less container: refused like a codec.
        m_info.codecsSupported = false;
        m_info.codec = QStringLiteral("mediaInfoError");
        m_info.codecParameters.insert(QStringLiteral("codec"), m_info.codec);
        if (d->format->duration != AV_NOPTS_VALUE)
            m_info.durationMs = double(d->format->duration) / 1000.0;
        return true;
    }
    if (d->stream < 0 || !codec)
        return fail(QStringLiteral("No video stream in %1").arg(path));
    AVStream* stream = d->format->streams[d->stream];
    d->timeBase = stream->time_base;
    d->startTime = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;

    d->codec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(d->codec, stream->codecpar);
    if (!m_counted) {
        m_counted = true;
        ++g_openDecoders;
    }
    d->codec->thread_count = decodeThreads(d->codec->width, d->codec->height);
    d->codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (hardware) {
        // The configured devices in order; the first this codec can use and
        // this machine can open decodes, software otherwise.
        QStringList tried;
        for (const QString& name : hardwareDeviceNames(configuredVideoDecoders())) {
            const AVHWDeviceType type = av_hwdevice_find_type_by_name(name.toUtf8().constData());
            if (type == AV_HWDEVICE_TYPE_NONE) {
                tried << QStringLiteral("%1 (unknown device)").arg(name);
                continue;
            }
            AVPixelFormat surface = AV_PIX_FMT_NONE;
            for (int i = 0;; ++i) {
                const AVCodecHWConfig* config = avcodec_get_hw_config(codec, i);
                if (!config)
                    break;
                if ((config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) && config->device_type == type) {
                    surface = config->pix_fmt;
                    break;
                }
            }
            if (surface == AV_PIX_FMT_NONE) {
                tried << QStringLiteral("%1 (not for %2)").arg(name, QString::fromUtf8(codec->name));
                continue;
            }
            rc = av_hwdevice_ctx_create(&d->hardwareDevice, type, nullptr, nullptr, 0);
            if (rc < 0) {
                tried << QStringLiteral("%1 (%2)").arg(name, errorText(rc));
                continue;
            }
            d->hardwareFormat = surface;
            d->codec->opaque = &d->hardwareFormat;
            d->codec->hw_device_ctx = av_buffer_ref(d->hardwareDevice);
            d->codec->get_format = &pickHardwareFormat;
            m_info.hardware = true;
            break;
        }
        if (!m_info.hardware)
            qDebug().noquote() << "No hardware video decoder:"
                               << (tried.isEmpty() ? QStringLiteral("none configured") : tried.join(QStringLiteral(", ")))
                               << "- decoding in software";
    }
    rc = avcodec_open2(d->codec, codec, nullptr);
    if (rc < 0)
        return fail(QStringLiteral("Could not decode %1 (%2): %3")
                        .arg(path, QString::fromUtf8(codec->name), errorText(rc)));

    m_info.hasVideo = true;
    m_info.width = d->codec->width;
    m_info.height = d->codec->height;
    m_info.codec = QString::fromUtf8(codec->name);
    const char* pixelName = av_get_pix_fmt_name(AVPixelFormat(stream->codecpar->format));
    m_info.pixelFormat = pixelName ? QString::fromUtf8(pixelName) : QString();
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    m_info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    d->frameMs = 1000.0 / m_info.frameRate;
    if (stream->duration != AV_NOPTS_VALUE)
        m_info.durationMs = double(stream->duration) * av_q2d(d->timeBase) * 1000.0;
    else if (d->format->duration != AV_NOPTS_VALUE)
        m_info.durationMs = double(d->format->duration) / 1000.0;
    if (m_info.width <= 0 || m_info.height <= 0)
        return fail(QStringLiteral("Invalid picture size in %1").arg(path));

    openAudio();
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    d->transfer = av_frame_alloc();
    d->output = av_frame_alloc();
    return true;
}

void VideoDecoder::openAudio()
{
    // A file whose sound cannot be decoded still plays its picture.
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, d->stream, &codec, 0);
    if (index < 0 || !codec)
        return;
    AVStream* stream = d->format->streams[index];
    AVCodecContext* audio = avcodec_alloc_context3(codec);
    if (!audio || avcodec_parameters_to_context(audio, stream->codecpar) < 0 || avcodec_open2(audio, codec, nullptr) < 0) {
        avcodec_free_context(&audio);
        qDebug().noquote() << "Sound not decodable:" << QString::fromUtf8(codec->name);
        return;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* resampler = nullptr;
    // Mono goes to both sides at its own level, not 3 dB down.
    static const double monoToStereo[2] = {1.0, 1.0};
    if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLT, AudioSink::SampleRate, &audio->ch_layout,
                            audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0
        || (audio->ch_layout.nb_channels == 1 && swr_set_matrix(resampler, monoToStereo, 1) < 0)
        || swr_init(resampler) < 0) {
        swr_free(&resampler);
        avcodec_free_context(&audio);
        return;
    }
    d->audioStream = index;
    d->audio = audio;
    d->resampler = resampler;
    d->audioFrame = av_frame_alloc();
    d->audioTimeBase = stream->time_base;
    m_info.hasAudio = true;
    m_info.audioCodec = QString::fromUtf8(codec->name);
    m_info.audioChannels = audio->ch_layout.nb_channels;
    m_info.audioSampleRate = audio->sample_rate;
}

void VideoDecoder::playHeldAudio(double fromMs)
{
    std::deque<AVPacket*> held;
    held.swap(d->heldAudio);
    AVPacket* current = d->packet;
    for (AVPacket* p : held) {
        const double start = p->pts == AV_NOPTS_VALUE
                                 ? fromMs
                                 : double(p->pts) * av_q2d(d->audioTimeBase) * 1000.0
                                       - double(d->startTime) * av_q2d(d->timeBase) * 1000.0;
        const double length = double(p->duration) * av_q2d(d->audioTimeBase) * 1000.0;
        if (start + length > fromMs) {
            d->packet = p;
            decodeAudio();
        }
        av_packet_free(&p);
    }
    d->packet = current;
}

void VideoDecoder::decodeAudio()
{
    if (avcodec_send_packet(d->audio, d->packet) < 0)
        return; // a damaged packet is a short silence
    while (avcodec_receive_frame(d->audio, d->audioFrame) == 0) {
        const AVFrame* in = d->audioFrame;
        const int capacity = swr_get_out_samples(d->resampler, in->nb_samples);
        if (capacity <= 0)
            continue;
        d->samples.resize(std::size_t(capacity) * AudioSink::Channels);
        std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(d->samples.data())};
        const int frames = swr_convert(d->resampler, out, capacity, const_cast<const std::uint8_t**>(in->extended_data),
                                       in->nb_samples);
        std::int64_t pts = in->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = in->pts;
        const double ms = pts == AV_NOPTS_VALUE
                              ? 0.0
                              : double(pts) * av_q2d(d->audioTimeBase) * 1000.0
                                    - double(d->startTime) * av_q2d(d->timeBase) * 1000.0;
        if (frames > 0)
            m_audioOutput(d->samples.data(), frames, ms);
        av_frame_unref(d->audioFrame);
    }
}

VideoDecoder::Status VideoDecoder::receive(DecodedFrame& out)
{
    // Fills d->frame with the next picture; out only gets its time.
    if (!d->codec || !d->packet)
        return Status::Error;
    for (;;) {
        if (m_cancelled)
            return Status::Error;
        int rc = avcodec_receive_frame(d->codec, d->frame);
        if (rc == 0) {
            out.ptsMs = d->msOf(d->frame);
            out.durationMs = d->durationOf(d->frame);
            return Status::Frame;
        }
        if (rc == AVERROR_EOF) {
            d->ended = true;
            return Status::End;
        }
        if (rc != AVERROR(EAGAIN))
            return Status::Error;
        if (d->flushing)
            return Status::End;
        rc = av_read_frame(d->format, d->packet);
        if (rc < 0) {
            if (m_cancelled)
                return Status::Error;
            // End of file or a truncated one: drain what the decoder holds.
            d->flushing = true;
            avcodec_send_packet(d->codec, nullptr);
            continue;
        }
        if (d->packet->stream_index == d->audioStream && m_audioOutput) {
            if (d->seeking)
                d->heldAudio.push_back(av_packet_clone(d->packet));
            else
                decodeAudio();
        } else if (d->packet->stream_index == d->stream) {
            rc = avcodec_send_packet(d->codec, d->packet);
            // A damaged packet is skipped; the decoder resynchronises on the
            // next key frame.
            if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA)
                qDebug().noquote() << "Video packet refused:" << errorText(rc);
        }
        av_packet_unref(d->packet);
    }
}

bool VideoDecoder::convert(DecodedFrame& out)
{
    AVFrame* source = d->frame;
    if (d->hardwareFormat != AV_PIX_FMT_NONE && source->format == d->hardwareFormat) {
        av_frame_unref(d->transfer);
        if (av_hwframe_transfer_data(d->transfer, source, 0) < 0)
            return false;
        source = d->transfer;
    }
    const int w = source->width, h = source->height;
    if (w <= 0 || h <= 0)
        return false;
    if (const PlanarSource* planar = m_nativePlanes ? planarSourceOf(source->format) : nullptr) {
        // The planes as they come, each row packed tightly after the last.
        out.width = w;
        out.height = h;
        out.format = planar->format;
        out.colour = colourOf(source, *planar);
        out.bottomRowFirst = false;
        out.pixels.resize(out.byteSize());
        const PlaneLayout* layout = planeLayout(planar->format);
        for (int i = 0; i < layout->count; ++i) {
            const int rowBytes = planeRowBytes(planar->format, w, i);
            av_image_copy_plane(out.pixels.data() + planeOffset(planar->format, w, h, i), rowBytes, source->data[i],
                                source->linesize[i], rowBytes, planeHeight(planar->format, h, i));
        }
        return true;
    }
    const AVPixelFormat output = m_preferPackedYuv && packsToUyvy(source->format, w) ? AV_PIX_FMT_UYVY422 : AV_PIX_FMT_RGBA;
    if (output == AV_PIX_FMT_RGBA && DeepPlanesToRgba::takes(source->format)) {
        const PlanarSource* planar = planarSourceOf(source->format);
        const DeepPlanesToRgba converter(planar->format, colourOf(source, *planar));
        out.width = w;
        out.height = h;
        out.format = PixelFormat::RGBA;
        out.colour = YuvColour();
        out.bottomRowFirst = m_bottomRowFirst;
        out.pixels.resize(std::size_t(out.rowBytes()) * std::size_t(h));
        for (int y = 0; y < h; ++y) {
            const int row = out.bottomRowFirst ? h - 1 - y : y;
            converter.row(source, y, out.pixels.data() + std::size_t(row) * std::size_t(out.rowBytes()));
        }
        return true;
    }
    if (!d->scaler || w != d->scalerWidth || h != d->scalerHeight || source->format != d->scalerFormat
        || output != d->scalerOutput) {
        sws_freeContext(d->scaler);
        d->scaler = sws_alloc_context();
        av_opt_set_int(d->scaler, "srcw", w, 0);
        av_opt_set_int(d->scaler, "srch", h, 0);
        av_opt_set_int(d->scaler, "src_format", source->format, 0);
        av_opt_set_int(d->scaler, "dstw", w, 0);
        av_opt_set_int(d->scaler, "dsth", h, 0);
        av_opt_set_int(d->scaler, "dst_format", output, 0);
        // swscale's vector path from YUV to RGB leaves the last pixels of a
        // row unwritten unless the width is a multiple of 16: other widths
        // take its exact path.
        av_opt_set_int(d->scaler, "sws_flags", w % 16 == 0 ? SWS_POINT : SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, 0);
        // Conversion runs beside the decoder's threads: a few slices keep a
        // 1080p frame within the frame time, when the cores are not shared
        // out among many files already.
        const int cores = usableCores();
        av_opt_set_int(d->scaler, "threads", std::clamp(cores / 2 / std::max(1, openDecoders()), 1, 8), 0);
        if (sws_init_context(d->scaler, nullptr, nullptr) < 0) {
            sws_freeContext(d->scaler);
            d->scaler = nullptr;
            return false;
        }
        d->scalerWidth = w;
        d->scalerHeight = h;
        d->scalerFormat = source->format;
        d->scalerOutput = output;
        d->scalerColourSet = false;
    }
    // YUV becomes RGBA with the stream's matrix and range, as the GPU
    // converter applies them, rather than swscale's BT.601 default.
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(source->format));
    if (output == AV_PIX_FMT_RGBA && desc && desc->nb_components >= 3 && !(desc->flags & AV_PIX_FMT_FLAG_RGB)) {
        const PlanarSource* planar = planarSourceOf(source->format);
        const bool jpeg = std::strncmp(desc->name, "yuvj", 4) == 0;
        const YuvColour colour =
            colourOf(source, planar ? *planar : PlanarSource{AVPixelFormat(source->format), PixelFormat::RGBA, jpeg});
        if (!d->scalerColourSet || colour != d->scalerColour) {
            const int* coefficients =
                sws_getCoefficients(colour.matrix == YuvMatrix::BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
            sws_setColorspaceDetails(d->scaler, coefficients, colour.fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16,
                                     1 << 16);
            d->scalerColour = colour;
            d->scalerColourSet = true;
        }
    }
    out.width = w;
    out.height = h;
    out.format = output == AV_PIX_FMT_UYVY422 ? PixelFormat::UYVY : PixelFormat::RGBA;
    out.colour = YuvColour();
    out.bottomRowFirst = m_bottomRowFirst && out.format == PixelFormat::RGBA;
    out.pixels.resize(std::size_t(out.rowBytes()) * std::size_t(h));
    // The frame writes straight into out.pixels: a buffer reference that
    // frees nothing keeps swscale from allocating its own.
    AVFrame* dst = d->output;
    av_frame_unref(dst);
    dst->format = output;
    dst->width = w;
    dst->height = h;
    // Bottom row first: the first row goes last and each next one above it.
    dst->data[0] = out.bottomRowFirst ? out.pixels.data() + std::size_t(h - 1) * std::size_t(out.rowBytes())
                                      : out.pixels.data();
    dst->linesize[0] = out.bottomRowFirst ? -out.rowBytes() : out.rowBytes();
    dst->buf[0] = av_buffer_create(out.pixels.data(), int(out.pixels.size()), &noFree, nullptr, 0);
    const int rc = sws_scale_frame(d->scaler, dst, source);
    av_frame_unref(dst);
    return rc >= 0;
}

VideoDecoder::Status VideoDecoder::decodeNext(DecodedFrame& out)
{
    if (!d->pending.empty()) {
        AVFrame* f = d->pending.front();
        d->pending.pop_front();
        av_frame_unref(d->frame);
        av_frame_move_ref(d->frame, f);
        av_frame_free(&f);
        out.ptsMs = d->msOf(d->frame);
        out.durationMs = d->durationOf(d->frame);
        return convert(out) ? Status::Frame : Status::Error;
    }
    const Status s = receive(out);
    if (s != Status::Frame)
        return s;
    return convert(out) ? Status::Frame : Status::Error;
}

bool VideoDecoder::seekExact(double ms)
{
    if (!d->codec)
        return false;
    d->rewindTo(ms);
    d->dropHeldAudio();
    if (d->audio) {
        avcodec_flush_buffers(d->audio);
        swr_init(d->resampler); // drops what it held for the old place
    }
    // Sound before the target would be heard out of place.
    const Impl::Seeking seeking(d->seeking);
    // Half a millisecond of slack: times come from rounded time bases.
    const double target = ms + 0.5;
    AVFrame* candidate = nullptr;
    DecodedFrame timing;
    for (;;) {
        const Status s = receive(timing);
        if (s == Status::Error) {
            av_frame_free(&candidate);
            return false;
        }
        if (s == Status::End)
            break;
        if (timing.ptsMs <= target || !candidate) {
            // Frames before the target are dropped, except the last of them.
            av_frame_free(&candidate);
            candidate = av_frame_clone(d->frame);
            if (timing.ptsMs > target)
                break;
            continue;
        }
        d->pending.push_back(candidate);
        candidate = av_frame_clone(d->frame);
        break;
    }
    if (candidate)
        d->pending.push_back(candidate);
    d->seeking = false;
    if (m_audioOutput)
        playHeldAudio(ms);
    d->dropHeldAudio();
    return !d->pending.empty();
}

bool VideoDecoder::decodeBefore(double beforeMs, std::size_t maxFrames, std::vector<DecodedFrame>& out,
                                std::vector<DecodedFrame>& spare)
{
    for (DecodedFrame& f : out)
        spare.push_back(std::move(f));
    out.clear();
    if (!d->codec)
        return false;
    d->rewindTo(beforeMs - 1.0);
    const Impl::Seeking seeking(d->seeking);
    maxFrames = std::max<std::size_t>(1, maxFrames);
    DecodedFrame timing;
    for (;;) {
        const Status s = receive(timing);
        if (s == Status::Error)
            return false;
        if (s == Status::End || timing.ptsMs >= beforeMs - 0.01)
            break;
        DecodedFrame frame;
        if (!spare.empty()) {
            frame = std::move(spare.back());
            spare.pop_back();
        }
        frame.ptsMs = timing.ptsMs;
        frame.durationMs = timing.durationMs;
        if (!convert(frame))
            return false;
        out.push_back(std::move(frame));
        if (out.size() > maxFrames) {
            spare.push_back(std::move(out.front()));
            out.erase(out.begin());
        }
    }
    d->dropHeldAudio();
    return true;
}

} // namespace OV2
