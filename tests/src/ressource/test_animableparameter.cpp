// Switching an animable parameter's value source: which ressources it makes,
// retunes and removes, when its completions run, and what it does without
// audio input or with a damaged record. The render side is a ressource
// manager behind a host whose answers come back later on this thread, as
// the GL manager's do.

#include "src/ressource/animableparameterblueprint.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/animationhost.h"
#include "src/ressource/deferredcallqueue.h"
#include "src/ressource/interpolator.h"
#include "src/ressource/lfo.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/sampleclock.h"
#include "src/ressource/sinelfo.h"
#include "src/ressource/squarelfo.h"
#include "src/ressource/tempo.h"
#include "src/ressource/typedressource.h"

#include "support/testsupport.h"
#include "support_animationhost.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QSignalSpy>

#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

using namespace OV2;

namespace {

// A band of the audio analysis.
class Band : public TypedRessource<0>
{
public:
    // Nothing polls this. A test passes it to pushValue itself, so changing level alone reaches no
    // client.
    AnyValue value() const override { return AnyValue(level); }
    // Off centre on purpose: inverted it gives 0.75, so a lost or doubled inversion shows up in
    // the result.
    float level = 0.25f;
};

// A parameter whose outputs are recorded: the ressources it was bound to and
// the fixed values pushed.
struct Recorded : AnimableParameterClientWrapper
{
    // The lambdas capture this, and the two vectors are built only after the base. The callbacks
    // can therefore record only once construction is complete, and they hold the address of this
    // one object.
    Recorded(int type, AnyValue value, AnyValue min, AnyValue max)
        : AnimableParameterClientWrapper(
            "p", type, [this](const AnyValue& v) { values.push_back(v); },
            [this](RessourceID r) { bound.push_back(r); }, std::move(value), std::move(min), std::move(max))
    {
    }
    // In push order, so back() is the value the outputs hold now. Stays empty while only quiet
    // writes or LFO binds happen.
    std::vector<AnyValue> values;
    // One entry per bind, in order. A ressource stays listed after it was removed, which lets a
    // test see that a short-lived source was bound at all.
    std::vector<RessourceID> bound;
};

// Gives each test its own manager and host. The animation host, the audio band slots and the tempo
// are global state shared by all tests, so they are set up before the body and put back after it.
class AnimableParameterSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept here as well as handed to setAnimationHost, so a test can read the counters, hold
        // answers and look into the manager while parameters use the same host.
        host = std::make_shared<ManagerHost>();
        setAnimationHost(host);
        // The expected frequencies rest on this: bpm / 60 x multiplier, so 120 bpm with a
        // multiplier of 1 is 2 Hz.
        Tempo::instance().setBpm(120);
    }
    // Parameters local to a test body are destroyed before this runs, so the host is still set
    // when they remove their ressources.
    void TearDown() override
    {
        setAnimationHost(nullptr);
        // The ids belong to this test's manager and mean nothing to the next one's. Slots 0, 1 and
        // 2 are what modes 8, 9 and 10 listen to.
        for (int band = 0; band < 3; ++band)
            setAudioBandRessource(band, RessourceID());
        // Some tests end at 60 or 90 bpm, and tests without this fixture read the tempo too.
        Tempo::instance().setBpm(120);
    }
    // Switches and waits for the completion.
    static bool switchTo(AnimableParameterBase& p, int mode)
    {
        // The host answers from a later turn of the event loop, so the completion has usually not
        // run when setAnimationMode returns. Not usable for a switch whose answer the host holds,
        // nor for a mode that is refused without running its completion.
        bool done = false;
        p.setAnimationMode(mode, [&] { done = true; });
        return test::spinUntil([&] { return done; });
    }
    // Null for a null id, for an id the manager no longer has and for a ressource of another type.
    // A non-null result therefore checks existence and shape together.
    template<class T>
    T* ressource(RessourceID id)
    {
        return id.isNull() || !host->manager.contains(id) ? nullptr : dynamic_cast<T*>(host->manager.ressource(id));
    }

    std::shared_ptr<ManagerHost> host;
};

} // namespace

TEST_F(AnimableParameterSource, EveryShapeMakesItsLFOOnTheParameterRangeAndBindsIt)
{
    // Modes 1 to 7 are the LFO shapes. 0 is the fixed value and 8 to 10 are the audio bands, which
    // other tests cover.
    for (int mode = 1; mode <= 7; ++mode) {
        Recorded p(0, AnyValue(5.0f), AnyValue(2.0f), AnyValue(8.0f));
        ASSERT_TRUE(switchTo(p, mode)) << mode;
        LFO* lfo = ressource<LFO>(p.outputRessourceId());
        ASSERT_NE(lfo, nullptr) << mode;
        // Only its concrete type is compared, so the frequency and range given here do not matter.
        // It is never added to the manager, hence the local ownership.
        std::unique_ptr<LFO> expected(AnimableParameterBase::makeLFO(mode, 1.0f, 0.0f, 1.0f));
        // typeid on a reference to a polymorphic type gives the type of the object behind it, so
        // this compares the shapes and not LFO with LFO.
        const LFO& made = *lfo;
        const LFO& wanted = *expected;
        EXPECT_EQ(typeid(made), typeid(wanted)) << mode;
        EXPECT_FLOAT_EQ(lfo->minimum(), 2.0f) << mode;
        EXPECT_FLOAT_EQ(lfo->maximum(), 8.0f) << mode;
        // The whole list is compared, so a second bind or a null bind on the way would fail as
        // well.
        EXPECT_EQ(p.bound, std::vector<RessourceID>{p.outputRessourceId()}) << mode;
    }
    // Read without running the event loop: a parameter's destructor must have its ressource
    // removed by the time it returns.
    EXPECT_EQ(host->manager.size(), 0u) << "every parameter removed its LFO";
}

