// Crash dumps written from many threads at once.
#include "src/core/base/crashdump.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace test_crashdump_tsan {

namespace {

using OV2::test::fileNames;
using OV2::test::readText;

class CrashDumpTest : public testing::Test
{
protected:
    void TearDown() override { OV2::crashdump::uninstall(); }
    QTemporaryDir dir;
};

} // namespace

// The thread cases share their fixture with the other tests of the folder
// but form a suite of their own.
using CrashDumpTestThreads = CrashDumpTest;

TEST_F(CrashDumpTestThreads, ConcurrentDumpsGetTheirOwnFiles)
{
    ASSERT_TRUE(OV2::crashdump::install(dir.path()));
    std::vector<std::thread> threads;
    std::vector<QString> paths(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&paths, t] {
            paths[size_t(t)] = OV2::crashdump::writeDumpWithoutCrash(QStringLiteral("thread %1").arg(t));
        });
    for (auto& t : threads)
        t.join();
    QSet<QString> unique;
    for (int t = 0; t < 8; ++t) {
        ASSERT_FALSE(paths[size_t(t)].isEmpty());
        unique.insert(paths[size_t(t)]);
        EXPECT_TRUE(readText(paths[size_t(t)]).contains(QStringLiteral("reason: thread %1\n").arg(t)));
    }
    EXPECT_EQ(unique.size(), 8);
    EXPECT_EQ(fileNames(dir.path()).size(), 8); // no temporary files left behind
}

} // namespace test_crashdump_tsan
