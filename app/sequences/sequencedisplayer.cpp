/*
 * Passes requests to display a sequence, change the tempo or reset the bar on to the engine, the
 * auto-pilot or the Link session, and relays the engine's signals back. Display requests go to the
 * auto-pilot while it is active, else straight to the engine. Tempo changes, whether typed,
 * tapped, loaded or sent by a controller, meet in setBPM; a tempo coming from Link goes to the
 * engine alone. After a project load, stored preferences decide whether playback starts by itself,
 * at once or after the network session has settled.
 */
#include "app/sequences/sequencedisplayer.h"

#include "app/busyindicator.h"
#include "app/sequences/abletonlink.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/beatclock.h"
#include "app/sequences/callbackassignableaction.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/taptempo.h"
#include "app/sequences/timelinebackend.h"
#include "app/settings.h"
#include "app/sharedconstants.h"
#include "src/ressource/qxmlputget.h"
#include "src/ressource/tempo.h"

#include <QTimer>
#include <QXmlStreamWriter>

#include <atomic>
#include <cmath>
#include <stdexcept>

namespace OV2 {

// Stored preferences are looked up by these strings. Under a changed key the old value is no
// longer found, and the reads below fall back to false and 0.
const char* const SequenceDisplayer::autoPlayAfterLoadKey = "autoPlayAfterLoad";
const char* const SequenceDisplayer::autoPlayModeKey = "autoPlayMode";

SequenceDisplayer::SequenceDisplayer(SequenceDisplayerPrivate* engine, AbletonLink* link, TimelineBackend* timeline)
    : m_engine(engine), m_link(link), m_timeline(timeline)
{
    // The program's synchroniser, else one of its own.
    if (!NetSynchronizer::exists())
        m_ownedSynchronizer = std::make_unique<NetSynchronizer>();
    SequenceDisplayerPrivate* e = m_engine;
    // The handler captures the engine, not this object. resetBar() calls the returned handle, so a
    // local reset and one from the session run the same code.
    m_resetBarCall = synchronizer()->registerDistributedFunction(QStringLiteral("/resetBar"), false,
                                                                 [e](const NetSynchronizer::Args&) { e->resetBar(); });
    m_tapTempo = std::make_unique<TapTempo>();
    // Switching synchronisation on restarts the bar through the distributed call; switching it off
    // leaves the count running.
    connect(synchronizer(), &NetSynchronizer::synchronizationToggled, this, [this](bool on) {
        if (on)
            resetBar();
    });

    connect(e, &SequenceDisplayerPrivate::sequenceUndisplayed, this, &SequenceDisplayer::sequenceUndisplayed);
    connect(e, &SequenceDisplayerPrivate::displayedSequenceChanged, this, &SequenceDisplayer::displayedSequenceChanged);
    connect(e, &SequenceDisplayerPrivate::bpmChanged, this, &SequenceDisplayer::bpmChanged);
    // Durations in beats (a timed media's, read on the render thread too)
    // are timed at the sequencer's tempo. The provider keeps its own copy
    // of the tempo: it may outlive this displayer.
    auto tempo = std::make_shared<std::atomic<int>>(e->bpm());
    // Direct, so the atomic is updated on the emitting thread without waiting for this object's
    // event loop. Both lambdas share ownership of it, hence the provider stays valid after the
    // connection has gone.
    connect(e, &SequenceDisplayerPrivate::bpmChanged, this, [tempo](int bpm) { tempo->store(bpm); },
            Qt::DirectConnection);
    Beats::setTempoProvider([tempo] { return tempo->load(); });
    // LFOs in tempo mode follow the sequencer's tempo too, as exact as its
    // source gives it (a Link session's 127.5 BPM, which the count shows
    // rounded).
    Tempo::instance().setBpm(e->tempo());
    connect(e, &SequenceDisplayerPrivate::bpmChanged, this, [e](int) { Tempo::instance().setBpm(e->tempo()); });
    connect(e, &SequenceDisplayerPrivate::globalBeatChanged, this, &SequenceDisplayer::globalBeatChanged);
    connect(e, &SequenceDisplayerPrivate::barReseted, this, &SequenceDisplayer::barReseted);
    connect(e, &SequenceDisplayerPrivate::sceneAboutToBeDisplayedChanged, this, [this](SceneID id) {
        // A repeated identifier is dropped here, so QML bindings are notified of real changes
        // only.
        if (id == m_sceneAboutToBeDisplayed)
            return;
        m_sceneAboutToBeDisplayed = id;
        emit sceneAboutToBeDisplayedChanged();
    });
    // Without a Link session none of these are connected, and the Link getters below answer false
    // or 0.
    if (m_link) {
        connect(m_link, &AbletonLink::linkEnabled, this, &SequenceDisplayer::abletonLinkEnabled);
        connect(m_link, &AbletonLink::numPeersChanged, this, &SequenceDisplayer::abletonLinkNumPeersChanged);
        connect(m_link, &AbletonLink::tempoChanged, this, &SequenceDisplayer::onTempoChangedAbletonLink);
        connect(m_link, &AbletonLink::startStopSyncEnabled, this,
                &SequenceDisplayer::abletonLinkStartStopSyncChanged);
        connect(m_link, &AbletonLink::startStopRequested, this, &SequenceDisplayer::abletonLinkStartStopRequested);
    }
    connect(m_tapTempo.get(), &TapTempo::tempoEstimationChanged, this,
            &SequenceDisplayer::onTapTempoEstimationChanged);

    m_autoPilot = std::make_unique<AutoPilotBackend>(m_engine);
    if (m_timeline) {
        TimelineBackend* t = m_timeline;
        AutoPilotBackend* pilot = m_autoPilot.get();
        // The auto-pilot is the connection's context: once it is destroyed the lambda no longer
        // runs, even if the timeline lives on.
        connect(t, &TimelineBackend::playStateChanged, pilot, [t, pilot] {
            if (t->playState() == TimelineBackend::Playing)
                pilot->onTimelinePlaying();
        });
    }
    // Comes after the tap-tempo estimator and the auto-pilot exist, as the actions can be
    // triggered from outside and lead to them.
    createTempoActions();
    markAsInitialized();
}

SequenceDisplayer::~SequenceDisplayer()
{
    // A start still waiting for the session leaves no spinner behind.
    if (m_autoPlayTimer)
        setBusy(false);
    // The auto-pilot is switched off while the other members still exist. The bar reset handle is
    // released before the synchroniser it was registered with, which goes last if it is owned
    // here.
    m_autoPilot->toggleIsActive(false);
    m_resetBarCall.reset();
    m_tempoInterface.reset();
    m_tapTempo.reset();
    m_autoPilot.reset();
    m_ownedSynchronizer.reset();
}

NetSynchronizer* SequenceDisplayer::synchronizer() const { return NetSynchronizer::instance(); }

AssignableInterfaceBase* SequenceDisplayer::tempoAssignableInterface() const { return m_tempoInterface.get(); }

int SequenceDisplayer::globalBeat() const { return m_engine->globalBeat(); }
int SequenceDisplayer::bpm() const { return m_engine->bpm(); }
bool SequenceDisplayer::isAbletonLinkEnabled() const { return m_link && m_link->isEnabled(); }
int SequenceDisplayer::abletonLinkNumPeers() const { return m_link ? int(m_link->numPeers()) : 0; }
bool SequenceDisplayer::isAbletonLinkStartStopSyncEnabled() const
{
    return m_link && m_link->isStartStopSyncEnabled();
}
void SequenceDisplayer::enableAbletonLinkStartStopSync(bool on)
{
    if (m_link)
        m_link->enableStartStopSync(on);
}

SceneID SequenceDisplayer::displayedSceneId() const
{
    const SequenceBackend* seq = m_engine->displayedSequence();
    return seq ? seq->id() : SceneID();
}

SequenceBackend* SequenceDisplayer::displayedSequence() const { return m_engine->displayedSequence(); }

void SequenceDisplayer::setBPM(int bpm)
{
    // The engine receives the value as given, while Link receives it clamped to the BeatClock
    // range.
    m_engine->setBpm(bpm);
    if (isAbletonLinkEnabled())
        m_link->setTempo(BeatClock::clampBpm(bpm));
}

void SequenceDisplayer::tapTempo()
{
    // The tap is handled in a later pass of this object's event loop, even when called on its own
    // thread. The guarded pointer covers an estimator destroyed in between. The result comes back
    // through onTapTempoEstimationChanged.
    QPointer<TapTempo> tap(m_tapTempo.get());
    QMetaObject::invokeMethod(this, [tap] {
        if (tap)
            tap->tap();
    }, Qt::QueuedConnection);
}

// Goes through the distributed function; calling the engine directly would leave the other
// computers of a session on their old bar.
void SequenceDisplayer::resetBar() { (*m_resetBarCall)(); }

void SequenceDisplayer::enableAbletonLink(bool enable)
{
    if (!m_link)
        return;
    // Link is switched first, so that the resync below already sees the new state; it runs for
    // both on and off.
    m_link->enable(enable);
    // With Link on, the beats fall on the session's grid.
    m_engine->resyncBeatClock();
}

void SequenceDisplayer::onTempoChangedAbletonLink(double bpm)
{
    // Shown rounded, halves away from zero, and followed exactly by the
    // LFOs; Link is not written back.
    m_engine->setTempo(bpm);
}

void SequenceDisplayer::onTapTempoEstimationChanged(int bpm)
{
    // As a tempo typed in: a Link session takes it too.
    setBPM(bpm);
    // Controllers are shown the clamped tempo, the same value Link gets.
    if (m_tempoInterface)
        m_tempoInterface->feedback(int(SharedConstants::TempoAction::SetBPM), float(BeatClock::clampBpm(bpm)));
}

void SequenceDisplayer::abletonLinkStartStopRequested(bool playing) { m_autoPilot->toggleIsActive(playing); }

void SequenceDisplayer::displaySequence(SequenceBackend* seq)
{
    if (seq && seq->isMarkedAsDraft())
        return;
    // A null sequence skips both tests and reaches the engine even while the auto-pilot is active.
    if (seq && m_autoPilot->isActive()) {
        m_autoPilot->onDisplayRequest(seq);
        return;
    }
    m_engine->setDisplayedSequence(seq);
}

void SequenceDisplayer::displaySequenceQuantized(SequenceBackend* seq, Beats beats)
{
    // When the auto-pilot takes the request, beats is not used: the auto-pilot gets just the
    // sequence.
    if (seq && m_autoPilot->isActive()) {
        m_autoPilot->onDisplayRequest(seq);
        return;
    }
    m_engine->requestDisplay(seq, beats, {});
}

bool SequenceDisplayer::applyOnDisplayedOrEditedSequence(const std::function<void(SequenceBackend&)>& fn) const
{
    // The edited sequence is tried only when nothing is displayed. Without a sequence manager the
    // result is false and fn is not called.
    if (SequenceBackend* seq = m_engine->displayedSequence()) {
        fn(*seq);
        return true;
    }
    return SequenceManager::exists() && SequenceManager::instance()->applyOnEditedSequence(fn);
}

float SequenceDisplayer::secondsToBeats(float seconds) const
{
    // The factor is 1/60, turning beats per minute into beats per second: 2.5 seconds at 120 BPM
    // give 5 beats. It uses the rounded tempo, so a Link session at 127.5 counts as 128.
    return seconds * (float(m_engine->bpm()) * 0.016666668f);
}

void SequenceDisplayer::readTempoSettings(QXmlGet& reader)
{
    if (!reader.findAndDescend(QStringLiteral("tempoSettings")))
        throw std::runtime_error("failed to find");
    // Both values are read before either is applied, so a missing element throws with the tempo
    // and Link unchanged. The element names must match those in writeTempoSettings.
    reader.findOrThrow(QStringLiteral("tempo"));
    const int tempo = reader.getInt(0);
    reader.findOrThrow(QStringLiteral("abletonLink"));
    const bool link = reader.getBool(false);
    reader.rise();
    setBPM(tempo);
    enableAbletonLink(link);
}

void SequenceDisplayer::writeTempoSettings(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("tempoSettings"));
    // Saves the rounded tempo: 127.5 BPM from Link is written as 128.
    QXmlPut::putInt(writer, QStringLiteral("tempo"), bpm());
    QXmlPut::putBool(writer, QStringLiteral("abletonLink"), isAbletonLinkEnabled());
    writer.writeEndElement();
}

