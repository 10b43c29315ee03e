// The sequencer view in the main window's bottom dock, driven with real
// clicks: a "+" adds a sequence in its cell, a click edits a sequence, the
// play button and a double click show one (its flag and the output follow),
// the cell menu duplicates, copies, pastes, renames and deletes through the
// manager's undoable operations, each cell keeping its item through them;
// the header folds the dock to its least height and taps the tempo. Its
// Timeline tab: "+ Cue" adds at the playhead, a click on the strip moves the
// playhead without touching playback while a click on a cue plays from it,
// next and previous go to the cues, a cue dragged or deleted is one undo
// step, the settings edit the selected cue, the sound file is chosen (one
// undo step) and placed, the view follows the playhead, and OSC moves what
// the panel shows. Items are looked up at each use and read through
// helpers that take a missing one as "not yet" or a failure, never as a
// pointer to follow.

#include "app/layers/support_layersfixture.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/taptempo.h"
#include "app/sequences/timelinebackend.h"
#include "src/core/glmanager.h"
#include "src/ressource/oscmanager.h"
#include "support/quickitems.h"
#include "support/realclick.h"
#include "support_audiosignals.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>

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
    // A property of an item found by name, none while the item is missing:
    // a wait reads that as "not yet", an expectation fails and shows the
    // look-up. Nothing is read through a null item.
    template<class T>
    static std::optional<T> read(const QQuickItem* found, const char* property)
    {
        if (!found)
            return std::nullopt;
        return found->property(property).value<T>();
    }
    static std::optional<bool> visible(const QQuickItem* found) { return read<bool>(found, "visible"); }
    std::optional<bool> cellFlag(int column, int row, const char* property) const
    {
        return read<bool>(cell(column, row), property);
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

    // The items the view made for the grid's cells, shown or pooled: a
    // TableView's items are children of its content item.
    std::vector<QQuickItem*> cellItems() const
    {
        std::vector<QQuickItem*> out;
        QQuickItem* table = item(QStringLiteral("sequencerCells"));
        auto* content = table ? table->property("contentItem").value<QQuickItem*>() : nullptr;
        if (content)
            for (QQuickItem* child : content->childItems())
                if (child->objectName().startsWith(QLatin1String("cell_")))
                    out.push_back(child);
        return out;
    }

    // What became of the cells' items while it is held: items destroyed
    // (the view built its cells again) or made, items handed to another cell
    // (the view laid its cells out again and took its items back from its
    // pool in another order), and the cells that had no item at some turn of
    // the event loop (what a look-up in a wait would have met).
    class CellItemsWatch
    {
    public:
        CellItemsWatch(const SequencerViewTest& test, std::vector<QPoint> watched)
            : m_test(test), m_watched(std::move(watched))
        {
            for (QQuickItem* cell : test.cellItems()) {
                const QString name = cell->objectName();
                m_items.emplace_back(cell, name);
                QObject::connect(cell, &QObject::destroyed, &m_context, [this, name] { m_destroyed << name; });
                QObject::connect(cell, &QObject::objectNameChanged, &m_context,
                                 [this, name](const QString& now) { m_handedOn << name + " became " + now; });
            }
            QObject::connect(&m_turns, &QTimer::timeout, &m_context, [this] {
                for (QPoint p : m_watched)
                    if (!m_test.cell(p.x(), p.y()))
                        m_missing << QStringLiteral("cell_%1_%2").arg(p.x()).arg(p.y());
            });
            m_turns.start(0);
        }
        std::size_t size() const { return m_items.size(); }
        // Each as readable text, empty when nothing of the kind happened.
        std::string destroyed() const { return m_destroyed.join(QStringLiteral(", ")).toStdString(); }
        std::string made() const
        {
            QStringList names;
            for (QQuickItem* cell : m_test.cellItems())
                if (std::none_of(m_items.begin(), m_items.end(), [cell](const auto& held) { return held.first == cell; }))
                    names << cell->objectName();
            return names.join(QStringLiteral(", ")).toStdString();
        }
        std::string handedOn() const { return m_handedOn.join(QStringLiteral(", ")).toStdString(); }
        std::string missing() const
        {
            QStringList names = m_missing;
            names.removeDuplicates();
            return names.join(QStringLiteral(", ")).toStdString();
        }

    private:
        const SequencerViewTest& m_test;
        std::vector<QPoint> m_watched;
        std::vector<std::pair<QPointer<QQuickItem>, QString>> m_items;
        QStringList m_destroyed;
        QStringList m_handedOn;
        QStringList m_missing;
        QTimer m_turns;
        // Declared last, so its connections go first.
        QObject m_context;
    };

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
    EXPECT_EQ(visible(item(QStringLiteral("sequencerCells"))), false);

    click([&] { return item(QStringLiteral("minimizeButton")); });
    EXPECT_TRUE(spinUntil([&] { return view->maximumHeight() == QWIDGETSIZE_MAX && view->height() == open; }));
    EXPECT_EQ(view->minimumHeight(), least);
    EXPECT_EQ(visible(item(QStringLiteral("sequencerCells"))), true);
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
    EXPECT_TRUE(spinUntil([&] { return edited().id() == added && cellFlag(1, 0, "edited") == true; }));
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_TRUE(spinUntil([&] { return visible(inCell(1, 0, "nameLabel")) == true; }));
    ASSERT_NE(manager().sequence(added), nullptr);
    EXPECT_EQ(read<QString>(inCell(1, 0, "nameLabel"), "text"), manager().sequence(added)->name());

    // A click edits, and leaves the output alone.
    click([&] { return inCell(0, 0, "nameLabel"); });
    EXPECT_TRUE(spinUntil([&] { return edited().id() == first && cellFlag(0, 0, "edited") == true; }));
    EXPECT_EQ(cellFlag(1, 0, "edited"), false);
    EXPECT_EQ(displayed(), first);

    // The play button shows the other one: its flag, its lit button and the
    // output follow; the edited sequence stays.
    click([&] { return inCell(1, 0, "playButton"); });
    EXPECT_TRUE(spinUntil([&] {
        return displayed() == added && outputShows(added) && cellFlag(1, 0, "displayed") == true &&
               read<bool>(inCell(1, 0, "playButton"), "lit") == true;
    }));
    EXPECT_EQ(cellFlag(0, 0, "displayed"), false);
    EXPECT_EQ(edited().id(), first);

    // A double click edits and shows: press, release, the second press as
    // a double click, release, as a widget receives them.
    const QQuickItem* label = inCell(0, 0, "nameLabel");
    ASSERT_NE(label, nullptr) << "no nameLabel in cell_0_0";
    const QPoint name = centre(*label);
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
    EXPECT_TRUE(spinUntil([&] { return visible(inCell(2, 0, "nameLabel")) == true; }));

    // Delete it from its own cell's menu, then undo: back in its cell.
    done = undo().doneCount();
    choose(at->coordinates.x(), at->coordinates.y(), "deleteItem");
    ASSERT_TRUE(spinUntil([&] { return idle() && manager().sequenceIds().size() == 2 && !manager().hasSequence(copy); }));
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_TRUE(spinUntil([&] { return visible(inCell(at->coordinates.x(), at->coordinates.y(), "nameLabel")) == false; }));
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && manager().hasSequence(copy); }));
    EXPECT_EQ(sequenceAt(at->coordinates.x(), at->coordinates.y()), copy);

    // Undoing the duplicate takes it away again.
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && !manager().hasSequence(copy); }));
}

