/*
 * Runs blocks of audio frames through three frequency bands and an optional spectrum analyser.
 * Frames come from a capture stream opened here or from the engine through feedAudio, and both
 * paths end in processFrames under the feed lock. Settings are stored by the private object, which
 * starts or stops the stream and emits signals that the controller passes on. Device calls first
 * take the result of the listing started at construction, so an early one may wait. Activation
 * prepares the filters before the stream opens, and deactivation closes the stream before
 * releasing them.
 */
#include "app/sequences/audioanalysis.h"


#include "app/sequences/audioanalysisband.h"
#include "app/sequences/audioanalysispowerspectrum.h"
#include "app/sequences/audiobackend.h"
#include "app/sequences/audioengine.h"
#include "app/Help/ov_helperfunction.h"
#include "app/usermessages.h"
#include "src/ressource/animationhost.h"
#include "src/ressource/assignableaction.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QThread>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace OV2 {

// ---- AudioInputDevice

QVariant AudioInputDevice::toVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("type"), type);
    return map;
}

// A variant that is no map, or a map without a name, gives the default device, which isValid()
// refuses. A missing type reads as 0, NoInput, and is refused as well.
AudioInputDevice AudioInputDevice::fromVariant(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    AudioInputDevice device;
    if (!map.contains(QStringLiteral("name")))
        return device;
    device.name = map.value(QStringLiteral("name")).toString();
    device.type = map.value(QStringLiteral("type")).toInt();
    return device;
}

// ---- AudioAnalysisPrivate

namespace {
// Lower and upper edge in Hz of the low, mid and high band, in the order of m_bands.
constexpr float DefaultLimits[3][2] = {{20.0f, 300.0f}, {400.0f, 3000.0f}, {4000.0f, 20000.0f}};
}

// A null backend becomes an empty source rather than a source that returns null: the constructor
// below tests for that and then starts no listing thread.
AudioAnalysisPrivate::AudioAnalysisPrivate(GLManager* manager, AudioBackend* backend, QObject* parent)
    : AudioAnalysisPrivate(manager, backend ? BackendSource([backend] { return backend; }) : BackendSource(), parent)
{
}

AudioAnalysisPrivate::AudioAnalysisPrivate(GLManager* manager, BackendSource backend, QObject* parent)
    : QObject(parent)
{
    // The bands share one scratch buffer and the address of the global gain. Both members are
    // declared before m_bands, so they are still there when the bands are destroyed.
    for (int i = 0; i < 3; ++i)
        m_bands[std::size_t(i)] = std::make_unique<AudioAnalysisBand>(DefaultLimits[i][0], DefaultLimits[i][1],
                                                                      m_scratch.data(), &m_globalGain, manager);
    // With nothing to list, the engine's output is the sole entry and becomes the current device
    // at once.
    if (!backend) {
        applyDeviceNames({});
        setCurrentInputDevice(m_devices.front());
        return;
    }
    // The owner thread reads m_backend only once it took the listing.
    m_listing = std::async(std::launch::async, [this, backend = std::move(backend)] {
        m_backend = backend();
        QStringList names = m_backend ? m_backend->captureDeviceNames() : QStringList();
        // Dropped with this object when it goes first: its destructor
        // waits for this thread, so the call is posted while it lives.
        QMetaObject::invokeMethod(this, [this] { takeListing(); }, Qt::QueuedConnection);
        return names;
    });
}

// get() waits for the listing thread and leaves the future invalid, so the names are taken once.
// The queued call that comes after an earlier direct one finds nothing to do, and so does a
// listener that asks for the devices while the list is being announced.
void AudioAnalysisPrivate::takeListing()
{
    if (!m_listing.valid())
        return;
    applyDeviceNames(m_listing.get());
    // A device chosen earlier stays; otherwise the first capture device is taken, or the engine's
    // output when there is none.
    if (!m_current.isValid() && !m_devices.empty())
        setCurrentInputDevice(m_devices.front());
}

