// The decoder's planar output: pictures keep the layout FFmpeg decodes them
// in, with the colour matrix and range of their stream, and read back as
// ffmpeg's own RGB conversion of the same file. (NV12 and P010 come from
// hardware decoders only; the uploader's tests take them from ffmpeg.)

#include "src/media/videodecoder.h"

#include "src/core/base/imagescaling.h"

#include "tests/src/media/support_video.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

using OV2::DecodedFrame;
using OV2::PixelFormat;
using OV2::VideoDecoder;
using OV2::YuvColour;
using OV2::YuvMatrix;

std::vector<std::uint8_t> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return std::vector<std::uint8_t>(all.begin(), all.end());
}

TEST(VideoDecoderPlanes, PicturesKeepTheirPlanesAndTheStreamsColour)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char* name;
        const char* pixFmt;
        const char* codec;
        const char* matrix; // the scale filter's, empty for an untagged stream
        const char* tag;
        const char* range;
        int width, height;
        PixelFormat format;
        YuvColour colour;
    } cases[] = {
        {"ffv1.mkv", "yuv420p", "ffv1", "bt709", "bt709", "tv", 70, 46, PixelFormat::YUV420P, {YuvMatrix::BT709, false}},
        {"h264.mkv", "yuv420p", "libx264", "bt601", "smpte170m", "pc", 70, 46, PixelFormat::YUV420P,
         {YuvMatrix::BT601, true}},
        {"deep.mkv", "yuv420p10le", "ffv1", "bt709", "bt709", "tv", 70, 46, PixelFormat::YUV420P10,
         {YuvMatrix::BT709, false}},
        {"jpeg.avi", "yuvj420p", "mjpeg", "bt601", "bt470bg", "pc", 70, 46, PixelFormat::YUV420P,
         {YuvMatrix::BT601, true}},
        // No matrix named: BT.601 below 720 lines, BT.709 from there (ProRes
        // streams made here name none).
        {"prores.mov", "yuv422p10le", "prores_ks", "", "", "tv", 70, 46, PixelFormat::YUV422P10,
         {YuvMatrix::BT601, false}},
        {"small.mkv", "yuv420p", "libx264", "", "", "tv", 64, 48, PixelFormat::YUV420P, {YuvMatrix::BT601, false}},
        {"hd.mkv", "yuv420p", "libx264", "", "", "tv", 1280, 720, PixelFormat::YUV420P, {YuvMatrix::BT709, false}},
        // A layout the shader does not take is still converted to RGBA.
        {"full.mkv", "yuv444p", "ffv1", "bt709", "bt709", "tv", 70, 46, PixelFormat::RGBA, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool tagged = *c.matrix != '\0';
        QStringList args = {"-f", "lavfi", "-i",
                            QStringLiteral("testsrc=size=%1x%2:rate=1").arg(c.width).arg(c.height), "-frames:v", "1",
                            "-vf",
                            tagged ? QStringLiteral("scale=out_color_matrix=%1:out_range=%2,format=%3")
                                         .arg(c.matrix, c.range, c.pixFmt)
                                   : QStringLiteral("format=%1").arg(c.pixFmt),
                            "-c:v", c.codec};
        if (tagged)
            args << "-colorspace" << c.tag << "-color_range" << c.range;
        const QString clip = OV2::test::makeClip(dir.path(), c.name, args);
        ASSERT_FALSE(clip.isEmpty());

        VideoDecoder decoder;
        decoder.setNativePlanes(true);
        QString error;
        ASSERT_TRUE(decoder.open(clip, false, &error)) << error.toStdString();
        DecodedFrame frame;
        ASSERT_EQ(decoder.decodeNext(frame), VideoDecoder::Status::Frame);
        ASSERT_EQ(frame.format, c.format);
        ASSERT_EQ(frame.width, c.width);
        ASSERT_EQ(frame.pixels.size(), frame.byteSize());
        if (c.format == PixelFormat::RGBA)
            continue;
        EXPECT_EQ(frame.colour, c.colour) << int(frame.colour.matrix) << " " << frame.colour.fullRange;

        // A picture converted to RGBA on the CPU (planes not asked) is the
        // picture its planes read as, with the same matrix and range, within
        // a step of rounding (10-bit pictures, which the decoder converts
        // itself) or a few (8-bit ones, through swscale's tables), bottom
        // row first or not.
        const bool deep = c.format == PixelFormat::YUV420P10 || c.format == PixelFormat::YUV422P10;
        for (const bool bottomFirst : {false, true}) {
            VideoDecoder converting;
            converting.setBottomRowFirst(bottomFirst);
            ASSERT_TRUE(converting.open(clip, false, &error)) << error.toStdString();
            DecodedFrame rgba;
            ASSERT_EQ(converting.decodeNext(rgba), VideoDecoder::Status::Frame);
            ASSERT_EQ(rgba.format, PixelFormat::RGBA);
            ASSERT_EQ(rgba.pixels.size(), rgba.byteSize());
            EXPECT_EQ(rgba.bottomRowFirst, bottomFirst);
            int worst = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const auto got = rgba.rgbaAt(x, y);
                    const auto planes = frame.rgbaAt(x, y);
                    for (std::size_t k = 0; k < 4; ++k)
                        worst = std::max(worst, std::abs(int(got[k]) - int(planes[k])));
                }
            EXPECT_LE(worst, deep ? 1 : 3) << (bottomFirst ? "bottom row first" : "top row first");
        }

        // ffmpeg reads a stream that names no matrix as BT.601 whatever its
        // size.
        if (!tagged && c.colour.matrix != YuvMatrix::BT601)
            continue;
        // Read on the CPU, every pixel is what ffmpeg makes of it with the
        // chroma of its block.
        const QString rgbPath = OV2::test::makeClip(
            dir.path(), QStringLiteral("%1.rgb").arg(c.name),
            {"-i", clip, "-sws_flags", "neighbor+accurate_rnd+full_chroma_int", "-f", "rawvideo", "-pix_fmt", "rgb24"});
        const std::vector<std::uint8_t> rgb = readFile(rgbPath);
        ASSERT_EQ(rgb.size(), std::size_t(c.width) * std::size_t(c.height) * 3);
        double sum = 0.0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const auto p = frame.rgbaAt(x, y);
                const std::size_t i = (std::size_t(y) * std::size_t(c.width) + std::size_t(x)) * 3;
                for (std::size_t k = 0; k < 3; ++k)
                    sum += std::abs(int(p[k]) - int(rgb[i + k]));
            }
        EXPECT_LE(sum / double(rgb.size()), 0.6);
        EXPECT_EQ(frame.toImage().pixelColor(c.width / 2, c.height / 2),
                  QColor(frame.rgbaAt(c.width / 2, c.height / 2)[0], frame.rgbaAt(c.width / 2, c.height / 2)[1],
                         frame.rgbaAt(c.width / 2, c.height / 2)[2]));
    }
}

} // namespace

