// The offline mix: when a source starts, the chunk clock over an hour, the
// clamped sum, the WAV sound track (read back by the real ffprobe) and the
// replay after a rewind.
#include "app/exports/offlineaudiomanager.h"

#include "support/testsupport.h"
#include "support_exportmedia.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace OV2;
using OV2::test::writeWav;

namespace {

// Feeds generated stereo WAV files to the mixer and compares the interleaved samples it returns
// with values worked out by hand. Each mixNext() call moves the mix on by one chunk of 1/rate
// second, so the number and order of calls decide which moment a check looks at. Google Test
// builds a new fixture for each test, so the temporary folder starts empty and file names can be
// used again.
class OfflineAudioManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file(const QString& name) const { return dir.filePath(name); }
    // Sample i of a ramp file: distinct, never zero.
    static float ramp(std::int64_t i) { return float(i + 1) * 1e-6f; }
    QTemporaryDir dir;
};

TEST_F(OfflineAudioManagerTest, ASourceSoundsFromTheFirstChunkEndingAtOrAfterItsStart)
{
    writeWav(file("ramp.wav"), 44100, ramp);
    // Chunks of 1000/30 ms: chunk k (from 1) ends at k * 33.3 ms.
    const struct {
        std::int64_t start;
        std::int64_t firstHeardChunk;
    } cases[] = {{0, 1}, {1000, 30}, {1010, 31}, {33, 1}, {34, 2}};
    // Start 1000 is met exactly by chunk 30 (30 * 33.33 ms), while 1010 has to wait for chunk 31,
    // ending at 1033.3 ms. Likewise 33 still falls to chunk 1, and 34 to chunk 2, ending at 66.7
    // ms.
    for (const auto& c : cases) {
        OfflineAudioManager mix(30);
        mix.addSource(file("ramp.wav"), c.start);
        ASSERT_TRUE(mix.hasSources());
        // The chunks before the start must be mixed too, as that is what advances the clock. No
        // ramp sample is zero, so zeros can only mean that the source has not begun.
        for (std::int64_t k = 1; k < c.firstHeardChunk; ++k) {
            const std::vector<float> chunk = mix.mixNext();
            ASSERT_TRUE(std::all_of(chunk.begin(), chunk.end(), [](float v) { return v == 0.0f; }))
                << "start " << c.start << " chunk " << k;
        }
        const std::vector<float> heard = mix.mixNext();
        // 44100 / 30 gives 1470 frames of two samples, 2940 floats in all. The size is asserted
        // because the last one, index 2939, is read below: the right channel of frame 1469.
        ASSERT_EQ(heard.size(), 1470u * 2u);
        // From the first sample of the file, without a gap.
        EXPECT_FLOAT_EQ(heard[0], ramp(0)) << "start " << c.start;
        EXPECT_FLOAT_EQ(heard[1], ramp(0));
        EXPECT_FLOAT_EQ(heard[2939], ramp(1469));
        // The following chunk goes on at frame 1470, so nothing is skipped or repeated at the
        // border.
        EXPECT_FLOAT_EQ(mix.mixNext()[0], ramp(1470)) << "start " << c.start;
    }
}

TEST_F(OfflineAudioManagerTest, AnHourOfChunksKeepsExactTime)
{
    const struct {
        int rate;
        std::size_t low;
        std::size_t high;
    } cases[] = {{30, 1470, 1470}, {24, 1837, 1838}, {60, 735, 735}, {29, 1520, 1521}};
    for (const auto& c : cases) {
        OfflineAudioManager mix(c.rate);
        const std::int64_t chunks = std::int64_t(c.rate) * 3600;
        std::uint64_t total = 0;
        std::size_t low = SIZE_MAX, high = 0;
        for (std::int64_t k = 0; k < chunks; ++k) {
            // Two samples make one frame. No source was added, so this also shows that an empty
            // mix still returns chunks of full length.
            const std::size_t n = mix.mixNext().size() / 2;
            total += n;
            low = std::min(low, n);
            high = std::max(high, n);
        }
        EXPECT_EQ(total, 3600u * 44100u) << c.rate;
        EXPECT_EQ(low, c.low) << c.rate;
        EXPECT_EQ(high, c.high) << c.rate;
        EXPECT_DOUBLE_EQ(mix.elapsedMs(), 3600000.0);
    }
}

