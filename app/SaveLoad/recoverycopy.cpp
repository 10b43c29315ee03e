/*
 * Keeps the unsaved project in a slot folder per run and finds the slots that ended runs left
 * behind. The first edit starts a timer; when it fires, the snapshot is taken on the timer's
 * thread and handed to a one-thread pool, which carries out writes and removals in the order
 * queued. The copy made at the end of a run first drains that pool, then writes directly. The lock
 * file tells a live slot from an abandoned one, so it is held from construction until the copy has
 * been kept or removed.
 */
#include "app/SaveLoad/recoverycopy.h"

#include "app/Help/ov_helperfunction.h"
#include "src/core/base/processidentity.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QLockFile>
#include <QMetaObject>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>
#include <atomic>

namespace OV2 {

namespace {

const QString projectFileName = QStringLiteral("project.ov");
const QString originFileName = QStringLiteral("origin");
const QString lockFileName = QStringLiteral("lock");

// Written whole or not at all: a temporary file renamed over the old one.
bool saveWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    // QSaveFile leaves the target alone until commit(). After a short write or a failed commit the
    // previous file is still there, and the temporary one goes with the object.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

// The run's session, and a count for a second copy of the same run.
QString slotName()
{
    // Shared by the whole process: the first copy takes the plain session id, the second gets "-2"
    // appended, so two copies of one run do not compete for the same lock.
    static std::atomic<int> made{0};
    QString name = QString::fromLatin1(sessionIdCStr);
    name.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    const int count = ++made;
    return count == 1 ? name : name + QStringLiteral("-%1").arg(count);
}

} // namespace

QString RecoveryCopy::defaultRoot()
{
    return documentsFolderPath() + QStringLiteral("Recovery/");
}

RecoveryCopy::RecoveryCopy(SnapshotFunction snapshot, const QString& root, QObject* parent)
    : QObject(parent), m_snapshot(std::move(snapshot))
{
    m_slot = QDir(root).filePath(slotName());
    QDir().mkpath(m_slot);
    m_lock = std::make_unique<QLockFile>(QDir(m_slot).filePath(lockFileName));
    // Only a run that is gone leaves its lock stale, however long it ran.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        qWarning().noquote() << "The recovery copy's folder cannot be locked:" << m_slot;
    // One writer: copies and removals reach the disk in the order begun.
    m_writer.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryCopy::writeSoon);
}

RecoveryCopy::~RecoveryCopy()
{
    m_timer.stop();
    // Queued tasks still write into the slot; one that ran after the removal below would make the
    // folder again.
    m_writer.waitForDone();
    if (m_kept) {
        // The lock goes last: a kept slot is then one that no run holds.
        m_lock.reset();
        return;
    }
    // The copy first, so that the slot never offers it once unlocked.
    QFile::remove(projectFile());
    QFile::remove(QDir(m_slot).filePath(originFileName));
    // Unlocked before the folder is removed, because Windows does not delete a file that is still
    // open.
    m_lock.reset();
    removeSlot(m_slot);
}

QString RecoveryCopy::projectFile() const
{
    return QDir(m_slot).filePath(projectFileName);
}

void RecoveryCopy::onEdited()
{
    // A running timer is not restarted, or steady editing would postpone the copy without end.
    // With the default 15000 ms, edits at 0, 5 and 14 seconds share the copy begun at 15 seconds.
    if (!m_timer.isActive())
        m_timer.start(m_delayMs);
}

bool RecoveryCopy::takeSnapshot(Snapshot& snapshot)
{
    // The snapshot function may throw while it builds the document. This also runs from the timer,
    // and Qt does not support exceptions passing through its event loop, so a failure counts as
    // nothing to keep.
    try {
        return m_snapshot && m_snapshot(snapshot);
    } catch (const std::exception& error) {
        qWarning().noquote() << "The recovery copy could not be made:" << error.what();
        return false;
    }
}

void RecoveryCopy::queue(std::function<void()> task)
{
    m_writer.start(std::move(task));
}