// An RGBA picture written bottom row first holds the upright picture's rows
// in reverse order and reads back the same, pixel for pixel and as an image;
// planes keep their top row first whatever is asked.
TEST(VideoDecoderRows, BottomRowFirstTurnsRgbaOverAndLeavesPlanes)
{
    QTemporaryDir dir;
    const QString clip = OV2::test::makeClip(
        dir.path(), QStringLiteral("rows.mkv"),
        {"-f", "lavfi", "-i", "testsrc=size=64x36:rate=1", "-frames:v", "1", "-vf", "format=yuv420p", "-c:v", "libx264",
         "-qp", "0"});
    ASSERT_FALSE(clip.isEmpty());
    auto decode = [&](bool bottomFirst, bool planes) {
        VideoDecoder decoder;
        decoder.setBottomRowFirst(bottomFirst);
        decoder.setNativePlanes(planes);
        QString error;
        DecodedFrame frame;
        EXPECT_TRUE(decoder.open(clip, false, &error)) << error.toStdString();
        EXPECT_EQ(decoder.decodeNext(frame), VideoDecoder::Status::Frame);
        return frame;
    };
    const DecodedFrame upright = decode(false, false);
    const DecodedFrame turned = decode(true, false);
    ASSERT_EQ(upright.format, PixelFormat::RGBA);
    ASSERT_EQ(turned.pixels.size(), upright.pixels.size());
    EXPECT_FALSE(upright.bottomRowFirst);
    EXPECT_TRUE(turned.bottomRowFirst);
    const std::size_t row = std::size_t(upright.rowBytes());
    for (int y = 0; y < upright.height; ++y)
        ASSERT_TRUE(std::equal(upright.pixels.begin() + std::ptrdiff_t(y * row),
                               upright.pixels.begin() + std::ptrdiff_t((y + 1) * row),
                               turned.pixels.begin() + std::ptrdiff_t((upright.height - 1 - y) * row)))
            << "row " << y;
    EXPECT_EQ(turned.rgbaAt(5, 3), upright.rgbaAt(5, 3));
    EXPECT_NE(turned.rgbaAt(5, 3), turned.rgbaAt(5, upright.height - 4)) << "the test picture must differ top to bottom";
    EXPECT_EQ(turned.toImage(), upright.toImage());

    const DecodedFrame planes = decode(true, true);
    EXPECT_EQ(planes.format, PixelFormat::YUV420P);
    EXPECT_FALSE(planes.bottomRowFirst);
}

#ifdef __linux__
namespace {
std::size_t addressSpaceBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    return std::size_t(status.readAll().split(' ').value(0).toULongLong()) * std::size_t(sysconf(_SC_PAGESIZE));
}
} // namespace

