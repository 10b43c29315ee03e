/*
 * Gives a media a run of fixed length and emits mediaReachedEnd when it is over. m_nextStartMs
 * holds how much the next play has to run; play uses it up and sets it back to the whole duration,
 * while pause, restart and duration changes set it beforehand. It is atomic because a synchronised
 * computer may write it from another thread. The duration timer ends normal runs and the progress
 * timer refreshes the position, whereas offline advanceTime does both.
 */
#include "src/media/timedmedia.h"

#include "src/media/mediablueprint.h"

#include <cmath>

namespace OV2 {

TimedMedia::TimedMedia()
{
    m_durationTimer.setSingleShot(false);
    m_progressTimer.setSingleShot(false);
    connect(&m_durationTimer, &MediaTimer::timeout, this, &TimedMedia::onDurationTimeout);
    connect(&m_progressTimer, &MediaTimer::timeout, this, &TimedMedia::onProgressTimeout);
}

TimedMedia::~TimedMedia()
{
    m_nextStartFunction.reset();
}

void TimedMedia::onIdAssigned()
{
    // Keeps the former registration alive until the new one is made; it is dropped on return.
    auto previous = std::move(m_nextStartFunction);
    m_nextStartFunction = MediaSync::registerFunction(
        QStringLiteral("setNextStartDurationForTimedMedia%1").arg(mediaId().value()),
        [this](const MediaSync::Args& args) { applyNextStart(args); });
}

float TimedMedia::currentDurationMs() const
{
    return m_usesBeats ? float(m_beatsDuration.durationMs()) : m_durationMs;
}

void TimedMedia::fillBlueprint(MediaBlueprint& bp) const
{
    Media::fillBlueprint(bp);
    bp.duration = int(m_durationMs);
    bp.beatDuration = m_beatsDuration;
    bp.usesBeatDuration = m_usesBeats;
}

int TimedMedia::durationMs() const
{
    return int(currentDurationMs());
}

int TimedMedia::positionMs() const
{
    return int(m_elapsedMs);
}

void TimedMedia::advanceTime(double ms)
{
    if (!isOfflineMode())
        return;
    m_elapsedMs += ms;
    // The end repeats on every further step until a restart begins a new run.
    if (m_elapsedMs >= double(currentDurationMs())) {
        // Nothing is left of the run: a play without a restart would set the elapsed time to the
        // full duration, not to 0.
        m_nextStartMs.store(0.f);
        emit mediaReachedEnd();
    }
}

void TimedMedia::applyLoopMode(MediaLoopMode mode)
{
    // Looping stops the countdown, so the current run does not reach an end; any other mode makes
    // it single-shot and starts a displayed media at once.
    m_durationTimer.setSingleShot(mode != MediaLoopMode::Loop);
    if (mode == MediaLoopMode::Loop)
        m_durationTimer.stop();
    else if (isDisplaying())
        play();
}

void TimedMedia::play()
{
    if (!isOfflineMode()) {
        m_durationTimer.start(int(std::lround(m_nextStartMs.load())));
        m_progressTimer.start(499);
    }
    const float d = currentDurationMs();
    // With a duration of 5000 ms and 2000 left from a pause, the timer gets 2000 and the elapsed
    // time starts at 3000. Only then is the next run set back to 5000.
    m_elapsedMs = double(d - m_nextStartMs.load());
    m_nextStartMs.store(d);
}

void TimedMedia::pause()
{
    const float d = currentDurationMs();
    // A paused run resumes where it stopped; playlist members always start
    // from the beginning.
    if (m_durationTimer.isActive() && m_nextStartMs.load() > 0.f && !isInPlaylist())
        m_nextStartMs.store(float(m_durationTimer.remainingTime()));
    else
        m_nextStartMs.store(d);
    // Stopped only after the remaining time was read above.
    m_durationTimer.stop();
    m_progressTimer.stop();
}

void TimedMedia::restart()
{
    // Drops what a pause had left; a media not on display just keeps the whole length for its next
    // play.
    m_nextStartMs.store(currentDurationMs());
    if (isDisplaying())
        play();
}

void TimedMedia::setDurationMs(int ms)
{
    // Compared after the floor, so that a repeated too-short value is no change.
    const float clamped = float(std::max(ms, 1000));
    // A request for 400 ms becomes 1000, and is no change if 1000 is already stored.
    if (clamped == m_durationMs)
        return;
    m_durationMs = clamped;
    // The next run is a whole one of the new length: a run measured against
    // the old length would end late and report a negative position.
    if (!m_usesBeats)
        m_nextStartMs.store(m_durationMs);
    // A running countdown starts over with the whole new length. While beats are in use the value
    // is only stored.
    if (m_durationTimer.isActive() && !m_usesBeats)
        m_durationTimer.start(int(std::lround(m_durationMs)));
    emit durationChanged();
}

void TimedMedia::setDurationBeats(Beats beats)
{
    if (beats == m_beatsDuration)
        return;
    m_beatsDuration = beats;
    if (m_usesBeats)
        m_nextStartMs.store(currentDurationMs());
    if (m_durationTimer.isActive() && m_usesBeats)
        m_durationTimer.start(int(m_beatsDuration.durationMs()));
}

void TimedMedia::setUsesBeats(bool on)
{
    if (on == m_usesBeats)
        return;
    m_usesBeats = on;
    m_nextStartMs.store(currentDurationMs());
    if (m_durationTimer.isActive())
        m_durationTimer.start(durationMs());
}

void TimedMedia::applyNextStart(const MediaSync::Args& args)
{
    // Takes effect at the next play; a countdown already running is not touched.
    if (const float* ms = netsync::argumentAs<float>(args, 0))
        m_nextStartMs.store(*ms);
}

void TimedMedia::onDurationTimeout()
{
    m_nextStartMs.store(0.f);
    emit mediaReachedEnd();
}

void TimedMedia::onProgressTimeout()
{
    // With 5000 ms in all and 1500 remaining the position is 3500; without a running countdown it
    // is 0.
    m_elapsedMs = m_durationTimer.isActive() ? double(currentDurationMs() - m_durationTimer.remainingTime()) : 0.0;
}

} // namespace OV2
