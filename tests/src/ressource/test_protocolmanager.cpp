/*
 * Checks how the protocol managers create, retune and drop the input of an action, mostly through
 * OSCManager. Binding an action creates an input, passes it to the installed ressource adder and
 * reports back through callbacks; binding it again changes the existing input. The fixture's adder
 * answers at once, so results can be checked right after the call. The adder and the action map
 * outlive a test, so TearDown clears both.
 */
#include "src/ressource/actionvalue.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscfloatressource.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace OV2;

namespace {

// The render side as the managers meet it: a ressource manager that takes
// every new input at once, or none at all.
class ProtocolManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The adder must call added with the new id, which is how the manager learns that the
        // input was taken. The second argument, this, names the owner, and the same pointer is
        // used to reset the adder.
        ProtocolManagerBase::setRessourceAdder(
            [this](Ressource* r, std::function<void(RessourceID)> added) { added(ressources.addRessource(r, true)); },
            this);
    }
    void TearDown() override
    {
        ProtocolManagerBase::resetRessourceAdder(this);
        // These are the action ids bound in this file. Removing the ressource also takes its input
        // out of the OSC map.
        for (int id : {1, 2, 3})
            if (auto* input = OSCManager::instance().actionInput(id))
                ressources.removeRessource(input->ressourceId());
    }

    // Collects callbacks over several bind calls, so sizes add up. A successful call adds to
    // created or to updated; done gets one flag per call. The pointers are borrowed from the
    // ressource manager.
    struct Outcome
    {
        std::vector<Ressource*> created, updated;
        std::vector<bool> done;
    };
    // The callbacks write into out by reference, so out has to outlive the binding.
    void bind(const binding::OSC& record, int actionId, ActionValueType type, const RangedSettings* range, Outcome& out)
    {
        OSCManager::instance().bindAction(
            record, actionId, int(type), range, [&out](Ressource* r) { out.created.push_back(r); },
            [&out](Ressource* r) { out.updated.push_back(r); }, [&out](bool bound) { out.done.push_back(bound); });
    }

    RessourceManager ressources;
};

} // namespace

TEST_F(ProtocolManagerTest, RelearningRetunesTheOneInputAndKeepsRangeAndForceToggle)
{
    const RangedSettings percent(0, 100, 0);
    binding::OSC first(QStringLiteral("/fader/1"));
    first.min = 0.2f;
    first.max = 0.6f;
    first.forceToggle = true;
    Outcome out;
    bind(first, 1, ActionValueType::Float, &percent, out);
    ASSERT_EQ(out.created.size(), 1u);
    ASSERT_EQ(out.done, (std::vector<bool>{true}));
    auto* input = dynamic_cast<OSCInput*>(OSCManager::instance().actionInput(1));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(out.created[0], input->asRessource());
    EXPECT_TRUE(ressources.contains(input->ressourceId())) << "the render side owns it";

    // Learned again from a message: the protocol's defaults come with it.
    bind(binding::OSC(QStringLiteral("/fader/2")), 1, ActionValueType::Float, &percent, out);
    EXPECT_EQ(out.created.size(), 1u) << "never a second input for one action";
    ASSERT_EQ(out.updated, (std::vector<Ressource*>{input->asRessource()}));
    EXPECT_EQ(out.done, (std::vector<bool>{true, true}));
    EXPECT_EQ(input->binding().address, "/fader/2");
    EXPECT_FLOAT_EQ(input->binding().min, 0.2f);
    EXPECT_FLOAT_EQ(input->binding().max, 0.6f);
    EXPECT_TRUE(input->binding().forceToggle);

    // The binding range sits in the action's units.
    ASSERT_NE(input->bindingRange(), nullptr);
    // The record holds fractions of the action's range: 0.2 and 0.6 of 0..100 give 20 and 60.
    EXPECT_FLOAT_EQ(input->bindingRange()->minimum(), 20.0f);
    EXPECT_FLOAT_EQ(input->bindingRange()->maximum(), 60.0f);
    std::vector<float> pushed;
    RessourceClient client(RessourceClient::Float, [&pushed](const AnyValue& v) { pushed.push_back(anyCast<float>(v)); });
    input->asRessource()->addClient(&client);
    input->onMessage(0.5f);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_FLOAT_EQ(pushed[0], 0.4f) << "0.5 of 20..60 is 40 of 0..100";
    EXPECT_FLOAT_EQ(percent.denormalize(pushed[0]), 40.0f);

    // A range edit moves the binding range.
    input->setMaximum(1.0f);
    EXPECT_FLOAT_EQ(input->bindingRange()->maximum(), 100.0f);
    // The input stays in the fixture's manager after this test body ends, while client is a local,
    // so it has to be detached here.
    input->asRessource()->removeClient(&client);
}

