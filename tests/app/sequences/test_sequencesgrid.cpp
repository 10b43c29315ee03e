// The grid of sequences: growth around placed sequences, row and column
// edits that never remove the last sequences, scan-order searches, unique
// names, and the "grid" and "sequencePosition" records.
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequenceblueprint.h"
#include "app/sequences/sequencesgrid.h"
#include "src/ressource/qxmlputget.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QXmlStreamWriter>

#include <limits>
#include <memory>
#include <set>
#include <stdexcept>

using namespace OV2;

namespace {

// Stands in for the project around a grid. make creates the sequences and keeps them alive, since
// the cells are only given plain pointers; own tells a grid which sequences exist and how one is
// removed; at reads a cell back by its identifier. A removed sequence is only noted in removed and
// not destroyed, so pointers to it stay valid until the test ends.
class GridTest : public ::testing::Test
{
protected:
    // The fixture keeps ownership and the caller gets a plain pointer. Without a name the sequence
    // is called after its number, "Seq 4" for 4.
    SequenceBackend* make(quint32 id, const QString& name = {})
    {
        sequences.push_back(std::make_unique<SequenceBackend>(SceneID(id)));
        sequences.back()->assignName(name.isEmpty() ? QStringLiteral("Seq %1").arg(id) : name);
        return sequences.back().get();
    }
    // The grid as the manager wires it: every made sequence is the
    // project's, removals take it out of its cell.
    void own(SequencesGrid& grid)
    {
        // allSequences leaves out those already removed, which lets the grid tell whether an edit
        // would take the last ones. Removing notes the identifier and then empties the cell, if
        // this grid has one for it. The grid is captured by reference, so each grid needs its own
        // call.
        SequencesGrid::Owner owner;
        owner.allSequences = [this] {
            std::vector<SceneID> ids;
            for (const auto& s : sequences)
                if (!removed.count(s->id().value()))
                    ids.push_back(s->id());
            return ids;
        };
        owner.removeSequenceWithUndo = [this, &grid](SceneID id) {
            removed.insert(id.value());
            if (auto p = grid.coordinatesOf(id))
                grid.takeSequenceAt(*p);
        };
        grid.setOwner(std::move(owner));
    }
    // Takes x then y, while cellAt takes the row first, hence the swap. An empty cell gives a null
    // identifier. The position must lie inside the grid, as the cell is used without a check.
    SceneID at(const SequencesGrid& g, int x, int y) const
    {
        const SequenceBackend* s = g.cellAt(unsigned(y), unsigned(x))->sequence();
        return s ? s->id() : SceneID();
    }

    std::vector<std::unique_ptr<SequenceBackend>> sequences;
    // Shared by all grids of a test: a sequence removed through one no longer counts for the
    // others.
    std::set<quint32> removed;
};

// A failed parse is reported with the parser's message, but the test goes on with the root as it
// is, since a function that returns a value cannot use ASSERT.
XmlElement parse(const QByteArray& xml)
{
    XmlElement root;
    QString error;
    EXPECT_TRUE(XmlElement::parse(xml, root, &error)) << error.toStdString();
    return root;
}

} // namespace

TEST_F(GridTest, ANewGridHasItsEmptyCellsAndGrowsAroundAPlacedSequence)
{
    SequencesGrid grid(SequencesGridID(1), QSize(10, 10));
    EXPECT_EQ(grid.size(), QSize(10, 10));
    EXPECT_EQ(grid.rowCount(), 10);
    EXPECT_TRUE(grid.sequences().empty());
    EXPECT_EQ(grid.roleNames().value(Qt::UserRole), QByteArray("sequenceCellBackend"));
    EXPECT_EQ(grid.data(grid.index(2, 3), Qt::UserRole).value<SequenceCell*>(), grid.cellAt(2, 3));

    // A size of zero is accepted by the grid itself, though a record of such a size is a loading
    // error.
    SequencesGrid empty(SequencesGridID(2), QSize(0, 0));
    EXPECT_EQ(empty.columnCount(), 0);

    SequencesGrid small(SequencesGridID(3), QSize(4, 1));
    QSignalSpy sized(&small, &SequencesGrid::sizeChanged);
    ASSERT_TRUE(small.placeSequence(QPoint(3, 0), make(1)));
    // Column 3 needs 4 columns and one spare makes 5; row 0 needs 1 row and one spare makes 2.
    // Both directions grow, hence at least two sizeChanged.
    EXPECT_EQ(small.size(), QSize(5, 2)) << "one spare column and row beyond the cell";
    EXPECT_GE(sized.count(), 2);
    EXPECT_EQ(at(small, 3, 0), SceneID(1));
}

