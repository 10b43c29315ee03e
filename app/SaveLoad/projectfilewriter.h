#pragma once

// Writes project files on a thread of its own. Writing the document and
// syncing it to disk can take a second or more (the sync waits for the
// disk), which the GUI thread must not spend: the caller serialises the
// project where the model lives and hands the bytes over.
//
// Each file is written whole or not at all: a temporary file beside it,
// synced, then renamed over the old one, which stays as it was when any
// step fails. Writes run one after the other in the order they were asked,
// and each one's done runs on the writer's thread (the thread that made the
// writer) after the done of every write asked before it.

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace OV2 {

class ProjectFileWriter : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        bool ok = false;
        // Why the write failed; empty on success.
        QString error;
    };
    using Done = std::function<void(const Result&)>;

    explicit ProjectFileWriter(QObject* parent = nullptr);
    // Waits for the writes begun; the done of those not yet told is dropped.
    ~ProjectFileWriter() override;

    // Writes bytes to path on the writer thread.
    void write(const QString& path, QByteArray bytes, Done done);
    // A write that failed before its bytes existed: its done gets error, in
    // its turn among the writes asked before it.
    void reportFailure(const QString& error, Done done);
    // Some write's done has not run yet.
    bool isBusy() const { return !m_jobs.empty(); }
    // Waits for every write asked so far (and any a done asks for) and runs
    // their done before it returns. It holds no lock while it waits.
    void waitForWrites();

    // The write itself, on the calling thread.
    static Result writeWhole(const QString& path, const QByteArray& bytes);

private:
    struct Job
    {
        QString path;
        QByteArray bytes;
        Done done;
        Result result;
        // Set by the writer thread once result holds the outcome.
        std::atomic<bool> finished{false};
    };

    // Runs the done of the finished writes at the front of the queue.
    void deliver();

    // Writes in the order asked; touched on the writer's thread only.
    std::deque<std::shared_ptr<Job>> m_jobs;
    QThreadPool m_pool;
};

} // namespace OV2
