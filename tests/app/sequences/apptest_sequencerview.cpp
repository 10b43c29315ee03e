// The sequencer view in the main window's bottom dock, driven with real
// clicks: a "+" adds a sequence in its cell, a click edits a sequence, the
// play button and a double click show one (its flag and the output follow),
// the cell menu duplicates, copies, pastes, renames and deletes through the
// manager's undoable operations; the header folds the dock to its least
// height and taps the tempo. Its Timeline tab: "+ Cue" adds at the
// playhead, a click on the strip moves the playhead without touching
// playback while a click on a cue plays from it, next and previous go to
// the cues, a cue dragged or deleted
// is one undo step, the settings edit the selected cue, the sound file is
// chosen (one undo step) and placed, the view follows the playhead, and OSC moves what the
// panel shows.

#include "app/layers/support_layersfixture.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/taptempo.h"
#include "app/sequences/timelinebackend.h"
#include "src/core/glmanager.h"
#include "src/ressource/oscmanager.h"
#include "support/quickitems.h"
#include "support_audiosignals.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <set>

namespace OV2::test {
namespace {

SequenceManager& manager() { return *SequenceManager::instance(); }

class SequencerViewTest : public StartedMainWindowTest
{
protected:
    void SetUp() override
    {
        StartedMainWindowTest::SetUp();
        window->resize(1400, 1000);
        // A click gives the view the keyboard only in the active window.
        window->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == window.get(); }));
        ASSERT_TRUE(spinUntil([&] {
            view = window->findChild<QQuickWidget*>(QStringLiteral("sequencerWidget"));
            return view && view->rootObject();
        }));
        ASSERT_TRUE(spinUntil([&] { return view->isVisible() && view->height() > root()->implicitHeight(); }))
            << "shown " << view->isVisible() << ", " << view->height() << " px high";
    }

    QQuickItem* root() const { return view->rootObject(); }
    QQuickItem* item(const QString& name) const { return findItem(view->quickWindow()->contentItem(), name); }
    QQuickItem* cell(int column, int row) const
    {
        return item(QStringLiteral("cell_%1_%2").arg(column).arg(row));
    }
    QQuickItem* inCell(int column, int row, const char* name) const
    {
        return findItem(cell(column, row), QString::fromLatin1(name));
    }
    QPoint centre(const QQuickItem& target) const
    {
        return target.mapToScene(QPointF(target.width() / 2, target.height() / 2)).toPoint();
    }
    // Clicks the item once it is shown: once the view has drawn it, as a
    // person sees it. The view lays its items out as it draws, so an item
    // just made visible stands where its row puts it only after the next
    // frame (the main window's drawing can wait for one of the outputs').
    void click(const std::function<QQuickItem*()>& find, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem* target = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            target = find();
            return target && target->isVisible() && target->width() > 0;
        }));
        QSignalSpy drawn(view->quickWindow(), &QQuickWindow::afterRendering);
        view->quickWindow()->update();
        ASSERT_TRUE(spinUntil([&] { return drawn.count() > 0; }));
        target = find();
        ASSERT_TRUE(target && target->isVisible());
        QTest::mouseClick(view, button, Qt::NoModifier, centre(*target));
    }
    // The cell menu's entry, chosen after a right click on the cell.
    void choose(int column, int row, const char* entry)
    {
        click([&] { return cell(column, row); }, Qt::RightButton);
        QObject* menu = root()->findChild<QObject*>(QStringLiteral("cellMenu"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(spinUntil([&] { return menu->property("opened").toBool(); }));
        click([&] { return item(QString::fromLatin1(entry)); });
        ASSERT_TRUE(spinUntil([&] { return !menu->property("visible").toBool(); }));
    }
    static SceneID sequenceAt(int column, int row)
    {
        SequenceBackend* held = nullptr;
        manager().editedSequencesGrid()->applyOnSequenceAt(QPoint(column, row),
                                                           [&](SequenceBackend& s) { held = &s; });
        return held ? held->id() : SceneID();
    }
    static SceneID displayed()
    {
        const SequenceBackend* shown = SequenceDisplayer::instance()->displayedSequence();
        return shown ? shown->id() : SceneID();
    }
    bool outputShows(SceneID id) const
    {
        const SequenceBackend* shown = window->playbackEngine()->displayedSequence();
        return shown && shown->id() == id;
    }
    static bool idle() { return !undo().isWaiting(); }
    static std::set<SceneID> ids()
    {
        const std::vector<SceneID> all = manager().sequenceIds();
        return {all.begin(), all.end()};
    }

    QQuickWidget* view = nullptr;
};

TEST_F(SequencerViewTest, TheDockFoldsToTheHeadersHeightAndOpensAgain)
{
    const int least = int(root()->implicitHeight());
    ASSERT_GT(least, 0);
    EXPECT_EQ(view->minimumHeight(), least);
    auto* dock = qobject_cast<QDockWidget*>(view->parentWidget());
    ASSERT_NE(dock, nullptr);
    const int open = view->height();

    click([&] { return item(QStringLiteral("minimizeButton")); });
    EXPECT_TRUE(spinUntil([&] { return view->height() == least && view->maximumHeight() == least; }));
    EXPECT_FALSE(item(QStringLiteral("sequencerCells"))->isVisible());

    click([&] { return item(QStringLiteral("minimizeButton")); });
    EXPECT_TRUE(spinUntil([&] { return view->maximumHeight() == QWIDGETSIZE_MAX && view->height() == open; }));
    EXPECT_EQ(view->minimumHeight(), least);
    EXPECT_TRUE(item(QStringLiteral("sequencerCells"))->isVisible());
}

TEST_F(SequencerViewTest, CellsAddEditShowDuplicateAndDeleteSequences)
{
    const SceneID first = edited().id();
    ASSERT_EQ(sequenceAt(0, 0), first);
    ASSERT_TRUE(spinUntil([&] { return displayed() == first && outputShows(first); }));

    // The empty cell's "+": a new sequence there, edited, in one undo step.
    std::size_t done = undo().doneCount();
    click([&] { return inCell(1, 0, "addButton"); });
    ASSERT_TRUE(spinUntil([&] { return idle() && manager().sequenceIds().size() == 2 && !sequenceAt(1, 0).isNull(); }));
    const SceneID added = sequenceAt(1, 0);
    EXPECT_NE(added, first);
    EXPECT_TRUE(spinUntil([&] { return edited().id() == added && cell(1, 0)->property("edited").toBool(); }));
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_TRUE(spinUntil([&] { return inCell(1, 0, "nameLabel") && inCell(1, 0, "nameLabel")->isVisible(); }));
    EXPECT_EQ(inCell(1, 0, "nameLabel")->property("text").toString(), manager().sequence(added)->name());

    // A click edits, and leaves the output alone.
    click([&] { return inCell(0, 0, "nameLabel"); });
    EXPECT_TRUE(spinUntil([&] { return edited().id() == first && cell(0, 0)->property("edited").toBool(); }));
    EXPECT_FALSE(cell(1, 0)->property("edited").toBool());
    EXPECT_EQ(displayed(), first);

    // The play button shows the other one: its flag, its lit button and the
    // output follow; the edited sequence stays.
    click([&] { return inCell(1, 0, "playButton"); });
    EXPECT_TRUE(spinUntil([&] {
        return displayed() == added && outputShows(added) && cell(1, 0)->property("displayed").toBool() &&
               inCell(1, 0, "playButton")->property("lit").toBool();
    }));
    EXPECT_FALSE(cell(0, 0)->property("displayed").toBool());
    EXPECT_EQ(edited().id(), first);

    // A double click edits and shows: press, release, the second press as
    // a double click, release, as a widget receives them.
    const QPoint name = centre(*inCell(0, 0, "nameLabel"));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, name);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, name);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, name);
    EXPECT_TRUE(spinUntil([&] { return displayed() == first && outputShows(first) && edited().id() == first; }));

    // Duplicate from the menu: a third sequence, in the cell to the right.
    choose(1, 0, "duplicateItem");
    ASSERT_TRUE(spinUntil([&] { return idle() && manager().sequenceIds().size() == 3; }));
    std::set<SceneID> now = ids();
    now.erase(first);
    now.erase(added);
    ASSERT_EQ(now.size(), 1u);
    const SceneID copy = *now.begin();
    const std::optional<SequenceManager::Cell> at = manager().cellOfSequence(copy);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->grid, manager().editedSequencesGrid()->id());
    EXPECT_EQ(at->coordinates, QPoint(2, 0));
    EXPECT_TRUE(spinUntil([&] { return inCell(2, 0, "nameLabel") && inCell(2, 0, "nameLabel")->isVisible(); }));

    // Delete it from its own cell's menu, then undo: back in its cell.
    done = undo().doneCount();
    choose(at->coordinates.x(), at->coordinates.y(), "deleteItem");
    ASSERT_TRUE(spinUntil([&] { return idle() && manager().sequenceIds().size() == 2 && !manager().hasSequence(copy); }));
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_TRUE(spinUntil([&] { return !inCell(at->coordinates.x(), at->coordinates.y(), "nameLabel")->isVisible(); }));
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && manager().hasSequence(copy); }));
    EXPECT_EQ(sequenceAt(at->coordinates.x(), at->coordinates.y()), copy);

    // Undoing the duplicate takes it away again.
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && !manager().hasSequence(copy); }));
}

