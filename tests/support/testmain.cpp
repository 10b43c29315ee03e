// GoogleTest entry point shared by the test programs: one QApplication for
// the whole run, so widgets, timers, queued connections and OpenGL contexts
// work inside the tests.
//
// A program holds every test file of its folder. ORVANE_TEST_FILE=<name>
// (set by run-isolated.sh --file) narrows a listing or a run without its own
// filter to the tests defined in that file, so CTest names each test by file.
#include "src/appearance/blankappearance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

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

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const std::string file = qEnvironmentVariable("ORVANE_TEST_FILE").toStdString();
    if (!file.empty() && GTEST_FLAG_GET(filter) == "*")
        GTEST_FLAG_SET(filter, filterForFile(file));
    // Listing needs no application.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Scenes built by the tests draw their masks with the plain look, as in
    // the application.
    OV2::installDefaultSceneLook();
    return RUN_ALL_TESTS();
}