TEST_F(AnimableParameterSource, TempoAndSpeedRetuneTheRunningLFOWithoutAnotherOne)
{
    Recorded p(0, AnyValue(0.0f), AnyValue(0.0f), AnyValue(1.0f));
    // Set before any LFO exists, so the one made by the switch has to start from the stored
    // multiplier: 120 / 60 x 2 = 4 Hz.
    p.setTempoMultiplier(2.0f);
    ASSERT_TRUE(switchTo(p, 1));
    LFO* lfo = ressource<LFO>(p.outputRessourceId());
    ASSERT_NE(lfo, nullptr);
    EXPECT_FLOAT_EQ(lfo->frequency(), 4.0f); // 120 bpm x 2 beats
    // The host passes the edit straight to the manager, so the new frequency can be read at once:
    // 90 / 60 x 2 = 3 Hz.
    Tempo::instance().setBpm(90);
    EXPECT_FLOAT_EQ(lfo->frequency(), 3.0f);
    // 127.5 / 60 x 2 = 4.25. A tempo cut to 127 would give about 4.23 and one rounded to 128 about
    // 4.27.
    Tempo::instance().setBpm(127.5);
    EXPECT_FLOAT_EQ(lfo->frequency(), 4.25f) << "a fractional tempo as it is";
    // Time mode 1 takes the frequency as it is, in Hz, where mode 0 derives it from the tempo and
    // the multiplier.
    p.setTimeMode(1);
    p.setFrequency(0.5f);
    EXPECT_FLOAT_EQ(lfo->frequency(), 0.5f);
    Tempo::instance().setBpm(60);
    EXPECT_FLOAT_EQ(lfo->frequency(), 0.5f) << "speed mode ignores the tempo";
    p.setPhase(0.25f);
    EXPECT_FLOAT_EQ(lfo->phaseOffset(), 0.25f);
    // A range moved wholly above the old one does not collapse on the way.
    p.setMinValue(AnyValue(5.0f));
    // Until this call the minimum of 5 stands above the old maximum of 1. The host writes the
    // maximum both before and after the minimum, so the order in which the two ends arrive does
    // not decide the final range.
    p.setMaxValue(AnyValue(9.0f));
    EXPECT_FLOAT_EQ(lfo->minimum(), 5.0f);
    EXPECT_FLOAT_EQ(lfo->maximum(), 9.0f);
    // The completion still has to run although there is nothing to do, or a caller waiting for it
    // would hang.
    ASSERT_TRUE(switchTo(p, 1));
    EXPECT_EQ(host->added, 1) << "the same shape again makes nothing";
    EXPECT_EQ(ressource<LFO>(p.outputRessourceId()), lfo);
}

TEST_F(AnimableParameterSource, AChangeAskedWhileTheLFOIsOnItsWayWaitsForItThenReplacesIt)
{
    Recorded p(0, AnyValue(0.0f), AnyValue(0.0f), AnyValue(1.0f));
    host->holdAnswers = true;
    int sine = 0;
    int square = 0;
    p.setAnimationMode(1, [&] { ++sine; });
    // Asked for while the sine's answer is held. The request is kept and not sent, so the host has
    // seen one ressource and not two.
    p.setAnimationMode(4, [&] { ++square; });
    EXPECT_TRUE(p.isChangingSource());
    EXPECT_EQ(host->added, 1) << "the square waits";
    // Must come before the release: the sine's arrival lets the square be asked for, and that
    // second answer would otherwise be held too and never come.
    host->holdAnswers = false;
    host->releaseHeld();
    ASSERT_TRUE(test::spinUntil([&] { return square == 1; }));
    // A switch that was overtaken still completes, and exactly once.
    EXPECT_EQ(sine, 1);
    EXPECT_NE(ressource<SquareLFO>(p.outputRessourceId()), nullptr);
    EXPECT_EQ(host->manager.size(), 1u) << "the sine went";
}

// A record written while switches wait for the render side (a project saved
// then) holds the mode last asked for, and the listeners hear of it; the
// render side still gets every switch in turn.
TEST_F(AnimableParameterSource, ARecordWrittenWhileSwitchesWaitHoldsTheLastModeAskedFor)
{
    Recorded p(0, AnyValue(0.7f), AnyValue(0.0f), AnyValue(1.0f));
    QSignalSpy told(&p, &AnimableParameterBase::animationModeChanged);
    // Goes through the XML and back as a saved project would, so it checks the record and not just
    // the accessor. -1 means the record could not be read and equals no mode.
    const auto written = [&p] {
        const QByteArray xml = AnimableParameterBlueprint::toXml(p.blueprint(), QStringLiteral("xAnimableParameter"));
        AnimableParameterBlueprint back;
        back.valueType = 0;
        return AnimableParameterBlueprint::fromXml(xml, back) ? back.animType : -1;
    };
    host->holdAnswers = true;
    int saw = 0;
    int fixed = 0;
    p.setAnimationMode(5, [&] { ++saw; });
    EXPECT_EQ(written(), 5);
    p.setAnimationMode(0, [&] { ++fixed; });
    ASSERT_TRUE(p.isChangingSource());
    EXPECT_EQ(written(), 0);
    EXPECT_EQ(p.animationMode(), 0);
    // Two modes exist during a change: animationMode is the one last asked for,
    // activeAnimationMode the one whose source is in use or arriving. isAnimated follows the
    // second, so it is still true with a fixed value asked for.
    EXPECT_EQ(p.activeAnimationMode(), 5) << "the saw is still on its way";
    EXPECT_TRUE(p.isAnimated());
    EXPECT_EQ(told.count(), 2) << "the saw's switch, then the fixed value asked for";

    host->holdAnswers = false;
    host->releaseHeld();
    ASSERT_TRUE(test::spinUntil([&] { return fixed == 1; }));
    EXPECT_EQ(saw, 1);
    EXPECT_EQ(host->added, 1);
    // The overtaken saw is not skipped: it lands, is bound, and only then is removed by the
    // waiting switch to the fixed value.
    ASSERT_EQ(p.bound.size(), 1u) << "the saw was bound before it went";
    EXPECT_FALSE(p.bound.front().isNull());
    EXPECT_EQ(host->manager.size(), 0u);
    ASSERT_FALSE(p.values.empty());
    EXPECT_FLOAT_EQ(anyCast<float>(p.values.back()), 0.7f);
    EXPECT_EQ(p.activeAnimationMode(), 0);
    EXPECT_EQ(written(), 0);
    // The third signal comes when the fixed value takes effect, though animationMode already read
    // 0. Listeners must cope with hearing the same mode twice.
    EXPECT_EQ(told.count(), 3);
}