TEST_F(GridTest, PlacingOnATakenCellShiftsTheColumnRightInEveryRow)
{
    SequencesGrid grid(SequencesGridID(1), QSize(4, 3));
    grid.placeSequence(QPoint(1, 0), make(1));
    grid.placeSequence(QPoint(2, 1), make(2));
    // The cell at column 1 is taken, so everything from column 1 on moves right in all rows:
    // sequence 1 goes from column 1 to 2, and sequence 2, in another row, from 2 to 3.
    grid.placeSequence(QPoint(1, 0), make(3));
    EXPECT_EQ(at(grid, 1, 0), SceneID(3));
    EXPECT_EQ(at(grid, 2, 0), SceneID(1)) << "the occupant moved one column right";
    EXPECT_EQ(at(grid, 3, 1), SceneID(2)) << "so did every cell at or beyond x in other rows";

    EXPECT_FALSE(grid.placeSequence(QPoint(-1, 2), make(4))) << "a damaged position is refused, not asserted";
}

TEST_F(GridTest, FirstFreeCellScansRowByRowAndAddsARowWhenFull)
{
    SequencesGrid grid(SequencesGridID(1), QSize(2, 1));
    EXPECT_EQ(grid.placeSequenceInFirstFreeCell(make(1)), QPoint(0, 0));
    EXPECT_EQ(grid.placeSequenceInFirstFreeCell(make(2)), QPoint(1, 0));
    // Both cells of the only row are taken, so a row is added and its first cell used. Only that
    // row comes, with no spare one: the count ends at 2.
    EXPECT_EQ(grid.placeSequenceInFirstFreeCell(make(3)), QPoint(0, 1));
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST_F(GridTest, RowAndColumnEditsClampAndKeepTheLastSequences)
{
    SequencesGrid grid(SequencesGridID(1), QSize(10, 10));
    own(grid);
    grid.placeSequence(QPoint(0, 0), make(1));
    grid.insertRow(-5);
    EXPECT_EQ(at(grid, 0, 1), SceneID(1)) << "-5 inserts at row 0";
    // A position past the end is brought back to it, so the column is added last and 10 become 11.
    grid.insertColumn(99);
    EXPECT_EQ(grid.columnCount(), 11);

    // Sequence 1 is the only one of the project and lies in row 1, so deleting that row would
    // leave none: the request is ignored and the 11 rows stay.
    grid.deleteRow(1); // holds every sequence
    EXPECT_EQ(grid.rowCount(), 11);
    EXPECT_EQ(at(grid, 0, 1), SceneID(1));

    grid.deleteRow(99); // clamps to the last row, which is empty
    EXPECT_EQ(grid.rowCount(), 10);

    // Row 0 of this grid is empty and sequence 1 lives in the other grid, so it is not the rule on
    // the last sequences that stops the deletion but the one that keeps a row.
    SequencesGrid one(SequencesGridID(2), QSize(3, 1));
    own(one);
    one.deleteRow(0);
    EXPECT_EQ(one.rowCount(), 1) << "a grid keeps one row";
}

TEST_F(GridTest, DeletingAColumnRemovesItsSequencesBeforeTheCells)
{
    SequencesGrid grid(SequencesGridID(1), QSize(3, 2));
    own(grid);
    grid.placeSequence(QPoint(0, 0), make(1));
    SequencesGrid grid3(SequencesGridID(2), QSize(3, 2));
    own(grid3);
    // Set straight into the cells, which does not shift or grow anything, so the grid stays 3 by
    // 2. Sequence 1 lies outside column 2, which lets that column be deleted without taking the
    // last sequences.
    grid3.cellAt(0, 0)->setSequence(sequences[0].get());
    grid3.cellAt(1, 2)->setSequence(make(2));
    grid3.cellAt(0, 2)->setSequence(make(3));
    // Starts at -1, so the 0 expected at the end proves two things: the signal was sent, and the
    // column was already empty by then.
    int columnsWhenRemoved = -1;
    QObject::connect(&grid3, &QAbstractItemModel::columnsAboutToBeRemoved, [&] {
        columnsWhenRemoved = int(grid3.sequencesInColumn(2).size());
    });
    grid3.deleteColumn(2);
    EXPECT_EQ(grid3.columnCount(), 2);
    EXPECT_TRUE(removed.count(2) && removed.count(3));
    EXPECT_EQ(columnsWhenRemoved, 0) << "the sequences were gone before the model lost the column";
}

TEST_F(GridTest, SearchesFollowTheScanOrder)
{
    SequencesGrid grid(SequencesGridID(1), QSize(3, 3));
    // cellAt takes row then column. Read row by row, the order is 1 at the end of the first row, 2
    // at the start of the second, 3 in the third: by columns it would be 2, 3, 1.
    grid.cellAt(0, 2)->setSequence(make(1, QStringLiteral("Intro")));
    grid.cellAt(1, 0)->setSequence(make(2, QStringLiteral("MySeq")));
    grid.cellAt(2, 1)->setSequence(make(3, QStringLiteral("Outro")));
    const auto all = [](const SequenceBackend*) { return true; };

    EXPECT_EQ(grid.findFirstSequence(all, false)->id(), SceneID(1));
    EXPECT_EQ(grid.findFirstSequence(all, true)->id(), SceneID(3));
    EXPECT_EQ(grid.findSequenceAfter(SceneID(1), all, false)->id(), SceneID(2));
    EXPECT_EQ(grid.findSequenceAfter(SceneID(3), all, false), nullptr) << "nothing after the last";
    // The last argument turns the direction round: what comes "after" 3 when going backwards is 2.
    EXPECT_EQ(grid.findSequenceAfter(SceneID(3), all, true)->id(), SceneID(2));
    // The search by name ignores case and spaces, so "my seq" finds "MySeq".
    EXPECT_EQ(grid.findSequenceByName(QStringLiteral("my seq"))->id(), SceneID(2));
    EXPECT_EQ(grid.getCoordOf_qml(SceneID(3)), QPoint(1, 2));
    // An identifier the grid does not hold gives (-1, -1), which is no cell, so callers must test
    // for it before using the point.
    EXPECT_EQ(grid.getCoordOf_qml(SceneID(9)), QPoint(-1, -1));
    EXPECT_EQ(grid.countSequences([](const SequenceBackend* s) { return s->id().value() > 1; }), 2u);

    SequenceBackend* moved = nullptr;
    EXPECT_TRUE(grid.applyOnSequenceAt(QPoint(0, 1), [&](SequenceBackend& s) { moved = &s; }));
    EXPECT_EQ(moved->id(), SceneID(2));
    // The return value tells whether the function was called. A negative position and column 3 of
    // a 3-column grid are both outside, so they give false.
    EXPECT_FALSE(grid.applyOnSequenceAt(QPoint(-1, 0), [](SequenceBackend&) {})) << "a controller's bad cell";
    EXPECT_FALSE(grid.applyOnSequenceAt(QPoint(3, 0), [](SequenceBackend&) {}));
}

TEST_F(GridTest, SwapAndInsertMoveSequencesAndRefuseBadPositions)
{
    SequencesGrid grid(SequencesGridID(1), QSize(3, 3));
    grid.cellAt(0, 0)->setSequence(make(1));
    grid.cellAt(0, 1)->setSequence(make(2));
    grid.swapPosition(QPoint(0, 0), QPoint(1, 0));
    EXPECT_EQ(at(grid, 0, 0), SceneID(2));
    EXPECT_EQ(at(grid, 1, 0), SceneID(1));
    // Sequence 2 lands in the last cell, and the spare column and row beyond it bring the grid
    // from 3 by 3 to 4 by 4.
    grid.swapPosition(QPoint(0, 0), QPoint(2, 2)); // to an empty cell, the grid grows
    EXPECT_EQ(at(grid, 2, 2), SceneID(2));
    EXPECT_EQ(grid.size(), QSize(4, 4));

    // A column is opened at the target even though the target cell is empty. Sequence 1 goes
    // there, and sequence 2 moves from column 2 to 3 without being named in the call.
    grid.insert(QPoint(1, 0), QPoint(0, 1));
    EXPECT_EQ(at(grid, 0, 1), SceneID(1));
    EXPECT_EQ(at(grid, 3, 2), SceneID(2)) << "the inserted column moved the others right";

    const QSize before = grid.size();
    // A source outside the grid and a negative target are both ignored as a whole: neither the
    // size nor the cells change.
    grid.swapPosition(QPoint(40, 40), QPoint(0, 0));
    grid.insert(QPoint(0, 1), QPoint(-2, 0));
    EXPECT_EQ(grid.size(), before);
    EXPECT_EQ(at(grid, 0, 1), SceneID(1));
}

TEST_F(GridTest, NamesAreUniqueAmongGridsAndARenameMarksTheProjectModified)
{
    int modified = 0;
    std::vector<std::unique_ptr<SequencesGrid>> grids;
    for (int i = 1; i <= 3; ++i)
        grids.push_back(std::make_unique<SequencesGrid>(SequencesGridID(i), QSize(1, 1)));
    for (auto& g : grids) {
        SequencesGrid::Owner owner;
        // The grid asking is left out of the search, otherwise setting a grid's own name again
        // would count as taken and give it a number.
        owner.isNameTaken = [&grids](const SequencesGrid* self, const QString& name) {
            for (const auto& o : grids)
                if (o.get() != self && o->name() == name)
                    return true;
            return false;
        };
        owner.markModified = [&modified] { ++modified; };
        g->setOwner(std::move(owner));
    }
    grids[0]->setName(QStringLiteral("Sequences"));
    grids[1]->setName(QStringLiteral("Sequences"));
    EXPECT_EQ(grids[1]->name(), QStringLiteral("Sequences (1)"));
    // A name that already ends with a number gets the next one, "Sequences (2)", and not a second
    // number after the first.
    grids[2]->setName(QStringLiteral("Sequences (1)"));
    EXPECT_EQ(grids[2]->name(), QStringLiteral("Sequences (2)"));
    QSignalSpy renamed(grids[0].get(), &SequencesGrid::nameChanged);
    grids[0]->setName(QStringLiteral("Sequences"));
    EXPECT_EQ(renamed.count(), 0);
    // Four names were set but the last one was already in place, so it sent no signal and did not
    // mark the project: three changes are counted.
    EXPECT_EQ(modified, 3);

    auto* select = grids[0]->assignableInterface()->action(int(SharedConstants::SequencesGridAction::Select));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->name(), QStringLiteral("Sequencer / Sequences / Select"));
}