// The listing thread uses this object, so it has to end first. The stream is then stopped before
// the analyser and the bands go, because its callback runs on them.
AudioAnalysisPrivate::~AudioAnalysisPrivate()
{
    if (m_listing.valid())
        m_listing.wait();
    if (m_activated.load())
        setActivated(false);
    stopCaptureDevice();
    takeAnalyser().reset();
    for (auto& band : m_bands)
        band.reset();
}

void AudioAnalysisPrivate::setGlobalGain(float gain)
{
    // NaN equals nothing, itself included, so the comparison alone would let it through to the
    // bands.
    if (std::isnan(gain) || gain == m_globalGain.load())
        return;
    m_globalGain.store(gain);
    emit globalGainChanged(gain);
}

const std::vector<AudioInputDevice>& AudioAnalysisPrivate::inputDevices()
{
    takeListing();
    return m_devices;
}

AudioInputDevice AudioAnalysisPrivate::currentInputDevice()
{
    takeListing();
    return m_current;
}

// The start's listing is taken first, as m_backend may be read only after that thread is done with
// it.
void AudioAnalysisPrivate::updateInputDevices()
{
    takeListing();
    applyDeviceNames(m_backend ? m_backend->captureDeviceNames() : QStringList());
}

void AudioAnalysisPrivate::applyDeviceNames(const QStringList& names)
{
    // The list holds the names in order and the engine's output last, so two names are compared
    // with three entries. An unchanged list emits nothing, which spares views a rebuild. On the
    // first call the list is empty and differs even from a listing without names.
    bool same = int(m_devices.size()) == names.size() + 1;
    for (int i = 0; same && i < names.size(); ++i)
        same = m_devices[std::size_t(i)].name == names[i]
               && m_devices[std::size_t(i)].type == AudioInputDevice::CaptureDevice;
    if (same)
        same = m_devices.back().name == engineOutputName() && m_devices.back().type == AudioInputDevice::EngineOutput;
    if (same)
        return;
    m_devices.clear();
    for (const QString& name : names) {
        AudioInputDevice device{name, AudioInputDevice::CaptureDevice};
        // A name reported twice is kept once, since a device is told apart by name and type alone.
        if (std::find(m_devices.begin(), m_devices.end(), device) == m_devices.end())
            m_devices.push_back(device);
    }
    m_devices.push_back(AudioInputDevice{engineOutputName(), AudioInputDevice::EngineOutput});
    emit availableInputDevicesChanged();
}

// A device that is not in the list leaves the current one in place. While the analysis is active,
// a change closes the old stream before the new one is opened.
void AudioAnalysisPrivate::setCurrentInputDevice(const AudioInputDevice& device)
{
    takeListing();
    if (device == m_current)
        return;
    if (std::find(m_devices.begin(), m_devices.end(), device) != m_devices.end()) {
        m_current = device;
        if (m_activated.load()) {
            stopCaptureDevice();
            startCaptureDevice();
        }
    }
    // Emitted for a refused device too, so that listeners read back the one still in use.
    emit currentInputDeviceChanged();
}

void AudioAnalysisPrivate::startCaptureDevice()
{
    takeListing();
    if (!m_current.isValid())
        return;
    if (m_current.type == AudioInputDevice::EngineOutput) {
        // The engine's output comes at its device's rate.
        if (AudioEngine::exists())
            setInputRate(AudioEngine::instance()->sampleRate());
        // No stream is opened for this input: the engine's frames come in through
        // AudioAnalysis::feedAudio.
        return;
    }
    if (m_current.type != AudioInputDevice::CaptureDevice)
        return;
    {
        // The countdown is shared with processFrames, which may be running on another thread, so
        // it is reset under the feed lock.
        std::lock_guard<std::mutex> guard(m_feedMutex);
        m_updateCountdown = UpdatePeriod;
    }
    if (!m_backend) {
        reportCaptureFailure(QStringLiteral("no audio devices are available"));
        return;
    }
    QString error;
    // The callback hands the input side to processFrames. Until start() succeeds the stream is
    // held by this local pointer, so a failure closes it on return and m_capture stays null, while
    // the analysis itself remains activated.
    std::unique_ptr<AudioStream> capture = m_backend->openCapture(
        m_current.name, 1, PreferredRate, 1024,
        [this](float*, const float* in, int frames) { processFrames(in, frames); }, &error);
    if (!capture) {
        reportCaptureFailure(error);
        return;
    }
    // Before the first frame: the filters run at the device's rate.
    setInputRate(capture->sampleRate());
    if (!capture->start()) {
        reportCaptureFailure(QStringLiteral("the device \"%1\" cannot be started").arg(m_current.name));
        return;
    }
    // After a success the same failure counts as new and is shown to the user again.
    m_lastFailure.clear();
    m_capture = std::move(capture);
}

