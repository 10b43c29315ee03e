// The timeline: the cue list (order, unique names, clipboard, removal), the
// "timelineSettings" record, and the transport on the engine's Asio Thread:
// cues fired by one armed timer, the loop at the end, pause and stop cues,
// jumps that never loop within one step, the audio start and the
// master-opacity override.
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/timelinebackend.h"
#include "app/sharedconstants.h"
#include "src/core/shaderfilesearch.h"
#include "src/ressource/qxmlputget.h"

#include "support/testsupport.h"
#include "support_feedback.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <atomic>
#include <chrono>
#include <mutex>

using namespace OV2;

namespace {

// The fixture runs a TimelineBackend on a real engine, with a null audio player and lambdas in
// place of the application's services. Edits and transport calls are queued to the Asio Thread, so
// a test changes something, calls sync(), then reads the state. What the timeline does in answer
// (cues fired, sequences shown, opacity set) lands in the recording fields, which that thread
// writes while the test reads them.
class Timeline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<TimelineCueID>();
        qRegisterMetaType<SceneID>();
        engine = std::make_unique<SequenceDisplayerPrivate>();
        auto player = std::make_unique<NullTimelineAudioPlayer>(5000);
        // The raw pointer has to be taken before the move below hands the player to the timeline.
        // The length of 5000 given to the player is what the audio tests later see the duration
        // grow to.
        audio = player.get();
        timeline = std::make_unique<TimelineBackend>(engine.get(), std::move(player));
        TimelineBackend::Services services;
        // Sequences 7 and 8 are the ones that exist here, and 8 is a draft. Other identifiers,
        // such as 99 or 55 in the first test, stand for sequences the timeline can't find.
        services.hasSequence = [](SceneID id) { return id.value() == 7 || id.value() == 8; };
        services.sequenceName = [](SceneID id) { return QStringLiteral("Seq%1").arg(id.value()); };
        services.isSequenceDraft = [](SceneID id) { return id.value() == 8; };
        // Records the bare number. A null identifier arrives as 0, which is how the tests
        // recognise a blackout.
        services.displaySequence = [this](SceneID id) {
            std::lock_guard<std::mutex> g(mutex);
            displayed.push_back(id.value());
        };
        services.setMasterOpacity = [this](float v) { opacity = v; };
        // 0.9 differs from the overrides the tests set and from the initial -1, so a restored
        // operator value can't be mistaken for either of them.
        services.operatorMasterOpacity = [] { return 0.9f; };
        timeline->setServices(services);
        connect();
    }
    // The callbacks given to the timeline capture this fixture, and the mutex and recording fields
    // are declared after the timeline, so implicit destruction would take them away first.
    // Stopping, draining the queue and resetting the timeline here ends the callbacks while those
    // fields still exist. The engine goes last because the timeline was built on a plain pointer
    // to it.
    void TearDown() override
    {
        timeline->stop();
        sync();
        timeline.reset();
        engine.reset();
    }
    void connect()
    {
        // The clock is read inside the callback, so a record holds the moment of firing and not
        // the moment a test got round to looking.
        timeline->setCueObserver([this](TimelineCueID id, qint64 at) {
            std::lock_guard<std::mutex> g(mutex);
            fired.push_back({id.value(), at, std::chrono::steady_clock::now()});
        });
    }
    // Everything queued on the Asio Thread so far has run.
    void sync()
    {
        // Atomic because the callback sets it while this thread polls it. A timeout is a fatal
        // failure, but ASSERT returns only from sync() itself, so the calling test carries on.
        std::atomic<bool> done {false};
        timeline->whenIdle([&] { done = true; });
        ASSERT_TRUE(test::spinUntil([&] { return done.load(); }));
    }
    // Index 0 is the earliest cue. Edits are queued, so call sync() before this or the index may
    // refer to the old order.
    TimelineCue* at(std::size_t i) const { return timeline->cuesInOrder().at(i); }
    std::size_t firedCount(quint32 id)
    {
        // Takes the lock itself, which lets tests poll it in spinUntil. The mutex isn't recursive:
        // never call this, or displayedCopy(), while holding it.
        std::lock_guard<std::mutex> g(mutex);
        return std::size_t(std::count_if(fired.begin(), fired.end(), [id](const Fired& f) { return f.id == id; }));
    }
    std::vector<quint32> displayedCopy()
    {
        std::lock_guard<std::mutex> g(mutex);
        // The copy is made before the guard is released, so the caller can examine the result
        // without locking.
        return displayed;
    }

    struct Fired
    {
        quint32 id;
        // Timeline time in milliseconds as the observer reported it; the real time of the call is
        // kept apart in the next field, so position and lateness can be checked separately.
        qint64 at;
        std::chrono::steady_clock::time_point when;
    };
    std::unique_ptr<SequenceDisplayerPrivate> engine;
    std::unique_ptr<TimelineBackend> timeline;
    // Borrowed from the timeline, which owns the player: valid until TearDown resets the timeline.
    NullTimelineAudioPlayer* audio = nullptr;
    // Guards fired and displayed. The opacity is a single atomic and needs no lock.
    std::mutex mutex;
    std::vector<Fired> fired;
    std::vector<quint32> displayed;
    // Starts at -1, a value no test sets, so a match with an expected opacity means the timeline
    // really sent it.
    std::atomic<float> opacity {-1.0f};
};

} // namespace

