// The QML backend of an animable parameter: compare-first writes, the unit
// conversions, the order in which a stored record is applied, and bound
// controller actions, which reach the parameter on the GUI thread only.

#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/animationhost.h"
#include "src/ressource/sinelfo.h"

#include "support/testsupport.h"
#include "support_animationhost.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace OV2;

namespace {

// One entry in a strategy's log. Every setter's argument is flattened to a float, so a mode is
// stored as its number and a bool as 1 or 0.
struct Call
{
    std::string what;
    float value;
    // The thread that made the call. Comparing it with the test's own thread shows whether a bound
    // action was carried over to the GUI thread.
    QThread* thread;
};

// Records every edit, then applies it directly.
class RecordingStrategy : public LegacyAnimableParameterBackendImpl
{
public:
    // The strategy keeps only a pointer to the log, so the vector must outlive it and stay at the
    // same address.
    RecordingStrategy(AnimableParameterClientWrapper* p, std::vector<Call>* calls)
        : LegacyAnimableParameterBackendImpl(p)
        , m_calls(calls)
    {
    }
    // The comma runs note() first and the base setter second, so the log shows what the backend
    // passed on, whatever the parameter then does with it. The setters below work the same way.
    void setValue(float v) override { note("value", v), LegacyAnimableParameterBackendImpl::setValue(v); }
    void setLeftValue(float v) override { note("left", v), LegacyAnimableParameterBackendImpl::setLeftValue(v); }
    void setRightValue(float v) override { note("right", v), LegacyAnimableParameterBackendImpl::setRightValue(v); }
    void setAnimationMode(int t) override { note("type", float(t)), LegacyAnimableParameterBackendImpl::setAnimationMode(t); }
    void setTimeMode(bool m) override { note("timeMode", m ? 1.0f : 0.0f), LegacyAnimableParameterBackendImpl::setTimeMode(m); }
    void setTempoMultiplier(float v) override { note("tempo", v), LegacyAnimableParameterBackendImpl::setTempoMultiplier(v); }
    void setSpeed(float v) override { note("speed", v), LegacyAnimableParameterBackendImpl::setSpeed(v); }
    void setPhase(float v) override { note("phase", v), LegacyAnimableParameterBackendImpl::setPhase(v); }
    void setInvert(bool v) override { note("invert", v ? 1.0f : 0.0f), LegacyAnimableParameterBackendImpl::setInvert(v); }

private:
    // The thread is read here, inside the call, so it is the one that really ran the setter and
    // not the one that asked for it.
    void note(const char* what, float v) { m_calls->push_back({what, v, QThread::currentThread()}); }
    std::vector<Call>* m_calls;
};

// A group's opacity: 0 to 100 in QML and in the parameter unless told.
struct Opacity
{
    // low and high are the parameter's own range; the shown range stays 0 to 100. The backend is
    // given pointers to parameter and calls and a lambda holding this, so an Opacity has to stay
    // where it was built; tests that need to end it early keep it in a unique_ptr.
    explicit Opacity(float low = 0.0f, float high = 100.0f)
        : parameter("Opacity", 0, [](const AnyValue&) {}, [](RessourceID) {}, AnyValue(100.0f), AnyValue(low),
                    AnyValue(high))
        , backend(std::make_unique<RecordingStrategy>(&parameter, &calls), &parameter,
                  [] { return QStringLiteral("Seq / Group"); }, [this](AssignableAction* a) { registered.push_back(a); },
                  low, high)
    {
        // The animation host is global state, so each fixture starts without one. A test that
        // wants a host must set it after building its Opacity, or this line clears it again.
        setAnimationHost(nullptr);
    }
    // Drops values and threads, so a test can compare just which setters ran and in what order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> n;
        for (const Call& c : calls)
            n.push_back(c.what);
        return n;
    }
    // The order of these members matters: the backend comes last, so it is built after the log,
    // the list and the parameter it refers to, and is destroyed before them.
    std::vector<Call> calls;
    std::vector<AssignableAction*> registered;
    AnimableParameterClientWrapper parameter;
    AnimableParameterBackend backend;
};

} // namespace