// A rate of zero or less is ignored and the former one stays in force.
void AudioAnalysisPrivate::setInputRate(int rate)
{
    if (rate <= 0)
        return;
    m_rate.store(rate);
    for (auto& band : m_bands)
        band->setSampleRate(rate);
}

void AudioAnalysisPrivate::reportCaptureFailure(const QString& reason)
{
    qWarning().noquote() << "AudioAnalysis : Failed to initialize capture device." << reason;
    // Once per failure: re-ticking the box on the same refusal stays quiet.
    const QString failure = m_current.name + QLatin1Char('\n') + reason;
    if (failure == m_lastFailure)
        return;
    m_lastFailure = failure;
    // The message is markup, so the device name and the reason are escaped: a "<" in either would
    // otherwise be read as a tag.
    DialogChoiceParameters parameters(QStringLiteral("Audio Analysis"),
                                      QStringLiteral("The audio input \"%1\" could not be opened, the audio bands "
                                                     "will not move:<br />%2")
                                          .arg(m_current.name.toHtmlEscaped(), reason.toHtmlEscaped()),
                                      true);
    showDialogChoice(parameters);
}

void AudioAnalysisPrivate::stopCaptureDevice()
{
    // The stream's stop returns once its callback has returned.
    if (m_capture)
        m_capture->stop();
    m_capture.reset();
}

// The analyser is built and connected before the lock is taken, so a feeding thread waits for the
// handover at most. The check has released the lock by then; the mutex is not recursive, and
// holding it across both would deadlock. With an automatic connection, a signal emitted on an
// audio thread is queued to this object's thread.
void AudioAnalysisPrivate::createAnalyser()
{
    if (hasSpectrumAnalyser())
        return;
    auto analyser = std::make_unique<AudioAnalysisPowerSpectrum>();
    connect(analyser.get(), &AudioAnalysisPowerSpectrum::powerSpectrumChanged, this,
            &AudioAnalysisPrivate::powerSpectrumChanged, Qt::AutoConnection);
    std::lock_guard<std::mutex> guard(m_feedMutex);
    m_analyser = std::move(analyser);
}

std::unique_ptr<AudioAnalysisPowerSpectrum> AudioAnalysisPrivate::takeAnalyser()
{
    // Once out of the handle no feed can reach it: the caller destroys it
    // after this lock is released.
    std::lock_guard<std::mutex> guard(m_feedMutex);
    // Moving leaves the member null, so hasSpectrumAnalyser() answers false from here on. With no
    // analyser the caller gets null, and resetting that does nothing.
    return std::move(m_analyser);
}

bool AudioAnalysisPrivate::hasSpectrumAnalyser() const
{
    std::lock_guard<std::mutex> guard(m_feedMutex);
    return m_analyser != nullptr;
}

// Answers 0 while the spectrum is off or no analyser exists. The lock is held during the read so
// that the analyser cannot be taken away meanwhile.
float AudioAnalysisPrivate::spectrumPower(uint index) const
{
    if (!m_spectrumEnabled.load())
        return 0.0f;
    std::lock_guard<std::mutex> guard(m_feedMutex);
    return m_analyser ? m_analyser->getPowerForBin(index) : 0.0f;
}

