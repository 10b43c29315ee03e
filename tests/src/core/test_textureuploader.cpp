// Planar YUV frames through the uploader: planes made by the ffmpeg program
// from one tagged picture, uploaded as they are and converted by the shader,
// against ffmpeg's own RGB of the same picture.

#include "src/core/coreresources.h"
#include "src/core/pixelformat.h"
#include "src/core/textureuploader.h"

#include "support/offscreencontexttest.h"
#include "support/testsupport.h"
#include "tests/src/media/support_video.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using OV2::PixelFormat;
using OV2::YuvColour;
using OV2::YuvMatrix;
using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

// How far a converted picture is from ffmpeg's: the mean difference of a
// channel, and the share of channel values more than 3 apart.
struct Distance
{
    double mean = 1e9;
    double farShare = 1.0;
};

Distance distance(const Bytes& rgba, const Bytes& rgb)
{
    Distance d;
    const std::size_t pixels = rgb.size() / 3;
    if (pixels == 0 || rgba.size() != pixels * 4)
        return d;
    double sum = 0.0;
    std::size_t far = 0;
    for (std::size_t i = 0; i < pixels; ++i)
        for (std::size_t c = 0; c < 3; ++c) {
            const int diff = std::abs(int(rgba[i * 4 + c]) - int(rgb[i * 3 + c]));
            sum += diff;
            far += diff > 3 ? 1 : 0;
        }
    d.mean = sum / double(pixels * 3);
    d.farShare = double(far) / double(pixels * 3);
    return d;
}

OV2::FrameData planarFrame(int w, int h, PixelFormat format, const Bytes& planes, YuvColour colour)
{
    OV2::FrameData frame;
    frame.width = w;
    frame.height = h;
    frame.format = format;
    frame.pixels = planes.data();
    frame.colour = colour;
    return frame;
}

class TextureUploaderPlanes : public OV2::test::OffscreenContextTest
{
protected:
    static void SetUpTestSuite() { s_dir = new QTemporaryDir; }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_dir->isValid());
        OffscreenContextTest::SetUp();
    }

    Bytes readTexture(GLuint t, int w, int h)
    {
        Bytes out(std::size_t(w) * std::size_t(h) * 4);
        f->glBindTexture(GL_TEXTURE_2D, t);
        f->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        f->glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }

    // One testsrc picture in YUV of the given depth, matrix and range, tagged
    // with them, in a lossless file; its planes in the layout asked; and
    // ffmpeg's RGB of the file.
    struct Made
    {
        Bytes planes;
        Bytes rgb;
    };
    static Made make(const QString& name, int w, int h, const char* avFormat, const char* sourceFormat, YuvColour colour,
                     int shift)
    {
        const QString matrix = colour.matrix == YuvMatrix::BT709 ? QStringLiteral("bt709") : QStringLiteral("bt601");
        const QString tag = colour.matrix == YuvMatrix::BT709 ? QStringLiteral("bt709") : QStringLiteral("smpte170m");
        const QString range = colour.fullRange ? QStringLiteral("pc") : QStringLiteral("tv");
        const bool deep = QString::fromLatin1(sourceFormat).contains(QLatin1String("10"));
        const QString size = QStringLiteral("%1x%2").arg(w).arg(h);
        // Layouts of one depth share the picture and its RGB.
        const QString picture = QStringLiteral("%1_%2_%3_%4_%5").arg(sourceFormat, matrix, range, size).arg(shift);
        const QString clip = once(
            s_dir->path(), picture + QStringLiteral(".mkv"),
            {"-f", "lavfi", "-i", QStringLiteral("testsrc=size=%1:rate=1,hue=h=%2").arg(size).arg(shift), "-frames:v", "1",
             "-vf", QStringLiteral("scale=out_color_matrix=%1:out_range=%2,format=%3").arg(matrix, range, sourceFormat),
             "-colorspace", tag, "-color_range", range, "-c:v", deep ? "ffv1" : "rawvideo"});
        if (clip.isEmpty())
            return {};
        // The planes keep the picture's range through the change of layout.
        const QString planes = OV2::test::makeClip(
            s_dir->path(), name + QStringLiteral(".yuv"),
            {"-i", clip, "-vf", QStringLiteral("scale=in_range=%1:out_range=%1,format=%2").arg(range, avFormat), "-f",
             "rawvideo"});
        // Each pixel with the chroma sample of its block, as the shader reads
        // them, exactly rounded.
        const QString rgb = once(s_dir->path(), picture + QStringLiteral(".rgb"),
                                                {"-i", clip, "-sws_flags", "neighbor+accurate_rnd+full_chroma_int", "-f",
                                                 "rawvideo", "-pix_fmt", "rgb24"});
        return {readFile(planes), readFile(rgb)};
    }

    // A file made by an earlier case is used again.
    static QString once(const QString& folder, const QString& name, const QStringList& arguments)
    {
        const QString path = QDir(folder).filePath(name);
        return QFile::exists(path) ? path : OV2::test::makeClip(folder, name, arguments);
    }

    static inline QTemporaryDir* s_dir = nullptr;
};