// Every step is judged by the strategy's log: a write that should be dropped must leave its length
// alone, and one that should pass must arrive in the parameter's unit.
TEST(AnimableParameterBackend, WritesCompareFirstAndConvertTheirUnits)
{
    Opacity o;
    o.backend.setSpeed(25.0f);
    ASSERT_EQ(o.calls.size(), 1u);
    EXPECT_FLOAT_EQ(o.calls.back().value, 2.5f) << "speed is ten times the frequency";
    EXPECT_FLOAT_EQ(o.parameter.frequency(), 2.5f);
    EXPECT_FLOAT_EQ(o.backend.speed(), 25.0f);
    // Equal values and NaN call nothing.
    o.backend.setSpeed(25.0f);
    // NaN differs from everything, itself included, so a plain "is it different" test would let it
    // through. It has to be turned away separately.
    o.backend.setPhase(std::nanf(""));
    // 100, false and 0 are the state the parameter starts in, so these three writes are repeats as
    // well.
    o.backend.setValue(100.0f);
    o.backend.setTimeMode(false);
    o.backend.setAnimationMode(0);
    EXPECT_EQ(o.calls.size(), 1u);
    o.backend.setTimeMode(true);
    o.backend.setTimeMode(true);
    // Two calls for two real changes: the second setTimeMode(true) left no entry.
    EXPECT_EQ(o.names(), (std::vector<std::string>{"speed", "timeMode"}));
    EXPECT_TRUE(o.backend.timeMode());
    // 0..100 both sides: unchanged.
    o.backend.setValue(40.0f);
    EXPECT_FLOAT_EQ(o.calls.back().value, 40.0f);
    EXPECT_FLOAT_EQ(o.backend.value(), 40.0f);
    // An animated parameter takes no fixed value; back to fixed, the old shows.
    o.backend.setAnimationMode(1);
    // Taken after the mode switch, which adds a "type" entry of its own; from here on only the
    // value write could make the log grow.
    const std::size_t before = o.calls.size();
    o.backend.setValue(10.0f);
    EXPECT_EQ(o.calls.size(), before);
    o.backend.setAnimationMode(0);
    EXPECT_FLOAT_EQ(o.backend.value(), 40.0f);

    // A parameter from 0 to 1 shown from 0 to 100.
    Opacity unit(0.0f, 1.0f);
    // The parameter's 0..1 is stretched to the shown 0..100: 0.25 becomes 25, and on the way back
    // 75 becomes 0.75.
    EXPECT_FLOAT_EQ(unit.backend.toRangedValue(0.25f), 25.0f);
    EXPECT_FLOAT_EQ(unit.backend.fromRangedValue(75.0f), 0.75f);
    // 50 is in shown units; the strategy gets it already converted, so the parameter stores 0.5.
    unit.backend.setRightValue(50.0f);
    EXPECT_FLOAT_EQ(unit.parameter.rightValue<float>(), 0.5f);
}

TEST(AnimableParameterBackend, TheParametersSignalsReachQML)
{
    Opacity o;
    QSignalSpy speed(&o.backend, &AnimableParameterBackend::speedChanged);
    QSignalSpy left(&o.backend, &AnimableParameterBackend::leftValueChanged);
    QSignalSpy mode(&o.backend, &AnimableParameterBackend::animationModeChanged);
    // These writes go straight to the parameter, past the backend's setters, so the spies count
    // only what the backend passes on from the parameter's own signals.
    o.parameter.setFrequency(3.0f);
    o.parameter.setMinValue(AnyValue(5.0f));
    o.parameter.setAnimationMode(2, {});
    EXPECT_EQ(speed.count(), 1);
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(mode.count(), 1);
    // Forwarded once, whatever the number of receivers; a signal nobody
    // hears before a change still reaches those who come after it.
    QSignalSpy again(&o.backend, &AnimableParameterBackend::speedChanged);
    o.parameter.setPhase(0.5f);
    QSignalSpy phase(&o.backend, &AnimableParameterBackend::phaseChanged);
    o.parameter.setFrequency(4.0f);
    o.parameter.setPhase(0.25f);
    // speed saw both frequency changes, to 3 and to 4; again was attached between them and saw the
    // second only. phase likewise missed the 0.5 and counts just the 0.25.
    EXPECT_EQ(speed.count(), 2);
    EXPECT_EQ(again.count(), 1);
    EXPECT_EQ(phase.count(), 1);
}