// A change of a cell reaches its item as a change of the item's
// properties: the model tells which cell changed, no reset, so the view keeps
// every cell's item and a hovered or pressed cell stays so. A grid that grows
// (a sequence in its spare last column or row) has the view build its cells
// again, and no item goes to another cell. At no turn of the event loop does
// a cell lack its item.
TEST_F(SequencerViewTest, TheCellsKeepTheirItemsThroughEachChange)
{
    const SequencesGridID grid = manager().editedSequencesGrid()->id();
    SceneID added;
    SceneID copy;
    const auto apply = [](SceneID id, void (SequenceBackend::*f)()) {
        if (SequenceBackend* s = manager().sequence(id))
            (s->*f)();
    };
    const struct
    {
        const char* change;
        std::function<void()> make;
        std::function<bool()> shown;
        bool keepsItems; // else the grid grows
    } steps[] = {
        {"add", [&] { manager().addSequenceAt(grid, QPoint(1, 0), false); },
         [&] {
             added = sequenceAt(1, 0);
             return idle() && !added.isNull() && cellFlag(1, 0, "filled") == true;
         },
         true},
        {"edit", [&] { apply(added, &SequenceBackend::setAsEdited); }, [&] { return cellFlag(1, 0, "edited") == true; }, true},
        {"show", [&] { apply(added, &SequenceBackend::setAsDisplayed); },
         [&] { return cellFlag(1, 0, "displayed") == true; }, true},
        {"rename",
         [&] {
             if (SequenceBackend* s = manager().sequence(added))
                 s->setName(QStringLiteral("verse"));
         },
         [&] { return read<QString>(inCell(1, 0, "nameLabel"), "text") == QStringLiteral("verse"); }, true},
        {"duplicate", [&] { manager().duplicateSequence(added); },
         [&] {
             copy = sequenceAt(2, 0);
             return idle() && !copy.isNull() && cellFlag(2, 0, "filled") == true;
         },
         true},
        {"delete", [&] { manager().removeSequence(copy); }, [&] { return idle() && cellFlag(2, 0, "filled") == false; },
         true},
        {"undo the delete", [&] { undo().undoLastDoneAction(); },
         [&] { return idle() && cellFlag(2, 0, "filled") == true; }, true},
        {"undo the duplicate", [&] { undo().undoLastDoneAction(); },
         [&] { return idle() && cellFlag(2, 0, "filled") == false; }, true},
        {"add in the spare column", [&] { manager().addSequenceAt(grid, QPoint(9, 0), false); },
         [&] { return idle() && !sequenceAt(9, 0).isNull() && manager().editedSequencesGrid()->columnCount() == 11; },
         false},
        {"add in the spare row", [&] { manager().addSequenceAt(grid, QPoint(0, 9), false); },
         [&] { return idle() && !sequenceAt(0, 9).isNull() && manager().editedSequencesGrid()->rowCount() == 11; },
         false},
    };
    ASSERT_TRUE(spinUntil([&] { return cell(0, 0) && cell(1, 0) && cell(2, 0); }));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        const CellItemsWatch watch(*this, {QPoint(0, 0), QPoint(1, 0), QPoint(2, 0)});
        ASSERT_GE(watch.size(), 3u);
        step.make();
        ASSERT_TRUE(spinUntil(step.shown));
        // Drawn: the view has laid its items out for the change.
        QSignalSpy drawn(view->quickWindow(), &QQuickWindow::afterRendering);
        view->quickWindow()->update();
        ASSERT_TRUE(spinUntil([&] { return drawn.count() > 0; }));
        EXPECT_EQ(watch.missing(), "");
        EXPECT_EQ(watch.handedOn(), "");
        if (step.keepsItems) {
            EXPECT_EQ(watch.destroyed(), "");
            EXPECT_EQ(watch.made(), "");
        }
    }
}

