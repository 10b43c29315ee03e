// The auto-pilot: its walks over a grid, its timing, its settings and its
// project element.
#include "app/sequences/autopilotbackend.h"
#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "app/sequences/autopilotsequenceplaylist.h"
#include "app/sequences/sequencemanager.h"
#include "src/ressource/qxmlputget.h"

#include "support_autopilotgrid.h"

#include <functional>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QXmlStreamWriter>

#include <stdexcept>

using namespace OV2;
using OV2::test::AutoPilotGrid;
using OV2::test::spinUntil;

namespace {

// Row 1: A, B (draft), C; row 2: D.
const std::vector<QString> rows = {"A", "B*", "C", "", "D"};

// A source's end as the media controller's signal reaches the playlist:
// through the call the playlist hands what it follows, with itself as the
// connection's context.
void endOf(AutoPilotGrid& grid, MediaID source)
{
    // Both values are only stored here, so the handler can be called directly below, with no media
    // controller in the test. Each call of this helper hooks up afresh.
    std::function<void(MediaID)> ended;
    QObject* context = nullptr;
    grid.pilot->playlist()->followMediaEnds([&](QObject* c, std::function<void(MediaID)> e) {
        context = c;
        ended = std::move(e);
    });
    // An ASSERT in a helper leaves the helper only: on failure the source's end is not delivered,
    // and the calling test carries on to its own checks.
    ASSERT_EQ(context, grid.pilot->playlist());
    ASSERT_TRUE(ended);
    ended(source);
}

// Puts the pilot in time mode. The 30 ms default keeps a walk of several steps quick; tests that
// must not see the timer fire pass a long time instead, such as 60000 or 100000.
void fastTimeMode(AutoPilotBackend& pilot, int ms = 30)
{
    pilot.setUsesTimeDuration(true);
    pilot.setTimeDuration(ms);
}

} // namespace

TEST(AutoPilot, LeftToRightSkipsDraftsAndLoopsOrStopsAtTheEnd)
{
    struct Case
    {
        bool loop;
        QStringList expected;
    };
    // B is a draft and appears in neither walk. After D, the last of row 2, looping goes back to A
    // and C, while without the loop the walk ends after three.
    const Case cases[] = {
        {true, {"A", "C", "D", "A", "C"}},
        {false, {"A", "C", "D"}},
    };
    for (const Case& c : cases) {
        AutoPilotGrid grid(rows);
        fastTimeMode(*grid.pilot);
        grid.pilot->toggleLoopActivated(c.loop);
        // The start sequence is displayed before activation, so A is the first name in the record
        // and the first step goes to C.
        grid.engine.setDisplayedSequence(grid["A"]);
        grid.pilot->toggleIsActive(true);
        ASSERT_TRUE(grid.waitForShown(c.expected.size()));
        if (!c.loop) {
            // The last one stays, with no step armed.
            ASSERT_TRUE(spinUntil([&] { return grid.pilot->playlist()->armedDelayMs() == -1; }));
            // Work still queued on the Asio thread gets its chance to arm a timer before the
            // second look: -1 must be a lasting state, not a moment between two steps.
            grid.drainAsio();
            EXPECT_EQ(grid.pilot->playlist()->armedDelayMs(), -1);
            // Reaching the end does not switch the pilot off; it stays active with nothing armed.
            EXPECT_TRUE(grid.pilot->isActive());
        }
        grid.pilot->toggleIsActive(false);
        grid.drainAsio();
        // A looping pilot can take further steps between the wait and the switch-off, so only the
        // first names are compared. Without the loop the walk is finite, and its exact length is
        // checked below.
        EXPECT_EQ(grid.shownSoFar().mid(0, c.expected.size()), c.expected) << "loop " << c.loop;
        if (!c.loop) {
            EXPECT_EQ(grid.shownSoFar().size(), c.expected.size());
        }
        // Each step also makes the shown sequence the edited one.
        ASSERT_TRUE(spinUntil([&] {
            // The lock is taken anew in each poll, so it is free between polls for whoever records
            // the edited sequence.
            std::lock_guard<std::mutex> lock(grid.mutex);
            return grid.edited == grid.engine.displayedSequence()->id();
        }));
    }
}