// An animated parameter takes no fixed value, so a record that ends in mode 0 must have its type
// applied first. In the other order the 30 would be dropped while mode 3 was still in force.
TEST(AnimableParameterBackend, ARecordSwitchesTheTypeBeforeItsFixedValue)
{
    Opacity o;
    o.backend.setAnimationMode(3);
    AnimableParameterBlueprint preset = o.backend.blueprint();
    preset.animType = 0;
    preset.value = AnyValue(30.0f);
    preset.frequency = 0.5f;
    // Removes the entry left by setAnimationMode(3), so that index 0 is the first call
    // applyBlueprint makes.
    o.calls.clear();
    o.backend.applyBlueprint(preset);
    EXPECT_EQ(o.parameter.animationMode(), 0);
    EXPECT_FLOAT_EQ(anyCast<float>(o.parameter.value()), 30.0f) << "the preset keeps its value";
    EXPECT_FLOAT_EQ(o.parameter.frequency(), 0.5f);
    // Stops the test before the indexing below if calls are absent. It is a lower bound because
    // the changed frequency is part of the record too.
    ASSERT_GE(o.calls.size(), 2u);
    EXPECT_EQ(o.calls[0].what, "type");
    EXPECT_EQ(o.calls[1].what, "value");
    // Applying the current state again changes nothing.
    o.calls.clear();
    o.backend.applyBlueprint(o.backend.blueprint());
    EXPECT_TRUE(o.calls.empty());
}

// A type asked back while another still waits for the render side is not
// taken for the one in force: the parameter ends on the last type asked for.
TEST(AnimableParameterBackend, ATypeAskedBackWhileAnotherWaitsIsKept)
{
    // Built before the host is installed, since its constructor clears the host.
    Opacity o;
    auto host = std::make_shared<ManagerHost>();
    host->holdAnswers = true;
    setAnimationHost(host);
    o.backend.setAnimationMode(1);
    o.backend.setAnimationMode(4);
    o.backend.setAnimationMode(1);
    // While changes are pending the backend reports the type last asked for, not the one in force.
    EXPECT_EQ(o.backend.animationMode(), 1);
    const std::vector<std::string> names = o.names();
    // Each request differs from the one before it (0 to 1, 1 to 4, 4 to 1), so all three must
    // reach the strategy. Dropping the last as a repeat would leave the parameter on 4.
    EXPECT_EQ(std::count(names.begin(), names.end(), "type"), 3);
    host->holdAnswers = false;
    host->releaseHeld();
    // Both conditions are needed before looking at the result: no change of source under way, and
    // no calls to the source still outstanding.
    ASSERT_TRUE(test::spinUntil(
        [&] { return !o.parameter.isChangingSource() && o.parameter.pendingSourceCalls() == 0; }));
    // activeAnimationMode() is the type really in force, unlike animationMode(), which can already
    // show a request that is still waiting.
    EXPECT_EQ(o.parameter.activeAnimationMode(), 1);
    // Mode 1 is the sine, so the source behind the parameter must be a SineLFO and not the one
    // made for mode 4.
    EXPECT_NE(dynamic_cast<SineLFO*>(host->manager.ressource(o.parameter.outputRessourceId())), nullptr);
    EXPECT_EQ(host->manager.size(), 1u) << "the square went";
    // Takes the host out of the global slot so that later tests do not find it there.
    setAnimationHost(nullptr);
}