// A "+" in the spare column, clicked by a person: the grid grows under the
// pointer, and only what stands under the pointer shows it. A button of
// another cell lit as hovered is an item the view handed on with its hover.
TEST_F(SequencerViewTest, AGridGrownUnderThePointerLightsOnlyWhatIsUnderIt)
{
    const int spare = manager().editedSequencesGrid()->columnCount() - 1;
    QPoint at;
    {
        QQuickItem* plus = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            plus = inCell(spare, 0, "addButton");
            return visible(plus) == true && plus->width() > 0;
        }));
        // Where the view has drawn it.
        QSignalSpy drawn(view->quickWindow(), &QQuickWindow::afterRendering);
        view->quickWindow()->update();
        ASSERT_TRUE(spinUntil([&] { return drawn.count() > 0; }));
        plus = inCell(spare, 0, "addButton");
        ASSERT_NE(plus, nullptr) << "no addButton in the spare column";
        at = centre(*plus);
    }
    ASSERT_TRUE(clickAt(view->mapToGlobal(at))) << "xdotool";
    ASSERT_TRUE(spinUntil([&] {
        return idle() && !sequenceAt(spare, 0).isNull() && manager().editedSequencesGrid()->columnCount() == spare + 2;
    }));
    QSignalSpy drawn(view->quickWindow(), &QQuickWindow::afterRendering);
    view->quickWindow()->update();
    ASSERT_TRUE(spinUntil([&] { return drawn.count() > 0 && cellFlag(spare, 0, "filled") == true; }));

    QStringList lit;
    std::function<void(QQuickItem*, const QString&)> visit = [&](QQuickItem* found, const QString& cellName) {
        if (found->property("containsMouse").toBool() && !found->contains(found->mapFromScene(at)))
            lit << cellName;
        for (QQuickItem* child : found->childItems())
            visit(child, cellName);
    };
    for (QQuickItem* c : cellItems())
        visit(c, c->objectName());
    EXPECT_EQ(lit.join(QStringLiteral(", ")).toStdString(), "");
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
    // Looked up at each use: nothing is read through an item the view let go.
    const auto editing = [&] {
        const QQuickItem* field = inCell(2, 0, "renameField");
        return field && field->isVisible() && field->hasActiveFocus();
    };
    ASSERT_TRUE(spinUntil(editing));
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral("chorus"));
    QTest::keyClick(view, Qt::Key_Return);
    const SceneID pasted = sequenceAt(2, 0);
    EXPECT_TRUE(spinUntil([&] {
        const SequenceBackend* s = manager().sequence(pasted);
        return s && s->name() == QStringLiteral("chorus");
    }));
    EXPECT_TRUE(spinUntil([&] {
        return visible(inCell(2, 0, "renameField")) == false &&
               read<QString>(inCell(2, 0, "nameLabel"), "text") == QStringLiteral("chorus");
    }));
    // Escape leaves the name as it was.
    choose(2, 0, "renameItem");
    ASSERT_TRUE(spinUntil(editing));
    QTest::keyClicks(view, QStringLiteral("verse"));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return visible(inCell(2, 0, "renameField")) == false; }));
    ASSERT_NE(manager().sequence(pasted), nullptr);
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
        return read<QString>(item(QStringLiteral("tempoLabel")), "text") == QStringLiteral("140 BPM");
    }));
    EXPECT_EQ(read<QString>(item(QStringLiteral("gridName")), "text"), manager().editedSequencesGrid()->name());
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
        EXPECT_TRUE(spinUntil([&] { return read<bool>(link(), "lit") == joined; }));
        const std::optional<QString> text = read<QString>(link(), "text");
        ASSERT_TRUE(text.has_value()) << "no abletonLinkButton";
        EXPECT_EQ(text->startsWith(QStringLiteral("Link ")), joined) << text->toStdString();
    }

    QSignalSpy reset(&displayer, &SequenceDisplayer::barReseted);
    click([&] { return item(QStringLiteral("resyncButton")); });
    EXPECT_TRUE(spinUntil([&] { return reset.count() > 0; }));
}

