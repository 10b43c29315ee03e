#pragma once

// The face of playback for QML and the rest of the program: which sequence
// is on the output, the tempo, the beat and bar count, Ableton Link, tap
// tempo, the auto-pilot and the bar reset shared with the other computers
// of a network session. The timing itself is the engine's, on the "Asio
// Thread"; this object relays its signals to the GUI thread.
//
// The main window owns the engine and the Link session and hands them in;
// the displayer owns the auto-pilot, the tap-tempo estimator, the tempo
// actions and the "/resetBar" distributed function, and creates the network
// synchroniser when nothing has yet.

#include "app/sequences/netsynchronizer.h"
#include "src/core/base/singletoncontroller.h"
#include "src/core/base/beats.h"
#include "src/core/base/ids.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QTimer;
class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

class AbletonLink;
class AssignableInterfaceBase;
class AutoPilotBackend;
class SequenceBackend;
class SequenceDisplayerPrivate;
class TapTempo;
class TimelineBackend;

class SequenceDisplayer : public SingletonController<SequenceDisplayer>
{
    Q_OBJECT
    Q_PROPERTY(int globalBeat READ globalBeat NOTIFY globalBeatChanged)
    Q_PROPERTY(int bpm READ bpm WRITE setBPM NOTIFY bpmChanged)
    Q_PROPERTY(bool abletonLinkEnabled READ isAbletonLinkEnabled WRITE enableAbletonLink NOTIFY abletonLinkEnabled)
    Q_PROPERTY(int abletonLinkNumPeers READ abletonLinkNumPeers NOTIFY abletonLinkNumPeersChanged)
    Q_PROPERTY(bool abletonLinkStartStopSyncEnabled READ isAbletonLinkStartStopSyncEnabled WRITE
                   enableAbletonLinkStartStopSync NOTIFY abletonLinkStartStopSyncChanged)
    Q_PROPERTY(OV2::AutoPilotBackend* autoPilotBackend READ autoPilotBackend CONSTANT)
    Q_PROPERTY(OV2::TimelineBackend* timelineBackend READ timelineBackend CONSTANT)
    Q_PROPERTY(OV2::AssignableInterfaceBase* tempoAssignableInterface READ tempoAssignableInterface CONSTANT)
    Q_PROPERTY(OV2::SceneID sceneAboutToBeDisplayed READ sceneAboutToBeDisplayed NOTIFY sceneAboutToBeDisplayedChanged)
    Q_PROPERTY(OV2::SceneID displayedSceneId READ displayedSceneId NOTIFY displayedSequenceChanged)

public:
    static constexpr int defaultBpm = 120;
    static const char* const autoPlayAfterLoadKey; // "autoPlayAfterLoad"
    static const char* const autoPlayModeKey;      // "autoPlayMode"

    // engine and link outlive this object; timeline may be null.
    SequenceDisplayer(SequenceDisplayerPrivate* engine, AbletonLink* link, TimelineBackend* timeline = nullptr);
    ~SequenceDisplayer() override;

    SequenceDisplayerPrivate* engine() const { return m_engine; }
    AbletonLink* link() const { return m_link; }
    AutoPilotBackend* autoPilotBackend() const { return m_autoPilot.get(); }
    TimelineBackend* timelineBackend() const { return m_timeline; }
    AssignableInterfaceBase* tempoAssignableInterface() const;
    TapTempo* tapTempoEstimator() const { return m_tapTempo.get(); }

    int globalBeat() const;
    int bpm() const;
    bool isAbletonLinkEnabled() const;
    int abletonLinkNumPeers() const;
    bool isAbletonLinkStartStopSyncEnabled() const;
    void enableAbletonLinkStartStopSync(bool on);
    SceneID sceneAboutToBeDisplayed() const { return m_sceneAboutToBeDisplayed; }
    SceneID displayedSceneId() const;

    void resetTempo() { setBPM(defaultBpm); }
    // Immediate request; drafts are ignored; through the auto-pilot while
    // it is on.
    void displaySequence(SequenceBackend* seq);
    // At the next quantum of the Link session (at once without Link).
    void displaySequenceQuantized(SequenceBackend* seq, Beats beats);
    SequenceBackend* displayedSequence() const;
    // On the displayed sequence, else on the edited one; whether fn ran.
    bool applyOnDisplayedOrEditedSequence(const std::function<void(SequenceBackend&)>& fn) const;
    float secondsToBeats(float seconds) const;

    // "tempoSettings" under the cursor's current parent; a missing element
    // throws "failed to find".
    void readTempoSettings(QXmlGet& reader);
    void writeTempoSettings(QXmlStreamWriter& writer) const;
    void resetPlaybackSettings();
    void startAutoPlay();

    // A loaded project starts the auto-play when the preferences ask for
    // it, queued: after the load's own listeners have run. follow connects
    // the function it is given to the end of every project load, while
    // context lives.
    void followProjectLoads(const std::function<void(QObject* context, std::function<void()> loaded)>& follow);

public slots:
    void setBPM(int bpm);
    void tapTempo();
    void resetBar();
    void enableAbletonLink(bool enable);

signals:
    void sequenceUndisplayed(OV2::SceneID);
    void displayedSequenceChanged();
    void bpmChanged(int bpm);
    void abletonLinkEnabled(bool enable);
    void abletonLinkNumPeersChanged(qulonglong num);
    void abletonLinkStartStopSyncChanged();
    void globalBeatChanged(int);
    void barReseted();
    void sceneAboutToBeDisplayedChanged();

private slots:
    void onTempoChangedAbletonLink(double bpm);
    // A tap estimate is set as a typed tempo and shown on the controllers
    // bound to the tempo action.
    void onTapTempoEstimationChanged(int bpm);
    void onProjectLoaded();
    void abletonLinkStartStopRequested(bool playing);

private:
    void createTempoActions();
    NetSynchronizer* synchronizer() const;

    SequenceDisplayerPrivate* m_engine;
    AbletonLink* m_link;
    TimelineBackend* m_timeline;
    std::unique_ptr<NetSynchronizer> m_ownedSynchronizer;
    std::unique_ptr<NetSynchronizer::DistributedFunction> m_resetBarCall;
    std::unique_ptr<TapTempo> m_tapTempo;
    std::unique_ptr<AssignableInterfaceBase> m_tempoInterface;
    std::unique_ptr<AutoPilotBackend> m_autoPilot;
    SceneID m_sceneAboutToBeDisplayed;
    QPointer<QTimer> m_autoPlayTimer;
};

} // namespace OV2