TEST(AnimableParameterBackend, BoundActionsRunOnTheGuiThreadAndNameThemselves)
{
    // Held by pointer because the end of the test destroys the backend while an action is still
    // queued.
    auto o = std::make_unique<Opacity>();
    EXPECT_EQ(o->backend.actionName(AnimableParameterBackend::SetSpeed),
              QStringLiteral("Seq / Group / Opacity / LFO Speed"));
    std::thread controller([&] {
        o->backend.triggerAction(AnimableParameterBackend::SetTempoMultiplier, 7.9f); // index 7: x1
        o->backend.triggerAction(AnimableParameterBackend::SetSpeed, 40.0f);
        o->backend.triggerAction(AnimableParameterBackend::SetAnimationMode, 4.6f);
    });
    // The join ends the controller's work without running this thread's event loop. The queued
    // actions therefore cannot have been delivered when the log is checked; delivery starts with
    // spinUntil below.
    controller.join();
    EXPECT_TRUE(o->calls.empty()) << "nothing runs on the controller's thread";
    ASSERT_TRUE(test::spinUntil([&] { return o->calls.size() == 2; }));
    // The multiplier already was 1: only speed and mode changed.
    EXPECT_EQ(o->names(), (std::vector<std::string>{"speed", "type"}));
    for (const Call& c : o->calls)
        EXPECT_EQ(c.thread, QThread::currentThread()) << c.what;
    // The action was sent 4.6: a mode is truncated to a whole number, not rounded to 5.
    EXPECT_EQ(o->parameter.animationMode(), 4);
    // Index 9 is the last tempo entry and stands for x4. This time the trigger comes from the GUI
    // thread itself, and the test still waits for the result.
    o->backend.triggerAction(AnimableParameterBackend::SetTempoMultiplier, 9.0f);
    ASSERT_TRUE(test::spinUntil([&] { return o->calls.size() == 3; }));
    EXPECT_FLOAT_EQ(o->parameter.tempoMultiplier(), 4.0f);

    // A backend gone before its action is delivered drops it.
    o->backend.triggerAction(AnimableParameterBackend::SetSpeed, 70.0f);
    // Destroys the log as well as the backend, so a late delivery would write into freed memory.
    o.reset();
    bool marker = false;
    // Posted after the speed action to the same thread, so Qt reaches it later in the queue. Once
    // marker is set, the dropped action's turn has passed.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { marker = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(test::spinUntil([&] { return marker; }));
}

