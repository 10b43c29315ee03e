/*
 * Carries reads, writes and bound-control messages between an editor and one animable parameter.
 * Getters fetch from the parameter and convert to shown units; setters compare in those same
 * units, convert back and pass a closure through edit() to the strategy. Messages from controllers
 * are queued to the application's thread and end in runAction(), which uses the same setters. The
 * depth counter m_unrecorded, raised there and in applyBlueprint(), decides whether edit()
 * involves the recorder. Change signals are hooked up to the parameter lazily, in connectNotify().
 */
#include "src/ressource/animableparameterbackend.h"

#include "src/ressource/animableparameterbase.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaMethod>
#include <QMetaObject>

#include <cmath>
#include <iterator>

namespace OV2 {

namespace {

// Ordered and unequal: NaN on either side changes nothing.
bool differs(float a, float b)
{
    // With v != old, a NaN would count as a change and reach the strategy; both ordered
    // comparisons are false for it.
    return a < b || a > b;
}

// The texts become the last part of actionName(). An id outside the enum gives nullptr, which the
// caller must test before building a string.
const char* actionPattern(int action)
{
    switch (action) {
    case AnimableParameterBackend::SetAnimationMode: return "LFO Mode";
    case AnimableParameterBackend::SetValue: return "Value";
    case AnimableParameterBackend::SetLeftValue: return "LFO Min";
    case AnimableParameterBackend::SetRightValue: return "LFO Max";
    case AnimableParameterBackend::SetTempoMultiplier: return "LFO Tempo";
    case AnimableParameterBackend::SetSpeed: return "LFO Speed";
    default: return nullptr;
    }
}

} // namespace

// NaN stands for "no such position", since 0 is a real entry of the list: index 7 gives 1.0, index
// 10 gives NaN.
float AnimableParameterBackend::tempoMultiplierAt(int index)
{
    return index >= 0 && index < TempoMultiplierCount ? tempoMultipliers[index].value : std::nanf("");
}

const RangedSettings& AnimableParameterBackend::defaultRangedSettings()
{
    // A function-local static is initialised once even when threads race for the first call. Each
    // backend clones it, so none of them holds a reference to the shared object.
    static const RangedSettings range(0.0f, 100.0f, 0);
    return range;
}

// The other two constructors delegate here. The strategy is owned and the settings are cloned, but
// the parameter stays a plain pointer: it may be null, which the getters and setters check, and
// otherwise it has to outlive its use here.
AnimableParameterBackend::AnimableParameterBackend(std::unique_ptr<AnimableParameterBackendImpl> strategy,
                                                   AnimableParameterBase* parameter,
                                                   std::function<QString()> nameFunction,
                                                   std::function<void(AssignableAction*)> actionHook,
                                                   const RangedSettings& rangedSettings,
                                                   std::function<float()> minimumFunction,
                                                   std::function<float()> maximumFunction, bool rawValues,
                                                   QObject* parent)
    : QObject(parent)
    , m_strategy(std::move(strategy))
    , m_parameter(parameter)
    , m_nameFunction(std::move(nameFunction))
    , m_actionHook(std::move(actionHook))
    , m_rangedSettings(rangedSettings.clone())
    , m_parameterMinimum(std::move(minimumFunction))
    , m_parameterMaximum(std::move(maximumFunction))
    , m_rawValues(rawValues)
{
    makeActions();
}

// Null settings fall back to 0..100 with empty bound functions, so parameterMinimum() and
// parameterMaximum() then answer with the shown range. Raw mode is on, so conversions return their
// input before looking at any bounds.
AnimableParameterBackend::AnimableParameterBackend(std::unique_ptr<AnimableParameterBackendImpl> strategy,
                                                   AnimableParameterBase* parameter,
                                                   std::function<QString()> nameFunction,
                                                   std::function<void(AssignableAction*)> actionHook,
                                                   const RangedSettings* rangedSettings, QObject* parent)
    : AnimableParameterBackend(std::move(strategy), parameter, std::move(nameFunction), std::move(actionHook),
                               rangedSettings ? *rangedSettings : defaultRangedSettings(),
                               rangedSettings ? rangedSettings->minimumFunction() : std::function<float()>(),
                               rangedSettings ? rangedSettings->maximumFunction() : std::function<float()>(), true,
                               parent)
{
}

// The bounds are captured by value, so they stay constant for the backend's life. With 0 and 1, a
// parameter value of 0.25 is shown as 25.
AnimableParameterBackend::AnimableParameterBackend(std::unique_ptr<AnimableParameterBackendImpl> strategy,
                                                   AnimableParameterBase* parameter,
                                                   std::function<QString()> nameFunction,
                                                   std::function<void(AssignableAction*)> actionHook, float minimum,
                                                   float maximum, QObject* parent)
    : AnimableParameterBackend(std::move(strategy), parameter, std::move(nameFunction), std::move(actionHook),
                               defaultRangedSettings(), [minimum] { return minimum; }, [maximum] { return maximum; }, false,
                               parent)
{
}

AnimableParameterBackend::~AnimableParameterBackend()
{
    // Queued handlers share ownership of this flag, so they can still read it after the backend is
    // gone. Their test and the call after it are two steps, so destruction has to happen on the
    // thread that runs those handlers.
    m_alive->store(false);
    // The bindings go before the parameter's editor does.
    m_interface.reset();
}

void AnimableParameterBackend::makeActions()
{
    // Made when first asked for (a binding, the bindings dialog, a lookup),
    // registered now: most parameters are never bound.
    auto iface = std::make_unique<AssignableInterface<Action>>();
    // This list and the ids that actions() adds must stay the same set: an id registered here
    // without an action behind it could be looked up but not run. The closure captures this, which
    // holds because the destructor drops the interface first.
    iface->setActionsMaker({SetAnimationMode, SetValue, SetLeftValue, SetRightValue, SetTempoMultiplier, SetSpeed},
                           [this] { return actions(); });
    m_interface = std::move(iface);
    emit assignableInterfaceChanged();
}

AssignableInterfaceBase::Actions AnimableParameterBackend::actions()
{
    // Controllers deliver on their own threads; the parameter is the GUI
    // thread's, so every handler moves there first.
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    // Two levels of closure: the outer call fixes the action id, the inner one is the callback a
    // control invokes. Of its three arguments just the float is used; the scene and the integer
    // are ignored.
    auto handler = [this, alive](int action) {
        return [this, alive, action](SceneID, int, float v) {
            // The queued connection defers the work even when the caller is already on the GUI
            // thread, so a triggered value is not yet visible when the trigger returns.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, alive, action, v] {
                    if (alive->load())
                        runAction(action, v);
                },
                Qt::QueuedConnection);
        };
    };
    // The name is computed on request instead of stored, so a renamed owner or parameter shows up
    // in existing bindings.
    auto name = [this](int action) { return [this, action] { return actionName(action); }; };
    // Each action takes ownership of its range, hence a fresh clone for value, left and right.
    auto shownRange = [this]() -> std::unique_ptr<RangedSettings> { return m_rangedSettings->clone(); };
    AssignableInterfaceBase::Actions actions;
    auto add = [&](int id, std::unique_ptr<RangedSettings> range) {
        actions[id] = std::make_unique<FloatAssignableAction>(handler(id), name(id), std::move(range), m_actionHook);
    };
    add(SetValue, shownRange());
    add(SetAnimationMode, std::make_unique<CountedRangedSettings>(0, AnimableParameterBase::AnimationTypeCount - 1));
    add(SetLeftValue, shownRange());
    add(SetRightValue, shownRange());
    // The range counts positions in the list, 0 to 9, not multipliers; runAction() turns the
    // position into the factor.
    add(SetTempoMultiplier, std::make_unique<CountedRangedSettings>(0, TempoMultiplierCount - 1));
    // Shown speed is ten times the frequency, so 0..100 covers 0 to 10 Hz.
    add(SetSpeed, std::make_unique<RangedSettings>(0.0f, 100.0f, 0));
    return actions;
}

