// The edited sequence as the network carries it (the receiver on another
// thread, refused arguments, the order of the change signals) and the
// sequencer's bindable actions.

#include "app/Groups/support_groupfixture.h"

#include "app/sequences/abletonlink.h"
#include "app/sequences/netsynchronizer.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sharedconstants.h"
#include "src/ressource/assignableaction.h"
#include "support_netsessions.h"

#include <thread>

using namespace OV2;
using namespace OV2::test;

namespace {

// Switches the edited sequence of one SequenceManager in several ways, then triggers its bindable
// actions, checking which signals come, in what order and when the change takes effect. The
// fixture puts a second sequence beside the one from GroupFixture, so a test has somewhere to
// switch to. A choice is either made directly through setEditedSequence, or leaves through a
// distributor as network arguments and returns through the receiver. A distributor may refer to
// locals of a test, so TearDown takes it away before the base fixture is torn down.
class SequencerActions : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        // The last argument makes post wait for the call to finish: otherId is written inside it
        // and read on the next line.
        gl->post([&] { otherId = gl->sceneManager()->addScene(SceneID()); }, true);
        other = sequences->addSequence(otherId);
        ASSERT_NE(other, nullptr);
        other->setInitialized(true);
    }
    void TearDown() override
    {
        sequences->setEditedSequenceDistributor({});
        GroupFixture::TearDown();
    }
    // The change signals in the order they came.
    struct Recorder
    {
        explicit Recorder(SequenceManager& m)
        {
            // The connections are direct as long as the manager signals on the Recorder's own
            // thread, so names holds the real order of emission.
            QObject::connect(&m, &SequenceManager::editedSequenceAboutToChange, &context,
                             [this] { names.push_back("aboutToChange"); });
            // This signal carries the id of the sequence being left, not of the one coming in.
            QObject::connect(&m, &SequenceManager::sequenceUnedited, &context, [this](SceneID id) {
                names.push_back("unedited");
                unedited = id;
            });
            QObject::connect(&m, &SequenceManager::editedSequenceChanged, &context,
                             [this] { names.push_back("changed"); });
            QObject::connect(&m, &SequenceManager::currentGroupChanged, &context,
                             [this] { names.push_back("currentGroup"); });
        }
        // The receiver of all four connections. When it dies with the Recorder, Qt drops them, so
        // a later signal can't reach a lambda whose "this" is gone.
        QObject context;
        std::vector<std::string> names;
        SceneID unedited;
    };
    SceneID otherId;
    SequenceBackend* other = nullptr;
};

TEST_F(SequencerActions, SwitchingEmitsInOrderAndTheSameOrAnUnknownIdNothing)
{
    {
        Recorder r(*sequences);
        sequences->setEditedSequence(otherId);
        EXPECT_EQ(r.names, (std::vector<std::string> {"aboutToChange", "unedited", "changed", "currentGroup"}));
        EXPECT_EQ(r.unedited, sceneId);
        EXPECT_EQ(sequences->editedSequence(), other);
    }
    {
        // One recorder covers both calls below, so the single check for empty names holds for the
        // repeated id and for the unknown one.
        Recorder r(*sequences);
        sequences->setEditedSequence(otherId);
        // The capture starts after the repeated id, so the message can only come from the unknown
        // one.
        MessageCapture capture;
        sequences->setEditedSequence(SceneID(4242));
        EXPECT_TRUE(capture.contains(QStringLiteral("Trying to set current sequence from invalid SceneID !")));
        EXPECT_TRUE(r.names.empty());
        EXPECT_EQ(sequences->editedSequence(), other);
    }
    // From nothing edited, nobody is unedited.
    sequences->setEditedSequence(SceneID());
    // Made after the edited sequence was cleared, so the signals of the clearing are not in the
    // list.
    Recorder r(*sequences);
    sequences->setEditedSequence(sceneId);
    EXPECT_EQ(r.names, (std::vector<std::string> {"aboutToChange", "changed", "currentGroup"}));
}

