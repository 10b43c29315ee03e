// The media's functions registered with the program's network session: a
// call runs here while synchronisation is off, the name goes with its
// handle, and nothing is registered once the session is gone.
#include "app/media/sessionmediasync.h"
#include "app/sequences/netsession.h"

#include <gtest/gtest.h>

#include <memory>

using namespace OV2;

namespace {

TEST(SessionMediaSync, FunctionsBecomeTheSessionsAndGoWithTheirHandles)
{
    auto session = std::make_unique<NetSession>();
    SessionMediaSync sync(session.get());
    std::vector<std::int64_t> received;
    auto function = sync.registerDistributedFunction(QStringLiteral("setNextStartPositionForVideo12"), true,
                                                     [&](const MediaSync::Args& args) {
                                                         if (auto* ms = netsync::argumentAs<std::int64_t>(args, 0))
                                                             received.push_back(*ms);
                                                     });
    ASSERT_NE(function, nullptr);
    const netsync::FunctionKey key = netsync::makeFunctionKey(QStringLiteral("setNextStartPositionForVideo12"));
    EXPECT_TRUE(session->synchronizer().isRegistered(key));
    // Alone, the call comes straight back.
    function->call({std::int64_t(1500)});
    EXPECT_EQ(received, std::vector<std::int64_t>{1500});
    function.reset();
    EXPECT_FALSE(session->synchronizer().isRegistered(key));

    session.reset();
    EXPECT_EQ(sync.registerDistributedFunction(QStringLiteral("setNextStartPositionForVideo13"), true,
                                               [](const MediaSync::Args&) {}),
              nullptr);
}

} // namespace
