/*
 * Carries out the timeline's undoable edits by recording state on the way forward and writing it
 * back on undo. Edits that only touch the timeline go through onTimeline, which queues the work
 * and then calls the completion; adding a cue, restoring one and changing the sound call the
 * timeline directly and complete from its callbacks. The queued work uses the action's own fields,
 * so an action has to outlive its completion, and an undo relies on what an earlier redo recorded.
 */
#include "app/sequences/timelinecueactions.h"

#include "app/sequences/sequencemanager.h"
#include "app/sequences/timelinebackend.h"

#include <QUrl>

namespace OV2 {

namespace {

using Completion = UndoRedoAction::Completion;

// Runs work on the timeline's Asio Thread after what is queued there, then
// completes; without the timeline, completes at once. The project is
// marked modified (GUI thread).
void onTimeline(const QPointer<TimelineBackend>& timeline, const Completion& done,
                std::function<void(TimelineBackend&)> work)
{
    TimelineBackend* t = timeline.data();
    if (!t) {
        done();
        return;
    }
    SequenceManager::markProjectModified();
    // The timeline runs what is queued on its thread before it goes.
    t->whenIdle([t, done, work = std::move(work)] {
        // The completion follows the work on the same thread, so whoever waits for it finds the
        // change made and the action's records filled in.
        work(*t);
        done();
    });
}

} // namespace

// ---- adding

TimelineAddCueAction::TimelineAddCueAction(TimelineBackend* timeline, TimelineCue::ActionType type, int timestamp,
                                           quint32 target)
    : m_timeline(timeline)
    , m_type(type)
    , m_timestamp(timestamp)
    , m_target(target)
{
}

void TimelineAddCueAction::redo(const Completion& done)
{
    TimelineBackend* t = m_timeline.data();
    if (!t) {
        done();
        return;
    }
    SequenceManager::markProjectModified();
    // Runs once the cue exists and takes its record afresh from the timeline, including the
    // identifier it was given. If the cue cannot be found, the earlier record stays.
    const auto recorded = [this, t, done](TimelineCueID id) {
        if (const TimelineCue* c = t->cue(id))
            m_record = c->toBlueprint();
        done();
    };
    // Without a record this is the first run and the cue is built from type, time and target; with
    // one, the cue is rebuilt from the record.
    if (m_record)
        t->addCueFromBlueprint(*m_record, true, recorded);
    else
        t->addCueOfType(m_type, m_timestamp, m_target, recorded);
}

void TimelineAddCueAction::undo(const Completion& done)
{
    // The identifier is copied before the work is queued, so the work does not read the record.
    // The record itself is kept, because the next redo rebuilds the cue from it.
    const TimelineCueID id = cueId();
    onTimeline(m_timeline, done, [id](TimelineBackend& t) { t.removeCue(id); });
}

// ---- removing

TimelineRemoveCueAction::TimelineRemoveCueAction(TimelineBackend* timeline, TimelineCueID id)
    : m_timeline(timeline)
    , m_id(id)
{
}

void TimelineRemoveCueAction::redo(const Completion& done)
{
    onTimeline(m_timeline, done, [this](TimelineBackend& t) {
        const TimelineCue* cue = t.cue(m_id);
        // Cleared before the cue is looked up, so that when it is not found, undo has no record
        // and adds nothing instead of bringing back a stale cue.
        m_record.reset();
        m_jumpers.clear();
        if (!cue)
            return;
        m_record = cue->toBlueprint();
        // Collected before the removal, which changes these cues. A cue that jumps to itself is
        // skipped here, as its own record already holds that target.
        for (const TimelineCue* other : t.cuesInOrder())
            if (other != cue && other->jumpedCueId() == m_id)
                m_jumpers.push_back(other->toBlueprint());
        t.removeCue(m_id);
    });
}

void TimelineRemoveCueAction::undo(const Completion& done)
{
    TimelineBackend* t = m_timeline.data();
    if (!t || !m_record) {
        done();
        return;
    }
    SequenceManager::markProjectModified();
    t->addCueFromBlueprint(*m_record, true, [this, t, done](TimelineCueID id) {
        // The action takes over the identifier the timeline reports, so the next redo removes this
        // cue and the jump cues below point at it.
        m_id = id;
        m_record->id = id;
        // The removal turned them into cues that do nothing.
        for (const TimelineCueBlueprint& jumper : m_jumpers) {
            // Just the type and the target are put back; a jump cue's name, colour and time stay
            // as they are now.
            t->setCueActionType(jumper.id, jumper.actionType);
            t->setCueJumpedCueId(jumper.id, id);
        }
        done();
    });
}

// ---- changing

TimelineEditCueAction::TimelineEditCueAction(TimelineBackend* timeline, TimelineCueID id, Change change)
    : m_timeline(timeline)
    , m_id(id)
    , m_change(std::move(change))
{
}

void TimelineEditCueAction::applyRecord(TimelineBackend& t, const TimelineCueBlueprint& r)
{
    // The action type first: any but PlaySequence forgets the sequence.
    t.setCueActionType(r.id, r.actionType);
    t.setCueTriggerType(r.id, r.triggerType);
    t.setCuePlayedSequenceId(r.id, r.playedSequenceId);
    t.setCueJumpedCueId(r.id, r.jumpedCueId);
    t.setCueName(r.id, r.name);
    t.setCueColor(r.id, r.color);
    t.setCueTimestamp(r.id, int(r.timestamp));
}

void TimelineEditCueAction::redo(const Completion& done)
{
    onTimeline(m_timeline, done, [this](TimelineBackend& t) {
        // The change function runs once and later redos write its recorded result, so even a
        // change that depends on the current state, such as a toggle, gives the same outcome each
        // time.
        if (m_after) {
            applyRecord(t, *m_after);
            return;
        }
        const TimelineCue* cue = t.cue(m_id);
        if (!cue)
            return;
        m_before = cue->toBlueprint();
        // The cue pointer is read again right after the change, so the change must not remove the
        // cue.
        m_change(t, m_id);
        m_after = cue->toBlueprint();
    });
}

void TimelineEditCueAction::undo(const Completion& done)
{
    onTimeline(m_timeline, done, [this](TimelineBackend& t) {
        if (m_before)
            applyRecord(t, *m_before);
    });
}

// ---- the length

TimelineDurationAction::TimelineDurationAction(TimelineBackend* timeline, int duration)
    : m_timeline(timeline)
    , m_duration(duration)
{
}

void TimelineDurationAction::redo(const Completion& done)
{
    onTimeline(m_timeline, done, [this](TimelineBackend& t) {
        // Recorded on the first run only, and before the new length is set, since that moves the
        // cues. Going from 10000 to 6000 with cues at 4000, 6000 and 8000 records just the one at
        // 8000; a cue exactly at the new end is not cut.
        if (!m_before) {
            m_before = t.timelineDuration();
            for (const TimelineCue* cue : t.cuesInOrder())
                if (cue->timestamp() > m_duration)
                    m_cut.push_back(cue->toBlueprint());
        }
        t.setTimelineDuration(m_duration);
    });
}

void TimelineDurationAction::undo(const Completion& done)
{
    onTimeline(m_timeline, done, [this](TimelineBackend& t) {
        // The length goes back before the cues: in the same example the timeline is 10000 long
        // again by the time its cue returns to 8000.
        if (m_before)
            t.setTimelineDuration(int(*m_before));
        for (const TimelineCueBlueprint& cue : m_cut)
            t.setCueTimestamp(cue.id, cue.timestamp);
    });
}

// ---- the sound file

namespace {

// The file becomes the timeline's sound (GUI thread: the asset tables find
// it); an empty path takes the sound away.
void adoptSound(TimelineBackend& t, const QString& path)
{
    if (path.isEmpty())
        t.removeAudioFile();
    else
        t.setAudioFilePath(QUrl::fromLocalFile(path));
}

} // namespace

TimelineAudioFileAction::TimelineAudioFileAction(TimelineBackend* timeline, QString path)
    : m_timeline(timeline)
    , m_path(std::move(path))
{
}

void TimelineAudioFileAction::redo(const Completion& done)
{
    TimelineBackend* t = m_timeline.data();
    if (!t) {
        done();
        return;
    }
    SequenceManager::markProjectModified();
    // An empty recorded path means the timeline had no sound, while an unset one means that no
    // redo has run; undo tells the two apart and acts only on the first. Later redos keep the
    // original values.
    if (!m_beforePath) {
        m_beforePath = t->audioFilePath();
        m_beforeDuration = t->timelineDuration();
    }
    adoptSound(*t, m_path);
    // Completes only after the work that was queued on the timeline, including what adopting the
    // sound put there.
    t->whenIdle(done);
}

void TimelineAudioFileAction::undo(const Completion& done)
{
    TimelineBackend* t = m_timeline.data();
    if (!t || !m_beforePath) {
        done();
        return;
    }
    SequenceManager::markProjectModified();
    adoptSound(*t, *m_beforePath);
    const qint64 before = m_beforeDuration.value_or(t->timelineDuration());
    // The length is set after that queued work, so that a length set by adopting the sound does
    // not win. If a sound of 90000 had stretched a timeline of 60000, undo ends at 60000.
    t->whenIdle([t, before, done] {
        t->setTimelineDuration(int(before));
        done();
    });
}

} // namespace OV2
