/*
 * Runs audio blocks through two cascaded filters into a ring and turns the ring's peak into an
 * envelope that rises at once and falls in steps. process() has no effect until initFilters() has
 * run, and releaseFilters() brings the band back to silence. One mutex guards settings, filters
 * and ring, while the published envelope and the identifier sit in atomics that can be read
 * without it. Signals are emitted after that mutex is released, so a directly connected slot may
 * call the getters.
 */
#include "app/sequences/audioanalysisband.h"

#include "src/core/glmanager.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <utility>

namespace OV2 {

// The registration answers on the render thread, possibly after the
// band's reader stopped waiting: the waiting state, which keeps the
// identifier and what is to follow it, outlives both.
struct AudioAnalysisBand::Registration
{
    std::mutex mutex;
    std::condition_variable done;
    bool arrived = false;
    std::atomic<RessourceID> id{RessourceID()};
    // A single slot: a second whenRegistered() before the arrival replaces the first callback,
    // which is then not called.
    std::function<void(RessourceID)> then;
};

AudioAnalysisBand::AudioAnalysisBand(float lowHz, float highHz, float* scratch, const std::atomic<float>* globalGain,
                                     GLManager* manager, QObject* parent)
    : QObject(parent)
    , m_lowFrequency(lowHz)
    , m_highFrequency(highHz)
    , m_registration(std::make_shared<Registration>())
    , m_scratch(scratch)
    , m_globalGain(globalGain)
    , m_manager(manager)
{
    // Without a manager no answer will come, so the state is marked arrived with a null identifier
    // and ressourceId() returns at once instead of waiting out its 10 s.
    if (!m_manager) {
        m_registration->arrived = true;
        return;
    }
    // The render side may still be starting (its context is being made):
    // the band is registered when it runs its tasks, and nothing here
    // waits for it. What follows the identifier runs as it arrives, under
    // the registration's lock, so a reader that waited sees it done.
    auto registration = m_registration;
    m_manager->addRessource(
        [registration](RessourceID id) {
            std::lock_guard<std::mutex> guard(registration->mutex);
            registration->id.store(id);
            // The slot is emptied as the callback is taken out. It runs with this non-recursive
            // mutex held, so it must not call ressourceId() or whenRegistered() on the same band,
            // which would lock it again.
            if (registration->then)
                std::exchange(registration->then, {})(id);
            registration->arrived = true;
            registration->done.notify_all();
        },
        this, false);
}

RessourceID AudioAnalysisBand::ressourceId() const
{
    Registration& registration = *m_registration;
    std::unique_lock<std::mutex> lock(registration.mutex);
    // The predicate is tested at each wake-up, so a spurious one does not end the wait. After a
    // timeout the identifier is normally still null, so callers must test isNull().
    if (!registration.arrived &&
        !registration.done.wait_for(lock, std::chrono::seconds(10), [&] { return registration.arrived; }))
        qWarning().noquote() << "AudioAnalysisBand : the ressource registration did not answer within 10 s";
    return registration.id.load();
}

void AudioAnalysisBand::whenRegistered(std::function<void(RessourceID)> then)
{
    std::unique_lock<std::mutex> lock(m_registration->mutex);
    if (!m_registration->arrived) {
        m_registration->then = std::move(then);
        return;
    }
    const RessourceID id = m_registration->id.load();
    // Unlocked first, so a callback run from here may use the band's registration methods, unlike
    // one run on arrival.
    lock.unlock();
    then(id);
}

AudioAnalysisBand::~AudioAnalysisBand()
{
    // The lookup waits for a pending registration, so destruction can block for up to 10 s; with a
    // null identifier the removal is skipped.
    if (m_manager && !ressourceId().isNull())
        m_manager->removeRessource(ressourceId());
    bool released = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_lowPass && m_highPass) {
            m_lowPass.reset();
            m_highPass.reset();
            m_ring.reset();
            m_enveloppe = 0.0f;
            // Stored directly rather than through publish(), which would send a value to the
            // ressource removed above.
            m_published.store(0.0f);
            released = true;
        }
    }
    if (released)
        emit enveloppeChanged(0.0f);
}

