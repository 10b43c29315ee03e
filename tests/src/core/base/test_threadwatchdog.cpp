/*
 * Keeps a thread's event loop busy under a running watchdog, then checks the log lines and the
 * dump file that result. LoopThread beats while its loop turns; hold() stops that by occupying the
 * loop and release() lets it go on. DeafThread adds a thread that cannot answer the dump's signal.
 * The fixture installs the dump writer before each test and removes it afterwards, and the tests
 * wait for captured messages or for a number of looks instead of fixed times.
 */
#include "src/core/base/crashdump.h"
#include "src/core/base/heartbeattimer.h"
#include "src/core/base/threadwatchdog.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_threadwatchdog {

namespace {

using namespace std::chrono_literals;

// A thread with an event loop and a heartbeat, which a test can keep busy in
// one task until it lets it go.
class LoopThread
{
public:
    // Only the pointer to the name is kept, so the string must outlive the object. Everything is
    // connected and moved before start(), so the thread cannot run ahead of its set-up.
    explicit LoopThread(const char* name) : m_name(name)
    {
        m_thread.setObjectName(QString::fromLatin1(name));
        // The QThread object lives in the creating thread, so a queued call would read that
        // thread's id and start the heartbeat there. The direct connection runs the lambda in the
        // new thread, which emits started.
        QObject::connect(&m_thread, &QThread::started, &m_thread, [this] {
            m_id.store(long(::syscall(SYS_gettid)));
            OV2::HeartbeatTimer::startForCurrentThread(m_name, 10ms);
        }, Qt::DirectConnection);
        // Timers given this context fire in the new thread's loop, which is how hold() gets its
        // task there.
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    // Released first, because a held task keeps the loop from ever handling quit(), and wait()
    // would then not return.
    ~LoopThread()
    {
        release();
        m_thread.quit();
        m_thread.wait();
    }
    // Runs a task that waits until release(); returns once it is running.
    void hold()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_held = true;
            // Cleared before the task is posted, so a second hold() does not return on the flag
            // left by the first.
            m_inside = false;
        }
        QTimer::singleShot(0, &m_context, [this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_inside = true;
            m_changed.notify_all();
            // Waiting gives up the mutex, which lets hold() see m_inside and release() clear
            // m_held while the loop stays occupied.
            m_changed.wait(lock, [this] { return !m_held; });
        });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_inside; });
    }
    void release()
    {
        // Changing the flag under the mutex keeps the wake-up from falling between the task's
        // check and its sleep. With nothing held the call has no effect.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }
    long id() const { return m_id.load(); }

private:
    const char* m_name;
    QThread m_thread;
    QObject m_context;
    // Stays 0 until the thread has started, so a test waits for another value before using it.
    std::atomic<long> m_id{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_inside = false;
};

// A thread that blocks the dump's stack signal, as Mesa's workers block
// every signal, and waits until the test ends.
class DeafThread
{
public:
    DeafThread()
    {
        // Started in the body, when all members exist, since the thread uses the mutex and the
        // flags at once.
        m_thread = std::thread([this] {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, OV2::crashdump::stackSignal());
            // Affects the calling thread alone. It comes before the id is published, so whoever
            // knows the id can count on the signal being blocked.
            pthread_sigmask(SIG_BLOCK, &set, nullptr);
            std::unique_lock<std::mutex> lock(m_mutex);
            m_id = long(::syscall(SYS_gettid));
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_done; });
        });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_id != 0; });
    }
    ~DeafThread()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    long id()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_id;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    long m_id = 0;
    bool m_done = false;
    std::thread m_thread;
};

class ThreadWatchdogTest : public testing::Test
{
protected:
    // Dumps go to the temporary directory, a member that is deleted only after TearDown has
    // uninstalled the writer.
    void SetUp() override { ASSERT_TRUE(OV2::crashdump::install(m_dumps.path())); }
    void TearDown() override { OV2::crashdump::uninstall(); }

    // Waits until the watcher has looked n more times.
    static bool waitForLooks(const OV2::ThreadWatchdog& watchdog, std::uint64_t n)
    {
        // Counts from the present value: with 100 looks done and n = 20 it waits for 120.
        const std::uint64_t target = watchdog.checks() + n;
        return OV2::test::spinUntil([&] { return watchdog.checks() >= target; });
    }

    QTemporaryDir m_dumps;
};

// This prefix starts the stall line and the return line alike, so a count of it covers both.
QString stallLine(const char* name)
{
    return QStringLiteral("Watchdog: \"%1\"").arg(QLatin1String(name));
}

// The lines of a dump from "thread <id> ..." to the next thread's title.
QStringList sectionOf(const QString& dump, long id)
{
    QStringList lines = dump.split(QLatin1Char('\n'));
    // The blank after the number keeps thread 12 from matching the title of thread 123.
    const QString title = QStringLiteral("thread %1 ").arg(id);
    QStringList section;
    bool inside = false;
    for (const QString& line : lines) {
        // Any thread's title switches the section on or off, while a "thread: " line is no title.
        // The list of unanswered threads ends the last section; an id without a title gives an
        // empty list.
        if (line.startsWith(QStringLiteral("thread ")) && !line.startsWith(QStringLiteral("thread: ")))
            inside = line.startsWith(title);
        else if (line.startsWith(QStringLiteral("unanswered")))
            inside = false;
        else if (inside)
            section << line;
    }
    return section;
}

} // namespace

