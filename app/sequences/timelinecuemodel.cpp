/*
 * Keeps a list of cue pointers in step with a timeline and a window of time. A change of timeline,
 * window, cue set or timestamp ends in refresh, which compares the wanted cues with the rows and
 * tells the views only of rows that leave or join at the end. A cue that is destroyed meanwhile
 * takes its own row away through onCueDestroyed.
 */
#include "app/sequences/timelinecuemodel.h"

#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelinecue.h"

#include <QMetaObject>

namespace OV2 {

TimelineCueModel::TimelineCueModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

TimelineCueModel::~TimelineCueModel() = default;

void TimelineCueModel::setTimeline(TimelineBackend* timeline)
{
    if (m_timeline == timeline)
        return;
    if (m_timeline)
        disconnect(m_timeline, nullptr, this, nullptr);
    m_timeline = timeline;
    if (timeline) {
        // At once when it arrives: the removed cue is deleted after it.
        connect(timeline, &TimelineBackend::cuesChanged, this, &TimelineCueModel::refresh);
        connect(timeline, &QObject::destroyed, this, [this] {
            // Without a timeline the refresh wants no cue, so the rows that are left go.
            m_timeline = nullptr;
            refresh();
        });
    }
    refresh();
}

int TimelineCueModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TimelineCueModel::data(const QModelIndex& index, int role) const
{
    if (role != CueRole || index.parent().isValid() || index.row() < 0 || index.row() >= count())
        return {};
    return QVariant::fromValue<QObject*>(m_rows[std::size_t(index.row())]);
}

QHash<int, QByteArray> TimelineCueModel::roleNames() const
{
    return {{CueRole, QByteArrayLiteral("cue")}};
}

TimelineCue* TimelineCueModel::cueAt(int row) const
{
    return row >= 0 && row < count() ? m_rows[std::size_t(row)] : nullptr;
}

void TimelineCueModel::setWindow(int startMs, int endMs)
{
    if (startMs == m_start && endMs == m_end)
        return;
    m_start = startMs;
    m_end = endMs;
    refresh();
}

void TimelineCueModel::watch(TimelineCue* cue)
{
    // Each refresh passes each cue here; without this check a cue would be connected again every
    // time.
    if (!m_watched.insert(cue).second)
        return;
    // A cue that moves may enter or leave the window.
    connect(cue, &TimelineCue::timestampChanged, this, &TimelineCueModel::refreshLater);
    // Direct, so the row goes while the destructor still runs; a queued call would leave a
    // dangling pointer in the rows until the event loop came round.
    connect(cue, &QObject::destroyed, this, &TimelineCueModel::onCueDestroyed, Qt::DirectConnection);
}

void TimelineCueModel::refreshLater()
{
    // Several moves in one turn of the event loop share a single refresh.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void TimelineCueModel::refresh()
{
    m_refreshQueued = false;
    const std::vector<TimelineCue*> all = m_timeline ? m_timeline->cuesInOrder() : std::vector<TimelineCue*>();
    std::unordered_set<const TimelineCue*> wanted;
    wanted.reserve(all.size());
    for (TimelineCue* cue : all) {
        watch(cue);
        const qint64 t = cue->timestamp();
        if (t >= m_start && t <= m_end)
            wanted.insert(cue);
    }
    const int before = count();
    // Runs of rows that leave, from the last row up, so the rows before
    // keep their places.
    for (int i = count() - 1; i >= 0;) {
        if (wanted.count(m_rows[std::size_t(i)])) {
            --i;
            continue;
        }
        // With rows A B C D and only A and D wanted, last is 2, i stops at 0, and rows 1 to 2
        // leave in one removal.
        const int last = i;
        while (i >= 0 && !wanted.count(m_rows[std::size_t(i)]))
            --i;
        beginRemoveRows(QModelIndex(), i + 1, last);
        m_rows.erase(m_rows.begin() + (i + 1), m_rows.begin() + (last + 1));
        endRemoveRows();
    }
    const std::unordered_set<const TimelineCue*> present(m_rows.begin(), m_rows.end());
    std::vector<TimelineCue*> added;
    for (TimelineCue* cue : all)
        if (wanted.count(cue) && !present.count(cue))
            added.push_back(cue);
    if (!added.empty()) {
        // The last row is included: two cues added to three rows are rows 3 to 4.
        beginInsertRows(QModelIndex(), count(), count() + int(added.size()) - 1);
        m_rows.insert(m_rows.end(), added.begin(), added.end());
        endInsertRows();
    }
    // As many cues in as out leave the count as it was, and no signal is sent.
    if (count() != before)
        emit countChanged();
}

void TimelineCueModel::onCueDestroyed(QObject* cue)
{
    // A later cue may get the same address; still listed here, it would not be connected.
    m_watched.erase(cue);
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (static_cast<QObject*>(m_rows[i]) == cue) {
            beginRemoveRows(QModelIndex(), int(i), int(i));
            m_rows.erase(m_rows.begin() + std::ptrdiff_t(i));
            endRemoveRows();
            emit countChanged();
            return;
        }
}

} // namespace OV2