// The names follow the order of adding and the list follows time. The adds at 500, 100, 500, -40
// and 700000 end up at 0, 100, 500, 500 and 600000, so cues[1] at 100 is "Marker (1)", the second
// one added, while the two at 500 are the first and the third.
TEST_F(Timeline, CuesAreSortedNamedUniquelyAndTheNewestIsTheOnlySelected)
{
    timeline->addEmptyCueAtTimestamp(500);
    timeline->addEmptyCueAtTimestamp(100);
    timeline->addEmptyCueAtTimestamp(500);
    timeline->addEmptyCueAtTimestamp(-40);
    timeline->addEmptyCueAtTimestamp(700000);
    sync();
    const auto cues = timeline->cuesInOrder();
    ASSERT_EQ(cues.size(), 5u);
    EXPECT_EQ(cues[0]->timestamp(), 0) << "a negative time sits at 0";
    EXPECT_EQ(cues[1]->timestamp(), 100);
    EXPECT_EQ(cues[2]->name(), QStringLiteral("Marker")) << "equal times keep the order they were added in";
    EXPECT_EQ(cues[3]->name(), QStringLiteral("Marker (2)"));
    EXPECT_EQ(cues[1]->name(), QStringLiteral("Marker (1)"));
    EXPECT_EQ(cues[4]->timestamp(), TimelineBackend::defaultDurationMs);
    // The cue asked for at 700000 was added last and clamped to the default duration, so the
    // newest cue is also the last in time.
    EXPECT_EQ(timeline->selectedCue(), cues[4]);
    EXPECT_EQ(std::count_if(cues.begin(), cues.end(), [](const TimelineCue* c) { return c->isSelected(); }), 1);

    // 99 isn't a known sequence. The cue is still made, but it is named and coloured as a
    // blackout.
    timeline->addPlaySequenceCueAtTimestamp(10, SceneID(99));
    timeline->addPlaySequenceCueAtTimestamp(20, SceneID(7));
    timeline->addJumpToStartCueAtTimestamp(30);
    sync();
    EXPECT_EQ(timeline->findCueAtOrAfter(10)->name(), QStringLiteral("Play Blackout"));
    EXPECT_EQ(timeline->findCueAtOrAfter(10)->color(), QColor(QStringLiteral("#111111")));
    EXPECT_EQ(timeline->findCueAtOrAfter(20)->name(), QStringLiteral("Play Seq7"));
    EXPECT_EQ(timeline->findCueAtOrAfter(30)->name(), QStringLiteral("Jump to Start"));
    // A null cue identifier reads as the start of the time line, an unmatched one as unknown.
    // Sequence names make a similar split: null is the blackout, an unmatched identifier a deleted
    // sequence.
    EXPECT_EQ(timeline->getCueName(TimelineCueID()), QStringLiteral("Start"));
    EXPECT_EQ(timeline->getCueName(TimelineCueID(999)), QStringLiteral("Unknown"));
    EXPECT_EQ(timeline->getSequenceName(SceneID()), QStringLiteral("Blackout"));
    EXPECT_EQ(timeline->getSequenceName(SceneID(55)), QStringLiteral("(deleted)"));

    // The lookup by name has to tolerate differences in case and spacing: "play seq 7" must find
    // "Play Seq7".
    timeline->setCueTimestamp(QStringLiteral("play seq 7"), 40);
    // 99 matches nothing among the eight cues, so this call must pass without disturbing the move
    // just made.
    timeline->setCueTimestamp(99, 1);
    sync();
    EXPECT_EQ(timeline->findCueByName(QStringLiteral("Play Seq7"))->timestamp(), 40);
}