TEST(GridRecords, GridAndPositionRoundTripAndDamagedValuesAreCaught)
{
    QByteArray xml;
    {
        QXmlStreamWriter w(&xml);
        w.writeStartElement(QStringLiteral("grids"));
        SequencesGridBlueprint{SequencesGridID(7), QStringLiteral("Tab 2"), QSize(12, 4)}.writeXml(w);
        SequencePosition{SequencesGridID(7), QPoint(3, 2)}.writeXml(w);
        w.writeEndElement();
    }
    XmlElement root = parse(xml);
    QXmlGet cursor(root);
    // Reading a record needs the cursor inside its element, and rise must follow before the next
    // one, as sequencePosition is beside grid and not within it.
    ASSERT_TRUE(cursor.findAndDescend(QStringLiteral("grid")));
    const SequencesGridBlueprint grid = SequencesGridBlueprint::readXml(cursor);
    cursor.rise();
    EXPECT_EQ(grid.id, SequencesGridID(7));
    EXPECT_EQ(grid.name, QStringLiteral("Tab 2"));
    EXPECT_EQ(grid.size, QSize(12, 4));
    EXPECT_TRUE(grid.loadingError().isEmpty());
    ASSERT_TRUE(cursor.findAndDescend(QStringLiteral("sequencePosition")));
    const SequencePosition pos = SequencePosition::readXml(cursor);
    EXPECT_EQ(pos.gridId, SequencesGridID(7));
    EXPECT_EQ(pos.coordinates, QPoint(3, 2));

    // Damaged records: a grid id that is not a number, a size without its
    // height, a negative position, a grid without its name.
    XmlElement bad = parse("<grid><id>abc</id><name>X</name><size width=\"3\"/></grid>");
    QXmlGet c1(bad);
    const SequencesGridBlueprint b = SequencesGridBlueprint::readXml(c1);
    // A bad identifier or size does not stop the reading: the fields come back null or invalid and
    // loadingError tells of it. A grid without a name throws instead, so a caller has to handle
    // both ways.
    EXPECT_TRUE(b.id.isNull());
    EXPECT_FALSE(b.size.isValid());
    EXPECT_FALSE(b.loadingError().isEmpty());

    XmlElement negative = parse("<sequencePosition><gridID>1</gridID><coordinates x=\"-1\" y=\"2\"/></sequencePosition>");
    QXmlGet c2(negative);
    EXPECT_FALSE(SequencePosition::readXml(c2).isValid());

    XmlElement nameless = parse("<grid><id>1</id><size width=\"3\" height=\"3\"/></grid>");
    QXmlGet c3(nameless);
    EXPECT_THROW(SequencesGridBlueprint::readXml(c3), std::runtime_error);
}