TEST_F(SequencerViewTest, TheMenuCopiesPastesAndRenamesInPlace)
{
    const SceneID first = edited().id();
    choose(0, 0, "copyItem");
    ASSERT_TRUE(spinUntil([] { return manager().hasSequenceInClipboard(); }));

    choose(2, 0, "pasteItem");
    ASSERT_TRUE(spinUntil([&] { return idle() && !sequenceAt(2, 0).isNull(); }));
    EXPECT_NE(sequenceAt(2, 0), first);

    choose(2, 0, "renameItem");
    QQuickItem* field = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        field = inCell(2, 0, "renameField");
        return field && field->isVisible() && field->hasActiveFocus();
    }));
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral("chorus"));
    QTest::keyClick(view, Qt::Key_Return);
    const SceneID pasted = sequenceAt(2, 0);
    EXPECT_TRUE(spinUntil([&] { return manager().sequence(pasted)->name() == QStringLiteral("chorus"); }));
    EXPECT_TRUE(spinUntil([&] {
        return !field->isVisible() && inCell(2, 0, "nameLabel")->property("text").toString() == QStringLiteral("chorus");
    }));
    // Escape leaves the name as it was.
    choose(2, 0, "renameItem");
    ASSERT_TRUE(spinUntil([&] { return field->isVisible() && field->hasActiveFocus(); }));
    QTest::keyClicks(view, QStringLiteral("verse"));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !field->isVisible(); }));
    EXPECT_EQ(manager().sequence(pasted)->name(), QStringLiteral("chorus"));
}

