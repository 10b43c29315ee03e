// Failed checks reported from many threads at once.
#include "src/core/base/ovcheck.h"

#include "src/core/base/crashdump.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

QStringList dumps(const QString& folder, const QString& kind)
{
    return QDir(folder).entryList({QStringLiteral("orvane-%1-*.dmp").arg(kind)}, QDir::Files, QDir::Name);
}

class ChecksTest : public testing::Test
{
protected:
    void TearDown() override { OV2::crashdump::uninstall(); }
    QTemporaryDir dir;
};

} // namespace

// The thread cases share their fixture with the other tests of the folder
// but form a suite of their own.
using ChecksTestThreads = ChecksTest;

TEST_F(ChecksTestThreads, VerifyFromManyThreads)
{
    ASSERT_TRUE(OV2::crashdump::install(dir.path()));
    OV2::test::MessageCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] { ov_verify(false, QStringLiteral("src/core/net %1 peer gone").arg(t)); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(capture.count(QStringLiteral("ov_verify failed : src/core/net ")), 4);
    EXPECT_EQ(dumps(dir.path(), QStringLiteral("dump")).size(), 4);
}
