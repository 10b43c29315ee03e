// Texture layout conversion, upload and download through pixel-buffer pairs
// and through client memory, on an offscreen context of our own.

#include "src/core/coreresources.h"
#include "src/core/pixelformat.h"
#include "src/core/texturecreation.h"
#include "src/core/textureconverter.h"
#include "src/core/texturedownloader.h"
#include "src/core/textureuploader.h"

#include "support/testsupport.h"
#include "support_texturecontext.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using OV2::PixelFormat;
using Bytes = std::vector<std::uint8_t>;
using Rgba = std::array<std::uint8_t, 4>;

// The two ways frames travel, each forced whatever this context's renderer.
const OV2::TransferPath kBothPaths[] = {OV2::TransferPath::PixelBuffers, OV2::TransferPath::ClientMemory};
const char* pathName(OV2::TransferPath path)
{
    return path == OV2::TransferPath::PixelBuffers ? "through buffers" : "through memory";
}

const char* formatName(PixelFormat f)
{
    static const char* const names[] = {"RGBA", "BGRA", "ARGB", "ABGR", "UYVY", "YUYV"};
    return names[static_cast<int>(f)];
}

// One RGBA pixel in the byte order of a 4-byte layout.
Rgba toLayout(const Rgba& c, PixelFormat f)
{
    switch (f) {
    case PixelFormat::BGRA: return {c[2], c[1], c[0], c[3]};
    case PixelFormat::ARGB: return {c[3], c[0], c[1], c[2]};
    case PixelFormat::ABGR: return {c[3], c[2], c[1], c[0]};
    default: return c;
    }
}

// A pattern with a different value in every channel of every pixel.
Rgba patternPixel(int x, int y)
{
    return {static_cast<std::uint8_t>(x * 29 + 5), static_cast<std::uint8_t>(y * 61 + 7),
            static_cast<std::uint8_t>((x + y) * 17 + 3), static_cast<std::uint8_t>(250 - x * 9 - y * 3)};
}

Bytes rgbaPattern(int w, int h)
{
    Bytes out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba p = patternPixel(x, y);
            out.insert(out.end(), p.begin(), p.end());
        }
    return out;
}

Bytes inLayout(const Bytes& rgba, PixelFormat f)
{
    Bytes out(rgba.size());
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const Rgba p = toLayout({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]}, f);
        std::memcpy(&out[i], p.data(), 4);
    }
    return out;
}

// The rows of a w x h RGBA picture in the other order.
Bytes turnedOver(const Bytes& rows, int w, int h)
{
    Bytes out;
    for (int y = h - 1; y >= 0; --y)
        out.insert(out.end(), rows.begin() + y * w * 4, rows.begin() + (y + 1) * w * 4);
    return out;
}

Bytes solid(int w, int h, Rgba c)
{
    Bytes out;
    for (int i = 0; i < w * h; ++i)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// A packed 4:2:2 frame in studio range, and the RGBA the conversion gives.
struct PackedFrame
{
    Bytes bytes;
    std::vector<std::array<float, 4>> expected; // 0..255 per pixel
};

// shift moves every luma value: frames of one size that differ.
PackedFrame packedPattern(int w, int h, PixelFormat f, int shift = 0)
{
    PackedFrame out;
    auto channel = [](float v) { return std::clamp(v, 0.f, 1.f) * 255.f; };
    for (int y = 0; y < h; ++y)
        for (int k = 0; k < w / 2; ++k) {
            const std::uint8_t u = static_cast<std::uint8_t>(100 + 13 * k + 5 * y);
            const std::uint8_t v = static_cast<std::uint8_t>(150 - 11 * k + 3 * y);
            const std::uint8_t y0 = static_cast<std::uint8_t>(40 + 23 * k + 31 * y + shift);
            const std::uint8_t y1 = static_cast<std::uint8_t>(200 - 19 * k - 17 * y - shift);
            if (f == PixelFormat::UYVY)
                out.bytes.insert(out.bytes.end(), {u, y0, v, y1});
            else
                out.bytes.insert(out.bytes.end(), {y0, u, y1, v});
            for (std::uint8_t luma : {y0, y1}) {
                const float yy = 1.1643f * (luma / 255.f - 0.0625f);
                const float uu = u / 255.f - 0.5f;
                const float vv = v / 255.f - 0.5f;
                out.expected.push_back({channel(yy + 1.5958f * vv), channel(yy - 0.39173f * uu - 0.81290f * vv),
                                        channel(yy + 2.017f * uu), 255.f});
            }
        }
    return out;
}

// The largest difference of a channel between an RGBA picture and what a
// packed frame converts to; infinite when their sizes differ.
float worstDifference(const Bytes& shown, const PackedFrame& frame)
{
    if (shown.size() != frame.expected.size() * 4)
        return INFINITY;
    float worst = 0.f;
    for (std::size_t i = 0; i < frame.expected.size(); ++i)
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::fabs(shown[i * 4 + c] - frame.expected[i][c]));
    return worst;
}

