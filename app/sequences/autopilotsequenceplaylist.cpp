/*
 * Walks the sequences of a grid by showing one, waiting for a step to end, choosing the next and
 * waiting again. Public operations post to the Asio Thread, where the private "Now" methods do the
 * work on state that needs no lock there. A step ends either when the engine's timed call fires
 * or, in Source mode, when the displayed sequence's media end; both paths meet in advanceNow.
 * Rearming goes through scheduleNextNow, which first drops the old timer and the recorded media
 * ends, so no step inherits anything from the one before.
 */
#include "app/sequences/autopilotsequenceplaylist.h"

#include "app/sequences/autopilotbackend.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"

#include <algorithm>
#include <chrono>

namespace OV2 {

AutoPilotSequencePlaylist::AutoPilotSequencePlaylist(AutoPilotBackend* backend, SequenceDisplayerPrivate* engine)
    : m_backend(backend), m_engine(engine)
{
    // The engine resets bars on the Asio Thread: the slot is connected there
    // too, after everything built here, so a bar reset already under way
    // never reaches a playlist still being made.
    auto hook = [this, engine] {
        connect(engine, &SequenceDisplayerPrivate::barReseted, this, &AutoPilotSequencePlaylist::onBarReseted,
                Qt::DirectConnection);
    };
    // When the call returns false, the connection is made on the calling thread instead, so the
    // playlist gets connected either way.
    if (!engine->runOnAsioThreadAndWait(hook))
        hook();
}

AutoPilotSequencePlaylist::~AutoPilotSequencePlaylist()
{
    disconnect(m_engine, nullptr, this, nullptr);
    // Work already posted, and completions the engine still holds, find the
    // flag down once this has run on the Asio Thread.
    std::shared_ptr<bool> alive = m_alive;
    const int id = m_timedCallId;
    SequenceDisplayerPrivate* engine = m_engine;
    m_engine->runOnAsioThreadAndWait([alive, id, engine] {
        *alive = false;
        if (id != 0)
            engine->removeTimedCall(id);
    });
}

void AutoPilotSequencePlaylist::onAsio(std::function<void()> fn)
{
    // The lambda holds its own reference to the flag, because fn usually captures this and may run
    // after the playlist is gone; the flag must be read before fn touches any member.
    m_engine->runOnAsioThread([alive = m_alive, fn = std::move(fn)] {
        if (*alive)
            fn();
    });
}

bool AutoPilotSequencePlaylist::eligible(const SequenceBackend* seq) const { return seq && !seq->isMarkedAsDraft(); }

// For the order A, B (draft), C: after A comes C, and after C comes A if the loop is on, null if
// it is off. A shown sequence that is not in the order skips the first search, so the loop setting
// alone decides between the first eligible one and null. If A is the only eligible one, it is
// returned for itself only with mayRepeat.
SequenceBackend* AutoPilotSequencePlaylist::nextAfter(const std::vector<SequenceBackend*>& order,
                                                      const SequenceBackend* shown, bool mayRepeat) const
{
    auto at = std::find(order.begin(), order.end(), shown);
    if (at != order.end())
        for (auto it = at + 1; it != order.end(); ++it)
            if (eligible(*it))
                return *it;
    if (m_backend->isLoopActivated())
        for (SequenceBackend* s : order)
            if (eligible(s) && (mayRepeat || s != shown))
                return s;
    return nullptr;
}

void AutoPilotSequencePlaylist::setGridId(SequencesGridID id)
{
    m_gridId = id;
    // The copy lets gridId() be read from other threads; both must change together.
    m_gridIdShadow = id;
}

bool AutoPilotSequencePlaylist::withGrid(
    const std::function<void(const std::vector<SequenceBackend*>&, SequencesGridID)>& fn) const
{
    const AutoPilotBackend::Services& services = m_backend->services();
    std::optional<AutoPilotBackend::GridOrder> grid;
    if (!m_gridId.isNull() && services.grid)
        grid = services.grid(m_gridId);
    // The fallback leaves m_gridId as it is, so the edited grid serves this call only. With
    // neither grid, fn is not called.
    if (!grid && services.editedGrid)
        grid = services.editedGrid();
    if (!grid)
        return false;
    fn(grid->sequences, grid->id);
    return true;
}

std::int64_t AutoPilotSequencePlaylist::stepDurationMs() const
{
    const TimeOrBeatDuration duration = m_backend->duration();
    if (duration.usesTimeDuration)
        return duration.timeDuration;
    // Beats are converted at the tempo of this moment, so 8 beats at 120 bpm give 4000 ms; a timer
    // already armed keeps its delay until it is armed again.
    return duration.durationMs(m_engine->bpm());
}

void AutoPilotSequencePlaylist::start()
{
    onAsio([this] { startNow(); });
}

void AutoPilotSequencePlaylist::startNow()
{
    const AutoPilotBackend::Services& services = m_backend->services();
    std::optional<AutoPilotBackend::GridOrder> edited = services.editedGrid ? services.editedGrid()
                                                                            : std::nullopt;
    if (!edited)
        return;
    SequenceBackend* shown = m_engine->displayedSequence();
    const std::vector<SequenceBackend*>& order = edited->sequences;
    SequenceBackend* next = nullptr;
    if (!shown) {
        auto it = std::find_if(order.begin(), order.end(), [this](SequenceBackend* s) { return eligible(s); });
        next = it != order.end() ? *it : nullptr;
    } else if (!(services.isLinkEnabled && services.isLinkEnabled())) {
        // The shown sequence stays for one step.
        const SequencesGridID holder = services.gridOfSequence ? services.gridOfSequence(shown->id()) : SequencesGridID();
        if (!holder.isNull())
            setGridId(holder);
        // With something shown and Link off, nothing new is displayed: the walk adopts the grid
        // that holds the shown sequence and gives it a full step first.
        scheduleNextNow();
        return;
    } else {
        next = nextAfter(order, shown, false);
    }
    setGridId(edited->id);
    // Nothing else can follow: a sequence already on display gets a step of its own, and with an
    // empty display nothing starts.
    if (!next) {
        if (m_engine->displayedSequence())
            scheduleNextNow();
        return;
    }
    // The completion also runs when the request ended without showing anything, and the auto-pilot
    // may have been switched off meanwhile, so both are checked again before a timer is armed.
    m_backend->displaySequence(next, [this] {
        onAsio([this] {
            if (m_backend->isActive() && m_engine->displayedSequence())
                scheduleNextNow();
        });
    });
}

void AutoPilotSequencePlaylist::stop()
{
    onAsio([this] { stopNow(); });
}

void AutoPilotSequencePlaylist::stopNow()
{
    m_endedSources.clear();
    // The id is kept after the cancel, since scheduleNextNow restarts the same timed call instead
    // of creating another.
    if (m_timedCallId != 0)
        m_engine->cancelTimedCall(m_timedCallId);
    m_armedDelayShadow = -1;
}

void AutoPilotSequencePlaylist::scheduleNext()
{
    onAsio([this] { scheduleNextNow(); });
}

void AutoPilotSequencePlaylist::scheduleNextNow()
{
    // Comes before the mode check, so that switching to Source mode also cancels a timer left from
    // Duration mode.
    stopNow();
    if (!m_backend->isActive() || m_backend->triggerNextMode() == AutoPilotBackend::Source)
        return;
    const std::int64_t delay = stepDurationMs();
    // The engine calls this directly and not through onAsio, so it needs its own check of the
    // flag.
    auto step = [this, alive = m_alive] {
        if (*alive)
            advanceNow();
    };
    if (m_timedCallId == 0)
        m_timedCallId = m_engine->startTimedCall(delay, step);
    else
        m_engine->restartTimedCall(m_timedCallId, delay, step);
    m_armedDelayShadow = delay;
}

void AutoPilotSequencePlaylist::onSettingsChanged()
{
    onAsio([this] {
        // The new step counts in full from now: 3 s into a 10 s step, a change to 5 s moves on 8 s
        // after that step began.
        if (m_engine->displayedSequence())
            scheduleNextNow();
    });
}

void AutoPilotSequencePlaylist::advance()
{
    onAsio([this] { advanceNow(); });
}

void AutoPilotSequencePlaylist::advanceNow()
{
    stopNow();
    if (!m_backend->isActive())
        return;
    SequenceBackend* shown = m_engine->displayedSequence();
    if (!shown)
        return;
    SequenceBackend* next = nullptr;
    if (m_backend->playbackDirectionMode() == AutoPilotBackend::LeftToRight) {
        bool found = withGrid([&](const std::vector<SequenceBackend*>& order, SequencesGridID) {
            // Repeating is allowed here, so with the loop on a lone eligible sequence is displayed
            // again and its timer rearmed.
            next = nextAfter(order, shown, true);
        });
        if (!found || !next)
            return; // the last one stays, no timer armed
    } else {
        if (!m_seeded) {
            m_random.seed(std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
            m_seeded = true;
        }
        // Stays the choice when there is no grid or no other eligible sequence, so next is never
        // null in random mode.
        next = shown;
        withGrid([&](const std::vector<SequenceBackend*>& order, SequencesGridID) {
            std::vector<SequenceBackend*> others;
            for (SequenceBackend* s : order)
                if (eligible(s) && s != shown)
                    others.push_back(s);
            // Both bounds of the distribution are inclusive, hence size() - 1, which would wrap
            // around on an empty list. With A, B, C and B shown, the index is 0 or 1, for A or C.
            if (!others.empty())
                next = others[std::uniform_int_distribution<std::size_t>(0, others.size() - 1)(m_random)];
        });
    }
    ++m_steps;
    m_backend->displayNow(next);
    scheduleNextNow();
}

void AutoPilotSequencePlaylist::jumpTo(SceneID sceneId)
{
    onAsio([this, sceneId] {
        const AutoPilotBackend::Services& services = m_backend->services();
        SequenceBackend* seq = services.sequence ? services.sequence(sceneId) : nullptr;
        // Covers an unknown id as well as a draft, since eligible is false for null.
        if (!eligible(seq))
            return;
        m_backend->displaySequence(seq, [this] { onAsio([this] { scheduleNextNow(); }); });
    });
}

void AutoPilotSequencePlaylist::followSequencesGrids(SequenceManager* manager)
{
    if (manager)
        connect(manager, &SequenceManager::sequencesGridsChanged, this,
                &AutoPilotSequencePlaylist::onSequencesGridsChanged);
}

void AutoPilotSequencePlaylist::followMediaEnds(const MediaEndsFollow& follow)
{
    // The handler holds a bare this, so follow has to tie it to the context object it is given.
    if (follow)
        follow(this, [this](MediaID ended) { onMediaReachedEnd(ended); });
}

void AutoPilotSequencePlaylist::onBarReseted()
{
    // Direct from the engine, on the Asio Thread.
    if (m_backend->isActive() && !m_backend->usesTimeDuration() && m_engine->displayedSequence())
        scheduleNextNow();
}

void AutoPilotSequencePlaylist::onDisplayedSequenceChanged()
{
    SequenceBackend* shown = m_engine->displayedSequence();
    if (!shown)
        return;
    // Only the id crosses to the Asio Thread, so the posted work doesn't depend on the sequence
    // still existing.
    const SceneID id = shown->id();
    onAsio([this, id] {
        const AutoPilotBackend::Services& services = m_backend->services();
        const SequencesGridID holder = services.gridOfSequence ? services.gridOfSequence(id) : SequencesGridID();
        if (!holder.isNull() && holder != m_gridId)
            setGridId(holder);
    });
}

void AutoPilotSequencePlaylist::onSequencesGridsChanged()
{
    onAsio([this] {
        const AutoPilotBackend::Services& services = m_backend->services();
        if (m_gridId.isNull() || (services.grid && services.grid(m_gridId)))
            return;
        // With the id cleared, a later advance takes the edited grid through withGrid; until then
        // the shown sequence stays.
        setGridId(SequencesGridID());
        stopNow();
    });
}

void AutoPilotSequencePlaylist::onMediaReachedEnd(MediaID medid)
{
    if (!m_backend->isActive() || m_backend->triggerNextMode() != AutoPilotBackend::Source)
        return;
    // The sources are the media controller's, asked on its (this) thread.
    SequenceBackend* displayed = m_engine->displayedSequence();
    const SceneID displayedId = displayed ? displayed->id() : SceneID();
    const AutoPilotBackend::Services& services = m_backend->services();
    std::vector<MediaID> sources;
    if (displayed && services.sourcesOfSequence)
        sources = services.sourcesOfSequence(displayedId);
    onAsio([this, medid, displayedId, sources] {
        m_endedSources.push_back(medid);
        SequenceBackend* shown = m_engine->displayedSequence();
        // The display may have moved on between the report and this work; the sources gathered for
        // the old sequence must not step the new one.
        if (!shown || shown->id() != displayedId)
            return;
        if (std::find(sources.begin(), sources.end(), medid) == sources.end())
            return;
        if (m_backend->sourceTrigger() == 0) {
            advanceNow();
            return;
        }
        // With sources 4 and 7, the end of 4 finds 7 missing and waits; the end of 7 then
        // advances. A source that ends twice is recorded twice but still stands for itself alone.
        for (MediaID s : sources)
            if (std::find(m_endedSources.begin(), m_endedSources.end(), s) == m_endedSources.end())
                return;
        advanceNow();
    });
}

} // namespace OV2