float AudioAnalysisBand::clampCutoff(float hz, int rate)
{
    // The margin is 22050 - 21850 = 200 Hz, so the highest cutoff is 7800 Hz at a rate of 16000
    // Hz, while at 48000 Hz MaxCutoff still caps it. The outer max keeps the upper bound from
    // falling under MinCutoff at very low rates, since std::clamp needs ordered bounds.
    const float nyquistMargin = 22050.0f - MaxCutoff;
    const float highest = std::max(MinCutoff, std::min(MaxCutoff, float(rate) / 2.0f - nyquistMargin));
    if (std::isnan(hz))
        return MinCutoff;
    return std::clamp(hz, MinCutoff, highest);
}

float AudioAnalysisBand::lowFrequency() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_lowFrequency;
}

float AudioAnalysisBand::highFrequency() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_highFrequency;
}

float AudioAnalysisBand::gain() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_gain;
}

bool AudioAnalysisBand::isRunning() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_lowPass && m_highPass && m_ring;
}

void AudioAnalysisBand::setGain(float gain)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // A NaN gain would spoil the level computed in process(). An unchanged value returns
        // without a signal, which ends a loop between the band and a control that follows it.
        if (std::isnan(gain) || gain == m_gain)
            return;
        m_gain = gain;
    }
    emit gainChanged(gain);
}

void AudioAnalysisBand::setLowFrequency(float lowFreq_hz)
{
    float stored = 0.0f;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (std::isnan(lowFreq_hz) || lowFreq_hz == m_lowFrequency)
            return;
        // The value is kept as asked and only the filter gets the clamped one: after 5 Hz,
        // lowFrequency() and the written XML say 5 while the high-pass is tuned to 20.
        m_lowFrequency = lowFreq_hz;
        stored = m_lowFrequency;
        if (m_highPass && !m_highPass->reinit(clampCutoff(lowFreq_hz, m_rate)))
            qWarning().noquote() << "AudioAnalysis : Failed to reinitialize highpass filter.";
    }
    emit lowFrequencyChanged(stored);
}

void AudioAnalysisBand::setHighFrequency(float highFreq_hz)
{
    float stored = 0.0f;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (std::isnan(highFreq_hz) || highFreq_hz == m_highFrequency)
            return;
        m_highFrequency = highFreq_hz;
        stored = m_highFrequency;
        if (m_lowPass && !m_lowPass->reinit(clampCutoff(highFreq_hz, m_rate)))
            qWarning().noquote() << "AudioAnalysis : Failed to reinitialize lowpass filter.";
    }
    emit highFrequencyChanged(stored);
}

void AudioAnalysisBand::initFilters()
{
    // Made outside the lock, swapped in under it: process() never waits for
    // an allocation.
    auto lowPass = std::make_unique<AudioBiquadFilter>();
    auto highPass = std::make_unique<AudioBiquadFilter>();
    auto ring = std::make_unique<std::array<float, RingSize>>();
    ring->fill(0.0f);
    // Declared after the three pointers, the guard is destroyed before them: the old filters and
    // ring, swapped into the locals, are freed once the mutex is released.
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!lowPass->init(AudioBiquadFilter::Type::LowPass, clampCutoff(m_highFrequency, m_rate), m_rate))
        qWarning().noquote() << "AudioAnalysis : Failed to initialize lowpass filter.";
    if (!highPass->init(AudioBiquadFilter::Type::HighPass, clampCutoff(m_lowFrequency, m_rate), m_rate))
        qWarning().noquote() << "AudioAnalysis : Failed to initialize highpass filter.";
    m_lowPass.swap(lowPass);
    m_highPass.swap(highPass);
    m_ring.swap(ring);
    m_writeIndex = 0;
}

void AudioAnalysisBand::setSampleRate(int rate)
{
    if (rate <= 0)
        return;
    std::lock_guard<std::mutex> guard(m_mutex);
    if (rate == m_rate)
        return;
    m_rate = rate;
    // New coefficients only: nothing is allocated under the lock.
    if (m_lowPass && !m_lowPass->init(AudioBiquadFilter::Type::LowPass, clampCutoff(m_highFrequency, rate), rate))
        qWarning().noquote() << "AudioAnalysis : Failed to reinitialize lowpass filter.";
    if (m_highPass && !m_highPass->init(AudioBiquadFilter::Type::HighPass, clampCutoff(m_lowFrequency, rate), rate))
        qWarning().noquote() << "AudioAnalysis : Failed to reinitialize highpass filter.";
}

int AudioAnalysisBand::sampleRate() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_rate;
}

