#pragma once

// One Ableton Link session as Qt signals and the few calls the sequencer
// makes: enabling, tempo, start and stop, and the time to the next quantum
// boundary shared with the other Link programs. The session's callbacks come
// on Link's own threads; receivers use queued connections.

#include "app/sequences/playbackengine.h"

#include <QObject>

#include <cstdint>
#include <memory>

namespace ableton {
template <class Clock>
class BasicLink;
}

namespace OV2 {

class AbletonLink : public QObject, public TempoSession
{
    Q_OBJECT
public:
    explicit AbletonLink(double bpm = 120.0, QObject* parent = nullptr);
    ~AbletonLink() override;

    void enable(bool on);
    bool isEnabled() const override;
    void enableStartStopSync(bool on);
    bool isStartStopSyncEnabled() const;
    std::size_t numPeers() const;

    double tempo() const;
    // Link keeps the tempo within 20..999 BPM.
    void setTempo(double bpm);
    // Only with the session enabled and start/stop synchronisation on.
    void requestStartStop(bool playing) override;
    bool isPlaying() const;
    // The session's beat at this moment for the quantum.
    double beatNow(double quantum) const;
    // Milliseconds to the next quantum boundary; a whole quantum at phase 0.
    std::int64_t timeToNextQuantum(double quantum) const override;
    // The session's beat now, in bars of four beats, and its tempo; none
    // while the session is disabled. Lock-free, for one thread only (the
    // playback engine's).
    std::optional<TimelinePoint> timelineNow() const override;

signals:
    void linkEnabled(bool enable);
    void startStopSyncEnabled(bool enable);
    void tempoChanged(double bpm);
    void numPeersChanged(qulonglong num);
    void startStopRequested(bool playing);

private:
    struct Session;
    std::unique_ptr<Session> m_session;
};

} // namespace OV2
