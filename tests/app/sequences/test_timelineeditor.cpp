// The timeline panel's cue edits on the undo stack, over a timeline on its
// real Asio Thread: adding a cue, moving it, each of its settings and
// removing it are one step each, undone and redone exactly, the cue keeping
// its identifier; a removed jump target comes back with the jumps to it;
// edits that change nothing are no step. The sound file chosen or taken
// away is one step too, and marks the project modified. The panel's cue model keeps the
// cues of a window of time as rows and changes only the rows that must.

#include "app/Actions/undoredostack.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/timelineaudioplayer.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelinecuemodel.h"
#include "app/sequences/timelineeditor.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

// A cue as the test compares it: every field the record keeps.
bool sameCue(const TimelineCueBlueprint& a, const TimelineCueBlueprint& b)
{
    // Eight fields are compared one by one. A field added to the blueprint must be added here as
    // well, or an undo that loses it would still pass.
    return a.id == b.id && a.timestamp == b.timestamp && a.name == b.name && a.color == b.color
        && a.actionType == b.actionType && a.triggerType == b.triggerType
        && a.playedSequenceId == b.playedSequenceId && a.jumpedCueId == b.jumpedCueId;
}

// Gives the cue lists as text for a failed comparison. The two-string arg call fills %3 and %4 in
// one pass, so a "%4" inside a cue's name is not taken for the colour's place.
std::string describe(const std::vector<TimelineCueBlueprint>& cues)
{
    std::string out;
    for (const TimelineCueBlueprint& c : cues)
        out += QStringLiteral("[%1 %2ms \"%3\" %4 a%5 t%6 p%7 j%8] ")
                   .arg(c.id.value())
                   .arg(c.timestamp)
                   .arg(c.name, c.color.name())
                   .arg(int(c.actionType))
                   .arg(int(c.triggerType))
                   .arg(c.playedSequenceId.value())
                   .arg(c.jumpedCueId.value())
                   .toStdString();
    return out;
}

// Each test gets its own stack, engine, timeline and editor. A test edits through the editor,
// counts steps on the stack at once, and reads the result back through cues() or sync(), which
// first wait for the timeline's thread.
class TimelineEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The editor comes last because it is handed the finished timeline, and the timeline is
        // built on the engine. The stack is not passed to the editor, yet the editor's steps are
        // counted on it, so it has to exist before the first edit.
        stack = std::make_unique<UndoRedoStack>();
        engine = std::make_unique<SequenceDisplayerPrivate>();
        // A sound file of any content loads as 5 s of sound.
        timeline = std::make_unique<TimelineBackend>(engine.get(), std::make_unique<NullTimelineAudioPlayer>(5000));
        TimelineBackend::Services services;
        // Only the sequences 7 and 8 exist here. Their different names and colours let a test tell
        // which one a cue took its name or colour from.
        services.hasSequence = [](SceneID id) { return id.value() == 7 || id.value() == 8; };
        services.sequenceName = [](SceneID id) { return QStringLiteral("Seq%1").arg(id.value()); };
        services.sequenceColor = [](SceneID id) { return id.value() == 7 ? QColor(Qt::red) : QColor(Qt::blue); };
        timeline->setServices(services);
        editor = std::make_unique<TimelineEditor>();
        editor->setTimeline(timeline.get());
    }
    void TearDown() override
    {
        // The editor goes before the timeline it points to, and the timeline before its engine.
        // Between them the timeline is stopped and waited for, so that the stop has run before
        // anything it uses is destroyed.
        editor.reset();
        stack.reset();
        timeline->stop();
        sync();
        timeline.reset();
        engine.reset();
    }
    // What was queued on the Asio Thread has run and its signals are in.
    void sync()
    {
        // Atomic because the idle callback may set it on another thread while this one polls it.
        std::atomic<bool> done {false};
        timeline->whenIdle([&] { done = true; });
        ASSERT_TRUE(test::spinUntil([&] { return done.load(); }));
        // Signals sent across threads wait in this thread's event queue. Without this call the
        // model and the editor could still show the state from before the edit.
        QCoreApplication::processEvents();
    }
    std::vector<TimelineCueBlueprint> cues()
    {
        // Waits first, then copies each cue into a record. The copies stay valid for later
        // comparison even after the timeline changes or deletes the cue they came from.
        sync();
        std::vector<TimelineCueBlueprint> out;
        for (const TimelineCue* c : timeline->cuesInOrder())
            out.push_back(c->toBlueprint());
        return out;
    }
    TimelineCueID onlyCue()
    {
        const std::vector<TimelineCueBlueprint> all = cues();
        // A null identifier stands for no cue as well as for several, so callers check it before
        // they use it.
        return all.size() == 1 ? all.front().id : TimelineCueID();
    }
    // The editor's target argument is a QVariant: a scene identifier for a cue that plays a
    // sequence, a cue identifier for one that jumps.
    static QVariant scene(quint32 id) { return QVariant::fromValue(SceneID(id)); }
    static QVariant cueRef(TimelineCueID id) { return QVariant::fromValue(id); }
    void expectCues(const std::vector<TimelineCueBlueprint>& wanted, const std::string& when)
    {
        const std::vector<TimelineCueBlueprint> now = cues();
        // The sizes are compared first, so the loop never reads past the shorter list. One failure
        // then prints both lists whole instead of one message per field.
        bool same = now.size() == wanted.size();
        for (std::size_t i = 0; same && i < now.size(); ++i)
            same = sameCue(now[i], wanted[i]);
        EXPECT_TRUE(same) << when << "\n  now:    " << describe(now) << "\n  wanted: " << describe(wanted);
    }

    std::unique_ptr<UndoRedoStack> stack;
    std::unique_ptr<SequenceDisplayerPrivate> engine;
    std::unique_ptr<TimelineBackend> timeline;
    std::unique_ptr<TimelineEditor> editor;
};

} // namespace

