// The connections manager with a real GL manager, on a render thread and
// single-threaded: commands of learnable widgets go to the render side when
// first bound, come back on disconnectAll, and actions get one client per
// input.

#include "app/Binding/connectionsmanager.h"
#include "src/ressource/assignableaction.h"
#include "src/ressource/keyboardfloatressource.h"
#include "src/ressource/ressourceclient.h"

#include "support/glmanagerfixture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace OV2;

namespace {

class ConnectionsManagerTest : public test::GLManagerTest
{
protected:
    void SetUp() override
    {
        GLManagerTest::SetUp();
        GLManager* gl = manager.get();
        connections = std::make_unique<ConnectionsManager>([gl] { return gl; }, [] { return false; });
    }
    void TearDown() override
    {
        connections.reset();
        GLManagerTest::TearDown();
    }
    // A learnable command's input and client, as a widget registers them.
    struct Command
    {
        KeyboardFloatRessource* input = new KeyboardFloatRessource();
        RessourceClient* client = new RessourceClient(RessourceClient::Float, [](const AnyValue&) {});
    };
    // Binds the command as a first learn click does; the new connection's id.
    RessourceID connect(const ConnectionsManager::ConnectionRequest& request)
    {
        std::optional<RessourceID> id;
        request([&id](OwnedRessourceConnection& c) { id = c.ressourceId; });
        EXPECT_TRUE(test::spinUntil([&] { return id.has_value(); }));
        return id.value_or(RessourceID());
    }

    std::unique_ptr<ConnectionsManager> connections;
};

} // namespace

TEST_P(ConnectionsManagerTest, ACommandGoesToTheRenderSideWhenFirstBoundAndComesBack)
{
    Command a, b, c;
    std::vector<RessourceID> connected;
    const auto onConnected = [&connected](RessourceID id) { connected.push_back(id); };
    const auto ra = connections->registerCommand(a.input, a.client, QStringLiteral("Master / Opacity / Value"), onConnected);
    connections->registerCommand(b.input, b.client, QStringLiteral("Master / Speed"), onConnected);
    const auto rc = connections->registerCommand(c.input, c.client, QStringLiteral("Master / Hue"), onConnected);
    EXPECT_TRUE(connections->isNotYetConnected(a.input));

    const RessourceID id = connect(ra);
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(connected, (std::vector<RessourceID>{id}));
    EXPECT_FALSE(connections->isNotYetConnected(a.input));
    EXPECT_TRUE(manager->hasRessource(id));
    EXPECT_FALSE(a.client->ressources().empty()) << "registered on its ressource";
    connect(rc);

    // Every connection goes back to the GUI side, then done once.
    std::vector<RessourceID> each;
    int done = 0;
    connections->disconnectAll([&each](RessourceID r) { each.push_back(r); }, [&done] { ++done; });
    ASSERT_TRUE(test::spinUntil([&] { return done == 1; }));
    EXPECT_EQ(each.size(), 2u);
    EXPECT_EQ(connections->connectionCount(), 0u);
    EXPECT_TRUE(connections->isNotYetConnected(a.input));
    EXPECT_TRUE(connections->isNotYetConnected(c.input));
    EXPECT_FALSE(manager->hasRessource(id));

    int none = 0;
    connections->disconnectAll([](RessourceID) { ADD_FAILURE() << "nothing is connected"; }, [&none] { ++none; });
    EXPECT_EQ(none, 1) << "at once";
}