TEST_F(Timeline, ClipboardAndRemovalKeepIdentifiersAndJumpTargetsSound)
{
    // Nothing is selected in an empty timeline, so the copy must leave the clipboard empty.
    timeline->copySelectedCueToClipboard();
    EXPECT_FALSE(timeline->hasCueClipboard());
    timeline->addEmptyCueAtTimestamp(100);
    sync();
    // Kept as an identifier and not as a pointer, because the cut below removes this cue.
    const TimelineCueID target = at(0)->id();
    timeline->addJumpToCueCueAtTimestamp(300, target);
    sync();
    // This pointer is used again after the cut. That works because the cut removes the other cue
    // and leaves this one in place.
    TimelineCue* jump = timeline->findCueAtOrAfter(300);
    EXPECT_EQ(jump->name(), QStringLiteral("Jump to Marker"));

    // Adding the jump cue made it the selected one, so the marker has to be selected again or the
    // cut would take the jump.
    timeline->setCueSelected(target, true);
    sync(); // the copy step reads the selection on this thread
    timeline->cutSelectedCueToClipboard();
    sync();
    EXPECT_TRUE(timeline->hasCueClipboard());
    EXPECT_EQ(timeline->cuesInOrder().size(), 1u);
    EXPECT_EQ(jump->actionType(), TimelineCue::None) << "a jump to a removed cue becomes nothing";
    EXPECT_TRUE(jump->jumpedCueId().isNull());

    timeline->pasteCueClipboardAtTimestamp(200);
    sync();
    EXPECT_EQ(timeline->findCueAtOrAfter(150)->id(), target) << "the cut cue's identifier is free again";
    // The clipboard survives a paste. The first paste took the old identifier back, so this second
    // one must get a new identifier; with the jump cue that makes three cues.
    timeline->pasteCueClipboardAtTimestamp(250);
    sync();
    EXPECT_NE(timeline->findCueAtOrAfter(240)->id(), target);
    EXPECT_EQ(timeline->cuesInOrder().size(), 3u);
}

TEST_F(Timeline, TheRecordRoundTripsAndABrokenDurationNeverClampsTheCues)
{
    timeline->setTimelineDuration(20000);
    timeline->addPauseCueAtTimestamp(5000);
    // The fresh timeline gave the pause cue identifier 1, which makes it the target. The read-back
    // compares the two identifiers with each other and not with 1.
    timeline->addJumpToCueCueAtTimestamp(9000, TimelineCueID(1));
    timeline->toggleOverrideMasterOpacityWhenPaused(true);
    timeline->setOverriddenMasterOpacityWhenPaused(0.25f);
    sync();
    QByteArray xml;
    {
        QXmlStreamWriter w(&xml);
        // The record is written as a child element, and readBlueprint looks for it below the
        // element its cursor stands on, so an enclosing element is needed on both sides.
        w.writeStartElement(QStringLiteral("settings"));
        TimelineBackend::writeBlueprint(w, timeline->blueprint());
        w.writeEndElement();
    }
    XmlElement root;
    ASSERT_TRUE(XmlElement::parse(xml, root));
    QXmlGet cursor(root);
    const TimelineBlueprint read = TimelineBackend::readBlueprint(cursor);
    EXPECT_EQ(read.duration, 20000);
    ASSERT_EQ(read.cues.size(), 2u);
    EXPECT_EQ(read.cues[1].actionType, TimelineCue::JumpToCue);
    EXPECT_EQ(read.cues[1].jumpedCueId, read.cues[0].id);
    EXPECT_TRUE(read.overrideMasterOpacityWhenPaused);
    EXPECT_FLOAT_EQ(read.overriddenMasterOpacityWhenPaused, 0.25f);

    // A block without its duration: the cues keep their times.
    XmlElement noDuration;
    // 700000 lies beyond the default 600000 on purpose: if the missing duration were filled in
    // with the default before the cue was placed, the cue would be pulled back to 600000. Instead
    // the duration has to stretch to 700000.
    ASSERT_TRUE(XmlElement::parse("<s><timelineSettings><cue><id>4</id><timestamp>700000</timestamp>"
                                  "<name>Late</name><actionType>1</actionType></cue></timelineSettings></s>",
                                  noDuration));
    QXmlGet c2(noDuration);
    timeline->applyBlueprint(TimelineBackend::readBlueprint(c2));
    sync();
    ASSERT_EQ(timeline->cuesInOrder().size(), 1u);
    EXPECT_EQ(at(0)->timestamp(), 700000);
    EXPECT_EQ(at(0)->id(), TimelineCueID(4));
    EXPECT_EQ(timeline->timelineDuration(), 700000);

    XmlElement none;
    // No timelineSettings element at all. Applying the result must clear the cue left by the
    // previous step and bring the default duration back.
    ASSERT_TRUE(XmlElement::parse("<s/>", none));
    QXmlGet c3(none);
    timeline->applyBlueprint(TimelineBackend::readBlueprint(c3));
    sync();
    EXPECT_TRUE(timeline->cuesInOrder().empty());
    EXPECT_EQ(timeline->timelineDuration(), TimelineBackend::defaultDurationMs);

    timeline->setTimelineDuration(0);
    sync();
    EXPECT_EQ(timeline->timelineDuration(), TimelineBackend::defaultDurationMs) << "a zero duration is refused";
    // 300000 / 600000 = 0.5, which also shows that the refused zero never became the divisor.
    EXPECT_EQ(timeline->normalizedPosition(300000), 0.5f);
}