TEST_F(SequencerViewTest, TheHeaderShowsAndTapsTheTempo)
{
    SequenceDisplayer& displayer = *SequenceDisplayer::instance();
    const std::size_t taps = displayer.tapTempoEstimator()->tapCount();
    click([&] { return item(QStringLiteral("tapTempoButton")); });
    EXPECT_TRUE(spinUntil([&] { return displayer.tapTempoEstimator()->tapCount() == taps + 1; }));

    displayer.setBPM(140);
    EXPECT_TRUE(spinUntil([&] {
        return item(QStringLiteral("tempoLabel"))->property("text").toString() == QStringLiteral("140 BPM");
    }));
    EXPECT_EQ(item(QStringLiteral("gridName"))->property("text").toString(), manager().editedSequencesGrid()->name());
}

// The rest of the tempo in the header: the Link button joins and leaves the
// session and is lit while joined, and the resync button starts a bar.
TEST_F(SequencerViewTest, TheHeaderSwitchesAbletonLinkAndResyncs)
{
    SequenceDisplayer& displayer = *SequenceDisplayer::instance();
    ASSERT_FALSE(displayer.isAbletonLinkEnabled());
    const auto link = [&] { return item(QStringLiteral("abletonLinkButton")); };
    for (const bool joined : {true, false}) {
        SCOPED_TRACE(joined ? "joined" : "left");
        click(link);
        EXPECT_TRUE(spinUntil([&] { return displayer.isAbletonLinkEnabled() == joined; }));
        EXPECT_TRUE(spinUntil([&] { return link()->property("lit").toBool() == joined; }));
        EXPECT_EQ(link()->property("text").toString().startsWith(QStringLiteral("Link ")), joined)
            << link()->property("text").toString().toStdString();
    }

    QSignalSpy reset(&displayer, &SequenceDisplayer::barReseted);
    click([&] { return item(QStringLiteral("resyncButton")); });
    EXPECT_TRUE(spinUntil([&] { return reset.count() > 0; }));
}