namespace {

// Each change signal of the parameter and the one of the backend it is shown
// as.
struct Forward
{
    void (AnimableParameterBase::*from)();
    void (AnimableParameterBackend::*to)();
};
// An entry's position is its bit in m_forwarded: frequencyChanged, at index 6, uses bit 64. The
// table must not outgrow the bits of an unsigned.
const Forward forwards[] = {
    {&AnimableParameterBase::valueChanged, &AnimableParameterBackend::valueChanged},
    {&AnimableParameterBase::minValueChanged, &AnimableParameterBackend::leftValueChanged},
    {&AnimableParameterBase::maxValueChanged, &AnimableParameterBackend::rightValueChanged},
    {&AnimableParameterBase::animationModeChanged, &AnimableParameterBackend::animationModeChanged},
    {&AnimableParameterBase::timeModeChanged, &AnimableParameterBackend::timeModeChanged},
    {&AnimableParameterBase::tempoMultiplierChanged, &AnimableParameterBackend::tempoMultiplierChanged},
    {&AnimableParameterBase::frequencyChanged, &AnimableParameterBackend::speedChanged},
    {&AnimableParameterBase::phaseChanged, &AnimableParameterBackend::phaseChanged},
    {&AnimableParameterBase::invertChanged, &AnimableParameterBackend::invertChanged},
};

} // namespace