TEST_F(AnimableParameterSource, FixedValueRemovesTheLFOAndPushesTheValue)
{
    Recorded p(0, AnyValue(0.7f), AnyValue(0.0f), AnyValue(1.0f));
    ASSERT_TRUE(switchTo(p, 2));
    // Plays a downstream output bound to the LFO by hand, to see that removing the LFO also takes
    // it off its clients' lists.
    RessourceClient output(RessourceClient::Float, [](const AnyValue&) {}, false);
    host->manager.connect(p.outputRessourceId(), &output, false);
    ASSERT_EQ(output.ressources().size(), 1u);
    ASSERT_TRUE(switchTo(p, 0));
    EXPECT_EQ(host->manager.size(), 0u);
    EXPECT_TRUE(output.ressources().empty()) << "no client is left bound to the removed LFO";
    ASSERT_FALSE(p.values.empty());
    EXPECT_FLOAT_EQ(anyCast<float>(p.values.back()), 0.7f);
    EXPECT_TRUE(p.outputRessourceId().isNull());
}

TEST_F(AnimableParameterSource, DestroyedParametersLeaveNoRessourceTicking)
{
    // A preset applied over and over makes a new parameter each time.
    for (int i = 0; i < 1000; ++i) {
        Recorded p(0, AnyValue(0.0f), AnyValue(0.0f), AnyValue(1.0f));
        // 1 + i % 7 goes round the seven shapes, so each one's removal is exercised many times.
        ASSERT_TRUE(switchTo(p, 1 + i % 7));
    }
    EXPECT_EQ(host->manager.size(), 0u);
    // Checked apart from the manager: an LFO gone from the manager but left in the clock would
    // still be ticked.
    EXPECT_EQ(host->manager.sampleClock()->size(), 0u);

    // Gone while its LFO was on its way: the LFO is removed once it lands.
    host->holdAnswers = true;
    {
        Recorded p(0, AnyValue(0.0f), AnyValue(0.0f), AnyValue(1.0f));
        // An empty completion is allowed. The block then ends with the host's answer still held,
        // so the parameter dies before its LFO has an id.
        p.setAnimationMode(1, {});
    }
    // The held call itself adds the LFO to the manager and then answers a parameter that is gone.
    // The callback must not touch that parameter, yet still has to get the LFO removed.
    host->releaseHeld();
    EXPECT_TRUE(test::spinUntil([&] { return host->manager.size() == 0; }));
    // A colour also made an interpolator: both go.
    host->holdAnswers = false;
    {
        Recorded c(1, AnyValue(glm::vec4(0)), AnyValue(glm::vec4(0)), AnyValue(glm::vec4(1)));
        ASSERT_TRUE(switchTo(c, 1));
        // The unit LFO and the colour interpolator it drives.
        EXPECT_EQ(host->manager.size(), 2u);
    }
    EXPECT_EQ(host->manager.size(), 0u);
}

TEST_F(AnimableParameterSource, AColourListensThroughAnInterpolatorDrivenByAUnitLFO)
{
    Recorded c(1, AnyValue(glm::vec4(0)), AnyValue(glm::vec4(0, 0, 0, 1)), AnyValue(glm::vec4(1, 0.5f, 0, 1)));
    c.setTimeMode(1);
    // One cycle lasts 1000 ms, which makes the two ticks below easy to place on the square.
    c.setFrequency(1.0f);
    ASSERT_TRUE(switchTo(c, 4));
    auto* interpolator = ressource<ColorInterpolator>(c.outputRessourceId());
    ASSERT_NE(interpolator, nullptr);
    LFO* lfo = ressource<LFO>(c.lfoRessourceId());
    ASSERT_NE(lfo, nullptr);
    // The LFO keeps to 0..1 whatever the colours are. The interpolator maps that onto the two
    // ends, so an edit of the ends goes to the interpolator and not to the LFO.
    EXPECT_FLOAT_EQ(lfo->minimum(), 0.0f);
    EXPECT_FLOAT_EQ(lfo->maximum(), 1.0f);
    EXPECT_TRUE(lfo->hasClient(interpolator->input()));
    RessourceClient output(RessourceClient::Vec4, [](const AnyValue&) {}, false);
    host->manager.connect(c.outputRessourceId(), &output, false);
    host->manager.sampleClock()->tickAt(0.0); // square at phase 0: the top
    EXPECT_EQ(anyCast<glm::vec4>(output.lastValue()), glm::vec4(1, 0.5f, 0, 1));
    // The clock counts in milliseconds: 600 ms at 1 Hz is 0.6 of a cycle, past the half, so the
    // square is at 0 and the interpolator gives the minimum colour.
    host->manager.sampleClock()->tickAt(600.0);
    EXPECT_EQ(anyCast<glm::vec4>(output.lastValue()), glm::vec4(0, 0, 0, 1));
    // An edit of the ends reaches the interpolator.
    c.setMaxValue(AnyValue(glm::vec4(0, 1, 0, 1)));
    // The pointer taken earlier is read again: the edit changes the existing interpolator without
    // a new switch.
    EXPECT_EQ(interpolator->b(), glm::vec4(0, 1, 0, 1));
}