class TextureTransfer : public OV2::test::TextureContextTest
{
protected:


    QSize textureSize(GLuint t)
    {
        GLint w = 0, h = 0;
        f->glBindTexture(GL_TEXTURE_2D, t);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        f->glBindTexture(GL_TEXTURE_2D, 0);
        return {w, h};
    }

    Bytes readTexture(GLuint t)
    {
        const QSize s = textureSize(t);
        Bytes out(static_cast<std::size_t>(s.width() * s.height() * 4));
        f->glBindTexture(GL_TEXTURE_2D, t);
        f->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        f->glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }

    // Until the downloader's last read-back has arrived: a frame handed in
    // before would be dropped.
    static void settle(OV2::TextureDownloader& d)
    {
        EXPECT_TRUE(OV2::test::waitFor([&] { return d.isReadComplete(); }, 30000));
    }

    // One download once the previous read-back arrived; the copy of what the
    // callback handed out, if anything.
    struct Handed
    {
        Bytes bytes;
        int index = -1;
    };
    std::optional<Handed> download(OV2::TextureDownloader& d, GLuint t, PixelFormat src, PixelFormat dst)
    {
        std::optional<Handed> got;
        int calls = 0;
        settle(d);
        EXPECT_TRUE(d.download(t, src, dst, [&](const void* pixels, int index) {
            ++calls;
            const auto* p = static_cast<const std::uint8_t*>(pixels);
            got = Handed{Bytes(p, p + d.frameBytes()), index};
        })) << "dropped although the previous read-back had arrived";
        EXPECT_LE(calls, 1);
        return got;
    }

};

TEST(PixelFormat, SizesAndWidthFactors)
{
    const struct { PixelFormat f; std::uint32_t bytes; float factor; int texels; } cases[] = {
        {PixelFormat::RGBA, 1920u * 1080u * 4u, 1.f, 1920}, {PixelFormat::BGRA, 1920u * 1080u * 4u, 1.f, 1920},
        {PixelFormat::ARGB, 1920u * 1080u * 4u, 1.f, 1920}, {PixelFormat::ABGR, 1920u * 1080u * 4u, 1.f, 1920},
        {PixelFormat::UYVY, 1920u * 1080u * 2u, 0.5f, 960}, {PixelFormat::YUYV, 1920u * 1080u * 2u, 0.5f, 960}};
    for (const auto& c : cases) {
        SCOPED_TRACE(formatName(c.f));
        EXPECT_EQ(OV2::frameByteSize(c.f, 1920, 1080), c.bytes);
        EXPECT_EQ(OV2::pixelFormatWidthFactor(c.f), c.factor);
        EXPECT_EQ(OV2::textureWidthFor(c.f, 1920), c.texels);
        // The frame's bytes fill its RGBA8 texture exactly.
        EXPECT_EQ(static_cast<std::uint32_t>(c.texels) * 1080u * 4u, c.bytes);
    }
    EXPECT_FALSE(OV2::isValidPixelFormat(12));
    EXPECT_FALSE(OV2::isValidPixelFormat(-1));
}

// Each 4-byte layout goes up, becomes RGBA, and comes back in its own layout
// byte for byte; each packed layout comes back as the RGBA its YUV values give.
TEST_F(TextureTransfer, RoundTripOfAPatternInEveryLayout)
{
    const int w = 8, h = 4;
    const Bytes rgba = rgbaPattern(w, h);
    for (PixelFormat format : {PixelFormat::RGBA, PixelFormat::BGRA, PixelFormat::ARGB, PixelFormat::ABGR,
                               PixelFormat::UYVY, PixelFormat::YUYV}) {
        SCOPED_TRACE(formatName(format));
        const bool packed = OV2::isPackedPixelFormat(format);
        const PackedFrame yuv = packed ? packedPattern(w, h, format) : PackedFrame();
        const Bytes frameBytes = packed ? yuv.bytes : inLayout(rgba, format);
        ASSERT_EQ(frameBytes.size(), OV2::frameByteSize(format, w, h));

        OV2::TextureUploader up(&context, &surface, false);
        up.swapBuffers();
        up.allocate({w, h, format, frameBytes.data()}, f);
        ASSERT_NE(up.texture(), 0u);
        EXPECT_EQ(textureSize(up.texture()), QSize(w, h));

        // The uploader's output is RGBA.
        const Bytes shown = readTexture(up.texture());
        if (!packed)
            EXPECT_EQ(shown, rgba);
        else
            EXPECT_LE(worstDifference(shown, yuv), 1.5f);

        // And it leaves in the same layout (packed layouts leave as RGBA).
        OV2::TextureDownloader down;
        down.init(&context, &surface, w, h, false);
        const PixelFormat back = packed ? PixelFormat::RGBA : format;
        EXPECT_FALSE(download(down, up.texture(), PixelFormat::RGBA, back));
        const auto got = download(down, up.texture(), PixelFormat::RGBA, back);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bytes, packed ? shown : frameBytes);
        down.free();
    }
}

