// The edited sequence as the network carries it (the receiver on another
// thread, refused arguments, the order of the change signals) and the
// sequencer's bindable actions.

#include "app/Groups/support_groupfixture.h"

#include "app/sharedconstants.h"
#include "src/ressource/assignableaction.h"

#include <thread>

using namespace OV2;
using namespace OV2::test;

namespace {

class SequencerActions : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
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
            QObject::connect(&m, &SequenceManager::editedSequenceAboutToChange, &context,
                             [this] { names.push_back("aboutToChange"); });
            QObject::connect(&m, &SequenceManager::sequenceUnedited, &context, [this](SceneID id) {
                names.push_back("unedited");
                unedited = id;
            });
            QObject::connect(&m, &SequenceManager::editedSequenceChanged, &context,
                             [this] { names.push_back("changed"); });
            QObject::connect(&m, &SequenceManager::currentGroupChanged, &context,
                             [this] { names.push_back("currentGroup"); });
        }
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
        Recorder r(*sequences);
        sequences->setEditedSequence(otherId);
        MessageCapture capture;
        sequences->setEditedSequence(SceneID(4242));
        EXPECT_TRUE(capture.contains(QStringLiteral("Trying to set current sequence from invalid SceneID !")));
        EXPECT_TRUE(r.names.empty());
        EXPECT_EQ(sequences->editedSequence(), other);
    }
    // From nothing edited, nobody is unedited.
    sequences->setEditedSequence(SceneID());
    Recorder r(*sequences);
    sequences->setEditedSequence(sceneId);
    EXPECT_EQ(r.names, (std::vector<std::string> {"aboutToChange", "changed", "currentGroup"}));
}

TEST_F(SequencerActions, ADistributedChoiceAppliesWhenItComesBackFromTheNetworkThread)
{
    std::vector<netsync::Args> sent;
    auto receive = sequences->editedSequenceReceiver();
    sequences->setEditedSequenceDistributor([&](const netsync::Args& args) {
        sent.push_back(args);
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
    QCoreApplication::processEvents();
    EXPECT_EQ(sequences->editedSequence(), sequence);
    receive({netsync::Value(std::uint32_t(otherId.value()))});
    EXPECT_EQ(sequences->editedSequence(), other);
}

TEST_F(SequencerActions, ReeditingRunsTheChangeSignalsAgain)
{
    Recorder r(*sequences);
    sequences->reeditSequence(sceneId);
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

    // Any value blacks out.
    for (float value : {0.0f, 1.0f}) {
        QSignalSpy display(sequences.get(), &SequenceManager::displayRequested);
        interface->action(int(Action::Blackout))->trigger(value);
        ASSERT_EQ(display.count(), 1);
        EXPECT_EQ(display.at(0).at(0).value<SequenceBackend*>(), nullptr);
    }

    // With one grid it stays edited; with three the tabs go round.
    SequencesGrid* first = sequences->editedSequencesGrid();
    ASSERT_NE(first, nullptr);
    interface->action(int(Action::NextTab))->trigger(1.0f);
    EXPECT_EQ(sequences->editedSequencesGrid(), first);
    const SequencesGridID second = sequences->addNewSequencesGrid();
    const SequencesGridID third = sequences->addNewSequencesGrid();
    sequences->setEditedSequencesGrid(first->id());
    interface->action(int(Action::PreviousTab))->trigger(1.0f);
    EXPECT_EQ(sequences->editedSequencesGrid()->id(), third);
    interface->action(int(Action::PreviousTab))->trigger(1.0f);
    EXPECT_EQ(sequences->editedSequencesGrid()->id(), second);
    interface->action(int(Action::NextTab))->trigger(1.0f);
    EXPECT_EQ(sequences->editedSequencesGrid()->id(), third);
}

} // namespace