TEST_F(SequencerActions, ADistributedChoiceAppliesWhenItComesBackFromTheNetworkThread)
{
    std::vector<netsync::Args> sent;
    auto receive = sequences->editedSequenceReceiver();
    // Stands in for the network: it notes what would be sent and hands the same arguments to the
    // receiver from another thread.
    sequences->setEditedSequenceDistributor([&](const netsync::Args& args) {
        sent.push_back(args);
        // The thread is joined before the distributor returns, so the receiver has run to its end
        // by the checks below. That the old sequence is still edited there shows the change is
        // queued for the GUI thread, not made on the calling one.
        std::thread network([receive, args] { receive(args); });
        network.join();
    });
    sequences->setEditedSequence(otherId);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 1u);
    EXPECT_EQ(std::get<std::uint32_t>(sent[0][0]), otherId.value());
    // It changes once the call has come back to the GUI thread.
    EXPECT_EQ(sequences->editedSequence(), sequence);
    ASSERT_TRUE(spinUntil([&] { return sequences->editedSequence() == other; }));
}

TEST_F(SequencerActions, ReceivedArgumentsOfAnotherTypeChangeNothing)
{
    auto receive = sequences->editedSequenceReceiver();
    // The first row has no argument at all; the others hold the right number in the wrong type
    // (float, signed 32-bit, ULong). None is converted, though the id itself is valid.
    const std::vector<netsync::Args> refused = {
        {},
        {netsync::Value(float(otherId.value()))},
        {netsync::Value(std::int32_t(otherId.value()))},
        {netsync::Value(netsync::ULong {otherId.value()})},
    };
    for (const netsync::Args& args : refused) {
        MessageCapture capture;
        receive(args);
        EXPECT_TRUE(capture.contains(QStringLiteral("32-bit unsigned scene identifier")));
    }
    // Runs whatever a refused call might have queued; without this, a change that was merely late
    // would pass for a refusal.
    QCoreApplication::processEvents();
    EXPECT_EQ(sequences->editedSequence(), sequence);
    // The same id in the expected type is taken. Called on the GUI thread it applies before the
    // call returns, with no event loop in between.
    receive({netsync::Value(std::uint32_t(otherId.value()))});
    EXPECT_EQ(sequences->editedSequence(), other);
}

// Once the synchroniser is up the manager registers "/setEditedSequence"
// itself: while the session is off a choice is made here at once; while it
// is on the choice goes to every computer, this one included, and is made
// here when it comes back. A second registration replaces the first.
TEST_F(SequencerActions, TheChoiceTravelsThroughTheSessionOnceTheSynchroniserIsUp)
{
    netsync::Config config;
    // Port 0 lets the system pick a free port, so parallel runs don't collide; the real number is
    // read back with boundPort.
    config.port = 0;
    config.instanceId = QStringLiteral("A");
    NetSynchronizer sync(config);
    // This enables the synchroniser under the session, whose port is needed below. The session
    // itself stays off until setSynchronizationEnabled further down.
    sync.session().synchronizer().setEnabled(true);
    NetSessions others({QStringLiteral("B")});
    // Both computers get the same list, each with its own address in it: that is how a choice
    // returns to the one that sent it.
    QList<netsync::Destination> all;
    for (NetSession* s : {&sync.session(), &others[0]})
        all.append({QHostAddress(QHostAddress::LocalHost), s->synchronizer().boundPort()});
    for (NetSession* s : {&sync.session(), &others[0]}) {
        netsync::Config c = s->synchronizer().config();
        // Replaces the 0 by the port already bound. With 0 left in, a new bind could end on
        // another port than the one the destinations name.
        c.port = s->synchronizer().boundPort();
        c.destinations = all;
        s->setConfig(c);
    }
    // Starts at 0 and is atomic, as the handler that writes it need not run on the test's thread.
    std::atomic<std::uint32_t> arrivedAtB {0};
    auto atB = others[0].registerDistributedFunction(QStringLiteral("/setEditedSequence"), false,
                                                     [&](const NetSession::Args& args) {
                                                         if (const auto* id = std::get_if<std::uint32_t>(&args.at(0)))
                                                             arrivedAtB = *id;
                                                     });
    // The slot is called by its name; invokeMethod returns false if there is no such slot or it
    // can't be called.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(QMetaObject::invokeMethod(sequences.get(), "onNetSynchronizerInitialized"));

    sequences->setEditedSequence(otherId);
    EXPECT_EQ(sequences->editedSequence(), other) << "off: made at once";
    EXPECT_EQ(arrivedAtB.load(), 0u);

    sync.setSynchronizationEnabled(true);
    others[0].setSynchronizationEnabled(true);
    // Both sides must count two computers before the choice is made, or it could leave while B is
    // not yet part of the session.
    ASSERT_TRUE(spinUntil([&] {
        return sync.numberOfComputersInSession() == 2 && others[0].numberOfComputersInSession() == 2;
    }));
    // The step before left the other sequence edited, so going back to the first is a real change
    // and not a repeated id.
    sequences->setEditedSequence(sceneId);
    ASSERT_TRUE(spinUntil([&] { return sequences->editedSequence() == sequence; }));
    EXPECT_TRUE(spinUntil([&] { return arrivedAtB.load() == sceneId.value(); }));
    sync.setSynchronizationEnabled(false);
    others[0].setSynchronizationEnabled(false);
}

