#pragma once

// The ffmpeg program of one video export, on a thread of its own: frames
// handed to it from the render thread are written to ffmpeg's standard input
// as fast as ffmpeg reads them, so that the encoder never waits for the next
// frame while one is being rendered. Nothing here blocks the thread that
// hands the frames in; its start, its end and its failures come as signals
// (emitted on the encoder's thread).

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace OV2 {

// The encoder process; kind 2 encodes the piped frames directly into the
// output file.
class FFmpegProcess : public QProcess
{
public:
    explicit FFmpegProcess(int jobKind, QObject* parent = nullptr) : QProcess(parent), m_jobKind(jobKind) {}
    int jobKind() const { return m_jobKind; }

private:
    int m_jobKind;
};

class FFmpegEncoder : public QObject
{
    Q_OBJECT
public:
    FFmpegEncoder();
    // Kills a process still running and ends the thread.
    ~FFmpegEncoder() override;

    // Any thread. ffmpeg's own messages go to logPath.
    void start(const QString& program, const QStringList& arguments, const QString& logPath);
    void write(const QByteArray& frame);
    // ffmpeg finishes the file once it has read everything.
    void closeInput();
    // Kills a running process; returns once it has ended (at most 2 s after
    // the kill) and no signal of it comes any more.
    void stop();

    // Bytes handed in and not yet taken by ffmpeg.
    qint64 pendingBytes() const { return m_pending.load(); }
    qint64 processId() const { return m_pid.load(); }
    // drained() once the pending bytes are at most `bytes` (at once when
    // they already are).
    void notifyWhenDrained(qint64 bytes);

signals:
    void finished(int exitCode, QProcess::ExitStatus status);
    void failed(QProcess::ProcessError error, const QString& message);
    void drained();

private:
    void onWritten(qint64 bytes);
    void checkDrained();

    QThread m_thread;
    QObject* m_context = nullptr;
    FFmpegProcess* m_process = nullptr;
    std::atomic<qint64> m_pending{0};
    std::atomic<qint64> m_pid{0};
    std::atomic<qint64> m_drainBelow{-1};
};

} // namespace OV2
