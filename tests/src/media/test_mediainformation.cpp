// What a file's media information says once opened (streams of each kind,
// codec parameters, metadata), and the video codecs the video media refuse:
// a refused file opens and is never decoded.

#include "src/media/mediainformation.h"
#include "src/media/videodecoder.h"
#include "src/media/videoplayer.h"
#include "support/testsupport.h"
#include "support_video.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariantList>

using namespace OV2;

namespace {

// Both tests that encode clips write them into one temporary directory, made before the first test
// and shared by the whole suite. The clips therefore need distinct file names, as every name here
// has.
class MediaInformationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
    }
    // Resetting the pointer deletes the directory with its clips as soon as the suite ends,
    // instead of leaving that to static destruction at program exit.
    static void TearDownTestSuite() { s_dir.reset(); }
    static inline std::unique_ptr<QTemporaryDir> s_dir;
};

} // namespace

TEST_F(MediaInformationTest, AFileWithTwoSoundsAndOnePictureIsDescribedStreamByStream)
{
    // The three -map options fix the stream order: picture 0, the 440 Hz sound 1, the 880 Hz sound
    // 2. In -metadata:s:a:1 the number counts audio streams only, from zero, so "fra" lands on the
    // second sound, which is stream 2 of the file.
    const QString clip = test::makeClip(
        s_dir->path(), QStringLiteral("two sounds.mkv"),
        {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=1", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:d=1",
         "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:d=1", "-map", "0", "-map", "1", "-map", "2",
         "-c:v", "libx264", "-pix_fmt", "yuv420p", "-bf", "2", "-c:a", "flac", "-ac", "1", "-metadata",
         "title=Stage left", "-metadata:s:a:1", "language=fra"});
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";
    VideoDecoder decoder;
    QString error;
    ASSERT_TRUE(decoder.open(clip, false, &error)) << error.toStdString();
    const QVariantMap info = decoder.info().mediaInformation;

    // The duration is in milliseconds: d=1 gives 1000. The margin of 60 leaves room for one
    // picture more or less, 40 ms at 25 per second.
    EXPECT_NEAR(info.value("duration").toLongLong(), 1000, 60);
    EXPECT_EQ(info.value("size").toLongLong(), QFileInfo(clip).size());
    EXPECT_GT(info.value("bit_rate").toLongLong(), 0);
    // FFmpeg's demuxer has this one name for both containers, so the text doesn't follow the
    // file's extension.
    EXPECT_EQ(info.value("format").toString(), QStringLiteral("matroska,webm"));
    EXPECT_EQ(info.value("streams").toInt(), 3);
    EXPECT_EQ(info.value("metadata").toMap().value("title").toString(), QStringLiteral("Stage left"));

    const QVariantList audio = info.value("audio").toList();
    const QVariantList video = info.value("video").toList();
    // Fatal checks, because audio[i] and video[0] below would index past the end of a shorter
    // list.
    ASSERT_EQ(audio.size(), 2);
    ASSERT_EQ(video.size(), 1);

    struct Sound
    {
        int index;
        int rate;
        QString language;
    };
    // The index is the position in the whole file, not among the sounds, so it starts at 1 after
    // the picture. The first sound has no language entry: the missing key reads as an empty
    // string, equal to QString().
    const Sound sounds[] = {{1, 44100, QString()}, {2, 48000, QStringLiteral("fra")}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QVariantMap stream = audio[i].toMap();
        EXPECT_EQ(stream.value("index").toInt(), sounds[i].index);
        EXPECT_EQ(stream.value("metadata").toMap().value("language").toString(), sounds[i].language);
        const QVariantMap codec = stream.value("codec_params").toMap();
        EXPECT_EQ(codec.value("codec").toString(), QStringLiteral("flac"));
        EXPECT_EQ(codec.value("channels").toInt(), 1);
        EXPECT_EQ(codec.value("sample_rate").toInt(), sounds[i].rate);
        // Only the presence of these keys is checked, as their values are up to the encoder.
        EXPECT_TRUE(codec.contains("bit_rate") && codec.contains("frame_size"));
    }

    const QVariantMap picture = video[0].toMap();
    EXPECT_EQ(picture.value("index").toInt(), 0);
    const QVariantMap codec = picture.value("codec_params").toMap();
    EXPECT_EQ(codec.value("codec").toString(), QStringLiteral("h264"));
    EXPECT_EQ(codec.value("width").toInt(), 64);
    EXPECT_EQ(codec.value("height").toInt(), 48);
    EXPECT_DOUBLE_EQ(codec.value("frame_rate").toDouble(), 25.0);
    EXPECT_EQ(codec.value("format_name").toString(), QStringLiteral("yuv420p"));
    EXPECT_GT(codec.value("b_frames").toInt(), 0) << "B-frames make the decoder hold frames back";
    // The decoder's own codec parameters are those of the picture stream, not of a sound. The test
    // of refused files below reads the codec name from there.
    EXPECT_EQ(decoder.info().codecParameters, codec);
}