TEST_F(SequencerActions, ReeditingRunsTheChangeSignalsAgain)
{
    Recorder r(*sequences);
    sequences->reeditSequence(sceneId);
    // Editing the same id through setEditedSequence emits nothing, while this runs the whole
    // change. No sequence is left, so "unedited" is missing.
    EXPECT_EQ(r.names, (std::vector<std::string> {"aboutToChange", "changed", "currentGroup"}));
    EXPECT_EQ(sequences->editedSequence(), sequence);
}

TEST_F(SequencerActions, TheFiveActionsAreNamedAndRunTheirWork)
{
    using Action = SharedConstants::SequenceManagerAction;
    AssignableInterfaceBase* interface = sequences->assignableInterface();
    ASSERT_NE(interface, nullptr);
    const std::vector<std::pair<Action, QString>> names = {
        {Action::Blackout, QStringLiteral("Sequencer / Blackout")},
        {Action::PreviousTab, QStringLiteral("Sequencer / Tabs / Select Previous")},
        {Action::NextTab, QStringLiteral("Sequencer / Tabs / Select Next")},
        {Action::SelectGroupAbove, QStringLiteral("SelectedSeq / Groups / Select Above")},
        {Action::SelectGroupBelow, QStringLiteral("SelectedSeq / Groups / Select Below")},
    };
    for (const auto& [id, name] : names) {
        ASSERT_NE(interface->action(int(id)), nullptr);
        EXPECT_EQ(interface->action(int(id))->name(), name);
    }

    // Any value blacks out, on the GUI thread at once.
    {
        // Link, engine and displayer are declared in order of dependence: each is destroyed before
        // the ones it was given.
        AbletonLink link {120.0};
        SequenceDisplayerPrivate engine(&link);
        SequenceDisplayer displayer(&engine, &link);
        for (float value : {0.0f, 1.0f}) {
            // Shown again in each round, so that the trigger with 0.0 and the one with 1.0 both
            // have something to take away.
            engine.setDisplayedSequence(sequence);
            ASSERT_EQ(displayer.displayedSequence(), sequence);
            interface->action(int(Action::Blackout))->trigger(value);
            EXPECT_EQ(displayer.displayedSequence(), nullptr) << value;
        }
    }

    // With one grid it stays edited; with three the tabs go round.
    SequencesGrid* first = sequences->editedSequencesGrid();
    ASSERT_NE(first, nullptr);
    interface->action(int(Action::NextTab))->trigger(1.0f);
    EXPECT_EQ(sequences->editedSequencesGrid(), first);
    const SequencesGridID second = sequences->addNewSequencesGrid();
    const SequencesGridID third = sequences->addNewSequencesGrid();
    // Sets the starting point by hand, so the steps below don't depend on which grid is edited
    // after adding two.
    sequences->setEditedSequencesGrid(first->id());
    // The order is first, second, third. Going back from the first wraps to the third, back again
    // gives the second, and forward returns to the third.
    interface->action(int(Action::PreviousTab))->trigger(1.0f);
    EXPECT_EQ(sequences->editedSequencesGrid()->id(), third);
    interface->action(int(Action::PreviousTab))->trigger(1.0f);
    EXPECT_EQ(sequences->editedSequencesGrid()->id(), second);
    interface->action(int(Action::NextTab))->trigger(1.0f);
    EXPECT_EQ(sequences->editedSequencesGrid()->id(), third);
}

} // namespace