void SequenceDisplayer::resetPlaybackSettings()
{
    m_autoPilot->resetToDefaults();
    if (m_timeline)
        m_timeline->reset();
}

void SequenceDisplayer::startAutoPlay()
{
    // Mode 0, also used when nothing is stored, plays the timeline; other values start the
    // auto-pilot. Mode 0 without a timeline does nothing.
    const int mode = currentSettings().store().value(QLatin1String(autoPlayModeKey), 0).toInt();
    if (mode != 0) {
        m_autoPilot->toggleIsActive(true);
        return;
    }
    if (m_timeline) {
        // Stopped first, so that a timeline already running is started again instead of left as it
        // is.
        m_timeline->stop();
        m_timeline->play();
    }
}

void SequenceDisplayer::followProjectLoads(
    const std::function<void(QObject* context, std::function<void()> loaded)>& follow)
{
    // An empty follow leaves project loads unwatched. Passing this object as context ties the
    // callback to its lifetime.
    if (follow)
        follow(this, [this] { QMetaObject::invokeMethod(this, &SequenceDisplayer::onProjectLoaded, Qt::QueuedConnection); });
}

void SequenceDisplayer::onProjectLoaded()
{
    NetSynchronizer* sync = synchronizer();
    const bool autoPlay = currentSettings().store().value(QLatin1String(autoPlayAfterLoadKey), false).toBool();
    if (!autoPlay) {
        // Without auto-play the edited sequence is put on the output, through displaySequence, so
        // a draft is still ignored.
        if (SequenceManager::exists())
            SequenceManager::instance()->applyOnEditedSequence([this](SequenceBackend& seq) { displaySequence(&seq); });
        if (sync->isEnabled()) {
            sync->setSynchronizationEnabled(false);
            sync->setSynchronizationEnabled(true);
        }
        return;
    }
    if (!sync->isEnabled()) {
        startAutoPlay();
        return;
    }
    sync->setSynchronizationEnabled(false);
    sync->setSynchronizationEnabled(true);
    // Start once no computer has joined for a second, and only the leader;
    // the busy spinner holds the interface while the session gathers.
    delete m_autoPlayTimer.data();
    auto* timer = new QTimer(this);
    // The guarded pointer turns null when the timer is deleted; the destructor relies on this to
    // tell whether a start is still pending.
    m_autoPlayTimer = timer;
    timer->setSingleShot(true);
    timer->setInterval(1000);
    const QString own = sync->session().instanceId();
    // Each newcomer restarts the full second: one joining after 0.8 seconds moves the start to 1.8
    // seconds. This computer's own identifier is skipped, so its own arrival does not prolong the
    // wait.
    connect(sync, &NetSynchronizer::computerAddedToSession, timer, [timer, own](const QString& id) {
        if (id != own)
            timer->start();
    });
    connect(timer, &QTimer::timeout, this, [this, timer, sync] {
        // Leadership is asked at the timeout, when the session has gathered. The spinner is
        // cleared on the other computers too.
        if (sync->isLeader())
            startAutoPlay();
        setBusy(false);
        // Deferred, because the timer is still emitting the signal that runs this lambda.
        timer->deleteLater();
    });
    setBusy(true);
    timer->start();
}