TEST_F(SequencerViewTest, TheArrowsSwitchGridsAndTheCellsFollow)
{
    const SequencesGridID first = manager().editedSequencesGrid()->id();
    EXPECT_FALSE(item(QStringLiteral("nextGridButton"))->isEnabled());
    // A new grid comes edited, its cells empty.
    const SequencesGridID second = manager().addNewSequencesGrid();
    ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("nextGridButton"))->isEnabled(); }));

    struct Step { const char* button; SequencesGridID shown; };
    for (const Step& step : {Step{nullptr, second}, Step{"previousGridButton", first}, Step{"nextGridButton", second}}) {
        if (step.button)
            click([&] { return item(QString::fromLatin1(step.button)); });
        ASSERT_TRUE(spinUntil([&] { return manager().editedSequencesGrid()->id() == step.shown; }))
            << (step.button ? step.button : "the new grid");
        const bool holdsFirst = step.shown == first;
        EXPECT_TRUE(spinUntil([&] {
            return item(QStringLiteral("gridName"))->property("text").toString() == manager().editedSequencesGrid()->name() &&
                   inCell(0, 0, "nameLabel") && inCell(0, 0, "nameLabel")->isVisible() == holdsFirst &&
                   inCell(0, 0, "addButton")->isVisible() == !holdsFirst;
        })) << (step.button ? step.button : "the new grid");
    }
}


class TimelinePanelTest : public SequencerViewTest
{
protected:
    void SetUp() override
    {
        SequencerViewTest::SetUp();
        timeline = SequenceDisplayer::instance()->timelineBackend();
        ASSERT_NE(timeline, nullptr);
        // One minute across the strip.
        timeline->setTimelineDuration(60000);
        click([&] { return item(QStringLiteral("timelineTab")); });
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem* p = panel();
            return p && p->isVisible() && strip()->width() > 500 && p->property("duration").toInt() == 60000;
        }));
        EXPECT_FALSE(item(QStringLiteral("sequencerCells"))->isVisible());
    }

    QQuickItem* panel() const { return item(QStringLiteral("timelinePanel")); }
    QQuickItem* strip() const { return item(QStringLiteral("timelineStrip")); }
    QQuickItem* cueView(TimelineCueID id) const { return findItem(strip(), QStringLiteral("cue_%1").arg(id.value())); }
    // The strip's x of a time, as the panel places it.
    double xOf(double ms) const
    {
        QVariant x;
        QMetaObject::invokeMethod(panel(), "xOf", Q_RETURN_ARG(QVariant, x), Q_ARG(QVariant, ms));
        return x.toDouble();
    }
    // The view's point at a time, below the ruler under the cues' flags.
    QPoint stripPoint(double ms) const { return strip()->mapToScene(QPointF(xOf(ms), strip()->height() - 12)).toPoint(); }
    QPoint flagPoint(TimelineCueID id) const
    {
        QQuickItem* flag = findItem(cueView(id), QStringLiteral("cueFlag"));
        return flag ? centre(*flag) : QPoint();
    }
    // What is queued on the timeline's thread has run and its signals are in.
    void settle() const
    {
        std::atomic<bool> done{false};
        timeline->whenIdle([&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done.load() && idle(); }));
        QCoreApplication::processEvents();
    }
    // The panel shows the timeline's playhead and play state (they reach it
    // queued).
    bool panelCaughtUp() const
    {
        return panel()->property("playhead").toLongLong() == timeline->playheadTimestamp()
            && panel()->property("playing").toBool() == (timeline->playState() == TimelineBackend::Playing);
    }
    // A press at from, moves to to, a release: real pointer input on the X
    // display the window is on.
    void dragOnDisplay(QPoint from, QPoint to) const
    {
        const QPoint a = view->mapToGlobal(from);
        const QPoint b = view->mapToGlobal(to);
        QStringList steps{QStringLiteral("mousemove"), QString::number(a.x()), QString::number(a.y()),
                          QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int i = 1; i <= 10; ++i) {
            const QPoint p = a + (b - a) * i / 10;
            steps << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y())
                  << QStringLiteral("sleep") << QStringLiteral("0.02");
        }
        steps << QStringLiteral("mouseup") << QStringLiteral("1");
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), steps), 0);
    }
    TimelineCueID onlyCue() const
    {
        const std::vector<TimelineCueID> ids = timeline->cueIds();
        return ids.size() == 1 ? ids.front() : TimelineCueID();
    }
    // A cue added by "+ Cue" with the playhead moved to ms by a click.
    TimelineCueID addCueAt(double ms)
    {
        const std::vector<TimelineCueID> before = timeline->cueIds();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, stripPoint(ms));
        EXPECT_TRUE(spinUntil([&] { return std::abs(timeline->playheadTimestamp() - ms) < 200 && panelCaughtUp(); }));
        click([&] { return item(QStringLiteral("addCueButton")); });
        EXPECT_TRUE(spinUntil([&] { return idle() && timeline->cueIds().size() == before.size() + 1; }));
        for (TimelineCueID id : timeline->cueIds())
            if (std::find(before.begin(), before.end(), id) == before.end()) {
                EXPECT_TRUE(spinUntil([&] { return cueView(id) && flagPoint(id) != QPoint(); }));
                return id;
            }
        return TimelineCueID();
    }

    TimelineBackend* timeline = nullptr;
};

