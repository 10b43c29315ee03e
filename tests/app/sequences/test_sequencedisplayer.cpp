// The sequence displayer: tempo from every source, bar resets through the
// network session, display requests and the "tempoSettings" element.
#include "app/busyindicator.h"
#include "app/sequences/abletonlink.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/netsynchronizer.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/taptempo.h"
#include "app/sequences/timelinebackend.h"
#include "app/settings.h"
#include "app/Help/ov_helperfunction.h"
#include "app/sharedconstants.h"
#include "src/ressource/assignableaction.h"
#include "src/ressource/qxmlputget.h"
#include "src/ressource/tempo.h"

#include "support/testsupport.h"
#include "support_feedback.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QXmlStreamWriter>

#include <cmath>
#include <functional>
#include <stdexcept>

using namespace OV2;
using OV2::test::spinUntil;

namespace {

// Runs a sequence displayer against a live engine, timeline backend, Link session and network
// synchronizer, built anew for every test. A test sets a tempo, asks for a sequence or reports a
// project load, and then mostly polls, because the engine and the session answer after the call
// has returned. A tempo can enter through setBPM, a tap estimate, a bound action, the Link session
// or an XML element, and is read back from the displayer, the session or the LFO tempo. Tests that
// show a local sequence take it from the engine before they end, and those that change stored
// settings put the old values back.
class Displayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The timeline needs the engine, and the displayer needs the engine, the Link session and
        // the timeline, which fixes the order. The synchronizer is not handed to the displayer,
        // yet bar resets and automatic starts depend on it, so it exists first.
        netsync::Config c;
        c.port = 0;
        sync = std::make_unique<NetSynchronizer>(c);
        engine = std::make_unique<SequenceDisplayerPrivate>(&link);
        timeline = std::make_unique<TimelineBackend>(engine.get());
        displayer = std::make_unique<SequenceDisplayer>(engine.get(), &link, timeline.get());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the displayer goes before the timeline and the engine whose
        // addresses it was given. The Link session is a plain member and outlives them.
        displayer.reset();
        timeline.reset();
        engine.reset();
        sync.reset();
    }

    // Waits until the engine's tempo and the relayed signal agree on bpm.
    bool tempoIs(int bpm)
    {
        // Polls bpm() alone, so a test that cares about bpmChanged needs its own spy. Waiting for
        // a value the tempo already has succeeds at once and proves nothing.
        return spinUntil([&] { return displayer->bpm() == bpm; });
    }

    AbletonLink link {120.0};
    std::unique_ptr<NetSynchronizer> sync;
    std::unique_ptr<SequenceDisplayerPrivate> engine;
    std::unique_ptr<TimelineBackend> timeline;
    std::unique_ptr<SequenceDisplayer> displayer;
};

// Auto-play after a project load, in the given mode, while it lives; the
// store's values come back after.
class AutoPlayAfterLoad
{
public:
    explicit AutoPlayAfterLoad(int mode) : m_store(currentSettings().store())
    {
        // The old values are read before either key is written. m_saved[i] belongs to m_keys[i],
        // and the destructor relies on that pairing.
        for (const QString& key : m_keys)
            m_saved.append(m_store.value(key));
        m_store.setValue(m_keys[0], true);
        m_store.setValue(m_keys[1], mode);
    }
    ~AutoPlayAfterLoad()
    {
        for (int i = 0; i < m_keys.size(); ++i) {
            // An invalid QVariant means the key was absent. It is removed again rather than
            // written, so that the store ends up without it, as before.
            if (m_saved[i].isValid())
                m_store.setValue(m_keys[i], m_saved[i]);
            else
                m_store.remove(m_keys[i]);
        }
    }
    AutoPlayAfterLoad(const AutoPlayAfterLoad&) = delete;
    AutoPlayAfterLoad& operator=(const AutoPlayAfterLoad&) = delete;

private:
    QSettings& m_store;
    const QStringList m_keys {QLatin1String(SequenceDisplayer::autoPlayAfterLoadKey),
                              QLatin1String(SequenceDisplayer::autoPlayModeKey)};
    QVariantList m_saved;
};

} // namespace

