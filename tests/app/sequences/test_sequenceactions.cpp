// A sequence's Play and Edit actions: their names, what they do and the
// feedback they send to controllers.
#include "app/sequences/abletonlink.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequenceactions.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesgrid.h"
#include "support/testsupport.h"
#include "support_feedback.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>

#include <map>
#include <vector>

using namespace OV2;
using Action = SharedConstants::SequenceAction;

namespace {

// Services that write down what an action asks for instead of doing it. The functions hold a
// pointer to the recorder, and to the grid when there is one, so both must outlive the interfaces
// made with them.
struct Recorder
{
    // grid null: the sequence is in no grid.
    SequenceActions::Services services(const SequencesGrid* grid)
    {
        SequenceActions::Services s;
        // The grid's name is read at each call, not copied when the services are made, so a later
        // rename is seen.
        s.gridName = [grid](SceneID) { return grid ? grid->name() : QString(); };
        s.setEditedSequence = [this](SceneID id) { calls.push_back(QStringLiteral("edit %1").arg(id.value())); };
        // The call is kept as text with its quantum as a fraction: four beats for sequence 9
        // become "display 9 4/1".
        s.displayQuantized = [this](SequenceBackend* seq, Beats b) {
            calls.push_back(QStringLiteral("display %1 %2/%3").arg(seq->id().value()).arg(b.numerator).arg(b.denominator));
        };
        s.sendLed = [this](int, int value) { leds.push_back(value); };
        s.sendOsc = [this](int, const QString& name, float value) { osc.push_back({name, value}); };
        return s;
    }
    QStringList calls;
    std::vector<int> leds;
    std::vector<std::pair<QString, float>> osc;
};

} // namespace

// The names follow the grid and the sequence. A controller's feedback reads
// them on the render thread: there they are the ones the GUI thread last
// read, and neither the sequence nor the grids are looked at (the GUI
// thread changes them meanwhile).
TEST(SequenceActions, NamesFollowTheGridAndTheSequence)
{
    SequenceBackend seq(SceneID(4));
    seq.assignName(QStringLiteral("Intro"));
    SequencesGrid grid(SequencesGridID(1), QSize(2, 2));
    grid.setName(QStringLiteral("Main"));
    Recorder r;
    std::atomic<int> lookupsElsewhere {0};
    SequenceActions::Services services = r.services(&grid);
    // The wrapper below calls this copy. If it called services.gridName, it would be calling
    // itself without end.
    const SequenceActions::Services plain = services;
    services.gridName = [plain, &lookupsElsewhere](SceneID id) {
        // Only lookups outside the application's own thread are counted. The counter is atomic
        // because those would come from another thread.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++lookupsElsewhere;
        return plain.gridName(id);
    };
    auto interface = SequenceActions::createInterface(&seq, &grid, services);
    AssignableAction* play = interface->action(Action::Play);
    auto readElsewhere = [play] {
        QString name;
        // The thread is joined before the name is returned, so the local string needs no lock.
        std::thread([&] { name = play->name(); }).join();
        return name;
    };
    // The other thread reads first, before any call to name() here, so the name must have been
    // stored when the interface was made.
    EXPECT_EQ(readElsewhere(), "Sequencer / Main / Intro / Play") << "as made";
    EXPECT_EQ(play->name(), "Sequencer / Main / Intro / Play");
    EXPECT_EQ(interface->action(Action::Edit)->name(), "Sequencer / Main / Intro / Edit");

    QSignalSpy renamed(play, &AssignableAction::nameChanged);
    seq.assignName(QStringLiteral("Verse"));
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toString(), "Sequencer / Main / Verse / Play");
    EXPECT_EQ(readElsewhere(), "Sequencer / Main / Verse / Play") << "after the sequence's rename";
    grid.setName(QStringLiteral("Stage"));
    // The spy counts from the start of the test, so the grid's rename is the second signal and its
    // name sits at index 1. Each rename must announce exactly once.
    ASSERT_EQ(renamed.count(), 2);
    EXPECT_EQ(renamed.at(1).at(0).toString(), "Sequencer / Stage / Verse / Play");
    EXPECT_EQ(readElsewhere(), "Sequencer / Stage / Verse / Play") << "after the grid's rename";
    EXPECT_EQ(lookupsElsewhere.load(), 0);

    // Without a grid the sequence's name is not used either: it is "Verse" by now, yet the action
    // says "Unknown Sequence".
    auto lonely = SequenceActions::createInterface(&seq, nullptr, r.services(nullptr));
    EXPECT_EQ(lonely->action(Action::Edit)->name(), "Sequencer / Unknown Grid / Unknown Sequence / Edit");
}