// Conversions between two non-RGBA layouts reorder the bytes in one pass.
TEST_F(TextureTransfer, DownloadBetweenLayouts)
{
    const int w = 6, h = 2;
    const Bytes rgba = rgbaPattern(w, h);
    const struct { PixelFormat src, dst; } cases[] = {{PixelFormat::BGRA, PixelFormat::ARGB},
                                                      {PixelFormat::ARGB, PixelFormat::ABGR},
                                                      {PixelFormat::ABGR, PixelFormat::BGRA},
                                                      {PixelFormat::RGBA, PixelFormat::ARGB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(formatName(c.src)) + " to " + formatName(c.dst));
        const Bytes srcBytes = inLayout(rgba, c.src);
        const GLuint input = makeTexture(w, h, srcBytes);
        OV2::TextureDownloader down;
        down.init(&context, &surface, w, h, false);
        download(down, input, c.src, c.dst);
        const auto got = download(down, input, c.src, c.dst);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bytes, inLayout(rgba, c.dst));
        if (c.src == PixelFormat::BGRA && c.dst == PixelFormat::ARGB) {
            // First pixel: bytes A, R, G, B.
            const Rgba p = patternPixel(0, 0);
            EXPECT_EQ((Rgba{got->bytes[0], got->bytes[1], got->bytes[2], got->bytes[3]}), (Rgba{p[3], p[0], p[1], p[2]}));
        }
    }
}

// Nothing leaves before a read-back has filled the buffer: after init, after
// a resize and after a change of destination layout.
TEST_F(TextureTransfer, DownloadHandsOutEachFrameOneCallLateAndNeverAFreshBuffer)
{
    const int w = 4, h = 2;
    const Rgba c1{10, 20, 30, 255}, c2{40, 50, 60, 255}, c3{70, 80, 90, 255};
    const GLuint t1 = makeTexture(w, h, solid(w, h, c1));
    const GLuint t2 = makeTexture(w, h, solid(w, h, c2));
    const GLuint t3 = makeTexture(w, h, solid(w, h, c3));

    for (const OV2::TransferPath path : kBothPaths) {
        SCOPED_TRACE(pathName(path));
        OV2::TextureDownloader down(path);
        down.init(&context, &surface, w, h, false);
        EXPECT_FALSE(download(down, t1, PixelFormat::RGBA, PixelFormat::RGBA)) << "a fresh buffer was handed out";
        auto got = download(down, t2, PixelFormat::RGBA, PixelFormat::RGBA);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bytes, solid(w, h, c1));
        EXPECT_EQ(got->index, 0);
        got = download(down, t3, PixelFormat::RGBA, PixelFormat::RGBA);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bytes, solid(w, h, c2));
        EXPECT_EQ(got->index, 1);

        down.resize(6, 2);
        EXPECT_EQ(down.frameBytes(), 6u * 2u * 4u);
        const GLuint w1 = makeTexture(6, 2, solid(6, 2, c1));
        const GLuint w2 = makeTexture(6, 2, solid(6, 2, c2));
        const GLuint w3 = makeTexture(6, 2, solid(6, 2, c3));
        EXPECT_FALSE(download(down, w1, PixelFormat::RGBA, PixelFormat::RGBA)) << "handed out after a resize";
        got = download(down, w2, PixelFormat::RGBA, PixelFormat::RGBA);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bytes, solid(6, 2, c1));

        EXPECT_FALSE(download(down, w3, PixelFormat::RGBA, PixelFormat::BGRA)) << "handed out after a destination change";
        got = download(down, w1, PixelFormat::RGBA, PixelFormat::BGRA);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bytes, solid(6, 2, toLayout(c3, PixelFormat::BGRA)));

        // A change of source layout alone keeps the buffers and their frames.
        got = download(down, w2, PixelFormat::BGRA, PixelFormat::BGRA);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bytes, solid(6, 2, toLayout(c1, PixelFormat::BGRA)));
    }
}