TEST(GridRecords, RecordsBeyondTheGridLimitsAreLoadingErrors)
{
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();
    struct SizeCase
    {
        QSize size;
        bool accepted;
    };
    // The limits themselves are accepted and one more is not. The largest int is there because a
    // check that first adds to the size or multiplies its sides would overflow.
    const SizeCase sizes[] = {
        {QSize(SequencesGridLimits::maxColumns, SequencesGridLimits::maxRows), true},
        {QSize(1, 1), true},
        {QSize(SequencesGridLimits::maxColumns + 1, 1), false},
        {QSize(1, SequencesGridLimits::maxRows + 1), false},
        {QSize(100000, 100000), false},
        {QSize(intMax, intMax), false},
        {QSize(0, 4), false},
    };
    for (const SizeCase& c : sizes) {
        const SequencesGridBlueprint grid{SequencesGridID(1), QStringLiteral("G"), c.size};
        EXPECT_EQ(grid.loadingError().isEmpty(), c.accepted) << c.size.width() << " x " << c.size.height();
    }

    struct PositionCase
    {
        QPoint point;
        bool accepted;
    };
    // Positions count from 0, so the last one accepted is one less than the maximum, and the
    // maximum itself is already outside.
    const PositionCase positions[] = {
        {QPoint(0, 0), true},
        {QPoint(SequencesGridLimits::maxColumns - 1, SequencesGridLimits::maxRows - 1), true},
        {QPoint(SequencesGridLimits::maxColumns, 0), false},
        {QPoint(0, SequencesGridLimits::maxRows), false},
        {QPoint(intMax, 0), false},
        {QPoint(0, intMax), false},
        {QPoint(intMin, 0), false},
        {QPoint(0, intMin), false},
        {QPoint(-1, 2), false},
    };
    for (const PositionCase& c : positions) {
        const QByteArray xml = QStringLiteral("<sequencePosition><gridID>1</gridID><coordinates x=\"%1\" y=\"%2\"/>"
                                              "</sequencePosition>")
                                   .arg(c.point.x())
                                   .arg(c.point.y())
                                   .toUtf8();
        XmlElement root = parse(xml);
        QXmlGet cursor(root);
        const SequencePosition read = SequencePosition::readXml(cursor);
        // The damaged values are kept as read and not brought back into range, so it is up to the
        // caller to ask isValid or loadingError before placing anything.
        EXPECT_EQ(read.coordinates, c.point);
        EXPECT_EQ(read.isValid(), c.accepted) << c.point.x() << ", " << c.point.y();
        EXPECT_EQ(read.loadingError().isEmpty(), c.accepted) << c.point.x() << ", " << c.point.y();
        // The sequence's record takes over the error of its position. It is given a name so that
        // the position is the only thing that changes between the cases.
        SequenceBlueprint sequence;
        sequence.name = QStringLiteral("S");
        sequence.position = read;
        EXPECT_EQ(sequence.loadingError().isEmpty(), c.accepted) << c.point.x() << ", " << c.point.y();
    }
}

