/*
 * Checks how actions are registered under global ids, run in their own units and feed their values
 * back, with a recording controller in the place of the real one. Recorder is the current
 * controller for as long as it lives, so the tests that use an interface make it first and let it
 * go last. An interface asks it for ids when it gets its actions, sends feedback through it while
 * in use and has its bindings removed when it is destroyed. The first test gives the table at
 * once, the second has it made on first need, also from two threads, and the third looks at a
 * single action without an interface.
 */
#include "src/ressource/assignableaction.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <variant>
#include <vector>

using namespace OV2;

namespace {

// The binding side as the actions meet it: ids from 41 up, feedback kept.
struct Recorder : BindingControllerBase
{
    // The initializer runs before the body, so the former controller is remembered before this one
    // takes its place.
    Recorder() : former(&current()) { install(this); }
    ~Recorder() override
    {
        // Puts the former controller back, so that later tests in the same process do not meet a
        // destroyed recorder.
        uninstall(this);
        install(former);
    }
    // Gives one id per action in the order of the table. The counter is not reset, so a second
    // interface on the same recorder goes on where the first ended.
    std::vector<int> registerInterface(AssignableInterfaceBase* interface) override
    {
        std::vector<int> ids;
        for (std::size_t i = 0; i < interface->actionCount(); ++i)
            ids.push_back(next++);
        return ids;
    }
    // Called from the interface's destructor, so what the tests want to know is copied out here.
    // The global ids must still be readable at this point.
    void removeInterfaceBindings(AssignableInterfaceBase* interface) override
    {
        removedWhileDestroyed = interface->isBeingDestroyed();
        removed = interface->globalIds();
    }
    // Feedback from an action that has run arrives here. What the user interface sends by local id
    // comes through feedback instead, and the two lists keep them apart.
    void valueFeedback(int id, const QVariant& value) override { sent.push_back({id, value}); }
    void feedback(int id, const QVariant& value) override { fromUi.push_back({id, value}); }
    struct Sent
    {
        int id;
        QVariant value;
    };
    BindingControllerBase* former;
    int next = 41;
    std::vector<Sent> sent, fromUi;
    std::vector<int> removed;
    bool removedWhileDestroyed = false;
};

} // namespace

TEST(AssignableAction, HandlersRunInTheActionsUnitsAndFeedBackByType)
{
    // Declared before the interface, because setActions registers with whichever controller is
    // current.
    Recorder recorder;
    std::vector<float> floats;
    std::vector<int> calls;
    AssignableInterfaceBase::Actions actions;
    actions[2] = std::make_unique<FloatAssignableAction>([&floats](SceneID, int, float v) { floats.push_back(v); },
                                                         [] { return QStringLiteral("P / Value"); },
                                                         std::make_unique<RangedSettings>(0.0f, 200.0f, 0),
                                                         FloatAssignableAction::Registration());
    actions[5] = std::make_unique<AssignableAction>(
        AssignableAction::ValueType::Toggle, [&calls](SceneID, int, const ActionValue&) { calls.push_back(5); },
        [] { return QStringLiteral("P / On"); }, [](AssignableAction&) {});
    actions[7] = std::make_unique<AssignableAction>(
        AssignableAction::ValueType::Bool, [&calls](SceneID, int, const ActionValue&) { calls.push_back(7); },
        [] { return QStringLiteral("P / Tap"); }, [](AssignableAction&) {});
    // Held by pointer so that the test can destroy it while the recorder is still there to see its
    // bindings removed.
    auto interface = std::make_unique<AssignableInterfaceBase>();
    interface->setActions(std::move(actions));
    // Ids follow ascending local ids: 2, 5 and 7 become 41, 42 and 43.
    EXPECT_EQ(interface->globalIds(), (std::vector<int>{41, 42, 43}));
    EXPECT_EQ(interface->globalIdOf(5), 42);
    EXPECT_EQ(interface->action(5)->id(), 42);
    EXPECT_EQ(interface->actionByGlobalId(43), interface->action(7));

    AssignableAction* value = interface->action(2);
    // A controller sends a share of the range. With 0 to 200, 0.25 reaches the handler as 50.
    value->handler()(SceneID(), 0, ActionValue(0.25f));
    EXPECT_EQ(floats, (std::vector<float>{50.0f}));
    ASSERT_EQ(recorder.sent.size(), 1u);
    EXPECT_EQ(recorder.sent[0].id, 41);
    // The metatype is checked as well, since toFloat would also accept a double.
    EXPECT_EQ(recorder.sent[0].value.userType(), QMetaType::Float);
    EXPECT_FLOAT_EQ(recorder.sent[0].value.toFloat(), 50.0f) << "fed back in the action's units";

    interface->action(5)->call(SceneID(), 0, ActionValue(true));
    interface->action(7)->call(SceneID(), 0, ActionValue(false));
    ASSERT_EQ(recorder.sent.size(), 3u);
    // A toggle feeds its state back, whereas the Bool action behind local id 7 only triggers and
    // sends an invalid value.
    EXPECT_EQ(recorder.sent[1].value, QVariant(true));
    EXPECT_FALSE(recorder.sent[2].value.isValid()) << "a trigger feeds nothing back";

    // The wrong alternative: a toggle has already run, a float never does.
    EXPECT_THROW(interface->action(5)->call(SceneID(), 0, ActionValue(0.5f)), std::bad_variant_access);
    EXPECT_THROW(value->call(SceneID(), 0, ActionValue(true)), std::bad_variant_access);
    // The second 5 is the toggle call that threw: its handler takes the ActionValue as it is, so
    // the wrong alternative is noticed only afterwards. The float action has to unpack its number
    // before its handler can run.
    EXPECT_EQ(calls, (std::vector<int>{5, 7, 5}));
    EXPECT_EQ(floats.size(), 1u);

    // What QML reaches through local ids.
    EXPECT_EQ(interface->getRangedSettings(2).toMap().value("max").toFloat(), 200.0f);
    EXPECT_FALSE(interface->getRangedSettings(7).isValid()) << "a trigger has no range";
    EXPECT_FALSE(interface->getRangedSettings(3).isValid());
    interface->feedback(5, QVariant(true));
    interface->feedback(3, QVariant(1.0f));
    ASSERT_EQ(recorder.fromUi.size(), 2u);
    // Local id 5 is translated to its global id 42 on the way to the controller.
    EXPECT_EQ(recorder.fromUi[0].id, 42);
    EXPECT_EQ(recorder.fromUi[1].id, 0) << "a local id without action feeds nobody";
    test::MessageCapture log;
    EXPECT_EQ(interface->bindingText(3), QString());
    EXPECT_TRUE(log.contains("Could not find bindingText for id"));
    EXPECT_EQ(interface->isActiveActionId(3), true) << "no action active, none held";

    interface.reset();
    EXPECT_TRUE(recorder.removedWhileDestroyed);
    EXPECT_EQ(recorder.removed, (std::vector<int>{41, 42, 43}));
}

