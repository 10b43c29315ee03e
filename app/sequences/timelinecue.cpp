/*
 * Holds the state of one cue and announces each real change of it. The setters compare, store and
 * then emit, so setting a value again emits nothing. The manager's signals arrive in three slots,
 * which pass a change to apply; that change later runs one of the playedSequence methods on the
 * cue. The played identifier and the remembered deleted one work as a pair: a sequence that goes
 * moves from the first to the second, and its return moves it back.
 */
#include "app/sequences/timelinecue.h"

#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"

namespace OV2 {

TimelineCue::TimelineCue(const QString& name)
{
    if (!name.isEmpty())
        setName(name);
}

void TimelineCue::setAssignableInterface(std::unique_ptr<AssignableInterfaceBase> interface)
{
    m_assignableInterface = std::move(interface);
}

void TimelineCue::setTimestamp(qint64 ms)
{
    // The exchange stores the new time and returns the old one in a single atomic step, so the
    // comparison uses the very value that was replaced even if another thread reads or writes
    // meanwhile.
    if (m_timestamp.exchange(ms) != ms)
        emit timestampChanged(int(ms));
}

float TimelineCue::timestampFeedback(qint64 timestamp, qint64 duration)
{
    if (duration <= 0)
        return 0.0f;
    // Dividing as doubles keeps the fraction: 1500 of 6000 gives 0.25. The result is not clamped,
    // so 9000 of 6000 gives 1.5.
    return float(double(timestamp) / double(duration));
}

void TimelineCue::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged(name);
}

void TimelineCue::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged(color);
}

void TimelineCue::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit selectedChanged(selected);
}

void TimelineCue::setActionType(ActionType type)
{
    if (type == m_actionType)
        return;
    m_actionType = type;
    // The remembered deleted sequence is dropped too; otherwise its return would make a cue of
    // another type play it again. The jump target is left alone.
    if (type != PlaySequence) {
        if (!m_playedSequenceId.isNull()) {
            m_playedSequenceId = SceneID();
            emit playedSequenceIdChanged();
        }
        if (!m_deletedPlayedSequenceId.isNull()) {
            m_deletedPlayedSequenceId = SceneID();
            emit isPlayedSequenceDeletedChanged();
        }
    }
    emit actionTypeChanged();
}

void TimelineCue::setTriggerType(TriggerType type)
{
    if (type == m_triggerType)
        return;
    m_triggerType = type;
    emit triggerTypeChanged();
}

void TimelineCue::setPlayedSequenceId(SceneID id)
{
    if (id == m_playedSequenceId)
        return;
    m_playedSequenceId = id;
    // A new choice replaces the deleted sequence, so that one coming back later no longer matches
    // and cannot overwrite the choice.
    if (!m_deletedPlayedSequenceId.isNull()) {
        m_deletedPlayedSequenceId = SceneID();
        emit isPlayedSequenceDeletedChanged();
    }
    emit playedSequenceIdChanged();
}

void TimelineCue::setJumpedCueId(TimelineCueID id)
{
    if (id == m_jumpedCueId)
        return;
    m_jumpedCueId = id;
    emit jumpedCueIdChanged();
}

TimelineCueBlueprint TimelineCue::toBlueprint() const
{
    TimelineCueBlueprint b;
    b.id = m_id;
    b.timestamp = m_timestamp;
    b.name = m_name;
    b.color = m_color;
    b.actionType = m_actionType;
    b.triggerType = m_triggerType;
    b.playedSequenceId = m_playedSequenceId;
    b.jumpedCueId = m_jumpedCueId;
    return b;
}

void TimelineCue::followSequences(SequenceManager* manager)
{
    if (!manager)
        return;
    // Direct makes the slots run inside the manager's emit, while the sequence pointer can still
    // be read; unique makes a second call with the same manager add no further connections.
    const auto direct = Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection);
    connect(manager, &SequenceManager::sequenceAboutToBeDestroyed, this, &TimelineCue::onSequenceAboutToBeDestroyed,
            direct);
    connect(manager, &SequenceManager::sequenceAdded, this, &TimelineCue::onSequenceAdded, direct);
    connect(manager, &SequenceManager::sequenceMarkedAsDraft, this, &TimelineCue::onSequenceMarkedAsDraft, direct);
}

void TimelineCue::apply(std::function<void(TimelineCue&)> change)
{
    if (m_apply)
        m_apply(m_id, std::move(change));
    else
        change(*this);
}

void TimelineCue::onSequenceAboutToBeDestroyed(const SequenceBackend* seq)
{
    if (!seq)
        return;
    // The identifier is copied out here because the change may run later, when the pointer may no
    // longer be valid.
    const SceneID id = seq->id();
    apply([id](TimelineCue& c) { c.playedSequenceGone(id); });
}

void TimelineCue::onSequenceAdded(const SequenceBackend* seq)
{
    if (!seq)
        return;
    const SceneID id = seq->id();
    apply([id](TimelineCue& c) { c.playedSequenceBack(id); });
}

void TimelineCue::onSequenceMarkedAsDraft(SceneID sid, bool draft)
{
    apply([sid, draft](TimelineCue& c) { c.playedSequenceDraft(sid, draft); });
}

void TimelineCue::playedSequenceGone(SceneID id)
{
    // A cue that plays nothing holds a null identifier, so without the null test a null id would
    // match it and be announced as a change.
    if (id.isNull() || id != m_playedSequenceId)
        return;
    // Both fields are set before either signal, so a listener never sees half the move. For a cue
    // playing 7, the pair goes from (7, null) to (null, 7).
    m_playedSequenceId = SceneID();
    m_deletedPlayedSequenceId = id;
    emit playedSequenceIdChanged();
    emit isPlayedSequenceDeletedChanged();
}

void TimelineCue::playedSequenceBack(SceneID id)
{
    // Only the sequence remembered as deleted is taken back; any other added sequence leaves the
    // cue as it is.
    if (id.isNull() || id != m_deletedPlayedSequenceId || id == m_playedSequenceId)
        return;
    m_playedSequenceId = id;
    m_deletedPlayedSequenceId = SceneID();
    emit isPlayedSequenceDeletedChanged();
    emit playedSequenceIdChanged();
}

void TimelineCue::playedSequenceDraft(SceneID id, bool draft)
{
    if (id != m_playedSequenceId || draft == m_playedSequenceDraft)
        return;
    m_playedSequenceDraft = draft;
    emit isPlayedSequenceMarkedAsDraftChanged();
}

} // namespace OV2