TEST_F(TimelinePanelTest, PlusCueAddsAPlayCueOfTheEditedSequenceAtThePlayheadInOneStep)
{
    const SceneID sequence = edited().id();
    std::size_t done = undo().doneCount();
    const TimelineCueID id = addCueAt(12000);
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(undo().doneCount(), done + 1);
    const TimelineCue* cue = timeline->cue(id);
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->timestamp(), timeline->playheadTimestamp());
    EXPECT_EQ(cue->actionType(), TimelineCue::PlaySequence);
    EXPECT_EQ(cue->playedSequenceId(), sequence);
    EXPECT_EQ(cue->name(), QStringLiteral("Play ") + edited().name());
    EXPECT_EQ(cue->color(), edited().color());
    // It shows at its time, and its settings beside the strip.
    EXPECT_NEAR(cueView(id)->x(), xOf(cue->timestamp()), 1.0);
    EXPECT_TRUE(spinUntil([&] {
        return item(QStringLiteral("cueNameField"))->isVisible()
            && item(QStringLiteral("cueNameField"))->property("text").toString() == cue->name();
    }));

    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && timeline->cueIds().empty() && !cueView(id); }));
    undo().redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && onlyCue() == id && cueView(id); }));
}

TEST_F(TimelinePanelTest, TheStripMovesThePlayheadWithoutTouchingPlaybackAndACueClickPlaysFromIt)
{
    const TimelineCueID id = addCueAt(20000);
    ASSERT_FALSE(id.isNull());
    const qint64 at = timeline->cue(id)->timestamp();

    // The header's next and previous go to the cue from either side.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, stripPoint(45000));
    ASSERT_TRUE(spinUntil([&] { return std::abs(timeline->playheadTimestamp() - 45000) < 200 && panelCaughtUp(); }));
    click([&] { return item(QStringLiteral("previousCueButton")); });
    ASSERT_TRUE(spinUntil([&] { return timeline->playheadTimestamp() == at; }));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, stripPoint(5000));
    ASSERT_TRUE(spinUntil([&] { return std::abs(timeline->playheadTimestamp() - 5000) < 200 && panelCaughtUp(); }));
    click([&] { return item(QStringLiteral("nextCueButton")); });
    ASSERT_TRUE(spinUntil([&] { return timeline->playheadTimestamp() == at; }));
    settle();
    EXPECT_EQ(timeline->playState(), TimelineBackend::Stopped);

    // Stopped: a click on the cue only moves the playhead.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, stripPoint(5000));
    ASSERT_TRUE(spinUntil([&] { return std::abs(timeline->playheadTimestamp() - 5000) < 200; }));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, flagPoint(id));
    ASSERT_TRUE(spinUntil([&] { return timeline->playheadTimestamp() == at; }));
    settle();
    EXPECT_EQ(timeline->playState(), TimelineBackend::Stopped);
    EXPECT_TRUE(timeline->cue(id)->isSelected());

    // Playing, then paused by the play button.
    click([&] { return item(QStringLiteral("playPauseButton")); });
    ASSERT_TRUE(spinUntil([&] { return timeline->playState() == TimelineBackend::Playing && panelCaughtUp(); }));
    EXPECT_TRUE(item(QStringLiteral("playPauseButton"))->property("lit").toBool());
    click([&] { return item(QStringLiteral("playPauseButton")); });
    ASSERT_TRUE(spinUntil([&] { return timeline->playState() == TimelineBackend::Paused && panelCaughtUp(); }));

    // Paused: a press and a drag on the strip, the ruler included, move the
    // playhead and leave it paused.
    const QPoint ruler = strip()->mapToScene(QPointF(xOf(30000), 8)).toPoint();
    dragOnDisplay(ruler, ruler + QPoint(40, 0));
    ASSERT_TRUE(spinUntil([&] { return std::abs(timeline->playheadTimestamp() - 30000) < 3000 && panelCaughtUp(); }));
    settle();
    EXPECT_EQ(timeline->playState(), TimelineBackend::Paused);
    EXPECT_GT(timeline->playheadTimestamp(), 30000) << "the drag moved it on";
    QQuickItem* playhead = item(QStringLiteral("playhead"));
    EXPECT_TRUE(spinUntil([&] { return std::abs(playhead->x() - xOf(timeline->playheadTimestamp())) <= 1.0; }));
    // A click on the cue resumes playing from it.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, flagPoint(id));
    ASSERT_TRUE(spinUntil([&] { return timeline->playState() == TimelineBackend::Playing; }));
    EXPECT_GE(timeline->playheadTimestamp(), at);
    EXPECT_LT(timeline->playheadTimestamp(), at + 5000);
    click([&] { return item(QStringLiteral("stopButton")); });
    ASSERT_TRUE(spinUntil([&] { return timeline->playState() == TimelineBackend::Stopped && timeline->playheadTimestamp() == 0; }));
}

