/*
 * Pins down how a musical length, kept as a fraction of beats, turns into text and milliseconds
 * and how it is read back from text and XML. Tables of rows drive the text, duration and
 * incomplete-XML checks, so a new case is one more row. The duration test swaps in a shared tempo
 * source and has to take it out again. The XML tests check both the value read and where the
 * reader stands afterwards, since callers go on reading from there.
 */
#include "src/core/base/beats.h"
#include "src/ressource/qxmlputget.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

using OV2::Beats;

TEST(Beats, TextBothWays)
{
    // Only "2 beats" takes the plural here; zero and the fractions keep the singular. 6/8 must
    // stay 6/8 and not be reduced to 3/4.
    const struct { Beats b; const char* text; } cases[] = {
        {{1, 1}, "1 beat"}, {{2, 1}, "2 beats"}, {{0, 1}, "0 beat"}, {{1, 4}, "1/4 beat"}, {{6, 8}, "6/8 beat"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.b.toString(), QLatin1String(c.text));
        EXPECT_EQ(Beats::fromString(QLatin1String(c.text)), c.b) << c.text;
    }
}

TEST(Beats, FromStringOddTexts)
{
    // A bad part spoils the whole text: "3/x beat" gives 1/1, not 3/1, and a leading space is
    // enough to lose the 3. The unit is optional, so "12" reads as 12/1.
    const struct { const char* text; Beats b; } cases[] = {
        {"3 beats", {3, 1}}, {"no digits", {1, 1}}, {"3/4 beat", {3, 4}}, {"3/x beat", {1, 1}},
        {" 3 beats", {1, 1}}, {"", {1, 1}}, {"x/4", {1, 1}}, {"12", {12, 1}},
    };
    for (const auto& c : cases) {
        const Beats b = Beats::fromString(QLatin1String(c.text));
        // The two halves are compared one by one, so the result does not depend on how the
        // equality operator treats equal fractions such as 1/1 and 2/2.
        EXPECT_EQ(b.numerator, c.b.numerator) << c.text;
        EXPECT_EQ(b.denominator, c.b.denominator) << c.text;
    }
}

TEST(Beats, Durations)
{
    // A length is 60000 / bpm times the fraction, with the rest cut off: 1/3 at 120 is 500 / 3 =
    // 166.67, so 166. A zero denominator or tempo gives 0 ms instead of a division by zero.
    const struct { Beats b; int bpm; qint64 ms; } cases[] = {
        {{1, 1}, 120, 500}, {{1, 4}, 120, 125}, {{3, 1}, 100, 1800}, {{1, 3}, 120, 166},
        {{4, 1}, 60, 4000}, {{1, 0}, 120, 0}, {{1, 1}, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.b.durationMs(c.bpm), c.ms) << c.b.numerator << "/" << c.b.denominator << " at " << c.bpm;
    }
    EXPECT_FLOAT_EQ((Beats{3, 4}).toFloat(), 0.75f);
    EXPECT_TRUE((Beats{1, 2}) != (Beats{1, 3}));
    EXPECT_FALSE((Beats{1, 2}) != (Beats{1, 2}));

    // Without an argument, durationMs() asks the provider: at 150 a beat lasts 400 ms, so two last
    // 800.
    Beats::setTempoProvider([] { return 150; });
    EXPECT_EQ((Beats{2, 1}).durationMs(), 800);
    // The provider outlives this test, so it is emptied to keep the 150 from later ones.
    Beats::setTempoProvider({});
}

TEST(Beats, FromXmlKeepsDefaultsForWhatIsMissingOrMalformed)
{
    // Each half falls back by itself: a lone denominator 8 gives 4/8, a lone numerator 2 gives
    // 2/1, and -3/2 becomes 4/2.
    const Beats defaults{4, 1};
    const struct { const char* xml; Beats expected; bool reported; } cases[] = {
        {"<media><duration><beatsNominator>3</beatsNominator><beatsDenominator>4</beatsDenominator></duration></media>",
         {3, 4}, false},
        {"<media><duration><beatsNominator>2</beatsNominator></duration></media>", {2, 1}, false},
        {"<media><duration><beatsDenominator>8</beatsDenominator></duration></media>", {4, 8}, false},
        {"<media><duration><beatsNominator>two</beatsNominator><beatsDenominator/></duration></media>", {4, 1}, false},
        {"<media><duration/></media>", {4, 1}, false},
        {"<media><other><beatsNominator>9</beatsNominator></other></media>", {4, 1}, false},
        // Values that cannot make a duration are reported and replaced.
        {"<media><duration><beatsNominator>1</beatsNominator><beatsDenominator>0</beatsDenominator></duration></media>",
         {1, 1}, true},
        {"<media><duration><beatsNominator>-3</beatsNominator><beatsDenominator>2</beatsDenominator></duration></media>",
         {4, 2}, true},
    };
    for (const auto& c : cases) {
        OV2::test::MessageCapture capture;
        // A sibling after the duration shows the reader is back on <media>.
        const QByteArray doc = QByteArray(c.xml).replace("</media>", "<after>7</after></media>");
        OV2::XmlElement root;
        QString error;
        ASSERT_TRUE(OV2::XmlElement::parse(doc, root, &error)) << qPrintable(error);
        ASSERT_EQ(root.name, QStringLiteral("media"));
        QXmlGet xml(root);
        const Beats read = Beats::fromXml(xml, QStringLiteral("duration"), defaults);
        EXPECT_EQ(read, c.expected) << c.xml;
        ASSERT_TRUE(xml.find(QStringLiteral("after"))) << "the reader is left on its parent: " << c.xml;
        EXPECT_EQ(xml.getInt(0), 7) << c.xml;
        // Only numbers out of range are reported; a missing, empty or non-numeric element such as
        // "two" takes the default silently.
        EXPECT_EQ(capture.contains(QStringLiteral("<duration>")), c.reported) << c.xml;
    }
}

TEST(Beats, FromXmlReadsANestedDurationAndLeavesTheReaderForTheNextRead)
{
    OV2::XmlElement root;
    ASSERT_TRUE(OV2::XmlElement::parse("<source><outer><beatDuration><beatsNominator>6</beatsNominator>"
                                       "<beatsDenominator>8</beatsDenominator></beatDuration>"
                                       "<loop>yes</loop></outer></source>",
                                       root));
    QXmlGet xml(root);
    ASSERT_TRUE(xml.findAndDescend(QStringLiteral("outer")));
    EXPECT_EQ(Beats::fromXml(xml, QStringLiteral("beatDuration"), Beats{4, 1}), (Beats{6, 8}));
    ASSERT_TRUE(xml.find(QStringLiteral("loop")));
    EXPECT_TRUE(xml.getBool(false));
    xml.rise();
    EXPECT_EQ(Beats::fromXml(xml, QStringLiteral("beatDuration"), Beats{4, 1}), (Beats{4, 1}))
        << "no <beatDuration> directly under <source>";
}