TEST_F(Displayer, EveryTempoSourceIsClampedAndRelayed)
{
    struct Case
    {
        int asked;
        int stored;
    };
    // 0 is raised to 20, 5000 is cut to 999 and 133 passes unchanged. The spy is made inside the
    // loop, so a signal from an earlier case is not counted, and only the last relayed value has
    // to match.
    for (const Case& c : {Case {0, 20}, Case {5000, 999}, Case {133, 133}}) {
        QSignalSpy relayed(displayer.get(), &SequenceDisplayer::bpmChanged);
        displayer->setBPM(c.asked);
        EXPECT_TRUE(spinUntil([&] { return !relayed.isEmpty() && relayed.last().at(0).toInt() == c.stored; }))
            << c.asked;
        EXPECT_EQ(displayer->bpm(), c.stored);
    }
    // A tap estimate beyond the range sets the maximum and shows it on the
    // bound controllers.
    {
        test::FeedbackRecorder recorder;
        const int command =
            displayer->tempoAssignableInterface()->commandId(int(SharedConstants::TempoAction::SetBPM));
        ASSERT_NE(command, 0);
        // The feedback is compared straight after the emit with no wait, so it has to be sent
        // within the signal. It carries the clamped 999, once, and not the estimated 1500.
        emit displayer->tapTempoEstimator()->tempoEstimationChanged(1500);
        EXPECT_EQ(recorder.valuesFor(command), std::vector<float> {999.0f});
    }
    // The tap above already asked for 999. Going back to 100 first makes the next wait depend on
    // the second tap.
    displayer->setBPM(100);
    ASSERT_TRUE(tempoIs(100));
    emit displayer->tapTempoEstimator()->tempoEstimationChanged(1500);
    EXPECT_TRUE(tempoIs(999));
    // A Link peer's tempo is rounded, halves away from zero.
    // Set on the session, so that its note comes after those of the cases
    // above, as a peer's change would.
    link.setTempo(127.5);
    EXPECT_TRUE(tempoIs(128));
    // The bound action takes the range 20..999 and truncates.
    AssignableAction* action = displayer->tempoAssignableInterface()->action(int(SharedConstants::TempoAction::SetBPM));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->name(), "Tempo / BPM");
    // 1.0 is the upper end of the range and gives 999; the Link test below triggers the same
    // action with 0.0 and gets 20.
    action->trigger(1.0f);
    EXPECT_TRUE(tempoIs(999));
}

// With Link on, a tap and a bound tempo action (as OSC and MIDI drive it)
// set the session's tempo, and the LFOs in tempo mode follow the sequencer,
// at the session's exact tempo when it is fractional.
TEST_F(Displayer, WithLinkOnTapAndTheBoundActionSetTheSessionAndTheLfoTempo)
{
    displayer->enableAbletonLink(true);
    AssignableAction* action = displayer->tempoAssignableInterface()->action(int(SharedConstants::TempoAction::SetBPM));
    ASSERT_NE(action, nullptr);
    struct Case
    {
        const char* source;
        std::function<void()> set;
        int bpm;
    };
    const Case cases[] = {
        {"tap", [&] { emit displayer->tapTempoEstimator()->tempoEstimationChanged(141); }, 141},
        {"bound action", [&] { action->trigger(0.0f); }, 20},
    };
    for (const Case& c : cases) {
        c.set();
        // The session, the displayer's count and the LFO tempo are waited for one by one, as they
        // need not change at the same moment. The session's tempo is a fraction and gets a
        // tolerance; the LFO tempo must equal the whole number.
        EXPECT_TRUE(spinUntil([&] { return std::abs(link.tempo() - c.bpm) < 1e-6; })) << c.source;
        EXPECT_TRUE(tempoIs(c.bpm)) << c.source;
        EXPECT_TRUE(spinUntil([&] { return Tempo::instance().bpm() == c.bpm; })) << c.source;
    }
    // A fractional session tempo: the count shows it rounded, the LFOs
    // follow it as it is; off the session they follow the count again.
    // Set on the session, so that its note comes after those of the cases
    // above, as a peer's change would.
    link.setTempo(127.5);
    EXPECT_TRUE(tempoIs(128));
    EXPECT_TRUE(spinUntil([&] { return Tempo::instance().bpm() == 127.5; })) << Tempo::instance().bpm();
    // 127.5 beats a minute are 2.125 a second, so two seconds make 4.25 beats. The rounded 128
    // would give about 4.27.
    EXPECT_FLOAT_EQ(Tempo::instance().secondsToBeats(2.0f), 4.25f);
    displayer->enableAbletonLink(false);
    EXPECT_TRUE(spinUntil([&] { return Tempo::instance().bpm() == 128.0; })) << Tempo::instance().bpm();
    EXPECT_EQ(displayer->bpm(), 128);
}