TEST_F(TextureTransfer, DownloaderLifeCycle)
{
    const GLuint t = makeTexture(4, 2, solid(4, 2, {1, 2, 3, 4}));
    OV2::TextureDownloader down;
    int calls = 0;
    auto count = [&](const void*, int) { ++calls; };

    // Before init: nothing at all.
    down.resize(8, 8);
    down.download(t, PixelFormat::RGBA, PixelFormat::RGBA, count);
    EXPECT_FALSE(down.isInitialized());
    EXPECT_EQ(down.width(), 0);

    down.init(&context, &surface, 4, 2, false);
    down.init(&context, &surface, 16, 16, true);
    EXPECT_EQ(down.width(), 4);
    EXPECT_EQ(down.height(), 2);
    EXPECT_EQ(down.frameBytes(), 32u);
    ASSERT_NE(down.converter(), nullptr);
    EXPECT_EQ(down.converter()->outputWidth(), 4);

    down.download(t, PixelFormat::RGBA, PixelFormat::RGBA, count);
    settle(down);
    down.download(t, PixelFormat::RGBA, PixelFormat::RGBA, count);
    EXPECT_EQ(calls, 1);

    down.free();
    EXPECT_FALSE(down.isInitialized());
    EXPECT_EQ(down.buffer(0), 0u);
    down.download(t, PixelFormat::RGBA, PixelFormat::RGBA, count);
    EXPECT_EQ(calls, 1);

    // Initialised again, it starts from a clean state.
    down.init(&context, &surface, 4, 2, false);
    down.download(t, PixelFormat::RGBA, PixelFormat::RGBA, count);
    EXPECT_EQ(calls, 1);
    settle(down);
    down.download(t, PixelFormat::RGBA, PixelFormat::RGBA, count);
    EXPECT_EQ(calls, 2);
}

// The downloader works on its own context whatever is current, and puts the
// caller's context back.
TEST_F(TextureTransfer, DownloadFromAnotherCurrentContext)
{
    const Bytes rgba = rgbaPattern(4, 2);
    const GLuint t = makeTexture(4, 2, rgba);
    OV2::TextureDownloader down;
    down.init(&context, &surface, 4, 2, false);

    QOffscreenSurface otherSurface;
    QOpenGLContext other;
    ASSERT_NE(OV2::test::makeOffscreenContext(other, otherSurface), nullptr);
    ASSERT_EQ(QOpenGLContext::currentContext(), &other);
    std::optional<Handed> got;
    for (int i = 0; i < 2; ++i) {
        settle(down);
        down.download(t, PixelFormat::RGBA, PixelFormat::RGBA, [&](const void* p, int index) {
            EXPECT_EQ(QOpenGLContext::currentContext(), &context);
            const auto* b = static_cast<const std::uint8_t*>(p);
            got = Handed{Bytes(b, b + rgba.size()), index};
        });
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), &other);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes, rgba);
    down.free();
    EXPECT_EQ(QOpenGLContext::currentContext(), &other);
    other.doneCurrent();
    ASSERT_TRUE(context.makeCurrent(&surface));
}

// A frame that arrives while the previous read-back is under way (held so
// here: a software renderer reads back at once, and a read-back into memory
// is done when it returns) is refused and counted,
// hands nothing out, and goes through once the read-back arrived. Every
// accepted frame comes out once, in order, the last one through takeLast,
// which also waits for its read-back.
TEST_F(TextureTransfer, BusyDownloadRefusesTheFrameAndLosesNone)
{
    const int w = 64, h = 32, frames = 6;
    std::vector<GLuint> coloured;
    for (int i = 0; i < frames; ++i)
        coloured.push_back(makeTexture(w, h, solid(w, h, {std::uint8_t(20 * i + 10), 0, 0, 255})));
    for (const OV2::TransferPath path : kBothPaths) {
        SCOPED_TRACE(pathName(path));
        OV2::TextureDownloader down(path);
        down.init(&context, &surface, w, h, false);
        bool held = false;
        down.setCompletionCheck([&held](bool fencePassed) { return fencePassed && !held; });
        std::vector<int> handed;
        const auto record = [&](const void* p, int) {
            const auto* b = static_cast<const std::uint8_t*>(p);
            // The first and the last pixel: the whole frame arrived.
            EXPECT_EQ(b[0], b[std::size_t(w) * h * 4 - 4]);
            handed.push_back(b[0]);
        };
        for (int i = 0; i < frames; ++i) {
            SCOPED_TRACE(i);
            if (i % 2 == 1) {
                held = true;
                const std::size_t before = handed.size();
                EXPECT_FALSE(down.download(coloured[std::size_t(i)], PixelFormat::RGBA, PixelFormat::RGBA, record));
                EXPECT_FALSE(down.isReadComplete());
                EXPECT_EQ(handed.size(), before) << "a refused frame handed something out";
                held = false;
            }
            settle(down);
            EXPECT_TRUE(down.download(coloured[std::size_t(i)], PixelFormat::RGBA, PixelFormat::RGBA, record));
        }
        EXPECT_EQ(down.droppedFrames(), frames / 2);
        held = true;
        EXPECT_FALSE(down.takeLast(record));
        held = false;
        EXPECT_TRUE(OV2::test::waitFor([&] { return down.takeLast(record); }, 30000));
        EXPECT_TRUE(down.takeLast(record)) << "nothing is left once the last frame is out";
        std::vector<int> expected;
        for (int i = 0; i < frames; ++i)
            expected.push_back(20 * i + 10);
        EXPECT_EQ(handed, expected);
        down.free();
    }
}