// A frame's thumbnail reads its rows where they lie: with the address space
// limited to a few MiB beyond what the process holds, a 4K frame kept bottom
// row first still gives the thumbnail of the upright picture (a copy of it
// alone would need 32 MiB).
TEST(VideoDecoderRows, AThumbnailIsMadeWithoutACopyOfTheFrame)
{
    DecodedFrame frame;
    frame.width = 3840;
    frame.height = 2160;
    frame.format = PixelFormat::RGBA;
    frame.bottomRowFirst = true;
    frame.pixels.resize(frame.byteSize());
    const std::size_t row = std::size_t(frame.rowBytes());
    // Stored bottom up: the upright picture's top quarter is red, the rest
    // blue.
    for (int y = 0; y < frame.height; ++y) {
        const bool top = y >= frame.height * 3 / 4;
        for (std::size_t x = 0; x < row; x += 4) {
            std::uint8_t* p = frame.pixels.data() + std::size_t(y) * row + x;
            p[0] = top ? 255 : 0;
            p[1] = 0;
            p[2] = top ? 0 : 255;
            p[3] = 255;
        }
    }
    const QSize size(128, 72);
    QImage thumbnail;
    {
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
        const std::size_t used = addressSpaceBytes();
        ASSERT_GT(used, std::size_t(0));
        rlimit limited = before;
        limited.rlim_cur = rlim_t(used + (std::size_t(6) << 20));
        if (before.rlim_cur != RLIM_INFINITY && before.rlim_cur < limited.rlim_cur)
            GTEST_SKIP() << "the address space is limited already";
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
        thumbnail = frame.scaledImage(size);
        ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
    }
    ASSERT_EQ(thumbnail.size(), size) << "no thumbnail within the limit";
    EXPECT_EQ(thumbnail, OV2::smoothlyScaled(frame.toImage(), size, Qt::IgnoreAspectRatio));
    EXPECT_EQ(QColor(thumbnail.pixel(10, 5)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(thumbnail.pixel(10, 60)), QColor(0, 0, 255));
}

// Threads are counted against the cores this thread may run on (as taskset
// leaves them), not the machine's: two files open at once on two allowed
// cores get one decoding thread each.
TEST(VideoDecoderThreads, AreCountedAgainstTheCoresTheThreadMayUse)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    if (CPU_COUNT(&all) < 4)
        GTEST_SKIP() << "two allowed cores look like the machine's own below four";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu)
        if (CPU_ISSET(cpu, &all))
            CPU_SET(cpu, &two);
    ASSERT_EQ(sched_setaffinity(0, sizeof(two), &two), 0);
    struct Restore
    {
        cpu_set_t set;
        ~Restore() { sched_setaffinity(0, sizeof(set), &set); }
    } restore{all};

    QTemporaryDir dir;
    const QString clip = OV2::test::colourClip(dir.path());
    ASSERT_FALSE(clip.isEmpty());
    VideoDecoder first, second;
    QString error;
    ASSERT_TRUE(first.open(clip, false, &error)) << error.toStdString();
    ASSERT_TRUE(second.open(clip, false, &error)) << error.toStdString();
    ASSERT_EQ(VideoDecoder::openDecoders(), 2);
    EXPECT_EQ(VideoDecoder::usableCores(), 2);
    EXPECT_EQ(VideoDecoder::decodeThreads(), 1);
    // Both still decode.
    DecodedFrame frame;
    EXPECT_EQ(first.decodeNext(frame), VideoDecoder::Status::Frame);
    EXPECT_EQ(second.decodeNext(frame), VideoDecoder::Status::Frame);

    ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(VideoDecoder::usableCores(), CPU_COUNT(&all));
    EXPECT_EQ(VideoDecoder::decodeThreads(), CPU_COUNT(&all) / 2);
}

namespace {
int processThreads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
} // namespace

// A file alone gets one frame thread for each 1080p picture's worth of
// pixels, never more than the cores: each one holds a picture in flight.
TEST(VideoDecoderThreads, AFileAloneGetsTheThreadsItsPicturesNeed)
{
    const int cores = VideoDecoder::usableCores();
    const int perHd = VideoDecoder::FrameThreadsPerHdPicture;
    ASSERT_EQ(VideoDecoder::openDecoders(), 0);
    QTemporaryDir dir;
    const QString clip = OV2::test::colourClip(dir.path());
    ASSERT_FALSE(clip.isEmpty());
    const int before = processThreads();
    {
        VideoDecoder alone;
        QString error;
        ASSERT_TRUE(alone.open(clip, false, &error)) << error.toStdString();
        // The decoder's threads, made by the open; the conversion's come
        // with the first picture.
        EXPECT_LE(processThreads() - before, std::min(cores, perHd)) << "on " << cores << " cores";
        DecodedFrame frame;
        EXPECT_EQ(alone.decodeNext(frame), VideoDecoder::Status::Frame);
    }
    // A 1080p picture gets one: a second thread holds one more picture in
    // flight and pools of its own, and spends no less processor time.
    // Bigger pictures get more, up to the cores.
    EXPECT_EQ(VideoDecoder::decodeThreads(1920, 1080), 1);
    EXPECT_EQ(VideoDecoder::decodeThreads(1920, 1080), std::min(cores, perHd));
    EXPECT_EQ(VideoDecoder::decodeThreads(3840, 2160), std::min(cores, 4 * perHd));
    EXPECT_LE(VideoDecoder::decodeThreads(7680, 4320), cores);
}
#endif
