#include "app/SaveLoad/projectfilewriter.h"

#include <QMetaObject>
#include <QSaveFile>

#include <utility>

namespace OV2 {

ProjectFileWriter::ProjectFileWriter(QObject* parent)
    : QObject(parent)
{
    // One thread: the writes reach the disk in the order asked, and a
    // second save of a file never overtakes the first.
    m_pool.setMaxThreadCount(1);
}

ProjectFileWriter::~ProjectFileWriter()
{
    m_pool.waitForDone();
}

ProjectFileWriter::Result ProjectFileWriter::writeWhole(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes a temporary file beside path, syncs it and renames
    // it over path at commit; until then the old file stays whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {false, error};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

void ProjectFileWriter::write(const QString& path, QByteArray bytes, Done done)
{
    auto job = std::make_shared<Job>();
    job->path = path;
    job->bytes = std::move(bytes);
    job->done = std::move(done);
    m_jobs.push_back(job);
    // The pool's destructor waits for this task, so `this` outlives it; the
    // queued delivery is dropped with the writer.
    m_pool.start([this, job] {
        job->result = writeWhole(job->path, job->bytes);
        job->bytes.clear();
        job->finished.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
    });
}

void ProjectFileWriter::reportFailure(const QString& error, Done done)
{
    auto job = std::make_shared<Job>();
    job->done = std::move(done);
    job->result = {false, error};
    job->finished.store(true, std::memory_order_release);
    m_jobs.push_back(job);
    QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
}

void ProjectFileWriter::deliver()
{
    while (!m_jobs.empty() && m_jobs.front()->finished.load(std::memory_order_acquire)) {
        // Taken off first: a done may ask for another write or wait.
        const std::shared_ptr<Job> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        if (job->done)
            job->done(job->result);
    }
}

void ProjectFileWriter::waitForWrites()
{
    while (!m_jobs.empty()) {
        m_pool.waitForDone();
        deliver();
    }
}

} // namespace OV2