// Setting the present state again does nothing and emits nothing. Otherwise the two branches
// mirror each other: the stream is opened last and closed first, since its frames may arrive as
// soon as it starts and need the filters.
void AudioAnalysisPrivate::setActivated(bool activated)
{
    if (activated == m_activated.load())
        return;
    m_activated.store(activated);
    if (activated) {
        {
            std::lock_guard<std::mutex> guard(m_feedMutex);
            m_scratch.fill(0.0f);
        }
        for (auto& band : m_bands)
            band->initFilters();
        if (m_spectrumEnabled.load())
            createAnalyser();
        startCaptureDevice();
        emit activatedChanged(true);
    } else {
        stopCaptureDevice();
        takeAnalyser().reset();
        // With the analyser gone each bin reads 0, and this tells the views to draw that.
        emit powerSpectrumChanged();
        for (auto& band : m_bands)
            band->releaseFilters();
        emit activatedChanged(false);
    }
}

void AudioAnalysisPrivate::setSpectrumAnalysisEnabled(bool enabled)
{
    if (enabled == m_spectrumEnabled.load())
        return;
    // This flag decides whether the spectrum runs, not the presence of an analyser: while it is
    // off, processFrames passes the analyser by and spectrumPower answers 0.
    m_spectrumEnabled.store(enabled);
    createAnalyser();
    emit spectrumAnalysisToggled(enabled);
}

// Envelopes are updated about once per UpdatePeriod frames, whatever the block size. Blocks of
// 1024 take the countdown from 2048 to 1024, and the second block then updates and sets it back to
// 2048. Blocks of 1500 go from 2048 to 548, then update and continue at 548 - 1500 + 2048 = 1096,
// so the overshoot is carried over.
void AudioAnalysisPrivate::processFrames(const float* frames, int count)
{
    if (!frames || count <= 0)
        return;
    std::lock_guard<std::mutex> guard(m_feedMutex);
    // Frames beyond MaxFrames are dropped. The cap is the size of the scratch buffer given to the
    // bands, and as it does not exceed UpdatePeriod it also keeps the countdown above zero.
    const int n = std::min(count, MaxFrames);
    const bool update = m_updateCountdown <= n;
    for (auto& band : m_bands)
        band->process(frames, n, update);
    if (m_spectrumEnabled.load() && m_analyser)
        m_analyser->process(frames, n);
    if (m_updateCountdown > n)
        m_updateCountdown -= n;
    else
        m_updateCountdown = m_updateCountdown - n + UpdatePeriod;
}

void AudioAnalysisPrivate::resetBandLimits()
{
    for (int i = 0; i < 3; ++i) {
        m_bands[std::size_t(i)]->setLowFrequency(DefaultLimits[i][0]);
        m_bands[std::size_t(i)]->setHighFrequency(DefaultLimits[i][1]);
    }
}

// ---- AudioAnalysis

AudioAnalysis::AudioAnalysis(GLManager* manager, AudioBackend* backend)
{
    if (!backend && AudioEngine::exists()) {
        // The engine makes its backend on its device's thread; this analysis
        // goes before the engine does.
        AudioEngine* engine = AudioEngine::instance();
        m_private = std::make_unique<AudioAnalysisPrivate>(
            manager, AudioAnalysisPrivate::BackendSource([engine] { return engine->backend(); }));
    } else {
        m_private = std::make_unique<AudioAnalysisPrivate>(manager, backend);
    }
    // The private object may have chosen its device before the connections below exist, so the
    // type is copied here once. While a listing is under way this is NoInput, and the signal
    // brings the real type later.
    m_inputType.store(m_private->currentInputType());
    AudioAnalysisPrivate* p = m_private.get();
    connect(p, &AudioAnalysisPrivate::activatedChanged, this, &AudioAnalysis::activatedChanged);
    connect(p, &AudioAnalysisPrivate::availableInputDevicesChanged, this, &AudioAnalysis::availableInputDevicesChanged);
    connect(p, &AudioAnalysisPrivate::currentInputDeviceChanged, this, [this] {
        // The atomic copy serves isEngineOutputInput() on other threads, which must not read the
        // device itself.
        m_inputType.store(m_private->currentInputDevice().type);
        emit currentInputDeviceChanged();
    });
    connect(p, &AudioAnalysisPrivate::globalGainChanged, this, &AudioAnalysis::globalGainChanged);
    connect(p, &AudioAnalysisPrivate::powerSpectrumChanged, this, &AudioAnalysis::powerSpectrumChanged);
    connect(p, &AudioAnalysisPrivate::spectrumAnalysisToggled, this, &AudioAnalysis::spectrumAnalysisToggled);
    createAssignableInterface();
    // Animated parameters that follow a band find it here, once the render
    // side registered it.
    for (int i = 0; i < 3; ++i)
        p->band(i)->whenRegistered([i](RessourceID id) { setAudioBandRessource(i, id); });
    // Initialised before the engine's playback thread can see it.
    markAsInitialized();
    // Comes last because the engine may start feeding at once, and by now the bands, connections
    // and actions are in place.
    if (AudioEngine::exists())
        AudioEngine::instance()->setAnalysis(this);
}