TEST(AutoPilot, SeekWrapsAroundWhateverTheLoopSays)
{
    struct Case
    {
        const char* from;
        bool forward;
        const char* expected;
    };
    // The walk order is A, C, D with draft B left out: next from A is C, previous from C is A, and
    // the two ends join, D to A and A to D.
    const Case cases[] = {
        {"A", false, "D"},
        {"D", true, "A"},
        {"A", true, "C"},
        {"C", false, "A"},
    };
    for (const Case& c : cases) {
        AutoPilotGrid grid(rows);
        // At 100 seconds per step no timer can move the display during the test, so a change can
        // only come from seek.
        fastTimeMode(*grid.pilot, 100000);
        grid.pilot->toggleLoopActivated(false);
        grid.engine.setDisplayedSequence(grid[c.from]);
        // The pilot is never activated here, and the display is read straight after the call: seek
        // works on an inactive pilot and has changed the sequence by the time it returns.
        grid.pilot->seek(c.forward);
        EXPECT_EQ(grid.displayedName(), QLatin1String(c.expected)) << c.from << (c.forward ? " next" : " previous");
    }
}

// With two eligible sequences, forbidding a repeat leaves one choice per step, so the random walk
// becomes predictable: A, B, A, B, A, B.
TEST(AutoPilot, RandomNeverShowsTheSameSequenceTwiceInARow)
{
    AutoPilotGrid grid({"A", "B"});
    fastTimeMode(*grid.pilot);
    grid.pilot->setPlaybackDirectionMode(AutoPilotBackend::Random);
    grid.engine.setDisplayedSequence(grid["A"]);
    grid.pilot->toggleIsActive(true);
    ASSERT_TRUE(grid.waitForShown(6));
    grid.pilot->toggleIsActive(false);
    const QStringList shown = grid.shownSoFar();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shown[i], i % 2 ? "B" : "A") << shown.join(',').toStdString();
}

TEST(AutoPilot, RandomWithOneEligibleSequenceKeepsItAndKeepsStepping)
{
    AutoPilotGrid grid({"A", "B*"});
    fastTimeMode(*grid.pilot);
    grid.pilot->setPlaybackDirectionMode(AutoPilotBackend::Random);
    grid.engine.setDisplayedSequence(grid["A"]);
    grid.pilot->toggleIsActive(true);
    // Each step re-arms the timer on the Asio Thread: the count may be read
    // between the step and its new timer, so both are waited for together.
    ASSERT_TRUE(spinUntil([&] {
        // A delay of -1 means no timer. Three steps with a timer armed again show that picking the
        // same sequence does not end the walk.
        return grid.pilot->playlist()->stepCount() >= 3 && grid.pilot->playlist()->armedDelayMs() >= 0;
    }));
    grid.pilot->toggleIsActive(false);
    // A step that lands on the sequence already displayed adds nothing to the record, so A stands
    // there once despite three or more steps.
    EXPECT_EQ(grid.shownSoFar(), QStringList {"A"});
}

TEST(AutoPilot, SourceModeStepsAtTheFirstOrTheLastEnd)
{
    struct Case
    {
        const char* trigger;
        int endsBeforeStep;
    };
    const Case cases[] = {{"first", 1}, {"last", 2}};
    for (const Case& c : cases) {
        AutoPilotGrid grid({"A", "B"});
        const MediaID one(11), two(12), elsewhere(13);
        // A plays two sources, so "first" and "last" differ: one end is enough for the former,
        // both are needed for the latter.
        grid.sources[grid["A"]->id().value()] = {one, two};
        grid.pilot->setTriggerNextMode(AutoPilotBackend::Source);
        grid.pilot->setSourceTriggerFromString(QLatin1String(c.trigger));
        grid.engine.setDisplayedSequence(grid["A"]);
        grid.pilot->toggleIsActive(true);
        grid.drainAsio();
        EXPECT_EQ(grid.pilot->playlist()->armedDelayMs(), -1); // no timer in this mode
        // In the "last" case, counting this foreign end would make two together with the end of
        // source 11, and B would already be displayed at the check below, where A is expected.
        endOf(grid, elsewhere); // not a source of A
        endOf(grid, one);
        grid.drainAsio();
        EXPECT_EQ(grid.displayedName(), c.endsBeforeStep == 1 ? "B" : "A") << c.trigger;
        if (c.endsBeforeStep == 2) {
            endOf(grid, two);
            grid.drainAsio();
            EXPECT_EQ(grid.displayedName(), "B") << c.trigger;
        }
        grid.pilot->toggleIsActive(false);
    }
}

