#pragma once

// One cue of the timeline: a named, coloured mark at a millisecond
// timestamp with an action (play a sequence or black out, pause, stop, jump
// to another cue, nothing). The timeline backend is the only writer of its
// fields; each setter announces a change. A cue follows the sequence it
// plays: it notices when that sequence goes, comes back, or is marked as a
// draft.

#include "app/sequences/sequencerids.h"
#include "src/core/base/ids.h"
#include "src/ressource/assignableaction.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace OV2 {

class SequenceBackend;
class SequenceManager;
struct TimelineCueBlueprint;

class TimelineCue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int timestamp READ timestampInt NOTIFY timestampChanged)
    Q_PROPERTY(OV2::TimelineCueID id READ id CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
    Q_PROPERTY(bool selected READ isSelected NOTIFY selectedChanged)
    Q_PROPERTY(OV2::TimelineCue::ActionType actionType READ actionType NOTIFY actionTypeChanged)
    Q_PROPERTY(OV2::TimelineCue::TriggerType triggerType READ triggerType NOTIFY triggerTypeChanged)
    Q_PROPERTY(OV2::SceneID playedSequenceId READ playedSequenceId NOTIFY playedSequenceIdChanged)
    Q_PROPERTY(OV2::TimelineCueID jumpedCueId READ jumpedCueId NOTIFY jumpedCueIdChanged)
    Q_PROPERTY(OV2::AssignableInterfaceBase* assignableInterface READ assignableInterface CONSTANT)
    Q_PROPERTY(bool isPlayedSequenceDeleted READ isPlayedSequenceDeleted NOTIFY isPlayedSequenceDeletedChanged)
    Q_PROPERTY(bool isPlayedSequenceMarkedAsDraft READ isPlayedSequenceMarkedAsDraft
                   NOTIFY isPlayedSequenceMarkedAsDraftChanged)

public:
    enum ActionType { PlaySequence = 0, Pause = 1, Stop = 2, JumpToCue = 3, None = 4 };
    Q_ENUM(ActionType)
    enum TriggerType { Instant = 0, Manual = 1 };
    Q_ENUM(TriggerType)

    explicit TimelineCue(const QString& name);

    TimelineCueID id() const { return m_id; }
    void setId(TimelineCueID id) { m_id = id; }
    qint64 timestamp() const { return m_timestamp; }
    int timestampInt() const { return int(m_timestamp); }
    void setTimestamp(qint64 ms);
    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    ActionType actionType() const { return m_actionType; }
    // Anything but PlaySequence forgets the played sequence.
    void setActionType(ActionType type);
    TriggerType triggerType() const { return m_triggerType; }
    void setTriggerType(TriggerType type);
    SceneID playedSequenceId() const { return m_playedSequenceId; }
    void setPlayedSequenceId(SceneID id);
    TimelineCueID jumpedCueId() const { return m_jumpedCueId; }
    void setJumpedCueId(TimelineCueID id);
    bool isPlayedSequenceDeleted() const { return !m_deletedPlayedSequenceId.isNull(); }
    bool isPlayedSequenceMarkedAsDraft() const { return m_playedSequenceDraft; }

    TimelineCueBlueprint toBlueprint() const;

    // The feedback value of a timestamp: its fraction of the timeline's
    // duration; 0 for a duration of 0 or less.
    static float timestampFeedback(qint64 timestamp, qint64 duration);

    // Its bindable actions (go to the cue, set its timestamp); made by the
    // timeline that holds it, which they drive. Null until then.
    AssignableInterfaceBase* assignableInterface() const { return m_assignableInterface.get(); }
    void setAssignableInterface(std::unique_ptr<AssignableInterfaceBase> interface);

    // The sequence manager's announcements reach the cue on the manager's
    // thread (the timeline connects them directly); the changes they make
    // run where the timeline changes its cues, through apply (given the
    // cue's identifier and the change). Without apply they run at once.
    using Apply = std::function<void(TimelineCueID, std::function<void(TimelineCue&)>)>;
    void setApply(Apply apply) { m_apply = std::move(apply); }
    // Connects the manager's announcements to the cue, directly: the
    // sequence is read while the manager still holds it.
    void followSequences(SequenceManager* manager);

    // What the announcements change: the played sequence goes (remembered
    // as deleted), comes back, or is marked as a draft or no longer.
    void playedSequenceGone(SceneID id);
    void playedSequenceBack(SceneID id);
    void playedSequenceDraft(SceneID id, bool draft);

signals:
    void timestampChanged(int timestamp);
    void nameChanged(QString name);
    void colorChanged(QColor color);
    void selectedChanged(bool selected);
    void actionTypeChanged();
    void triggerTypeChanged();
    void playedSequenceIdChanged();
    void jumpedCueIdChanged();
    void isPlayedSequenceDeletedChanged();
    void isPlayedSequenceMarkedAsDraftChanged();

private slots:
    void onSequenceAboutToBeDestroyed(const OV2::SequenceBackend* seq);
    void onSequenceAdded(const OV2::SequenceBackend* seq);
    void onSequenceMarkedAsDraft(OV2::SceneID sid, bool draft);

private:
    void apply(std::function<void(TimelineCue&)> change);

    TimelineCueID m_id;
    std::atomic<qint64> m_timestamp {0};
    QString m_name;
    QColor m_color;
    bool m_selected = false;
    ActionType m_actionType = None;
    TriggerType m_triggerType = Instant;
    SceneID m_playedSequenceId;
    SceneID m_deletedPlayedSequenceId;
    bool m_playedSequenceDraft = false;
    TimelineCueID m_jumpedCueId;
    std::unique_ptr<AssignableInterfaceBase> m_assignableInterface;
    Apply m_apply;
};

// One cue as the clipboard and the project file carry it.
struct TimelineCueBlueprint
{
    TimelineCueID id;
    qint64 timestamp = 0;
    QString name;
    QColor color;
    TimelineCue::ActionType actionType = TimelineCue::None;
    TimelineCue::TriggerType triggerType = TimelineCue::Instant;
    SceneID playedSequenceId;
    TimelineCueID jumpedCueId;
};

} // namespace OV2

// Known to the meta-object code: the backend's slots take them, and the
// cue's properties carry them to QML and queued calls.
Q_DECLARE_METATYPE(OV2::TimelineCue::ActionType)
Q_DECLARE_METATYPE(OV2::TimelineCue::TriggerType)