TEST_F(AnimableParameterSource, AudioBandsWithoutAudioInputBindNothingAndWithItGoThroughTheInterpolator)
{
    Recorded p(0, AnyValue(0.0f), AnyValue(10.0f), AnyValue(20.0f));
    test::MessageCapture capture;
    // Having no input is not a failed switch: the completion runs, and only the message and the
    // empty bindings tell the difference.
    ASSERT_TRUE(switchTo(p, 8));
    EXPECT_TRUE(capture.contains(QStringLiteral("No audio input")));
    EXPECT_TRUE(p.bound.empty());
    EXPECT_EQ(host->manager.size(), 0u);

    auto* band = new Band();
    const RessourceID bandId = host->manager.addRessource(band, true);
    // Slot 1 belongs to mode 9, since the band modes start at 8. The slot has to be filled before
    // the switch that looks it up.
    setAudioBandRessource(1, bandId);
    // Set while no band is bound, so the switch has to apply the stored flag to the interpolator
    // it makes.
    p.setInvert(true);
    ASSERT_TRUE(switchTo(p, 9));
    auto* interpolator = ressource<RangeFloatInterpolator>(p.outputRessourceId());
    ASSERT_NE(interpolator, nullptr);
    EXPECT_TRUE(band->hasClient(interpolator->input()));
    // A band is not ticked by the clock here, so its level is pushed by hand. 0.25 on the range 10
    // to 20 would give 12.5 without the inversion.
    band->pushValue(band->value());
    EXPECT_FLOAT_EQ(anyCast<float>(interpolator->value()), 17.5f); // inverted: 10 + 10 x 0.75
    // Back to an LFO: the band loses the input, the outputs leave the interpolator.
    RessourceClient output(RessourceClient::Float, [](const AnyValue&) {}, false);
    // Bound to the interpolator, so that the switch back to an LFO has a client to take off it.
    host->manager.connect(p.outputRessourceId(), &output, false);
    ASSERT_TRUE(switchTo(p, 1));
    EXPECT_FALSE(band->hasClient(interpolator->input()));
    EXPECT_TRUE(output.ressources().empty());
    EXPECT_NE(ressource<LFO>(p.outputRessourceId()), nullptr);
}

TEST_F(AnimableParameterSource, BadTypesAndDamagedRecordsAreReportedAndNeverBind)
{
    test::MessageCapture capture;
    Recorded p(0, AnyValue(0.0f), AnyValue(0.0f), AnyValue(1.0f));
    bool ran = false;
    // One past the last band mode. switchTo would wait in vain here, since a refused mode does not
    // run its completion.
    p.setAnimationMode(11, [&] { ran = true; });
    EXPECT_TRUE(capture.contains(QStringLiteral("Anim type not handled yet")));
    EXPECT_FALSE(ran);

    // The type says float while the range holds ints, as a damaged record could. The switch
    // completes but asks the host for nothing and binds nothing.
    Recorded damaged(0, AnyValue(0.0f), AnyValue(1), AnyValue(2));
    ASSERT_TRUE(switchTo(damaged, 1));
    EXPECT_TRUE(capture.contains(QStringLiteral("is not a float")));
    EXPECT_TRUE(damaged.bound.empty());
    EXPECT_EQ(host->added, 0);

    // Neither float nor colour: the mode stays.
    Recorded flag(2, AnyValue(true), AnyValue(false), AnyValue(true));
    // A bool cannot be animated. The request completes, so callers go on, but the mode remains the
    // fixed value.
    ASSERT_TRUE(switchTo(flag, 1));
    EXPECT_EQ(flag.animationMode(), 0);
}

// Compares the held types first, so an int 1 and a float 1.0 differ. Made for the four kinds the
// tests use: float, colour, bool and int.
static bool sameValue(const AnyValue& a, const AnyValue& b)
{
    if (a.type() != b.type())
        return false;
    if (a.type() == typeid(float))
        return anyCast<float>(a) == anyCast<float>(b);
    if (a.type() == typeid(glm::vec4))
        return anyCast<glm::vec4>(a) == anyCast<glm::vec4>(b);
    if (a.type() == typeid(bool))
        return anyCast<bool>(a) == anyCast<bool>(b);
    // Whatever is left is taken to be an int. A new kind of value needs its own branch above,
    // because the cast would not fit it.
    return anyCast<int>(a) == anyCast<int>(b);
}

