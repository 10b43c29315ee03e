// GoogleTest entry point shared by the test programs: one QApplication for
// the whole run, so widgets, timers, queued connections and OpenGL contexts
// work inside the tests.
//
// A program holds every test file of its folder. "--orvane_test_file=<name>"
// narrows a listing (--gtest_list_tests) or a run without its own filter to
// the tests defined in that file, so CTest can name each test by its file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

#include <cstring>
#include <string>

namespace {

const char fileFlag[] = "--orvane_test_file=";

// Takes "--orvane_test_file=<name>" out of the arguments; empty when absent.
std::string takeFileFlag(int& argc, char** argv)
{
    std::string file;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], fileFlag, sizeof(fileFlag) - 1) == 0)
            file = argv[i] + sizeof(fileFlag) - 1;
        else
            argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    return file;
}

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
    const std::string file = takeFileFlag(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!file.empty() && GTEST_FLAG_GET(filter) == "*")
        GTEST_FLAG_SET(filter, filterForFile(file));
    // Listing needs no application.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