TEST_F(Timeline, PlayFiresCuesOnTimeAndLoopsAtTheEnd)
{
    // Short enough for a second lap to come quickly. The cue at 0 fires once on starting and again
    // after the wrap at 400, so two firings prove one loop.
    timeline->setTimelineDuration(400);
    timeline->addPlaySequenceCueAtTimestamp(0, SceneID(7));
    timeline->addPlaySequenceCueAtTimestamp(150, SceneID(7));
    timeline->addPlaySequenceCueAtTimestamp(150, SceneID()); // same time: never fires
    sync();
    const quint32 first = at(0)->id().value();
    const quint32 second = at(1)->id().value();
    const quint32 twin = at(2)->id().value();
    // Taken before play(), so the measured delay includes the time play() needs to reach the Asio
    // Thread.
    const auto start = std::chrono::steady_clock::now();
    timeline->play();
    ASSERT_TRUE(test::spinUntil([&] { return firedCount(first) >= 2; })) << "the time line loops";
    EXPECT_TRUE(timeline->isPlaying());
    // Needs no waiting of its own: the cue at 150 lies between the two firings of the cue at 0.
    EXPECT_GE(firedCount(second), 1u);
    EXPECT_EQ(firedCount(twin), 0u) << "only the first of two cues at one time fires";
    {
        std::lock_guard<std::mutex> g(mutex);
        // Searches for the first record of this cue, because later laps would add more with the
        // same timeline time but a much later clock time.
        const auto secondFire = std::find_if(fired.begin(), fired.end(), [&](const Fired& f) { return f.id == second; });
        ASSERT_NE(secondFire, fired.end());
        EXPECT_EQ(secondFire->at, 150) << "the playhead is the cue's time";
        // duration_cast drops the fraction: a firing 153.7 ms after the start counts as 153, so 3
        // ms late. The lower bound of -5 leaves room for rounding between the clocks, the upper
        // one for a busy machine.
        const auto lateMs = std::chrono::duration_cast<std::chrono::milliseconds>(secondFire->when - start).count() - 150;
        EXPECT_GE(lateMs, -5);
        EXPECT_LT(lateMs, 250) << "fired by its own timer, not by a coarse poll";
    }
    const auto shown = displayedCopy();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 7u) << "a play cue at 0 shows its sequence at once";
}

TEST_F(Timeline, PauseAndStopCuesAndTheOpacityOverride)
{
    timeline->setTimelineDuration(5000);
    timeline->addPauseCueAtTimestamp(120);
    timeline->addStopCueAtTimestamp(260);
    timeline->toggleOverrideMasterOpacityWhenPaused(true);
    timeline->setOverriddenMasterOpacityWhenPaused(0.2f);
    sync();
    timeline->play();
    ASSERT_TRUE(test::spinUntil([&] { return timeline->isPaused(); }));
    EXPECT_EQ(timeline->playheadTimestamp(), 120) << "paused exactly at the cue";
    // Polled separately from the state, since the opacity reaches the service through its own
    // call.
    ASSERT_TRUE(test::spinUntil([&] { return opacity.load() == 0.2f; }));

    // The playhead still stands on the pause cue at 120. If resuming fired that cue again,
    // playback would never get to the stop cue at 260.
    timeline->play(); // resumes past the pause cue, up to the stop cue
    ASSERT_TRUE(test::spinUntil([&] { return timeline->isStopped(); }));
    EXPECT_EQ(timeline->playheadTimestamp(), 0);
    ASSERT_TRUE(test::spinUntil([&] { return opacity.load() == 0.9f; })) << "the operator's opacity comes back";
    const auto shown = displayedCopy();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 0u) << "a stop cue blacks the output out";
}