// A table made on first need is registered as a table given at once; it is
// made once, also when two controller threads ask for it together, and its
// actions live on the interface's thread.
TEST(AssignableAction, ATableMadeOnFirstNeedHasTheIdsOfOneGivenAtOnce)
{
    Recorder recorder;
    // Atomic, because the maker may run on either of the two threads below.
    std::atomic<int> makes {0};
    auto maker = [&makes] {
        ++makes;
        AssignableInterfaceBase::Actions actions;
        for (int local : {3, 8})
            actions[local] = std::make_unique<FloatAssignableAction>(
                [](SceneID, int, float) {}, [local] { return QStringLiteral("P / %1").arg(local); },
                std::make_unique<RangedSettings>(0.0f, 1.0f), FloatAssignableAction::Registration());
        return actions;
    };
    {
        AssignableInterfaceBase unused;
        // The local ids are given out of order and in advance, so global ids can be handed out
        // without making a single action.
        unused.setActionsMaker({8, 3}, maker);
        EXPECT_EQ(unused.globalIds(), (std::vector<int> {41, 42}));
    }
    EXPECT_EQ(recorder.removed, (std::vector<int> {41, 42})) << "its bindings dropped";
    EXPECT_EQ(makes.load(), 0) << "never asked for, never made";

    AssignableInterfaceBase interface;
    interface.setActionsMaker({8, 3}, maker);
    EXPECT_EQ(interface.actionCount(), 2u);
    // 41 and 42 went to the interface above and are not used again. Within the table, local id 3
    // comes before 8 although 8 was named first.
    EXPECT_EQ(interface.globalIds(), (std::vector<int> {43, 44}));
    EXPECT_EQ(interface.globalIdOf(3), 43);
    EXPECT_EQ(interface.globalIdOf(8), 44);
    EXPECT_EQ(interface.globalIdOf(5), 0);
    EXPECT_TRUE(interface.hasGlobalId(44));
    EXPECT_FALSE(interface.hasGlobalId(45));
    // This lookup only sees actions that have been made and must not cause the making, in contrast
    // to actionByGlobalId below.
    EXPECT_EQ(interface.madeActionByGlobalId(43), nullptr);
    // Feedback needs nothing but the global id, so it too leaves the table unmade.
    interface.feedback(8, QVariant(1.0f));
    ASSERT_EQ(recorder.fromUi.size(), 1u);
    EXPECT_EQ(recorder.fromUi[0].id, 44);
    EXPECT_EQ(makes.load(), 0);

    // One slot per thread, so that the two results can be compared after the joins.
    std::atomic<AssignableAction*> seen[2] {{nullptr}, {nullptr}};
    std::thread first([&] { seen[0] = interface.actionByGlobalId(44); });
    std::thread second([&] { seen[1] = interface.actionByGlobalId(44); });
    first.join();
    second.join();
    EXPECT_EQ(makes.load(), 1);
    ASSERT_NE(seen[0].load(), nullptr);
    EXPECT_EQ(seen[0].load(), seen[1].load());
    EXPECT_EQ(seen[0].load(), interface.action(8));
    EXPECT_EQ(interface.action(3)->id(), 43);
    EXPECT_EQ(interface.action(8)->id(), 44);
    // The table was made on one of two threads that have since ended. Its actions have to belong
    // to the interface's thread, or events queued for them would have no loop to run in.
    EXPECT_EQ(interface.action(8)->thread(), interface.thread());
    EXPECT_EQ(interface.madeActionByGlobalId(43), interface.action(3));
    EXPECT_EQ(interface.bindingDescriptions().size(), 2u);
    EXPECT_EQ(makes.load(), 1);
}

TEST(AssignableAction, ASetupIsRequiredAndRunsOnce)
{
    int setups = 0;
    AssignableAction action(AssignableAction::ValueType::Bool, {}, [] { return QStringLiteral("X"); },
                            [&setups](AssignableAction& a) {
                                // The setup runs inside the constructor, when the action can
                                // already give its name.
                                ++setups;
                                EXPECT_EQ(a.commandName(), "X");
                            });
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(action.id(), 0);
    EXPECT_EQ(action.rangedSettings(), nullptr);
    // An empty setup is called all the same, and the exception of the empty std::function leaves
    // the constructor. An empty handler, as in the action above, does no harm until it is called.
    EXPECT_THROW(AssignableAction(AssignableAction::ValueType::Bool, {}, {}, {}), std::bad_function_call);
}