TEST_F(MediaInformationTest, RefusedCodecsAreNamedExactly)
{
    struct Case
    {
        const char* codec;
        bool supported;
    };
    // Names are compared with their case: "av1" is refused while "AV1" passes, and likewise for
    // the two spellings of mediaInfoError.
    for (const Case& c : {Case{"h264", true}, Case{"hevc", true}, Case{"av1", false}, Case{"AV1", true},
                          Case{"mpeg2video", false}, Case{"rawvideo", false}, Case{"qtrle", false},
                          Case{"dvvideo", false}, Case{"dxv", false}, Case{"mediaInfoError", false},
                          Case{"mediainfoerror", true}})
        EXPECT_EQ(isVideoCodecSupported(QString::fromLatin1(c.codec)), c.supported) << c.codec;
    // Seven rows above expect a refusal, so this count shows that the set holds no further name. A
    // codec added to the set needs a row above and a new count here.
    EXPECT_EQ(unsupportedVideoCodecs().size(), 7);
}

TEST_F(MediaInformationTest, AFileWithARefusedCodecOpensButIsNeverDecoded)
{
    struct Case
    {
        const char* name;
        QStringList encode;
        const char* codec;
        bool supported;
    };
    const std::vector<Case> cases = {
        {"refused.mpg", {"-c:v", "mpeg2video"}, "mpeg2video", false},
        {"refused.nut", {"-c:v", "rawvideo", "-pix_fmt", "rgb24"}, "rawvideo", false},
        {"accepted.mp4", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, "h264", true},
        // No picture at all: refused under the name the set holds for it.
        {"sound only.mka", {"-map", "1:a", "-c:a", "flac"}, "mediaInfoError", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets the same picture and sound as inputs. Only the last one maps the sound
        // alone, which leaves its file without a picture stream.
        const QString clip = test::makeClip(s_dir->path(), QString::fromLatin1(c.name),
                                            QStringList{"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=0.4", "-f",
                                                        "lavfi", "-i", "sine=d=0.4"}
                                                + c.encode);
        ASSERT_FALSE(clip.isEmpty());
        FFmpegPlayer player;
        player.setMedia(clip, false);
        // Opening ends later than setMedia, so the test waits for either outcome. A failure ends
        // the wait too, and the next line then prints its message.
        ASSERT_TRUE(test::spinUntil([&] { return player.opened() || player.failed(); }));
        ASSERT_TRUE(player.opened()) << player.errorMessage().toStdString();
        const VideoInfo info = player.info();
        // A refusal isn't a failure to open: the player reports opened and tells of the refusal
        // only through this flag.
        EXPECT_EQ(info.codecsSupported, c.supported);
        EXPECT_EQ(info.codecParameters.value("codec").toString(), QString::fromLatin1(c.codec));
        const bool picture = QByteArray(c.codec) != "mediaInfoError";
        // The size is known for refused codecs too, although no picture is decoded: 64 by 48 for
        // mpeg2video and rawvideo, and 0 by 0 where there is no picture stream.
        EXPECT_EQ(info.width, picture ? 64 : 0);
        EXPECT_EQ(info.height, picture ? 48 : 0);
        // An offline step answers at once: a frame, or a refusal.
        player.setOffline(true);
        const StepResult step = player.step(0.0, 5000);
        // Comparing the two truth values tests both directions: h264 must give a new frame, and a
        // refused file must give any other result.
        EXPECT_EQ(step == StepResult::NewFrame, c.supported);
        EXPECT_EQ(player.hasFrame(), c.supported);
    }
}