TEST_F(Timeline, JumpCuesThatPointAtEachOtherDoNotLoopWithinOneStep)
{
    timeline->setTimelineDuration(300);
    // Both cues have to exist before either can name the other as its target, so they are added
    // empty and turned into jumps afterwards.
    timeline->addEmptyCueAtTimestamp(0);   // id 1, becomes a jump to 2
    timeline->addEmptyCueAtTimestamp(100); // id 2, a jump to 1
    sync();
    const TimelineCueID a = at(0)->id();
    const TimelineCueID b = at(1)->id();
    timeline->setCueActionType(a, TimelineCue::JumpToCue);
    timeline->setCueJumpedCueId(a, b);
    timeline->setCueActionType(b, TimelineCue::JumpToCue);
    timeline->setCueJumpedCueId(b, a);
    sync();
    timeline->play();
    sync();
    // Starting at 0 fires the first cue, which moves the playhead to 100. The cue there points
    // back to 0; firing it in the same step would bounce between the two without end.
    EXPECT_EQ(firedCount(a.value()), 1u);
    EXPECT_EQ(firedCount(b.value()), 0u) << "reached by a jump: not fired again";
    EXPECT_EQ(timeline->playheadTimestamp(), 100);
    // From 100 the playback runs on to 300 and wraps to 0, where the first cue may fire again. The
    // guard against bouncing must not outlive its step.
    ASSERT_TRUE(test::spinUntil([&] { return firedCount(a.value()) >= 2; })) << "the loop at the end still runs";
    EXPECT_TRUE(timeline->isPlaying());
}

TEST_F(Timeline, AudioStartsAtPlayheadMinusItsStartAndLengthensTheTimeLine)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("track.wav"));
    // The file has to exist to be accepted, but its four bytes carry no audio: the length comes
    // from the null player.
    test::writeAll(file, QByteArray("RIFF"));
    // The waveform strip hears of each change of what it draws from.
    QSignalSpy strip(timeline.get(), &TimelineBackend::absAudioTextureChanged);
    timeline->setTimelineDuration(1000);
    timeline->setAudioFilePath(QUrl::fromLocalFile(file));
    sync();
    EXPECT_EQ(timeline->timelineDuration(), 5000) << "the duration grows to hold the audio";
    EXPECT_EQ(strip.count(), 1);
    // Called twice with the same value: the spy may go from 1 to 2, not to 3.
    timeline->setAudioStartTimestamp(200);
    timeline->setAudioStartTimestamp(200);
    sync();
    EXPECT_EQ(strip.count(), 2) << "an unchanged start is not told";
    timeline->play();
    sync();
    EXPECT_FALSE(audio->isPlaying()) << "before its start";
    ASSERT_TRUE(test::spinUntil([&] { return audio->isPlaying(); }));
    // At playhead 200 the file position is 200 - 200 = 0. The margin covers the time until the
    // poll notices; a start that ignored the offset would read about 200.
    EXPECT_LT(audio->positionMs(), 150);

    // 1200 - 200 = 1000. The check is a lower bound because the audio keeps running while the test
    // looks.
    timeline->setPlayheadTimestamp(1200, true);
    sync();
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_GE(audio->positionMs(), 1000) << "1000 ms into the file";
    timeline->setAudioFilePath(QUrl());
    sync();
    EXPECT_FALSE(audio->isPlaying()) << "an empty path clears the player";
    EXPECT_EQ(strip.count(), 3);
}