TEST_F(TimelinePanelTest, ADraggedCueMovesAndADeletedOneGoesEachInOneStep)
{
    const TimelineCueID id = addCueAt(10000);
    ASSERT_FALSE(id.isNull());
    const qint64 from = timeline->cue(id)->timestamp();
    const double msPerPixel = panel()->property("viewDuration").toDouble() / strip()->width();

    std::size_t done = undo().doneCount();
    const QPoint grab = flagPoint(id);
    dragOnDisplay(grab, grab + QPoint(200, 0));
    ASSERT_TRUE(spinUntil([&] { return idle() && timeline->cue(id)->timestamp() != from; }));
    EXPECT_NEAR(double(timeline->cue(id)->timestamp() - from), 200 * msPerPixel, msPerPixel + 1);
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_EQ(timeline->playheadTimestamp(), from) << "a drag is no click: the playhead stays";
    EXPECT_TRUE(spinUntil([&] { return std::abs(cueView(id)->x() - xOf(timeline->cue(id)->timestamp())) <= 1.0; }));
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && timeline->cue(id)->timestamp() == from; }));
    EXPECT_TRUE(spinUntil([&] { return std::abs(cueView(id)->x() - xOf(from)) <= 1.0; }));

    // Selected by a click, removed by Delete.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, flagPoint(id));
    ASSERT_TRUE(spinUntil([&] { return timeline->cue(id) && timeline->cue(id)->isSelected(); }));
    done = undo().doneCount();
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_TRUE(spinUntil([&] { return idle() && timeline->cueIds().empty() && !cueView(id); }));
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_TRUE(spinUntil([&] { return item(QStringLiteral("noCueText"))->isVisible(); }));
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && onlyCue() == id && cueView(id); }));

    // A cue just added by "+ Cue" goes with Delete too.
    const TimelineCueID added = addCueAt(30000);
    ASSERT_FALSE(added.isNull());
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_TRUE(spinUntil([&] { return idle() && onlyCue() == id && !cueView(added); }));
}

