#pragma once

// The steps of the auto-pilot: when to move on (a timed call of the
// playback engine, or the end of the displayed sequence's sources) and
// which sequence comes next on the auto-pilot grid (the next one from left
// to right, or a random one other than the displayed one). Drafts are never
// chosen.
//
// Every member belongs to the Asio Thread: the public operations post their
// work there (running at once when called on it), so the steps, the timer
// and the display changes never race.

#include "app/sequences/sequencerids.h"
#include "src/core/base/ids.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace OV2 {

class AutoPilotBackend;
class SequenceBackend;
class SequenceDisplayerPrivate;
class SequenceManager;

class AutoPilotSequencePlaylist : public QObject
{
    Q_OBJECT
public:
    AutoPilotSequencePlaylist(AutoPilotBackend* backend, SequenceDisplayerPrivate* engine);
    ~AutoPilotSequencePlaylist() override;

    void start();
    void stop();
    void scheduleNext();
    void onSettingsChanged();
    void advance();
    void jumpTo(SceneID sceneId);

    // A grid that goes stops the walk of it; a source of the displayed
    // sequence that reaches its end may step (source trigger).
    void followSequencesGrids(SequenceManager* manager);
    // The media ends come through what follow connects: the ends of the
    // media controller's sources, in the program.
    using MediaEndsFollow = std::function<void(QObject* context, std::function<void(MediaID)> ended)>;
    void followMediaEnds(const MediaEndsFollow& follow);

    // The step length now, in milliseconds: the time, or the beats at the
    // engine's tempo.
    std::int64_t stepDurationMs() const;

    // For the tests and the panel: the grid walked (0 for none) and the
    // armed timed call (0 when none was ever armed). Asio Thread values,
    // read without a lock.
    SequencesGridID gridId() const { return m_gridIdShadow.load(); }
    // The delay of the armed step timer; -1 while none is armed.
    std::int64_t armedDelayMs() const { return m_armedDelayShadow.load(); }
    // Steps taken since construction.
    int stepCount() const { return m_steps.load(); }

private slots:
    // Direct from the engine, on the Asio Thread.
    void onBarReseted();
    void onMediaReachedEnd(OV2::MediaID medid);
    void onSequencesGridsChanged();
    // The auto-pilot's grid becomes the one of the displayed sequence.
    void onDisplayedSequenceChanged();

private:
    // The auto-pilot relays the displayer's change of sequence.
    friend class AutoPilotBackend;

    // Runs fn on the Asio Thread while this object lives.
    void onAsio(std::function<void()> fn);
    void startNow();
    // Cancels the armed step and forgets the sources that ended.
    void stopNow();
    void scheduleNextNow();
    void advanceNow();
    bool eligible(const SequenceBackend* seq) const;
    // The first eligible sequence after shown in order; past the end, when
    // the loop is on, the first eligible from the start (shown itself only
    // when mayRepeat).
    SequenceBackend* nextAfter(const std::vector<SequenceBackend*>& order, const SequenceBackend* shown,
                               bool mayRepeat) const;
    // The auto-pilot grid, or the edited one when it is unknown.
    bool withGrid(const std::function<void(const std::vector<SequenceBackend*>&, SequencesGridID)>& fn) const;
    void setGridId(SequencesGridID id);

    AutoPilotBackend* m_backend;
    SequenceDisplayerPrivate* m_engine;
    int m_timedCallId = 0;
    std::vector<MediaID> m_endedSources;
    SequencesGridID m_gridId;
    std::atomic<SequencesGridID> m_gridIdShadow {SequencesGridID()};
    std::atomic<std::int64_t> m_armedDelayShadow {-1};
    std::atomic<int> m_steps {0};
    std::mt19937 m_random;
    bool m_seeded = false;
    // Asio Thread only: false once the destructor has passed.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace OV2