void SequenceDisplayer::createTempoActions()
{
    using Action = SharedConstants::TempoAction;
    auto interface = std::make_unique<AssignableInterface<Action>>();
    AssignableInterfaceBase::Actions actions;
    // Builds a function returning the label; the text is copied into it, so it does not depend on
    // the pointer passed in.
    auto name = [](const char* text) {
        const QString t = QLatin1String(text);
        return [t] { return t; };
    };
    // Actions are stored under their TempoAction number, the same index the tap feedback uses for
    // SetBPM.
    actions[int(Action::TapTempo)] =
        std::make_unique<CallbackAssignableAction>(name("Tempo / TAP"), [this](float) { tapTempo(); });
    actions[int(Action::ResyncTempo)] =
        std::make_unique<CallbackAssignableAction>(name("Tempo / Resync"), [this](float) { resetBar(); });
    // The controller's value is truncated, not rounded: 127.9 sets 127. The range offered is
    // BeatClock's own.
    actions[int(Action::SetBPM)] = std::make_unique<CallbackAssignableAction>(
        name("Tempo / BPM"), [this](float value) { setBPM(int(value)); },
        std::make_unique<RangedSettings>(float(BeatClock::minBpm), float(BeatClock::maxBpm), 0));
    // Flips the current state on each trigger, whatever value the controller sends.
    actions[int(Action::ToggleAbletonLink)] = std::make_unique<CallbackAssignableAction>(
        name("Tempo / AbletonLink / Toggle"), [this](float) { enableAbletonLink(!isAbletonLinkEnabled()); });
    interface->setActions(std::move(actions));
    // The member is set only once the interface holds its actions.
    m_tempoInterface = std::move(interface);
}

} // namespace OV2
