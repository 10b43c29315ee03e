/*
 * Copies a table of files on a worker thread and reports through signals and callbacks. copyFiles
 * starts the thread, runCopies walks the table there, and copyFile takes each file in chunks to a
 * .part file before renaming it. The thread's interruption flag is what stops a job: copyFile
 * tests it between chunks and runCopies after each file.
 */
#include "app/SaveLoad/filecopier.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>
#include <vector>

namespace OV2 {

namespace {

bool stopRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

} // namespace

FileCopier::FileCopier()
{
    // The signal is emitted on the worker, so the automatic connection queues the slot to this
    // object's own thread.
    connect(this, &FileCopier::filesCopyAborted, this, &FileCopier::onFilesCopyAborted);
}

FileCopier::~FileCopier()
{
    if (m_worker) {
        // The job only copies and reports; stopping it takes one chunk.
        m_worker->requestInterruption();
        // The job's lambda uses this object, so the destructor waits; onDone can still run on the
        // worker meanwhile.
        m_worker->wait();
        delete m_worker;
    }
}

void FileCopier::copyFiles(const CopyTable& table, FileCopied onFileCopied, std::function<void()> onDone)
{
    if (m_worker) {
        // The replaced job is not waited for; its onDone still runs when it stops.
        m_worker->requestInterruption();
        // A running thread object is deleted once it has finished.
        QThread* previous = m_worker;
        if (previous->isFinished())
            delete previous;
        else
            connect(previous, &QThread::finished, previous, &QObject::deleteLater);
        m_worker = nullptr;
    }
    m_worker = QThread::create([this, table, onFileCopied = std::move(onFileCopied), onDone = std::move(onDone)] {
        runCopies(table, onFileCopied, onDone);
    });
    m_worker->setObjectName(QStringLiteral("File copier"));
    m_worker->start(QThread::InheritPriority);
}

void FileCopier::requestStop()
{
    if (m_worker)
        m_worker->requestInterruption();
}

bool FileCopier::isRunning() const
{
    return m_worker && m_worker->isRunning();
}

// Files go in the table's hash order. One that fails is skipped and the run goes on, so
// filesCopyEnded says that every file was tried, not that each was copied. An empty table gives a
// start with 0, an end and onDone.
void FileCopier::runCopies(const CopyTable& table, const FileCopied& onFileCopied,
                           const std::function<void()>& onDone)
{
    emit filesCopyStarted(uint(table.size()));
    bool aborted = false;
    for (const auto& [source, destination] : table) {
        emit fileCopyStarted(source);
        const bool copied = copyFile(source, destination);
        // A copy that was complete when the request came is kept: it is
        // whole and checked.
        if (copied && onFileCopied)
            onFileCopied(source, destination);
        if (stopRequested()) {
            emit filesCopyAborted(destination + QStringLiteral(".part"));
            aborted = true;
            break;
        }
    }
    if (!aborted)
        emit filesCopyEnded();
    if (onDone)
        onDone();
}

bool FileCopier::copyFile(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("Could not open file for copy (from %1 to %2)").arg(source, destination);
        return false;
    }
    const QString partPath = destination + QStringLiteral(".part");
    QFile out(partPath);
    if (!out.open(QIODevice::WriteOnly)) {
        qDebug().noquote() << QStringLiteral("Could not open file for copy (from %1 to %2)").arg(source, destination);
        return false;
    }
    const qint64 size = in.size();
    std::vector<char> buffer(static_cast<std::size_t>(BufferSize));
    qint64 copied = 0;
    QString failure;
    while (copied < size && !stopRequested()) {
        // 300000 bytes go as 131072, 131072 and 37856. A chunk never exceeds what is left of the
        // size taken at opening, so a short read means the source shrank or failed.
        const qint64 chunk = std::min(BufferSize, size - copied);
        const qint64 read = in.read(buffer.data(), chunk);
        if (read != chunk) {
            failure = QStringLiteral("reading failed: %1").arg(in.errorString());
            break;
        }
        if (out.write(buffer.data(), read) != read) {
            failure = QStringLiteral("writing failed: %1").arg(out.errorString());
            break;
        }
        copied += read;
    }
    // QFile buffers writes, so a full disk may show only at the flush.
    if (failure.isEmpty() && !out.flush())
        failure = QStringLiteral("writing failed: %1").arg(out.errorString());
    out.close();
    in.close();
    // A stop that comes after the last chunk lets the copy finish.
    if (stopRequested() && copied < size) {
        QFile::remove(partPath);
        return false;
    }
    if (failure.isEmpty() && QFileInfo(partPath).size() != size)
        failure = QStringLiteral("the copy has %1 bytes instead of %2").arg(QFileInfo(partPath).size()).arg(size);
    if (failure.isEmpty()) {
        // The copy takes the source's time, by which a later collection
        // knows whether the source changed since.
        QFile stamp(partPath);
        // ReadWrite keeps the contents, where WriteOnly would truncate them. A time that cannot be
        // set does not fail the copy.
        if (stamp.open(QIODevice::ReadWrite))
            stamp.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
        // QFile::rename does not overwrite, so the older copy has to go first.
        if (QFile::exists(destination) && !QFile::remove(destination))
            failure = QStringLiteral("the older copy cannot be replaced");
        else if (!QFile::rename(partPath, destination))
            failure = QStringLiteral("the copy cannot be renamed");
    }
    if (!failure.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Could not copy %1 to %2: %3").arg(source, destination, failure);
        QFile::remove(partPath);
        return false;
    }
    return true;
}

void FileCopier::onFilesCopyAborted(QString danglingDestinationPath)
{
    QFile::remove(danglingDestinationPath);
}

} // namespace OV2
