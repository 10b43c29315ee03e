// One analysis band on synthetic sound: its response to a bass tone, its
// envelope's fall, its cutoff limits and its project element.

#include "app/sequences/audioanalysisband.h"
#include "src/ressource/qxmlputget.h"

#include "support_audiosignals.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <array>
#include <atomic>
#include <memory>

using namespace OV2;

namespace {
struct Bands
{
    std::array<float, 2048> scratch{};
    std::atomic<float> global{1.0f};
    AudioAnalysisBand low{20.0f, 300.0f, scratch.data(), &global, nullptr};
    AudioAnalysisBand mid{400.0f, 3000.0f, scratch.data(), &global, nullptr};
    AudioAnalysisBand high{4000.0f, 20000.0f, scratch.data(), &global, nullptr};
    long long offset = 0;

    Bands()
    {
        for (auto* b : all())
            b->initFilters();
    }
    std::array<AudioAnalysisBand*, 3> all() { return {&low, &mid, &high}; }
    // Blocks of 2048 with an update after each.
    void feed(double hz, int blocks, float amplitude = 1.0f)
    {
        for (int i = 0; i < blocks; ++i, offset += 2048) {
            const auto s = test::sine(hz, 2048, amplitude, 44100, offset);
            for (auto* b : all())
                b->process(s.data(), 2048, true);
        }
    }
};
} // namespace

TEST(AudioAnalysisBand, AFullScaleBassToneLightsTheLowBandOnly)
{
    Bands b;
    b.feed(100.0, 4);
    EXPECT_NEAR(b.low.enveloppe(), 0.99f, 0.015f);
    EXPECT_LT(b.mid.enveloppe(), 0.2f);
    EXPECT_LT(b.high.enveloppe(), 0.01f);
    b.low.setGain(2.0f);
    b.feed(100.0, 1);
    EXPECT_FLOAT_EQ(b.low.enveloppe(), 1.0f);
}

TEST(AudioAnalysisBand, TheEnvelopeFallsByOneEighteenthPerUpdateDownToZero)
{
    Bands b;
    b.low.setGain(2.0f);
    b.feed(100.0, 3);
    ASSERT_FLOAT_EQ(b.low.enveloppe(), 1.0f);
    b.feed(0.0, 1); // silence (a sine of 0 Hz); the ring still rings a little
    float previous = b.low.enveloppe();
    for (int i = 0; i < 30; ++i) {
        b.feed(0.0, 1);
        const float now = b.low.enveloppe();
        EXPECT_NEAR(now, std::max(previous - AudioAnalysisBand::DecayPerUpdate, 0.0f), 1e-6f);
        EXPECT_GE(now, 0.0f);
        previous = now;
    }
    EXPECT_EQ(b.low.enveloppe(), 0.0f);
}

TEST(AudioAnalysisBand, WithTheGlobalGainAtZeroTheEnvelopeFallsToZero)
{
    Bands b;
    b.feed(100.0, 3);
    b.global = 0.0f;
    b.feed(100.0, 1);
    EXPECT_NEAR(b.low.enveloppe(), 0.99f - AudioAnalysisBand::DecayPerUpdate, 0.02f);
    b.feed(100.0, 20);
    EXPECT_EQ(b.low.enveloppe(), 0.0f);
}

TEST(AudioAnalysisBand, EdgesAreStoredAsGivenAndCutoffsClamped)
{
    std::array<float, 2048> scratch{};
    AudioAnalysisBand band(20.0f, 300.0f, scratch.data(), nullptr, nullptr);
    QSignalSpy low(&band, &AudioAnalysisBand::lowFrequencyChanged);
    band.setLowFrequency(10.0f);
    band.setLowFrequency(10.0f);
    EXPECT_EQ(band.lowFrequency(), 10.0f);
    EXPECT_EQ(low.count(), 1);
    EXPECT_EQ(AudioAnalysisBand::clampCutoff(10.0f), 20.0f);
    EXPECT_EQ(AudioAnalysisBand::clampCutoff(22050.0f), 21850.0f);
    band.setHighFrequency(22050.0f);
    EXPECT_EQ(band.highFrequency(), 22050.0f);
    // A band that never ran releases nothing and says nothing.
    QSignalSpy envelope(&band, &AudioAnalysisBand::enveloppeChanged);
    band.releaseFilters();
    EXPECT_EQ(envelope.count(), 0);
    // Running at the clamped cutoffs, a low tone passes.
    band.initFilters();
    const auto s = test::sine(100.0, 2048);
    band.process(s.data(), 2048, true);
    EXPECT_GT(band.enveloppe(), 0.5f);
    band.releaseFilters();
    EXPECT_EQ(band.enveloppe(), 0.0f);
    EXPECT_EQ(envelope.count(), 2);
}

