// Singleton controllers and the fabric that creates, initialises and
// destroys them.
#include "app/controllersfabric.h"
#include "app/textinputwitness.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <vector>

#include "support_fabricfixture.h"

namespace {

// Creates small controllers in a ControllersFabric and checks how they become ready, who owns them
// and in what order they go. Destruction is read from g_destroyed, which collects names in the
// order the controllers die. Readiness is followed through callWhenInitialized and the fabric's
// controllerInitialized signal, which markAsInitialized sets off. The death tests at the end cover
// the fatal cases: asking for an instance that does not exist, and creating a second one.
TEST_F(FabricTest, FabricIsItsOwnInitialisedSingleton)
{
    EXPECT_EQ(ControllersFabric::instance(), m_fabric.get());
    EXPECT_TRUE(m_fabric->isInitialized());
    m_fabric.reset();
    EXPECT_FALSE(ControllersFabric::exists());
}

TEST_F(FabricTest, DestroysLastCreatedFirstWithNestedChildrenAfterTheirCreator)
{
    m_fabric->create<First>();
    m_fabric->create<Parent>();
    m_fabric->create<Last>();
    // Three create calls give six controllers, because creating Parent also brings in ChildA,
    // ChildB and Grandchild.
    EXPECT_EQ(m_fabric->controllerCount(), 6);
    EXPECT_NE(ChildA::instance(), nullptr);

    m_fabric->destroyControllers();

    // Last goes first, as "P4", and First goes last, as "P1". A child outlives the controller that
    // created it, so Parent comes before ChildB and ChildA, and ChildA before Grandchild.
    const std::vector<std::string> expected{"P4", "Parent", "ChildB", "ChildA", "Grandchild", "P1"};
    EXPECT_EQ(g_destroyed, expected);
    EXPECT_EQ(m_fabric->controllerCount(), 0);
    for (bool exists : {First::exists(), Parent::exists(), ChildA::exists(), Grandchild::exists(), Last::exists()}) {
        EXPECT_FALSE(exists);
    }
}

TEST_F(FabricTest, ControllersTakenOutEarlyAreSkippedAtShutdown)
{
    m_fabric->create<First>();
    m_fabric->create<Parent>();
    m_fabric->create<Last>();

    // take() passes ownership to the caller without destroying anything, so the instance stays
    // registered.
    std::unique_ptr<ChildA> taken = m_fabric->take<ChildA>();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(ChildA::instance(), taken.get());
    EXPECT_TRUE(m_fabric->destroy<Parent>());
    // Once the controller is gone, destroy() answers false and take() gives null; neither is
    // fatal.
    EXPECT_FALSE(m_fabric->destroy<Parent>());
    EXPECT_EQ(m_fabric->take<Parent>(), nullptr);
    // Destroying Parent leaves its children in the fabric; they go at shutdown, in the usual
    // order.
    EXPECT_EQ(g_destroyed, std::vector<std::string>{"Parent"});

    m_fabric->destroyControllers();
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"Parent", "P4", "ChildB", "Grandchild", "P1"}));

    // The taken one is the caller's to delete, and still works until then.
    EXPECT_TRUE(ChildA::exists());
    taken.reset();
    EXPECT_FALSE(ChildA::exists());
}

TEST_F(FabricTest, ControllersStillOwnedGoWithTheFabric)
{
    m_fabric->create<First>();
    m_fabric->create<Last>();
    m_fabric.reset();
    // The fabric's destructor keeps the same last-created-first order as destroyControllers().
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"P4", "P1"}));
}

TEST_F(FabricTest, CallWhenInitializedRunsAtOnceForAnInitialisedController)
{
    m_fabric->create<First>();
    int calls = 0;
    m_fabric->callWhenInitialized<First>([&] { ++calls; });
    // The function has run before callWhenInitialized returns; no event loop is needed.
    EXPECT_EQ(calls, 1);
}

TEST_F(FabricTest, CallWhenInitializedRunsExactlyOnceWhenTheControllerGetsThere)
{
    int lazyCalls = 0;
    int otherCalls = 0;
    // Registered before the controller even exists, and while it waits.
    m_fabric->callWhenInitialized<Lazy>([&] { ++lazyCalls; });
    m_fabric->create<Lazy>();
    m_fabric->callWhenInitialized<Lazy>([&] { ++lazyCalls; });
    m_fabric->create<Other>();
    m_fabric->callWhenInitialized<Other>([&] { ++otherCalls; });
    EXPECT_EQ(lazyCalls, 0);

    // Other controllers becoming ready in between run nothing of Lazy's.
    m_fabric->create<First>();
    Other::instance()->markAsInitialized();
    EXPECT_EQ(lazyCalls, 0);
    EXPECT_EQ(otherCalls, 1);

    Lazy::instance()->markAsInitialized();
    // Both functions run, the one registered before Lazy existed and the one registered while it
    // waited.
    EXPECT_EQ(lazyCalls, 2);

    // Later announcements of the same type run nothing again.
    emit m_fabric->controllerInitialized(std::type_index(typeid(Lazy)));
    // Emitted by hand to show that a function is dropped once it has run, rather than kept for the
    // next signal.
    emit m_fabric->controllerInitialized(std::type_index(typeid(Other)));
    EXPECT_EQ(lazyCalls, 2);
    EXPECT_EQ(otherCalls, 1);
}

TEST_F(FabricTest, SecondMarkAsInitializedOnlyWarns)
{
    m_fabric->create<Lazy>();
    QSignalSpy spy(Lazy::instance(), &OV2::AbstractSingletonController::initialized);
    OV2::test::MessageCapture messages;
    Lazy::instance()->markAsInitialized();
    Lazy::instance()->markAsInitialized();
    Lazy::instance()->markAsInitialized();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(Lazy::instance()->isInitialized());
    // Three calls: the first emits the signal, the other two each log the warning and change
    // nothing.
    EXPECT_EQ(messages.count(QStringLiteral("markAsInitialized can only be called once")), 2);
}

TEST_F(FabricTest, TextInputWitnessIsReadyAndSignalsOnlyChanges)
{
    auto* witness = m_fabric->create<OV2::TextInputWitness>();
    EXPECT_TRUE(witness->isInitialized());
    EXPECT_FALSE(witness->isTextInputActive());
    QSignalSpy spy(witness, &OV2::TextInputWitness::isTextInputActiveChanged);
    // Starting from false, the value changes at the first, third and fifth step, which makes three
    // signals out of five calls.
    for (bool value : {true, true, false, false, true})
        witness->setTextInputActive(value);
    EXPECT_EQ(spy.count(), 3);
    // Read by name through the meta-object, the way QML reaches the property.
    EXPECT_TRUE(witness->property("isTextInputActive").toBool());
}

using SingletonDeathTest = FabricTest;

TEST_F(SingletonDeathTest, InstanceBeforeCreationOrAfterDestructionIsFatal)
{
    // The threadsafe style starts the test binary afresh for the dying statement instead of
    // relying on a bare fork, which would carry over just the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Lazy::instance(), "Controller has not been created yet");
    // The fatal call above died in a child process, so this one carries on and can still create
    // the controller.
    m_fabric->create<Lazy>();
    m_fabric->destroy<Lazy>();
    EXPECT_DEATH(Lazy::instance(), "Controller has not been created yet");
}

TEST_F(SingletonDeathTest, SecondConstructionIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs the test again from its start, so this first creation happens there
    // too before the fatal second one.
    m_fabric->create<First>();
    EXPECT_DEATH(m_fabric->create<First>(), "Controller has already been created");
}

} // namespace