TEST_F(TextureTransfer, VerticalFlipReversesRows)
{
    const int w = 4, h = 3;
    const Bytes rgba = rgbaPattern(w, h);
    const GLuint t = makeTexture(w, h, rgba);
    OV2::TextureDownloader down;
    down.init(&context, &surface, w, h, true);
    download(down, t, PixelFormat::RGBA, PixelFormat::RGBA);
    const auto got = download(down, t, PixelFormat::RGBA, PixelFormat::RGBA);
    ASSERT_TRUE(got);
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(Bytes(got->bytes.begin() + y * w * 4, got->bytes.begin() + (y + 1) * w * 4),
                  Bytes(rgba.begin() + (h - 1 - y) * w * 4, rgba.begin() + (h - y) * w * 4))
            << "row " << y;
}

// Both read-back paths hand out the same pixels for the same texture: read
// as it is, turned over, and drawn into another layout on the way.
TEST_F(TextureTransfer, BothDownloadPathsHandOutTheSamePixels)
{
    const int w = 5, h = 3;
    const Bytes rgba = rgbaPattern(w, h);
    const GLuint asRgba = makeTexture(w, h, rgba);
    const GLuint asBgra = makeTexture(w, h, inLayout(rgba, PixelFormat::BGRA));
    const struct { bool flip; PixelFormat source, destination; } cases[] = {
        {false, PixelFormat::RGBA, PixelFormat::RGBA}, {true, PixelFormat::RGBA, PixelFormat::RGBA},
        {false, PixelFormat::RGBA, PixelFormat::BGRA}, {true, PixelFormat::RGBA, PixelFormat::ARGB},
        {false, PixelFormat::BGRA, PixelFormat::RGBA}, {true, PixelFormat::BGRA, PixelFormat::ABGR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(formatName(c.source)) + " to " + formatName(c.destination) + (c.flip ? " flipped" : ""));
        const GLuint texture = c.source == PixelFormat::BGRA ? asBgra : asRgba;
        const Bytes upright = inLayout(rgba, c.destination);
        const Bytes expected = c.flip ? turnedOver(upright, w, h) : upright;
        for (const OV2::TransferPath path : kBothPaths) {
            SCOPED_TRACE(pathName(path));
            OV2::TextureDownloader down(path);
            down.init(&context, &surface, w, h, c.flip);
            EXPECT_EQ(down.path(), path);
            EXPECT_EQ(down.buffer(0) != 0, path == OV2::TransferPath::PixelBuffers);
            download(down, texture, c.source, c.destination);
            const auto got = download(down, texture, c.source, c.destination);
            ASSERT_TRUE(got);
            EXPECT_EQ(got->bytes, expected);
        }
    }
}

// A packed destination is not produced: RGBA comes out, sized for RGBA, and
// asking again every frame is no new request.
TEST_F(TextureTransfer, PackedDestinationFallsBackToRgba)
{
    const int w = 4, h = 2;
    const Bytes rgba = rgbaPattern(w, h);
    const GLuint t = makeTexture(w, h, rgba);
    OV2::TextureDownloader down;
    down.init(&context, &surface, w, h, false);
    OV2::test::MessageCapture log;
    download(down, t, PixelFormat::RGBA, PixelFormat::UYVY);
    const auto got = download(down, t, PixelFormat::RGBA, PixelFormat::UYVY);
    EXPECT_EQ(log.count(QStringLiteral("Unsupported destination format. Fallback to RGBA.")), 1);
    EXPECT_EQ(down.frameBytes(), static_cast<std::uint32_t>(w * h * 4));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes, rgba);
}

