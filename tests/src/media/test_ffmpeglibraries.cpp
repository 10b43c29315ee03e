// FFmpeg's libraries are opened by the first call into them: a program that
// has opened no media file has not loaded them, and the first file it opens
// is read and decoded through them.

#include "src/media/videodecoder.h"
#include "support/testsupport.h"
#include "support_video.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace OV2;

namespace {

// Whether a library whose file name starts with name is mapped into this
// process.
bool mapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(QByteArray("/") + name + ".so.");
}

// Before any test: what the program loaded when it started.
const bool formatsLoadedAtStart = mapped("libavformat");
const bool codecsLoadedAtStart = mapped("libavcodec");

} // namespace

TEST(FFmpegLibraries, AreLoadedByTheFirstFileOpenedWhichDecodes)
{
    EXPECT_FALSE(formatsLoadedAtStart);
    EXPECT_FALSE(codecsLoadedAtStart);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = test::makeClip(dir.path(), QStringLiteral("red.mkv"),
                                        {"-f", "lavfi", "-i", "color=c=red:s=64x36:r=5", "-frames:v", "2", "-vf",
                                         "format=yuv420p", "-c:v", "libx264", "-qp", "0"});
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";

    VideoDecoder decoder;
    QString error;
    ASSERT_TRUE(decoder.open(clip, false, &error)) << error.toStdString();
    EXPECT_TRUE(mapped("libavformat"));
    EXPECT_TRUE(mapped("libavcodec"));
    EXPECT_EQ(decoder.info().width, 64);
    EXPECT_EQ(decoder.info().height, 36);

    DecodedFrame frame;
    ASSERT_EQ(decoder.decodeNext(frame), VideoDecoder::Status::Frame);
    ASSERT_EQ(frame.format, PixelFormat::RGBA);
    const std::array<std::uint8_t, 4> pixel = frame.rgbaAt(10, 10);
    EXPECT_GT(pixel[0], 240);
    EXPECT_LT(pixel[1], 16);
    EXPECT_LT(pixel[2], 16);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_TRUE(mapped("libswscale"));
}

// A file FFmpeg cannot read fails to open with FFmpeg's own reason, through
// the same functions.
TEST(FFmpegLibraries, AFileThatIsNoMediaFailsWithFFmpegsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("notes.mkv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("these are not the pictures you are looking for");
    }
    VideoDecoder decoder;
    QString error;
    EXPECT_FALSE(decoder.open(path, false, &error));
    EXPECT_EQ(error, QStringLiteral("Could not open %1: Invalid data found when processing input").arg(path));
}