AudioAnalysis::~AudioAnalysis()
{
    // The dialog shows this analysis: it goes first.
    delete m_dialog.data();
    // The engine's feed returns before the analysis goes.
    if (AudioEngine::exists())
        AudioEngine::instance()->setAnalysis(nullptr);
    // The band's identifier is read first: it may wait for the registration,
    // whose answer fills the registry.
    for (int i = 0; i < 3; ++i) {
        const RessourceID id = m_private->band(i)->ressourceId();
        // The entry is cleared only if it still names this band, so one that has been replaced
        // since is left alone.
        if (audioBandRessource(i) == id)
            setAudioBandRessource(i, RessourceID());
    }
    // The actions call into this object and through it into m_private, so they go first.
    m_interface.reset();
    m_private.reset();
}

// Builds the actions that controls can be bound to, keyed by their enum value, with range and
// decimals for each. The toggle reads and flips the state inside one call on the owner thread, so
// two quick toggles from elsewhere cancel out instead of both acting on the same old state.
void AudioAnalysis::createAssignableInterface()
{
    auto interface = std::make_unique<AssignableInterface<SharedConstants::AudioAnalysisAction>>();
    AssignableInterfaceBase::Actions actions;
    auto add = [&](SharedConstants::AudioAnalysisAction id, QString name, float min, float max, int decimals,
                   std::function<void(float)> handler) {
        // The scene and the integer argument are dropped: the analysis is shared, and its handlers
        // need the value alone.
        actions[int(id)] = std::make_unique<FloatAssignableAction>(
            [handler](SceneID, int, float value) { handler(value); }, [name] { return name; },
            std::make_unique<RangedSettings>(min, max, decimals), FloatAssignableAction::Registration());
    };
    using A = SharedConstants::AudioAnalysisAction;
    // A toggle: the bound value is ignored.
    add(A::ToggleAudioAnalysis, QStringLiteral("Audio Analysis / Toggle"), 0.0f, 1.0f, 0,
        [this](float) { onOwnerThread([this] { setActivated(!isActivated()); }); });
    add(A::SetAudioAnalysisGlobalGain, QStringLiteral("Audio Analysis / Gain"), 0.0f, 4.0f, 2,
        [this](float v) { setGlobalGain(v); });
    // The band gains are set directly on the calling thread, unlike the global gain, which is
    // handed to the owner thread.
    add(A::SetAudioAnalysisLowGain, QStringLiteral("Audio Analysis / Lows Gain"), 0.0f, 4.0f, 2,
        [this](float v) { setLowBandGain(v); });
    add(A::SetAudioAnalysisMidGain, QStringLiteral("Audio Analysis / Mids Gain"), 0.0f, 4.0f, 2,
        [this](float v) { setMidBandGain(v); });
    add(A::SetAudioAnalysisHighGain, QStringLiteral("Audio Analysis / Highs Gain"), 0.0f, 4.0f, 2,
        [this](float v) { setHighBandGain(v); });
    interface->setActions(std::move(actions));
    m_interface = std::move(interface);
}