TEST_F(TimelineEditing, EachCueEditIsOneStepUndoneAndRedoneExactlyUnderTheSameIdentifier)
{
    // Each step, and the cues after it.
    const struct
    {
        const char* name;
        // Gets the identifier of the cue under test. The first step ignores it, since its cue does
        // not exist yet.
        std::function<void(TimelineCueID)> edit;
    } steps[] = {
        {"add a play cue", [&](TimelineCueID) { editor->addCue(TimelineCue::PlaySequence, 1000, scene(7)); }},
        {"move it", [&](TimelineCueID id) { editor->moveCue(id, 2500); }},
        {"rename it", [&](TimelineCueID id) { editor->renameCue(id, QStringLiteral("Intro")); }},
        {"make it manual", [&](TimelineCueID id) { editor->setCueTriggerType(id, TimelineCue::Manual); }},
        {"play another sequence", [&](TimelineCueID id) { editor->setCuePlayedSequence(id, scene(8)); }},
        {"make it a pause", [&](TimelineCueID id) { editor->setCueActionType(id, TimelineCue::Pause); }},
        {"remove it", [&](TimelineCueID id) { editor->removeCue(id); }},
    };
    std::vector<std::vector<TimelineCueBlueprint>> after;
    TimelineCueID id;
    for (const auto& step : steps) {
        // The count is checked right after the edit, with no wait: the step must be on the stack
        // when the editor's call returns. Only the cues themselves are waited for, in cues().
        const std::size_t done = stack->doneCount();
        step.edit(id);
        EXPECT_EQ(stack->doneCount(), done + 1) << step.name;
        after.push_back(cues());
        // Filled once, after the cue is added. The later steps all name this identifier, so they
        // work only while the cue keeps it.
        if (id.isNull())
            id = onlyCue();
    }
    // Guards the indexing below, which reads after[0] to after[6].
    ASSERT_FALSE(id.isNull());
    ASSERT_EQ(after.size(), 7u);
    // What each step made of the cue.
    const TimelineCueBlueprint& added = after[0].at(0);
    // Both come from the services of the fixture: sequence 7 is called "Seq7" and is red.
    EXPECT_EQ(added.name, QStringLiteral("Play Seq7"));
    EXPECT_EQ(added.color, QColor(Qt::red));
    EXPECT_EQ(added.timestamp, 1000);
    EXPECT_EQ(after[1].at(0).timestamp, 2500);
    EXPECT_EQ(after[2].at(0).name, QStringLiteral("Intro"));
    EXPECT_EQ(after[3].at(0).triggerType, TimelineCue::Manual);
    // A name of its own stays; the colour it had from its sequence follows.
    EXPECT_EQ(after[4].at(0).playedSequenceId, SceneID(8));
    EXPECT_EQ(after[4].at(0).name, QStringLiteral("Intro"));
    EXPECT_EQ(after[4].at(0).color, QColor(Qt::blue));
    EXPECT_EQ(after[5].at(0).actionType, TimelineCue::Pause);
    // The pause drops the reference to sequence 8, so undoing this step has to bring back the
    // sequence along with the action type.
    EXPECT_TRUE(after[5].at(0).playedSequenceId.isNull());
    EXPECT_TRUE(after[6].empty());

    // Back, one step at a time, then forward again, the same cue each time.
    for (int i = 6; i >= 0; --i) {
        // Undoing step i must give the cues as step i - 1 left them: for i = 6, the removal, that
        // is after[5], the pause cue. Undoing step 0 leaves no cue.
        stack->undoLastDoneAction();
        expectCues(i > 0 ? after[std::size_t(i - 1)] : std::vector<TimelineCueBlueprint>(),
                   std::string("undo of ") + steps[i].name);
    }
    for (int i = 0; i < 7; ++i) {
        // Redoing the first step has to make the cue under its old identifier, because the steps
        // redone after it refer to that one.
        stack->redoLastUndoneAction();
        expectCues(after[std::size_t(i)], std::string("redo of ") + steps[i].name);
    }
}

