#include "src/ressource/animableparameterbase.h"

#include "src/core/base/ovcheck.h"
#include "src/ressource/animationhost.h"
#include "src/ressource/interpolator.h"
#include "src/ressource/noiselfo.h"
#include "src/ressource/sawtoothlfo.h"
#include "src/ressource/sinelfo.h"
#include "src/ressource/squarelfo.h"
#include "src/ressource/tempo.h"
#include "src/ressource/trapezoidfixedlfo.h"
#include "src/ressource/trianglelfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/vec4.hpp>

namespace OV2 {

namespace {

bool isLFOType(int mode)
{
    return mode >= 1 && mode <= 7;
}

bool isBandType(int mode)
{
    return mode >= 8 && mode <= 10;
}

// Later, on the GUI thread, also when called there: a continuation never
// runs inside the call that handed the ressource over.
void postToGuiThread(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

// Parameters written quietly and not announced yet (GUI thread).
std::vector<AnimableParameterBase*>& quietWrites()
{
    static std::vector<AnimableParameterBase*> list;
    return list;
}

} // namespace

AnimableParameterBase::AnimableParameterBase(std::string name, int ressourceType, AnyValue value, AnyValue minValue,
                                             AnyValue maxValue)
    : m_value(std::move(value))
    , m_name(std::move(name))
    , m_ressourceType(ressourceType)
    , m_minValue(std::move(minValue))
    , m_maxValue(std::move(maxValue))
{
    connect(&Tempo::instance(), &Tempo::bpmChanged, this, &AnimableParameterBase::onBPMChanged);
}

AnimableParameterBase::~AnimableParameterBase()
{
    m_alive->alive = false;
    if (m_quietWritePending) {
        std::vector<AnimableParameterBase*>& list = quietWrites();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (std::shared_ptr<AnimationHost> host = animationHost()) {
        if (!m_lfo.isNull())
            host->removeRessource(m_lfo);
        if (!m_interpolator.isNull())
            host->removeRessource(m_interpolator);
    }
}

LFO* AnimableParameterBase::makeLFO(int animationType, float frequency, float a, float b)
{
    switch (animationType) {
    case 1: return new SineLFO(frequency, a, b);
    case 2: return new TriangleLFO(frequency, a, b);
    case 3: return new TrapezoidFixedLFO(frequency, a, b);
    case 4: return new SquareLFO(frequency, a, b);
    case 5: return new SawtoothLFO(frequency, a, b, true);
    case 6: return new SawtoothLFO(frequency, a, b, false);
    case 7: return new NoiseLFO(frequency, a, b);
    default: return nullptr;
    }
}

bool AnimableParameterBase::animatedFloatRange(float& left, float& right) const
{
    std::lock_guard<std::mutex> guard(m_rangeMutex);
    if (m_animationMode == 0)
        return false;
    return floatRange(left, right);
}

bool AnimableParameterBase::floatRange(float& left, float& right) const
{
    const float* low = std::any_cast<float>(&m_minValue);
    const float* high = std::any_cast<float>(&m_maxValue);
    if (!low || !high)
        return false;
    left = *low;
    right = *high;
    return true;
}

float AnimableParameterBase::effectiveFrequency() const
{
    return m_timeMode == 1 ? m_frequency : Tempo::instance().secondsToBeats(m_tempoMultiplier);
}

void AnimableParameterBase::storeBound(AnyValue& bound, const AnyValue& value)
{
    {
        std::lock_guard<std::mutex> guard(m_rangeMutex);
        bound = value;
    }
    if (m_ressourceType == 0)
        m_deferredCalls.post([this] { retuneRange(); });
    else
        retuneInterpolator();
}

void AnimableParameterBase::setMinValue(const AnyValue& value)
{
    storeBound(m_minValue, value);
    emit minValueChanged();
}

void AnimableParameterBase::setMaxValue(const AnyValue& value)
{
    storeBound(m_maxValue, value);
    emit maxValueChanged();
}

void AnimableParameterBase::setRange(const AnyValue& minValue, const AnyValue& maxValue)
{
    {
        std::lock_guard<std::mutex> guard(m_rangeMutex);
        m_minValue = minValue;
        m_maxValue = maxValue;
    }
    // A fixed float has no source to retune: nothing is queued or asked of
    // the animation host then.
    if (m_ressourceType != 0)
        retuneInterpolator();
    else if (!m_lfo.isNull() || !m_interpolator.isNull() || isChangingSource())
        m_deferredCalls.post([this] { retuneRange(); });
    emit minValueChanged();
    emit maxValueChanged();
}

bool AnimableParameterBase::writeFloatQuietly(float value, float left, float right)
{
    float* stored = std::any_cast<float>(&m_value);
    float* low = std::any_cast<float>(&m_minValue);
    float* high = std::any_cast<float>(&m_maxValue);
    if (m_ressourceType != 0 || !stored || !low || !high)
        return false;
    *stored = value;
    // Other threads read the range only under the lock and only while the
    // parameter is animated; the mode changes on this thread, under the
    // lock. A fixed parameter's range is written without it then.
    const bool animated = m_animationMode != 0;
    if (animated) {
        std::lock_guard<std::mutex> guard(m_rangeMutex);
        *low = left;
        *high = right;
    } else {
        *low = left;
        *high = right;
    }
    const bool hasSource = !m_lfo.isNull() || !m_interpolator.isNull() || isChangingSource();
    if (hasSource)
        m_deferredCalls.post([this] { retuneRange(); });
    // Followers of an animated range (a curve's box) hear of it as well.
    if (!m_quietWritePending && (isWatched() || animated || hasSource)) {
        std::vector<AnimableParameterBase*>& list = quietWrites();
        if (list.empty())
            postToGuiThread([] { announceQuietWrites(); });
        m_quietWritePending = true;
        list.push_back(this);
    }
    return true;
}

void AnimableParameterBase::announceQuietWrites()
{
    // A slot may write quietly again (that write waits for the next call)
    // or delete a parameter still to announce.
    std::vector<AnimableParameterBase*>& pending = quietWrites();
    std::vector<QPointer<AnimableParameterBase>> list(pending.begin(), pending.end());
    for (AnimableParameterBase* p : pending)
        p->m_quietWritePending = false;
    pending.clear();
    for (const QPointer<AnimableParameterBase>& p : list) {
        if (p)
            emit p->valueChanged();
        if (p)
            emit p->minValueChanged();
        if (p)
            emit p->maxValueChanged();
    }
}

void AnimableParameterBase::setMinValueIfReady(const AnyValue& value)
{
    if (m_ready)
        setMinValue(value);
}

void AnimableParameterBase::setMaxValueIfReady(const AnyValue& value)
{
    if (m_ready)
        setMaxValue(value);
}

void AnimableParameterBase::setPhase(float phase)
{
    // Timing means nothing to a value that cannot be animated, nor a number
    // that is not finite to any animation.
    if (!isAnimatable() || !std::isfinite(phase))
        return;
    m_phase = phase;
    m_deferredCalls.post([this, phase] {
        if (!m_lfo.isNull())
            if (std::shared_ptr<AnimationHost> host = animationHost())
                host->setLFOPhaseOffset(m_lfo, phase);
    });
    emit phaseChanged();
}

bool AnimableParameterBase::storeRate(float& stored, float value)
{
    // A number that is not finite could drive no animation: refused.
    if (!std::isfinite(value) || !isAnimatable())
        return false;
    stored = value;
    m_deferredCalls.post([this] { retuneFrequency(); });
    return true;
}

void AnimableParameterBase::setFrequency(float frequency)
{
    if (storeRate(m_frequency, frequency))
        emit frequencyChanged();
}

void AnimableParameterBase::setTempoMultiplier(float multiplier)
{
    if (storeRate(m_tempoMultiplier, multiplier))
        emit tempoMultiplierChanged();
}

void AnimableParameterBase::setTimeMode(int mode)
{
    if (!isAnimatable())
        return;
    m_timeMode = mode;
    // The stored value of the new mode reaches the LFO, with its signal.
    if (mode == 1)
        setFrequency(m_frequency);
    else
        setTempoMultiplier(m_tempoMultiplier);
    emit timeModeChanged();
}

void AnimableParameterBase::setInvert(bool invert)
{
    m_invert = invert;
    m_interpolatorCalls.post([this] { retuneInterpolator(); });
    emit invertChanged();
}

void AnimableParameterBase::setInterSetPhaseStep(float cycles)
{
    // A number that is not finite could drive no animation: refused.
    if (!std::isfinite(cycles))
        return;
    m_interSetPhaseStep = cycles;
    m_deferredCalls.post([this, cycles] {
        if (!m_lfo.isNull())
            if (std::shared_ptr<AnimationHost> host = animationHost())
                host->setLFOInterSetPhase(m_lfo, cycles);
    });
}

void AnimableParameterBase::onBPMChanged(int)
{
    // The stored multiplier again, as setTempoMultiplier would, with its
    // signal for every parameter that takes timing. Every parameter hears
    // every tempo change, so the retune is posted only where an LFO runs in
    // tempo mode: the posted call would find nothing to do for the others,
    // and an LFO still on its way takes the tempo on arrival.
    if (!isAnimatable())
        return;
    if (m_timeMode == 0 && !m_lfo.isNull())
        m_deferredCalls.post([this] { retuneFrequency(); });
    emit tempoMultiplierChanged();
}

void AnimableParameterBase::retuneFrequency()
{
    if (m_lfo.isNull())
        return;
    if (std::shared_ptr<AnimationHost> host = animationHost())
        host->setLFOFrequency(m_lfo, effectiveFrequency());
}

void AnimableParameterBase::retuneRange()
{
    std::shared_ptr<AnimationHost> host = animationHost();
    if (!host)
        return;
    float left = 0.0f;
    float right = 0.0f;
    const bool isFloat = m_ressourceType == 0 && floatRange(left, right);
    // A float animated by an LFO sweeps the LFO's own range; a colour's LFO
    // always runs 0..1 and the interpolator carries the ends.
    if (!m_lfo.isNull() && isFloat)
        host->setLFORange(m_lfo, left, right);
    retuneInterpolator();
}

void AnimableParameterBase::retuneInterpolator()
{
    if (m_interpolator.isNull())
        return;
    if (std::shared_ptr<AnimationHost> host = animationHost())
        host->setInterpolator(m_interpolator, m_minValue, m_maxValue, invertsInterpolator());
}

bool AnimableParameterBase::invertsInterpolator() const
{
    // The flag turns an audio band upside down; an LFO's colour sweep is
    // never inverted, whatever the flag kept from an earlier band.
    return m_invert && isBandType(m_animationMode);
}

AnimableParameterBlueprint AnimableParameterBase::blueprint() const
{
    AnimableParameterBlueprint b;
    b.valueType = m_ressourceType;
    b.value = m_value;
    b.min = m_minValue;
    b.max = m_maxValue;
    b.frequency = m_frequency;
    b.tempoMultiplier = m_tempoMultiplier;
    b.phase = m_phase;
    b.animType = m_requestedMode;
    b.speedOrTempo = m_timeMode;
    b.invertAudioInterpolator = m_invert;
    b.interSetPhaseFactor = m_interSetPhaseStep;
    return b;
}

void AnimableParameterBase::setAnimationMode(int mode, std::function<void()> done)
{
    if (mode < 0 || mode >= AnimationTypeCount) {
        ov_verify(false, QStringLiteral("AnimableParameterBase::setAnimationMode Anim type not handled yet: %1").arg(mode));
        return;
    }
    const bool asked = mode != m_requestedMode;
    m_requestedMode = mode;
    // The switch runs now unless a ressource is on its way; a switch that
    // waits tells its listeners of the mode asked for now, and of the mode
    // in force again when it runs.
    const bool waits = isChangingSource();
    // A copyable call: the queue holds std::function.
    auto shared = std::make_shared<std::function<void()>>(std::move(done));
    m_deferredCalls.post([this, mode, shared] { switchSource(mode, std::move(*shared)); });
    if (asked && waits)
        emit animationModeChanged();
}

std::function<void(RessourceID)> AnimableParameterBase::backOnGuiThread(std::function<void(RessourceID)> fn)
{
    std::shared_ptr<Alive> alive = m_alive;
    return [alive, fn = std::move(fn)](RessourceID id) {
        postToGuiThread([alive, fn, id] {
            if (alive->alive) {
                fn(id);
                return;
            }
            // The parameter went while its ressource was on the way: nobody
            // would ever remove it.
            if (!id.isNull())
                if (std::shared_ptr<AnimationHost> host = animationHost())
                    host->removeRessource(id);
        });
    };
}

void AnimableParameterBase::releaseSource(AnimationHost& host, int nextMode)
{
    ov_assert(!isChangingSource(), QStringLiteral("AnimableParameterBase::releaseSource m_residBeingChanged"));
    const bool keepLFO = isLFOType(nextMode) && nextMode == m_lfoShape && !m_lfo.isNull();
    if (!m_lfo.isNull() && !keepLFO) {
        // Its clients (the owner's outputs, the interpolator's input) are
        // detached when it goes.
        host.removeRessource(m_lfo);
        m_lfo = RessourceID();
        m_lfoShape = 0;
    }
    if (!m_band.isNull()) {
        host.setInterpolatorSource(m_interpolator, RessourceID());
        m_band = RessourceID();
    }
    // Outputs of a float that listened to the interpolator (a band) leave
    // it before they are bound to the new source.
    if (m_ressourceType == 0 && !m_interpolator.isNull() && m_ressource == m_interpolator)
        host.detachClients(m_interpolator);
    m_ressource = RessourceID();
}

void AnimableParameterBase::switchSource(int mode, std::function<void()> done)
{
    std::shared_ptr<AnimationHost> host = animationHost();
    if (host)
        releaseSource(*host, mode);
    const bool changed = mode != m_animationMode;
    {
        std::lock_guard<std::mutex> guard(m_rangeMutex);
        m_animationMode = mode;
    }
    if (changed)
        emit animationModeChanged();

    if (mode == 0) {
        m_ressource = RessourceID();
        pushValue(m_value);
        if (done)
            done();
        return;
    }
    if (!host || !isAnimatable()) {
        if (done)
            done();
        return;
    }
    if (isBandType(mode)) {
        const RessourceID band = audioBandRessource(mode - 8);
        if (band.isNull()) {
            qWarning().noquote() << "AnimableParameterBase::setAnimationMode No audio input: nothing is bound to"
                                 << QString::fromStdString(m_name);
            if (done)
                done();
            return;
        }
        m_band = band;
        ensureInterpolator(*host, [this, done = std::move(done)]() mutable { finishAnimated(std::move(done)); });
        return;
    }
    if (!m_lfo.isNull()) {
        // The same shape again: nothing to make.
        finishAnimated(std::move(done));
        return;
    }
    float left = 0.0f;
    float right = 1.0f;
    if (m_ressourceType == 0 && !floatRange(left, right)) {
        // A damaged record: the parameter stays unbound.
        ov_verify(false, QStringLiteral("AnimableParameterBase::setAnimationMode Range of %1 is not a float")
                             .arg(QString::fromStdString(m_name)));
        if (done)
            done();
        return;
    }
    LFO* lfo = makeLFO(mode, effectiveFrequency(), left, right);
    lfo->setInterSetPhaseStep(m_interSetPhaseStep);
    m_lfoBeingAdded = true;
    host->addRessource(lfo, backOnGuiThread([this, mode, done = std::move(done)](RessourceID id) mutable {
        onLFOAdded(id, mode, std::move(done));
    }));
}

void AnimableParameterBase::onLFOAdded(RessourceID id, int shape, std::function<void()> done)
{
    m_lfoBeingAdded = false;
    m_lfo = id;
    m_lfoShape = id.isNull() ? 0 : shape;
    std::shared_ptr<AnimationHost> host = animationHost();
    if (!id.isNull() && host) {
        // Settings changed while the LFO was on its way reach it now.
        host->setLFOPhaseOffset(id, m_phase);
        host->setLFOFrequency(id, effectiveFrequency());
        retuneRange();
    }
    if (id.isNull() || !host) {
        if (done)
            done();
        m_deferredCalls.flush();
        return;
    }
    if (m_ressourceType == 1)
        ensureInterpolator(*host, [this, done = std::move(done)]() mutable { finishAnimated(std::move(done)); });
    else
        finishAnimated(std::move(done));
    m_deferredCalls.flush();
}

void AnimableParameterBase::ensureInterpolator(AnimationHost& host, std::function<void()> then)
{
    if (!m_interpolator.isNull()) {
        then();
        return;
    }
    InterpolatorBase* interpolator = nullptr;
    try {
        if (m_ressourceType == 1)
            interpolator = new ColorInterpolator(anyCast<glm::vec4>(m_minValue), anyCast<glm::vec4>(m_maxValue));
        else
            interpolator = new RangeFloatInterpolator(anyCast<float>(m_minValue), anyCast<float>(m_maxValue));
    } catch (const std::bad_any_cast&) {
        ov_verify(false, QStringLiteral("AnimableParameterBase::setAnimationMode Range of %1 does not match its type")
                             .arg(QString::fromStdString(m_name)));
        then();
        return;
    }
    interpolator->setInverted(invertsInterpolator());
    m_interpolatorBeingAdded = true;
    host.addRessource(interpolator, backOnGuiThread([this, then = std::move(then)](RessourceID id) {
        m_interpolatorBeingAdded = false;
        m_interpolator = id;
        if (!id.isNull())
            retuneRange();
        then();
        m_interpolatorCalls.flush();
        m_deferredCalls.flush();
    }));
}

void AnimableParameterBase::finishAnimated(std::function<void()> done)
{
    std::shared_ptr<AnimationHost> host = animationHost();
    const RessourceID source = !m_band.isNull() ? m_band : m_lfo;
    const bool throughInterpolator = m_ressourceType == 1 || !m_band.isNull();
    if (throughInterpolator) {
        // The invert flag holds for a band only: the new source decides.
        if (host && !m_interpolator.isNull()) {
            retuneInterpolator();
            host->setInterpolatorSource(m_interpolator, source);
        }
        m_ressource = m_interpolator;
    } else {
        m_ressource = m_lfo;
    }
    if (!m_ressource.isNull())
        pushRessource(m_ressource);
    if (done)
        done();
}

} // namespace OV2