// Qt calls this on the thread that makes the connection, which need not be the one the backend
// lives in; that is why the mask is atomic.
void AnimableParameterBackend::connectNotify(const QMetaMethod& signal)
{
    if (!m_parameter)
        return;
    // A signal is forwarded from its first receiver on: most backends are
    // never shown, and nobody hears the signals of those.
    for (std::size_t i = 0; i < std::size(forwards); ++i)
        if (signal == QMetaMethod::fromSignal(forwards[i].to)) {
            const unsigned bit = 1u << i;
            // fetch_or returns the mask from before the change, so of two threads connecting at
            // once just one sees the bit clear and connects. A second connection would emit the
            // signal twice per change. The bit is not cleared when receivers leave, so the
            // forwarding stays.
            if ((m_forwarded.fetch_or(bit) & bit) == 0)
                connect(m_parameter, forwards[i].from, this, forwards[i].to);
            break;
        }
    // This sits outside the bit test and so runs for every new receiver of these three signals,
    // not just the first.
    if (signal == QMetaMethod::fromSignal(&AnimableParameterBackend::valueChanged)
        || signal == QMetaMethod::fromSignal(&AnimableParameterBackend::leftValueChanged)
        || signal == QMetaMethod::fromSignal(&AnimableParameterBackend::rightValueChanged))
        m_parameter->markWatched();
}

QString AnimableParameterBackend::name() const
{
    return m_nameFunction ? m_nameFunction() : QString();
}

// With a name function giving "Blur" and a parameter called "Radius", SetLeftValue yields "Blur /
// Radius / LFO Min". An unknown id yields a null string; a missing parameter leaves the middle
// part empty.
QString AnimableParameterBackend::actionName(int action) const
{
    const char* pattern = actionPattern(action);
    if (!pattern)
        return QString();
    const QString parameter = m_parameter ? QString::fromStdString(m_parameter->name()) : QString();
    return name() + QStringLiteral(" / ") + parameter + QStringLiteral(" / ") + QLatin1String(pattern);
}

void AnimableParameterBackend::notifyRangeChanged()
{
    if (m_interface)
        emit m_interface->rangedSettingsChanged();
}

double AnimableParameterBackend::minimum() const
{
    return m_rangedSettings->minimum();
}

double AnimableParameterBackend::maximum() const
{
    return m_rangedSettings->maximum();
}

// An empty function means the parameter runs over the shown range itself.
float AnimableParameterBackend::parameterMinimum() const
{
    return m_parameterMinimum ? m_parameterMinimum() : float(minimum());
}

float AnimableParameterBackend::parameterMaximum() const
{
    return m_parameterMaximum ? m_parameterMaximum() : float(maximum());
}