// A quiet write (a drag step of a shape's centre): value and range at once,
// nothing pushed, nothing asked of the render side while no source runs,
// and each change signal once per batch, only where something watches or a
// source follows the range.
TEST_F(AnimableParameterSource, QuietWritesTellOnlyWatchersOnceAndRetuneOnlyARunningSource)
{
    Recorded fixed(0, AnyValue(5.0f), AnyValue(2.0f), AnyValue(8.0f));
    // Connecting a spy does not count as watching. Only markWatched does, which is why the spies
    // stay at zero until then.
    QSignalSpy value(&fixed, &AnimableParameterBase::valueChanged);
    QSignalSpy left(&fixed, &AnimableParameterBase::minValueChanged);
    QSignalSpy right(&fixed, &AnimableParameterBase::maxValueChanged);
    // The arguments are the value, then the minimum, then the maximum. All three are readable at
    // once, before any announcement.
    ASSERT_TRUE(fixed.writeFloatQuietly(6.0f, 3.0f, 9.0f));
    EXPECT_FLOAT_EQ(anyCast<float>(fixed.value()), 6.0f);
    EXPECT_FLOAT_EQ(fixed.leftValue<float>(), 3.0f);
    EXPECT_FLOAT_EQ(fixed.rightValue<float>(), 9.0f);
    EXPECT_TRUE(fixed.values.empty()) << "the owner placed the value itself";
    EXPECT_EQ(fixed.pendingSourceCalls(), 0u);
    // Static: one call announces the pending quiet writes of all parameters, not of a single one.
    AnimableParameterBase::announceQuietWrites();
    EXPECT_EQ(value.count() + left.count() + right.count(), 0) << "nobody watches it";

    // Watched: several writes, one announcement; the event loop announces
    // what no caller did.
    fixed.markWatched();
    // The second write replaces the first before anyone is told, so listeners see only the last
    // state, with one signal for each of value, minimum and maximum.
    ASSERT_TRUE(fixed.writeFloatQuietly(6.5f, 3.5f, 9.5f));
    ASSERT_TRUE(fixed.writeFloatQuietly(7.0f, 4.0f, 10.0f));
    AnimableParameterBase::announceQuietWrites();
    EXPECT_EQ(value.count(), 1);
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(right.count(), 1);
    ASSERT_TRUE(fixed.writeFloatQuietly(7.5f, 4.5f, 10.5f));
    // No announcement is asked for here, so the signal can only come from the event loop that
    // wait() runs.
    ASSERT_TRUE(value.wait(30000));
    EXPECT_EQ(right.count(), 2);

    // A parameter deleted before its announcement drops out of it.
    auto gone = std::make_unique<Recorded>(0, AnyValue(0.0f), AnyValue(0.0f), AnyValue(1.0f));
    gone->markWatched();
    ASSERT_TRUE(gone->writeFloatQuietly(0.5f, 0.0f, 1.0f));
    ASSERT_TRUE(fixed.writeFloatQuietly(8.0f, 5.0f, 11.0f));
    // Destroyed between its write and the announcement. The other parameter in the same batch must
    // still be announced, and the destroyed one must not be reached.
    gone.reset();
    AnimableParameterBase::announceQuietWrites();
    // One from the first batch, one from the event loop, one from this batch.
    EXPECT_EQ(value.count(), 3);

    // A running LFO sweeps the new range at once; its followers hear of it
    // unwatched.
    Recorded animated(0, AnyValue(5.0f), AnyValue(2.0f), AnyValue(8.0f));
    ASSERT_TRUE(switchTo(animated, 1));
    // This parameter is never marked as watched: its running LFO is reason enough to announce the
    // range.
    QSignalSpy animatedLeft(&animated, &AnimableParameterBase::minValueChanged);
    ASSERT_TRUE(animated.writeFloatQuietly(5.0f, 1.0f, 4.0f));
    LFO* lfo = ressource<LFO>(animated.outputRessourceId());
    ASSERT_NE(lfo, nullptr);
    EXPECT_FLOAT_EQ(lfo->minimum(), 1.0f);
    EXPECT_FLOAT_EQ(lfo->maximum(), 4.0f);
    AnimableParameterBase::announceQuietWrites();
    EXPECT_EQ(animatedLeft.count(), 1);

    // Not floats: nothing written.
    Recorded colour(1, AnyValue(glm::vec4(0.0f)), AnyValue(glm::vec4(0.0f)), AnyValue(glm::vec4(1.0f)));
    // A refused write returns false and leaves the range as it was, so the caller can tell that it
    // has to set the value another way.
    EXPECT_FALSE(colour.writeFloatQuietly(0.5f, 0.0f, 1.0f));
    EXPECT_EQ(anyCast<glm::vec4>(colour.maxValue()), glm::vec4(1.0f));
}

TEST(AnimableParameterRange, OnlyAnimatableTypesTakeAnAnimatedRange)
{
    // One value type with a starting range, the new end to try and whether the type accepts it.
    struct Case
    {
        int valueType;
        AnyValue low;
        AnyValue high;
        // Has to differ from both low and high. Otherwise the comparison after the edit would hold
        // even when the edit was ignored.
        AnyValue newLow;
        bool takes;
    };
    const Case cases[] = {
        {0, AnyValue(0.0f), AnyValue(1.0f), AnyValue(-3.0f), true},
        {1, AnyValue(glm::vec4(0.0f)), AnyValue(glm::vec4(1.0f)), AnyValue(glm::vec4(0.5f)), true},
        {2, AnyValue(false), AnyValue(false), AnyValue(true), false},
        {3, AnyValue(0), AnyValue(5), AnyValue(2), false},
    };
    for (const Case& c : cases) {
        AnimableParameterClientWrapper p("p", c.valueType, [](const AnyValue&) {}, [](RessourceID) {}, c.low, c.low,
                                         c.high);
        QSignalSpy spy(&p, &AnimableParameterBase::minValueChanged);
        p.setMinValueIfAnimatable(c.newLow);
        // The new end is used for the maximum as well. The spy listens to the minimum only, so
        // this call adds nothing to its count.
        p.setMaxValueIfAnimatable(c.newLow);
        EXPECT_EQ(spy.count(), c.takes ? 1 : 0) << c.valueType;
        EXPECT_EQ(sameValue(p.minValue(), c.newLow), c.takes) << c.valueType;
        EXPECT_EQ(sameValue(p.maxValue(), c.newLow), c.takes) << c.valueType;
    }
}

