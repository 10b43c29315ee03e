// A singleton's initialisation reported from another thread.
#include "app/controllersfabric.h"
#include "app/textinputwitness.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <thread>
#include <vector>

using OV2::ControllersFabric;
using OV2::SingletonController;

namespace {

std::vector<std::string> g_destroyed;

// A controller that records its destruction; Ready ones initialise in their
// constructor, the others when told.
template<int N, bool Ready>
struct Probe : SingletonController<Probe<N, Ready>>
{
    Probe()
    {
        if (Ready)
            this->markAsInitialized();
    }
    ~Probe() override { g_destroyed.push_back("P" + std::to_string(N)); }
};

using First = Probe<1, true>;
using Lazy = Probe<2, false>;
using Other = Probe<3, false>;
using Last = Probe<4, true>;

// Creation nests like the sequence manager's: Parent's constructor creates
// ChildA (which creates Grandchild) and ChildB.
struct Grandchild : SingletonController<Grandchild>
{
    ~Grandchild() override { g_destroyed.push_back("Grandchild"); }
};
struct ChildA : SingletonController<ChildA>
{
    ChildA() { ControllersFabric::instance()->create<Grandchild>(); }
    ~ChildA() override { g_destroyed.push_back("ChildA"); }
};
struct ChildB : SingletonController<ChildB>
{
    ~ChildB() override { g_destroyed.push_back("ChildB"); }
};
struct Parent : SingletonController<Parent>
{
    Parent()
    {
        ControllersFabric::instance()->create<ChildA>();
        ControllersFabric::instance()->create<ChildB>();
    }
    ~Parent() override { g_destroyed.push_back("Parent"); }
};

class FabricTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_destroyed.clear();
        m_fabric = std::make_unique<ControllersFabric>();
    }
    void TearDown() override { m_fabric.reset(); }

    std::unique_ptr<ControllersFabric> m_fabric;
};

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