TEST_F(SequencerViewTest, TheArrowsSwitchGridsAndTheCellsFollow)
{
    const SequencesGridID first = manager().editedSequencesGrid()->id();
    EXPECT_EQ(read<bool>(item(QStringLiteral("nextGridButton")), "enabled"), false);
    // A new grid comes edited, its cells empty.
    const SequencesGridID second = manager().addNewSequencesGrid();
    ASSERT_TRUE(spinUntil([&] { return read<bool>(item(QStringLiteral("nextGridButton")), "enabled") == true; }));

    struct Step { const char* button; SequencesGridID shown; };
    for (const Step& step : {Step{nullptr, second}, Step{"previousGridButton", first}, Step{"nextGridButton", second}}) {
        if (step.button)
            click([&] { return item(QString::fromLatin1(step.button)); });
        ASSERT_TRUE(spinUntil([&] { return manager().editedSequencesGrid()->id() == step.shown; }))
            << (step.button ? step.button : "the new grid");
        const bool holdsFirst = step.shown == first;
        EXPECT_TRUE(spinUntil([&] {
            return read<QString>(item(QStringLiteral("gridName")), "text") == manager().editedSequencesGrid()->name() &&
                   visible(inCell(0, 0, "nameLabel")) == holdsFirst && visible(inCell(0, 0, "addButton")) == !holdsFirst;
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
            const QQuickItem* p = panel();
            const QQuickItem* s = strip();
            return p && p->isVisible() && s && s->width() > 500 && p->property("duration").toInt() == 60000;
        }));
        EXPECT_EQ(visible(item(QStringLiteral("sequencerCells"))), false);
    }

    QQuickItem* panel() const { return item(QStringLiteral("timelinePanel")); }
    QQuickItem* strip() const { return item(QStringLiteral("timelineStrip")); }
    QQuickItem* cueView(TimelineCueID id) const { return findItem(strip(), QStringLiteral("cue_%1").arg(id.value())); }
    // The strip's x of a time, as the panel places it; not a number without
    // the panel, which no comparison accepts.
    double xOf(double ms) const
    {
        QVariant x;
        if (!QMetaObject::invokeMethod(panel(), "xOf", Q_RETURN_ARG(QVariant, x), Q_ARG(QVariant, ms)))
            return std::numeric_limits<double>::quiet_NaN();
        return x.toDouble();
    }
    // The view's point at a time on the strip, y from the strip's top, or
    // below the ruler under the cues' flags; none without the strip.
    std::optional<QPoint> stripPoint(double ms, std::optional<double> y = std::nullopt) const
    {
        const QQuickItem* s = strip();
        if (!s)
            return std::nullopt;
        return s->mapToScene(QPointF(xOf(ms), y.value_or(s->height() - 12))).toPoint();
    }
    std::optional<QPoint> flagPoint(TimelineCueID id) const
    {
        const QQuickItem* flag = findItem(cueView(id), QStringLiteral("cueFlag"));
        if (!flag)
            return std::nullopt;
        return centre(*flag);
    }
    // A left click at the point, a failure naming what is missing without it.
    void clickOn(const std::optional<QPoint>& at, const char* what) const
    {
        ASSERT_TRUE(at.has_value()) << "no " << what << " to click";
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, *at);
    }
    // The cue's item stands at the time's x (its flag's line).
    bool cueViewAt(TimelineCueID id, double ms) const
    {
        const QQuickItem* shown = cueView(id);
        return shown && std::abs(shown->x() - xOf(ms)) <= 1.0;
    }
    bool playheadAt(double ms) const
    {
        const QQuickItem* playhead = item(QStringLiteral("playhead"));
        return playhead && std::abs(playhead->x() - xOf(ms)) <= 1.0;
    }
    // The cue is there and passes the test: a cue missing for a moment (an
    // undo makes it again) is "not yet" to a wait.
    bool cueHolds(TimelineCueID id, const std::function<bool(const TimelineCue&)>& test) const
    {
        const TimelineCue* cue = timeline->cue(id);
        return cue && test(*cue);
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
        const QQuickItem* p = panel();
        return p && p->property("playhead").toLongLong() == timeline->playheadTimestamp()
            && p->property("playing").toBool() == (timeline->playState() == TimelineBackend::Playing);
    }
    // A press at from, moves by the offset, a release: real pointer input
    // on the X display the window is on; a failure naming what is missing
    // without a point to start from.
    void dragOnDisplay(const std::optional<QPoint>& from, QPoint by, const char* what) const
    {
        ASSERT_TRUE(from.has_value()) << "no " << what << " to drag";
        const QPoint a = view->mapToGlobal(*from);
        const QPoint b = view->mapToGlobal(*from + by);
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
        clickOn(stripPoint(ms), "timelineStrip");
        EXPECT_TRUE(spinUntil([&] { return std::abs(timeline->playheadTimestamp() - ms) < 200 && panelCaughtUp(); }));
        click([&] { return item(QStringLiteral("addCueButton")); });
        EXPECT_TRUE(spinUntil([&] { return idle() && timeline->cueIds().size() == before.size() + 1; }));
        for (TimelineCueID id : timeline->cueIds())
            if (std::find(before.begin(), before.end(), id) == before.end()) {
                EXPECT_TRUE(spinUntil([&] { return flagPoint(id).has_value(); }));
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
    const QQuickItem* shown = cueView(id);
    ASSERT_NE(shown, nullptr) << "no item for the cue";
    EXPECT_NEAR(shown->x(), xOf(cue->timestamp()), 1.0);
    EXPECT_TRUE(spinUntil([&] {
        const QQuickItem* field = item(QStringLiteral("cueNameField"));
        return visible(field) == true && read<QString>(field, "text") == cue->name();
    }));

    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && timeline->cueIds().empty() && !cueView(id); }));
    undo().redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && onlyCue() == id && cueView(id); }));
}

