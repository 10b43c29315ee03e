#pragma once

// The sequencer's timeline: cues at millisecond timestamps on a time line
// of a given duration, a playhead, an optional audio file that plays in step
// with it, and the transport that fires the cues as the playhead reaches
// them. Exactly one exists, owned by the playback engine.
//
// Every state change runs on the engine's "Asio Thread" (slots queue their
// work there; code already there runs at once). The cue list is guarded by
// its own recursive lock, taken by the GUI thread to read it. The playhead
// is an anchor (a playhead value and a monotonic clock value taken
// together); while playing it is the anchor plus the elapsed time, shown
// every 40 ms by a GUI-thread timer. Cues fire from one timer armed for
// exactly the time to the next cue (or the end of the time line), never by
// polling.

#include "app/assets.h"
#include "app/sequences/sequencerids.h"
#include "app/sequences/timelineaudioplayer.h"
#include "app/sequences/timelinecue.h"
#include "src/core/base/ids.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

class SequenceDisplayerPrivate;
class SequenceManager;

struct TimelineBlueprint
{
    QString audioFilePath;
    qint64 audioStartTimestamp = 0;
    qint64 duration = 0;
    std::vector<TimelineCueBlueprint> cues;
    bool overrideMasterOpacityWhenPaused = false;
    float overriddenMasterOpacityWhenPaused = 1.0f;
};

// The timeline's audio file is one of the project's assets, the timeline
// the object that asks for it.
class TimelineBackend : public QObject, public AssetController
{
    Q_OBJECT
    Q_PROPERTY(OV2::TimelineCue* selectedCue READ selectedCue NOTIFY selectedCueChanged)
    Q_PROPERTY(QList<QObject*> cues READ cuesForQml NOTIFY cuesChanged)
    Q_PROPERTY(int playheadTimestamp READ playheadTimestampInt NOTIFY playheadTimestampChanged)
    Q_PROPERTY(int audioStartTimestamp READ audioStartTimestampInt NOTIFY audioStartTimestampChanged)
    Q_PROPERTY(int timelineDuration READ timelineDurationInt WRITE setTimelineDuration NOTIFY timelineDurationChanged)
    Q_PROPERTY(QString audioFilePath READ audioFilePath NOTIFY audioFilePathChanged)
    Q_PROPERTY(OV2::TimelineBackend::PlayState playState READ playState NOTIFY playStateChanged)
    Q_PROPERTY(bool overrideMasterOpacityWhenPaused READ overrideMasterOpacityWhenPaused
                   WRITE toggleOverrideMasterOpacityWhenPaused NOTIFY overrideMasterOpacityWhenPausedChanged)
    Q_PROPERTY(float overriddenMasterOpacityWhenPaused READ overriddenMasterOpacityWhenPaused
                   WRITE setOverriddenMasterOpacityWhenPaused NOTIFY overriddenMasterOpacityWhenPausedChanged)
    Q_PROPERTY(OV2::AssignableInterfaceBase* assignableInterface READ assignableInterface CONSTANT)
    Q_PROPERTY(bool scrollFollowsPlayhead READ scrollFollowsPlayhead WRITE toggleScrollFollowsPlayhead
                   NOTIFY scrollFollowsPlayheadChanged)

public:
    enum PlayState { Stopped = 0, Paused = 1, Playing = 2 };
    Q_ENUM(PlayState)

    static constexpr qint64 defaultDurationMs = 600000;
    static constexpr int playheadDisplayIntervalMs = 40;

    // What the timeline reaches beyond the engine; installed by the main
    // window. Empty members do nothing (the operator's opacity is then 1).
    struct Services
    {
        // The sequence to display (null: black); called on the Asio Thread.
        std::function<void(SceneID)> displaySequence;
        std::function<void(SceneID)> editSequence;
        std::function<bool(SceneID)> hasSequence;
        std::function<bool(SceneID)> isSequenceDraft;
        std::function<QString(SceneID)> sequenceName;
        std::function<QColor(SceneID)> sequenceColor;
        std::function<void(float)> setMasterOpacity;
        std::function<float()> operatorMasterOpacity;
    };

    // audio: the player of the audio file (a null player when none).
    TimelineBackend(SequenceDisplayerPrivate* owner, std::unique_ptr<TimelineAudioPlayer> audio = nullptr);
    ~TimelineBackend() override;

    void setServices(Services services);
    // The cues follow the sequences they play: one that goes is shown as
    // deleted until it comes back, and a draft as a draft. GUI thread.
    void followSequences(SequenceManager* manager);

