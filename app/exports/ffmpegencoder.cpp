#include "app/exports/ffmpegencoder.h"

#include <QMetaObject>

namespace OV2 {

FFmpegEncoder::FFmpegEncoder()
{
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    qRegisterMetaType<QProcess::ProcessError>("QProcess::ProcessError");
    m_thread.setObjectName(QStringLiteral("ffmpeg writer"));
    m_context = new QObject();
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

FFmpegEncoder::~FFmpegEncoder()
{
    stop();
    m_thread.quit();
    m_thread.wait();
}

void FFmpegEncoder::start(const QString& program, const QStringList& arguments, const QString& logPath)
{
    QMetaObject::invokeMethod(m_context, [this, program, arguments, logPath] {
        m_process = new FFmpegProcess(2, m_context);
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(logPath, QIODevice::Truncate);
        connect(m_process, &QProcess::bytesWritten, m_context, [this](qint64 n) { onWritten(n); });
        connect(m_process, &QProcess::started, m_context, [this] { m_pid = m_process->processId(); });
        connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), m_context,
                [this](int code, QProcess::ExitStatus status) {
                    m_pid = 0;
                    emit finished(code, status);
                });
        connect(m_process, &QProcess::errorOccurred, m_context, [this](QProcess::ProcessError error) {
            emit failed(error, m_process->errorString());
        });
        m_process->start(program, arguments, QIODevice::WriteOnly | QIODevice::Unbuffered);
    }, Qt::QueuedConnection);
}

void FFmpegEncoder::write(const QByteArray& frame)
{
    m_pending += frame.size();
    QMetaObject::invokeMethod(m_context, [this, frame] {
        if (!m_process || m_process->state() == QProcess::NotRunning || m_process->write(frame) != frame.size()) {
            emit failed(QProcess::WriteError, m_process ? m_process->errorString() : QStringLiteral("no process"));
            return;
        }
    }, Qt::QueuedConnection);
}

void FFmpegEncoder::closeInput()
{
    QMetaObject::invokeMethod(m_context, [this] {
        if (m_process)
            m_process->closeWriteChannel();
    }, Qt::QueuedConnection);
}

void FFmpegEncoder::stop()
{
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

void FFmpegEncoder::onWritten(qint64 bytes)
{
    m_pending -= bytes;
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
