#pragma once

// The auto-pilot: plays the sequences of a grid one after the other, each
// for a time, a number of beats or until its sources end, from left to
// right or at random. This object holds the settings, the on/off state, the
// bindable actions and the "autoPilot" project element, and routes display
// requests while it is on; its playlist chooses and times the steps.
//
// The settings are written on the GUI thread (and by controller threads)
// and read by the steps on the Asio Thread, so they sit behind a small
// lock. Everything the playlist keeps lives on the Asio Thread.

#include "app/sequences/timeorbeatduration.h"
#include "src/core/base/beats.h"
#include "app/sequences/sequencerids.h"
#include "src/core/base/ids.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

class AssignableInterfaceBase;
class AutoPilotSequencePlaylist;
class SequenceBackend;
class SequenceDisplayerPrivate;

class AutoPilotBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE toggleIsActive NOTIFY isActiveChanged)
    Q_PROPERTY(OV2::AutoPilotBackend::TriggerNextMode triggerNextMode READ triggerNextMode WRITE setTriggerNextMode
                   NOTIFY triggerNextModeChanged)
    Q_PROPERTY(OV2::AutoPilotBackend::PlaybackDirectionMode playbackDirectionMode READ playbackDirectionMode WRITE
                   setPlaybackDirectionMode NOTIFY playbackDirectionModeChanged)
    Q_PROPERTY(bool usesTimeDuration READ usesTimeDuration WRITE setUsesTimeDuration NOTIFY usesTimeDurationChanged)
    Q_PROPERTY(int timeDuration READ timeDurationInt WRITE setTimeDuration NOTIFY timeDurationChanged)
    Q_PROPERTY(QString beatDurationString READ beatDurationString WRITE setBeatDurationFromString NOTIFY
                   beatDurationChanged)
    Q_PROPERTY(bool isLoopActivated READ isLoopActivated WRITE toggleLoopActivated NOTIFY isLoopActivatedChanged)
    Q_PROPERTY(QString sourceTriggerString READ sourceTriggerString WRITE setSourceTriggerFromString NOTIFY
                   sourceTriggerChanged)
    Q_PROPERTY(QStringList sourceTriggerStrings READ sourceTriggerStrings CONSTANT)
    Q_PROPERTY(bool scrollFollowsPlayback READ scrollFollowsPlayback WRITE toggleScrollFollowsPlayback NOTIFY
                   scrollFollowsPlaybackChanged)
    Q_PROPERTY(OV2::AssignableInterfaceBase* assignableInterface READ assignableInterface CONSTANT)

