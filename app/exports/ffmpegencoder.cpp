#include "app/exports/ffmpegencoder.h"

#include <QMetaObject>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace OV2 {

namespace {

// The pipe's room (where the system allows it): a quarter of a 720p frame
// a wake-up instead of sixteen kilobytes.
constexpr int kPipeBytes = 1 << 20;

} // namespace

void FFmpegProcess::setupChildProcess()
{
    // The descriptor closes at exec; its copy on 0 stays.
    if (m_inputFd >= 0)
        ::dup2(m_inputFd, STDIN_FILENO);
}

FFmpegEncoder::FFmpegEncoder()
{
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    qRegisterMetaType<QProcess::ProcessError>("QProcess::ProcessError");
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread.setObjectName(QStringLiteral("ffmpeg process"));
    m_context = new QObject();
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
    m_writer = std::thread([this] { writeFrames(); });
}

FFmpegEncoder::~FFmpegEncoder()
{
    stop();
    m_thread.quit();
    m_thread.wait();
    if (m_wake >= 0)
        ::close(m_wake);
}

void FFmpegEncoder::start(const QString& program, const QStringList& arguments, const QString& logPath)
{
    QMetaObject::invokeMethod(m_context, [this, program, arguments, logPath] {
        m_process = new FFmpegProcess(2, m_context);
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(logPath, QIODevice::Truncate);
        connect(m_process, &QProcess::started, m_context, [this] { m_pid = m_process->processId(); });
        connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), m_context,
                [this](int code, QProcess::ExitStatus status) {
                    m_pid = 0;
                    emit finished(code, status);
                });
        connect(m_process, &QProcess::errorOccurred, m_context, [this](QProcess::ProcessError error) {
            emit failed(error, m_process->errorString());
        });
        // The frames' own pipe: only its read end reaches the child, and
        // only the writer writes (without blocking: it waits in poll, where
        // a stop wakes it).
        int fds[2] = {-1, -1};
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            setPipe(-1);
            emit failed(QProcess::FailedToStart, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
        ::fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
        m_process->setStandardInputFile(QProcess::nullDevice());
        m_process->setInputDescriptor(fds[0]);
        m_process->start(program, arguments, QIODevice::ReadOnly);
        // The child has its copy (or never came): a write finds the pipe
        // broken once ffmpeg has gone.
        ::close(fds[0]);
        setPipe(fds[1]);
    }, Qt::QueuedConnection);
}

void FFmpegEncoder::setPipe(int fd)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_pipe = fd;
        m_pipeSet = true;
    }
    m_queueChanged.notify_all();
}

void FFmpegEncoder::write(const QByteArray& frame)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_stopRequested || m_closeRequested)
            return;
        m_queue.push_back(frame);
        m_pending += frame.size();
    }
    m_queueChanged.notify_all();
}

void FFmpegEncoder::closeInput()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_closeRequested = true;
    }
    m_queueChanged.notify_all();
}

void FFmpegEncoder::writeFrames()
{
    pthread_setname_np(pthread_self(), "ffmpeg writer");
    // A pipe whose reader died answers EPIPE to this thread instead of a
    // signal that would end the program.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    int fd = -1;
    for (;;) {
        QByteArray frame;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_queueChanged.wait(lock, [this] {
                return m_stopRequested || (m_pipeSet && (!m_queue.empty() || m_closeRequested));
            });
            fd = m_pipe;
            if (m_stopRequested || m_queue.empty())
                break;
            frame = m_queue.front();
            m_queue.pop_front();
        }
        const qint64 bytes = frame.size();
        if (fd < 0 || !writeAll(fd, frame)) {
            const QString reason = fd < 0 ? QStringLiteral("no pipe to ffmpeg")
                                          : QString::fromLocal8Bit(std::strerror(errno));
            bool stopping = false;
            {
                std::lock_guard<std::mutex> lock(m_queueMutex);
                stopping = m_stopRequested;
            }
            if (!stopping)
                emit failed(QProcess::WriteError, reason);
            break;
        }
        // Released before the count drops: a caller that sees the bytes
        // taken may reuse the buffer.
        frame = QByteArray();
        m_pending -= bytes;
        checkDrained();
    }
    // ffmpeg's end of input: it finishes the file.
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_pipe >= 0)
        ::close(m_pipe);
    m_pipe = -1;
}

bool FFmpegEncoder::writeAll(int fd, const QByteArray& frame)
{
    const char* data = frame.constData();
    std::size_t left = std::size_t(frame.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written > 0) {
            data += written;
            left -= std::size_t(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN)
            return false;
        pollfd waits[2] = {{fd, POLLOUT, 0}, {m_wake, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 && errno != EINTR)
            return false;
        if (waits[1].revents & POLLIN) {
            errno = ECANCELED;
            return false;
        }
    }
    return true;
}

void FFmpegEncoder::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stopRequested = true;
        m_queue.clear();
    }
    m_queueChanged.notify_all();
    if (m_wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t told = ::write(m_wake, &one, sizeof one);
    }
    // The writer holds no lock while it writes or waits: it ends at once.
    if (m_writer.joinable())
        m_writer.join();
    if (!m_thread.isRunning())
        return;
    QMetaObject::invokeMethod(m_context, [this] {
        if (!m_process)
            return;
        // Its end is no news for an export that is over.
        m_process->disconnect();
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
        delete m_process;
        m_process = nullptr;
        m_pid = 0;
    }, Qt::BlockingQueuedConnection);
}

void FFmpegEncoder::notifyWhenDrained(qint64 bytes)
{
    m_drainBelow = bytes;
    checkDrained();
}

void FFmpegEncoder::checkDrained()
{
    qint64 limit = m_drainBelow.load();
    if (limit < 0 || m_pending.load() > limit)
        return;
    // Told once for each request, whichever thread sees it first.
    if (m_drainBelow.compare_exchange_strong(limit, -1))
        emit drained();
}

} // namespace OV2