TEST(SequenceActions, PlayEditsAndDisplaysEditOnlyEditsAndAGoneSequenceDoesNothing)
{
    // The sequence is held by pointer so that it can be destroyed while its interface lives on.
    auto seq = std::make_unique<SequenceBackend>(SceneID(9));
    Recorder r;
    SequencesGrid grid(SequencesGridID(1), QSize(1, 1));
    auto interface = SequenceActions::createInterface(seq.get(), nullptr, r.services(&grid));
    interface->action(Action::Play)->trigger(0.0f); // the value plays no part
    interface->action(Action::Edit)->trigger(1.0f);
    // Play edits first and displays second, and the order of the list checks that. Edit adds only
    // the last entry.
    EXPECT_EQ(r.calls, (QStringList {"edit 9", "display 9 4/1", "edit 9"}));
    seq.reset();
    interface->action(Action::Play)->trigger(1.0f);
    // The count stays at three, so the trigger after the sequence's end asked for nothing.
    EXPECT_EQ(r.calls.size(), 3);
    // With the sequence gone the part before the action is empty, which leaves the separator at
    // the start.
    EXPECT_EQ(interface->action(Action::Play)->name(), " / Play");
}

TEST(SequenceActions, LedFeedbackByStateAndColour)
{
    struct Case
    {
        bool displayed, edited;
        const char* color;
        int play, edit;
    };
    // The first three rows share one colour, so the state decides: displayed and edited, only
    // displayed, only edited. In the last four neither holds; the colour then picks Play's value
    // and Edit stays at 1.
    const Case cases[] = {
        {true, true, "#707070", 96, 96},  {true, false, "#707070", 109, 1}, {false, true, "#707070", 127, 127},
        {false, false, "#FF6600", 60, 1}, {false, false, "#7031a1", 81, 1}, {false, false, "#123456", 127, 1},
        {false, false, "#111111", 1, 1},
    };
    SequenceBackend seq(SceneID(2));
    seq.assignName(QStringLiteral("S"));
    Recorder r;
    SequencesGrid grid(SequencesGridID(1), QSize(1, 1));
    grid.setName(QStringLiteral("G"));
    auto interface = SequenceActions::createInterface(&seq, nullptr, r.services(&grid));
    for (const Case& c : cases) {
        // Cleared for each row, so the comparison also proves that an update sends exactly two
        // values, Play's and then Edit's.
        r.leds.clear();
        SequenceActions::updateFeedback(*interface, c.displayed, c.edited, QColor(c.color), r.services(&grid));
        EXPECT_EQ(r.leds, (std::vector<int> {c.play, c.edit})) << c.displayed << c.edited << c.color;
    }
    SequenceActions::sendActionFeedback(*interface, Action::Edit, 1.0f, r.services(&grid));
    // The OSC list was not cleared after the loop, so a size of one also shows that updateFeedback
    // sent no OSC message.
    ASSERT_EQ(r.osc.size(), 1u);
    EXPECT_EQ(r.osc[0].first, "Sequencer / G / S / Edit");
    EXPECT_EQ(r.osc[0].second, 1.0f);
}

namespace {

// A sequence owned by the manager, shown by the displayer, its feedback
// recorded; its actions reach the real manager and displayer.
class SequenceFeedback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt must know the type before a signal that carries it can be queued or recorded by a
        // spy.
        qRegisterMetaType<SceneID>();
        manager = std::make_unique<SequenceManager>();
        // The engine comes before the displayer, which is given a pointer to it; both are given
        // the link.
        engine = std::make_unique<SequenceDisplayerPrivate>(&link);
        displayer = std::make_unique<SequenceDisplayer>(engine.get(), &link);
        for (SceneID id : {SceneID(31), SceneID(32)}) {
            SequenceBackend* seq = manager->addSequence(id);
            ASSERT_NE(seq, nullptr);
            seq->assignName(QStringLiteral("S%1").arg(id.value()));
            // Starting from the default services leaves editing and displaying real. Only the
            // grid's name and the two outputs are replaced.
            SequenceActions::Services s = SequenceActions::defaultServices();
            s.gridName = [](SceneID) { return QStringLiteral("G"); };
            s.sendLed = [this, seq](int, int value) { leds[seq].push_back(value); };
            s.sendOsc = [this](int, const QString& name, float value) { osc.push_back({name, value}); };
            // The services are set before the interface is made, and the sequence keeps them for
            // any interface made later.
            seq->setActionServices(s);
            seq->createAssignableInterface(SequencesGridID());
        }
        a = manager->sequence(SceneID(31));
        b = manager->sequence(SceneID(32));
    }
    void TearDown() override
    {
        // The display is emptied while the sequences still exist. The displayer then goes before
        // the engine it points to, and the manager, which owns the sequences, goes last.
        engine->setDisplayedSequence(nullptr);
        displayer.reset();
        engine.reset();
        manager.reset();
    }
    // A refresh sends Play's value and then Edit's, so the last two belong to the latest refresh.
    // A sequence with fewer than two values gets them back as they are.
    std::vector<int> lastLeds(SequenceBackend* seq)
    {
        const std::vector<int>& all = leds[seq];
        return all.size() < 2 ? all : std::vector<int>(all.end() - 2, all.end());
    }

    AbletonLink link {120.0};
    std::unique_ptr<SequenceManager> manager;
    std::unique_ptr<SequenceDisplayerPrivate> engine;
    std::unique_ptr<SequenceDisplayer> displayer;
    SequenceBackend* a = nullptr;
    SequenceBackend* b = nullptr;
    std::map<SequenceBackend*, std::vector<int>> leds;
    std::vector<std::pair<QString, float>> osc;
};

} // namespace