    // ---- reading (any thread)
    TimelineCue* selectedCue() const;
    QList<QObject*> cuesForQml() const;
    // The cues in list order (by timestamp), and their identifiers.
    std::vector<TimelineCue*> cuesInOrder() const;
    std::vector<TimelineCueID> cueIds() const;
    TimelineCue* cue(TimelineCueID id) const;
    qint64 playheadTimestamp() const { return m_playhead; }
    int playheadTimestampInt() const { return int(m_playhead); }
    qint64 audioStartTimestamp() const { return m_audioStart; }
    int audioStartTimestampInt() const { return int(m_audioStart); }
    qint64 timelineDuration() const { return m_duration; }
    int timelineDurationInt() const { return int(m_duration); }
    QString audioFilePath() const;
    PlayState playState() const { return m_playState; }
    bool overrideMasterOpacityWhenPaused() const { return m_overrideOpacity; }
    float overriddenMasterOpacityWhenPaused() const { return m_overriddenOpacity; }
    bool scrollFollowsPlayhead() const;
    // A cue's place on the time line between 0 and 1 (its binding
    // feedback); 0 while the duration is not positive.
    float normalizedPosition(qint64 timestamp) const;

    TimelineCue* findCueAtOrAfter(qint64 timestamp, const std::function<bool(const TimelineCue*)>& skip = {}) const;
    TimelineCue* findCueAtOrBefore(qint64 timestamp, const std::function<bool(const TimelineCue*)>& skip = {}) const;
    TimelineCue* findCueByName(const QString& name) const;
    void goToCue(const QString& name);
    void goToCue(int position);

    // The transport's bindable actions: play or pause, stop, the playhead
    // as a fraction of the duration, next and previous cue. Each cue has
    // its own two (go to it, set its timestamp as a fraction), named after
    // it. Every handler queues its work like the slots do.
    AssignableInterfaceBase* assignableInterface() const { return m_assignableInterface.get(); }

    // ---- the project file
    // Reads "timelineSettings" when the cursor's parent holds it; defaults
    // otherwise. Never fails.
    static TimelineBlueprint readBlueprint(QXmlGet& cursor);
    TimelineBlueprint blueprint() const;
    static void writeBlueprint(QXmlStreamWriter& writer, const TimelineBlueprint& blueprint);
    // Replaces the whole timeline. A duration that is absent, zero or
    // negative becomes the default, and always holds the last cue.
    void applyBlueprint(const TimelineBlueprint& blueprint);
    void reset();

    // Runs after every piece of work queued so far on the Asio Thread.
    void whenIdle(std::function<void()> then);

    // ---- the timeline panel's undoable edits; each tells what it made on
    // the Asio Thread once done. Called on the GUI thread, which owns the
    // cues they make.
    // A cue of an action type at a timestamp, named and coloured as the add
    // slots make it; target is the played sequence (PlaySequence) or the
    // jumped cue (JumpToCue), 0 for none.
    void addCueOfType(OV2::TimelineCue::ActionType type, int timestamp, quint32 target,
                      std::function<void(TimelineCueID)> added = {});
    // A cue made from its record: under the record's identifier when no cue
    // bears it, else under the next free one.
    void addCueFromBlueprint(const TimelineCueBlueprint& blueprint, bool select,
                             std::function<void(TimelineCueID)> added = {});
    void removeCue(TimelineCueID id);
    // The name a new cue of an action type wants and the colour it gets.
    struct CueLook
    {
        QString name;
        QColor color;
    };
    CueLook cueLook(OV2::TimelineCue::ActionType type, quint32 target) const;

public slots:
    void addPlaySequenceCueAtTimestamp(int timestamp, OV2::SceneID playedSceneId);
    void addPlayBlackoutCueAtTimestamp(int timestamp);
    void addPauseCueAtTimestamp(int timestamp);
    void addStopCueAtTimestamp(int timestamp);
    void addJumpToCueCueAtTimestamp(int timestamp, OV2::TimelineCueID cueId);
    void addJumpToStartCueAtTimestamp(int timestamp);
    void addEmptyCueAtTimestamp(int timestamp);
    void removeSelectedCues();
    void clearCuesSelection();
    void cutSelectedCueToClipboard();
    void copySelectedCueToClipboard();
    void pasteCueClipboardAtTimestamp(int timestamp);
    bool hasCueClipboard() const;

    void setPlayheadTimestamp(int timestamp, bool allowedToImpactPlayback);
    void setAudioStartTimestamp(int timestamp);
    void setTimelineDuration(int duration);
    void setAudioFilePath(const QUrl& path);
    void removeAudioFile();
    void play();
    void pause();
    void stop();
    void next();
    void previous();

    void setCueTimestamp(OV2::TimelineCueID id, int timestamp);
    void setCueTimestamp(const QString& name, int timestamp);
    void setCueTimestamp(int pos, int timestamp);
    void setCueName(OV2::TimelineCueID id, const QString& name);
    void setCueColor(OV2::TimelineCueID id, const QColor& color);
    void setCueSelected(OV2::TimelineCueID id, bool selected);
    void setCueActionType(OV2::TimelineCueID id, OV2::TimelineCue::ActionType actionType);
    void setCueTriggerType(OV2::TimelineCueID id, OV2::TimelineCue::TriggerType triggerType);
    void setCuePlayedSequenceId(OV2::TimelineCueID id, OV2::SceneID sceneID);
    void setCueJumpedCueId(OV2::TimelineCueID id, OV2::TimelineCueID jumpedCueId);
    void setCueJumpToStart(OV2::TimelineCueID id);
    void setCuePlayedSequenceBlackout(OV2::TimelineCueID id);
    void setOverriddenMasterOpacityWhenPaused(float opacity);
    void toggleOverrideMasterOpacityWhenPaused(bool override);
    void toggleScrollFollowsPlayhead(bool toggled);

public:
    Q_INVOKABLE QString getCueName(OV2::TimelineCueID id) const;
    Q_INVOKABLE QString getSequenceName(OV2::SceneID id) const;
    Q_INVOKABLE bool isPlaying() const { return m_playState == Playing; }
    Q_INVOKABLE bool isPaused() const { return m_playState == Paused; }
    Q_INVOKABLE bool isStopped() const { return m_playState == Stopped; }