TEST_F(TimelineEditing, AnUndoneRemovalBringsBackTheJumpsToTheCue)
{
    editor->addCue(TimelineCue::None, 1000, QVariant());
    const TimelineCueID target = onlyCue();
    ASSERT_FALSE(target.isNull());
    editor->addCue(TimelineCue::JumpToCue, 3000, cueRef(target));
    const std::vector<TimelineCueBlueprint> before = cues();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[1].name, QStringLiteral("Jump to Marker"));
    EXPECT_EQ(before[1].jumpedCueId, target);

    editor->removeCue(target);
    // The jump cue outlives its target but becomes a plain cue with no action and no reference.
    // One removal therefore changes two cues.
    std::vector<TimelineCueBlueprint> removed = cues();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].actionType, TimelineCue::None);
    EXPECT_TRUE(removed[0].jumpedCueId.isNull());

    // A single undo must restore both. The jump matches its old record only if the target returns
    // under the identifier it had.
    stack->undoLastDoneAction();
    expectCues(before, "the removal undone");
    stack->redoLastUndoneAction();
    expectCues(removed, "the removal redone");
}

TEST_F(TimelineEditing, ALengthThatCutsCuesIsOneStepThatUndoesTheCut)
{
    editor->addCue(TimelineCue::PlaySequence, 1000, scene(7));
    editor->addCue(TimelineCue::PlaySequence, 8000, scene(8));
    const std::vector<TimelineCueBlueprint> before = cues();
    ASSERT_EQ(before.size(), 2u);
    // Read, not assumed: the undo below must return to whatever length a new timeline has.
    const qint64 length = timeline->timelineDuration();
    const std::size_t done = stack->doneCount();

    editor->setDuration(5000);
    EXPECT_EQ(stack->doneCount(), done + 1);
    // Reading the cues waits for the timeline's thread, so the length checked next is the new one.
    // The checks after undo and redo keep the same order.
    const std::vector<TimelineCueBlueprint> cut = cues();
    EXPECT_EQ(timeline->timelineDuration(), 5000);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].timestamp, 5000) << "the cue past the end moves to it";

    stack->undoLastDoneAction();
    expectCues(before, "the length undone");
    EXPECT_EQ(timeline->timelineDuration(), length);
    stack->redoLastUndoneAction();
    expectCues(cut, "the length redone");
    EXPECT_EQ(timeline->timelineDuration(), 5000);

    editor->setDuration(5000);
    editor->setDuration(0);
    EXPECT_EQ(stack->doneCount(), done + 1) << "the same length, or none, is no step";
}