// The walk follows the manager's grids: a change that keeps the walked grid
// changes nothing, one that takes it away stops the steps and forgets it.
TEST(AutoPilot, AGridThatGoesStopsItsWalk)
{
    AutoPilotGrid grid(rows);
    SequenceManager manager;
    grid.pilot->playlist()->followSequencesGrids(&manager);
    // A one-minute step keeps the same timer pending for the whole test, so a delay of -1 later on
    // can only come from the grid's removal.
    fastTimeMode(*grid.pilot, 60000);
    grid.engine.setDisplayedSequence(grid["A"]);
    grid.pilot->toggleIsActive(true);
    ASSERT_TRUE(spinUntil([&] { return grid.pilot->playlist()->armedDelayMs() > 0; }));
    ASSERT_EQ(grid.pilot->playlist()->gridId(), grid.gridId);

    // The signal carries no grid, so the playlist has to find out for itself whether the walked
    // one still exists. Here it does, and both the grid and the armed step survive.
    emit manager.sequencesGridsChanged();
    grid.drainAsio();
    EXPECT_EQ(grid.pilot->playlist()->gridId(), grid.gridId);
    EXPECT_GT(grid.pilot->playlist()->armedDelayMs(), 0);

    grid.gridId = SequencesGridID(99); // the walked grid 7 is gone
    emit manager.sequencesGridsChanged();
    grid.drainAsio();
    EXPECT_TRUE(grid.pilot->playlist()->gridId().isNull());
    EXPECT_EQ(grid.pilot->playlist()->armedDelayMs(), -1);
    grid.pilot->toggleIsActive(false);
}

TEST(AutoPilot, ChangingTheTimeInBeatModeWaitsForTimeMode)
{
    AutoPilotGrid grid({"A", "B"});
    grid.engine.setDisplayedSequence(grid["A"]);
    grid.pilot->toggleIsActive(true);
    grid.drainAsio();
    // The pilot starts in beat mode with 4 beats. At 120 BPM a beat lasts 60000 / 120 = 500 ms,
    // hence 2000.
    const std::int64_t beatStep = grid.pilot->playlist()->armedDelayMs();
    EXPECT_EQ(beatStep, 2000); // 4 beats at 120 BPM
    // The new time is stored at once but leaves the running beat step alone; it is armed only when
    // time mode is switched on below.
    grid.pilot->setTimeDuration(3000);
    grid.drainAsio();
    EXPECT_EQ(grid.pilot->playlist()->armedDelayMs(), beatStep);
    EXPECT_EQ(grid.pilot->timeDuration(), 3000);
    grid.pilot->setUsesTimeDuration(true);
    grid.drainAsio();
    EXPECT_EQ(grid.pilot->playlist()->armedDelayMs(), 3000);
    grid.pilot->toggleIsActive(false);
    grid.drainAsio();
    EXPECT_EQ(grid.pilot->playlist()->armedDelayMs(), -1);
}

TEST(AutoPilot, ABarResetRestartsTheStepInBeatMode)
{
    AutoPilotGrid grid({"A", "B"});
    grid.engine.setDisplayedSequence(grid["A"]);
    grid.pilot->setBeatDuration(Beats {3, 1});
    grid.pilot->toggleIsActive(true);
    grid.drainAsio();
    EXPECT_EQ(grid.pilot->playlist()->armedDelayMs(), 1500);
    grid.engine.setBpm(140); // a tempo change resets the bar
    // Three beats at 140 BPM are 3 * 60000 / 140 = 1285.7 ms, cut to 1285. The value is polled
    // because the restart may come after setBpm has returned.
    ASSERT_TRUE(spinUntil([&] { return grid.pilot->playlist()->armedDelayMs() == 1285; }));
    grid.pilot->toggleIsActive(false);
}