TEST_P(ConnectionsManagerTest, NamesStayUniqueAndFaultsAreReported)
{
    test::MessageCapture log;
    Command first, second;
    connections->registerCommand(first.input, first.client, QStringLiteral("X"), {});
    connections->registerCommand(second.input, second.client, QStringLiteral("X"), {});
    EXPECT_TRUE(log.contains("Command \"X\"is already registered"));
    EXPECT_TRUE(connections->isNotYetConnected(second.input)) << "the second still waits on the GUI side";

    // A client bound already gives a request that does nothing.
    Command bound;
    bound.input->addClient(bound.client);
    const auto request = connections->registerCommand(bound.input, bound.client, QStringLiteral("Y"), {});
    EXPECT_TRUE(log.contains("Client already has a bound ressource !"));
    bool called = false;
    request([&called](OwnedRessourceConnection&) { called = true; });
    EXPECT_FALSE(test::spinUntil([&] { return called; }, 200));
    bound.input->removeClient(bound.client);
    delete bound.client;

    int done = 0;
    connections->restoreConnection(QStringLiteral("Nobody"), {}, [&done] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(log.contains("has not been found in list, thus connection cannot be restored"));

    // Renamed onto a taken name: refused with a log line, both keep theirs.
    Command z;
    connections->registerCommand(z.input, z.client, QStringLiteral("Z"), {});
    EXPECT_FALSE(connections->updateCommand(QStringLiteral("Z"), QStringLiteral("X")));
    EXPECT_TRUE(log.contains("Command \"Z\" cannot be renamed \"X\": that name is taken"));
    std::vector<QString> removed;
    connections->deleteResource(first.input, [&removed](const QString& n) { removed.push_back(n); });
    connections->deleteResource(z.input, [&removed](const QString& n) { removed.push_back(n); });
    EXPECT_EQ(removed, (std::vector<QString>{"X", "Z"})) << "each input keeps its own name";
    // A free name is taken.
    Command w;
    connections->registerCommand(w.input, w.client, QStringLiteral("W"), {});
    EXPECT_TRUE(connections->updateCommand(QStringLiteral("W"), QStringLiteral("V")));
    removed.clear();
    connections->deleteResource(w.input, [&removed](const QString& n) { removed.push_back(n); });
    EXPECT_EQ(removed, (std::vector<QString>{"V"}));
    connections->deleteResource(bound.input, {});
    delete bound.input;
    connections->deleteResource(second.input, {});
}

// Commands go in any order, some renamed first: each going input names its
// own entry, frees that name for a new command and leaves every other one
// taken.
TEST_P(ConnectionsManagerTest, AGoingInputFreesItsOwnNameAndNoOther)
{
    const QString names[] = {"A", "B", "C", "D", "E"};
    const struct
    {
        std::vector<int> order;
        int renamed; // -1: none
    } cases[] = {{{0, 1, 2, 3, 4}, -1}, {{4, 3, 2, 1, 0}, 2}, {{2, 0, 4, 1, 3}, 0}, {{1, 3, 0, 4, 2}, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order.front() * 10 + c.renamed);
        std::vector<Command> commands(5);
        std::vector<QString> current(std::begin(names), std::end(names));
        for (size_t i = 0; i < commands.size(); ++i)
            connections->registerCommand(commands[i].input, commands[i].client, current[i], {});
        if (c.renamed >= 0) {
            const QString to = current[size_t(c.renamed)] + QStringLiteral(" renamed");
            ASSERT_TRUE(connections->updateCommand(current[size_t(c.renamed)], to));
            current[size_t(c.renamed)] = to;
        }
        std::vector<bool> gone(commands.size(), false);
        for (const int index : c.order) {
            std::vector<QString> removed;
            connections->deleteResource(commands[size_t(index)].input,
                                        [&removed](const QString& n) { removed.push_back(n); });
            EXPECT_EQ(removed, (std::vector<QString>{current[size_t(index)]}));
            gone[size_t(index)] = true;
            // The freed name is free; the others are still taken.
            for (size_t i = 0; i < commands.size(); ++i) {
                test::MessageCapture log;
                Command probe;
                connections->registerCommand(probe.input, probe.client, current[i], {});
                EXPECT_EQ(log.contains(QStringLiteral("Command \"%1\"is already registered").arg(current[i])), !gone[i])
                    << current[i].toStdString();
                if (gone[i]) {
                    std::vector<QString> probeRemoved;
                    connections->deleteResource(probe.input,
                                                [&probeRemoved](const QString& n) { probeRemoved.push_back(n); });
                    EXPECT_EQ(probeRemoved, (std::vector<QString>{current[i]}));
                }
                // Refused a name, the probe still waits on the GUI side: the
                // manager frees it.
            }
        }
    }
}

TEST_P(ConnectionsManagerTest, AnActionGetsOneClientPerInputAndLosesItOnRemoval)
{
    std::vector<float> values;
    FloatAssignableAction action([&values](SceneID, int, float v) { values.push_back(v); }, [] { return QString("A"); },
                                 std::make_unique<RangedSettings>(0.0f, 10.0f, 0), {});
    action.setId(5);
    auto* input = new KeyboardFloatRessource();
    std::optional<RessourceID> id;
    manager->addRessource([&id](RessourceID r) { id = r; }, input, true);
    ASSERT_TRUE(test::spinUntil([&] { return id.has_value(); }));

    const auto pending = connections->connectAction(input, &action, 5);
    ASSERT_TRUE(bool(pending));
    EXPECT_FALSE(bool(connections->connectAction(input, &action, 5))) << "connected already";
    EXPECT_EQ(connections->actionConnectionCount(), 1u);
    connections->registerPending(pending);
    manager->post([input] { input->onMessage(0); }, true);
    ASSERT_TRUE(test::spinUntil([&] { return !values.empty(); }));
    EXPECT_FLOAT_EQ(values.front(), 10.0f) << "a key press on 0..10";
    EXPECT_TRUE(connections->bindingOfAction(&action).key.has_value());

    // A forgotten action is never called again, even while its client stays.
    connections->forgetAction(&action);
    manager->post([input] { input->onMessage(0); }, true);
    manager->post([] {}, true);
    EXPECT_EQ(values.size(), 1u);

    connections->removeConnection(5, &action, [](Ressource* r) { return dynamic_cast<KeyboardInput*>(r) != nullptr; });
    EXPECT_EQ(connections->actionConnectionCount(), 0u);
    EXPECT_TRUE(test::spinUntil([&] { return !manager->hasRessource(*id); })) << "the input is removed";
    EXPECT_TRUE(connections->ressourcesOfAction(5).empty());
    EXPECT_FALSE(connections->bindingOfAction(&action).key.has_value());
}

TEST_P(ConnectionsManagerTest, AGoneActionsConnectionIsNotTakenForANewActionAtItsAddress)
{
    std::vector<float> values;
    FloatAssignableAction action([&values](SceneID, int, float v) { values.push_back(v); }, [] { return QString("A"); },
                                 std::make_unique<RangedSettings>(0.0f, 10.0f, 0), {});
    auto* input = new KeyboardFloatRessource();
    std::optional<RessourceID> id;
    manager->addRessource([&id](RessourceID r) { id = r; }, input, true);
    ASSERT_TRUE(test::spinUntil([&] { return id.has_value(); }));
    const auto first = connections->connectAction(input, &action, 5);
    ASSERT_TRUE(bool(first));
    connections->registerPending(first);
    // The action goes; its record stays, as when its render side went
    // before the removal could reach it.
    connections->forgetAction(&action);

    // A new action where the gone one was, bound to an input of that id.
    const auto second = connections->connectAction(input, &action, 6);
    ASSERT_TRUE(bool(second)) << "taken for the gone action's connection";
    connections->registerPending(second);
    manager->post([input] { input->onMessage(0); }, true);
    ASSERT_TRUE(test::spinUntil([&] { return !values.empty(); }));
    manager->post([] {}, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(values.size(), 1u) << "the gone action's client stays silent";

    connections->removeConnection(6, &action, [](Ressource* r) { return dynamic_cast<KeyboardInput*>(r) != nullptr; });
    EXPECT_TRUE(test::spinUntil([&] { return !manager->hasRessource(*id); }));
}

INSTANTIATE_TEST_SUITE_P(Threads, ConnectionsManagerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "RenderThread";
                         });