// A rename reaches the strip's cues that play the sequence and the choice of
// what "+ Cue" adds, which stays on the edited sequence (here the second of
// the list, not the first the box would fall back to); so does its undo.
TEST_F(TimelinePanelTest, ARenamedSequenceShowsOnItsCuesAndStaysWhatPlusCueAdds)
{
    SceneID sequence;
    manager().createSequence([&](SequenceBackend* s) { sequence = s ? s->id() : SceneID(); },
                             SequenceManager::Cell{SequencesGridID(), QPoint(1, 0)}, false, nullptr);
    ASSERT_TRUE(spinUntil([&] {
        return idle() && !sequence.isNull() && edited().id() == sequence && manager().sequenceIds().size() == 2;
    }));
    const QString before = edited().name();
    const TimelineCueID id = addCueAt(12000);
    ASSERT_FALSE(id.isNull());
    const auto shows = [&](const QString& name) {
        return idle() && read<QString>(findItem(cueView(id), QStringLiteral("cueSequence")), "text") == name &&
               read<QString>(item(QStringLiteral("addCueKindBox")), "currentText") == QStringLiteral("Play ") + name;
    };
    ASSERT_TRUE(spinUntil([&] { return shows(before); }));

    const std::size_t done = undo().doneCount();
    manager().sequence(sequence)->setName(QStringLiteral("chorus"));
    ASSERT_EQ(undo().doneCount(), done + 1);
    EXPECT_TRUE(spinUntil([&] { return shows(QStringLiteral("chorus")); }))
        << "the cue shows "
        << read<QString>(findItem(cueView(id), QStringLiteral("cueSequence")), "text").value_or("(none)").toStdString()
        << ", the box "
        << read<QString>(item(QStringLiteral("addCueKindBox")), "currentText").value_or("(none)").toStdString();

    undo().undoLastDoneAction();
    EXPECT_TRUE(spinUntil([&] { return shows(before); }));
}