TEST_F(TimelinePanelTest, TheSettingsEditTheSelectedCue)
{
    const TimelineCueID other = addCueAt(40000);
    const TimelineCueID id = addCueAt(15000);
    ASSERT_FALSE(id.isNull());
    QQuickItem* name = item(QStringLiteral("cueNameField"));
    ASSERT_TRUE(spinUntil([&] { return name->isVisible(); }));

    // The name, typed into its field.
    std::size_t done = undo().doneCount();
    // The field takes the keyboard as a click gives it; a click sent while
    // a loaded machine still lays the panel out can land beside it.
    name->forceActiveFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(spinUntil([&] { return name->hasActiveFocus(); }));
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral("Drop"));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return idle() && timeline->cue(id)->name() == QStringLiteral("Drop"); }));
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_TRUE(spinUntil([&] {
        return findItem(cueView(id), QStringLiteral("cueName"))->property("text").toString().endsWith(QStringLiteral("Drop"));
    }));

    // What it does, as the list's choice reports it: a pause, then a jump.
    const struct
    {
        const char* box;
        int index;
        TimelineCue::ActionType type;
    } choices[] = {{"cueActionBox", TimelineCue::Pause, TimelineCue::Pause},
                   {"cueActionBox", TimelineCue::JumpToCue, TimelineCue::JumpToCue},
                   {"cueTriggerBox", 1, TimelineCue::JumpToCue}};
    for (const auto& c : choices) {
        done = undo().doneCount();
        QQuickItem* box = item(QString::fromLatin1(c.box));
        ASSERT_TRUE(box && box->isVisible()) << c.box;
        ASSERT_TRUE(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, c.index)));
        ASSERT_TRUE(spinUntil([&] { return idle() && undo().doneCount() == done + 1; })) << c.box << c.index;
        settle();
        EXPECT_EQ(timeline->cue(id)->actionType(), c.type);
        EXPECT_EQ(box->property("currentIndex").toInt(), c.index) << c.box;
    }
    EXPECT_EQ(timeline->cue(id)->triggerType(), TimelineCue::Manual);
    EXPECT_FALSE(item(QStringLiteral("cueSequenceBox"))->isVisible());
    // The jump goes to the start or to another cue.
    QQuickItem* jump = item(QStringLiteral("cueJumpBox"));
    EXPECT_TRUE(jump->isVisible());
    ASSERT_TRUE(spinUntil([&] { return jump->property("count").toInt() == 2; }));
    done = undo().doneCount();
    ASSERT_TRUE(QMetaObject::invokeMethod(jump, "activated", Q_ARG(int, 1)));
    ASSERT_TRUE(spinUntil([&] { return idle() && timeline->cue(id)->jumpedCueId() == other; }));
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_EQ(jump->property("currentText").toString(), timeline->cue(other)->name());

    // Back to playing the sequence, its choice shown again.
    done = undo().doneCount();
    ASSERT_TRUE(QMetaObject::invokeMethod(item(QStringLiteral("cueActionBox")), "activated",
                                          Q_ARG(int, int(TimelineCue::PlaySequence))));
    ASSERT_TRUE(spinUntil([&] { return idle() && item(QStringLiteral("cueSequenceBox"))->isVisible(); }));
    ASSERT_TRUE(QMetaObject::invokeMethod(item(QStringLiteral("cueSequenceBox")), "activated", Q_ARG(int, 1)));
    ASSERT_TRUE(spinUntil([&] { return idle() && timeline->cue(id)->playedSequenceId() == edited().id(); }));
    EXPECT_EQ(undo().doneCount(), done + 2);
    EXPECT_EQ(item(QStringLiteral("cueSequenceBox"))->property("currentIndex").toInt(), 1);
    // Each undo takes one choice back.
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && timeline->cue(id)->playedSequenceId().isNull(); }));
    EXPECT_TRUE(spinUntil([&] { return item(QStringLiteral("cueSequenceBox"))->property("currentIndex").toInt() == 0; }));
}

