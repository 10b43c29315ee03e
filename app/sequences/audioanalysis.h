#pragma once

// The analysis of one audio input (a capture device or the engine's own
// output): three bands whose envelopes drive animated parameters, and a
// power spectrum while its settings dialog is open. The controller and its
// private object belong to one owner thread (the GUI thread); calls from
// other threads are handed to it. Frames arrive on the audio threads
// through processFrames, which holds the feed lock: the owner thread takes
// that lock only to swap the analyser in or out, and destroys an analyser
// only once no feed can reach it.

#include "src/core/base/singletoncontroller.h"
#include "app/sharedconstants.h"
#include "src/core/base/ids.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

class QXmlGet;
class QXmlPut;

namespace OV2 {

class AssignableInterfaceBase;
class AudioAnalysisBand;
class AudioAnalysisPowerSpectrum;
class AudioBackend;
class AudioStream;
class GLManager;

struct AudioInputDevice
{
    enum Type { NoInput = 0, CaptureDevice = 1, EngineOutput = 2 };
    static QString invalidName() { return QStringLiteral("/invalidInputDeviceName"); }

    QString name = invalidName();
    int type = NoInput;

    bool isValid() const { return name != invalidName() && type != NoInput; }
    bool operator==(const AudioInputDevice& o) const { return name == o.name && type == o.type; }
    bool operator!=(const AudioInputDevice& o) const { return !(*this == o); }
    QVariant toVariant() const;
    static AudioInputDevice fromVariant(const QVariant& value);
};

class AudioAnalysisPrivate : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxFrames = 2048;
    static constexpr int UpdatePeriod = 2048;
    // The rate capture devices are asked for; one that does not take it
    // runs at its own.
    static constexpr int PreferredRate = 44100;
    static QString engineOutputName() { return QStringLiteral("Orvane Timeline & Sequences Audio"); }

    // backend: where capture devices are listed and opened (null: none).
    AudioAnalysisPrivate(GLManager* manager, AudioBackend* backend, QObject* parent = nullptr);
    // The backend is asked for on the listing's thread, so that a backend
    // still being made (the engine's) does not hold the owner thread.
    using BackendSource = std::function<AudioBackend*()>;
    AudioAnalysisPrivate(GLManager* manager, BackendSource backend, QObject* parent = nullptr);
    ~AudioAnalysisPrivate() override;

    AudioAnalysisBand* low() const { return m_bands[0].get(); }
    AudioAnalysisBand* mid() const { return m_bands[1].get(); }
    AudioAnalysisBand* high() const { return m_bands[2].get(); }
    AudioAnalysisBand* band(int i) const { return m_bands[std::size_t(i)].get(); }

    float globalGain() const { return m_globalGain.load(); }
    void setGlobalGain(float gain);
    bool isActivated() const { return m_activated.load(); }
    void setActivated(bool activated);
    bool isSpectrumAnalysisEnabled() const { return m_spectrumEnabled.load(); }
    void setSpectrumAnalysisEnabled(bool enabled);
    bool hasSpectrumAnalyser() const;
    float spectrumPower(uint index) const;

    // The capture devices are listed on a thread of their own, started by
    // the constructor (the sound servers answer in tens of milliseconds);
    // the list, and the current device chosen from it, are taken on the
    // owner thread when the listing ends, or at once by the first call that
    // needs them, which waits for the listing's end.
    const std::vector<AudioInputDevice>& inputDevices();
    AudioInputDevice currentInputDevice();
    // The current device's type as it stands, without waiting for a listing
    // under way (no input until the list is taken).
    int currentInputType() const { return m_current.type; }
    void setCurrentInputDevice(const AudioInputDevice& device);
    void updateInputDevices();
    // Whether the devices listed at the start are in the list.
    bool isListingTaken() const { return !m_listing.valid(); }
    bool isCapturing() const { return m_capture != nullptr; }
    // The rate of the analysed input: the capture device's, or the engine's
    // when the analysis listens to it. Band edges and spectrum bins are in
    // Hz at this rate.
    int sampleRate() const { return m_rate.load(); }
    // The rate of the frames fed from now on (an export feeds its own).
    void setInputRate(int rate);

    // Any thread.
    void processFrames(const float* frames, int count);
    void resetBandLimits();

signals:
    void activatedChanged(bool);
    void availableInputDevicesChanged();
    void currentInputDeviceChanged();
    void globalGainChanged(float gain);
    void powerSpectrumChanged();
    void spectrumAnalysisToggled(bool enabled);

private:
    void startCaptureDevice();
    void stopCaptureDevice();
    // Logs why the input did not open, and tells the user once per device
    // and reason.
    void reportCaptureFailure(const QString& reason);
    void createAnalyser();
    std::unique_ptr<AudioAnalysisPowerSpectrum> takeAnalyser();

