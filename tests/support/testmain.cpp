// GoogleTest entry point shared by the test programs: one QApplication for
// the whole run, so widgets, timers, queued connections and OpenGL contexts
// work inside the tests.
//
// A program holds every test file of its folder. ORVANE_TEST_FILE=<name>
// (set by run-isolated.sh --file) narrows a listing or a run without its own
// filter to the tests defined in that file, so CTest names each test by file.
// A crash leaves a dump with its frames for run-isolated.sh to print
// (testcrashdumps.h).
#include "src/appearance/blankappearance.h"
#include "src/core/base/gldriverpin.h"
#include "src/core/base/lockorder.h"
#include "support/testcrashdumps.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QtGlobal>

#include <mutex>
#include <set>
#include <string>

namespace {

bool definedIn(const char* path, const std::string& file)
{
    const std::string p = path ? path : "";
    if (p.size() < file.size() || p.compare(p.size() - file.size(), file.size(), file) != 0)
        return false;
    return p.size() == file.size() || p[p.size() - file.size() - 1] == '/';
}

// The filter naming every test of `file`; a file with no test gives a filter
// that matches nothing.
std::string filterForFile(const std::string& file)
{
    std::string filter;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(t);
            if (!definedIn(info.file(), file))
                continue;
            if (!filter.empty())
                filter += ':';
            filter += std::string(info.test_suite_name()) + '.' + info.name();
        }
    }
    return filter.empty() ? std::string("-*") : filter;
}

// A lock taken out of rank order fails the test that took it, once for each
// pair of locks (a frame loop would repeat it every frame).
void failOnLockInversion(const OV2::LockOrder::Inversion& inversion)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string message = inversion.message().toStdString();
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!reported.insert((test ? std::string(test->test_suite_name()) + '.' + test->name() : std::string()) + message)
                 .second)
            return;
    }
    ADD_FAILURE() << message;
}

// A connection made by signature that Qt refuses (a signal or slot the
// meta-object lacks, an argument type a queued call cannot copy, a slot named
// after a child that has no such signal) only leaves a warning: it fails the
// test that made it, as QT_FATAL_WARNINGS would, while the program's own
// warnings stay plain log lines.
QtMessageHandler g_previousHandler = nullptr;

bool isRefusedConnection(const QString& text)
{
    static const char* const refusals[] = {"No such signal", "No such slot", "Cannot queue arguments",
                                           "Parentheses expected", "Attempt to bind non-signal",
                                           "Incompatible sender/receiver arguments"};
    if (text.startsWith(QLatin1String("QMetaObject::connectSlotsByName: No matching signal")))
        return true;
    if (!text.startsWith(QLatin1String("QObject::connect")))
        return false;
    for (const char* refusal : refusals)
        if (text.contains(QLatin1String(refusal)))
            return true;
    return false;
}

void failOnRefusedConnection(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && isRefusedConnection(text))
        ADD_FAILURE() << text.toStdString();
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

} // namespace

// Qt and GLib are not built with ThreadSanitizer: their own synchronisation
// (futex-based mutexes, atomic reference counts, the event loop's wake-up
// descriptor) is invisible, so the memory and descriptor functions they call
// would show races that are not there. Our code stays instrumented. Read only
// by a sanitizer build. It lives beside main because a static
// library's object is linked only when the program uses it, and main always is.
extern "C" const char* __tsan_default_suppressions()
{
    // A functor handed over through Qt's event queue (a queued call) is
    // synchronised by that queue: the delivery shows as a race otherwise.
    return "called_from_lib:libQt5Core.so.5\n"
           "called_from_lib:libQt5Gui.so.5\n"
           "called_from_lib:libglib-2.0.so.0\n"
           // The X connection's reader thread hands events over under xcb's
           // own lock, which is not instrumented either.
           "race:QXcbConnection::processXcbEvents\n"
           "race:QtPrivate::QFunctorSlotObject\n"
           // The same for Qt's connection list, freed under its own lock,
           // and for the functor's own call frames.
           "race:QObjectPrivate::ConnectionData::deleteOrphaned\n"
           "race:qobjectdefs_impl.h\n"
           // Mesa's software rasteriser and the C library's time-zone cache
           // are not instrumented either: their own locks are invisible.
           "race:swrast_dri.so\n"
           "race:tzset_internal\n"
           // Qt destroys its wait conditions after a wake it does not show us.
           "race:QWaitCondition::~QWaitCondition\n";
}

int main(int argc, char** argv)
{
    OV2::pinGlDriverForLeakCheck();
    ::testing::InitGoogleTest(&argc, argv);
    OV2::test::installTestCrashDumps();
    const std::string file = qEnvironmentVariable("ORVANE_TEST_FILE").toStdString();
    if (!file.empty() && GTEST_FLAG_GET(filter) == "*")
        GTEST_FLAG_SET(filter, filterForFile(file));
    // Listing needs no application.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    OV2::LockOrder::setEnabled(true);
    OV2::LockOrder::setReportHook(&failOnLockInversion);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    g_previousHandler = qInstallMessageHandler(&failOnRefusedConnection);
    QApplication app(argc, argv);
    // Scenes built by the tests draw their masks with the plain look, as in
    // the application.
    OV2::installDefaultSceneLook();
    return RUN_ALL_TESTS();
}