public:
    enum TriggerNextMode { Duration = 0, Source = 1 };
    Q_ENUM(TriggerNextMode)
    enum PlaybackDirectionMode { LeftToRight = 0, Random = 1 };
    Q_ENUM(PlaybackDirectionMode)

    // One grid in walking order: row by row from the top, left to right,
    // empty cells left out, drafts included.
    struct GridOrder
    {
        SequencesGridID id;
        std::vector<SequenceBackend*> sequences;
    };

    // What the auto-pilot asks of the sequences, the grids and the sources.
    // The grid and sequence queries are called on the Asio Thread (and the
    // GUI thread) and take the locks they need; setEditedSequence is called
    // on any thread and hands the change to the GUI thread;
    // sourcesOfSequence is asked on the thread that reports a source's end
    // (the GUI thread).
    struct Services
    {
        // Null for 0 or an unknown grid.
        std::function<std::optional<GridOrder>(SequencesGridID)> grid;
        std::function<std::optional<GridOrder>()> editedGrid;
        // 0 when no grid holds it.
        std::function<SequencesGridID(SceneID)> gridOfSequence;
        std::function<SequenceBackend*(SceneID)> sequence;
        std::function<void(SceneID)> setEditedSequence;
        std::function<std::vector<MediaID>(SceneID)> sourcesOfSequence;
        std::function<bool()> isLinkEnabled;
    };

    explicit AutoPilotBackend(SequenceDisplayerPrivate* engine, QObject* parent = nullptr);
    ~AutoPilotBackend() override;

    void setServices(Services services);
    const Services& services() const { return m_services; }
    SequenceDisplayerPrivate* engine() const { return m_engine; }
    AutoPilotSequencePlaylist* playlist() const { return m_playlist.get(); }

    bool isActive() const { return m_active; }
    TriggerNextMode triggerNextMode() const;
    PlaybackDirectionMode playbackDirectionMode() const;
    bool usesTimeDuration() const;
    std::int64_t timeDuration() const;
    int timeDurationInt() const { return int(timeDuration()); }
    Beats beatDuration() const;
    QString beatDurationString() const { return beatDuration().toString(); }
    TimeOrBeatDuration duration() const;
    bool isLoopActivated() const;
    int sourceTrigger() const;
    QString sourceTriggerString() const;
    static QStringList sourceTriggerStrings();
    // The source trigger's texts, by its value: "first" (0), "last" (1).
    static const QStringList& sourceTriggerChoices();
    // The "scrollFollowsPlayback" setting, read and written each time.
    bool scrollFollowsPlayback() const;
    void toggleScrollFollowsPlayback(bool follows);
    AssignableInterfaceBase* assignableInterface() const;

    void setBeatDuration(Beats beats);

    // A display request while the auto-pilot may be on (see the displayer).
    void onDisplayRequest(SequenceBackend* seq);
    // Time mode: at once; beat mode: at the next bar of the Link session.
    // The sequence becomes the edited one. The completion runs once, also
    // when the request ends without showing the sequence.
    void displaySequence(SequenceBackend* seq, std::function<void()> completion);
    void displayNow(SequenceBackend* seq);
    void seek(bool forward);

    // The timeline started to play: the two exclude each other.
    void onTimelinePlaying();

    // Reads "autoPilot" under the cursor's current parent; a missing child
    // throws "failed to find". isActive is not stored.
    void readAutoPilot(QXmlGet& reader);
    void writeAutoPilot(QXmlStreamWriter& writer) const;
    void resetToDefaults();

public slots:
    void seekNext() { seek(true); }
    void seekPrevious() { seek(false); }
    void toggleIsActive(bool);
    void setTriggerNextMode(OV2::AutoPilotBackend::TriggerNextMode mode);
    void setPlaybackDirectionMode(OV2::AutoPilotBackend::PlaybackDirectionMode mode);
    void setTimeDuration(int msec);
    void setBeatDurationFromString(QString beatsString);
    void setUsesTimeDuration(bool usesTimeDuration);
    void toggleLoopActivated(bool loop);
    void setSourceTriggerFromString(QString sourceTriggerString);

signals:
    void isActiveChanged();
    void triggerNextModeChanged();
    void playbackDirectionModeChanged();
    void isLoopActivatedChanged();
    void timeDurationChanged();
    void usesTimeDurationChanged();
    void beatDurationChanged();
    void sourceTriggerChanged();
    void scrollFollowsPlaybackChanged();

private slots:
    void onDisplayedSequenceChanged();

private:
    struct Values
    {
        TriggerNextMode triggerNextMode = Duration;
        PlaybackDirectionMode direction = LeftToRight;
        TimeOrBeatDuration duration;
        bool loop = true;
        int sourceTrigger = 0;
    };
    // Stores through f under the lock; true when something changed.
    template <class F>
    bool change(F f);
    void rearm();
    void createActions();
    void setTimeDuration64(std::int64_t msec);

    SequenceDisplayerPrivate* m_engine;
    mutable std::mutex m_valuesMutex;
    Values m_values;
    std::atomic<bool> m_active {false};
    Services m_services;
    std::unique_ptr<AutoPilotSequencePlaylist> m_playlist;
    std::unique_ptr<AssignableInterfaceBase> m_assignableInterface;
};

} // namespace OV2