struct PlaneCase
{
    PixelFormat format;
    const char* avFormat;
    const char* sourceFormat;
};
const PlaneCase kPlaneCases[] = {
    {PixelFormat::NV12, "nv12", "yuv420p"},
    {PixelFormat::YUV420P, "yuv420p", "yuv420p"},
    {PixelFormat::P010, "p010le", "yuv420p10le"},
    {PixelFormat::YUV420P10, "yuv420p10le", "yuv420p10le"},
    {PixelFormat::YUV422P, "yuv422p", "yuv422p"},
    {PixelFormat::YUV422P10, "yuv422p10le", "yuv422p10le"},
};

// Every planar layout in each matrix and range, at a width whose chroma rows
// are not a multiple of four bytes, comes out as ffmpeg converts it; read with
// another matrix or range, the same planes come out visibly different. The
// 8-bit 4:2:0 layouts take every pairing, the others one of each matrix and
// range (every ffmpeg run costs).
TEST_F(TextureUploaderPlanes, EveryLayoutMatrixAndRangeConvertsAsFfmpegDoes)
{
    const int w = 70, h = 46;
    const std::vector<YuvColour> every = {
        {YuvMatrix::BT601, false}, {YuvMatrix::BT601, true}, {YuvMatrix::BT709, false}, {YuvMatrix::BT709, true}};
    const std::vector<YuvColour> pair = {{YuvMatrix::BT601, true}, {YuvMatrix::BT709, false}};
    for (const PlaneCase& c : kPlaneCases)
        for (const YuvColour& colour :
             c.format == PixelFormat::NV12 || c.format == PixelFormat::YUV420P ? every : pair) {
            const std::string label = std::string(c.avFormat) + (colour.matrix == YuvMatrix::BT709 ? " 709" : " 601")
                                      + (colour.fullRange ? " full" : " limited");
            SCOPED_TRACE(label);
            const Made made = make(QString::fromStdString(label).replace(QLatin1Char(' '), QLatin1Char('_')), w, h,
                                   c.avFormat, c.sourceFormat, colour, 0);
            ASSERT_EQ(made.planes.size(), OV2::planarFrameBytes(c.format, w, h));
            ASSERT_EQ(made.rgb.size(), std::size_t(w * h * 3));

            OV2::TextureUploader up(&context, &surface, false);
            OV2::FrameData frame = planarFrame(w, h, c.format, made.planes, colour);
            up.swapBuffers();
            up.allocate(frame, f);
            ASSERT_NE(up.texture(), 0u);
            EXPECT_FALSE(up.passesThrough());
            const Distance d = distance(readTexture(up.texture(), w, h), made.rgb);

            EXPECT_LE(d.mean, 0.5) << "far share " << d.farShare;
            EXPECT_LE(d.farShare, 0.005) << "mean " << d.mean;

            // The wrong matrix or range is caught by the same measure.
            for (const YuvColour wrong : {YuvColour{colour.matrix == YuvMatrix::BT709 ? YuvMatrix::BT601 : YuvMatrix::BT709,
                                                    colour.fullRange},
                                          YuvColour{colour.matrix, !colour.fullRange}}) {
                OV2::TextureUploader other(&context, &surface, false);
                frame.colour = wrong;
                other.swapBuffers();
                other.allocate(frame, f);
                const Distance bad = distance(readTexture(other.texture(), w, h), made.rgb);
                EXPECT_GT(bad.mean, 1.0) << "a wrong colour passed";
            }
        }
}