TEST(AudioAnalysisBand, TheProjectElementPrefersFloatFormsAndReadsIntegerOnes)
{
    struct Row
    {
        const char* xml;
        float gain, lower, upper;
    };
    const std::vector<Row> rows = {
        {"<p><lows><gain_f>1.5</gain_f><lower_f>25.5</lower_f><upper_f>250</upper_f></lows></p>", 1.5f, 25.5f, 250.0f},
        {"<p><lows><gain>50</gain><lower>300</lower></lows></p>", 1.0f, 300.0f, 300.0f},
        {"<p><lows><gain_f>x</gain_f><gain>10</gain></lows></p>", 0.0f, 20.0f, 300.0f},
        {"<p><lows/></p>", 1.0f, 20.0f, 300.0f},
    };
    for (const Row& row : rows) {
        std::array<float, 2048> scratch{};
        AudioAnalysisBand band(20.0f, 300.0f, scratch.data(), nullptr, nullptr);
        XmlElement root;
        ASSERT_TRUE(XmlElement::parse(QByteArray(row.xml), root));
        QXmlGet reader(root);
        band.readXml(reader, QStringLiteral("lows"));
        EXPECT_FLOAT_EQ(band.gain(), row.gain) << row.xml;
        EXPECT_FLOAT_EQ(band.lowFrequency(), row.lower) << row.xml;
        EXPECT_FLOAT_EQ(band.highFrequency(), row.upper) << row.xml;
        EXPECT_EQ(reader.current()->name, QStringLiteral("lows"));
    }
    std::array<float, 2048> scratch{};
    AudioAnalysisBand band(20.0f, 300.0f, scratch.data(), nullptr, nullptr);
    XmlElement root;
    ASSERT_TRUE(XmlElement::parse(QByteArray("<p><mids/></p>"), root));
    QXmlGet reader(root);
    EXPECT_THROW(band.readXml(reader, QStringLiteral("lows")), std::runtime_error);
}

// The band's edges are -3 dB points at the rate of the analysed input: a
// sine at either edge comes out at 1/sqrt(2) of its amplitude, whether the
// filters were made at that rate or moved to it while running. Filters left
// at 44100 Hz under 48 kHz sound put the edges 9% off (0.76 and 0.65).
TEST(AudioAnalysisBand, TheEdgesAreHalfPowerPointsAtTheInputRate)
{
    struct Row
    {
        int rate;
        bool movedWhileRunning;
    };
    const std::vector<Row> rows = {{44100, false}, {48000, false}, {48000, true}, {44100, true}};
    for (const Row& row : rows) {
        for (const double edge : {400.0, 3000.0}) {
            SCOPED_TRACE(testing::Message() << row.rate << " Hz" << (row.movedWhileRunning ? " (moved)" : "")
                                            << ", a sine at " << edge << " Hz");
            std::array<float, 2048> scratch{};
            AudioAnalysisBand band(400.0f, 3000.0f, scratch.data(), nullptr, nullptr);
            if (row.movedWhileRunning) {
                band.setSampleRate(row.rate == 44100 ? 48000 : 44100);
                band.initFilters();
                band.setSampleRate(row.rate);
            } else {
                band.setSampleRate(row.rate);
                band.initFilters();
            }
            EXPECT_EQ(band.sampleRate(), row.rate);
            // Past the filters' settling, the envelope is the filtered peak.
            for (int block = 0; block < 16; ++block) {
                const auto s = test::sine(edge, 2048, 1.0f, row.rate, block * 2048LL);
                band.process(s.data(), 2048, true);
            }
            EXPECT_NEAR(band.enveloppe(), float(M_SQRT1_2), 0.015f);
        }
    }
}