// addBinding needs a free action and updateBinding a bound one. A refused call returns false,
// logs, leaves the record alone and does not run the callback, which is why called stays at 1
// after the second add.
TEST_F(ProtocolManagerTest, AddAndUpdateRefuseWhatTheMapDoesNotAllow)
{
    test::MessageCapture log;
    int called = 0;
    const auto count = [&called](Ressource*) { ++called; };
    OSCManager& osc = OSCManager::instance();
    EXPECT_FALSE(osc.updateBinding(binding::OSC(QStringLiteral("/x")), 2, count));
    EXPECT_TRUE(log.contains("binding do not exists for this action"));
    ASSERT_TRUE(osc.addBinding(binding::OSC(QStringLiteral("/x")), 2, int(ActionValueType::Toggle), nullptr, count));
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(osc.addBinding(binding::OSC(QStringLiteral("/y")), 2, int(ActionValueType::Toggle), nullptr, count));
    EXPECT_TRUE(log.contains("binding already exists for this action"));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(osc.actionInput(2)->binding().address, "/x");
    EXPECT_EQ(osc.actionInput(2)->bindingRange(), nullptr) << "an action without range";
    EXPECT_TRUE(osc.updateBinding(binding::OSC(QStringLiteral("/z")), 2, count));
    EXPECT_EQ(called, 2);
    EXPECT_EQ(osc.actionInput(2)->binding().address, "/z");

    // Dropped with its ressource, the action is free again.
    const RessourceID id = osc.actionInput(2)->ressourceId();
    ressources.removeRessource(id);
    EXPECT_EQ(osc.actionInput(2), nullptr);
    EXPECT_TRUE(osc.addBinding(binding::OSC(QStringLiteral("/x")), 2, int(ActionValueType::Bool), nullptr, count));
}

// Every bindAction call reports to done exactly once, also when nothing gets bound. Three failures
// are tried on action 3, and each must leave the map without an entry.
TEST_F(ProtocolManagerTest, BindActionAlwaysCompletes)
{
    test::MessageCapture log;
    Outcome out;
    bind(binding::OSC(QStringLiteral("/odd")), 3, ActionValueType(7), nullptr, out);
    EXPECT_EQ(out.done, (std::vector<bool>{false})) << "no input for that value type";
    EXPECT_EQ(OSCManager::instance().actionInput(3), nullptr);

    // The render side refuses the input (it has no ressource manager).
    ProtocolManagerBase::setRessourceAdder(
        [](Ressource* r, std::function<void(RessourceID)> added) {
            delete r;
            added(RessourceID());
        },
        this);
    bind(binding::OSC(QStringLiteral("/lost")), 3, ActionValueType::Toggle, nullptr, out);
    EXPECT_EQ(out.done, (std::vector<bool>{false, false}));
    EXPECT_TRUE(out.created.empty());
    EXPECT_EQ(OSCManager::instance().actionInput(3), nullptr) << "the refused input left the map";

    // With no adder installed the bind fails at once instead of waiting for an answer.
    ProtocolManagerBase::resetRessourceAdder(this);
    bind(binding::OSC(QStringLiteral("/none")), 3, ActionValueType::Toggle, nullptr, out);
    EXPECT_EQ(out.done, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(OSCManager::instance().actionInput(3), nullptr);
}

// Each key has a count, not a flag: two starts need two stops. The count stops at zero; if the
// extra stop took it to -1, the next start would only bring it back to 0 and the key would look
// idle.
TEST_F(ProtocolManagerTest, ReceivingKeysAreCounted)
{
    ArtnetManager& artnet = ArtnetManager::instance();
    artnet.setReceiving(QStringLiteral("7"), true);
    artnet.setReceiving(QStringLiteral("7"), true);
    artnet.setReceiving(QStringLiteral("7"), false);
    EXPECT_TRUE(artnet.isReceiving(QStringLiteral("7"))) << "one message still in flight";
    artnet.setReceiving(QStringLiteral("7"), false);
    EXPECT_FALSE(artnet.isReceiving(QStringLiteral("7")));
    artnet.setReceiving(QStringLiteral("7"), false);
    EXPECT_TRUE(artnet.receivingKeys().isEmpty()) << "a release too many leaves nothing behind";
}