TEST_F(SequenceFeedback, DisplayedAndEditedChangesReachTheLedsAndOsc)
{
    QSignalSpy edited(a, &SequenceBackend::editedChanged);
    QSignalSpy displayed(a, &SequenceBackend::displayedChanged);
    manager->setEditedSequence(a->id());
    EXPECT_TRUE(a->isEdited());
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(lastLeds(a), (std::vector<int> {127, 127}));
    // Nothing about the second sequence changed, so its values can only come from a refresh that
    // goes to all of them.
    EXPECT_EQ(lastLeds(b), (std::vector<int> {2, 1})) << "every sequence refreshes its LEDs";

    engine->setDisplayedSequence(a);
    EXPECT_TRUE(a->isDisplayed());
    EXPECT_EQ(displayed.count(), 1);
    EXPECT_EQ(lastLeds(a), (std::vector<int> {96, 96}));

    // Cleared so that the list below holds just what this one switch sends.
    osc.clear();
    manager->setEditedSequence(b->id());
    // The first sequence signals again because it stops being edited: once for the gain, once for
    // the loss.
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(lastLeds(a), (std::vector<int> {109, 1}));
    EXPECT_EQ(lastLeds(b), (std::vector<int> {127, 127}));
    // The sequence that loses the edit reports 0 before the new one reports 1.
    EXPECT_EQ(osc, (std::vector<std::pair<QString, float>> {{"Sequencer / G / S31 / Edit", 0.0f},
                                                            {"Sequencer / G / S32 / Edit", 1.0f}}));

    // The list is cleared before the colour change and compared whole at the end. Its single Play
    // entry shows that a new colour refreshes the LEDs but sends no OSC.
    osc.clear();
    a->setColor(QColor("#FF6600"));
    EXPECT_EQ(lastLeds(a), (std::vector<int> {109, 1})) << "a colour change refreshes, displayed wins";
    engine->setDisplayedSequence(nullptr);
    EXPECT_EQ(displayed.count(), 2);
    EXPECT_FALSE(a->isDisplayed());
    // With neither state left the colour set above decides: #FF6600 gives 60 for Play, as in the
    // table of the LED test.
    EXPECT_EQ(lastLeds(a), (std::vector<int> {60, 1}));
    EXPECT_EQ(osc, (std::vector<std::pair<QString, float>> {{"Sequencer / G / S31 / Play", 0.0f}}));
}

TEST_F(SequenceFeedback, PlayActionEditsAndDisplaysADraftIsOnlyEdited)
{
    auto* interface = static_cast<SequenceActions::Interface*>(b->assignableInterface());
    ASSERT_NE(interface, nullptr);
    interface->action(Action::Play)->trigger(1.0f);
    EXPECT_EQ(manager->editedSequence(), b);
    // The edit is in effect at once, but the display may follow later, so it is waited for.
    EXPECT_TRUE(test::spinUntil([&] { return displayer->displayedSequence() == b; }));

    a->markAsDraft(true);
    a->setAsEditedAndDisplayed();
    EXPECT_EQ(manager->editedSequence(), a);
    // Pending events are run first, so that a display request still queued would show up in the
    // next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(displayer->displayedSequence(), b) << "the displayer ignores drafts";

    // A new interface replaces the old one and is announced.
    QSignalSpy replaced(a, &SequenceBackend::assignableInterfaceChanged);
    // The grid id is empty here, yet the name below has the grid "G": it comes from the services
    // set in SetUp.
    a->createAssignableInterface(SequencesGridID());
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(static_cast<SequenceActions::Interface*>(a->assignableInterface())->action(Action::Edit)->name(),
              "Sequencer / G / S31 / Edit");
}

