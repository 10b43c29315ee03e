/*
 * Turns one Link session into Qt signals and plain calls. Link's callbacks are re-emitted as
 * signals on the thread they arrive on, while reads take a fresh snapshot of the session state and
 * answer from it. A change of tempo or transport edits such a snapshot and commits it back, since
 * the edit alone stays local. The timeline is read through the separate audio-side snapshot.
 */
#include "app/sequences/abletonlink.h"

#include "app/sequences/beatclock.h"

#include <ableton/Link.hpp>

namespace OV2 {

namespace {
// The bar the beats are aligned on, as the other Link programs count it.
constexpr double barQuantum = 4.0;
} // namespace

// Kept out of the header, so files that include it do not pull in Link's own headers.
struct AbletonLink::Session
{
    explicit Session(double bpm) : link(bpm) {}
    ableton::Link link;
};

AbletonLink::AbletonLink(double bpm, QObject* parent) : QObject(parent), m_session(std::make_unique<Session>(bpm))
{
    qRegisterMetaType<qulonglong>("qulonglong");
    ableton::Link& link = m_session->link;
    link.setNumPeersCallback([this](std::size_t n) { emit numPeersChanged(qulonglong(n)); });
    link.setTempoCallback([this](double bpm) { emit tempoChanged(bpm); });
    link.setStartStopCallback([this](bool playing) { emit startStopRequested(playing); });
}

AbletonLink::~AbletonLink()
{
    // The callbacks must not reach a half-destroyed object from Link's threads.
    m_session->link.setNumPeersCallback([](std::size_t) {});
    m_session->link.setTempoCallback([](double) {});
    m_session->link.setStartStopCallback([](bool) {});
    m_session.reset();
}

void AbletonLink::enable(bool on)
{
    m_session->link.enable(on);
    emit linkEnabled(on);
}

bool AbletonLink::isEnabled() const { return m_session->link.isEnabled(); }

void AbletonLink::enableStartStopSync(bool on)
{
    m_session->link.enableStartStopSync(on);
    emit startStopSyncEnabled(on);
}

bool AbletonLink::isStartStopSyncEnabled() const { return m_session->link.isStartStopSyncEnabled(); }

std::size_t AbletonLink::numPeers() const { return m_session->link.numPeers(); }

double AbletonLink::tempo() const { return m_session->link.captureAppSessionState().tempo(); }

// The clock's present time marks where the new tempo begins; without the commit the session would
// keep the old one.
void AbletonLink::setTempo(double bpm)
{
    ableton::Link& link = m_session->link;
    auto state = link.captureAppSessionState();
    state.setTempo(bpm, link.clock().micros());
    link.commitAppSessionState(state);
}

// Returns without a word unless both switches are on, so callers need not check them first.
void AbletonLink::requestStartStop(bool playing)
{
    ableton::Link& link = m_session->link;
    if (!link.isEnabled() || !link.isStartStopSyncEnabled())
        return;
    auto state = link.captureAppSessionState();
    state.setIsPlaying(playing, link.clock().micros());
    link.commitAppSessionState(state);
}

bool AbletonLink::isPlaying() const { return m_session->link.captureAppSessionState().isPlaying(); }

double AbletonLink::beatNow(double quantum) const
{
    ableton::Link& link = m_session->link;
    return link.captureAppSessionState().beatAtTime(link.clock().micros(), quantum);
}

// For example, phase 1 of quantum 4 at 120 BPM leaves 3 beats of 500 ms, so 1500 ms.
std::int64_t AbletonLink::timeToNextQuantum(double quantum) const
{
    ableton::Link& link = m_session->link;
    const auto state = link.captureAppSessionState();
    const double phase = state.phaseAtTime(link.clock().micros(), quantum);
    return BeatClock::msToNextQuantum(phase, quantum, state.tempo());
}

std::optional<TempoSession::TimelinePoint> AbletonLink::timelineNow() const
{
    ableton::Link& link = m_session->link;
    if (!link.isEnabled())
        return std::nullopt;
    // The state of the session's real-time side: read without a lock that
    // Link's own threads may hold for a while.
    const auto state = link.captureAudioSessionState();
    // Beat and tempo come from the same snapshot, so they belong together.
    return TimelinePoint {state.beatAtTime(link.clock().micros(), barQuantum), state.tempo()};
}

} // namespace OV2
