#pragma once

// The cues the timeline panel shows: those whose timestamps lie in a window
// of time (the visible stretch and a margin), as the rows of a list model
// whose one role is the cue itself. The panel's delegates bind to the cue's
// own properties, so a cue that changes or moves within the window changes
// no row; rows come and go only when cues are added or removed or enter or
// leave the window, and the rest keep their delegates. Rows keep the order
// in which they came, not the timeline's order.
//
// GUI thread. The timeline's changes arrive queued from its Asio Thread; a
// removed cue leaves its row when the timeline announces the removal,
// before the cue itself is deleted.

#include <QAbstractListModel>
#include <QPointer>

#include <limits>
#include <unordered_set>
#include <vector>

namespace OV2 {

class TimelineBackend;
class TimelineCue;

class TimelineCueModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { CueRole = Qt::UserRole + 1 };

    explicit TimelineCueModel(QObject* parent = nullptr);
    ~TimelineCueModel() override;

    // The timeline whose cues are shown (none: no rows).
    void setTimeline(TimelineBackend* timeline);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    TimelineCue* cueAt(int row) const;

    // The cues from startMs to endMs, both included, are the rows; at first
    // every cue is.
    Q_INVOKABLE void setWindow(int startMs, int endMs);

signals:
    void countChanged();

private:
    void refresh();
    // A refresh after the events already queued (cues that moved).
    void refreshLater();
    void watch(TimelineCue* cue);
    void onCueDestroyed(QObject* cue);

    QPointer<TimelineBackend> m_timeline;
    // Not owned; each leaves its row before it is deleted.
    std::vector<TimelineCue*> m_rows;
    // The cues whose moves are heard.
    std::unordered_set<const QObject*> m_watched;
    qint64 m_start = 0;
    qint64 m_end = std::numeric_limits<int>::max();
    bool m_refreshQueued = false;
};

} // namespace OV2
