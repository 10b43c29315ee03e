#pragma once

// One frequency band of the analysed audio: a Butterworth high-pass at the
// lower edge and low-pass at the upper edge, a peak envelope over the last
// 2048 filtered samples, published as a float ressource that animable
// parameters follow. process() runs on the audio thread, allocates nothing
// and takes only the band's own mutex, which the other callers hold briefly.

#include "app/sequences/audiobiquadfilter.h"
#include "src/core/base/ids.h"
#include "src/ressource/typedressource.h"

#include <QObject>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QXmlGet;
class QXmlPut;

namespace OV2 {

class GLManager;

class AudioAnalysisBand : public QObject, public TypedRessource<RessourceType::FLOAT>
{
    Q_OBJECT
    Q_PROPERTY(float lowFrequency READ lowFrequency WRITE setLowFrequency NOTIFY lowFrequencyChanged)
    Q_PROPERTY(float highFrequency READ highFrequency WRITE setHighFrequency NOTIFY highFrequencyChanged)
    Q_PROPERTY(float gain READ gain WRITE setGain NOTIFY gainChanged)
    Q_PROPERTY(float enveloppe READ enveloppe NOTIFY enveloppeChanged)

public:
    static constexpr int RingSize = 2048;
    static constexpr float MinCutoff = 20.0f;
    static constexpr float MaxCutoff = 21850.0f;
    static constexpr float DecayPerUpdate = 0.05555555f; // 1/18

    // scratch: 2048 floats owned by the analysis, shared by its bands.
    // globalGain: the analysis's gain, read at every update. manager: where
    // the band registers its ressource (null: the band is not published).
    AudioAnalysisBand(float lowHz, float highHz, float* scratch, const std::atomic<float>* globalGain,
                      GLManager* manager, QObject* parent = nullptr);
    ~AudioAnalysisBand() override;

    float lowFrequency() const;
    float highFrequency() const;
    float gain() const;
    float enveloppe() const { return m_published.load(std::memory_order_relaxed); }
    // The band's identifier among the render side's ressources, once the
    // render side registered it (waited for, up to 10 s; null without a
    // manager).
    RessourceID ressourceId() const;
    // Calls then with the identifier as soon as the band is registered: at
    // once if it is, else on the render thread as the registration arrives
    // (then must be quick and safe there). One at a time.
    void whenRegistered(std::function<void(RessourceID)> then);
    bool isRunning() const;

    AnyValue value() const override { return AnyValue(enveloppe()); }

    // The filters run at the rate of the analysed input (44100 Hz until
    // told); a new rate re-initialises running filters at once.
    void initFilters();
    void setSampleRate(int rate);
    int sampleRate() const;
    void releaseFilters();
    // count is at most 2048; the envelope is recomputed when update is set.
    void process(const float* samples, int count, bool update);
    // Reads the element named `name` below the cursor's parent (it must be
    // there) and rises back.
    void readXml(QXmlGet& reader, const QString& name);
    // The element readXml reads, named `name`.
    void writeXml(QXmlPut& put, const QString& name) const;

    // Within [MinCutoff, MaxCutoff] and below the rate's Nyquist frequency
    // by the same margin as MaxCutoff is below 22050 Hz.
    static float clampCutoff(float hz, int rate = 44100);

public slots:
    void setGain(float gain);
    void setLowFrequency(float lowFreq_hz);
    void setHighFrequency(float highFreq_hz);

signals:
    void lowFrequencyChanged(float);
    void highFrequencyChanged(float);
    void gainChanged(float);
    void enveloppeChanged(float);

private:
    void publish(float value);

    float m_gain = 1.0f;
    float m_lowFrequency = 20.0f;
    float m_highFrequency = 300.0f;
    float m_enveloppe = 0.0f;
    int m_rate = 44100;
    std::atomic<float> m_published{0.0f};
    struct Registration;
    std::shared_ptr<Registration> m_registration;
    std::unique_ptr<AudioBiquadFilter> m_lowPass;
    std::unique_ptr<AudioBiquadFilter> m_highPass;
    std::unique_ptr<std::array<float, RingSize>> m_ring;
    int m_writeIndex = 0;
    float* m_scratch = nullptr;
    const std::atomic<float>* m_globalGain = nullptr;
    GLManager* m_manager = nullptr;
    mutable std::mutex m_mutex;
};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::AudioAnalysisBand*)