    std::array<float, MaxFrames> m_scratch{};
    std::atomic<float> m_globalGain{1.0f};
    std::array<std::unique_ptr<AudioAnalysisBand>, 3> m_bands;
    // The feed lock: guards the analyser handle and the update countdown.
    mutable std::mutex m_feedMutex;
    std::unique_ptr<AudioAnalysisPowerSpectrum> m_analyser;
    int m_updateCountdown = UpdatePeriod;
    std::atomic<bool> m_activated{false};
    std::atomic<bool> m_spectrumEnabled{false};
    std::unique_ptr<AudioStream> m_capture;
    std::atomic<int> m_rate{PreferredRate};
    QString m_lastFailure;
    // Takes the names the start's listing found, once: the list, then the
    // first device as the current one when none is chosen yet.
    void takeListing();
    void applyDeviceNames(const QStringList& names);
    std::future<QStringList> m_listing;
    AudioInputDevice m_current;
    std::vector<AudioInputDevice> m_devices;
    AudioBackend* m_backend = nullptr;
};

class AudioAnalysis : public SingletonController<AudioAnalysis>
{
    Q_OBJECT
    Q_PROPERTY(bool activated READ isActivated WRITE setActivated NOTIFY activatedChanged)
    Q_PROPERTY(float globalGain READ globalGain WRITE setGlobalGain NOTIFY globalGainChanged)
    Q_PROPERTY(bool spectrumAnalysisEnabled READ isSpectrumAnalysisEnabled NOTIFY spectrumAnalysisToggled)
    Q_PROPERTY(QVariantList availableInputDevices READ availableInputDevices NOTIFY availableInputDevicesChanged)
    Q_PROPERTY(QVariant currentInputDevice READ currentInputDeviceVariant WRITE setCurrentInputDevice NOTIFY
                   currentInputDeviceChanged)
    Q_PROPERTY(QVariant lowFrequencyBand READ lowFrequencyBand CONSTANT)
    Q_PROPERTY(QVariant midFrequencyBand READ midFrequencyBand CONSTANT)
    Q_PROPERTY(QVariant highFrequencyBand READ highFrequencyBand CONSTANT)
    Q_PROPERTY(OV2::AssignableInterfaceBase* assignableInterface READ assignableInterface CONSTANT)

public:
    // manager: where the bands register their ressources (null: bands are
    // not published). backend: the capture devices (the audio engine's when
    // null and the engine exists).
    explicit AudioAnalysis(GLManager* manager = nullptr, AudioBackend* backend = nullptr);
    ~AudioAnalysis() override;

    bool isActivated() const;
    float globalGain() const;
    bool isSpectrumAnalysisEnabled() const;
    QVariantList availableInputDevices() const;
    QVariant currentInputDeviceVariant() const;
    AudioInputDevice currentInputDevice() const;
    QVariant lowFrequencyBand() const;
    QVariant midFrequencyBand() const;
    QVariant highFrequencyBand() const;
    AssignableInterfaceBase* assignableInterface() const;
    AudioAnalysisPrivate* privateObject() const { return m_private.get(); }
    // The analysed input's rate (AudioAnalysisPrivate::sampleRate()).
    int sampleRate() const { return m_private->sampleRate(); }

    RessourceID lowBandRessourceId() const;
    RessourceID midBandRessourceId() const;
    RessourceID highBandRessourceId() const;
    void setLowBandGain(float gain);
    void setMidBandGain(float gain);
    void setHighBandGain(float gain);
    // Any thread; on the owner thread, once the capture devices' listing
    // under way has ended (other threads read the device known so far).
    bool isEngineOutputInput() const;
    void feedAudio(const float* frames, int count);
    void reset();
    void readXml(QXmlGet& reader);
    // The "audioAnalysis" element readXml reads.
    void writeXml(QXmlPut& put) const;
    // The window the settings dialog belongs to (the main window).
    void setDialogParent(QWidget* parent);
    // The settings dialog is a view: the window hands down how to make it
    // for an analysis and a parent. Without a maker, opening it leaves a log
    // line and shows nothing.
    using SettingsDialogMaker = std::function<QWidget*(AudioAnalysis* analysis, QWidget* parent)>;
    void setSettingsDialogMaker(SettingsDialogMaker maker);
    // Null until it was first opened.
    QWidget* settingsDialog() const { return m_dialog; }
    // The shown dialog was closed: the spectrum it started stops.
    void settingsDialogClosed();

public slots:
    void setGlobalGain(float gain);
    void setActivated(bool activated);
    void setCurrentInputDevice(const QVariant&);
    float getSpectrumPowerForBin(uint index) const;
    void updateAvailableInputDevicesList();
    void openAudioAnalysisSettingsDialog(QPoint globalPos);

signals:
    void activatedChanged(bool);
    void availableInputDevicesChanged();
    void currentInputDeviceChanged();
    void globalGainChanged(float gain);
    void powerSpectrumChanged();
    void spectrumAnalysisToggled(bool enabled);

private:
    // Runs fun on the owner thread: at once there, queued from elsewhere.
    void onOwnerThread(std::function<void()> fun);
    void createAssignableInterface();

    std::unique_ptr<AudioAnalysisPrivate> m_private;
    std::unique_ptr<AssignableInterfaceBase> m_interface;
    std::atomic<int> m_inputType{0};
    QPointer<QWidget> m_dialogParent;
    SettingsDialogMaker m_dialogMaker;
    QPointer<QWidget> m_dialog;
};

} // namespace OV2