void RecoveryCopy::writeSoon()
{
    m_timer.stop();
    auto snapshot = std::make_shared<Snapshot>();
    if (!takeSnapshot(*snapshot))
        return;
    const QString slot = m_slot;
    // The notice below is posted to the GUI thread and may be delivered after this object is gone.
    // The guarded pointer is therefore tested there, at delivery, and not on the writer thread.
    QPointer<RecoveryCopy> self(this);
    queue([self, slot, snapshot] {
        QString error;
        if (!writeSlot(slot, *snapshot, &error)) {
            qWarning().noquote() << "The recovery copy could not be written to" << slot << "-" << error;
            return;
        }
        const QString file = QDir(slot).filePath(projectFileName);
        QMetaObject::invokeMethod(
            qApp, [self, file] {
                if (self)
                    emit self->written(file);
            },
            Qt::QueuedConnection);
    });
}

bool RecoveryCopy::writeAndKeep()
{
    m_timer.stop();
    // An older write or a discard still in the queue would otherwise land after this copy and
    // replace or remove it.
    m_writer.waitForDone();
    Snapshot snapshot;
    if (!takeSnapshot(snapshot))
        return false;
    QString error;
    if (!writeSlot(m_slot, snapshot, &error)) {
        qWarning().noquote() << "The recovery copy could not be written to" << m_slot << "-" << error;
        return false;
    }
    // Set only after a complete write; it is what makes the destructor leave the slot in place.
    m_kept = true;
    qInfo().noquote() << "Unsaved changes kept in the recovery copy" << projectFile();
    return true;
}

void RecoveryCopy::discard()
{
    m_timer.stop();
    const QString slot = m_slot;
    // The folder and its lock stay, since the run goes on and later edits write here again. The
    // project file goes first, so a copy is not left without its origin if the run ends between
    // the two removals.
    queue([slot] {
        QFile::remove(QDir(slot).filePath(projectFileName));
        QFile::remove(QDir(slot).filePath(originFileName));
    });
}

void RecoveryCopy::removeLeftBehind(const LeftBehind& slot)
{
    const QString folder = slot.folder;
    queue([folder] { removeSlot(folder); });
}

void RecoveryCopy::waitForWriter()
{
    m_writer.waitForDone();
}

bool RecoveryCopy::writeSlot(const QString& slot, const Snapshot& snapshot, QString* error)
{
    if (!QDir().mkpath(slot)) {
        if (error)
            *error = QStringLiteral("the folder cannot be made");
        return false;
    }
    // The origin first: a copy is never found beside another project's path.
    return saveWhole(QDir(slot).filePath(originFileName), snapshot.originalPath.toUtf8(), error)
        && saveWhole(QDir(slot).filePath(projectFileName), snapshot.bytes, error);
}

std::vector<RecoveryCopy::LeftBehind> RecoveryCopy::findLeftBehind(const QString& root)
{
    std::vector<LeftBehind> found;
    const QFileInfoList folders = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        const QDir dir(folder.absoluteFilePath());
        QLockFile lock(dir.filePath(lockFileName));
        // With 0, age does not make a lock stale; only the end of the process that took it does.
        lock.setStaleLockTime(0);
        // Held: the slot of a run that is still going.
        if (!lock.tryLock(0))
            continue;
        const QFileInfo project(dir.filePath(projectFileName));
        if (!project.isFile()) {
            // The lock file lies inside the folder about to be removed, so it is released first.
            lock.unlock();
            removeSlot(folder.absoluteFilePath());
            continue;
        }
        LeftBehind slot;
        slot.folder = folder.absoluteFilePath();
        slot.projectFile = project.absoluteFilePath();
        slot.written = project.lastModified();
        QFile origin(dir.filePath(originFileName));
        if (origin.open(QIODevice::ReadOnly))
            slot.originalPath = QString::fromUtf8(origin.readAll());
        found.push_back(slot);
    }
    std::sort(found.begin(), found.end(),
              [](const LeftBehind& a, const LeftBehind& b) { return a.written > b.written; });
    return found;
}

bool RecoveryCopy::removeSlot(const QString& folder)
{
    return QDir(folder).removeRecursively();
}

} // namespace OV2
