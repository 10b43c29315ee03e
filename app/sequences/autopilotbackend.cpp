/*
 * Holds the auto-pilot's settings and decides how a requested sequence reaches the screen. The
 * settings sit in one struct behind a mutex: each setter changes it through change(), then rearms
 * the playlist where the running step depends on the value, and emits its signal after the lock is
 * gone. While the auto-pilot is active, requests and previous/next steps go to the playlist as
 * jumps; otherwise displaySequence shows them, at once in time mode or through the engine's
 * beat-timed request. The settings are also read from and written to the project's XML, and
 * triggerable actions are offered for toggling, direction and stepping.
 */
#include "app/sequences/autopilotbackend.h"

#include "app/settings.h"
#include "app/sequences/autopilotsequenceplaylist.h"
#include "app/sequences/callbackassignableaction.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencebackend.h"
#include "app/sharedconstants.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QXmlStreamWriter>

#include <algorithm>
#include <utility>

#include <stdexcept>

namespace OV2 {

namespace {
const char* const autopilotScrollKey = "scrollFollowsPlayback";
}

AutoPilotBackend::AutoPilotBackend(SequenceDisplayerPrivate* engine, QObject* parent)
    : QObject(parent), m_engine(engine), m_playlist(std::make_unique<AutoPilotSequencePlaylist>(this, engine))
{
    qRegisterMetaType<OV2::AutoPilotBackend::TriggerNextMode>();
    qRegisterMetaType<OV2::AutoPilotBackend::PlaybackDirectionMode>();
    // Direct, so the handler runs in the emitting thread before the emission returns, and the
    // playlist learns of the new sequence without a trip through the event loop.
    connect(engine, &SequenceDisplayerPrivate::displayedSequenceChanged, this,
            &AutoPilotBackend::onDisplayedSequenceChanged, Qt::DirectConnection);
    createActions();
}

AutoPilotBackend::~AutoPilotBackend()
{
    // Disconnected first: the handler uses m_playlist, which is destroyed two lines below.
    disconnect(m_engine, nullptr, this, nullptr);
    m_active = false;
    m_playlist.reset();
}

// Any of the functions may be empty; the code below tests each one before it calls it.
void AutoPilotBackend::setServices(Services services) { m_services = std::move(services); }

// Runs f on the values under the lock and passes on its answer, whether something changed. Setters
// emit only after this returns, because a slot that calls a getter would lock the same
// non-recursive mutex again and hang.
template <class F>
bool AutoPilotBackend::change(F f)
{
    std::lock_guard<std::mutex> lock(m_valuesMutex);
    return f(m_values);
}

AutoPilotBackend::TriggerNextMode AutoPilotBackend::triggerNextMode() const
{
    std::lock_guard<std::mutex> lock(m_valuesMutex);
    return m_values.triggerNextMode;
}

AutoPilotBackend::PlaybackDirectionMode AutoPilotBackend::playbackDirectionMode() const
{
    std::lock_guard<std::mutex> lock(m_valuesMutex);
    return m_values.direction;
}

bool AutoPilotBackend::usesTimeDuration() const
{
    std::lock_guard<std::mutex> lock(m_valuesMutex);
    return m_values.duration.usesTimeDuration;
}

std::int64_t AutoPilotBackend::timeDuration() const
{
    std::lock_guard<std::mutex> lock(m_valuesMutex);
    return m_values.duration.timeDuration;
}

Beats AutoPilotBackend::beatDuration() const
{
    std::lock_guard<std::mutex> lock(m_valuesMutex);
    return m_values.duration.beatDuration;
}

// Copies the mode and both durations under one lock, so they belong together; calling the single
// getters in turn could mix values from before and after a change.
TimeOrBeatDuration AutoPilotBackend::duration() const
{
    std::lock_guard<std::mutex> lock(m_valuesMutex);
    return m_values.duration;
}

bool AutoPilotBackend::isLoopActivated() const
{
    std::lock_guard<std::mutex> lock(m_valuesMutex);
    return m_values.loop;
}

int AutoPilotBackend::sourceTrigger() const
{
    std::lock_guard<std::mutex> lock(m_valuesMutex);
    return m_values.sourceTrigger;
}

const QStringList& AutoPilotBackend::sourceTriggerChoices()
{
    static const QStringList choices = {QStringLiteral("first"), QStringLiteral("last")};
    return choices;
}

QString AutoPilotBackend::sourceTriggerString() const
{
    return sourceTriggerChoices().at(sourceTrigger() == 0 ? 0 : 1);
}

QStringList AutoPilotBackend::sourceTriggerStrings() { return sourceTriggerChoices(); }

bool AutoPilotBackend::scrollFollowsPlayback() const
{
    return currentSettings().store().value(QLatin1String(autopilotScrollKey), true).toBool();
}

void AutoPilotBackend::toggleScrollFollowsPlayback(bool follows)
{
    if (follows == scrollFollowsPlayback())
        return;
    currentSettings().store().setValue(QLatin1String(autopilotScrollKey), follows);
    emit scrollFollowsPlaybackChanged();
}

AssignableInterfaceBase* AutoPilotBackend::assignableInterface() const { return m_assignableInterface.get(); }

// Lets a running playlist take up changed settings; an inactive one has no step to adjust.
void AutoPilotBackend::rearm()
{
    if (m_active)
        m_playlist->onSettingsChanged();
}

void AutoPilotBackend::toggleIsActive(bool on)
{
    // The exchange sets the flag and detects a repeated request in one step, so start and stop run
    // once per real change. The flag already has its new value when the playlist is called.
    if (m_active.exchange(on) == on)
        return;
    if (on) {
        m_playlist->start();
        m_engine->requestLinkStartStop(true);
    } else {
        m_playlist->stop();
        m_engine->requestLinkStartStop(false);
    }
    emit isActiveChanged();
}

// The timeline takes over: the same steps as toggleIsActive(false), and nothing when the
// auto-pilot was already off.
void AutoPilotBackend::onTimelinePlaying()
{
    if (!m_active.exchange(false))
        return;
    m_playlist->stop();
    m_engine->requestLinkStartStop(false);
    emit isActiveChanged();
}

void AutoPilotBackend::setTriggerNextMode(TriggerNextMode mode)
{
    if (!change([mode](Values& v) { return std::exchange(v.triggerNextMode, mode) != mode; }))
        return;
    rearm();
    emit triggerNextModeChanged();
}

// Stores the direction without rearming, so a step that is already running is left alone.
void AutoPilotBackend::setPlaybackDirectionMode(PlaybackDirectionMode mode)
{
    if (!change([mode](Values& v) { return std::exchange(v.direction, mode) != mode; }))
        return;
    emit playbackDirectionModeChanged();
}

void AutoPilotBackend::setTimeDuration(int msec) { setTimeDuration64(msec); }

void AutoPilotBackend::setTimeDuration64(std::int64_t msec)
{
    bool timeMode = false;
    if (!change([msec, &timeMode](Values& v) {
            timeMode = v.duration.usesTimeDuration;
            return std::exchange(v.duration.timeDuration, int(msec)) != msec;
        }))
        return;
    // The mode was read under the same lock as the change. Going from 5000 to 8000 ms while steps
    // count beats stores the value and signals it, but leaves the running step untouched.
    if (timeMode)
        rearm();
    emit timeDurationChanged();
}

void AutoPilotBackend::setBeatDuration(Beats beats)
{
    bool beatMode = false;
    if (!change([beats, &beatMode](Values& v) {
            beatMode = !v.duration.usesTimeDuration;
            return std::exchange(v.duration.beatDuration, beats) != beats;
        }))
        return;
    // The mirror case: a beat duration matters to the running step only when time mode is off.
    if (beatMode)
        rearm();
    emit beatDurationChanged();
}

void AutoPilotBackend::setBeatDurationFromString(QString beatsString) { setBeatDuration(Beats::fromString(beatsString)); }

void AutoPilotBackend::setUsesTimeDuration(bool uses)
{
    if (!change([uses](Values& v) { return std::exchange(v.duration.usesTimeDuration, uses) != uses; }))
        return;
    rearm();
    emit usesTimeDurationChanged();
}

void AutoPilotBackend::toggleLoopActivated(bool loop)
{
    if (!change([loop](Values& v) { return std::exchange(v.loop, loop) != loop; }))
        return;
    emit isLoopActivatedChanged();
}

void AutoPilotBackend::setSourceTriggerFromString(QString text)
{
    // Only the exact word "first" gives 0; other text, the empty one included, gives 1, "last".
    const int trigger = text == sourceTriggerChoices().at(0) ? 0 : 1;
    if (!change([trigger](Values& v) { return std::exchange(v.sourceTrigger, trigger) != trigger; }))
        return;
    rearm();
    emit sourceTriggerChanged();
}

void AutoPilotBackend::onDisplayRequest(SequenceBackend* seq)
{
    if (seq && seq->isMarkedAsDraft())
        return;
    // While active, the playlist must make the change itself so that its own step follows. A null
    // sequence has no id to jump to and goes to displaySequence even then.
    if (m_active && seq) {
        m_playlist->jumpTo(seq->id());
        return;
    }
    displaySequence(seq, {});
}

// Shows seq and calls completion, if there is one, on each path: at once for a draft, which is not
// shown, and in time mode after the direct switch. In beat mode it is called when the engine
// answers the request, whether or not the sequence was displayed.
void AutoPilotBackend::displaySequence(SequenceBackend* seq, std::function<void()> completion)
{
    if (seq && seq->isMarkedAsDraft()) {
        // Whoever waits on the step still gets its answer.
        if (completion)
            completion();
        return;
    }
    if (usesTimeDuration()) {
        displayNow(seq);
        if (completion)
            completion();
        return;
    }
    const SceneID id = seq ? seq->id() : SceneID();
    // The callback holds copies of the services and the id instead of this and seq, so it does not
    // depend on either still existing when it runs. It looks the id up again and makes the
    // sequence the edited one only if it is still found.
    Services services = m_services;
    m_engine->requestDisplay(seq, Beats {4, 1},
                             [services, id, completion = std::move(completion)](bool displayed) {
                                 if (displayed && !id.isNull() && services.sequence && services.sequence(id)
                                     && services.setEditedSequence)
                                     services.setEditedSequence(id);
                                 if (completion)
                                     completion();
                             });
}

void AutoPilotBackend::displayNow(SequenceBackend* seq)
{
    m_engine->setDisplayedSequence(seq);
    // A null sequence changes the display but leaves the edited sequence as it is.
    if (seq && m_services.setEditedSequence)
        m_services.setEditedSequence(seq->id());
}

// Finds the next or previous sequence that is not a draft, in grid order, and wraps around at the
// end. In a grid A, B (draft), C with C shown, forward finds nothing after C and wraps to A;
// backward walks C, B, A, skips B and also lands on A.
void AutoPilotBackend::seek(bool forward)
{
    SequenceBackend* found = nullptr;
    const SequenceBackend* shown = m_engine->displayedSequence();
    auto pick = [&](const std::vector<SequenceBackend*>& order) {
        auto eligible = [](const SequenceBackend* s) { return s && !s->isMarkedAsDraft(); };
        std::vector<SequenceBackend*> walk = order;
        if (!forward)
            std::reverse(walk.begin(), walk.end());
        // With nothing shown, or a sequence from another grid, the first search is skipped and the
        // walk starts at its own beginning: the first sequence forward, the last one backward.
        auto at = shown ? std::find(walk.begin(), walk.end(), shown) : walk.end();
        if (at != walk.end())
            for (auto it = at + 1; it != walk.end() && !found; ++it)
                if (eligible(*it))
                    found = *it;
        // From the other end, whatever the loop setting says.
        for (auto it = walk.begin(); it != walk.end() && !found; ++it)
            if (eligible(*it))
                found = *it;
    };
    std::optional<GridOrder> grid;
    // The playlist's grid is preferred; the edited grid steps in when the playlist has none or its
    // id no longer resolves.
    const SequencesGridID gid = m_playlist->gridId();
    if (!gid.isNull() && m_services.grid)
        grid = m_services.grid(gid);
    if (!grid && m_services.editedGrid)
        grid = m_services.editedGrid();
    if (grid)
        pick(grid->sequences);
    // While active, a search without a result changes nothing.
    if (m_active) {
        if (found)
            m_playlist->jumpTo(found->id());
        return;
    }
    displaySequence(found, {});
}

void AutoPilotBackend::onDisplayedSequenceChanged()
{
    if (m_active && !m_engine->displayedSequence())
        m_playlist->stop();
    m_playlist->onDisplayedSequenceChanged();
}

void AutoPilotBackend::resetToDefaults()
{
    // Switched off first, so that the setters below do not rearm a running playlist one by one.
    toggleIsActive(false);
    setTriggerNextMode(Duration);
    setPlaybackDirectionMode(LeftToRight);
    setBeatDuration(Beats {4, 1});
    setTimeDuration(5000);
    toggleLoopActivated(true);
    setUsesTimeDuration(false);
}

// Reads the settings from the autoPilot element and applies them through the setters, so unchanged
// values emit nothing. Each findAndDescend is paired with a rise, which brings the reader back to
// the level it started from; a missing required element throws.
void AutoPilotBackend::readAutoPilot(QXmlGet& reader)
{
    if (!reader.findAndDescend(QStringLiteral("autoPilot")))
        throw std::runtime_error("failed to find");
    // Read everything first: a missing child fails the load before any
    // setting changes.
    reader.findOrThrow(QStringLiteral("triggerNextMode"));
    const int trigger = reader.getInt(0);
    reader.findOrThrow(QStringLiteral("playbackDirectionMode"));
    const int direction = reader.getInt(0);
    if (!reader.findAndDescend(QStringLiteral("timeOrBeatDuration")))
        throw std::runtime_error("failed to find");
    TimeOrBeatDuration duration;
    reader.findOrThrow(QStringLiteral("usesTimeDuration"));
    duration.usesTimeDuration = reader.getBool(false);
    reader.findOrThrow(QStringLiteral("timeDuration"));
    const int readTime = reader.getInt(0);
    // Optional, as are its two children; each missing part keeps 4 and 1.
    duration.beatDuration = Beats::fromXml(reader, QStringLiteral("beatDuration"), Beats {4, 1});
    reader.rise();
    reader.findOrThrow(QStringLiteral("isLoopActivated"));
    const bool loop = reader.getBool(false);
    reader.findOrThrow(QStringLiteral("sourceTrigger"));
    const int source = reader.getInt(0);
    reader.rise();

    // A step shorter than the minimum would spin the auto-pilot.
    if (readTime < TimeOrBeatDuration::minimumTimeMs)
        qWarning() << "autoPilot: a time duration of" << readTime << "ms is too short; using"
                   << TimeOrBeatDuration::minimumTimeMs << "ms";
    duration.timeDuration = std::max(readTime, TimeOrBeatDuration::minimumTimeMs);
    // Numbers other than 1 fall back to Duration here and to LeftToRight below, so an unknown
    // value in the file still gives a valid mode.
    setTriggerNextMode(trigger == 1 ? Source : Duration);
    setPlaybackDirectionMode(direction == 1 ? Random : LeftToRight);
    // Set before the two durations, because their setters look at the mode to decide whether to
    // rearm.
    setUsesTimeDuration(duration.usesTimeDuration);
    setTimeDuration(duration.timeDuration);
    setBeatDuration(duration.beatDuration);
    toggleLoopActivated(loop);
    setSourceTriggerFromString(sourceTriggerChoices().at(source == 0 ? 0 : 1));
}

void AutoPilotBackend::writeAutoPilot(QXmlStreamWriter& writer) const
{
    // One copy under the lock gives a consistent set of values, and the mutex is not held while
    // the XML is written.
    const Values v = [this] {
        std::lock_guard<std::mutex> lock(m_valuesMutex);
        return m_values;
    }();
    writer.writeStartElement(QStringLiteral("autoPilot"));
    // The modes are stored as plain integers, and readAutoPilot takes 1 for Source and for Random,
    // so renumbering the enumerators would change the meaning of saved projects.
    QXmlPut::putInt(writer, QStringLiteral("triggerNextMode"), int(v.triggerNextMode));
    QXmlPut::putInt(writer, QStringLiteral("playbackDirectionMode"), int(v.direction));
    writer.writeStartElement(QStringLiteral("timeOrBeatDuration"));
    QXmlPut::putBool(writer, QStringLiteral("usesTimeDuration"), v.duration.usesTimeDuration);
    QXmlPut::putInt(writer, QStringLiteral("timeDuration"), v.duration.timeDuration);
    writer.writeStartElement(QStringLiteral("beatDuration"));
    QXmlPut::putInt(writer, QStringLiteral("beatsNominator"), v.duration.beatDuration.numerator);
    QXmlPut::putInt(writer, QStringLiteral("beatsDenominator"), v.duration.beatDuration.denominator);
    writer.writeEndElement();
    writer.writeEndElement();
    QXmlPut::putBool(writer, QStringLiteral("isLoopActivated"), v.loop);
    QXmlPut::putInt(writer, QStringLiteral("sourceTrigger"), v.sourceTrigger);
    writer.writeEndElement();
}

// Builds the actions that can be assigned to triggers. Toggle and the two steps are passed to this
// object's thread by invokeMethod, which calls directly when already there. The direction handlers
// call the setter in the triggering thread, since it only changes a value under the mutex and
// emits a signal. The float that comes with a trigger is ignored.
void AutoPilotBackend::createActions()
{
    using Action = SharedConstants::AutoPilotAction;
    auto interface = std::make_unique<AssignableInterface<Action>>();
    AssignableInterfaceBase::Actions actions;
    auto add = [&actions](Action id, const char* name, std::function<void(float)> handler) {
        const QString text = QLatin1String(name);
        // The action's number is the key, so each one needs its own: a second add with the same
        // one would replace the first.
        actions[int(id)] =
            std::make_unique<CallbackAssignableAction>([text] { return text; }, std::move(handler));
    };
    add(Action::Toggle, "Sequencer / Autopilot / Toggle", [this](float) {
        // The state is read inside the passed-on call, so two quick triggers switch on and off
        // again instead of both acting on the same old state.
        QMetaObject::invokeMethod(this, [this] { toggleIsActive(!isActive()); });
    });
    add(Action::DirectionLinear, "Sequencer / Autopilot / Direction / Linear",
        [this](float) { setPlaybackDirectionMode(LeftToRight); });
    add(Action::DirectionRandom, "Sequencer / Autopilot / Direction / Random",
        [this](float) { setPlaybackDirectionMode(Random); });
    add(Action::PlayPrevious, "Sequencer / Sequences / Play Previous",
        [this](float) { QMetaObject::invokeMethod(this, [this] { seekPrevious(); }); });
    add(Action::PlayNext, "Sequencer / Sequences / Play Next",
        [this](float) { QMetaObject::invokeMethod(this, [this] { seekNext(); }); });
    interface->setActions(std::move(actions));
    m_assignableInterface = std::move(interface);
}

} // namespace OV2