void AudioAnalysisBand::releaseFilters()
{
    std::unique_ptr<AudioBiquadFilter> lowPass;
    std::unique_ptr<AudioBiquadFilter> highPass;
    std::unique_ptr<std::array<float, RingSize>> ring;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_lowPass || !m_highPass)
            return;
        lowPass.swap(m_lowPass);
        highPass.swap(m_highPass);
        ring.swap(m_ring);
        m_enveloppe = 0.0f;
        // Published under the lock: a process() already running has finished, and a later one
        // finds no filters, so zero stays the last value until initFilters().
        publish(0.0f);
    }
    emit enveloppeChanged(0.0f);
}

void AudioAnalysisBand::publish(float value)
{
    m_published.store(value, std::memory_order_relaxed);
    // Read without waiting (this runs on the audio thread): a band not yet
    // registered has nobody following it.
    const RessourceID id = m_registration->id.load();
    if (m_manager && !id.isNull())
        m_manager->setRessourceValue(id, AnyValue(value));
}

void AudioAnalysisBand::process(const float* samples, int count, bool update)
{
    float envelope = 0.0f;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_lowPass || !m_highPass || !m_ring || !m_scratch)
            return;
        const int n = std::clamp(count, 0, RingSize);
        m_lowPass->process(samples, m_scratch, n);
        // Filtered in place, so the ring receives what passed both filters. The mutex is per band
        // but the scratch is shared, so bands using the same scratch must be processed one after
        // another.
        m_highPass->process(m_scratch, m_scratch, n);
        float* ring = m_ring->data();
        // Split at the ring's end: at index 1800 with 512 samples, 248 go to the end, 264 to the
        // start, and the next index is 264.
        const int first = std::min(n, RingSize - m_writeIndex);
        std::copy(m_scratch, m_scratch + first, ring + m_writeIndex);
        std::copy(m_scratch + first, m_scratch + n, ring);
        m_writeIndex = (m_writeIndex + n) % RingSize;
        if (!update)
            return;
        // The whole ring is scanned, so the write position does not matter, and a single spike
        // counts until newer samples overwrite it, 2048 samples later or about 46 ms at 44100 Hz.
        float peak = 0.0f;
        for (int i = 0; i < RingSize; ++i)
            peak = std::max(peak, std::fabs(ring[i]));
        const float global = m_globalGain ? m_globalGain->load(std::memory_order_relaxed) : 1.0f;
        const float level = std::min(peak * global * m_gain, 1.0f);
        // A higher level is taken at once; a lower one is approached by at most 1/18 per update,
        // so 0.80 with a level of 0.30 becomes about 0.74.
        if (level > m_enveloppe)
            m_enveloppe = level;
        else
            m_enveloppe = std::max(level, std::max(m_enveloppe - DecayPerUpdate, 0.0f));
        envelope = m_enveloppe;
        publish(envelope);
    }
    emit enveloppeChanged(envelope);
}

void AudioAnalysisBand::readXml(QXmlGet& reader, const QString& name)
{
    if (!reader.findAndDescend(name))
        throw std::runtime_error("failed to find");
    // The _f entry is preferred; the integer gain counts in steps of 0.02, so 50 gives 1.0. With
    // neither present the band keeps its value. Going through the setters also retunes existing
    // filters and emits the change signals.
    if (reader.find(QStringLiteral("gain_f")))
        setGain(float(reader.getDouble(0.0)));
    else if (reader.find(QStringLiteral("gain")))
        setGain(float(reader.getInt(0)) * 0.02f);
    if (reader.find(QStringLiteral("lower_f")))
        setLowFrequency(float(reader.getDouble(0.0)));
    else if (reader.find(QStringLiteral("lower")))
        setLowFrequency(float(reader.getInt(0)));
    if (reader.find(QStringLiteral("upper_f")))
        setHighFrequency(float(reader.getDouble(0.0)));
    else if (reader.find(QStringLiteral("upper")))
        setHighFrequency(float(reader.getInt(0)));
    reader.rise();
}

void AudioAnalysisBand::writeXml(QXmlPut& put, const QString& name) const
{
    put.descend(name);
    put.putDouble(QStringLiteral("gain_f"), double(gain()));
    put.putDouble(QStringLiteral("lower_f"), double(lowFrequency()));
    put.putDouble(QStringLiteral("upper_f"), double(highFrequency()));
    put.rise();
}

} // namespace OV2
