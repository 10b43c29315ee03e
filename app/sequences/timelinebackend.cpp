/*
 * Plays a timeline: a playhead runs on the steady clock, an audio file follows it, and the cues it
 * reaches show sequences, pause, stop or jump. Work passes through onAsio to the do and apply
 * functions, which change the state one job after another. scheduleNextCue picks the coming cue
 * and arms a single timed call; onCueTimer fires that cue through executeCue and schedules again.
 * The cue list is guarded by m_cuesMutex and kept sorted by timestamp, which the searches depend
 * on. A blueprint carries the state to and from the project file.
 */
#include "app/sequences/timelinebackend.h"

#include "app/sequences/playbackengine.h"
#include "app/sequences/timelineaudioassetfactory.h"
#include "app/sequences/uniquename.h"
#include "app/sharedconstants.h"
#include "src/core/base/uniquename.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QXmlStreamWriter>

#include <algorithm>
#include <chrono>
#include <condition_variable>

namespace OV2 {

namespace {

const QString scrollKey = QStringLiteral("scrollFollowsTimeline");
const QColor markerColour(QStringLiteral("#707070"));
const QColor darkColour(QStringLiteral("#111111"));

// The steady clock never jumps when the system time is changed, so the playhead computed from it
// does not jump either.
qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// A null player is replaced by the silent one, so m_audio is never null and the transport
// functions call it without a test. The owner may be null, which is why each use of it is guarded.
TimelineBackend::TimelineBackend(SequenceDisplayerPrivate* owner, std::unique_ptr<TimelineAudioPlayer> audio)
    : m_owner(owner)
    , m_audio(audio ? std::move(audio) : std::make_unique<NullTimelineAudioPlayer>())
{
    // The types the slots take from QML and from queued calls.
    qRegisterMetaType<OV2::TimelineBackend::PlayState>();
    qRegisterMetaType<OV2::TimelineCueID>("OV2::TimelineCueID");
    qRegisterMetaType<OV2::TimelineCue::ActionType>("OV2::TimelineCue::ActionType");
    qRegisterMetaType<OV2::TimelineCue::TriggerType>("OV2::TimelineCue::TriggerType");
    m_playheadUpdateTimer.setInterval(playheadDisplayIntervalMs);
    m_playheadUpdateTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_playheadUpdateTimer, &QTimer::timeout, this, &TimelineBackend::onPlayheadUpdateTimerTimeout);
    // Queued: the state changes on the Asio Thread, the timer lives here.
    connect(this, &TimelineBackend::playStateChanged, this, &TimelineBackend::onPlayStateChanged, Qt::QueuedConnection);
    createAssignableInterface();
}

namespace {

// Wraps a handler that needs only the control's value, dropping the scene and the integer that the
// action also passes. The value ranges from 0 to 1.
std::unique_ptr<AssignableAction> timelineAction(AssignableAction::NameFunction name,
                                                 std::function<void(float)> handler)
{
    return std::make_unique<FloatAssignableAction>([handler](SceneID, int, float v) { handler(v); }, std::move(name),
                                                   std::make_unique<RangedSettings>(0.0f, 1.0f, 2),
                                                   FloatAssignableAction::Registration());
}

// A fraction of the duration, in whole milliseconds.
int fractionOf(qint64 duration, float v)
{
    // A duration of 60000 and a value of 0.25 give 15000; a fraction of a millisecond is cut off,
    // not rounded.
    return int(float(duration) * v);
}

} // namespace

void TimelineBackend::createAssignableInterface()
{
    using Action = SharedConstants::TimelineAction;
    auto fixed = [](const char* name) { return [text = QString::fromLatin1(name)] { return text; }; };
    AssignableInterfaceBase::Actions actions;
    actions[int(Action::NextCue)] = timelineAction(fixed("Sequencer / Timeline / Next Cue"), [this](float) { next(); });
    actions[int(Action::PreviousCue)] =
        timelineAction(fixed("Sequencer / Timeline / Previous Cue"), [this](float) { previous(); });
    actions[int(Action::PlayPauseTimeline)] = timelineAction(fixed("Sequencer / Timeline / Play"), [this](float) {
        // The state is read inside the queued job, not when the control is pressed, so two quick
        // presses toggle twice instead of both acting on the same old state.
        onAsio([this] {
            if (m_playState == Playing)
                doPause();
            else
                doPlay();
        });
    });
    actions[int(Action::StopTimeline)] = timelineAction(fixed("Sequencer / Timeline / Stop"), [this](float) { stop(); });
    actions[int(Action::SetPlayheadPos)] =
        timelineAction(fixed("Sequencer / Timeline / Playhead Position"),
                       [this](float v) { onAsio([this, v] { doSetPlayhead(fractionOf(m_duration, v), true); }); });
    auto interface = std::make_unique<AssignableInterface<SharedConstants::TimelineAction>>();
    interface->setActions(std::move(actions));
    m_assignableInterface = std::move(interface);
}

// Needs the cue's final identifier, so insertCue calls it only after setId. The handlers capture
// the identifier and look the cue up when they run: a job queued before the cue was removed then
// finds nothing, where a captured pointer would dangle.
void TimelineBackend::createCueAssignableInterface(TimelineCue& c)
{
    using Action = SharedConstants::TimelineCueAction;
    const TimelineCueID id = c.id();
    const QPointer<TimelineCue> cueGuard(&c);
    auto named = [cueGuard](const char* pattern) {
        return [cueGuard, text = QString::fromLatin1(pattern)] {
            return text.arg(cueGuard ? cueGuard->name() : QString());
        };
    };
    AssignableInterfaceBase::Actions actions;
    actions[int(Action::PlayCue)] = timelineAction(named("Sequencer / Timeline / %1 / Play"), [this, id](float) {
        onAsio([this, id] {
            if (TimelineCue* target = cue(id))
                doSetPlayhead(target->timestamp(), true);
        });
    });
    actions[int(Action::SetCueTimestamp)] =
        timelineAction(named("Sequencer / Timeline / %1 / Timestamp"), [this, id](float v) {
            onAsio([this, id, v] { applyCueTimestamp(id, fractionOf(m_duration, v)); });
        });
    // The plain pointers are gathered before the map is moved into the interface. Each connection
    // below has its action as context, so it ends with that action.
    std::vector<AssignableAction*> renamed;
    for (const auto& entry : actions)
        renamed.push_back(entry.second.get());
    auto interface = std::make_unique<AssignableInterface<SharedConstants::TimelineCueAction>>();
    interface->setActions(std::move(actions));
    for (AssignableAction* action : renamed)
        connect(&c, &TimelineCue::nameChanged, action, [action] { emit action->nameChanged(action->name()); },
                Qt::DirectConnection);
    // A new timestamp goes back to the controls bound to SetCueTimestamp as
    // its place on the timeline, 0 to 1.
    connect(&c, &TimelineCue::timestampChanged, &c,
            [this, cueGuard](int timestamp) {
                if (cueGuard && cueGuard->assignableInterface())
                    cueGuard->assignableInterface()->feedback(
                        int(Action::SetCueTimestamp),
                        QVariant(TimelineCue::timestampFeedback(timestamp, m_duration)));
            },
            Qt::DirectConnection);
    c.setAssignableInterface(std::move(interface));
}

TimelineBackend::~TimelineBackend()
{
    // The timed calls capture this backend, so they are removed before the wait for work already
    // queued. Without an owner, onAsio ran everything on the spot and there is nothing to wait
    // for.
    if (m_owner) {
        if (m_cueTimerId)
            m_owner->removeTimedCall(m_cueTimerId);
        if (m_audioStartTimerId)
            m_owner->removeTimedCall(m_audioStartTimerId);
        // Nothing queued before may run on a backend that is gone.
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        m_owner->runOnAsioThread([&] {
            std::lock_guard<std::mutex> g(m);
            done = true;
            cv.notify_all();
        });
        std::unique_lock<std::mutex> g(m);
        cv.wait_for(g, std::chrono::seconds(10), [&] { return done; });
    }
    Lock guard(m_cuesMutex);
    for (TimelineCue* c : m_cues)
        delete c;
    m_cues.clear();
    m_assignableInterface.reset();
}

// Each service is optional: the code tests a function before it calls it, and a missing one means
// a fallback text or colour, or no effect.
void TimelineBackend::setServices(Services services)
{
    m_services = std::move(services);
}

// Swapped as a job because executeCue reads the observer from jobs and timed calls.
void TimelineBackend::setCueObserver(CueObserver observer)
{
    onAsio([this, observer] { m_cueObserver = observer; });
}

// Without an owner the work runs at once on the calling thread, so a caller then sees its effect
// on return. With one it must expect the effect later, and the captured values have to outlive the
// call; that is why the lambdas here capture by value.
void TimelineBackend::onAsio(std::function<void()> work)
{
    if (m_owner)
        m_owner->runOnAsioThread(std::move(work));
    else
        work();
}

// Work handed over earlier comes first in the queue, so the function runs once that work is done.
void TimelineBackend::whenIdle(std::function<void()> then)
{
    onAsio(std::move(then));
}

// ---- reading

TimelineCue* TimelineBackend::selectedCue() const
{
    Lock guard(m_cuesMutex);
    for (TimelineCue* c : m_cues)
        if (c->isSelected())
            return c;
    return nullptr;
}

QList<QObject*> TimelineBackend::cuesForQml() const
{
    Lock guard(m_cuesMutex);
    QList<QObject*> out;
    for (TimelineCue* c : m_cues)
        out.append(c);
    return out;
}

// Returns a copy of the list, so that a caller can walk it without holding the lock. The cues
// themselves stay owned by the backend.
std::vector<TimelineCue*> TimelineBackend::cuesInOrder() const
{
    Lock guard(m_cuesMutex);
    return m_cues;
}

std::vector<TimelineCueID> TimelineBackend::cueIds() const
{
    Lock guard(m_cuesMutex);
    std::vector<TimelineCueID> ids;
    for (const TimelineCue* c : m_cues)
        ids.push_back(c->id());
    return ids;
}

// Callers such as insertCue and applyCueName already hold m_cuesMutex when they come here, so the
// mutex has to allow the same thread to lock it again. An unknown identifier gives null.
TimelineCue* TimelineBackend::cue(TimelineCueID id) const
{
    Lock guard(m_cuesMutex);
    for (TimelineCue* c : m_cues)
        if (c->id() == id)
            return c;
    return nullptr;
}

QString TimelineBackend::audioFilePath() const
{
    std::lock_guard<std::mutex> guard(m_pathMutex);
    return m_audioFilePath;
}

bool TimelineBackend::scrollFollowsPlayhead() const
{
    return QSettings().value(scrollKey, true).toBool();
}

// The duration is read once, so the test for zero and the division use the same value even if a
// job changes it in between. A timeline without length gives 0.
float TimelineBackend::normalizedPosition(qint64 timestamp) const
{
    const qint64 d = m_duration;
    return d > 0 ? float(double(timestamp) / double(d)) : 0.0f;
}

// The list is sorted, so the first match is also the nearest: with cues at 1000, 2000 and 2000, a
// search from 1500 returns the earlier listed of the two at 2000. Cues for which skip returns true
// are passed over; an empty skip passes over none.
TimelineCue* TimelineBackend::findCueAtOrAfter(qint64 timestamp, const std::function<bool(const TimelineCue*)>& skip) const
{
    Lock guard(m_cuesMutex);
    for (TimelineCue* c : m_cues)
        if ((!skip || !skip(c)) && c->timestamp() >= timestamp)
            return c;
    return nullptr;
}

// Walks the sorted list from its end, so among cues at the same moment it returns the last listed,
// where findCueAtOrAfter returns the first.
TimelineCue* TimelineBackend::findCueAtOrBefore(qint64 timestamp, const std::function<bool(const TimelineCue*)>& skip) const
{
    Lock guard(m_cuesMutex);
    for (auto it = m_cues.rbegin(); it != m_cues.rend(); ++it)
        if ((!skip || !skip(*it)) && (*it)->timestamp() <= timestamp)
            return *it;
    return nullptr;
}

TimelineCue* TimelineBackend::findCueByName(const QString& name) const
{
    const QString wanted = nameLookupKey(name);
    Lock guard(m_cuesMutex);
    for (TimelineCue* c : m_cues)
        if (nameLookupKey(c->name()) == wanted)
            return c;
    return nullptr;
}

void TimelineBackend::goToCue(const QString& name)
{
    onAsio([this, name] {
        if (TimelineCue* c = findCueByName(name))
            doSetPlayhead(c->timestamp(), true);
    });
}

void TimelineBackend::goToCue(int position)
{
    onAsio([this, position] {
        // Here -1 means no such position; it cannot be mistaken for a cue, whose timestamp
        // applyCueTimestamp keeps at 0 or more. The lock is released before doSetPlayhead, which
        // may fire the cue and call out to the services.
        qint64 t = -1;
        {
            Lock guard(m_cuesMutex);
            if (position >= 0 && position < int(m_cues.size()))
                t = m_cues[std::size_t(position)]->timestamp();
        }
        if (t >= 0)
            doSetPlayhead(t, true);
    });
}

// The null identifier is no error: as a jump target it means the start of the timeline. Only
// another identifier without a cue is unknown.
QString TimelineBackend::getCueName(TimelineCueID id) const
{
    if (const TimelineCue* c = cue(id))
        return c->name();
    return id.isNull() ? QStringLiteral("Start") : QStringLiteral("Unknown");
}

// A null scene means blackout, while any other scene that cannot be named is shown as deleted.
QString TimelineBackend::getSequenceName(SceneID id) const
{
    if (m_services.hasSequence && m_services.hasSequence(id) && m_services.sequenceName)
        return m_services.sequenceName(id);
    return id.isNull() ? QStringLiteral("Blackout") : QStringLiteral("(deleted)");
}

// ---- the cue list

QString TimelineBackend::makeUniqueCueName(const QString& wanted) const
{
    // Every cue counts, the one being named included. The names are
    // gathered once: a name that many cues want tries many numbers.
    QSet<QString> names;
    // Reads m_cues without locking, because applyCueName, which calls this, holds the lock.
    names.reserve(int(m_cues.size()));
    for (const TimelineCue* c : m_cues)
        names.insert(c->name());
    return makeUniqueName(
        wanted, [&names](const QString& n) { return names.contains(n); }, QStringLiteral(" (%1)"));
}

// Needed after every change that can reorder timestamps, since the searches stop at their first
// match. The sort is stable, so cues at the same moment keep their relative order, which decides
// the one found first.
void TimelineBackend::sortCues()
{
    Lock guard(m_cuesMutex);
    std::stable_sort(m_cues.begin(), m_cues.end(),
                     [](const TimelineCue* a, const TimelineCue* b) { return a->timestamp() < b->timestamp(); });
}

void TimelineBackend::insertCue(TimelineCue* c, TimelineCueID wanted)
{
    Lock guard(m_cuesMutex);
    TimelineCueID id = wanted;
    // A wanted identifier is kept when it is free, so that saved jump targets still fit after
    // loading; otherwise the counter supplies one. With the counter at 3, a wanted 7 is granted
    // and moves the counter to 8; a second cue wanting 7 then gets 8.
    if (id.isNull() || cue(id)) {
        while (cue(TimelineCueID(m_nextCueId)))
            ++m_nextCueId;
        id = TimelineCueID(m_nextCueId++);
    }
    m_nextCueId = std::max(m_nextCueId, id.value() + 1);
    c->setId(id);
    // Appended at the end whatever its timestamp: the callers set the timestamp next, still under
    // the lock, and applyCueTimestamp sorts the list.
    m_cues.push_back(c);
    createCueAssignableInterface(*c);
    followSequences(*c);
}

// The manager is also remembered, so that insertCue can hand it to cues added later.
void TimelineBackend::followSequences(SequenceManager* manager)
{
    Lock guard(m_cuesMutex);
    m_sequences = manager;
    for (TimelineCue* c : m_cues)
        c->followSequences(manager);
}

void TimelineBackend::followSequences(TimelineCue& c)
{
    // Gives the cue a way to have changes made to it as jobs under the lock. The cue is looked up
    // again by identifier when the job runs, because it may have been removed since.
    c.setApply([this](TimelineCueID id, std::function<void(TimelineCue&)> change) {
        onAsio([this, id, change] {
            Lock guard(m_cuesMutex);
            if (TimelineCue* found = cue(id))
                change(*found);
        });
    });
    c.followSequences(m_sequences);
}

void TimelineBackend::applyCueTimestamp(TimelineCueID id, qint64 timestamp)
{
    TimelineCue* c = cue(id);
    if (!c)
        return;
    // With a duration of 60000, a request for 75000 lands on 60000 and a negative one on 0. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp does not
    // allow.
    c->setTimestamp(std::clamp<qint64>(timestamp, 0, std::max<qint64>(0, m_duration)));
    sortCues();
    // The armed timed call was chosen for the old order and moment, so a running timeline has to
    // pick its next cue again.
    if (m_playState == Playing)
        scheduleNextCue();
}

void TimelineBackend::applyCueName(TimelineCueID id, const QString& name)
{
    Lock guard(m_cuesMutex);
    TimelineCue* c = cue(id);
    // A cue that already has this name must return here: makeUniqueCueName counts the cue's own
    // name as taken and would add a number to it.
    if (!c || c->name() == name)
        return;
    c->setName(makeUniqueCueName(name));
}

void TimelineBackend::applyCueSelected(TimelineCueID id, bool selected)
{
    Lock guard(m_cuesMutex);
    TimelineCue* c = cue(id);
    if (!c || c->isSelected() == selected)
        return;
    // At most one cue stays selected through this path, so the others are cleared first. When one
    // was cleared the signal goes out twice, and listeners may see the moment with no selection.
    if (selected && deselectCues())
        emit selectedCueChanged();
    c->setSelected(selected);
    emit selectedCueChanged();
}

// The cue object is created on the calling thread, to which it then belongs as a QObject;
// everything else happens in the job. The function setUp finishes the cue before cuesChanged is
// emitted, so views are told of a complete cue, and added receives the identifier last.
void TimelineBackend::addNamedCue(const QString& wantedName, int timestamp, std::function<void(TimelineCueID)> setUp,
                                  std::function<void(TimelineCueID)> added)
{
    auto* c = new TimelineCue(QStringLiteral("(undefined)"));
    onAsio([this, c, wantedName, timestamp, setUp, added] {
        {
            // One lock spans all these steps, so a reader of the list does not meet a cue that has
            // no timestamp or name yet. insertCue comes first because the apply functions find the
            // cue by its identifier.
            Lock guard(m_cuesMutex);
            insertCue(c, TimelineCueID());
            applyCueTimestamp(c->id(), timestamp);
            applyCueName(c->id(), wantedName);
            c->setColor(markerColour);
            applyCueSelected(c->id(), true);
            sortCues();
        }
        if (setUp)
            setUp(c->id());
        emit cuesChanged();
        if (added)
            added(c->id());
    });
}

// The meaning of target depends on the type: a scene for PlaySequence, a cue for JumpToCue, unused
// otherwise. A scene that does not exist gives "Play Blackout" in the dark colour, and a missing
// jump target "Jump to Start" in the marker colour.
TimelineBackend::CueLook TimelineBackend::cueLook(TimelineCue::ActionType type, quint32 target) const
{
    switch (type) {
    case TimelineCue::None:
        return {QStringLiteral("Marker"), markerColour};
    case TimelineCue::Pause:
        return {QStringLiteral("Pause"), markerColour};
    case TimelineCue::Stop:
        return {QStringLiteral("Stop"), darkColour};
    case TimelineCue::PlaySequence: {
        const SceneID played(target);
        const bool exists = m_services.hasSequence && m_services.hasSequence(played);
        return {QStringLiteral("Play %1").arg(exists && m_services.sequenceName ? m_services.sequenceName(played)
                                                                                : QStringLiteral("Blackout")),
                exists && m_services.sequenceColor ? m_services.sequenceColor(played) : darkColour};
    }
    case TimelineCue::JumpToCue: {
        const TimelineCue* jumped = cue(TimelineCueID(target));
        return {QStringLiteral("Jump to %1").arg(jumped ? jumped->name() : QStringLiteral("Start")),
                jumped && jumped->color().isValid() ? jumped->color() : markerColour};
    }
    }
    return {QStringLiteral("Marker"), markerColour};
}

void TimelineBackend::addCueOfType(TimelineCue::ActionType type, int timestamp, quint32 target,
                                   std::function<void(TimelineCueID)> added)
{
    // The name and colour are settled at the time of the call, not in the job, so a later rename
    // of the target does not change them.
    const CueLook look = cueLook(type, target);
    addNamedCue(look.name, timestamp,
                [this, type, target, colour = look.color](TimelineCueID id) {
                    TimelineCue* c = cue(id);
                    if (!c)
                        return;
                    c->setActionType(type);
                    if (type == TimelineCue::PlaySequence)
                        c->setPlayedSequenceId(SceneID(target));
                    else if (type == TimelineCue::JumpToCue)
                        c->setJumpedCueId(TimelineCueID(target));
                    c->setColor(colour);
                },
                std::move(added));
}

void TimelineBackend::addEmptyCueAtTimestamp(int timestamp)
{
    addCueOfType(TimelineCue::None, timestamp, 0);
}

void TimelineBackend::addPauseCueAtTimestamp(int timestamp)
{
    addCueOfType(TimelineCue::Pause, timestamp, 0);
}

void TimelineBackend::addStopCueAtTimestamp(int timestamp)
{
    addCueOfType(TimelineCue::Stop, timestamp, 0);
}

void TimelineBackend::addPlaySequenceCueAtTimestamp(int timestamp, SceneID played)
{
    addCueOfType(TimelineCue::PlaySequence, timestamp, played.value());
}

void TimelineBackend::addPlayBlackoutCueAtTimestamp(int timestamp)
{
    // The null scene stands for blackout, which executeCue shows by passing a null scene to
    // displaySequence.
    addPlaySequenceCueAtTimestamp(timestamp, SceneID());
}

void TimelineBackend::addJumpToCueCueAtTimestamp(int timestamp, TimelineCueID target)
{
    addCueOfType(TimelineCue::JumpToCue, timestamp, target.value());
}

void TimelineBackend::addJumpToStartCueAtTimestamp(int timestamp)
{
    addJumpToCueCueAtTimestamp(timestamp, TimelineCueID());
}

// Used for loading and for pasting. The timestamp is clamped to the current duration, so the
// duration has to be set first. A jump target is stored by identifier alone and may belong to a
// cue that is added later.
void TimelineBackend::addCueFromBlueprint(const TimelineCueBlueprint& b, bool select,
                                          std::function<void(TimelineCueID)> added)
{
    auto* c = new TimelineCue(b.name);
    onAsio([this, c, b, select, added] {
        {
            Lock guard(m_cuesMutex);
            insertCue(c, b.id);
            applyCueTimestamp(c->id(), b.timestamp);
            // Its own name is not taken again: it is made unique among the others.
            const QString name = c->name();
            c->setName(QString());
            applyCueName(c->id(), name);
            c->setColor(b.color);
            c->setActionType(b.actionType);
            c->setTriggerType(b.triggerType);
            c->setPlayedSequenceId(b.playedSequenceId);
            c->setJumpedCueId(b.jumpedCueId);
            if (select)
                applyCueSelected(c->id(), true);
        }
        emit cuesChanged();
        if (added)
            added(c->id());
    });
}

void TimelineBackend::removeCue(TimelineCueID id)
{
    onAsio([this, id] { doRemoveCue(id); });
}

void TimelineBackend::doRemoveCue(TimelineCueID id)
{
    TimelineCue* gone = nullptr;
    {
        Lock guard(m_cuesMutex);
        const auto it = std::find_if(m_cues.begin(), m_cues.end(), [id](const TimelineCue* c) { return c->id() == id; });
        if (it == m_cues.end())
            return;
        gone = *it;
        m_cues.erase(it);
        // The pending cue is a plain pointer, so it must be dropped before the cue is deleted.
        if (gone == m_nextCue)
            m_nextCue = nullptr;
        // Clearing the target alone would turn these cues into jumps to the start, since that is
        // what a null target means. They also lose their action and remain as markers.
        for (TimelineCue* c : m_cues)
            if (c->jumpedCueId() == id) {
                c->setJumpedCueId(TimelineCueID());
                c->setActionType(TimelineCue::None);
            }
    }
    // The timed call may still be set for the removed cue's moment; scheduling again moves it to
    // the next cue or to the end.
    if (m_playState == Playing)
        scheduleNextCue();
    emit cuesChanged();
    // Deleted after the views heard of the change (both reach the cue's
    // thread in this order), so none of them reads a cue that is gone.
    gone->deleteLater();
}

void TimelineBackend::removeSelectedCues()
{
    onAsio([this] {
        // Walks a copy of the identifiers, because doRemoveCue erases from m_cues and would
        // invalidate an iteration over the list itself.
        for (TimelineCueID id : cueIds())
            if (const TimelineCue* c = cue(id); c && c->isSelected())
                doRemoveCue(id);
    });
}

void TimelineBackend::clearCuesSelection()
{
    // Runs at once on the calling thread, with the lock as its only protection, unlike the edits
    // that go through onAsio.
    Lock guard(m_cuesMutex);
    if (deselectCues())
        emit selectedCueChanged();
}

// The caller must hold m_cuesMutex. The result tells whether a cue changed, so that the caller
// emits the signal only when needed.
bool TimelineBackend::deselectCues()
{
    bool any = false;
    for (TimelineCue* c : m_cues)
        if (c->isSelected()) {
            c->setSelected(false);
            any = true;
        }
    return any;
}

void TimelineBackend::copySelectedCueToClipboard()
{
    // The clipboard holds a blueprint rather than a pointer, so it outlives the cue. With nothing
    // selected, the earlier content stays.
    if (const TimelineCue* c = selectedCue())
        m_clipboard = c->toBlueprint();
}

void TimelineBackend::cutSelectedCueToClipboard()
{
    // The copy is taken on the calling thread before the removal is handed over, so the cue is
    // still there to be read.
    copySelectedCueToClipboard();
    removeSelectedCues();
}

bool TimelineBackend::hasCueClipboard() const
{
    return m_clipboard.has_value();
}

void TimelineBackend::pasteCueClipboardAtTimestamp(int timestamp)
{
    if (!m_clipboard)
        return;
    // Only the timestamp changes, so the same content can be pasted repeatedly. insertCue replaces
    // an identifier still in use, and applyCueName makes a repeated name unique; after a cut, the
    // old identifier is free and is used again.
    m_clipboard->timestamp = timestamp;
    addCueFromBlueprint(*m_clipboard, false);
}

void TimelineBackend::setCueTimestamp(TimelineCueID id, int timestamp)
{
    onAsio([this, id, timestamp] { applyCueTimestamp(id, timestamp); });
}

void TimelineBackend::setCueTimestamp(const QString& name, int timestamp)
{
    onAsio([this, name, timestamp] {
        if (const TimelineCue* c = findCueByName(name))
            applyCueTimestamp(c->id(), timestamp);
    });
}

void TimelineBackend::setCueTimestamp(int pos, int timestamp)
{
    onAsio([this, pos, timestamp] {
        // The position counts from 0 in time order as the list stands when the job runs, so
        // earlier queued edits can change which cue it means. A position outside the list does
        // nothing.
        const std::vector<TimelineCueID> ids = cueIds();
        if (pos >= 0 && pos < int(ids.size()))
            applyCueTimestamp(ids[std::size_t(pos)], timestamp);
    });
}

void TimelineBackend::setCueName(TimelineCueID id, const QString& name)
{
    onAsio([this, id, name] { applyCueName(id, name); });
}

void TimelineBackend::setCueColor(TimelineCueID id, const QColor& color)
{
    onAsio([this, id, color] {
        if (TimelineCue* c = cue(id))
            c->setColor(color);
    });
}

void TimelineBackend::setCueSelected(TimelineCueID id, bool selected)
{
    onAsio([this, id, selected] { applyCueSelected(id, selected); });
}

void TimelineBackend::setCueActionType(TimelineCueID id, TimelineCue::ActionType type)
{
    onAsio([this, id, type] {
        if (TimelineCue* c = cue(id))
            c->setActionType(type);
    });
}

void TimelineBackend::setCueTriggerType(TimelineCueID id, TimelineCue::TriggerType type)
{
    onAsio([this, id, type] {
        if (TimelineCue* c = cue(id))
            c->setTriggerType(type);
    });
}

void TimelineBackend::setCuePlayedSequenceId(TimelineCueID id, SceneID scene)
{
    onAsio([this, id, scene] {
        if (TimelineCue* c = cue(id))
            c->setPlayedSequenceId(scene);
    });
}

void TimelineBackend::setCueJumpedCueId(TimelineCueID id, TimelineCueID target)
{
    onAsio([this, id, target] {
        if (TimelineCue* c = cue(id))
            c->setJumpedCueId(target);
    });
}

void TimelineBackend::setCueJumpToStart(TimelineCueID id)
{
    setCueJumpedCueId(id, TimelineCueID());
}

void TimelineBackend::setCuePlayedSequenceBlackout(TimelineCueID id)
{
    setCuePlayedSequenceId(id, SceneID());
}

void TimelineBackend::toggleScrollFollowsPlayhead(bool toggled)
{
    // This choice is kept in the user's settings, not in the project, and counts as on until it is
    // stored. The signal is emitted only when the value differs.
    QSettings settings;
    if (settings.value(scrollKey, true).toBool() == toggled)
        return;
    settings.setValue(scrollKey, toggled);
    emit scrollFollowsPlayheadChanged();
}

// ---- transport

qint64 TimelineBackend::clockMs() const
{
    // Position at the last anchor plus the time since: anchored at 5000, after 1500000000 ns the
    // playhead is at 6500. Working from the anchor instead of adding small steps keeps rounding
    // errors from piling up.
    return m_playheadAnchor + qint64(double(steadyNs() - m_clockAnchor) * 0.000001);
}

void TimelineBackend::anchorPlayhead()
{
    // Both values belong together. After the playhead is placed by hand it must be anchored before
    // m_playheadRunning is set, or clockMs would continue from the old place.
    m_playheadAnchor = qint64(m_playhead);
    m_clockAnchor = steadyNs();
}

void TimelineBackend::setPlayheadValue(qint64 ms)
{
    m_playhead = ms;
    emit playheadTimestampChanged();
}

void TimelineBackend::setPlayState(PlayState state)
{
    if (m_playState == state)
        return;
    // The state is stored before the signal, because onPlayStateChanged reads it again when its
    // queued call arrives.
    m_playState = state;
    emit playStateChanged();
}

void TimelineBackend::startAudioFrom(qint64 fromMs)
{
    m_audio->play(fromMs);
}

void TimelineBackend::play()
{
    onAsio([this] { doPlay(); });
}

void TimelineBackend::doPlay()
{
    if (m_playState != Playing) {
        setPlayState(Playing);
        if (m_playhead == 0 && m_owner)
            m_owner->resetBar();
    }
    // Anchored and running before scheduleNextCue, which reads the clock when the playhead runs.
    // The cues come before the audio because one at the playhead may jump, and the audio must
    // start from where that leads.
    anchorPlayhead();
    m_playheadRunning = true;
    scheduleNextCue();
    if (m_playState != Playing)
        return; // a cue at the playhead paused or stopped
    // With the audio starting at 2000, a playhead at 5000 plays the file from 3000; a playhead at
    // 500 waits 1500 ms and plays it from 0.
    if (m_audioStart <= m_playhead)
        startAudioFrom(m_playhead - m_audioStart);
    else
        scheduleAudioStart();
}

void TimelineBackend::pause()
{
    onAsio([this] { doPause(); });
}

void TimelineBackend::doPause()
{
    // Cleared first, so that the display timer no longer moves the playhead while the rest of the
    // pause is carried out. The playhead keeps its last stored value, from which doPlay resumes.
    m_playheadRunning = false;
    m_audio->pause();
    cancelRunningCalls();
    setPlayState(Paused);
}

void TimelineBackend::cancelRunningCalls()
{
    // The calls are cancelled but their identifiers kept, so that a later play restarts the same
    // timed calls instead of creating more.
    m_nextCue = nullptr;
    if (m_owner) {
        if (m_cueTimerId)
            m_owner->cancelTimedCall(m_cueTimerId);
        if (m_audioStartTimerId)
            m_owner->cancelTimedCall(m_audioStartTimerId);
    }
}

void TimelineBackend::stop()
{
    onAsio([this] { doStop(); });
}

void TimelineBackend::doStop()
{
    m_playheadRunning = false;
    // A null scene is the blackout, so stopping also clears what the last cue showed.
    if (m_services.displaySequence)
        m_services.displaySequence(SceneID());
    m_audio->stop();
    cancelRunningCalls();
    if (m_playhead != 0)
        setPlayheadValue(0);
    setPlayState(Stopped);
}

void TimelineBackend::next()
{
    onAsio([this] {
        // The 1 ms step passes over a cue exactly at the playhead. With cues at 1000 and 5000,
        // next goes from 1000 to 5000, and from 5000 it finds none and wraps round to 1000.
        TimelineCue* c = findCueAtOrAfter(m_playhead + 1);
        if (!c)
            c = findCueAtOrAfter(0);
        if (!c)
            return;
        doSetPlayhead(c->timestamp(), true);
        if (m_playState == Paused)
            doPlay();
    });
}

void TimelineBackend::previous()
{
    onAsio([this] {
        // From 1000 a cue at 1000 is passed over, but from 1001 it is the one found, so shortly
        // after a cue this returns to that cue. Before the first cue it wraps to the last.
        TimelineCue* c = findCueAtOrBefore(m_playhead - 1);
        if (!c)
            c = findCueAtOrBefore(m_duration);
        if (!c)
            return;
        doSetPlayhead(c->timestamp(), true);
        if (m_playState == Paused)
            doPlay();
    });
}

void TimelineBackend::setPlayheadTimestamp(int timestamp, bool allowedToImpactPlayback)
{
    onAsio([this, timestamp, allowedToImpactPlayback] { doSetPlayhead(timestamp, allowedToImpactPlayback); });
}

// Places the playhead and, when impact is set, lets a cue exactly there act. A paused timeline
// starts playing on such a cue, a playing one fires it, and a stopped one only moves. A playing
// timeline then anchors, realigns the audio and schedules again, because all three still refer to
// the old place.
void TimelineBackend::doSetPlayhead(qint64 requested, bool impact)
{
    // Off while the playhead is being placed: the anchor is still the old one, and a clock reading
    // would overwrite the new position.
    m_playheadRunning = false;
    setPlayheadValue(std::clamp<qint64>(requested, 0, std::max<qint64>(0, m_duration)));
    if (impact) {
        TimelineCue* c = findCueAtOrAfter(m_playhead);
        // Compared with the unclamped request: with a duration of 60000 and a cue at its end, a
        // request for 70000 places the playhead at 60000 but does not fire that cue.
        if (c && c->timestamp() == requested) {
            if (m_playState == Paused) {
                doPlay();
                return;
            }
            if (m_playState == Playing) {
                const bool jump = c->actionType() == TimelineCue::JumpToCue;
                // A jump cue reached by a jump does not fire: no endless loop.
                const bool fires = !(jump && m_jumping);
                if (fires)
                    executeCue(c);
                if (m_playState != Playing)
                    return;
                if (jump && fires)
                    return; // the jump placed the playhead and scheduled
                // It fired: the cues at its moment are passed over.
                m_nextCue = c;
            }
        }
    }
    if (m_playState == Playing) {
        anchorPlayhead();
        if (m_playhead < m_audioStart) {
            m_audio->stop();
            scheduleAudioStart();
        } else {
            // A start still pending from an earlier position would otherwise play the file from 0
            // again over the audio started here.
            if (m_owner && m_audioStartTimerId)
                m_owner->cancelTimedCall(m_audioStartTimerId);
            startAudioFrom(m_playhead - m_audioStart);
        }
        m_playheadRunning = true;
        scheduleNextCue();
    }
    m_playheadRunning = true;
}

// Picks the next cue and arms the timed call for it, or for the end of the timeline when none is
// left. It may itself fire a cue at the playhead, so callers have to check the play state
// afterwards.
void TimelineBackend::scheduleNextCue()
{
    if (m_playheadRunning)
        setPlayheadValue(clockMs());
    const qint64 head = m_playhead;
    const qint64 catchUpFrom = m_catchUpFrom;
    // Used once: onCueTimer sets it just before calling, and a call from elsewhere must not catch
    // up from an old cue.
    m_catchUpFrom = -1;
    TimelineCue* c = nullptr;
    // Suppose the cue at 1000 fired and the clock now reads 1030. A cue at 1020 is armed with no
    // delay and acts at 1020; if the next is at 2000 instead, it is armed for 970 ms. The second
    // condition fails when a jump went back before the fired cue, and the search then starts from
    // the playhead.
    if (catchUpFrom >= 0 && catchUpFrom <= head) {
        // After a cue fired: the ones after it come next, also those whose
        // moment a late timer let pass (they fire at once, in order).
        c = findCueAtOrAfter(catchUpFrom, [catchUpFrom](const TimelineCue* o) { return o->timestamp() == catchUpFrom; });
        if (c && c->timestamp() <= head) {
            m_nextCue = c;
            armCueTimer(0);
            return;
        }
    } else {
        const TimelineCue* fired = m_nextCue;
        const qint64 firedAt = fired ? fired->timestamp() : -1;
        c = findCueAtOrAfter(head, [head, firedAt](const TimelineCue* o) { return o->timestamp() == head && firedAt == head; });
    }
    if (c && c->timestamp() <= head) {
        TimelineCue* atHead = c;
        const bool isJump = atHead->actionType() == TimelineCue::JumpToCue;
        // Pause and stop cues are not fired here: resuming on the pause cue that halted the
        // timeline would pause it again at once.
        if (atHead->actionType() == TimelineCue::PlaySequence || (isJump && !m_jumping)) {
            executeCue(atHead);
            if (isJump)
                return; // the jump scheduled from its target
        }
        if (m_playState != Playing)
            return;
        // Only the handled cue is passed over, so a second cue at the same moment is found and
        // armed with a delay of 0.
        c = findCueAtOrAfter(m_playhead, [atHead](const TimelineCue* o) { return o == atHead; });
    }
    // A null m_nextCue tells onCueTimer that the call marks the end. With the playhead at 58000, a
    // duration of 60000 and no cue left, the call comes after 2000 ms.
    m_nextCue = c;
    armCueTimer(std::max<qint64>(0, (c ? c->timestamp() : qint64(m_duration)) - m_playhead));
}

void TimelineBackend::armCueTimer(qint64 delayMs)
{
    if (!m_owner)
        return;
    // Identifier 0 means that no call was created yet. Later calls restart the same one, so a new
    // schedule replaces the old instead of adding a second. Without an owner there are no timed
    // calls and cues do not fire by themselves.
    if (m_cueTimerId == 0)
        m_cueTimerId = m_owner->startTimedCall(delayMs, [this] { onCueTimer(); });
    else
        m_owner->restartTimedCall(m_cueTimerId, delayMs, [this] { onCueTimer(); });
}

void TimelineBackend::onCueTimer()
{
    if (m_playState != Playing)
        return;
    TimelineCue* c = m_nextCue;
    if (!c) {
        // The end of the time line: loop.
        doSetPlayhead(0, true);
        return;
    }
    // The cue acts at its own moment; the anchor stays, so a late timer
    // never shifts the cues after it.
    m_playheadRunning = false;
    setPlayheadValue(c->timestamp());
    executeCue(c);
    // The action may have paused, stopped or jumped, and then the state or m_nextCue has usually
    // changed already. Only a timeline that still plays with this cue pending is scheduled from
    // here.
    if (m_playState == Playing && m_nextCue == c) {
        m_playheadRunning = true;
        m_catchUpFrom = c->timestamp();
        scheduleNextCue();
    }
}

void TimelineBackend::executeCue(TimelineCue* c)
{
    // The observer is told before the action runs, since a stop or a jump moves m_playhead.
    if (m_cueObserver)
        m_cueObserver(c->id(), m_playhead);
    switch (c->actionType()) {
    case TimelineCue::PlaySequence: {
        const SceneID id = c->playedSequenceId();
        const bool exists = m_services.hasSequence && m_services.hasSequence(id);
        if (exists) {
            // A draft is passed over: the output stays as it was, and the sequence is not opened
            // for editing either.
            if (m_services.isSequenceDraft && m_services.isSequenceDraft(id))
                break;
            if (m_services.displaySequence)
                m_services.displaySequence(id);
            if (m_services.editSequence)
                m_services.editSequence(id);
        } else if (!c->isPlayedSequenceDeleted() && id.isNull()) {
            if (m_services.displaySequence)
                m_services.displaySequence(SceneID());
        }
        break;
    }
    case TimelineCue::Pause:
        m_playheadRunning = false;
        // The playhead is set to the cue's own moment, so a resume starts exactly there, however
        // late the call came.
        setPlayheadValue(c->timestamp());
        doPause();
        break;
    case TimelineCue::Stop:
        doStop();
        break;
    case TimelineCue::JumpToCue: {
        if (m_jumping)
            break; // reached by a jump within this step: no loop
        // A null target or one that no longer exists leads to 0. m_jumping stays set during the
        // move: if the target is itself a jump at 3000, the playhead goes to 3000 and that second
        // jump is passed over, while a sequence cue there does fire.
        const TimelineCue* target = cue(c->jumpedCueId());
        const qint64 to = target ? target->timestamp() : 0;
        m_jumping = true;
        doSetPlayhead(to, true);
        m_jumping = false;
        break;
    }
    case TimelineCue::None:
        break;
    }
}

void TimelineBackend::scheduleAudioStart()
{
    // From its start onwards the audio is started directly by the callers; a timed call is needed
    // only while the playhead is before it.
    if (!m_owner || m_playhead >= m_audioStart)
        return;
    const qint64 delay = m_audioStart - m_playhead;
    auto start = [this] { startAudioFrom(0); };
    if (m_audioStartTimerId == 0)
        m_audioStartTimerId = m_owner->startTimedCall(delay, start);
    else
        m_owner->restartTimedCall(m_audioStartTimerId, delay, start);
}

void TimelineBackend::setTimelineDuration(int duration)
{
    onAsio([this, duration] { doSetDuration(duration); });
}

void TimelineBackend::doSetDuration(qint64 d)
{
    if (d <= 0) {
        // A time line without length would loop at once, forever.
        qWarning() << "TimelineBackend: a duration of" << d << "ms is refused";
        // Emitted although nothing changed, so that a view still showing the refused value reads
        // the kept one again.
        emit timelineDurationChanged();
        return;
    }
    m_duration = d;
    {
        // Moving the late cues onto the new end keeps the list sorted, because the others are not
        // beyond it; no new sort is needed.
        Lock guard(m_cuesMutex);
        for (TimelineCue* c : m_cues)
            if (c->timestamp() > d)
                c->setTimestamp(d);
    }
    // A playhead still inside needs only a new schedule, as the end may be what the timed call
    // waits for. One at or beyond the new end stops the timeline and goes back to 0.
    if (m_playhead < d) {
        if (m_playState == Playing)
            scheduleNextCue();
    } else {
        doStop();
    }
    emit timelineDurationChanged();
}

void TimelineBackend::setAudioStartTimestamp(int timestamp)
{
    onAsio([this, timestamp] {
        const qint64 old = m_audioStart;
        if (timestamp == old)
            return;
        m_audioStart = timestamp;
        emit audioStartTimestampChanged();
        emit absAudioTextureChanged();
        if (m_playState != Playing)
            return;
        const qint64 p = m_playhead;
        // The start crossed the playhead. Moved behind it, the sound stops until the new start is
        // reached; moved before it, the file joins in partway: with the playhead at 5000 and the
        // start moved from 8000 to 2000, it plays from 3000.
        if (old < p && timestamp > p) {
            m_audio->stop();
            scheduleAudioStart();
        } else if (old > p && timestamp < p) {
            startAudioFrom(p - timestamp);
            if (m_owner && m_audioStartTimerId)
                m_owner->cancelTimedCall(m_audioStartTimerId);
        }
    });
}

void TimelineBackend::setAudioFilePath(const QUrl& url)
{
    // A URL that is not a local file is kept as its text. An empty path means no audio and goes
    // straight to adoptAudioFile, as there is no file to ask for.
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    if (path.isEmpty()) {
        adoptAudioFile(path);
        return;
    }
    // The file is asked for through the asset tables: found elsewhere it is
    // read from there; missing, it is listed with the load's other missing
    // files and loads once located.
    createAssetFromFile(path, std::make_shared<TimelineAudioAssetFactory>(this), {});
}

void TimelineBackend::adoptAudioFile(const QString& path)
{
    onAsio([this, path] {
        {
            std::lock_guard<std::mutex> guard(m_pathMutex);
            if (path == m_audioFilePath)
                return;
            // Stored before loading and kept if that fails, so the project does not lose the path
            // of a missing file.
            m_audioFilePath = path;
        }
        if (path.isEmpty())
            m_audio->clear();
        else if (!m_audio->setFile(path))
            qWarning().noquote() << QStringLiteral("Timeline: cannot load the audio file \"%1\"").arg(path);
        const qint64 length = m_audio->lengthMs();
        // A longer file extends the timeline; a shorter one never cuts it, since cues may lie
        // beyond the sound.
        if (length > m_duration)
            doSetDuration(length);
        emit audioFilePathChanged();
        emit absAudioTextureChanged();
    });
}

void TimelineBackend::removeAudioFile()
{
    onAsio([this] {
        {
            std::lock_guard<std::mutex> guard(m_pathMutex);
            if (m_audioFilePath.isEmpty())
                return;
            m_audioFilePath.clear();
        }
        m_audio->clear();
        emit audioFilePathChanged();
        emit absAudioTextureChanged();
    });
}

// The overriding opacity counts only while the override is on and the timeline is paused.
// Otherwise the operator's own value is set, or 1 when no service supplies it, which is also how
// leaving the pause restores the output.
void TimelineBackend::applyMasterOpacity()
{
    if (!m_services.setMasterOpacity)
        return;
    const float own = m_services.operatorMasterOpacity ? m_services.operatorMasterOpacity() : 1.0f;
    m_services.setMasterOpacity(m_overrideOpacity && m_playState == Paused ? float(m_overriddenOpacity) : own);
}

void TimelineBackend::toggleOverrideMasterOpacityWhenPaused(bool on)
{
    onAsio([this, on] {
        if (on == m_overrideOpacity)
            return;
        m_overrideOpacity = on;
        applyMasterOpacity();
        emit overrideMasterOpacityWhenPausedChanged();
    });
}

void TimelineBackend::setOverriddenMasterOpacityWhenPaused(float opacity)
{
    onAsio([this, opacity] {
        if (opacity == m_overriddenOpacity)
            return;
        m_overriddenOpacity = opacity;
        // Passed on at once only while the override is in force; otherwise applyMasterOpacity uses
        // the stored value later.
        if (m_overrideOpacity && m_playState == Paused && m_services.setMasterOpacity)
            m_services.setMasterOpacity(opacity);
        emit overriddenMasterOpacityWhenPausedChanged();
    });
}

// Only refreshes the shown position between cues. The cues run on their own timed call, so a slow
// or blocked display does not delay them.
void TimelineBackend::onPlayheadUpdateTimerTimeout()
{
    if (m_playheadRunning && m_playState == Playing)
        setPlayheadValue(clockMs());
}

void TimelineBackend::onPlayStateChanged()
{
    if (m_playState == Playing) {
        m_playheadRunning = true;
        m_playheadUpdateTimer.start();
    } else {
        m_playheadUpdateTimer.stop();
    }
    // Runs on every change of state, so the overriding opacity is set on entering the pause and
    // withdrawn on leaving it.
    if (m_overrideOpacity)
        applyMasterOpacity();
}

// ---- the project file

TimelineBlueprint TimelineBackend::readBlueprint(QXmlGet& cursor)
{
    TimelineBlueprint b;
    if (!cursor.findAndDescend(QStringLiteral("timelineSettings")))
        return b;
    // A missing tag and unreadable text both give the fallback, so a damaged number does not abort
    // the load.
    const auto integer = [&cursor](const QString& tag, qint64 fallback) {
        if (!cursor.find(tag))
            return fallback;
        bool ok = false;
        const qint64 v = cursor.getString().trimmed().toLongLong(&ok);
        return ok ? v : fallback;
    };
    if (cursor.find(QStringLiteral("audioFilePath")))
        b.audioFilePath = cursor.getString();
    b.audioStartTimestamp = integer(QStringLiteral("audioStartTimestamp"), 0);
    b.duration = integer(QStringLiteral("duration"), 0);
    while (cursor.findNext(QStringLiteral("cue"))) {
        // A cursor of its own for each cue, so that searching its fields does not disturb the
        // outer search for the next cue.
        QXmlGet inside(*cursor.current());
        TimelineCueBlueprint c;
        const auto field = [&inside](const QString& tag, qint64 fallback) {
            if (!inside.find(tag))
                return fallback;
            bool ok = false;
            const qint64 v = inside.getString().trimmed().toLongLong(&ok);
            return ok ? v : fallback;
        };
        // A negative identifier becomes 0, the null one, for which insertCue chooses a new
        // identifier; cast directly it would wrap to a huge number.
        c.id = TimelineCueID(unsigned(std::max<qint64>(0, field(QStringLiteral("id"), 0))));
        // Kept as stored, also when negative: the backend places it.
        c.timestamp = field(QStringLiteral("timestamp"), 0);
        if (inside.find(QStringLiteral("name")))
            c.name = inside.getString();
        if (inside.find(QStringLiteral("color")))
            c.color = QColor(inside.getString().trimmed());
        const qint64 action = field(QStringLiteral("actionType"), TimelineCue::None);
        // The range is checked before the cast, so a number outside 0 to 4 becomes a plain marker
        // rather than an invalid enum value.
        c.actionType = action >= 0 && action <= 4 ? TimelineCue::ActionType(action) : TimelineCue::None;
        const qint64 trigger = field(QStringLiteral("triggerType"), TimelineCue::Instant);
        c.triggerType = trigger == 1 ? TimelineCue::Manual : TimelineCue::Instant;
        c.playedSequenceId = SceneID(quint32(std::max<qint64>(0, field(QStringLiteral("playedSequenceId"), 0))));
        c.jumpedCueId = TimelineCueID(unsigned(std::max<qint64>(0, field(QStringLiteral("jumpedCueId"), 0))));
        b.cues.push_back(c);
    }
    if (cursor.find(QStringLiteral("overrideMasterOpacityOnPaused")))
        b.overrideMasterOpacityWhenPaused = cursor.getBool(false);
    if (cursor.find(QStringLiteral("overriddenMasterOpacityOnPaused"))) {
        bool ok = false;
        const float v = cursor.getString().trimmed().toFloat(&ok);
        b.overriddenMasterOpacityWhenPaused = ok ? v : 0.0f;
    }
    cursor.rise();
    return b;
}

TimelineBlueprint TimelineBackend::blueprint() const
{
    TimelineBlueprint b;
    b.audioFilePath = audioFilePath();
    b.audioStartTimestamp = m_audioStart;
    b.duration = m_duration;
    for (const TimelineCue* c : cuesInOrder())
        b.cues.push_back(c->toBlueprint());
    b.overrideMasterOpacityWhenPaused = m_overrideOpacity;
    b.overriddenMasterOpacityWhenPaused = m_overriddenOpacity;
    return b;
}

void TimelineBackend::writeBlueprint(QXmlStreamWriter& w, const TimelineBlueprint& b)
{
    // The tag names must stay the same as those in readBlueprint, which falls back to defaults
    // without a warning when it does not find one.
    w.writeStartElement(QStringLiteral("timelineSettings"));
    w.writeTextElement(QStringLiteral("audioFilePath"), b.audioFilePath);
    w.writeTextElement(QStringLiteral("audioStartTimestamp"), QString::number(b.audioStartTimestamp));
    w.writeTextElement(QStringLiteral("duration"), QString::number(b.duration));
    for (const TimelineCueBlueprint& c : b.cues) {
        w.writeStartElement(QStringLiteral("cue"));
        w.writeTextElement(QStringLiteral("id"), QString::number(c.id.value()));
        w.writeTextElement(QStringLiteral("timestamp"), QString::number(c.timestamp));
        w.writeTextElement(QStringLiteral("name"), c.name);
        // Written with its alpha part. An invalid colour becomes an empty text, which reads back
        // as an invalid colour.
        w.writeTextElement(QStringLiteral("color"), c.color.isValid() ? c.color.name(QColor::HexArgb) : QString());
        w.writeTextElement(QStringLiteral("actionType"), QString::number(int(c.actionType)));
        w.writeTextElement(QStringLiteral("triggerType"), QString::number(int(c.triggerType)));
        w.writeTextElement(QStringLiteral("playedSequenceId"), QString::number(c.playedSequenceId.value()));
        w.writeTextElement(QStringLiteral("jumpedCueId"), QString::number(c.jumpedCueId.value()));
        w.writeEndElement();
    }
    QXmlPut::putBool(w, QStringLiteral("overrideMasterOpacityOnPaused"), b.overrideMasterOpacityWhenPaused);
    w.writeTextElement(QStringLiteral("overriddenMasterOpacityOnPaused"),
                       QString::number(double(b.overriddenMasterOpacityWhenPaused), 'g', 7));
    w.writeEndElement();
}

// The order matters: reset clears the old cues, and the duration is set before the new ones
// because adding a cue clamps it to the duration.
void TimelineBackend::applyBlueprint(const TimelineBlueprint& b)
{
    reset();
    setAudioFilePath(b.audioFilePath.isEmpty() ? QUrl() : QUrl::fromLocalFile(b.audioFilePath));
    setAudioStartTimestamp(int(b.audioStartTimestamp));
    // A missing or broken duration must not clamp the cues onto 0.
    qint64 duration = b.duration > 0 ? b.duration : defaultDurationMs;
    // Stretches the timeline to its last cue: a stored duration of 30000 with a cue at 45000
    // becomes 45000, and the cue keeps its place.
    for (const TimelineCueBlueprint& c : b.cues)
        duration = std::max(duration, c.timestamp);
    setTimelineDuration(int(duration));
    for (const TimelineCueBlueprint& c : b.cues)
        addCueFromBlueprint(c, false);
    toggleOverrideMasterOpacityWhenPaused(b.overrideMasterOpacityWhenPaused);
    setOverriddenMasterOpacityWhenPaused(b.overriddenMasterOpacityWhenPaused);
}

// Stops first, so that no cue fires while the rest is taken apart. The identifiers are collected
// inside the job, so cues from additions queued earlier are removed too.
void TimelineBackend::reset()
{
    stop();
    removeAudioFile();
    setAudioStartTimestamp(0);
    onAsio([this] {
        for (TimelineCueID id : cueIds())
            doRemoveCue(id);
    });
    setOverriddenMasterOpacityWhenPaused(1.0f);
    toggleOverrideMasterOpacityWhenPaused(false);
    setTimelineDuration(int(defaultDurationMs));
}

} // namespace OV2