TEST_F(OfflineAudioManagerTest, SumsAreClampedAndShortFilesEndInSilence)
{
    writeWav(file("up.wav"), 44100, [](std::int64_t) { return 0.8f; });
    writeWav(file("down.wav"), 44100, [](std::int64_t) { return -0.7f; });
    writeWav(file("short.wav"), 100, [](std::int64_t) { return 0.25f; });
    OfflineAudioManager mix(30);
    mix.addSource(file("up.wav"), 0);
    // The same file added twice counts as two sources: 0.8 + 0.8 = 1.6 is held at 1.0, and below
    // -1.4 at -1.0.
    mix.addSource(file("up.wav"), 0);
    std::vector<float> chunk = mix.mixNext();
    EXPECT_TRUE(std::all_of(chunk.begin(), chunk.end(), [](float v) { return v == 1.0f; }));

    OfflineAudioManager low(30);
    low.addSource(file("down.wav"), 0);
    low.addSource(file("down.wav"), 0);
    chunk = low.mixNext();
    EXPECT_TRUE(std::all_of(chunk.begin(), chunk.end(), [](float v) { return v == -1.0f; }));

    OfflineAudioManager shortMix(30);
    shortMix.addSource(file("short.wav"), 0);
    chunk = shortMix.mixNext();
    // 100 stereo frames fill indexes 0 to 199, so 200 is the first sample past the file's end.
    EXPECT_FLOAT_EQ(chunk[199], 0.25f);
    EXPECT_EQ(chunk[200], 0.0f);
    // The source is marked as ended by the very chunk in which its file ran out.
    EXPECT_TRUE(shortMix.sources().front().ended);
    EXPECT_EQ(shortMix.mixNext()[0], 0.0f);
    // After a rewind the ended source sounds again from its start.
    shortMix.rewind();
    EXPECT_FALSE(shortMix.sources().front().ended);
    EXPECT_EQ(shortMix.chunksMixed(), 0);
    EXPECT_FLOAT_EQ(shortMix.mixNext()[0], 0.25f);
}

TEST_F(OfflineAudioManagerTest, MissingAndUndecodableFilesAddNoSound)
{
    OV2::test::writeAll(file("notes.txt"), QByteArray("not a sound at all\n"));
    OfflineAudioManager mix(30);
    mix.addSource(QString(), 0);
    mix.addSource(file("absent.wav"), 0);
    // An empty path and an absent file leave no entry at all. A file that exists but cannot be
    // decoded is kept with open false, and hasSources() does not count it.
    EXPECT_TRUE(mix.sources().empty());
    OV2::test::MessageCapture capture;
    mix.addSource(file("notes.txt"), 0);
    ASSERT_EQ(mix.sources().size(), 1u);
    EXPECT_FALSE(mix.sources().front().open);
    EXPECT_FALSE(mix.hasSources());
    EXPECT_EQ(capture.count(QStringLiteral("Could not addSource to OfflineAudioManager from file : ") + file("notes.txt")),
              1)
        << capture.messages().join(QLatin1Char('\n')).toStdString();
    const std::vector<float> chunk = mix.mixNext();
    EXPECT_TRUE(std::all_of(chunk.begin(), chunk.end(), [](float v) { return v == 0.0f; }));
}

TEST_F(OfflineAudioManagerTest, TheSoundTrackCoversWholeChunksAndTheMixReplaysAfterIt)
{
    writeWav(file("ramp.wav"), 44100 * 2, ramp);
    const struct {
        std::int64_t total;
        std::int64_t frames;
    } cases[] = {{1000, 44100}, {1010, 45570}};
    // The length is rounded up to whole chunks: 1000 ms is 30 * 1470 = 44100 frames, while 1010 ms
    // needs a 31st chunk, giving 45570.
    for (const auto& c : cases) {
        OfflineAudioManager mix(30);
        mix.addSource(file("ramp.wav"), 500);
        const QString track = file(QStringLiteral("track%1.wav").arg(c.total));
        ASSERT_TRUE(mix.encodeToFile(track, c.total));
        const QJsonObject audio = OV2::test::streamOfType(OV2::test::probe(track), QStringLiteral("audio"));
        EXPECT_EQ(audio.value(QStringLiteral("codec_name")).toString(), QStringLiteral("pcm_f32le"));
        EXPECT_EQ(audio.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("44100"));
        EXPECT_EQ(audio.value(QStringLiteral("channels")).toInt(), 2);
        // ffprobe counts duration_ts in the stream's time base, which for this WAV is one sample
        // frame, so it compares directly with the frame count.
        EXPECT_EQ(audio.value(QStringLiteral("duration_ts")).toVariant().toLongLong(), c.frames) << c.total;
        // Rewound: the same mix plays again from the start.
        EXPECT_EQ(mix.chunksMixed(), 0);
        // A start of 500 ms falls on the end of chunk 15, so chunks 1 to 14 are silent. Hearing
        // ramp(0) next shows that the file's read position went back as well as the clock.
        for (int k = 1; k < 15; ++k)
            EXPECT_EQ(mix.mixNext()[0], 0.0f);
        EXPECT_FLOAT_EQ(mix.mixNext()[0], ramp(0));
    }
    // An encoder that cannot open its file is reported; nothing is written.
    OfflineAudioManager mix(30);
    OV2::test::MessageCapture capture;
    EXPECT_FALSE(mix.encodeToFile(file("no/such/folder/track.wav"), 1000));
    EXPECT_TRUE(capture.contains(QStringLiteral("OfflineAudioManager : failed to init encoder to file ")
                                 + file("no/such/folder/track.wav")));
}

} // namespace