    // Told of each cue whose action runs, with the playhead then (Asio
    // Thread); set through the Asio Thread, so it applies to what is queued
    // after it.
    using CueObserver = std::function<void(TimelineCueID, qint64 playheadMs)>;
    void setCueObserver(CueObserver observer);

signals:
    void cuesChanged();
    void playheadTimestampChanged();
    void audioStartTimestampChanged();
    void timelineDurationChanged();
    // What the waveform strip draws from changed: the audio file or where
    // it starts (Asio Thread).
    void absAudioTextureChanged();
    void audioFilePathChanged();
    void playStateChanged();
    void selectedCueChanged();
    void overrideMasterOpacityWhenPausedChanged();
    void overriddenMasterOpacityWhenPausedChanged();
    void scrollFollowsPlayheadChanged();

private slots:
    void onPlayheadUpdateTimerTimeout();
    void onPlayStateChanged();

private:
    using Lock = std::unique_lock<std::recursive_mutex>;

    void onAsio(std::function<void()> work);
    friend class TimelineAudioAssetFactory;
    // The path becomes the audio file (an empty one: none); the player loads
    // it when it is there.
    void adoptAudioFile(const QString& path);
    // The cue's announcements change it on the Asio Thread, under the cue
    // list's lock, while it is still listed.
    void followSequences(TimelineCue& c);
    void addNamedCue(const QString& wantedName, int timestamp, std::function<void(TimelineCueID)> setUp,
                     std::function<void(TimelineCueID)> added);
    void insertCue(TimelineCue* cue, TimelineCueID wanted);
    void createAssignableInterface();
    void createCueAssignableInterface(TimelineCue& cue);
    void sortCues();
    void applyCueTimestamp(TimelineCueID id, qint64 timestamp);
    void applyCueName(TimelineCueID id, const QString& name);
    void applyCueSelected(TimelineCueID id, bool selected);
    // Unselects every cue, the cues' lock held; whether one was selected.
    bool deselectCues();
    void doRemoveCue(TimelineCueID id);
    QString makeUniqueCueName(const QString& wanted) const;

    qint64 clockMs() const;
    void anchorPlayhead();
    void setPlayheadValue(qint64 ms);
    void setPlayState(PlayState state);
    void doPlay();
    void doPause();
    void doStop();
    // Drops the next cue and cancels its timed call and the audio's delayed
    // start: the playhead no longer runs.
    void cancelRunningCalls();
    void doSetPlayhead(qint64 requested, bool impact);
    void doSetDuration(qint64 duration);
    void scheduleNextCue();
    void armCueTimer(qint64 delayMs);
    void onCueTimer();
    void executeCue(TimelineCue* cue);
    void scheduleAudioStart();
    void startAudioFrom(qint64 fromMs);
    void applyMasterOpacity();

    SequenceDisplayerPrivate* m_owner;
    Services m_services;
    CueObserver m_cueObserver;
    mutable std::recursive_mutex m_cuesMutex;
    // The manager the cues follow; under the cue list's lock.
    SequenceManager* m_sequences = nullptr;
    std::vector<TimelineCue*> m_cues; // owned, sorted by timestamp (stable)
    quint32 m_nextCueId = 1;
    std::unique_ptr<AssignableInterfaceBase> m_assignableInterface;
    std::atomic<bool> m_overrideOpacity {false};
    std::atomic<float> m_overriddenOpacity {1.0f};
    QString m_audioFilePath;
    mutable std::mutex m_pathMutex;
    std::atomic<qint64> m_duration {defaultDurationMs};
    std::atomic<qint64> m_playhead {0};
    std::atomic<PlayState> m_playState {Stopped};
    TimelineCue* m_nextCue = nullptr;
    // The moment of the cue that has just fired: the next one is looked for
    // from there, so a late timer skips no cue. -1 otherwise.
    qint64 m_catchUpFrom = -1;
    // A jump is being made: a jump cue reached by it does not fire again.
    bool m_jumping = false;
    std::atomic<bool> m_playheadRunning {false};
    std::unique_ptr<TimelineAudioPlayer> m_audio;
    std::atomic<qint64> m_audioStart {0};
    int m_audioStartTimerId = 0;
    int m_cueTimerId = 0;
    QTimer m_playheadUpdateTimer;
    std::optional<TimelineCueBlueprint> m_clipboard;
    std::atomic<qint64> m_playheadAnchor {0};
    std::atomic<qint64> m_clockAnchor {0};
};

} // namespace OV2