TEST(RangedSettings, MapAControlsTravelIntoTheRange)
{
    struct Case
    {
        const char* what;
        // Held through the base type so that plain and counted ranges fit in one table and go
        // through the same call.
        std::shared_ptr<RangedSettings> range;
        float t;
        float value;
    };
    // The value is min + t * (max - min), then rounded. The reversed range gives 10 + 0.25 * -20 =
    // 5; the 0..9 list gives 6.75, which rounds to entry 7; the list from 2 to 4 gives 2.4, which
    // rounds to 2.
    const Case cases[] = {
        {"plain, no rounding", std::make_shared<RangedSettings>(0.0f, 100.0f), 0.333f, 33.3f},
        {"rounded to two decimals", std::make_shared<RangedSettings>(0.0f, 1.0f, 2), 0.12345f, 0.12f},
        {"a reversed range", std::make_shared<RangedSettings>(10.0f, -10.0f), 0.25f, 5.0f},
        {"list indices round to an entry", std::make_shared<CountedRangedSettings>(0, 9), 0.75f, 7.0f},
        {"full travel picks the last entry", std::make_shared<CountedRangedSettings>(0, 10), 1.0f, 10.0f},
        {"an offset list", std::make_shared<CountedRangedSettings>(2, 4), 0.2f, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.range->denormalize(c.t), c.value, 1e-5f) << c.what;

    EXPECT_FLOAT_EQ(RangedSettings(0.0f, 100.0f).normalize(25.0f), 0.25f);
    // With equal bounds the usual division would be 0 / 0 and yield NaN; the result is defined as
    // 0 instead. The counted form below keeps the same rule.
    EXPECT_FLOAT_EQ(RangedSettings(3.0f, 3.0f).normalize(3.0f), 0.0f) << "an empty range";
    // 6.6 becomes entry 7 and then 7 / 10; without the rounding the answer would be 0.66.
    EXPECT_FLOAT_EQ(CountedRangedSettings(0, 10).normalize(6.6f), 0.7f) << "an index rounds first";
    EXPECT_FLOAT_EQ(CountedRangedSettings(5, 5).normalize(5.0f), 0.0f);
    // A copy keeps its kind.
    EXPECT_FLOAT_EQ(CountedRangedSettings(0, 9).clone()->denormalize(0.75f), 7.0f);
    // Bounds read on every use follow a size that changes.
    float high = 10.0f;
    // The lambda refers to high itself, so the variable must live as long as the settings and any
    // later change to it shows through.
    RangedSettings follows([] { return 0.0f; }, [&high] { return high; });
    high = 20.0f;
    EXPECT_FLOAT_EQ(follows.denormalize(0.5f), 10.0f);
    // The map given to QML is built from the current bound too, not from the 10 that held at
    // construction.
    EXPECT_EQ(follows.toVariantMap().value(QStringLiteral("max")).toDouble(), 20.0);
}

namespace {

// The binding side: command ids handed out and the bindings dropped.
struct Registry : BindingControllerBase
{
    // Installs itself as the binding controller for exactly its own lifetime. It has to exist
    // before a backend registers and outlive it to see the bindings dropped.
    Registry() { install(this); }
    ~Registry() override { uninstall(this); }
    // Gives one fresh id per action. next is raised before use, so the first id is 101 and no id
    // is handed out twice.
    std::vector<int> registerInterface(AssignableInterfaceBase* interface) override
    {
        std::vector<int> ids;
        for (std::size_t i = 0; i < interface->actionCount(); ++i)
            ids.push_back(++next);
        return ids;
    }
    // Replaces the list instead of adding to it, so removed holds the ids of the interface that
    // was dropped last.
    void removeInterfaceBindings(AssignableInterfaceBase* interface) override { removed = interface->globalIds(); }
    int next = 100;
    std::vector<int> removed;
};

} // namespace

TEST(AnimableParameterBackend, SixBindableActionsWithTheirRangesAndNames)
{
    // Declared before the backend's owner, so the backend finds it on construction.
    Registry registry;
    auto o = std::make_unique<Opacity>();
    AssignableInterfaceBase* iface = o->backend.assignableInterface();
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->actionCount(), 6u);
    // Registered at once, made when first asked for: ids and lookups by id
    // need no action.
    EXPECT_TRUE(o->registered.empty());
    const std::vector<int> ids = iface->globalIds();
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(iface->commandId(AnimableParameterBackend::SetAnimationMode), ids.front());
    EXPECT_TRUE(iface->hasGlobalId(ids.back()));
    // This lookup only finds actions that already exist. The id is valid, yet the answer is null
    // and nothing gets made.
    EXPECT_EQ(iface->madeActionByGlobalId(ids.back()), nullptr);
    EXPECT_TRUE(o->registered.empty());
    // Each action announced itself once it was made, the value first.
    EXPECT_EQ(iface->actionByGlobalId(ids.back())->id(), ids.back());
    // Asking for a single action made and announced all six.
    ASSERT_EQ(o->registered.size(), 6u);
    EXPECT_EQ(iface->madeActionByGlobalId(ids.back()), iface->actionByGlobalId(ids.back()));
    // The expected order of announcement, which differs from the order of the table further down.
    const std::vector<int> made = {AnimableParameterBackend::SetValue,           AnimableParameterBackend::SetAnimationMode,
                                   AnimableParameterBackend::SetLeftValue,       AnimableParameterBackend::SetRightValue,
                                   AnimableParameterBackend::SetTempoMultiplier, AnimableParameterBackend::SetSpeed};
    for (std::size_t k = 0; k < made.size(); ++k)
        EXPECT_EQ(o->registered[k], iface->action(made[k])) << k;

    struct Case
    {
        int id;
        double min;
        double max;
        const char* name;
    };
    const Case cases[] = {
        {AnimableParameterBackend::SetAnimationMode, 0, 10, "Seq / Group / Opacity / LFO Mode"},
        {AnimableParameterBackend::SetValue, 0, 100, "Seq / Group / Opacity / Value"},
        {AnimableParameterBackend::SetLeftValue, 0, 100, "Seq / Group / Opacity / LFO Min"},
        {AnimableParameterBackend::SetRightValue, 0, 100, "Seq / Group / Opacity / LFO Max"},
        {AnimableParameterBackend::SetTempoMultiplier, 0, 9, "Seq / Group / Opacity / LFO Tempo"},
        {AnimableParameterBackend::SetSpeed, 0, 100, "Seq / Group / Opacity / LFO Speed"},
    };
    std::vector<int> commandIds;
    for (const Case& c : cases) {
        // For the mode and tempo actions the bounds are list indices (0 to 10 and 0 to 9), while
        // the other four use the shown 0 to 100.
        const QVariantMap range = iface->getRangedSettings(c.id).toMap();
        EXPECT_EQ(range.value(QStringLiteral("min")).toDouble(), c.min) << c.name;
        EXPECT_EQ(range.value(QStringLiteral("max")).toDouble(), c.max) << c.name;
        ASSERT_NE(iface->action(c.id), nullptr) << c.name;
        EXPECT_EQ(iface->action(c.id)->name(), QString::fromLatin1(c.name));
        // Ids above 100 can only have come from the registry's counter.
        EXPECT_GT(iface->commandId(c.id), 100) << c.name;
        commandIds.push_back(iface->commandId(c.id));
    }
    // 7 is not the id of any of the six actions, so the result is an invalid QVariant and not some
    // default range.
    EXPECT_FALSE(iface->getRangedSettings(7).isValid());

    // A control at three quarters of its travel picks "x1" on the tempo
    // action; at full travel the mode action picks the last mode.
    o->parameter.setTempoMultiplier(0.25f);
    // trigger() takes the control's travel from 0 to 1: 0.75 * 9 = 6.75 rounds to index 7, which
    // is x1. The 0.25 set just above makes this a real change and, written directly to the
    // parameter, leaves no log entry.
    iface->action(AnimableParameterBackend::SetTempoMultiplier)->trigger(0.75f);
    iface->action(AnimableParameterBackend::SetSpeed)->trigger(0.3f);
    ASSERT_TRUE(test::spinUntil([&] { return o->calls.size() == 2; }));
    EXPECT_EQ(o->names(), (std::vector<std::string>{"tempo", "speed"}));
    EXPECT_FLOAT_EQ(o->parameter.tempoMultiplier(), 1.0f);
    EXPECT_FLOAT_EQ(o->parameter.frequency(), 3.0f) << "speed 30 is 3 Hz";
    o->calls.clear();
    // Handlers only call the strategy for a real change: the same control
    // position again changes nothing.
    iface->action(AnimableParameterBackend::SetTempoMultiplier)->trigger(0.75f);
    // triggerValue() belongs to the float action and takes the value itself, not a travel, so the
    // 2.9 reaches the handler unscaled. That is why the cast is needed.
    auto* mode = static_cast<FloatAssignableAction*>(iface->action(AnimableParameterBackend::SetAnimationMode));
    mode->triggerValue(2.9f); // truncated: triangle
    // The repeated tempo trigger was queued first, so it has had its turn by the time the mode
    // call arrives. A single entry therefore shows that it was dropped.
    ASSERT_TRUE(test::spinUntil([&] { return o->calls.size() == 1; }));
    EXPECT_EQ(o->calls[0].what, "type");
    EXPECT_FLOAT_EQ(o->calls[0].value, 2.0f);

    // Gone with the backend: every binding of its actions is dropped.
    o.reset();
    // Both lists are sorted because the table and the interface order the actions differently;
    // only the set of ids matters.
    std::sort(commandIds.begin(), commandIds.end());
    std::sort(registry.removed.begin(), registry.removed.end());
    EXPECT_EQ(registry.removed, commandIds);
}