// Streamed frames of a planar layout show one call late through the pixel
// buffers and at once from client memory, each its own picture, while the
// planes alternate between two sets of textures.
TEST_F(TextureUploaderPlanes, StreamedFramesShowInOrder)
{
    using Path = OV2::TextureUploader::Path;
    const int w = 64, h = 36;
    const YuvColour colour{YuvMatrix::BT709, false};
    for (const PlaneCase& c : {kPlaneCases[1], kPlaneCases[2]}) {
        std::vector<Made> pictures;
        for (int k = 0; k < 3; ++k) {
            pictures.push_back(make(QStringLiteral("stream_%1_%2").arg(c.avFormat).arg(k), w, h, c.avFormat,
                                    c.sourceFormat, colour, 120 * k));
            ASSERT_EQ(pictures.back().planes.size(), OV2::planarFrameBytes(c.format, w, h));
        }
        for (const Path path : {Path::PixelBuffers, Path::ClientMemory}) {
            const bool late = path == Path::PixelBuffers;
            SCOPED_TRACE(std::string(c.avFormat) + (late ? " through buffers" : " from memory"));
            OV2::TextureUploader up(&context, &surface, false, path);
            auto frameOf = [&](int k) {
                return planarFrame(w, h, c.format, pictures[std::size_t(k)].planes, colour);
            };
            auto shownMean = [&](int k) { return distance(readTexture(up.texture(), w, h), pictures[std::size_t(k)].rgb).mean; };
            up.swapBuffers();
            up.allocate(frameOf(0), f);
            EXPECT_LE(shownMean(0), 0.5);
            up.swapBuffers();
            up.upload(frameOf(1), f); // through buffers, frame 1 waits in its buffer
            EXPECT_LE(shownMean(late ? 0 : 1), 0.5);
            const OV2::TextureUploader::Planes first = up.sourceTextures();
            up.swapBuffers();
            up.upload(frameOf(2), f);
            EXPECT_LE(shownMean(late ? 1 : 2), 0.5);
            EXPECT_GT(shownMean(0), 5.0);
            EXPECT_NE(up.sourceTextures(), first);
            up.swapBuffers();
            up.upload(frameOf(2), f);
            EXPECT_LE(shownMean(2), 0.5);
            EXPECT_EQ(up.bufferAllocations(), 1);
        }
    }
}

// Sizes and plane offsets of each planar layout, odd sizes rounding chroma up.
TEST(PlaneLayout, SizesOfEachLayout)
{
    const struct { PixelFormat f; int w, h; std::size_t luma, chroma, total; } cases[] = {
        {PixelFormat::NV12, 1920, 1080, 1920u * 1080u, 1920u * 540u, 1920u * 1080u * 3u / 2u},
        {PixelFormat::YUV420P, 71, 45, 71u * 45u, 36u * 23u, 71u * 45u + 2u * 36u * 23u},
        {PixelFormat::P010, 70, 46, 140u * 46u, 140u * 23u, 140u * 46u + 140u * 23u},
        {PixelFormat::YUV420P10, 70, 46, 140u * 46u, 70u * 23u, 140u * 46u + 2u * 70u * 23u},
        {PixelFormat::YUV422P, 71, 45, 71u * 45u, 36u * 45u, 71u * 45u + 2u * 36u * 45u},
        {PixelFormat::YUV422P10, 70, 46, 140u * 46u, 70u * 46u, 140u * 46u + 2u * 70u * 46u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.f));
        ASSERT_TRUE(OV2::isPlanarPixelFormat(c.f));
        EXPECT_TRUE(OV2::isValidPixelFormat(int(c.f)));
        EXPECT_EQ(OV2::planeOffset(c.f, c.w, c.h, 1), c.luma);
        EXPECT_EQ(OV2::planeOffset(c.f, c.w, c.h, 2) - OV2::planeOffset(c.f, c.w, c.h, 1), c.chroma);
        EXPECT_EQ(OV2::planarFrameBytes(c.f, c.w, c.h), c.total);
        EXPECT_EQ(OV2::frameByteSize(c.f, std::uint32_t(c.w), std::uint32_t(c.h)), c.total);
    }
    EXPECT_FALSE(OV2::isPlanarPixelFormat(PixelFormat::UYVY));
    EXPECT_FALSE(OV2::isPlanarPixelFormat(PixelFormat::RGBA));
}

} // namespace