TEST_F(ThreadWatchdogTest, AStuckThreadIsReportedOnceWithEveryStackAndItsReturnOnce)
{
    // Static because LoopThread stores only the pointer.
    static const char stuckName[] = "stuck loop";
    static const char beatingName[] = "beating loop";
    LoopThread stuck(stuckName);
    LoopThread beating(beatingName);
    DeafThread deaf;
    // The ids go into the expected texts below, so both must be known first.
    ASSERT_TRUE(OV2::test::waitFor([&] { return stuck.id() != 0 && beating.id() != 0; }));

    OV2::test::MessageCapture capture;
    OV2::ThreadWatchdog watchdog(OV2::ThreadWatchdog::Options{1500ms, 20ms});
    stuck.hold();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return capture.count(stallLine(stuckName)) > 0; }));
    // Still stuck through many more looks: no second line.
    ASSERT_TRUE(waitForLooks(watchdog, 20));
    ASSERT_EQ(capture.count(stallLine(stuckName)), 1) << capture.messages().join('\n').toStdString();
    // Gives the first matching message, or an empty string that fails the checks after it.
    const QString line = [&] {
        for (const QString& m : capture.messages())
            if (m.contains(stallLine(stuckName)))
                return m;
        return QString();
    }();
    EXPECT_TRUE(line.contains(QStringLiteral("(thread %1) has not come back to its event loop for").arg(stuck.id())))
        << line.toStdString();

    // The path has to end the message, and \S+ takes it up to there as one run without blanks.
    const QRegularExpressionMatch path =
        QRegularExpression(QStringLiteral("the stacks of every thread are in (\\S+\\.dmp)$")).match(line);
    ASSERT_TRUE(path.hasMatch()) << line.toStdString();
    const QString dump = QString::fromUtf8(OV2::test::readAll(path.captured(1)));
    EXPECT_TRUE(dump.contains(QStringLiteral("kind: dump\n")));
    EXPECT_TRUE(dump.contains(QStringLiteral("reason: \"%1\" (thread %2) has not come back").arg(stuckName).arg(stuck.id())));
    // The watcher's own stack, then one per answering thread; the names are
    // the kernel's (Qt names a QThread after its object).
    EXPECT_FALSE(dump.section(QStringLiteral("backtrace:\n"), 1).section(QStringLiteral("other threads:"), 0, 0).trimmed().isEmpty());
    // A frame line ends in its address, as in [0x7f12ab].
    const QRegularExpression frame(QStringLiteral("\\[0x[0-9a-f]+\\]$"));
    // On Linux the process id is also the thread id of the main thread, so the first entry stands
    // for the thread running this test.
    for (long id : {long(::getpid()), stuck.id(), beating.id()}) {
        const QStringList section = sectionOf(dump, id);
        SCOPED_TRACE(id);
        ASSERT_FALSE(section.isEmpty()) << dump.toStdString();
        EXPECT_GE(section.filter(frame).size(), 2) << section.join('\n').toStdString();
    }
    EXPECT_TRUE(dump.contains(QStringLiteral("thread %1 \"%2\":\n").arg(stuck.id()).arg(stuckName)));
    // The deaf thread may have a title but no frames; its id belongs in the unanswered list
    // instead.
    const QStringList deafSection = sectionOf(dump, deaf.id());
    EXPECT_EQ(deafSection.filter(frame).size(), 0);
    EXPECT_TRUE(dump.section(QStringLiteral("unanswered:\n"), 1)
                    .contains(QStringLiteral("thread %1 ").arg(deaf.id())))
        << dump.toStdString();

    // Back: one line, and a later stall is a new one.
    stuck.release();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return capture.count(QStringLiteral("is back in its event loop after")) > 0; }));
    EXPECT_EQ(capture.count(stallLine(stuckName) + QStringLiteral(" (thread %1) is back").arg(stuck.id())), 1);
    stuck.hold();
    // The prefix count runs 1 for the first stall, 2 for the return, 3 for the second stall and 4
    // for the second return.
    ASSERT_TRUE(OV2::test::spinUntil([&] { return capture.count(stallLine(stuckName)) == 3; }));
    stuck.release();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return capture.count(stallLine(stuckName)) == 4; }));
    // Gives surplus lines five more looks to turn up before the final counts.
    ASSERT_TRUE(waitForLooks(watchdog, 5));
    EXPECT_EQ(capture.count(QStringLiteral("has not come back")), 2) << capture.messages().join('\n').toStdString();
    EXPECT_EQ(capture.count(QStringLiteral("is back in its event loop")), 2);
    EXPECT_EQ(capture.count(stallLine(beatingName)), 0);
}

TEST_F(ThreadWatchdogTest, AThreadThatLeavesTheTableIsNoLongerWatched)
{
    static const char name[] = "leaving loop";
    OV2::test::MessageCapture capture;
    OV2::ThreadWatchdog watchdog(OV2::ThreadWatchdog::Options{200ms, 10ms});
    // Enlists without starting a heartbeat, so an entry still watched would look stuck during the
    // looks below.
    const int entry = OV2::ThreadWatchdog::enlist(name);
    ASSERT_GE(entry, 0);
    OV2::ThreadWatchdog::discharge(entry);
    ASSERT_TRUE(waitForLooks(watchdog, 30));
    EXPECT_EQ(capture.count(stallLine(name)), 0);
}

} // namespace test_threadwatchdog
