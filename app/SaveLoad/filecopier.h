#pragma once

// Copies a set of files, each from a source path to a destination path, on a
// worker thread of its own, so that collecting a project's media never holds
// up the interface. Each file is written to "<destination>.part", checked
// (every read and write, and the final size) and renamed over the
// destination only when complete, so a failed or cancelled copy never leaves
// a file that looks like a copy. A cancellation takes effect within one
// chunk.

#include <QObject>
#include <QString>

#include <functional>
#include <unordered_map>

class QThread;

namespace OV2 {

class FileCopier : public QObject
{
    Q_OBJECT
public:
    using CopyTable = std::unordered_map<QString, QString>;
    using FileCopied = std::function<void(const QString& source, const QString& destination)>;

    static constexpr qint64 BufferSize = 131072;

    FileCopier();
    ~FileCopier() override;

    // Returns at once; the job runs on a new worker thread. onFileCopied
    // runs on the worker after each file copied in full (never for a failed
    // or cut copy), onDone once when the job stops. A running job is asked
    // to stop first.
    void copyFiles(const CopyTable& table, FileCopied onFileCopied, std::function<void()> onDone);
    // Asks the running job to stop; nothing when none runs.
    void requestStop();
    bool isRunning() const;

    // The worker's copy of one file. True when destination now holds all of
    // source; false when it could not be read or written (logged) or the
    // thread was asked to stop (the partial file is removed).
    static bool copyFile(const QString& source, const QString& destination);

signals:
    void filesCopyStarted(uint numberOfFiles);
    void filesCopyEnded();
    void filesCopyAborted(QString danglingDestinationPath);
    void fileCopyStarted(QString sourcePath);

private slots:
    void onFilesCopyAborted(QString danglingDestinationPath);

private:
    void runCopies(const CopyTable& table, const FileCopied& onFileCopied, const std::function<void()>& onDone);

    QThread* m_worker = nullptr;
};

} // namespace OV2