TEST_F(TimelineEditing, AnEditThatChangesNothingIsNoStep)
{
    editor->addCue(TimelineCue::PlaySequence, 1000, scene(7));
    const TimelineCueID id = onlyCue();
    ASSERT_FALSE(id.isNull());
    const std::size_t done = stack->doneCount();
    // Each call repeats a value the cue already has, gives a blank name, or names an identifier
    // that no cue here has.
    editor->moveCue(id, 1000);
    editor->renameCue(id, QStringLiteral("Play Seq7"));
    editor->renameCue(id, QStringLiteral("   "));
    editor->setCueActionType(id, TimelineCue::PlaySequence);
    editor->setCuePlayedSequence(id, scene(7));
    editor->setCueTriggerType(id, TimelineCue::Instant);
    editor->moveCue(TimelineCueID(id.value() + 50), 10);
    editor->removeCue(TimelineCueID(id.value() + 50));
    EXPECT_EQ(stack->doneCount(), done);
    // A move past the end goes to the end.
    editor->moveCue(id, 10 * 60 * 60 * 1000);
    // The move asked for 36,000,000 ms, ten hours; the cue must land on the timeline's own end.
    EXPECT_EQ(cues().at(0).timestamp, timeline->timelineDuration());
}

TEST_F(TimelineEditing, TheCueModelChangesOnlyTheRowsOfCuesThatComeOrGo)
{
    // Added on the timeline directly, not through the editor; this test looks at rows, not at undo
    // steps.
    for (int t : {0, 1000, 2000, 3000, 4000})
        timeline->addEmptyCueAtTimestamp(t);
    sync();
    TimelineCueModel& model = *editor->cues();
    EXPECT_EQ(model.rowCount(), 5) << "every cue at first";
    model.setWindow(1500, 3500);
    ASSERT_EQ(model.rowCount(), 2);
    const auto rowTimes = [&] {
        std::vector<qint64> times;
        for (int i = 0; i < model.rowCount(); ++i)
            times.push_back(model.cueAt(i)->timestamp());
        return times;
    };
    EXPECT_EQ(rowTimes(), (std::vector<qint64>{2000, 3000}));
    // The spies start after the window is set, so the rows that setWindow took away are not
    // counted.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // A move inside the window changes no row.
    TimelineCue* moved = model.cueAt(0);
    editor->moveCue(moved->id(), 2500);
    sync();
    EXPECT_EQ(model.rowCount(), 2);
    // The same object in the same row: the cue's time changed from 2000 to 2500 without its row
    // being replaced.
    EXPECT_EQ(model.cueAt(0), moved);
    EXPECT_EQ(inserted.count() + removed.count(), 0);

    // A cue that leaves takes its row, one that comes adds one at the end.
    editor->moveCue(model.cueAt(1)->id(), 4500);
    sync();
    EXPECT_EQ(rowTimes(), (std::vector<qint64>{2500}));
    editor->addCue(TimelineCue::Pause, 3200, QVariant());
    sync();
    EXPECT_EQ(rowTimes(), (std::vector<qint64>{2500, 3200}));
    // Totals since the spies began: the cue moved to 4500 left the window of 1500 to 3500, and the
    // new one at 3200 entered it.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);

    // A removed cue leaves its row while it still exists.
    bool aliveWhenLeaving = false;
    // A QPointer turns null when its object is deleted, so it can be asked about the cue after the
    // removal, when the plain pointer could dangle.
    const QPointer<TimelineCue> leaving(moved);
    // This signal comes before the row is taken out, so cueAt can still be asked for the leaving
    // cue.
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, &model,
                     [&](const QModelIndex&, int first) { aliveWhenLeaving = model.cueAt(first) == leaving.data() && leaving; });
    editor->removeCue(moved->id());
    sync();
    EXPECT_TRUE(aliveWhenLeaving);
    EXPECT_EQ(rowTimes(), (std::vector<qint64>{3200}));
    EXPECT_TRUE(test::spinUntil([&] { return leaving.isNull(); })) << "the cue is deleted afterwards";
    EXPECT_EQ(reset.count(), 0) << "the model is never rebuilt";
}

