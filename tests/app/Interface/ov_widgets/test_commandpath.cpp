// The OSC address of a learnable command from its display name.

#include "app/Interface/ov_widgets/commandpath.h"

#include <gtest/gtest.h>

using namespace OV2;

namespace {

struct PathCase
{
    const char* name;
    const char* path;
};

TEST(CommandPath, NamesGiveTheirAddresses)
{
    const PathCase cases[] = {
        {"Master / Opacity / Toggle", "/master/opacity/toggle"},
        // The selected group's rewrite leaves its following blank, the snake
        // effect is rewritten, then every blank goes.
        {"SelectedSeq / SelectedGroup / Filling / Snake / Double Stripes / Speed",
         "/sequences/edited/groups/selected/filling/special/doublestripes/speed"},
        {"Sequencer / 1 / 2 / LFO Min", "/sequencer/1/2/lfo/min"},
        {"Line / Basic / LFO Max", "/border/basic/lfo/max"},
        {"/Foo Bar", "/foobar"},
        {"", "/"},
        // Rewrites are case-sensitive.
        {"lfo min", "/lfomin"},
        {"Transformation / WireFrame / LFO Mode", "/transformation/structure/wireframe/lfo/mode"},
        // The structure effects' words name their family in the address.
        {"SelectedSeq / SelectedGroup / Transformation / RadialGlow / Select",
         "/sequences/edited/groups/selected/transformation/structure/radialglow/select"},
        {"Transformation / RoundTrip / Speed", "/transformation/structure/roundtrip/speed"},
        {"Transformation / Strokes / Color", "/transformation/structure/strokes/color"},
        {"Transformation / Origami / Select", "/transformation/structure/origami/select"},
        {"Transformation / Elastic / Type", "/transformation/structure/elastic/type"},
        // The page's own word for the glow has a blank, which no row rewrites.
        {"Transformation / Radial Glow / Speed", "/transformation/radialglow/speed"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(commandPathFromDisplayName(QString::fromUtf8(c.name)), QString::fromUtf8(c.path)) << c.name;
}

TEST(CommandPath, OscPatternCharactersOfUserNamesNeverReachTheAddress)
{
    EXPECT_EQ(commandPathFromDisplayName(QStringLiteral("Sources / My*Clip? [1] {a,b} #2 / Play")),
              QStringLiteral("/sources/myclip1ab2/play"));
    EXPECT_EQ(commandPathFromDisplayName(QStringLiteral("Sources / Été (1) / Play")),
              QStringLiteral("/sources/été(1)/play"));
}

} // namespace