// From another thread the effect comes after the return, so callers must capture by value and not
// count on the new state yet. Qt drops the queued call if this object is destroyed first.
void AudioAnalysis::onOwnerThread(std::function<void()> fun)
{
    if (QThread::currentThread() == thread())
        fun();
    else
        QMetaObject::invokeMethod(this, std::move(fun), Qt::QueuedConnection);
}

bool AudioAnalysis::isActivated() const { return m_private->isActivated(); }
float AudioAnalysis::globalGain() const { return m_private->globalGain(); }
bool AudioAnalysis::isSpectrumAnalysisEnabled() const { return m_private->isSpectrumAnalysisEnabled(); }
AssignableInterfaceBase* AudioAnalysis::assignableInterface() const { return m_interface.get(); }
AudioInputDevice AudioAnalysis::currentInputDevice() const { return m_private->currentInputDevice(); }
QVariant AudioAnalysis::currentInputDeviceVariant() const { return m_private->currentInputDevice().toVariant(); }

// Entries pair a text to show with the value that setCurrentInputDevice takes back. The first call
// may wait for the device listing.
QVariantList AudioAnalysis::availableInputDevices() const
{
    QVariantList list;
    for (const AudioInputDevice& device : m_private->inputDevices()) {
        QVariantMap entry;
        entry.insert(QStringLiteral("text"), device.name);
        entry.insert(QStringLiteral("value"), device.toVariant());
        list.append(entry);
    }
    return list;
}

// The variant carries a plain pointer; the band belongs to m_private and is gone with this
// analysis.
QVariant AudioAnalysis::lowFrequencyBand() const { return QVariant::fromValue(m_private->low()); }
QVariant AudioAnalysis::midFrequencyBand() const { return QVariant::fromValue(m_private->mid()); }
QVariant AudioAnalysis::highFrequencyBand() const { return QVariant::fromValue(m_private->high()); }
RessourceID AudioAnalysis::lowBandRessourceId() const { return m_private->low()->ressourceId(); }
RessourceID AudioAnalysis::midBandRessourceId() const { return m_private->mid()->ressourceId(); }
RessourceID AudioAnalysis::highBandRessourceId() const { return m_private->high()->ressourceId(); }
void AudioAnalysis::setLowBandGain(float gain) { m_private->low()->setGain(gain); }
void AudioAnalysis::setMidBandGain(float gain) { m_private->mid()->setGain(gain); }
void AudioAnalysis::setHighBandGain(float gain) { m_private->high()->setGain(gain); }

bool AudioAnalysis::isEngineOutputInput() const
{
    // Taking the list sets the type through currentInputDeviceChanged.
    if (QThread::currentThread() == thread())
        m_private->currentInputDevice();
    return m_inputType.load() == AudioInputDevice::EngineOutput;
}

// Runs on the caller's thread and drops the frames while the analysis is off. It does not look at
// the current input; callers can ask isEngineOutputInput() for that.
void AudioAnalysis::feedAudio(const float* frames, int count)
{
    if (m_private->isActivated())
        m_private->processFrames(frames, count);
}

void AudioAnalysis::setGlobalGain(float gain)
{
    onOwnerThread([this, gain] { m_private->setGlobalGain(gain); });
}

void AudioAnalysis::setActivated(bool activated)
{
    onOwnerThread([this, activated] { m_private->setActivated(activated); });
}

void AudioAnalysis::setCurrentInputDevice(const QVariant& device)
{
    // Converted before the hand-over, so the queued call holds its own copy of the device.
    const AudioInputDevice descriptor = AudioInputDevice::fromVariant(device);
    onOwnerThread([this, descriptor] { m_private->setCurrentInputDevice(descriptor); });
}

float AudioAnalysis::getSpectrumPowerForBin(uint index) const
{
    return m_private->spectrumPower(index);
}