// The audio file is asked for through the timeline's asset tables: a moved
// file is kept as the path, listed missing and loads once located; a file
// found in the project's folder is read from there.
TEST_F(Timeline, AMovedAudioFileIsListedMissingAndLoadsOnceLocatedOneNearTheProjectIsReadFromThere)
{
    // One folder holds the files that can be found; the other supplies paths that are never
    // written to disk.
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
    const QString gone = elsewhere.filePath(QStringLiteral("moved.wav"));
    timeline->setTimelineDuration(1000);
    timeline->setAudioFilePath(QUrl::fromLocalFile(gone));
    sync();
    EXPECT_EQ(timeline->audioFilePath(), gone) << "the project keeps naming it";
    ASSERT_EQ(timeline->missingAssets().count(gone), 1u);
    EXPECT_EQ(timeline->missingAssets().at(gone).kind, AudioAssetKind);
    EXPECT_EQ(timeline->timelineDuration(), 1000) << "nothing loaded";

    const QString found = dir.filePath(QStringLiteral("found.wav"));
    test::writeAll(found, QByteArray("RIFF"));
    bool relocated = false;
    // The callback sets a local variable, so sync() must come before the read, and before the
    // variable goes out of scope.
    timeline->relocateAsset(gone, found, [&] { relocated = true; });
    sync();
    EXPECT_TRUE(relocated);
    EXPECT_EQ(timeline->audioFilePath(), found);
    EXPECT_TRUE(timeline->missingAssets().empty());
    EXPECT_EQ(timeline->timelineDuration(), 5000) << "the located file is loaded";

    // Clearing the audio and shrinking the duration to 1000 lets the growth to 5000 at the end
    // prove a new load.
    timeline->removeAudioFile();
    timeline->setTimelineDuration(1000);
    sync();
    const QString beside = dir.filePath(QStringLiteral("beside.wav"));
    test::writeAll(beside, QByteArray("RIFF"));
    const QString project = dir.path();
    // The provider is global, not part of the timeline. It captures the path by value and so
    // doesn't depend on the local string.
    setShaderSearchRootsProvider([project] {
        ShaderSearchRoots roots;
        roots.projectFolder = project;
        return roots;
    });
    // Resets the provider on each way out, including the early return of a failed ASSERT, so later
    // tests don't search this folder. Declared after the temporary folders, it is destroyed before
    // they are.
    struct Restore
    {
        ~Restore() { setShaderSearchRootsProvider({}); }
    } restore;
    // Same file name as the one in the project folder, but in a folder where it doesn't exist. The
    // name is what lets the search find the other.
    const QString stale = elsewhere.filePath(QStringLiteral("beside.wav"));
    timeline->setAudioFilePath(QUrl::fromLocalFile(stale));
    sync();
    EXPECT_EQ(timeline->audioFilePath(), beside);
    // Requests are recorded under the path that was asked for, although audioFilePath() gives the
    // one that was found.
    EXPECT_TRUE(timeline->hasRequested(stale));
    EXPECT_EQ(timeline->missingAssets().count(stale), 0u);
    EXPECT_EQ(timeline->timelineDuration(), 5000);
}

TEST_F(Timeline, CuesCloserThanTheTimersLatenessAllFireInOrder)
{
    TimelineBlueprint project;
    // Far longer than the 60 ms the cues span, so a wrap can't add second firings before the
    // check.
    project.duration = 60000;
    constexpr int count = 60;
    for (int i = 0; i < count; ++i) {
        TimelineCueBlueprint cue;
        cue.timestamp = 1 + i; // one millisecond apart
        cue.name = QStringLiteral("C%1").arg(i);
        project.cues.push_back(cue);
    }
    timeline->applyBlueprint(project);
    sync();
    timeline->play();
    ASSERT_TRUE(test::spinUntil([&] {
        std::lock_guard<std::mutex> g(mutex);
        return fired.size() >= std::size_t(count);
    }));
    // Held to the end of the test body so that the records can't change during the comparison. It
    // is released before TearDown, whose sync() needs the Asio Thread free to run its callbacks.
    std::lock_guard<std::mutex> g(mutex);
    // Comparing by position checks completeness and order together: record 0 must be the cue at 1
    // ms, record 59 the cue at 60 ms.
    for (int k = 0; k < count; ++k)
        EXPECT_EQ(fired[std::size_t(k)].at, k + 1) << "no cue is skipped when a timer comes late";
}

