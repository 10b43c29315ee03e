// A singleton's initialisation reported from another thread.
#include "app/controllersfabric.h"
#include "app/textinputwitness.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <thread>
#include <vector>

#include "support_fabricfixture.h"

namespace {

// The thread cases share their fixture with the other tests of the folder
// but form a suite of their own.
using FabricTestThreads = FabricTest;

TEST_F(FabricTestThreads, InitialisationReportedFromAnotherThreadArrivesOnTheFabricThread)
{
    m_fabric->create<Lazy>();
    std::thread::id ranOn;
    int calls = 0;
    m_fabric->callWhenInitialized<Lazy>([&] {
        ranOn = std::this_thread::get_id();
        ++calls;
    });
    // Registered from a worker too: it still runs, on the fabric's thread.
    std::thread([&] {
        m_fabric->callWhenInitialized<Lazy>([&] {
            EXPECT_EQ(std::this_thread::get_id(), ranOn);
            ++calls;
        });
    }).join();
    std::thread worker([] { Lazy::instance()->markAsInitialized(); });
    worker.join();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return calls > 1; }));
    OV2::test::spinUntil([] { return false; }, 20);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

} // namespace