TEST_F(TimelinePanelTest, TheStripMovesThePlayheadWithoutTouchingPlaybackAndACueClickPlaysFromIt)
{
    const TimelineCueID id = addCueAt(20000);
    ASSERT_FALSE(id.isNull());
    ASSERT_NE(timeline->cue(id), nullptr);
    const qint64 at = timeline->cue(id)->timestamp();

    // The header's next and previous go to the cue from either side.
    clickOn(stripPoint(45000), "timelineStrip");
    ASSERT_TRUE(spinUntil([&] { return std::abs(timeline->playheadTimestamp() - 45000) < 200 && panelCaughtUp(); }));
    click([&] { return item(QStringLiteral("previousCueButton")); });
    ASSERT_TRUE(spinUntil([&] { return timeline->playheadTimestamp() == at; }));
    clickOn(stripPoint(5000), "timelineStrip");
    ASSERT_TRUE(spinUntil([&] { return std::abs(timeline->playheadTimestamp() - 5000) < 200 && panelCaughtUp(); }));
    click([&] { return item(QStringLiteral("nextCueButton")); });
    ASSERT_TRUE(spinUntil([&] { return timeline->playheadTimestamp() == at; }));
    settle();
    EXPECT_EQ(timeline->playState(), TimelineBackend::Stopped);

    // Stopped: a click on the cue only moves the playhead.
    clickOn(stripPoint(5000), "timelineStrip");
    ASSERT_TRUE(spinUntil([&] { return std::abs(timeline->playheadTimestamp() - 5000) < 200; }));
    clickOn(flagPoint(id), "cue flag");
    ASSERT_TRUE(spinUntil([&] { return timeline->playheadTimestamp() == at; }));
    settle();
    EXPECT_EQ(timeline->playState(), TimelineBackend::Stopped);
    EXPECT_TRUE(cueHolds(id, [](const TimelineCue& c) { return c.isSelected(); }));

    // Playing, then paused by the play button.
    click([&] { return item(QStringLiteral("playPauseButton")); });
    ASSERT_TRUE(spinUntil([&] { return timeline->playState() == TimelineBackend::Playing && panelCaughtUp(); }));
    EXPECT_EQ(read<bool>(item(QStringLiteral("playPauseButton")), "lit"), true);
    click([&] { return item(QStringLiteral("playPauseButton")); });
    ASSERT_TRUE(spinUntil([&] { return timeline->playState() == TimelineBackend::Paused && panelCaughtUp(); }));

    // Paused: a press and a drag on the strip, the ruler included, move the
    // playhead and leave it paused.
    dragOnDisplay(stripPoint(30000, 8), QPoint(40, 0), "timelineStrip's ruler");
    ASSERT_TRUE(spinUntil([&] { return std::abs(timeline->playheadTimestamp() - 30000) < 3000 && panelCaughtUp(); }));
    settle();
    EXPECT_EQ(timeline->playState(), TimelineBackend::Paused);
    EXPECT_GT(timeline->playheadTimestamp(), 30000) << "the drag moved it on";
    EXPECT_TRUE(spinUntil([&] { return playheadAt(timeline->playheadTimestamp()); }));
    // A click on the cue resumes playing from it.
    clickOn(flagPoint(id), "cue flag");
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
    ASSERT_NE(timeline->cue(id), nullptr);
    const qint64 from = timeline->cue(id)->timestamp();
    ASSERT_TRUE(panel() && strip()) << "no timelinePanel or timelineStrip";
    const double msPerPixel = panel()->property("viewDuration").toDouble() / strip()->width();

    std::size_t done = undo().doneCount();
    dragOnDisplay(flagPoint(id), QPoint(200, 0), "cue flag");
    ASSERT_TRUE(spinUntil([&] { return idle() && cueHolds(id, [&](const TimelineCue& c) { return c.timestamp() != from; }); }));
    EXPECT_NEAR(double(timeline->cue(id)->timestamp() - from), 200 * msPerPixel, msPerPixel + 1);
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_EQ(timeline->playheadTimestamp(), from) << "a drag is no click: the playhead stays";
    EXPECT_TRUE(spinUntil([&] { return cueHolds(id, [&](const TimelineCue& c) { return cueViewAt(id, c.timestamp()); }); }));
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && cueHolds(id, [&](const TimelineCue& c) { return c.timestamp() == from; }); }));
    EXPECT_TRUE(spinUntil([&] { return cueViewAt(id, from); }));

    // Selected by a click, removed by Delete.
    clickOn(flagPoint(id), "cue flag");
    ASSERT_TRUE(spinUntil([&] { return timeline->cue(id) && timeline->cue(id)->isSelected(); }));
    done = undo().doneCount();
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_TRUE(spinUntil([&] { return idle() && timeline->cueIds().empty() && !cueView(id); }));
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_TRUE(spinUntil([&] { return visible(item(QStringLiteral("noCueText"))) == true; }));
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
    const auto nameField = [&] { return item(QStringLiteral("cueNameField")); };
    ASSERT_TRUE(spinUntil([&] { return visible(nameField()) == true; }));

    // The name, typed into its field.
    std::size_t done = undo().doneCount();
    // The field takes the keyboard as a click gives it; a click sent while
    // a loaded machine still lays the panel out can land beside it.
    QQuickItem* name = nameField();
    ASSERT_NE(name, nullptr) << "no cueNameField";
    name->forceActiveFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(spinUntil([&] { return read<bool>(nameField(), "activeFocus") == true; }));
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral("Drop"));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return idle() && cueHolds(id, [](const TimelineCue& c) { return c.name() == QStringLiteral("Drop"); }); }));
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_TRUE(spinUntil([&] {
        return read<QString>(findItem(cueView(id), QStringLiteral("cueName")), "text")
            .value_or(QString())
            .endsWith(QStringLiteral("Drop"));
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
        ASSERT_NE(timeline->cue(id), nullptr);
        EXPECT_EQ(timeline->cue(id)->actionType(), c.type);
        EXPECT_EQ(read<int>(item(QString::fromLatin1(c.box)), "currentIndex"), c.index) << c.box;
    }
    EXPECT_EQ(timeline->cue(id)->triggerType(), TimelineCue::Manual);
    EXPECT_EQ(visible(item(QStringLiteral("cueSequenceBox"))), false);
    // The jump goes to the start or to another cue.
    const auto jump = [&] { return item(QStringLiteral("cueJumpBox")); };
    EXPECT_EQ(visible(jump()), true);
    ASSERT_TRUE(spinUntil([&] { return read<int>(jump(), "count") == 2; }));
    done = undo().doneCount();
    ASSERT_TRUE(QMetaObject::invokeMethod(jump(), "activated", Q_ARG(int, 1)));
    ASSERT_TRUE(spinUntil([&] { return idle() && cueHolds(id, [&](const TimelineCue& c) { return c.jumpedCueId() == other; }); }));
    EXPECT_EQ(undo().doneCount(), done + 1);
    ASSERT_NE(timeline->cue(other), nullptr);
    EXPECT_EQ(read<QString>(jump(), "currentText"), timeline->cue(other)->name());

    // Back to playing the sequence, its choice shown again.
    done = undo().doneCount();
    ASSERT_TRUE(QMetaObject::invokeMethod(item(QStringLiteral("cueActionBox")), "activated",
                                          Q_ARG(int, int(TimelineCue::PlaySequence))));
    ASSERT_TRUE(spinUntil([&] { return idle() && visible(item(QStringLiteral("cueSequenceBox"))) == true; }));
    ASSERT_TRUE(QMetaObject::invokeMethod(item(QStringLiteral("cueSequenceBox")), "activated", Q_ARG(int, 1)));
    ASSERT_TRUE(spinUntil([&] {
        return idle() && cueHolds(id, [](const TimelineCue& c) { return c.playedSequenceId() == edited().id(); });
    }));
    EXPECT_EQ(undo().doneCount(), done + 2);
    EXPECT_EQ(read<int>(item(QStringLiteral("cueSequenceBox")), "currentIndex"), 1);
    // Each undo takes one choice back.
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return idle() && cueHolds(id, [](const TimelineCue& c) { return c.playedSequenceId().isNull(); }); }));
    EXPECT_TRUE(spinUntil([&] { return read<int>(item(QStringLiteral("cueSequenceBox")), "currentIndex") == 0; }));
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
    const auto startBox = [&] { return item(QStringLiteral("soundStartBox")); };
    EXPECT_TRUE(spinUntil([&] {
        return read<QString>(item(QStringLiteral("soundButton")), "text").value_or(QString()).contains(QStringLiteral("beat.wav"))
            && visible(startBox()) == true;
    }));
    QQuickItem* start = startBox();
    ASSERT_NE(start, nullptr) << "no soundStartBox";
    start->setProperty("value", 1500);
    ASSERT_TRUE(QMetaObject::invokeMethod(start, "valueModified"));
    ASSERT_TRUE(spinUntil([&] { return timeline->audioStartTimestamp() == 1500; }));
    click([&] { return item(QStringLiteral("removeSoundButton")); });
    ASSERT_TRUE(spinUntil([&] { return timeline->audioFilePath().isEmpty(); }));
    EXPECT_TRUE(spinUntil([&] { return visible(startBox()) == false; }));
}