TEST_F(AnimableParameterSource, InterpolatorCallsDoNotWaitForAnLFOOnItsWay)
{
    Recorded c(1, AnyValue(glm::vec4(0)), AnyValue(glm::vec4(0, 0, 0, 1)), AnyValue(glm::vec4(1, 1, 1, 1)));
    ASSERT_TRUE(switchTo(c, 1));
    auto* interpolator = ressource<ColorInterpolator>(c.interpolatorRessourceId());
    ASSERT_NE(interpolator, nullptr);
    ASSERT_FALSE(interpolator->inverted());

    // A new shape: its LFO is on its way and source work waits for it.
    host->holdAnswers = true;
    int square = 0;
    // Only the LFO is replaced. The interpolator made by the first switch stays in use, which is
    // what allows edits to it meanwhile.
    c.setAnimationMode(4, [&] { ++square; });
    ASSERT_TRUE(c.isChangingSource());
    c.setPhase(0.25f);
    // The phase belongs to the LFO that has not arrived, so the call is parked until there is one
    // to set it on.
    EXPECT_EQ(c.pendingSourceCalls(), 1u);
    // The interpolator is there: its edit is not held back by the LFO (an
    // LFO's colour is never inverted: the flag is kept for a band).
    const int edits = host->interpolatorEdits;
    c.setInvert(true);
    EXPECT_EQ(c.pendingInterpolatorCalls(), 0u);
    // The edit does reach the host, once, but carries false, because an LFO and not a band is the
    // source.
    EXPECT_EQ(host->interpolatorEdits, edits + 1);
    EXPECT_FALSE(interpolator->inverted());

    host->holdAnswers = false;
    host->releaseHeld();
    ASSERT_TRUE(test::spinUntil([&] { return square == 1; }));
    EXPECT_EQ(c.pendingSourceCalls(), 0u);
    LFO* lfo = ressource<SquareLFO>(c.lfoRessourceId());
    ASSERT_NE(lfo, nullptr);
    EXPECT_FLOAT_EQ(lfo->phaseOffset(), 0.25f); // the parked phase reached the new LFO
    EXPECT_FALSE(interpolator->inverted());
    EXPECT_TRUE(c.invert());
}

TEST_F(AnimableParameterSource, CallsParkedWhileTheInterpolatorIsOnItsWayRunInOrderOnceItIsBack)
{
    Recorded c(1, AnyValue(glm::vec4(0)), AnyValue(glm::vec4(0)), AnyValue(glm::vec4(1)));
    // With answers held, the two steps of a colour's switch can be stopped apart: first the LFO,
    // then the interpolator, which is asked for only after the LFO is back.
    host->holdAnswers = true;
    bool done = false;
    c.setAnimationMode(2, [&] { done = true; });
    host->releaseHeld(); // the LFO is back, the interpolator now on its way
    // releaseHeld empties the list before running it, so the one call now held is the new request
    // for the interpolator.
    ASSERT_TRUE(test::spinUntil([&] { return host->held.size() == 1; }));
    ASSERT_TRUE(c.isChangingSource());
    // The values alternate so that the order matters: replayed out of order, the last one could be
    // false. Each call is parked on its own; they are not merged.
    c.setInvert(true);
    c.setInvert(false);
    c.setInvert(true);
    // Goes to the other queue. The LFO has already arrived, but source calls wait until the whole
    // switch is over.
    c.setFrequency(3.0f);
    EXPECT_EQ(c.pendingInterpolatorCalls(), 3u);
    EXPECT_EQ(c.pendingSourceCalls(), 1u);
    host->holdAnswers = false;
    host->releaseHeld();
    ASSERT_TRUE(test::spinUntil([&] { return done; }));
    EXPECT_EQ(c.pendingInterpolatorCalls(), 0u);
    EXPECT_EQ(c.pendingSourceCalls(), 0u);
    auto* interpolator = ressource<ColorInterpolator>(c.interpolatorRessourceId());
    ASSERT_NE(interpolator, nullptr);
    EXPECT_TRUE(c.invert()); // the last of the three
    EXPECT_FALSE(interpolator->inverted()) << "an LFO drives it";
    // A band then turns it over with the flag that was kept.
    auto* band = new Band();
    setAudioBandRessource(0, host->manager.addRessource(band, true));
    // Mode 8 listens to slot 0. The same interpolator changes over from the LFO to the band, so
    // the pointer taken above is still good.
    ASSERT_TRUE(switchTo(c, 8));
    EXPECT_TRUE(interpolator->inverted());
}

TEST_F(AnimableParameterSource, TheInvertFlagTurnsTheInterpolatorOnlyWhileABandDrives)
{
    auto* band = new Band();
    band->level = 0.25f;
    setAudioBandRessource(2, host->manager.addRessource(band, true));
    // A mode to switch to and whether the interpolator should be inverted in it.
    struct Step
    {
        int mode;
        bool inverted;
    };
    // A colour listens through its interpolator in every mode; a float
    // only for a band, where the flag is kept between the switches.
    Recorded c(1, AnyValue(glm::vec4(0)), AnyValue(glm::vec4(0)), AnyValue(glm::vec4(1)));
    c.setInvert(true);
    // An LFO, the band, another LFO, the band again: the inversion has to be taken off when the
    // band leaves and put back when it returns, without a new setInvert.
    for (const Step& step : {Step{3, false}, Step{10, true}, Step{5, false}, Step{10, true}}) {
        ASSERT_TRUE(switchTo(c, step.mode));
        auto* interpolator = ressource<ColorInterpolator>(c.interpolatorRessourceId());
        ASSERT_NE(interpolator, nullptr);
        EXPECT_EQ(interpolator->inverted(), step.inverted) << "mode " << step.mode;
        EXPECT_TRUE(c.invert());
    }
    // The last step left mode 10 active, so the band drives the interpolator: 0.25 inverted is
    // 0.75, which is also the red value between 0 and 1.
    band->pushValue(band->value());
    auto* interpolator = ressource<ColorInterpolator>(c.interpolatorRessourceId());
    EXPECT_FLOAT_EQ(anyCast<glm::vec4>(interpolator->value()).r, 0.75f);
    EXPECT_TRUE(c.blueprint().invertAudioInterpolator) << "the flag is saved as set";
}

