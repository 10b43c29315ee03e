#pragma once

// Small helpers for the tests.

#include "src/core/base/glutils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QOpenGLShaderProgram;

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace OV2::test {

// Keeps the event loop running until cond() holds or the time runs out.
// The timeout only bounds a wait that failed: a loaded machine (a parallel
// run beside a build) can take many seconds to bring up a GL context.
bool spinUntil(const std::function<bool()>& cond, int timeoutMs = 30000);

// Waits, without running the event loop, until pred() holds or the time runs
// out; as with spinUntil, the time only bounds a wait that failed.
template<class Pred>
bool waitFor(Pred pred, int ms = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// makeOffscreenContext comes with the GL helpers.
using OV2::makeOffscreenContext;

// Compiles the two stages into program and links it, in the current
// context; false (the log is printed) when a stage or the link failed.
bool linkProgram(QOpenGLShaderProgram& program, const char* vertex, const char* fragment);

// Bytes the heap hands out now, in every arena (every thread's).
std::size_t heapInUse();

// Whole-file helpers; writeAll creates the folders on the way and records a
// test failure when the file cannot be written.
QByteArray readAll(const QString& path);
// The file as UTF-8 text; empty when it cannot be read.
QString readText(const QString& path);
void writeAll(const QString& path, const QByteArray& data);
// The names of the files in the folder, sorted by name.
QStringList fileNames(const QString& folder);

// Collects every Qt message while alive; restores the previous handler after.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    QStringList messages() const;
    bool contains(const QString& text) const;
    int count(const QString& text) const;

private:
    struct State;
    State* m_previous = nullptr;
};

// Collects the lock-order inversions reported while alive instead of
// failing the test; restores the previous report after.
class LockInversionCapture
{
public:
    LockInversionCapture();
    ~LockInversionCapture();
    // Each report's message, in order.
    QStringList messages() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// An argc/argv pair as main() receives it, alive as long as this object.
class CommandLine
{
public:
    explicit CommandLine(const QStringList& arguments)
    {
        for (const QString& a : arguments)
            m_storage.push_back(a.toLocal8Bit());
        for (QByteArray& a : m_storage)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
    }
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    int argc() const { return int(m_storage.size()); }
    char** argv() { return m_argv.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char*> m_argv;
};

// The path of the built Orvane executable, for the tests that start it. A
// program whose files call it links orvane_testexecutable and is built after
// the executable.
QString orvaneExecutablePath();

} // namespace OV2::test
