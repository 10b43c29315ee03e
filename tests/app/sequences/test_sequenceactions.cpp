// A sequence's Play and Edit actions: their names, what they do and the
// feedback they send to controllers.
#include "app/sequences/sequenceactions.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencesgrid.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

using namespace OV2;
using Action = SharedConstants::SequenceAction;

namespace {

struct Recorder
{
    // grid null: the sequence is in no grid.
    SequenceActions::Services services(const SequencesGrid* grid)
    {
        SequenceActions::Services s;
        s.gridName = [grid](SceneID) { return grid ? grid->name() : QString(); };
        s.setEditedSequence = [this](SceneID id) { calls.push_back(QStringLiteral("edit %1").arg(id.value())); };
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

TEST(SequenceActions, NamesFollowTheGridAndTheSequence)
{
    SequenceBackend seq(SceneID(4));
    seq.setName(QStringLiteral("Intro"));
    SequencesGrid grid(SequencesGridID(1), QSize(2, 2));
    grid.setName(QStringLiteral("Main"));
    Recorder r;
    auto interface = SequenceActions::createInterface(&seq, &grid, r.services(&grid));
    EXPECT_EQ(interface->action(Action::Play)->name(), "Sequencer / Main / Intro / Play");
    EXPECT_EQ(interface->action(Action::Edit)->name(), "Sequencer / Main / Intro / Edit");

    QSignalSpy renamed(interface->action(Action::Play), &AssignableAction::nameChanged);
    seq.setName(QStringLiteral("Verse"));
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toString(), "Sequencer / Main / Verse / Play");
    grid.setName(QStringLiteral("Stage"));
    ASSERT_EQ(renamed.count(), 2);
    EXPECT_EQ(renamed.at(1).at(0).toString(), "Sequencer / Stage / Verse / Play");

    auto lonely = SequenceActions::createInterface(&seq, nullptr, r.services(nullptr));
    EXPECT_EQ(lonely->action(Action::Edit)->name(), "Sequencer / Unknown Grid / Unknown Sequence / Edit");
}

TEST(SequenceActions, PlayEditsAndDisplaysEditOnlyEditsAndAGoneSequenceDoesNothing)
{
    auto seq = std::make_unique<SequenceBackend>(SceneID(9));
    Recorder r;
    SequencesGrid grid(SequencesGridID(1), QSize(1, 1));
    auto interface = SequenceActions::createInterface(seq.get(), nullptr, r.services(&grid));
    interface->action(Action::Play)->trigger(0.0f); // the value plays no part
    interface->action(Action::Edit)->trigger(1.0f);
    EXPECT_EQ(r.calls, (QStringList {"edit 9", "display 9 4/1", "edit 9"}));
    seq.reset();
    interface->action(Action::Play)->trigger(1.0f);
    EXPECT_EQ(r.calls.size(), 3);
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
    const Case cases[] = {
        {true, true, "#707070", 96, 96},  {true, false, "#707070", 109, 1}, {false, true, "#707070", 127, 127},
        {false, false, "#FF6600", 60, 1}, {false, false, "#7031a1", 81, 1}, {false, false, "#123456", 127, 1},
        {false, false, "#111111", 1, 1},
    };
    SequenceBackend seq(SceneID(2));
    seq.setName(QStringLiteral("S"));
    Recorder r;
    SequencesGrid grid(SequencesGridID(1), QSize(1, 1));
    grid.setName(QStringLiteral("G"));
    auto interface = SequenceActions::createInterface(&seq, nullptr, r.services(&grid));
    for (const Case& c : cases) {
        r.leds.clear();
        SequenceActions::updateFeedback(*interface, c.displayed, c.edited, QColor(c.color), r.services(&grid));
        EXPECT_EQ(r.leds, (std::vector<int> {c.play, c.edit})) << c.displayed << c.edited << c.color;
    }
    SequenceActions::sendActionFeedback(*interface, Action::Edit, 1.0f, r.services(&grid));
    ASSERT_EQ(r.osc.size(), 1u);
    EXPECT_EQ(r.osc[0].first, "Sequencer / G / S / Edit");
    EXPECT_EQ(r.osc[0].second, 1.0f);
}