TEST_F(TimelinePanelTest, WhilePlayingTheViewFollowsThePlayheadUnlessToldNot)
{
    // A view of two seconds; the playhead near its end.
    for (int i = 0; i < 5; ++i)
        click([&] { return item(QStringLiteral("zoomInButton")); });
    ASSERT_TRUE(spinUntil([&] { return read<double>(panel(), "viewDuration").value_or(2001) <= 2000; }));
    timeline->toggleScrollFollowsPlayhead(true);
    const auto follow = [&] { return item(QStringLiteral("followPlayheadBox")); };
    ASSERT_TRUE(spinUntil([&] { return read<bool>(follow(), "checked") == true; }));
    const struct
    {
        bool follows;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        const QQuickItem* box = follow();
        ASSERT_NE(box, nullptr) << "no followPlayheadBox";
        if (box->property("checked").toBool() != c.follows)
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre(*box));
        ASSERT_TRUE(spinUntil([&] { return timeline->scrollFollowsPlayhead() == c.follows; }));
        ASSERT_NE(panel(), nullptr) << "no timelinePanel";
        const double start = panel()->property("viewStart").toDouble();
        const double end = start + panel()->property("viewDuration").toDouble();
        timeline->setPlayheadTimestamp(int(end - 300), false);
        timeline->play();
        ASSERT_TRUE(spinUntil([&] { return timeline->playheadTimestamp() > end + 200; }));
        settle();
        QCoreApplication::processEvents();
        ASSERT_NE(panel(), nullptr) << "no timelinePanel";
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
    ASSERT_EQ(send("/timeline/playhead/position", "0.5"), 0);
    ASSERT_TRUE(spinUntil([&] { return timeline->playheadTimestamp() == 30000; }));
    EXPECT_TRUE(spinUntil([&] { return playheadAt(30000); }));
    ASSERT_EQ(send("/timeline/cues/1/timestamp", "0.75"), 0);
    ASSERT_TRUE(spinUntil([&] { return cueHolds(id, [](const TimelineCue& c) { return c.timestamp() == 45000; }); }));
    EXPECT_TRUE(spinUntil([&] { return cueViewAt(id, 45000); }));
    gl->setOSCEnabled(false);
}

} // namespace
} // namespace OV2::test

ORVANE_LAYERS_TEST_MAIN