// The sound file chosen and taken away from the panel: each is one step that
// marks the project modified; undo puts back the file and the length it had.
TEST_F(TimelineEditing, ChoosingOrRemovingTheSoundIsOneStepThatMarksTheProjectModified)
{
    int marks = 0;
    SequenceManager::setModifiedNotifier([&] { ++marks; });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first.wav"));
    const QString second = dir.filePath(QStringLiteral("second.wav"));
    test::writeAll(first, QByteArray("RIFF"));
    test::writeAll(second, QByteArray("RIFF"));
    // A length other than the 5000 ms a sound loads with, so the change a sound makes shows. It is
    // set before the steps are counted and is not one of them.
    editor->setDuration(1000);
    sync();
    const std::size_t before = stack->doneCount();
    using State = std::pair<QString, qint64>;
    const auto state = [&] {
        sync();
        return State(timeline->audioFilePath(), timeline->timelineDuration());
    };

    struct Step
    {
        const char* what;
        std::function<void()> edit;
        State after;
    };
    const std::vector<Step> steps = {
        {"the first sound chosen", [&] { editor->setAudioFile(QUrl::fromLocalFile(first)); }, {first, 5000}},
        {"another one", [&] { editor->setAudioFile(QUrl::fromLocalFile(second)); }, {second, 5000}},
        {"the sound taken away", [&] { editor->removeAudioFile(); }, {QString(), 5000}},
    };
    // Starts with the state before any sound, so states[i] is what steps[i] began from and what
    // undoing it must restore.
    std::vector<State> states{state()};
    for (const Step& step : steps) {
        const int marked = marks;
        step.edit();
        EXPECT_EQ(state(), step.after) << step.what;
        // The new state is not in the list yet, so its size is the number of steps so far: 1 for
        // the first sound, 2 for the second. After the push the check below takes one off for the
        // same count.
        EXPECT_EQ(stack->doneCount(), before + states.size()) << step.what;
        // More than one notice per edit is accepted; none is not.
        EXPECT_GT(marks, marked) << step.what;
        states.push_back(step.after);
        // The same edit again changes nothing: no step.
        step.edit();
        EXPECT_EQ(state(), step.after) << step.what << " again";
        EXPECT_EQ(stack->doneCount(), before + states.size() - 1) << step.what << " again";
    }

    // Counts from 3 down to 1 and indexes with i - 1, as an unsigned index cannot go below zero to
    // end the loop.
    for (std::size_t i = steps.size(); i > 0; --i) {
        const int marked = marks;
        stack->undoLastDoneAction();
        EXPECT_EQ(state(), states[i - 1]) << "undoing " << steps[i - 1].what;
        EXPECT_GT(marks, marked) << "undoing " << steps[i - 1].what;
    }
    EXPECT_EQ(state(), State(QString(), 1000)) << "the length from before the first sound";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        stack->redoLastUndoneAction();
        EXPECT_EQ(state(), steps[i].after) << "redoing " << steps[i].what;
    }
    // The notifier is static and holds a reference to the local counter, so it is taken away
    // before the counter goes out of scope.
    SequenceManager::setModifiedNotifier({});
}
