#pragma once

// A copy of the project with its unsaved changes, kept apart from the
// operator's own file so that an end without a save (a logout, a shutdown,
// a crash, a kill) loses at most the last few seconds of work.
//
// Each run has a slot of its own in the user's "Recovery/" folder: a folder
// holding the copy ("project.ov"), the path of the project file it belongs
// to ("origin", empty for a project never saved) and a lock file held while
// the run lives. A slot whose lock no running process holds was left
// behind by an earlier run; the next start offers it. Copies are written
// through a temporary file renamed over the old one, on a writer thread of
// their own; only the snapshot of the project is taken on the GUI thread.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QLockFile;

namespace OV2 {

class RecoveryCopy : public QObject
{
    Q_OBJECT
public:
    // What a copy holds. The snapshot answers false when there is nothing
    // to keep (no unsaved change, a project being loaded).
    struct Snapshot
    {
        QByteArray bytes;
        QString originalPath;
    };
    using SnapshotFunction = std::function<bool(Snapshot&)>;

    // A slot of an earlier run.
    struct LeftBehind
    {
        QString folder;
        QString projectFile;
        QString originalPath;
        QDateTime written;
    };

    static constexpr int defaultDelayMs = 15000;

    // The user's "Recovery/" folder.
    static QString defaultRoot();

    // Takes this run's slot under root (made on demand) and holds its lock.
    explicit RecoveryCopy(SnapshotFunction snapshot, const QString& root = defaultRoot(), QObject* parent = nullptr);
    // Waits for the writer, then removes the slot unless the copy was kept.
    ~RecoveryCopy() override;

    QString slotFolder() const { return m_slot; }
    QString projectFile() const;

    // The longest time from an edit to the copy that holds it being begun.
    void setDelay(int ms) { m_delayMs = ms; }
    // An edit was made: a copy follows within the delay.
    void onEdited();
    // A copy now, written on the writer thread.
    void writeSoon();
    // A copy now, written before this returns, and kept when the run ends
    // (the run is being ended without a save). False when nothing was
    // written: nothing to keep, or the disk refused it.
    bool writeAndKeep();
    // The copy is no longer needed (saved, discarded, replaced): removed
    // after the writes already begun.
    void discard();
    // Removes a slot of an earlier run after the writes already begun, so
    // that a copy of this run made first holds its work.
    void removeLeftBehind(const LeftBehind& slot);
    // Waits until every write and removal begun has ended.
    void waitForWriter();

    // The slots under root that no running process holds, newest first;
    // empty slots found on the way are removed.
    static std::vector<LeftBehind> findLeftBehind(const QString& root = defaultRoot());
    static bool removeSlot(const QString& folder);

signals:
    // A copy reached the disk (GUI thread).
    void written(const QString& projectFile);

private:
    bool takeSnapshot(Snapshot& snapshot);
    static bool writeSlot(const QString& slot, const Snapshot& snapshot, QString* error);
    void queue(std::function<void()> task);

    SnapshotFunction m_snapshot;
    QString m_slot;
    std::unique_ptr<QLockFile> m_lock;
    QTimer m_timer;
    int m_delayMs = defaultDelayMs;
    bool m_kept = false;
    QThreadPool m_writer;
};

} // namespace OV2