TEST_F(Timeline, BoundActionsDriveTheTransport)
{
    using Action = SharedConstants::TimelineAction;
    AssignableInterfaceBase* actions = timeline->assignableInterface();
    ASSERT_NE(actions, nullptr);
    const std::vector<std::pair<Action, QString>> names = {
        {Action::PlayPauseTimeline, QStringLiteral("Sequencer / Timeline / Play")},
        {Action::StopTimeline, QStringLiteral("Sequencer / Timeline / Stop")},
        {Action::SetPlayheadPos, QStringLiteral("Sequencer / Timeline / Playhead Position")},
        {Action::NextCue, QStringLiteral("Sequencer / Timeline / Next Cue")},
        {Action::PreviousCue, QStringLiteral("Sequencer / Timeline / Previous Cue")},
    };
    // Bindings find an action by its number and show its name, so both are checked.
    for (const auto& [id, name] : names) {
        ASSERT_NE(actions->action(int(id)), nullptr);
        EXPECT_EQ(actions->action(int(id))->name(), name);
    }
    // Waits after triggering, so the state can be read on the next line.
    auto trigger = [&](Action id, float v) {
        actions->action(int(id))->trigger(v);
        sync();
    };
    // Play while stopped, pause while playing, play while paused.
    const std::vector<TimelineBackend::PlayState> states = {TimelineBackend::Playing, TimelineBackend::Paused,
                                                            TimelineBackend::Playing};
    // The same value is sent each time; the outcome depends only on the state the transport is in.
    for (TimelineBackend::PlayState expected : states) {
        trigger(Action::PlayPauseTimeline, 1.0f);
        EXPECT_EQ(timeline->playState(), expected);
    }
    trigger(Action::StopTimeline, 1.0f);
    EXPECT_EQ(timeline->playState(), TimelineBackend::Stopped);

    // Stopped, the playhead goes to the fraction of the 600000 ms and the
    // cues there wait; next and previous walk the cues.
    timeline->addEmptyCueAtTimestamp(300000);
    timeline->addEmptyCueAtTimestamp(450000);
    sync();
    const quint32 half = at(0)->id().value();
    trigger(Action::SetPlayheadPos, 0.5f);
    EXPECT_EQ(timeline->playheadTimestamp(), 300000);
    EXPECT_EQ(firedCount(half), 0u);
    // Next and previous skip the cue the playhead stands on: from 300000 next gives 450000, and
    // from there previous gives 300000.
    trigger(Action::NextCue, 1.0f);
    EXPECT_EQ(timeline->playheadTimestamp(), 450000);
    trigger(Action::PreviousCue, 1.0f);
    EXPECT_EQ(timeline->playheadTimestamp(), 300000);
    // Paused, reaching a cue resumes the playback.
    trigger(Action::PlayPauseTimeline, 1.0f);
    // The first press starts from stopped, this second one pauses.
    trigger(Action::PlayPauseTimeline, 1.0f);
    ASSERT_EQ(timeline->playState(), TimelineBackend::Paused);
    // 0.75 * 600000 = 450000, exactly the second cue. Contrast the jump to 0.5 above, where the
    // transport was stopped and the cue didn't fire.
    trigger(Action::SetPlayheadPos, 0.75f);
    EXPECT_EQ(timeline->playState(), TimelineBackend::Playing);
}

TEST_F(Timeline, EachCueIsBoundUnderItsNameAndMovesAsAFraction)
{
    using Action = SharedConstants::TimelineCueAction;
    timeline->addEmptyCueAtTimestamp(1000);
    timeline->addEmptyCueAtTimestamp(2000);
    sync();
    TimelineCue* first = at(0);
    ASSERT_NE(first->assignableInterface(), nullptr);
    AssignableAction* play = first->assignableInterface()->action(int(Action::PlayCue));
    AssignableAction* move = first->assignableInterface()->action(int(Action::SetCueTimestamp));
    ASSERT_TRUE(play && move);
    const QString name = first->name();
    EXPECT_EQ(play->name(), QStringLiteral("Sequencer / Timeline / %1 / Play").arg(name));
    EXPECT_EQ(move->name(), QStringLiteral("Sequencer / Timeline / %1 / Timestamp").arg(name));

    // Attached before the rename, since a spy sees only what is emitted after it is made.
    QSignalSpy renamed(move, &AssignableAction::nameChanged);
    timeline->setCueName(first->id(), QStringLiteral("Drop"));
    sync();
    // The count is checked first because wait() waits for a further signal and would time out if
    // the rename had already been told.
    ASSERT_TRUE(renamed.count() > 0 || renamed.wait(30000));
    EXPECT_EQ(renamed.last().at(0).toString(), QStringLiteral("Sequencer / Timeline / Drop / Timestamp"));
    EXPECT_EQ(play->name(), QStringLiteral("Sequencer / Timeline / Drop / Play"));

    play->trigger(1.0f);
    sync();
    EXPECT_EQ(timeline->playheadTimestamp(), 1000);
    // All the way: the end of the time line, after the other cue.
    const TimelineCueID id = first->id();
    move->trigger(1.0f);
    sync();
    EXPECT_EQ(timeline->cue(id)->timestamp(), timeline->timelineDuration());
    // A changed time must re-sort the list: the cue from 1000 now stands at 600000, behind the one
    // at 2000.
    EXPECT_EQ(timeline->cuesInOrder().back()->id(), id);
}

