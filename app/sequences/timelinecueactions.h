#pragma once

// The timeline panel's undoable edits, one step each: its cues, its length
// and its sound file. Every action keeps
// what its undo and later redos need from its first redo: the cue's record
// before and after a change, or the whole record of a cue it adds or
// removes (with the jump cues that pointed at a removed one), so a redo
// brings a cue back under the identifier it had. Their work runs on the
// timeline's Asio Thread, after what was queued there before, and completes
// there. A timeline that is gone completes them at once, doing nothing.

#include "app/Actions/undoredoaction.h"
#include "app/sequences/timelinecue.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace OV2 {

class TimelineBackend;

// Adds a cue of an action type (named and coloured as the timeline's add
// slots do); undo removes it, a later redo makes it again from its record.
class TimelineAddCueAction : public UndoRedoAction
{
public:
    // target: the played sequence or the jumped cue (0: none).
    TimelineAddCueAction(TimelineBackend* timeline, TimelineCue::ActionType type, int timestamp, quint32 target);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

    // Null until the first redo has completed.
    TimelineCueID cueId() const { return m_record ? m_record->id : TimelineCueID(); }

private:
    QPointer<TimelineBackend> m_timeline;
    TimelineCue::ActionType m_type;
    int m_timestamp;
    quint32 m_target;
    std::optional<TimelineCueBlueprint> m_record;
};

// Removes a cue; undo makes it again under its identifier and points the
// jump cues that jumped to it back at it.
class TimelineRemoveCueAction : public UndoRedoAction
{
public:
    TimelineRemoveCueAction(TimelineBackend* timeline, TimelineCueID id);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

private:
    QPointer<TimelineBackend> m_timeline;
    TimelineCueID m_id;
    std::optional<TimelineCueBlueprint> m_record;
    // The cues that jumped to it, as they were.
    std::vector<TimelineCueBlueprint> m_jumpers;
};

// Changes one cue: the change runs on the Asio Thread the first time; undo
// and later redos put back the cue's whole record from before or after it
// (a new action type, for one, also forgets the played sequence).
class TimelineEditCueAction : public UndoRedoAction
{
public:
    using Change = std::function<void(TimelineBackend&, TimelineCueID)>;

    TimelineEditCueAction(TimelineBackend* timeline, TimelineCueID id, Change change);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

    // Sets every field of the cue the record names to the record's
    // (Asio Thread).
    static void applyRecord(TimelineBackend& timeline, const TimelineCueBlueprint& record);

private:
    QPointer<TimelineBackend> m_timeline;
    TimelineCueID m_id;
    Change m_change;
    std::optional<TimelineCueBlueprint> m_before;
    std::optional<TimelineCueBlueprint> m_after;
};

// Sets the timeline's length; the cues past a shorter length move to its
// end, and undo puts back the length and those cues where they were.
class TimelineDurationAction : public UndoRedoAction
{
public:
    TimelineDurationAction(TimelineBackend* timeline, int duration);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

private:
    QPointer<TimelineBackend> m_timeline;
    int m_duration;
    std::optional<qint64> m_before;
    // The cues the new length cut, as they were.
    std::vector<TimelineCueBlueprint> m_cut;
};

// Chooses the timeline's sound file, or takes it away (an empty path); a
// sound longer than the timeline lengthens it. Undo puts back the file it
// had and the length from before.
class TimelineAudioFileAction : public UndoRedoAction
{
public:
    TimelineAudioFileAction(TimelineBackend* timeline, QString path);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

private:
    QPointer<TimelineBackend> m_timeline;
    QString m_path;
    std::optional<QString> m_beforePath;
    std::optional<qint64> m_beforeDuration;
};

} // namespace OV2
