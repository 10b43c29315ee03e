/*
 * Supports tests with event-loop waits, shader linking, file access, heap figures and capture of
 * Qt messages and lock-order reports. The file helpers turn a failed read into empty data and a
 * failed write into a recorded test failure. The two captures swap a process-wide hook in their
 * constructor and put the old one back in their destructor, so nested captures must end in reverse
 * order. Message captures share one list, while each lock capture has its own.
 */
#include "support/testsupport.h"

#include "src/core/base/lockorder.h"

#include <mutex>

#include <malloc.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QMutex>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QSurfaceFormat>
#include <QThread>

#include <mutex>

namespace OV2::test {

std::size_t heapInUse()
{
    // Blocks that malloc maps directly are missing from uordblks, so hblkhd adds them.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

bool spinUntil(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!cond()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Yields the processor between polls, since processEvents returns at once when nothing is
        // pending.
        QThread::msleep(1);
    }
    return true;
}

bool linkProgram(QOpenGLShaderProgram& program, const char* vertex, const char* fragment)
{
    const bool linked = program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertex)
                        && program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) && program.link();
    if (!linked)
        qWarning().noquote() << "linkProgram:" << program.log();
    return linked;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file and an empty one give the same result.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString readText(const QString& path)
{
    return QString::fromUtf8(readAll(path));
}

QStringList fileNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

void writeAll(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    // A failed write returns -1, which differs from any size and so is reported too.
    if (f.write(data) != data.size())
        ADD_FAILURE() << "short write to " << path.toStdString();
}

struct MessageCapture::State
{
    QtMessageHandler previous = nullptr;
};

namespace {
// Qt's handler is a plain function without user data, so the captured messages live in globals,
// guarded by this mutex because any thread may log.
std::mutex g_mutex;
QStringList g_messages;
int g_captures = 0;

void captureHandler(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_messages << msg;
}
} // namespace

MessageCapture::MessageCapture() : m_previous(new State)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the outermost capture clears the list; a nested one also sees what was logged before it
    // began. With "a" logged before the inner capture and "b" during it, both report "a" and "b".
    if (g_captures++ == 0)
        g_messages.clear();
    m_previous->previous = qInstallMessageHandler(captureHandler);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous->previous);
    std::lock_guard<std::mutex> lock(g_mutex);
    --g_captures;
    delete m_previous;
}

QStringList MessageCapture::messages() const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_messages;
}

bool MessageCapture::contains(const QString& text) const
{
    return count(text) > 0;
}

// Counts messages, not occurrences: a message "x x" adds 1 for "x".
int MessageCapture::count(const QString& text) const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    int n = 0;
    for (const QString& m : g_messages)
        if (m.contains(text))
            ++n;
    return n;
}

} // namespace OV2::test

namespace OV2::test {

struct LockInversionCapture::State
{
    mutable std::mutex mutex;
    QStringList messages;
    LockOrder::ReportHook previous;
};

LockInversionCapture::LockInversionCapture() : m_state(std::make_shared<State>())
{
    // The hook holds the state weakly, so a report arriving after the capture is gone is dropped,
    // and lock() keeps the state alive while a message is appended.
    std::weak_ptr<State> state = m_state;
    m_state->previous = LockOrder::setReportHook([state](const LockOrder::Inversion& inversion) {
        if (const std::shared_ptr<State> s = state.lock()) {
            std::lock_guard<std::mutex> guard(s->mutex);
            s->messages << inversion.message();
        }
    });
}

LockInversionCapture::~LockInversionCapture()
{
    LockOrder::setReportHook(std::move(m_state->previous));
}

QStringList LockInversionCapture::messages() const
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->messages;
}

} // namespace OV2::test