// Maps linearly without clamping: with a parameter range of 0..1 shown as 0..100, 0.25 becomes 25
// and 1.5 becomes 150.
float AnimableParameterBackend::toRangedValue(float x) const
{
    if (m_rawValues)
        return x;
    const float low = parameterMinimum();
    const float high = parameterMaximum();
    // Equal bounds would divide by zero; the shown minimum is returned instead.
    const float t = high != low ? (x - low) / (high - low) : 0.0f;
    const double shownLow = minimum();
    const double shownHigh = maximum();
    double v = shownLow + (shownHigh - shownLow) * double(t);
    // Zero decimals means no rounding at all, not whole numbers. With two decimals, 33.3333 is
    // scaled to 3333.33, rounded to 3333 and shown as 33.33.
    if (m_rangedSettings->decimals() > 0) {
        const double scale = std::pow(10.0, m_rangedSettings->decimals());
        v = std::round(v * scale) / scale;
    }
    return float(v);
}

// The inverse mapping, 25 back to 0.25 in the same example, but without rounding. Equal shown
// bounds give the parameter's minimum.
float AnimableParameterBackend::fromRangedValue(float x) const
{
    if (m_rawValues)
        return x;
    const double shownLow = minimum();
    const double shownHigh = maximum();
    const double t = shownHigh != shownLow ? (double(x) - shownLow) / (shownHigh - shownLow) : 0.0;
    const float low = parameterMinimum();
    const float high = parameterMaximum();
    return float(double(low) + double(high - low) * t);
}

int AnimableParameterBackend::animationMode() const
{
    return m_parameter ? m_parameter->animationMode() : 0;
}

float AnimableParameterBackend::value() const
{
    return m_parameter ? toRangedValue(anyCast<float>(m_parameter->value())) : 0.0f;
}

float AnimableParameterBackend::leftValue() const
{
    return m_parameter ? toRangedValue(m_parameter->leftValue<float>()) : 0.0f;
}

float AnimableParameterBackend::rightValue() const
{
    return m_parameter ? toRangedValue(m_parameter->rightValue<float>()) : 0.0f;
}

bool AnimableParameterBackend::timeMode() const
{
    return m_parameter && m_parameter->timeMode() == 1;
}

float AnimableParameterBackend::tempoMultiplier() const
{
    return m_parameter ? m_parameter->tempoMultiplier() : 0.0f;
}

// A frequency of 0.5 Hz reads as 5; setSpeed() undoes the factor.
float AnimableParameterBackend::speed() const
{
    return m_parameter ? 10.0f * m_parameter->frequency() : 0.0f;
}

float AnimableParameterBackend::phase() const
{
    return m_parameter ? m_parameter->phase() : 0.0f;
}

bool AnimableParameterBackend::invert() const
{
    return m_parameter && m_parameter->invert();
}

void AnimableParameterBackend::setAnimationMode(int mode)
{
    if (m_strategy && m_parameter && mode != m_parameter->animationMode())
        edit([&] { m_strategy->setAnimationMode(mode); });
}

void AnimableParameterBackend::setValue(float v)
{
    // The comparison uses shown units, so writing back the rounded number an editor displays
    // leaves the finer stored value alone. While the active type is not 0 the write is dropped,
    // not kept for later.
    if (m_strategy && m_parameter && m_parameter->activeAnimationMode() == 0 && differs(v, value()))
        edit([&] { m_strategy->setValue(fromRangedValue(v)); });
}

void AnimableParameterBackend::setLeftValue(float v)
{
    if (m_strategy && m_parameter && differs(v, leftValue()))
        edit([&] { m_strategy->setLeftValue(fromRangedValue(v)); });
}

void AnimableParameterBackend::setRightValue(float v)
{
    if (m_strategy && m_parameter && differs(v, rightValue()))
        edit([&] { m_strategy->setRightValue(fromRangedValue(v)); });
}

void AnimableParameterBackend::setTimeMode(bool speedMode)
{
    if (m_strategy && m_parameter && int(speedMode) != m_parameter->timeMode())
        edit([&] { m_strategy->setTimeMode(speedMode); });
}

void AnimableParameterBackend::setTempoMultiplier(float multiplier)
{
    if (m_strategy && m_parameter && differs(multiplier, tempoMultiplier()))
        edit([&] { m_strategy->setTempoMultiplier(multiplier); });
}