TEST_F(TextureTransfer, ConverterKeepsItsOutputForAnUnchangedFormat)
{
    OV2::TextureConverter converter(&context, &surface, false);
    ASSERT_TRUE(converter.isReady());
    const OV2::ConversionFormat format{PixelFormat::BGRA, PixelFormat::RGBA, 4, 2};
    converter.setFormat(format, f);
    ASSERT_NE(converter.texture(), 0u);
    ASSERT_NE(converter.framebuffer(), 0u);

    // Hand the converter a texture of another size: a re-creation would show.
    const GLuint own = makeTexture(3, 3, solid(3, 3, {0, 0, 0, 0}));
    const GLuint created = converter.texture();
    converter.setTexture(own);
    converter.setFormat(format, f);
    EXPECT_EQ(converter.texture(), own);
    EXPECT_EQ(textureSize(converter.texture()), QSize(3, 3));
    converter.setTexture(created);

    converter.setFormat({PixelFormat::BGRA, PixelFormat::RGBA, 5, 2}, f);
    EXPECT_EQ(textureSize(converter.texture()), QSize(5, 2));
    EXPECT_EQ(converter.outputDescription().internalFormat, static_cast<GLenum>(GL_RGBA8));
    converter.free();
    EXPECT_EQ(converter.texture(), 0u);
    EXPECT_EQ(converter.framebuffer(), 0u);
}

// 1920 packed pixels travel in 960 texels and come out 1920 pixels wide.
TEST_F(TextureTransfer, PackedFrameTravelsAtHalfWidth)
{
    const PackedFrame frame = packedPattern(1920, 2, PixelFormat::UYVY);
    OV2::TextureUploader up(&context, &surface, false);
    up.swapBuffers();
    up.allocate({1920, 2, PixelFormat::UYVY, frame.bytes.data()}, f);
    EXPECT_EQ(textureSize(up.sourceTexture()), QSize(960, 2));
    EXPECT_EQ(textureSize(up.texture()), QSize(1920, 2));
}

// The frame given to allocate shows at once; through the pixel buffers a
// frame given to upload shows at the next call, the buffers alternating, and
// from client memory at once, whether the frame passes straight through (the
// 4-byte layouts, reordered by the transfer) or through the converter
// (packed 4:2:2).
TEST_F(TextureTransfer, UploadShowsEachFrameOneCallLateThroughBuffersAndAtOnceFromMemory)
{
    using Path = OV2::TextureUploader::Path;
    const int w = 4, h = 2;
    const Rgba colours[] = {{200, 10, 10, 255}, {10, 200, 10, 255}, {10, 10, 200, 255}, {90, 90, 90, 255}};
    for (const Path path : {Path::PixelBuffers, Path::ClientMemory}) {
        for (PixelFormat format : {PixelFormat::RGBA, PixelFormat::BGRA, PixelFormat::ARGB, PixelFormat::UYVY}) {
            const bool late = path == Path::PixelBuffers;
            SCOPED_TRACE(std::string(formatName(format)) + (late ? " through buffers" : " from memory"));
            const bool packed = OV2::isPackedPixelFormat(format);
            // Frame k of a size, and whether the uploader's output shows it.
            struct Frame
            {
                Bytes bytes;
                PackedFrame yuv;
                Bytes rgba;
            };
            auto frame = [&](int k, int width) {
                Frame out;
                if (packed) {
                    out.yuv = packedPattern(width, h, format, 40 * k);
                    out.bytes = out.yuv.bytes;
                } else {
                    out.rgba = solid(width, h, colours[k]);
                    out.bytes = inLayout(out.rgba, format);
                }
                return out;
            };
            auto shows = [&](const OV2::TextureUploader& up, const Frame& expected) {
                const Bytes shown = readTexture(up.texture());
                return packed ? worstDifference(shown, expected.yuv) <= 1.5f : shown == expected.rgba;
            };
            const Frame fa = frame(0, w), fb = frame(1, w), fc = frame(2, w), fd = frame(3, w);
            OV2::TextureUploader up(&context, &surface, false, path);
            EXPECT_EQ(up.path(), path);
            EXPECT_EQ(up.texture(), 0u);
            up.swapBuffers();
            up.allocate({w, h, format, fa.bytes.data()}, f);
            EXPECT_EQ(up.passesThrough(), !packed);
            EXPECT_TRUE(shows(up, fa));
            const int firstFill = up.fillIndex();

            up.swapBuffers();
            up.upload({w, h, format, fb.bytes.data()}, f);
            EXPECT_TRUE(shows(up, late ? fa : fb));
            EXPECT_NE(up.fillIndex(), firstFill);
            up.swapBuffers();
            up.upload({w, h, format, fc.bytes.data()}, f);
            EXPECT_TRUE(shows(up, late ? fb : fc));
            up.swapBuffers();
            up.upload({w, h, format, fd.bytes.data()}, f);
            EXPECT_TRUE(shows(up, late ? fc : fd));

            // A frame of another size is refused until allocated again.
            const Frame big = frame(0, 8);
            up.swapBuffers();
            up.upload({8, 2, format, big.bytes.data()}, f);
            EXPECT_EQ(textureSize(up.texture()), QSize(w, h));
            up.swapBuffers();
            up.allocate({8, 2, format, big.bytes.data()}, f);
            EXPECT_TRUE(shows(up, big));
        }
    }
}