TEST(AnimableParameterTiming, OnlyAnimatableTypesTakeTimingAndEveryTypeTakesInvert)
{
    // One value type with a fixed value and whether frequency, multiplier, phase and time mode can
    // be set on it.
    struct Case
    {
        int valueType;
        AnyValue value;
        bool takesTiming;
    };
    const Case cases[] = {
        {0, AnyValue(0.5f), true},
        {1, AnyValue(glm::vec4(0.5f)), true},
        {2, AnyValue(false), false},
        {3, AnyValue(2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueType);
        AnimableParameterClientWrapper p("p", c.valueType, [](const AnyValue&) {}, [](RessourceID) {}, c.value,
                                         c.value, c.value);
        QSignalSpy frequency(&p, &AnimableParameterBase::frequencyChanged);
        QSignalSpy tempo(&p, &AnimableParameterBase::tempoMultiplierChanged);
        QSignalSpy timeMode(&p, &AnimableParameterBase::timeModeChanged);
        QSignalSpy phase(&p, &AnimableParameterBase::phaseChanged);
        QSignalSpy invert(&p, &AnimableParameterBase::invertChanged);
        // The new values below are offsets from this snapshot, so each is a real change whatever
        // the defaults are.
        const AnimableParameterBlueprint before = p.blueprint();
        p.setFrequency(before.frequency + 3.0f);
        p.setTempoMultiplier(before.tempoMultiplier + 2.0f);
        p.setPhase(before.phase + 0.25f);
        // The signal counts depend on starting in tempo mode: setting time mode 1 must be a change
        // and must re-apply the frequency.
        ASSERT_EQ(before.speedOrTempo, 0);
        p.setTimeMode(1);
        p.setInvert(true);
        const int n = c.takesTiming ? 1 : 0;
        // One signal from setFrequency and one from setTimeMode(1). The multiplier is not
        // re-applied by a change to speed mode, so its count stays at one.
        EXPECT_EQ(frequency.count(), 2 * n) << "the time mode re-applies the speed";
        EXPECT_EQ(tempo.count(), n);
        EXPECT_EQ(phase.count(), n);
        EXPECT_EQ(timeMode.count(), n);
        // Inverting is not timing: the flag is stored and signalled for bools and ints too.
        EXPECT_EQ(invert.count(), 1);
        EXPECT_EQ(p.frequency() != before.frequency, c.takesTiming);
        EXPECT_EQ(p.tempoMultiplier() != before.tempoMultiplier, c.takesTiming);
        EXPECT_EQ(p.phase() != before.phase, c.takesTiming);
        EXPECT_EQ(p.timeMode() != before.speedOrTempo, c.takesTiming);
        EXPECT_TRUE(p.invert());

        // A tempo change re-applies the stored multiplier, with its signal.
        tempo.clear();
        const double bpm = Tempo::instance().bpm();
        Tempo::instance().setBpm(bpm + 7);
        // Puts the global tempo back, as this test has no fixture to do it, and makes a second
        // change. Hence two signals, even though the parameter is in speed mode by now.
        Tempo::instance().setBpm(bpm);
        EXPECT_EQ(tempo.count(), 2 * n);
    }
}

TEST_F(AnimableParameterSource, ATempoChangeRetunesOnlyTheLFOsThatFollowTheTempo)
{
    // One combination of value type, time mode and source mode, with whether its LFO has to be
    // retuned by a new tempo.
    struct Case
    {
        const char* what;
        int valueType;
        int timeMode;
        int mode;
        bool follows;
    };
    const Case cases[] = {
        {"float LFO in tempo mode", 0, 0, 1, true},
        {"colour LFO in tempo mode", 1, 0, 4, true},
        {"float LFO in speed mode", 0, 1, 2, false},
        {"fixed float in tempo mode", 0, 0, 0, false},
        {"fixed colour in speed mode", 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AnyValue low = c.valueType == 0 ? AnyValue(0.0f) : AnyValue(glm::vec4(0.0f));
        const AnyValue high = c.valueType == 0 ? AnyValue(1.0f) : AnyValue(glm::vec4(1.0f));
        Recorded p(c.valueType, low, low, high);
        // Both values are stored in every case and lead to different frequencies, 3 Hz at 90 bpm
        // or 0.5 Hz, so the result shows which one was used.
        p.setTempoMultiplier(2.0f);
        p.setFrequency(0.5f);
        p.setTimeMode(c.timeMode);
        ASSERT_TRUE(switchTo(p, c.mode));
        LFO* lfo = ressource<LFO>(p.lfoRessourceId());
        // Mode 0 makes no LFO, so its id is null and the lookup gives null.
        ASSERT_EQ(lfo != nullptr, c.mode != 0);
        QSignalSpy tempo(&p, &AnimableParameterBase::tempoMultiplierChanged);
        QSignalSpy speed(&p, &AnimableParameterBase::frequencyChanged);
        // Taken after the switch, so that only edits caused by the tempo change are counted.
        const int editsBefore = host->frequencyEdits;

        Tempo::instance().setBpm(90);

        EXPECT_EQ(host->frequencyEdits - editsBefore, c.follows ? 1 : 0);
        EXPECT_EQ(tempo.count(), 1) << "every parameter that takes timing hears the new tempo";
        EXPECT_EQ(speed.count(), 0);
        // With no switch under way nothing may be parked, not even for the fixed parameters that
        // have no LFO to retune.
        EXPECT_EQ(p.pendingSourceCalls(), 0u);
        if (lfo)
            EXPECT_FLOAT_EQ(lfo->frequency(), c.follows ? 3.0f : 0.5f) << "90 bpm x 2 beats, or the speed";
        EXPECT_FLOAT_EQ(p.tempoMultiplier(), 2.0f);
        // The tempo is shared, so without this the next case would start at 90 bpm and its
        // setBpm(90) would change nothing.
        Tempo::instance().setBpm(120);
    }
}

TEST_F(AnimableParameterSource, AnLFOOnItsWayTakesTheTempoOnArrivalAndParksNothingInSpeedMode)
{
    host->holdAnswers = true;
    Recorded tempoLFO(0, AnyValue(0.0f), AnyValue(0.0f), AnyValue(1.0f));
    Recorded speedLFO(0, AnyValue(0.0f), AnyValue(0.0f), AnyValue(1.0f));
    speedLFO.setTimeMode(1);
    speedLFO.setFrequency(0.5f);
    // Made while the tempo is 120 bpm, which is 2 Hz. The 1 Hz expected at the end shows that the
    // tempo is read again when the LFO lands.
    tempoLFO.setAnimationMode(1, {});
    speedLFO.setAnimationMode(1, {});
    ASSERT_TRUE(tempoLFO.isChangingSource());
    QSignalSpy tempoSignal(&tempoLFO, &AnimableParameterBase::tempoMultiplierChanged);
    QSignalSpy speedSignal(&speedLFO, &AnimableParameterBase::tempoMultiplierChanged);

    Tempo::instance().setBpm(60);
    EXPECT_EQ(tempoSignal.count(), 1);
    EXPECT_EQ(speedSignal.count(), 1);
    EXPECT_EQ(tempoLFO.pendingSourceCalls(), 0u) << "the arrival applies the tempo itself";
    EXPECT_EQ(speedLFO.pendingSourceCalls(), 0u);

    host->holdAnswers = false;
    host->releaseHeld();
    // No completions were passed, so the test waits for both ids. Each parameter gets its own
    // answer.
    ASSERT_TRUE(test::spinUntil(
        [&] { return !tempoLFO.lfoRessourceId().isNull() && !speedLFO.lfoRessourceId().isNull(); }));
    EXPECT_FLOAT_EQ(ressource<LFO>(tempoLFO.lfoRessourceId())->frequency(), 1.0f); // 60 bpm x 1 beat
    EXPECT_FLOAT_EQ(ressource<LFO>(speedLFO.lfoRessourceId())->frequency(), 0.5f);
}

TEST(DeferredCallQueue, RunsAtOnceWhenReadyParksOtherwiseAndFlushesInOrder)
{
    bool ready = false;
    std::vector<int> ran;
    {
        // The queue asks this predicate each time instead of keeping a state of its own, so a test
        // opens or closes it by setting the flag. The inner scope ends the queue's life before the
        // list is checked.
        DeferredCallQueue queue([&] { return ready; });
        queue.post([&] { ran.push_back(1); });
        queue.post([&] {
            ran.push_back(2);
            ready = false; // a call may close the queue again
        });
        queue.post([&] { ran.push_back(3); });
        EXPECT_TRUE(ran.empty());
        EXPECT_EQ(queue.pending(), 3u);
        queue.flush();
        EXPECT_TRUE(ran.empty()) << "not ready: nothing runs";
        ready = true;
        // The predicate is asked again between calls: 1 and 2 run, 2 closes the queue, and 3 stays
        // parked.
        queue.flush();
        EXPECT_EQ(ran, (std::vector<int>{1, 2}));
        EXPECT_EQ(queue.pending(), 1u);
        // Setting the flag alone runs nothing. A call posted now runs at once, ahead of the 3
        // still parked, so order is kept among parked calls only.
        ready = true;
        // A call posted by a running call runs at once when the queue is ready.
        queue.post([&] { queue.post([&] { ran.push_back(5); }); ran.push_back(4); });
        // 5 comes before 4 because the inner post runs inside the outer call, before that call
        // adds its own number.
        EXPECT_EQ(ran, (std::vector<int>{1, 2, 5, 4}));
        queue.flush();
        EXPECT_EQ(ran, (std::vector<int>{1, 2, 5, 4, 3}));
        ready = false;
        queue.post([&] { ran.push_back(6); });
    }
    // The five are 1, 2, 5, 4 and 3. The parked 6 is gone with the queue.
    EXPECT_EQ(ran.size(), 5u) << "destruction drops parked calls";
}

TEST_F(AnimableParameterSource, ATimeModeChangeAppliesTheStoredValueOfTheNewMode)
{
    Recorded p(0, AnyValue(0.0f), AnyValue(0.0f), AnyValue(1.0f));
    ASSERT_TRUE(switchTo(p, 1));
    LFO* lfo = ressource<LFO>(p.outputRessourceId());
    ASSERT_NE(lfo, nullptr);
    // One list for all three signals, so that their order relative to each other is checked and
    // not just their counts.
    std::vector<std::string> signalsSeen;
    QObject::connect(&p, &AnimableParameterBase::frequencyChanged, [&] { signalsSeen.push_back("frequency"); });
    QObject::connect(&p, &AnimableParameterBase::tempoMultiplierChanged, [&] { signalsSeen.push_back("tempo"); });
    QObject::connect(&p, &AnimableParameterBase::timeModeChanged, [&] { signalsSeen.push_back("timeMode"); });

    p.setFrequency(5.0f); // tempo mode: stored, the LFO keeps the tempo
    // 120 / 60 x 1 = 2 Hz: the multiplier is still its default of 1.
    EXPECT_FLOAT_EQ(lfo->frequency(), 2.0f);
    p.setTimeMode(1);
    EXPECT_FLOAT_EQ(lfo->frequency(), 5.0f);
    p.setTempoMultiplier(3.0f); // speed mode: stored only
    EXPECT_FLOAT_EQ(lfo->frequency(), 5.0f);
    p.setTimeMode(0);
    EXPECT_FLOAT_EQ(lfo->frequency(), 6.0f); // 120 bpm x 3 beats
    // In call order: setFrequency gives one signal, setTimeMode(1) gives frequency then timeMode,
    // setTempoMultiplier gives one, setTimeMode(0) gives tempo then timeMode. The stored value is
    // applied before timeModeChanged, so a listener to that finds the timing already in place.
    EXPECT_EQ(signalsSeen, (std::vector<std::string>{"frequency", "frequency", "timeMode", "tempo", "tempo",
                                                     "timeMode"}));
}