void AudioAnalysis::updateAvailableInputDevicesList()
{
    onOwnerThread([this] { m_private->updateInputDevices(); });
}

void AudioAnalysis::setDialogParent(QWidget* parent)
{
    m_dialogParent = parent;
}

void AudioAnalysis::setSettingsDialogMaker(SettingsDialogMaker maker)
{
    m_dialogMaker = std::move(maker);
}

void AudioAnalysis::settingsDialogClosed()
{
    onOwnerThread([this] { m_private->setSpectrumAnalysisEnabled(false); });
}

void AudioAnalysis::openAudioAnalysisSettingsDialog(QPoint globalPos)
{
    // The dialog is made at the first opening and reused. If its parent destroys it, the QPointer
    // turns null and the next opening makes a new one.
    if (!m_dialog) {
        if (!m_dialogMaker) {
            qWarning() << "No audio analysis settings dialog to open";
            return;
        }
        m_dialog = m_dialogMaker(this, m_dialogParent);
        if (!m_dialog)
            return;
    }
    // The spectrum runs while the settings are shown.
    onOwnerThread([this] { m_private->setSpectrumAnalysisEnabled(true); });
    m_dialog->move(globalPos);
    m_dialog->show();
    m_dialog->raise();
}

// Switching off first means that the change of device opens no stream. The calls go straight to
// the private object, so this belongs on the owner thread.
void AudioAnalysis::reset()
{
    m_private->setActivated(false);
    m_private->resetBandLimits();
    if (!m_private->inputDevices().empty())
        m_private->setCurrentInputDevice(m_private->inputDevices().front());
}

// Throws when the element or its "enabled" entry is missing. The activation is applied before the
// device is read, so an active analysis may open its present device first and then move to the one
// read here.
void AudioAnalysis::readXml(QXmlGet& reader)
{
    if (!reader.findAndDescend(QStringLiteral("audioAnalysis")))
        throw std::runtime_error("failed to find");
    reader.findOrThrow(QStringLiteral("enabled"));
    m_private->setActivated(reader.getBool(false));
    // The fractional gain is preferred. A whole-number gain counts in steps of 0.02, so 50 gives
    // 1.0, and with neither entry the gain is 1.0.
    if (reader.find(QStringLiteral("gain_f")))
        m_private->setGlobalGain(float(reader.getDouble(0.0)));
    else if (reader.find(QStringLiteral("gain")))
        m_private->setGlobalGain(float(reader.getInt(0)) * 0.02f);
    else
        m_private->setGlobalGain(1.0f);
    m_private->low()->readXml(reader, QStringLiteral("lows"));
    m_private->mid()->readXml(reader, QStringLiteral("mids"));
    m_private->high()->readXml(reader, QStringLiteral("highs"));
    // A device stored without a type is taken for a capture device. One that is not in the list
    // leaves the current device as it is.
    int type = AudioInputDevice::CaptureDevice;
    if (reader.find(QStringLiteral("inputDeviceType")))
        type = reader.getInt(0);
    if (reader.find(QStringLiteral("inputDevice")))
        m_private->setCurrentInputDevice(AudioInputDevice{reader.getString(), type});
    reader.rise();
}

void AudioAnalysis::writeXml(QXmlPut& put) const
{
    put.descend(QStringLiteral("audioAnalysis"));
    put.putBool(QStringLiteral("enabled"), isActivated());
    put.putDouble(QStringLiteral("gain_f"), double(globalGain()));
    m_private->low()->writeXml(put, QStringLiteral("lows"));
    m_private->mid()->writeXml(put, QStringLiteral("mids"));
    m_private->high()->writeXml(put, QStringLiteral("highs"));
    const AudioInputDevice device = currentInputDevice();
    // Without a valid device both entries are left out, and readXml then keeps the device it has.
    if (device.isValid()) {
        put.putInt(QStringLiteral("inputDeviceType"), device.type);
        put.putString(QStringLiteral("inputDevice"), device.name);
    }
    put.rise();
}

} // namespace OV2
