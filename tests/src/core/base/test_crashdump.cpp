/*
 * Checks the dumps written by a crash and those written on request. Each crash happens in a child
 * process that installs the layer into a folder made by the parent, sets an annotation and dies;
 * the parent then reads the file left behind. Dumps on request are written by the test process
 * itself once the layer is installed. Installation and annotations are shared by the whole
 * process, so the fixture removes the layer before and after each test.
 */
#include "src/core/base/crashdump.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace test_crashdump {

namespace {

using OV2::test::fileNames;
using OV2::test::readText;

// Counts each non-empty line after the heading as a frame, so the backtrace has to be the last
// section of a dump. A dump without the heading counts as 0.
int framesIn(const QString& dump)
{
    const int at = dump.indexOf(QStringLiteral("backtrace:\n"));
    if (at < 0)
        return 0;
    // 11 is the length of "backtrace:" plus its newline.
    return dump.mid(at + 11).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
}

// The pointer and its target are both volatile, so the compiler can neither assume the null nor
// drop the write that is meant to fault.
volatile int* volatile g_null = nullptr;
volatile int g_zero = 0;

// A division the processor traps, not one the undefined-behaviour
// sanitizer reports first.
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) void divideByZero()
{
    g_zero = 10 / g_zero;
}

// Uses up the stack: each call holds at least 512 bytes, and adding pad[0] after the inner call
// keeps it from becoming a tail call that reuses the frame. The exit is not taken while g_zero is
// 0, but as g_zero is volatile the compiler cannot rule it out and treat the recursion as endless.
__attribute__((noinline)) int recurse(int depth)
{
    volatile char pad[512];
    pad[0] = char(depth);
    if (g_zero == 12345)
        return 0;
    return recurse(depth + 1) + pad[0];
}

class CrashDumpTest : public testing::Test
{
protected:
    // Each test starts without the layer, which the test main may have
    // installed for the whole program.
    void SetUp() override { OV2::crashdump::uninstall(); }
    void TearDown() override
    {
        OV2::crashdump::uninstall();
        OV2::crashdump::setAnnotation("build_kind", "");
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(CrashDumpTest, FatalSignalsLeaveADumpAndKeepTheirExitStatus)
{
    struct Case
    {
        const char* name;
        int signal;
        void (*crash)();
    };
    // The SIGFPE and SIGILL rows rely on x86, where an integer division by zero and __builtin_trap
    // raise those signals. SIGBUS is simply raised.
    const Case cases[] = {
        {"SIGSEGV", SIGSEGV, [] { *g_null = 1; }},
        {"SIGFPE", SIGFPE, divideByZero},
        {"SIGABRT", SIGABRT, [] { std::abort(); }},
        {"SIGBUS", SIGBUS, [] { std::raise(SIGBUS); }},
        {"SIGILL", SIGILL, [] { __builtin_trap(); }},
        // Runs on the alternate signal stack.
        {"SIGSEGV", SIGSEGV, [] { g_zero = recurse(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each row, so the single file found afterwards belongs to this crash.
        QTemporaryDir folder;
        const QString path = folder.path();
        // The child must die by the signal that struck it: after writing the dump the handler has
        // to let that signal end the process, not exit by itself.
        EXPECT_EXIT(
            {
                OV2::crashdump::install(path);
                OV2::crashdump::setAnnotation("build_kind", "test run");
                c.crash();
            },
            testing::KilledBySignal(c.signal), "");
        const QStringList found = fileNames(path);
        ASSERT_EQ(found.size(), 1) << found.join(' ').toStdString();
        // The last number counts the dumps of the process: earlier tests in
        // the same program may have written some.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^orvane-crash-\\d{8}-\\d{6}-\\d+-\\d+\\.dmp$"))
                        .match(found.first())
                        .hasMatch())
            << found.first().toStdString();
        const QString text = readText(QDir(path).filePath(found.first()));
        EXPECT_TRUE(text.contains(QStringLiteral("signal: %1 (%2)").arg(QLatin1String(c.name)).arg(c.signal)));
        EXPECT_TRUE(text.contains(QStringLiteral("  build_kind: test run\n")));
        EXPECT_GE(framesIn(text), 3) << text.toStdString();
    }
}

TEST_F(CrashDumpTest, DumpWithoutCrashNeedsTheLayer)
{
    EXPECT_FALSE(OV2::crashdump::isInstalled());
    EXPECT_TRUE(OV2::crashdump::writeDumpWithoutCrash(QStringLiteral("nothing")).isEmpty());
    // No folder can be created under /proc, so install() fails here whatever the user's rights,
    // and a failed install must leave the layer off.
    EXPECT_FALSE(OV2::crashdump::install(QStringLiteral("/proc/orvane-cannot-exist")));
    EXPECT_FALSE(OV2::crashdump::isInstalled());
}

TEST_F(CrashDumpTest, DumpWithoutCrashWritesTheCallingThread)
{
    ASSERT_TRUE(OV2::crashdump::install(dir.path()));
    OV2::crashdump::setAnnotation("build_kind", "line one\nline two");
    const QString first = OV2::crashdump::writeDumpWithoutCrash(QStringLiteral("first\nsecond line"));
    const QString second = OV2::crashdump::writeDumpWithoutCrash(QStringLiteral("again"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // The process id is filled in, so the one captured group is the trailing counter, which must
    // grow by exactly 1 between two dumps in a row.
    const QRegularExpression name(QStringLiteral("/orvane-dump-\\d{8}-\\d{6}-%1-(\\d+)\\.dmp$").arg(::getpid()));
    const auto m1 = name.match(first), m2 = name.match(second);
    ASSERT_TRUE(m1.hasMatch()) << first.toStdString();
    ASSERT_TRUE(m2.hasMatch()) << second.toStdString();
    EXPECT_EQ(m2.captured(1).toInt(), m1.captured(1).toInt() + 1);

    const QString text = readText(first);
    // A reason may span lines, unlike an annotation; its further lines are indented by two spaces.
    EXPECT_TRUE(text.contains(QStringLiteral("reason: first\n  second line\n")));
    // An annotation stays on one line, so it cannot forge other entries.
    EXPECT_TRUE(text.contains(QStringLiteral("  build_kind: line one line two\n")));
    EXPECT_GE(framesIn(text), 2);
}

TEST_F(CrashDumpTest, CredentialsNeverReachADump)
{
    ASSERT_TRUE(OV2::crashdump::install(dir.path()));
    OV2::test::MessageCapture capture;
    OV2::crashdump::setAnnotation("user", "someone@example.com");
    OV2::crashdump::setAnnotation("token", "0123456789abcdef");
    const QString text = readText(OV2::crashdump::writeDumpWithoutCrash(QStringLiteral("check")));
    EXPECT_FALSE(text.contains(QStringLiteral("someone@example.com")));
    EXPECT_FALSE(text.contains(QStringLiteral("0123456789abcdef")));
    EXPECT_EQ(capture.count(QStringLiteral("Crash dump annotation refused")), 2);
    // The refusal message must not repeat the value either, or the log would hold what the dump
    // leaves out.
    for (const QString& m : capture.messages()) {
        EXPECT_FALSE(m.contains(QStringLiteral("someone@example.com")) || m.contains(QStringLiteral("0123456789abcdef")));
    }
}

} // namespace test_crashdump