// The grid follows the played sequence unless the operator said otherwise;
// the choice lives in the application settings, not in the project.
TEST(AutoPilot, ScrollFollowsPlaybackIsASettingThatDefaultsToOn)
{
    QSettings& store = OV2::currentSettings().store();
    // An absent key gives an invalid QVariant, which tells the restore at the end whether to write
    // the old value back or remove the key.
    const QVariant saved = store.value(QStringLiteral("scrollFollowsPlayback"));
    store.remove(QStringLiteral("scrollFollowsPlayback"));
    {
        // The checks in this block are EXPECTs, so a failing one still reaches the restore of the
        // shared settings after it.
        AutoPilotGrid grid({"A"});
        AutoPilotBackend& pilot = *grid.pilot;
        QSignalSpy changed(&pilot, &AutoPilotBackend::scrollFollowsPlaybackChanged);
        EXPECT_TRUE(pilot.scrollFollowsPlayback());
        // The argument is the wanted state, not a request to flip. Asking for the current one
        // emits nothing and leaves the key unwritten, so the default stays a default.
        pilot.toggleScrollFollowsPlayback(true);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_FALSE(store.contains(QStringLiteral("scrollFollowsPlayback")));
        pilot.toggleScrollFollowsPlayback(false);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_FALSE(store.value(QStringLiteral("scrollFollowsPlayback")).toBool());
        // Written elsewhere (the preferences): read again each time.
        store.setValue(QStringLiteral("scrollFollowsPlayback"), true);
        EXPECT_TRUE(pilot.scrollFollowsPlayback());
    }
    if (saved.isValid())
        store.setValue(QStringLiteral("scrollFollowsPlayback"), saved);
    else
        store.remove(QStringLiteral("scrollFollowsPlayback"));
}

TEST(AutoPilot, SettingTexts)
{
    AutoPilotGrid grid({"A"});
    AutoPilotBackend& pilot = *grid.pilot;
    struct Trigger
    {
        const char* text;
        const char* stored;
    };
    // Only the exact lower-case "first" selects the first end; another case or an empty text gives
    // "last".
    for (const Trigger& t : {Trigger {"first", "first"}, Trigger {"First", "last"}, Trigger {"last", "last"},
                             Trigger {"", "last"}}) {
        // Starting from "first" each time ensures that a stored "last" comes from the text under
        // test and not from the previous row.
        pilot.setSourceTriggerFromString(QStringLiteral("first"));
        pilot.setSourceTriggerFromString(QLatin1String(t.text));
        EXPECT_EQ(pilot.sourceTriggerString(), QLatin1String(t.stored)) << t.text;
    }
    struct Duration
    {
        Beats beats;
        const char* text;
    };
    for (const Duration& d : {Duration {{1, 1}, "1 beat"}, Duration {{8, 1}, "8 beats"}, Duration {{1, 2}, "1/2 beat"}}) {
        pilot.setBeatDuration(d.beats);
        EXPECT_EQ(pilot.beatDurationString(), QLatin1String(d.text));
        // 5/3 matches none of the rows, so the comparison below passes only if the text was really
        // parsed back.
        pilot.setBeatDuration({5, 3});
        pilot.setBeatDurationFromString(QLatin1String(d.text));
        EXPECT_EQ(pilot.beatDuration(), d.beats) << d.text;
    }
}