// The staging buffers keep their storage from frame to frame and are made
// again only for a new frame size; a new allocate of the same size keeps the
// texture that is drawn.
TEST_F(TextureTransfer, UploadKeepsItsBuffersAndTexture)
{
    const int w = 16, h = 8;
    const Bytes frame = rgbaPattern(w, h);
    OV2::TextureUploader up(&context, &surface, false, OV2::TextureUploader::Path::PixelBuffers);
    up.swapBuffers();
    up.allocate({w, h, PixelFormat::RGBA, frame.data()}, f);
    const GLuint shown = up.texture();
    const GLuint buffers[2] = {up.buffer(0), up.buffer(1)};
    for (int i = 0; i < 5; ++i) {
        up.swapBuffers();
        up.upload({w, h, PixelFormat::RGBA, frame.data()}, f);
    }
    up.swapBuffers();
    up.allocate({w, h, PixelFormat::RGBA, frame.data()}, f);
    EXPECT_EQ(up.bufferAllocations(), 1);
    EXPECT_EQ(up.texture(), shown);
    EXPECT_EQ(up.buffer(0), buffers[0]);
    EXPECT_EQ(up.buffer(1), buffers[1]);
    EXPECT_EQ(readTexture(up.texture()), frame);

    const Bytes other = rgbaPattern(w, h + 1);
    up.swapBuffers();
    up.allocate({w, h + 1, PixelFormat::RGBA, other.data()}, f);
    EXPECT_EQ(up.bufferAllocations(), 2);
    EXPECT_EQ(readTexture(up.texture()), other);
}

// Rows that carry padding are read at their stride, and a flipped uploader
// turns the picture over the same way whether the frame is converted or
// passes straight through, through the pixel buffers or from memory.
TEST_F(TextureTransfer, StridesAndFlipInEveryPath)
{
    const int w = 5, h = 3, pad = 12;
    const Bytes rgba = rgbaPattern(w, h);
    Bytes flipped;
    for (int y = h - 1; y >= 0; --y)
        flipped.insert(flipped.end(), rgba.begin() + y * w * 4, rgba.begin() + (y + 1) * w * 4);
    // bottom: the frame's rows come bottom row first, and show as the
    // upright frame's would.
    const struct { PixelFormat format; bool flip; int stride; bool bottom; } cases[] = {
        {PixelFormat::RGBA, false, 0, false},           {PixelFormat::RGBA, true, 0, false},
        {PixelFormat::RGBA, false, w * 4 + pad, false}, {PixelFormat::RGBA, true, w * 4 + pad, false},
        {PixelFormat::BGRA, true, 0, false},            {PixelFormat::BGRA, false, w * 4 + pad, false},
        {PixelFormat::ABGR, true, w * 4 + pad, false},  {PixelFormat::RGBA, true, 0, true},
        {PixelFormat::RGBA, false, 0, true},            {PixelFormat::RGBA, true, w * 4 + pad, true},
        {PixelFormat::BGRA, true, 0, true},
    };
    using Path = OV2::TextureUploader::Path;
    for (const Path path : {Path::PixelBuffers, Path::ClientMemory}) {
        SCOPED_TRACE(path == Path::PixelBuffers ? "through buffers" : "from memory");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(formatName(c.format)) + (c.flip ? " flipped" : "") + " stride "
                         + std::to_string(c.stride) + (c.bottom ? " bottom row first" : ""));
            const Bytes packed = inLayout(c.bottom ? flipped : rgba, c.format);
            const int stride = c.stride > 0 ? c.stride : w * 4;
            Bytes padded(std::size_t(stride) * h, 0xEE);
            for (int y = 0; y < h; ++y)
                std::memcpy(&padded[std::size_t(y) * stride], &packed[std::size_t(y) * w * 4], std::size_t(w) * 4);
            OV2::TextureUploader up(&context, &surface, c.flip, path);
            up.swapBuffers();
            OV2::FrameData frame{w, h, c.format, padded.data(), c.stride};
            frame.bottomRowFirst = c.bottom;
            up.allocate(frame, f);
            EXPECT_EQ(readTexture(up.texture()), c.flip ? flipped : rgba);
            // A streamed frame of the same layout shows the same.
            up.swapBuffers();
            up.upload(frame, f);
            up.swapBuffers();
            up.upload(frame, f);
            EXPECT_EQ(readTexture(up.texture()), c.flip ? flipped : rgba);
        }
        // Packed frames, which the converter draws, turn over the same way.
        const PackedFrame yuv = packedPattern(4, h, PixelFormat::UYVY);
        OV2::TextureUploader straight(&context, &surface, false, path);
        OV2::TextureUploader turned(&context, &surface, true, path);
        for (OV2::TextureUploader* up : {&straight, &turned}) {
            up->swapBuffers();
            up->allocate({4, h, PixelFormat::UYVY, yuv.bytes.data()}, f);
        }
        EXPECT_FALSE(turned.passesThrough());
        const Bytes upright = readTexture(straight.texture());
        EXPECT_LE(worstDifference(upright, yuv), 1.5f);
        Bytes reversed;
        for (int y = h - 1; y >= 0; --y)
            reversed.insert(reversed.end(), upright.begin() + y * 16, upright.begin() + (y + 1) * 16);
        EXPECT_EQ(readTexture(turned.texture()), reversed);
    }

    // A stride shorter than a row would read past the frame: refused.
    OV2::test::MessageCapture log;
    OV2::TextureUploader up(&context, &surface, false);
    up.swapBuffers();
    up.allocate({w, h, PixelFormat::RGBA, rgba.data(), w * 4 - 1}, f);
    EXPECT_EQ(up.texture(), 0u);
    EXPECT_TRUE(log.contains(QStringLiteral("Unusable frame format")));
}

