/*
 * Turns each request of the timeline panel into one undoable action. An edit method looks the cue
 * up, tidies the value and compares it with the present one; edit and push then hand an action to
 * the undo stack, or run it at once when there is none. The change itself is a function that gets
 * the timeline and the cue's identifier when it runs, so it captures plain values and no cue
 * pointer.
 */
#include "app/sequences/timelineeditor.h"

#include "app/Actions/undoredostack.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelinecueactions.h"
#include "app/sequences/timelinecuemodel.h"
#include "app/sequences/timelineshadereffectrenderer.h"

#include <QRegularExpression>

#include <algorithm>

namespace OV2 {

namespace {

// What a cue of its action type refers to: its played sequence or its
// jumped cue.
quint32 targetOf(const TimelineCue& cue)
{
    // 0 stands for no target, as it does in idValue.
    switch (cue.actionType()) {
    case TimelineCue::PlaySequence:
        return cue.playedSequenceId().value();
    case TimelineCue::JumpToCue:
        return cue.jumpedCueId().value();
    default:
        return 0;
    }
}

// Whether a name is the one a cue was given for what it does, the number
// that made it unique included.
bool isAutomaticName(const QString& name, const QString& automatic)
{
    if (name == automatic)
        return true;
    // For the automatic name "Intro", the name "Intro (2)" loses its ending and matches, while
    // "Intro 2" has no such ending and counts as a person's own.
    static const QRegularExpression suffix(QStringLiteral(" \\(\\d+\\)$"));
    QString base = name;
    base.remove(suffix);
    return base != name && base == automatic;
}

// Makes the cue do something else (Asio Thread): its action type and what
// it refers to; a name and a colour it had from what it did follow.
void retarget(TimelineBackend& t, TimelineCueID id, TimelineCue::ActionType type, quint32 target)
{
    const TimelineCue* cue = t.cue(id);
    if (!cue)
        return;
    // Both looks and both comparisons come before the first setter: once the type has changed,
    // targetOf would read the new type's target and the old look could not be found again.
    const TimelineBackend::CueLook before = t.cueLook(cue->actionType(), targetOf(*cue));
    const TimelineBackend::CueLook after = t.cueLook(type, target);
    const bool automaticName = isAutomaticName(cue->name(), before.name);
    const bool automaticColour = cue->color() == before.color;
    t.setCueActionType(id, type);
    if (type == TimelineCue::PlaySequence)
        t.setCuePlayedSequenceId(id, SceneID(target));
    else if (type == TimelineCue::JumpToCue)
        t.setCueJumpedCueId(id, TimelineCueID(target));
    if (automaticName)
        t.setCueName(id, after.name);
    if (automaticColour)
        t.setCueColor(id, after.color);
}

} // namespace

TimelineEditor::TimelineEditor(QObject* parent)
    : QObject(parent)
    , m_cues(new TimelineCueModel(this))
{
    // m_cues exists by now, which setTimeline needs. Without a displayer the edits do nothing
    // until a timeline is set.
    if (SequenceDisplayer::exists())
        setTimeline(SequenceDisplayer::instance()->timelineBackend());
}

TimelineEditor::~TimelineEditor() = default;

void TimelineEditor::setTimeline(TimelineBackend* timeline)
{
    if (m_timeline == timeline)
        return;
    m_timeline = timeline;
    // The model changes over before the signal, so a listener that reads the cues finds the new
    // timeline's rows.
    m_cues->setTimeline(timeline);
    emit timelineChanged();
}

void TimelineEditor::push(std::unique_ptr<UndoRedoAction> action)
{
    if (UndoRedoStack::exists()) {
        UndoRedoStack::instance()->pushAction(std::move(action));
        return;
    }
    // Without a history the edit is made all the same; the completion keeps
    // the action until it has finished.
    std::shared_ptr<UndoRedoAction> held(std::move(action));
    held->redo([held] {});
}

void TimelineEditor::addCue(TimelineCue::ActionType type, int timestamp, const QVariant& target)
{
    if (!m_timeline)
        return;
    // With a length of 60000, a timestamp of -50 becomes 0 and one of 70000 becomes 60000.
    const int at = int(std::clamp<qint64>(timestamp, 0, m_timeline->timelineDuration()));
    push(std::make_unique<TimelineAddCueAction>(m_timeline.data(), type, at, idValue(target)));
}

void TimelineEditor::edit(TimelineCueID id, bool changes, std::function<void(TimelineBackend&, TimelineCueID)> change)
{
    // The caller has worked out whether anything changes; if not, no empty step lands on the undo
    // stack.
    if (!m_timeline || !changes)
        return;
    push(std::make_unique<TimelineEditCueAction>(m_timeline.data(), id, std::move(change)));
}

void TimelineEditor::moveCue(TimelineCueID id, int timestamp)
{
    const TimelineCue* cue = m_timeline ? m_timeline->cue(id) : nullptr;
    if (!cue)
        return;
    const int to = int(std::clamp<qint64>(timestamp, 0, m_timeline->timelineDuration()));
    // Compared after the limit is applied: a cue at the end that is dragged further past it makes
    // no step.
    edit(id, cue->timestamp() != to, [to](TimelineBackend& t, TimelineCueID cueId) { t.setCueTimestamp(cueId, to); });
}

void TimelineEditor::renameCue(TimelineCueID id, const QString& name)
{
    const TimelineCue* cue = m_timeline ? m_timeline->cue(id) : nullptr;
    const QString wanted = name.trimmed();
    if (!cue)
        return;
    // Spaces around the name are gone by now, so " Intro " changes nothing on a cue called
    // "Intro", and a name of spaces alone is dropped.
    edit(id, !wanted.isEmpty() && wanted != cue->name(),
         [wanted](TimelineBackend& t, TimelineCueID cueId) { t.setCueName(cueId, wanted); });
}

void TimelineEditor::setCueActionType(TimelineCueID id, TimelineCue::ActionType type)
{
    const TimelineCue* cue = m_timeline ? m_timeline->cue(id) : nullptr;
    if (!cue)
        return;
    // A new type starts with no target (0); choosing the same type again keeps the target the cue
    // has.
    edit(id, cue->actionType() != type,
         [type](TimelineBackend& t, TimelineCueID cueId) { retarget(t, cueId, type, 0); });
}

void TimelineEditor::setCueTriggerType(TimelineCueID id, TimelineCue::TriggerType type)
{
    const TimelineCue* cue = m_timeline ? m_timeline->cue(id) : nullptr;
    if (!cue)
        return;
    edit(id, cue->triggerType() != type,
         [type](TimelineBackend& t, TimelineCueID cueId) { t.setCueTriggerType(cueId, type); });
}

void TimelineEditor::setCuePlayedSequence(TimelineCueID id, const QVariant& sequence)
{
    retargetCue(id, TimelineCue::PlaySequence, idValue(sequence));
}

void TimelineEditor::setCueJumpedCue(TimelineCueID id, const QVariant& jumped)
{
    retargetCue(id, TimelineCue::JumpToCue, idValue(jumped));
}

void TimelineEditor::retargetCue(TimelineCueID id, TimelineCue::ActionType type, quint32 target)
{
    const TimelineCue* cue = m_timeline ? m_timeline->cue(id) : nullptr;
    if (!cue)
        return;
    // The type counts as well as the number: a cue that jumps to cue 7 and shall now play sequence
    // 7 has an equal target but still changes.
    edit(id, cue->actionType() != type || targetOf(*cue) != target,
         [type, target](TimelineBackend& t, TimelineCueID cueId) { retarget(t, cueId, type, target); });
}

void TimelineEditor::removeCue(TimelineCueID id)
{
    if (m_timeline && m_timeline->cue(id))
        push(std::make_unique<TimelineRemoveCueAction>(m_timeline.data(), id));
}

void TimelineEditor::setDuration(int duration)
{
    // A length of zero or less is ignored, not raised to a smallest one.
    if (m_timeline && duration > 0 && duration != m_timeline->timelineDuration())
        push(std::make_unique<TimelineDurationAction>(m_timeline.data(), duration));
}

void TimelineEditor::setAudioFile(const QUrl& url)
{
    // A local URL is turned into a file path, any other is kept as its text, so the comparison
    // below is with the form that gets stored.
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    if (m_timeline && !path.isEmpty() && path != m_timeline->audioFilePath())
        push(std::make_unique<TimelineAudioFileAction>(m_timeline.data(), path));
}

void TimelineEditor::removeAudioFile()
{
    // An empty path stands for no sound file.
    if (m_timeline && !m_timeline->audioFilePath().isEmpty())
        push(std::make_unique<TimelineAudioFileAction>(m_timeline.data(), QString()));
}

quint32 TimelineEditor::idValue(const QVariant& id)
{
    // The kind is lost here: sequence 5 and cue 5 both give 5, so only numbers of one kind can be
    // compared.
    if (id.userType() == qMetaTypeId<SceneID>())
        return id.value<SceneID>().value();
    if (id.userType() == qMetaTypeId<TimelineCueID>())
        return id.value<TimelineCueID>().value();
    // Plain numbers and text made of digits pass too: "12" gives 12, while "abc" or an invalid
    // variant gives 0.
    bool ok = false;
    const uint value = id.toUInt(&ok);
    return ok ? value : 0;
}

float TimelineEditor::divisionDuration(float viewedMs, float widthPixels)
{
    // The function that places the drawn lines, so the panel's spacing agrees with the picture.
    return TimelineShaderEffectRenderer::divisionDuration(viewedMs, widthPixels);
}

} // namespace OV2