TEST_F(GridTest, PlacementsAndEditsStopAtTheGridLimits)
{
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();
    constexpr int maxX = SequencesGridLimits::maxColumns - 1;
    constexpr int maxY = SequencesGridLimits::maxRows - 1;
    SequencesGrid grid(SequencesGridID(1), QSize(2, 2));
    own(grid);
    OV2::test::MessageCapture capture;
    for (const QPoint p : {QPoint(intMax, 0), QPoint(0, intMax), QPoint(intMin, 0), QPoint(0, intMin),
                           QPoint(maxX + 1, 0)})
        EXPECT_FALSE(grid.placeSequence(p, make(1))) << p.x() << ", " << p.y();
    // A refused placement must not have grown the grid on the way, whichever end of the int range
    // it came from.
    EXPECT_EQ(grid.size(), QSize(2, 2));

    // The last cell of the limits leaves no spare column or row beyond it.
    ASSERT_TRUE(grid.placeSequence(QPoint(maxX, maxY), make(2)));
    EXPECT_EQ(grid.size(), QSize(SequencesGridLimits::maxColumns, SequencesGridLimits::maxRows));
    // The positions would be acceptable, 0 as it is and the smallest int brought back to 0, but
    // the grid is full in both directions. Each refusal is told with a message naming the limit.
    grid.insertColumn(0);
    grid.insertRow(intMin);
    EXPECT_EQ(grid.size(), QSize(SequencesGridLimits::maxColumns, SequencesGridLimits::maxRows));
    EXPECT_TRUE(capture.contains(QStringLiteral("at most %1 columns").arg(SequencesGridLimits::maxColumns)));
    EXPECT_TRUE(capture.contains(QStringLiteral("at most %1 rows").arg(SequencesGridLimits::maxRows)));

    // A taken cell of a full-width grid refuses, and its occupant stays.
    EXPECT_FALSE(grid.placeSequence(QPoint(maxX, maxY), make(3)));
    EXPECT_EQ(at(grid, maxX, maxY), SceneID(2));
    // insert needs a new column too, so it must give up before taking the sequence out of its
    // source cell.
    grid.insert(QPoint(maxX, maxY), QPoint(0, 0));
    EXPECT_EQ(at(grid, maxX, maxY), SceneID(2));
    grid.swapPosition(QPoint(maxX, maxY), QPoint(intMax, intMax));
    EXPECT_EQ(at(grid, maxX, maxY), SceneID(2));
    // A swap inside the grid needs no new cell, so it still works when the grid is full.
    grid.swapPosition(QPoint(maxX, maxY), QPoint(0, 0));
    EXPECT_EQ(at(grid, 0, 0), SceneID(2));
    EXPECT_EQ(grid.size(), QSize(SequencesGridLimits::maxColumns, SequencesGridLimits::maxRows));
}