TEST_F(Displayer, ResyncResetsTheBarAtOnceWhenAloneAndWhenSynchronisationStarts)
{
    // The engine's first reset (at its start) is relayed before counting.
    engine->runOnAsioThreadAndWait([] {});
    // The empty job has waited for the engine thread; this delivers what that thread queued for
    // the main one. A start-up reset arriving later would reach the spy and make the count below
    // 2.
    QCoreApplication::processEvents();
    QSignalSpy resets(displayer.get(), &SequenceDisplayer::barReseted);
    displayer->resetBar();
    // wait() sees only signals that come after it is called; the count covers a reset that arrived
    // during resetBar() itself.
    ASSERT_TRUE(resets.wait(30000) || resets.count() > 0);
    EXPECT_EQ(resets.count(), 1);
    // Switching the session on resets every computer's bar, this one's
    // through its own datagram.
    sync->setSynchronizationEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return resets.count() >= 2; }));
    sync->setSynchronizationEnabled(false);
}

TEST_F(Displayer, DraftsAreNeverDisplayedAndTheTimelineStopsTheAutoPilot)
{
    SequenceBackend shown(SceneID(1)), draft(SceneID(2));
    draft.markAsDraft(true);
    displayer->displaySequence(&shown);
    EXPECT_EQ(displayer->displayedSequence(), &shown);
    displayer->displaySequence(&draft);
    EXPECT_EQ(displayer->displayedSequence(), &shown);
    AutoPilotBackend* pilot = displayer->autoPilotBackend();
    // The draft is asked for again with the auto-pilot running, both at once and quantized, as
    // neither way may let it through.
    pilot->toggleIsActive(true);
    displayer->displaySequence(&draft);
    displayer->displaySequenceQuantized(&draft, Beats {4, 1});
    // Without this wait the check could pass merely because the engine thread had not yet reached
    // the requests.
    engine->runOnAsioThreadAndWait([] {});
    EXPECT_EQ(displayer->displayedSequence(), &shown);

    QSignalSpy active(pilot, &AutoPilotBackend::isActiveChanged);
    timeline->play();
    ASSERT_TRUE(active.wait(30000) || active.count() > 0);
    EXPECT_FALSE(pilot->isActive());
    timeline->stop();
    // The shown sequence is a local that dies before TearDown, so the engine must let go of its
    // address here.
    engine->setDisplayedSequence(nullptr);
}