// A software rasteriser's context uploads from and reads back into client
// memory, any other through the pixel buffers; an uploader and a downloader
// left to choose take their own context's path.
TEST_F(TextureTransfer, TheTransferPathFollowsTheRenderer)
{
    using Path = OV2::TransferPath;
    const struct
    {
        const char* renderer;
        Path path;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Path::ClientMemory},
        {"softpipe", Path::ClientMemory},
        {"SwiftShader Device (Subzero)", Path::ClientMemory},
        {"NVIDIA GeForce RTX 3070/PCIe/SSE2", Path::PixelBuffers},
        {"AMD Radeon RX 6800 (radeonsi, navi21, LLVM 15.0.6)", Path::PixelBuffers},
        {"Mesa Intel(R) UHD Graphics 630 (CFL GT2)", Path::PixelBuffers},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OV2::transferPathFor(QString::fromLatin1(c.renderer)), c.path) << c.renderer;
    const QString here = QString::fromLatin1(reinterpret_cast<const char*>(f->glGetString(GL_RENDERER)));
    OV2::TextureUploader up(&context, &surface, false);
    EXPECT_EQ(up.path(), OV2::transferPathFor(here)) << here.toStdString();
    EXPECT_EQ(up.buffer(0) != 0, up.path() == Path::PixelBuffers);
    OV2::TextureDownloader down;
    EXPECT_EQ(down.path(), Path::Automatic);
    down.init(&context, &surface, 4, 2, false);
    EXPECT_EQ(down.path(), up.path());
    EXPECT_EQ(down.buffer(0) != 0, down.path() == Path::PixelBuffers);
    down.free();
    EXPECT_EQ(down.path(), Path::Automatic) << "a downloader initialised again chooses again";
}

// Uploaders on one context draw with one compiled converter; the one left
// after another goes on converting.
TEST_F(TextureTransfer, UploadersShareOneConverterProgram)
{
    const int w = 4, h = 2;
    const PackedFrame uyvy = packedPattern(w, h, PixelFormat::UYVY);
    auto first = std::make_unique<OV2::TextureUploader>(&context, &surface, false);
    OV2::TextureUploader second(&context, &surface, false);
    OV2::TextureUploader flipped(&context, &surface, true);
    ASSERT_NE(first->converter()->effect(), nullptr);
    EXPECT_EQ(first->converter()->effect(), second.converter()->effect());
    EXPECT_NE(first->converter()->effect(), flipped.converter()->effect());
    EXPECT_EQ(second.converter()->effectUsers(), 2);

    first->swapBuffers();
    first->allocate({w, h, PixelFormat::UYVY, uyvy.bytes.data()}, f);
    second.swapBuffers();
    second.allocate({w, h, PixelFormat::UYVY, uyvy.bytes.data()}, f);
    EXPECT_NE(first->texture(), second.texture());
    first.reset();
    context.makeCurrent(&surface);
    EXPECT_EQ(second.converter()->effectUsers(), 1);
    ASSERT_TRUE(second.converter()->isReady());
    second.swapBuffers();
    second.upload({w, h, PixelFormat::UYVY, uyvy.bytes.data()}, f);
    EXPECT_LE(worstDifference(readTexture(second.texture()), uyvy), 1.5f);
}

} // namespace