TEST(AutoPilot, ElementRoundTripAndRefusals)
{
    auto parse = [](const QByteArray& xml) {
        XmlElement root;
        QString error;
        // EXPECT is used because the lambda returns a value, and gtest's ASSERT macros need a void
        // function.
        EXPECT_TRUE(XmlElement::parse(xml, root, &error)) << error.toStdString();
        return root;
    };
    AutoPilotGrid grid({"A"});
    AutoPilotBackend& pilot = *grid.pilot;
    // The mode, direction, time, beats and loop set here all differ from a new pilot's, so a value
    // lost in writing or reading would show up in the other pilot.
    pilot.setTriggerNextMode(AutoPilotBackend::Source);
    pilot.setPlaybackDirectionMode(AutoPilotBackend::Random);
    pilot.setUsesTimeDuration(true);
    pilot.setTimeDuration(2500);
    pilot.setBeatDuration({3, 2});
    pilot.toggleLoopActivated(false);
    pilot.setSourceTriggerFromString(QStringLiteral("last"));
    QByteArray xml;
    {
        QXmlStreamWriter writer(&xml);
        writer.writeStartElement(QStringLiteral("settings"));
        pilot.writeAutoPilot(writer);
        writer.writeEndElement();
    }
    AutoPilotGrid other({"A"});
    const XmlElement root = parse(xml);
    QXmlGet cursor(root);
    other.pilot->readAutoPilot(cursor);
    EXPECT_EQ(other.pilot->triggerNextMode(), AutoPilotBackend::Source);
    EXPECT_EQ(other.pilot->playbackDirectionMode(), AutoPilotBackend::Random);
    EXPECT_TRUE(other.pilot->usesTimeDuration());
    EXPECT_EQ(other.pilot->timeDuration(), 2500);
    EXPECT_EQ(other.pilot->beatDuration(), (Beats {3, 2}));
    EXPECT_FALSE(other.pilot->isLoopActivated());
    // The trigger is stored as a number, 1 standing for "last"; the removal of the element below
    // relies on that text.
    EXPECT_EQ(other.pilot->sourceTrigger(), 1);

    // A missing child fails the load and changes nothing; a time too short
    // to step on is raised to the minimum.
    const QByteArray noTrigger = QByteArray(xml).replace("<sourceTrigger>1</sourceTrigger>", "");
    AutoPilotGrid third({"A"});
    const XmlElement broken = parse(noTrigger);
    QXmlGet brokenCursor(broken);
    EXPECT_THROW(third.pilot->readAutoPilot(brokenCursor), std::runtime_error);
    // The element says Source, yet the pilot still has its initial Duration: the read must find
    // the missing child before it applies anything.
    EXPECT_EQ(third.pilot->triggerNextMode(), AutoPilotBackend::Duration);
    // "x" is not a number, and the load still succeeds: the time ends up at the minimum instead of
    // raising an error.
    const QByteArray tooShort = QByteArray(xml).replace("<timeDuration>2500</timeDuration>",
                                                        "<timeDuration>x</timeDuration>");
    const XmlElement shortRoot = parse(tooShort);
    QXmlGet shortCursor(shortRoot);
    // This is the pilot whose previous read threw; it can still load a complete element
    // afterwards.
    third.pilot->readAutoPilot(shortCursor);
    EXPECT_EQ(third.pilot->timeDuration(), TimeOrBeatDuration::minimumTimeMs);
}

TEST(AutoPilot, ResetToDefaultsSwitchesOffAndRestoresEverySetting)
{
    AutoPilotGrid grid({"A", "B"});
    AutoPilotBackend& pilot = *grid.pilot;
    grid.engine.setDisplayedSequence(grid["A"]);
    pilot.toggleIsActive(true);
    pilot.setPlaybackDirectionMode(AutoPilotBackend::Random);
    pilot.setTimeDuration(900);
    pilot.toggleLoopActivated(false);
    pilot.setUsesTimeDuration(true);
    // The spy is attached after the activation, so the single signal expected below is the one
    // from the reset switching the pilot off.
    QSignalSpy active(&pilot, &AutoPilotBackend::isActiveChanged);
    pilot.resetToDefaults();
    EXPECT_EQ(active.count(), 1);
    EXPECT_FALSE(pilot.isActive());
    EXPECT_EQ(pilot.playbackDirectionMode(), AutoPilotBackend::LeftToRight);
    EXPECT_EQ(pilot.timeDuration(), 5000);
    EXPECT_TRUE(pilot.isLoopActivated());
    EXPECT_FALSE(pilot.usesTimeDuration());
    EXPECT_EQ(pilot.beatDuration(), (Beats {4, 1}));
}