// Three backends share one parameter and one log but show it differently: raw in the settings' own
// bounds, as 0 to 100, and in a freely chosen range.
TEST(AnimableParameterBackend, ThreeConstructorFormsOverRangedSettings)
{
    AnimableParameterClientWrapper parameter("X", 0, [](const AnyValue&) {}, [](RessourceID) {}, AnyValue(0.5f),
                                             AnyValue(0.0f), AnyValue(1.0f));
    // No Opacity is built here to clear the global host, so the test does it itself.
    setAnimationHost(nullptr);
    std::vector<Call> calls;
    // Each backend takes ownership of its strategy, so every call makes a new one over the same
    // parameter and log.
    auto strategy = [&] { return std::make_unique<RecordingStrategy>(&parameter, &calls); };
    auto prefix = [] { return QStringLiteral("Map"); };
    float width = 800.0f;

    // From a settings object: raw values, the settings' own bounds, which
    // follow a size that changes, also in the bindable actions.
    const RangedSettings pixels([&width] { return -0.5f * width; }, [&width] { return 1.5f * width; });
    AnimableParameterBackend centre(strategy(), &parameter, prefix, nullptr, &pixels);
    EXPECT_TRUE(centre.rawValues());
    // Raw values skip the conversion: 0.25 stays 0.25 although the bounds are -400 to 1200 at this
    // width.
    EXPECT_FLOAT_EQ(centre.toRangedValue(0.25f), 0.25f);
    EXPECT_DOUBLE_EQ(centre.maximum(), 1200.0);
    width = 400.0f;
    // The backend was built at width 800, but its bounds are worked out on each read: -0.5 * 400 =
    // -200 now, and 1.5 * 400 = 600 for the action below.
    EXPECT_DOUBLE_EQ(centre.minimum(), -200.0);
    auto* setValue = centre.assignableInterface()->action(AnimableParameterBackend::SetValue);
    ASSERT_NE(setValue, nullptr);
    EXPECT_FLOAT_EQ(setValue->rangedSettings()->maximum(), 600.0f);

    // Constant bounds: shown 0..100 without rounding, the parameter 0..1.
    AnimableParameterBackend constant(strategy(), &parameter, prefix, nullptr, 0.0f, 1.0f);
    EXPECT_FALSE(constant.rawValues());
    // Equal addresses show that one shared object is returned by reference, not a new one for each
    // call.
    EXPECT_EQ(&AnimableParameterBackend::defaultRangedSettings(), &AnimableParameterBackend::defaultRangedSettings());
    EXPECT_EQ(AnimableParameterBackend::defaultRangedSettings().denormalize(0.5f), 50.0f) << "no rounding";
    EXPECT_EQ(AnimableParameterBackend::defaultRangedSettings().normalize(150.0f), 1.5f) << "no clamping";
    EXPECT_DOUBLE_EQ(constant.minimum(), 0.0);
    EXPECT_DOUBLE_EQ(constant.maximum(), 100.0);
    EXPECT_FLOAT_EQ(constant.toRangedValue(0.123f), 12.3f);
    EXPECT_FLOAT_EQ(constant.fromRangedValue(12.3f), 0.123f);

    // The main form: any shown range, rounding and parameter range.
    const RangedSettings tenths(0.0f, 10.0f, 1);
    AnimableParameterBackend main(strategy(), &parameter, prefix, nullptr, tenths, [] { return -1.0f; },
                                  [] { return 1.0f; }, false);
    // 0 lies halfway between -1 and 1, so it shows as the middle of 0..10.
    EXPECT_FLOAT_EQ(main.toRangedValue(0.0f), 5.0f);
    EXPECT_FLOAT_EQ(main.toRangedValue(0.123f), 5.6f); // 5.615 shown to one decimal
    // The way back: 7.5 is three quarters of 0..10, and -1 + 0.75 * 2 = 0.5.
    EXPECT_FLOAT_EQ(main.fromRangedValue(7.5f), 0.5f);
    calls.clear();
    main.setLeftValue(2.5f);
    ASSERT_EQ(calls.size(), 1u);
    // A quarter of the shown range: -1 + 0.25 * 2 = -0.5. The strategy receives the parameter's
    // unit, never the shown one.
    EXPECT_FLOAT_EQ(calls.back().value, -0.5f);
    EXPECT_EQ(main.decimals(), 1);
}
