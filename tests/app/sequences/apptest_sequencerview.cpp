// The sequencer view in the main window's bottom dock, driven with real
// clicks: a "+" adds a sequence in its cell, a click edits a sequence, the
// play button and a double click show one (its flag and the output follow),
// the cell menu duplicates, copies, pastes, renames and deletes through the
// manager's undoable operations; the header folds the dock to its least
// height and taps the tempo.

#include "app/layers/support_layersfixture.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/taptempo.h"
#include "support/quickitems.h"

#include <QApplication>
#include <QDockWidget>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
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
    // Clicks the item once it is shown.
    void click(const std::function<QQuickItem*()>& find, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem* target = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            target = find();
            return target && target->isVisible() && target->width() > 0;
        }));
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

} // namespace
} // namespace OV2::test

ORVANE_LAYERS_TEST_MAIN
