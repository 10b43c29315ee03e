#pragma once

// The ffmpeg program of one video export. Frames handed in from the render
// thread wait in a queue, in order, and a writer thread of the encoder's own
// writes each one whole into a pipe that is ffmpeg's standard input, while
// the next frame renders; the writer blocks on the pipe, never the thread
// that hands the frames in. The process itself lives on another thread of
// the encoder's, whose event loop reports its start, its end and its
// failures as signals (emitted on that thread; a failed write is reported
// from the writer).
//
// The frames go to the pipe straight from the buffers handed in: no copy
// into a process buffer, no allocation a frame. The queue holds what the
// caller hands in; the caller keeps it small (see pendingBytes).

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace OV2 {

// The encoder process; kind 2 encodes the piped frames directly into the
// output file. Given an input descriptor, the child reads it as its standard
// input.
class FFmpegProcess : public QProcess
{
public:
    explicit FFmpegProcess(int jobKind, QObject* parent = nullptr) : QProcess(parent), m_jobKind(jobKind) {}
    int jobKind() const { return m_jobKind; }
    void setInputDescriptor(int fd) { m_inputFd = fd; }

protected:
    // In the child, between fork and exec.
    void setupChildProcess() override;

private:
    int m_jobKind;
    int m_inputFd = -1;
};

class FFmpegEncoder : public QObject
{
    Q_OBJECT
public:
    FFmpegEncoder();
    // Kills a process still running and ends the threads.
    ~FFmpegEncoder() override;

    // Any thread. ffmpeg's own messages go to logPath.
    void start(const QString& program, const QStringList& arguments, const QString& logPath);
    // Queues the frame (shared, not copied): the caller may reuse the
    // buffer once it is detached again.
    void write(const QByteArray& frame);
    // ffmpeg finishes the file once it has read everything queued.
    void closeInput();
    // Drops the frames still queued and kills a running process; returns
    // once the writer has stopped and the process has ended (at most 2 s
    // after the kill), and no signal of it comes any more.
    void stop();

    // Bytes handed in and not yet taken by the pipe.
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
    // The writer thread's loop.
    void writeFrames();
    // The whole frame into the pipe; false when the pipe broke (errno says
    // why) or the encoder stops.
    bool writeAll(int fd, const QByteArray& frame);
    // The write end of the pipe, once the process was started (-1 when it
    // could not be made).
    void setPipe(int fd);
    void checkDrained();

    QThread m_thread;
    QObject* m_context = nullptr;
    FFmpegProcess* m_process = nullptr;
    std::atomic<qint64> m_pending{0};
    std::atomic<qint64> m_pid{0};
    std::atomic<qint64> m_drainBelow{-1};

    // The queue between the thread that hands frames in and the writer: a
    // leaf lock, nothing is taken or waited for under it.
    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<QByteArray> m_queue;
    int m_pipe = -1;
    bool m_pipeSet = false;
    bool m_closeRequested = false;
    bool m_stopRequested = false;
    // Wakes a writer waiting for room in the pipe when the encoder stops.
    int m_wake = -1;
    std::thread m_writer;
};

} // namespace OV2