// Cues made before and after the timeline follows the sequences: the one
// playing a sequence shows it as a draft while it is one, as deleted once it
// goes, and plays it again when it comes back; the other is untouched.
TEST_F(Timeline, ACueFollowsTheSequenceItPlays)
{
    SequenceManager sequences;
    for (quint32 id : {7u, 8u}) {
        SequenceBackend* seq = sequences.addSequence(SceneID(id));
        ASSERT_NE(seq, nullptr);
        seq->setInitialized(true);
    }
    // Added before followSequences(), so the timeline has to pick up cues that already exist as
    // well as those made later.
    timeline->addPlaySequenceCueAtTimestamp(1000, SceneID(7));
    sync();
    timeline->followSequences(&sequences);
    timeline->addPlaySequenceCueAtTimestamp(2000, SceneID(7));
    timeline->addPlaySequenceCueAtTimestamp(3000, SceneID(8));
    sync();
    const std::vector<TimelineCue*> following {at(0), at(1)};
    // Plays sequence 8 and serves as the control: nothing done to sequence 7 may show on it. The
    // fixture's service calls 8 a draft, yet once the manager is followed this cue must read as no
    // draft.
    TimelineCue* other = at(2);

    for (bool draft : {true, false}) {
        sequences.markSequenceAsDraft(SceneID(7), draft, false);
        sync();
        for (TimelineCue* c : following)
            EXPECT_EQ(c->isPlayedSequenceMarkedAsDraft(), draft) << c->timestamp();
        EXPECT_FALSE(other->isPlayedSequenceMarkedAsDraft());
    }

    // Watches one cue to check that the flag is told once per change: 1 after the removal, 2 after
    // the return.
    QSignalSpy deleted(following.front(), &TimelineCue::isPlayedSequenceDeletedChanged);
    sequences.removeSequence(SceneID(7), false);
    sync();
    for (TimelineCue* c : following) {
        EXPECT_TRUE(c->isPlayedSequenceDeleted()) << c->timestamp();
        // A blackout cue has a null identifier too, so the deleted flag is what tells the two
        // apart.
        EXPECT_TRUE(c->playedSequenceId().isNull());
    }
    EXPECT_FALSE(other->isPlayedSequenceDeleted());
    EXPECT_EQ(other->playedSequenceId(), SceneID(8));
    EXPECT_EQ(deleted.count(), 1);

    // A sequence of that identifier comes back (an undone removal).
    SequenceBackend* back = sequences.addSequence(SceneID(7));
    ASSERT_NE(back, nullptr);
    // The test emits the signal itself, after the sequence has been added, to announce its return
    // to the timeline.
    emit sequences.sequenceAdded(back);
    sync();
    for (TimelineCue* c : following) {
        EXPECT_FALSE(c->isPlayedSequenceDeleted()) << c->timestamp();
        // The cue read as null while its sequence was gone, so it must have kept the number 7
        // somewhere to recognise the sequence again.
        EXPECT_EQ(c->playedSequenceId(), SceneID(7));
    }
    EXPECT_EQ(deleted.count(), 2);
}

TEST_F(Timeline, ACueSendsItsPlaceOnTheTimelineAsItsTimestampFeedback)
{
    using Action = SharedConstants::TimelineCueAction;
    // Created before the first cue so that no feedback is missed.
    test::FeedbackRecorder recorder;
    timeline->addEmptyCueAtTimestamp(1000);
    sync();
    TimelineCue* cue = at(0);
    ASSERT_NE(cue->assignableInterface(), nullptr);
    const int command = cue->assignableInterface()->commandId(int(Action::SetCueTimestamp));
    const qint64 duration = timeline->timelineDuration();
    // 600000 / 4 = 150000, which must be sent as 150000 / 600000 = 0.25, not as milliseconds.
    timeline->setCueTimestamp(cue->id(), int(duration / 4));
    sync();
    ASSERT_TRUE(test::spinUntil([&] { return !recorder.valuesFor(command).empty(); }));
    // The last value counts, since the cue's earlier place at 1000 may have been sent as well.
    EXPECT_FLOAT_EQ(recorder.valuesFor(command).back(), 0.25f);
}

TEST(TimelineCueFeedback, AFractionOfTheDurationAndZeroWithoutOne)
{
    // The rows cover both ends and the middle of the range, then a zero and a negative duration,
    // which must give 0 and not a division by zero or a negative fraction: 5 / -10 would be -0.5.
    const struct
    {
        qint64 timestamp;
        qint64 duration;
        float value;
    } cases[] = {{0, 600000, 0.0f}, {300000, 600000, 0.5f}, {600000, 600000, 1.0f}, {5, 0, 0.0f}, {5, -10, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TimelineCue::timestampFeedback(c.timestamp, c.duration), c.value)
            << c.timestamp << " / " << c.duration;
}