TEST_F(Displayer, TempoSettingsElement)
{
    struct Case
    {
        const char* xml;
        int bpm; // -1: the reading fails
    };
    // An empty tempo is no error and ends at the lower limit of 20, and FALSE in capitals is read
    // as off just like no. A missing abletonLink or a missing tempoSettings makes the reading
    // throw.
    const Case cases[] = {
        {"<settings><tempoSettings><tempo>140</tempo><abletonLink>no</abletonLink></tempoSettings></settings>", 140},
        {"<settings><tempoSettings><tempo></tempo><abletonLink>FALSE</abletonLink></tempoSettings></settings>", 20},
        {"<settings><tempoSettings><tempo>77</tempo></tempoSettings></settings>", -1},
        {"<settings></settings>", -1},
    };
    for (const Case& c : cases) {
        displayer->setBPM(90);
        ASSERT_TRUE(tempoIs(90));
        XmlElement root;
        ASSERT_TRUE(XmlElement::parse(c.xml, root));
        QXmlGet cursor(root);
        if (c.bpm < 0) {
            EXPECT_THROW(displayer->readTempoSettings(cursor), std::runtime_error) << c.xml;
            // In the third case 77 could be read before the failure, yet the tempo is still 90: a
            // failed reading applies nothing.
            EXPECT_EQ(displayer->bpm(), 90);
            continue;
        }
        displayer->readTempoSettings(cursor);
        EXPECT_TRUE(tempoIs(c.bpm)) << c.xml;
        EXPECT_FALSE(displayer->isAbletonLinkEnabled());
    }
    // The 90 expected below is what the last two cases left behind, since both failed. Adding a
    // case that succeeds at the end would change the written text.
    QByteArray written;
    {
        QXmlStreamWriter writer(&written);
        displayer->writeTempoSettings(writer);
    }
    EXPECT_EQ(written, "<tempoSettings><tempo>90</tempo><abletonLink>no</abletonLink></tempoSettings>");
}

TEST_F(Displayer, SecondsToBeatsFollowsTheTempo)
{
    displayer->setBPM(150);
    ASSERT_TRUE(tempoIs(150));
    // 150 beats a minute are 2.5 a second, so two seconds make 5 beats.
    EXPECT_FLOAT_EQ(displayer->secondsToBeats(2.0f), 5.0f);
}

TEST_F(Displayer, ResetsTheLinkSwitchAndTheSequenceThatEditsReachWhenNoneIsShown)
{
    // The session starts at 120, the very tempo a reset gives, so the tempo is moved to 90 first
    // to make the reset visible.
    displayer->setBPM(90);
    ASSERT_TRUE(tempoIs(90));
    displayer->resetTempo();
    EXPECT_TRUE(tempoIs(120));

    QSignalSpy linked(displayer.get(), &SequenceDisplayer::abletonLinkEnabled);
    displayer->enableAbletonLink(true);
    EXPECT_TRUE(link.isEnabled());
    ASSERT_TRUE(linked.count() >= 1 || linked.wait(30000));
    EXPECT_TRUE(displayer->isAbletonLinkEnabled());
    displayer->enableAbletonLink(false);
    EXPECT_FALSE(link.isEnabled());

    SequenceBackend alone(SceneID(3));
    std::vector<SceneID> reached;
    auto record = [&](SequenceBackend& seq) { reached.push_back(seq.id()); };
    // The function must not run here either: the list checked below holds only the one identifier
    // from the second call.
    EXPECT_FALSE(displayer->applyOnDisplayedOrEditedSequence(record)) << "nothing shown and no manager";
    displayer->displaySequence(&alone);
    EXPECT_TRUE(displayer->applyOnDisplayedOrEditedSequence(record));
    EXPECT_EQ(reached, (std::vector<SceneID> {SceneID(3)}));
    engine->setDisplayedSequence(nullptr);
}

