#pragma once

// A media without a length of its own (image, text, shader, streams) given an
// artificial duration, in milliseconds or in beats of the current tempo, so
// that it can end and a playlist can move on from it. Normally a countdown on
// the media clock measures the run; in offline mode (video export) the render
// loop steps it through advanceTime.

#include "src/core/base/beats.h"
#include "src/media/media.h"
#include "src/media/mediasync.h"
#include "src/media/mediatimer.h"

#include <atomic>

namespace OV2 {

// It declares no meta-object of its own: the media below it answer with
// Media's, or with their own.
class TimedMedia : public Media
{
public:
    TimedMedia();
    ~TimedMedia() override;

    int durationMs() const override;
    int positionMs() const override;
    void fillBlueprint(MediaBlueprint& bp) const override;
    void advanceTime(double ms) override;
    void applyLoopMode(MediaLoopMode mode) override;
    void play() override;
    void pause() override;
    void restart() override;
    // Registers "setNextStartDurationForTimedMedia<id>" with the installed
    // network session: a synchronised computer sends the next run's length.
    void onIdAssigned() override;

    // At least 1000 ms; emits durationChanged when the value changes.
    void setDurationMs(int ms);
    void setDurationBeats(Beats beats);
    void setUsesBeats(bool on);

    // The current duration in milliseconds: the beats at the current tempo
    // when usesBeats, else the stored duration.
    float currentDurationMs() const;
    float storedDurationMs() const { return m_durationMs; }
    Beats beatsDuration() const { return m_beatsDuration; }
    bool usesBeats() const { return m_usesBeats; }
    float nextStartMs() const { return m_nextStartMs.load(); }
    // What a synchronised computer sends for the next run's length: the
    // first value must be a float, anything else is ignored. Any thread.
    void applyNextStart(const MediaSync::Args& args);
    bool hasNextStartFunction() const { return bool(m_nextStartFunction); }
    double elapsedMs() const { return m_elapsedMs; }
    const MediaTimer& durationTimer() const { return m_durationTimer; }

private:
    void onDurationTimeout();
    void onProgressTimeout();

    MediaTimer m_durationTimer;
    float m_durationMs = 5000.f;
    Beats m_beatsDuration{4, 1};
    bool m_usesBeats = false;
    std::atomic<float> m_nextStartMs{5000.f};
    double m_elapsedMs = 0.0;
    MediaTimer m_progressTimer;
    // Destroyed first: no call reaches a media being destroyed.
    std::unique_ptr<MediaSync::Function> m_nextStartFunction;
};

} // namespace OV2