TEST_F(TimelinePanelTest, TheSoundIsChosenPlacedAndRemovedFromTheHeader)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("beat.wav"));
    ASSERT_TRUE(writeWav(wav, 44100 * 3));
    click([&] { return item(QStringLiteral("soundButton")); });
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("qmlFileDialog") && w->isVisible())
                    dialog = qobject_cast<QFileDialog*>(w);
        return dialog != nullptr;
    }));
    const std::size_t done = undo().doneCount();
    dialog->selectFile(wav);
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(spinUntil([&] { return timeline->audioFilePath() == wav; }));
    // One undo step: undone, the sound goes; redone, it is back.
    ASSERT_TRUE(spinUntil([&] { return idle() && undo().doneCount() == done + 1; }));
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return timeline->audioFilePath().isEmpty(); }));
    undo().redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return timeline->audioFilePath() == wav; }));
    QQuickItem* start = item(QStringLiteral("soundStartBox"));
    EXPECT_TRUE(spinUntil([&] {
        return item(QStringLiteral("soundButton"))->property("text").toString().contains(QStringLiteral("beat.wav"))
            && start->isVisible();
    }));
    start->setProperty("value", 1500);
    ASSERT_TRUE(QMetaObject::invokeMethod(start, "valueModified"));
    ASSERT_TRUE(spinUntil([&] { return timeline->audioStartTimestamp() == 1500; }));
    click([&] { return item(QStringLiteral("removeSoundButton")); });
    ASSERT_TRUE(spinUntil([&] { return timeline->audioFilePath().isEmpty(); }));
    EXPECT_TRUE(spinUntil([&] { return !start->isVisible(); }));
}

TEST_F(TimelinePanelTest, WhilePlayingTheViewFollowsThePlayheadUnlessToldNot)
{
    // A view of two seconds; the playhead near its end.
    for (int i = 0; i < 5; ++i)
        click([&] { return item(QStringLiteral("zoomInButton")); });
    ASSERT_TRUE(spinUntil([&] { return panel()->property("viewDuration").toDouble() <= 2000; }));
    timeline->toggleScrollFollowsPlayhead(true);
    QQuickItem* follow = item(QStringLiteral("followPlayheadBox"));
    ASSERT_TRUE(spinUntil([&] { return follow->property("checked").toBool(); }));
    const struct
    {
        bool follows;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        if (follow->property("checked").toBool() != c.follows)
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre(*follow));
        ASSERT_TRUE(spinUntil([&] { return timeline->scrollFollowsPlayhead() == c.follows; }));
        const double start = panel()->property("viewStart").toDouble();
        const double end = start + panel()->property("viewDuration").toDouble();
        timeline->setPlayheadTimestamp(int(end - 300), false);
        timeline->play();
        ASSERT_TRUE(spinUntil([&] { return timeline->playheadTimestamp() > end + 200; }));
        settle();
        QCoreApplication::processEvents();
        const double now = panel()->property("viewStart").toDouble();
        if (c.follows)
            EXPECT_GT(now, start) << "the view turned a page with the playhead";
        else
            EXPECT_EQ(now, start) << "the view stays";
        timeline->stop();
        settle();
    }
}

TEST_F(TimelinePanelTest, OscMovesThePlayheadAndTheCuesThePanelShows)
{
    const TimelineCueID id = addCueAt(10000);
    ASSERT_FALSE(id.isNull());
    // OSC in on a port of this run.
    GLManager* gl = window->glManager();
    quint16 port = 0;
    for (int wanted = 9300 + int(QCoreApplication::applicationPid() % 500); port == 0 && wanted < 10000; wanted += 37) {
        gl->setOSCInputPort(wanted);
        gl->setOSCEnabled(true);
        gl->post([&] { port = OSCManager::instance().boundPort(); }, true);
    }
    ASSERT_NE(port, 0);
    const auto send = [&](const char* address, const char* value) {
        return QProcess::execute(QStringLiteral("oscsend"), {QStringLiteral("localhost"), QString::number(port),
                                                             QLatin1String(address), QStringLiteral("f"),
                                                             QLatin1String(value)});
    };
    QQuickItem* playhead = item(QStringLiteral("playhead"));
    ASSERT_EQ(send("/timeline/playhead/position", "0.5"), 0);
    ASSERT_TRUE(spinUntil([&] { return timeline->playheadTimestamp() == 30000; }));
    EXPECT_TRUE(spinUntil([&] { return std::abs(playhead->x() - xOf(30000)) <= 1.0; }));
    ASSERT_EQ(send("/timeline/cues/1/timestamp", "0.75"), 0);
    ASSERT_TRUE(spinUntil([&] { return timeline->cue(id)->timestamp() == 45000; }));
    EXPECT_TRUE(spinUntil([&] { return cueView(id) && std::abs(cueView(id)->x() - xOf(45000)) <= 1.0; }));
    gl->setOSCEnabled(false);
}

} // namespace
} // namespace OV2::test

ORVANE_LAYERS_TEST_MAIN