TEST_F(Displayer, AutoPlayStartsTheAutoPilotOrTheTimelineFromItsStartAndAResetStopsBoth)
{
    QSettings& store = currentSettings().store();
    const QVariant saved = store.value(QLatin1String(SequenceDisplayer::autoPlayModeKey));
    // Only the mode key is touched, since startAutoPlay() is called directly and no project load
    // is involved.
    struct Restore
    {
        QSettings& store;
        QVariant saved;
        ~Restore()
        {
            if (saved.isValid())
                store.setValue(QLatin1String(SequenceDisplayer::autoPlayModeKey), saved);
            else
                store.remove(QLatin1String(SequenceDisplayer::autoPlayModeKey));
        }
    } restore {store, saved};

    AutoPilotBackend* pilot = displayer->autoPilotBackend();
    store.setValue(QLatin1String(SequenceDisplayer::autoPlayModeKey), 1);
    displayer->startAutoPlay();
    EXPECT_TRUE(pilot->isActive());
    EXPECT_FALSE(timeline->isPlaying());

    displayer->resetPlaybackSettings();
    EXPECT_FALSE(pilot->isActive()) << "a new project starts with the auto-pilot off";

    store.setValue(QLatin1String(SequenceDisplayer::autoPlayModeKey), 0);
    displayer->startAutoPlay();
    // The auto-pilot's state can be checked straight after the call, while the timeline's start
    // and stop are polled for.
    EXPECT_TRUE(spinUntil([&] { return timeline->isPlaying(); }));
    EXPECT_FALSE(pilot->isActive());
    displayer->resetPlaybackSettings();
    EXPECT_TRUE(spinUntil([&] { return timeline->isStopped(); }));
}

TEST_F(Displayer, AnAutomaticStartInASessionWaitsBehindTheBusySpinnerUntilTheSessionHasGathered)
{
    const AutoPlayAfterLoad autoPlay(0);
    // The indicator function is set globally and refers to a local list, so it is taken out on
    // every way out of the test, a failed ASSERT included.
    struct ClearBusy
    {
        ~ClearBusy() { setBusyIndicator({}); }
    } clearBusy;

    QList<bool> shown;
    setBusyIndicator([&](bool busy) { shown.append(busy); });
    sync->setSynchronizationEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return sync->isLeader(); })) << "a lone computer leads its session";

    // The direct call runs the slot before invokeMethod returns, so the spinner can be checked on
    // the next line. The ASSERT also fails if no slot of that name is found.
    ASSERT_TRUE(QMetaObject::invokeMethod(displayer.get(), "onProjectLoaded", Qt::DirectConnection));
    EXPECT_EQ(shown, QList<bool> {true}) << "the spinner shows while the session gathers";
    EXPECT_FALSE(timeline->isPlaying());
    ASSERT_TRUE(spinUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown, (QList<bool> {true, false}));
    EXPECT_TRUE(spinUntil([&] { return timeline->isPlaying(); }))
        << "the leader starts the timeline once no computer has joined for a second";
    displayer->resetPlaybackSettings();
    sync->setSynchronizationEnabled(false);
}

// The displayer hands the function it follows project loads with to the
// one who knows the loads; a load told through it starts the auto-play,
// queued behind the load's own listeners.
TEST_F(Displayer, AProjectLoadItIsToldOfStartsTheAutoPlayAfterTheLoadsOwnListeners)
{
    const AutoPlayAfterLoad autoPlay(1);

    QObject* context = nullptr;
    std::function<void()> loaded;
    int follows = 0;
    // The test plays the part of the one who knows the loads: it keeps the context and the
    // function instead of connecting them, and calls the function itself later.
    displayer->followProjectLoads([&](QObject* c, std::function<void()> l) {
        ++follows;
        context = c;
        loaded = std::move(l);
    });
    ASSERT_EQ(follows, 1);
    EXPECT_EQ(context, displayer.get()) << "the loads are followed while the displayer lives";
    ASSERT_TRUE(loaded);

    AutoPilotBackend* pilot = displayer->autoPilotBackend();
    ASSERT_FALSE(pilot->isActive());
    // This stands for a finished load. It only queues the start, which then runs while spinUntil
    // lets events through.
    loaded();
    EXPECT_FALSE(pilot->isActive()) << "queued: the load's other listeners run first";
    EXPECT_TRUE(spinUntil([&] { return pilot->isActive(); }));
    displayer->resetPlaybackSettings();
    EXPECT_FALSE(pilot->isActive());
}