TEST_F(SequenceFeedback, BlackoutFeedbackIsOneWhileNothingIsDisplayed)
{
    using ManagerAction = SharedConstants::SequenceManagerAction;
    // The recorder has to exist before the manager follows the displayer, since the first of the
    // three values is sent by then.
    test::FeedbackRecorder recorder;
    const int command = manager->assignableInterface()->commandId(int(ManagerAction::Blackout));
    ASSERT_GE(command, 0);
    manager->followDisplayer(displayer.get());
    engine->setDisplayedSequence(a);
    engine->setDisplayedSequence(nullptr);
    // The wait ends at three values or more, and the exact comparison after it catches a surplus
    // one. They are 1 with nothing displayed, 0 while the sequence shows, and 1 again after it.
    EXPECT_TRUE(test::spinUntil([&] { return recorder.valuesFor(command).size() >= 3; }));
    EXPECT_EQ(recorder.valuesFor(command), (std::vector<float> {1.0f, 0.0f, 1.0f}));

    // Any value of the action stops the display.
    for (float value : {0.0f, 1.0f}) {
        engine->setDisplayedSequence(a);
        // Without this check the wait below could succeed simply because nothing had been
        // displayed in this round.
        ASSERT_EQ(displayer->displayedSequence(), a);
        manager->assignableInterface()->action(int(ManagerAction::Blackout))->trigger(value);
        EXPECT_TRUE(test::spinUntil([&] { return displayer->displayedSequence() == nullptr; })) << value;
    }
}

// The edited sequence and the displayed one compared, nothing counting as a
// sequence of its own.
TEST_F(SequenceFeedback, EditedSequenceIsTheDisplayedOneOrBothAreNone)
{
    struct Case
    {
        const char* name;
        SequenceBackend* edited;
        SequenceBackend* displayed;
        bool same;
    };
    const Case cases[] = {
        {"both the same", a, a, true},
        {"another displayed", a, b, false},
        {"nothing displayed", a, nullptr, false},
        {"nothing edited", nullptr, b, false},
        {"neither", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        // A default SceneID stands for no edited sequence. Each round sets both sides, so no row
        // depends on the one before.
        manager->setEditedSequence(c.edited ? c.edited->id() : SceneID());
        engine->setDisplayedSequence(c.displayed);
        ASSERT_EQ(manager->editedSequence(), c.edited) << c.name;
        EXPECT_EQ(manager->isEditedSequenceSameThanDisplayed(), c.same) << c.name;
    }
}

// A sequence marked as a draft stops being displayed before the mark; one
// that is not displayed leaves the display alone.
TEST_F(SequenceFeedback, MarkingTheDisplayedSequenceAsDraftStopsTheDisplay)
{
    for (SequenceBackend* seq : {a, b})
        seq->setInitialized(true);
    engine->setDisplayedSequence(a);
    manager->markSequenceAsDraft(b->id(), true, false);
    EXPECT_TRUE(b->isMarkedAsDraft());
    EXPECT_EQ(displayer->displayedSequence(), a);

    // The state is noted at the moment of the signal, because the order of the two steps can no
    // longer be seen once the call has returned.
    std::vector<std::pair<SequenceBackend*, bool>> seenAtMark;
    // Declared after the vector, so it is destroyed first and its connection ends while the vector
    // the function writes to still exists.
    QObject context;
    QObject::connect(a, &SequenceBackend::markedAsDraftChanged, &context,
                     [&] { seenAtMark.emplace_back(displayer->displayedSequence(), a->isMarkedAsDraft()); });
    manager->markSequenceAsDraft(a->id(), true, false);
    EXPECT_EQ(displayer->displayedSequence(), nullptr);
    // One entry means one signal, and null beside true means that the display was already empty
    // when the mark was announced. Had the display stopped afterwards, the entry would hold the
    // sequence itself.
    EXPECT_EQ(seenAtMark, (std::vector<std::pair<SequenceBackend*, bool>> {{nullptr, true}}));
    // Taking the mark away displays nothing by itself.
    manager->markSequenceAsDraft(a->id(), false, false);
    EXPECT_FALSE(a->isMarkedAsDraft());
    EXPECT_EQ(displayer->displayedSequence(), nullptr);
}