void AnimableParameterBackend::setSpeed(float s)
{
    // The strategy receives the frequency: a speed of 5 is passed on as 0.5.
    if (m_strategy && m_parameter && differs(s, speed()))
        edit([&] { m_strategy->setSpeed(s * 0.1f); });
}

void AnimableParameterBackend::setPhase(float p)
{
    if (m_strategy && m_parameter && differs(p, phase()))
        edit([&] { m_strategy->setPhase(p); });
}

void AnimableParameterBackend::setInvert(bool on)
{
    if (m_strategy && m_parameter && on != invert())
        edit([&] { m_strategy->setInvert(on); });
}

AnimableParameterBlueprint AnimableParameterBackend::blueprint() const
{
    return m_parameter ? m_parameter->blueprint() : AnimableParameterBlueprint();
}

namespace {
// Marks the writes of its scope as not the operator's own.
struct Unrecorded
{
    // A counter instead of a flag lets scopes nest, and the destructor lowers it even when a write
    // throws. It is a plain int, so the scopes belong on one thread.
    explicit Unrecorded(int& depth) : m_depth(depth) { ++m_depth; }
    ~Unrecorded() { --m_depth; }
    int& m_depth;
};
} // namespace

// The setters' closures capture their arguments by reference. A recorder therefore has to run the
// write before it returns and must not store it for a later undo; it should keep blueprints for
// that.
void AnimableParameterBackend::edit(const std::function<void()>& write)
{
    if (m_recorder && m_unrecorded == 0) {
        // A write the recorded edit makes of its own is part of that edit.
        const Unrecorded inside(m_unrecorded);
        m_recorder(write);
    } else {
        write();
    }
}

void AnimableParameterBackend::applyBlueprint(const AnimableParameterBlueprint& b)
{
    if (!m_parameter)
        return;
    // Covers all the setters below, so applying a record, for instance to undo a step, does not
    // itself become a new step.
    const Unrecorded applying(m_unrecorded);
    // The type first: a fixed value is applied only while the type is 0, so
    // after the old type it would be lost.
    setAnimationMode(b.animType);
    // The setters expect shown units, so stored values are converted first. An empty field leaves
    // the parameter's current value in place, and setValue() ignores the value if the active type
    // is not 0 after the switch above.
    if (b.value.has_value())
        setValue(toRangedValue(anyCast<float>(b.value)));
    if (b.min.has_value())
        setLeftValue(toRangedValue(anyCast<float>(b.min)));
    if (b.max.has_value())
        setRightValue(toRangedValue(anyCast<float>(b.max)));
    setTimeMode(b.speedOrTempo == 1);
    setTempoMultiplier(b.tempoMultiplier);
    // The record holds the frequency, the setter takes ten times that: 0.5 goes in as 5 and
    // reaches the strategy as 0.5.
    setSpeed(10.0f * b.frequency);
    setPhase(b.phase);
    setInvert(b.invertAudioInterpolator);
}

// The cast relies on actions() creating nothing but FloatAssignableAction objects; an action of
// another type added there would break it.
void AnimableParameterBackend::triggerAction(int action, float value)
{
    if (m_interface)
        if (auto* a = static_cast<FloatAssignableAction*>(m_interface->action(action)))
            a->triggerValue(value);
}

void AnimableParameterBackend::runAction(int action, float v)
{
    // A bound control plays the parameter live: no undo step per message.
    const Unrecorded bound(m_unrecorded);
    switch (action) {
    // The cast truncates toward zero, so a control value of 2.9 selects type 2.
    case SetAnimationMode: setAnimationMode(int(v)); break;
    case SetValue: setValue(v); break;
    case SetLeftValue: setLeftValue(v); break;
    case SetRightValue: setRightValue(v); break;
    case SetTempoMultiplier: {
        // A value of 7.6 truncates to position 7 and sets x1; position 12 is outside the list and
        // changes nothing.
        const float m = tempoMultiplierAt(int(v));
        if (!std::isnan(m))
            setTempoMultiplier(m);
        break;
    }
    case SetSpeed: setSpeed(v); break;
    default: break;
    }
}

} // namespace OV2
