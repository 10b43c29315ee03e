#pragma once

// What the timeline panel edits through ("TimelineEditor", made by the
// panel's QML): its cues as a model of the visible ones, and the cue edits
// a person makes there, each pushed on the undo stack as one step (adding a
// cue at a time, moving it, each of its settings, removing it), the
// timeline's length and its sound file. The transport and the playhead are
// the timeline's own slots, which the panel calls directly.
//
// GUI thread. The timeline is the sequence displayer's unless one is set.

#include "app/sequences/timelinecue.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

namespace OV2 {

class TimelineBackend;
class TimelineCueModel;
class UndoRedoAction;

class TimelineEditor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OV2::TimelineBackend* timeline READ timeline WRITE setTimeline NOTIFY timelineChanged)
    Q_PROPERTY(OV2::TimelineCueModel* cues READ cues CONSTANT)

public:
    explicit TimelineEditor(QObject* parent = nullptr);
    ~TimelineEditor() override;

    TimelineBackend* timeline() const { return m_timeline.data(); }
    void setTimeline(TimelineBackend* timeline);
    TimelineCueModel* cues() const { return m_cues; }

    // A cue of an action type at a timestamp: target is the played
    // sequence's identifier (PlaySequence; none: blackout) or the jumped
    // cue's (JumpToCue; none: the start).
    Q_INVOKABLE void addCue(OV2::TimelineCue::ActionType type, int timestamp, const QVariant& target);
    Q_INVOKABLE void moveCue(OV2::TimelineCueID id, int timestamp);
    Q_INVOKABLE void renameCue(OV2::TimelineCueID id, const QString& name);
    Q_INVOKABLE void setCueActionType(OV2::TimelineCueID id, OV2::TimelineCue::ActionType type);
    Q_INVOKABLE void setCueTriggerType(OV2::TimelineCueID id, OV2::TimelineCue::TriggerType type);
    // The sequence (none: blackout); the cue takes its colour.
    Q_INVOKABLE void setCuePlayedSequence(OV2::TimelineCueID id, const QVariant& sequence);
    // The cue jumped to (none: the start).
    Q_INVOKABLE void setCueJumpedCue(OV2::TimelineCueID id, const QVariant& cue);
    Q_INVOKABLE void removeCue(OV2::TimelineCueID id);
    // The timeline's length in ms; cues past it move to its end.
    Q_INVOKABLE void setDuration(int duration);
    // The sound file that plays with the timeline, chosen or taken away.
    Q_INVOKABLE void setAudioFile(const QUrl& url);
    Q_INVOKABLE void removeAudioFile();

    // The number inside a sequence's or a cue's identifier (0 for anything
    // else), for the views to compare them.
    Q_INVOKABLE static quint32 idValue(const QVariant& id);
    // The time between two big lines of the time scale the waveform strip
    // draws, for a viewed duration on a width in pixels.
    Q_INVOKABLE static float divisionDuration(float viewedMs, float widthPixels);

signals:
    void timelineChanged();

private:
    void push(std::unique_ptr<UndoRedoAction> action);
    // An edit of an existing cue, unless the cue is not there or the edit
    // would change nothing.
    void edit(TimelineCueID id, bool changes, std::function<void(TimelineBackend&, TimelineCueID)> change);
    // The cue plays a sequence or jumps to a cue, unless it already does.
    void retargetCue(TimelineCueID id, TimelineCue::ActionType type, quint32 target);

    QPointer<TimelineBackend> m_timeline;
    TimelineCueModel* m_cues; // a child
};

} // namespace OV2
