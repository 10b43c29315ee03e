/*
 * Holds sequences in a rectangular table of cells and serves it as a Qt table model, together with
 * the XML records of a grid and of a sequence's place in it. Every row has the same length, so
 * columnCount() can read the first row alone. A QPoint means column in x and row in y, while
 * cellAt takes the row first. Searches over the whole grid run through forEachCell; edits grow the
 * table through insertRow and insertColumn, which keep to SequencesGridLimits. Name checks, the
 * list of all sequences and undoable removals go through the m_owner callbacks, which may be unset
 * and are tested before use.
 */
#include "app/sequences/sequencesgrid.h"

#include "app/sequences/sequencebackend.h"
#include "src/core/base/ovcheck.h"
#include "src/ressource/qxmlputget.h"
#include "src/core/base/uniquename.h"

#include <QDebug>
#include <QXmlStreamWriter>

#include <algorithm>

#define UNIT "app/sequences/sequencesgrid"

namespace OV2 {

// ---- records

namespace {

// The text as a decimal number, 0 when it is not one.
quint32 decimalOrZero(const QString& text)
{
    bool ok = false;
    const qulonglong v = text.trimmed().toULongLong(&ok);
    // A number past 32 bits gives 0 instead of being cut: "4294967297" would otherwise turn into
    // the identifier 1.
    return ok && v <= 0xffffffffull ? quint32(v) : 0u;
}

} // namespace

// Expects to be inside the "grid" element that writeXml opens. An absent "id", "name" or "size"
// throws; unusable values are kept in the record for loadingError to report.
SequencesGridBlueprint SequencesGridBlueprint::readXml(QXmlGet& cursor)
{
    SequencesGridBlueprint b;
    cursor.findOrThrow(QStringLiteral("id"));
    b.id = SequencesGridID(decimalOrZero(cursor.getString()));
    cursor.findOrThrow(QStringLiteral("name"));
    b.name = cursor.getString();
    cursor.findOrThrow(QStringLiteral("size"));
    const XmlElement* size = cursor.current();
    bool w = false;
    bool h = false;
    const int width = size->attribute(QStringLiteral("width")).toInt(&w);
    const int height = size->attribute(QStringLiteral("height")).toInt(&h);
    // Both numbers must parse: a width of 8 with an unreadable height gives QSize(), which is -1 x
    // -1 and is refused by loadingError, not 8 x 0.
    b.size = w && h ? QSize(width, height) : QSize();
    return b;
}

void SequencesGridBlueprint::writeXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("grid"));
    writer.writeTextElement(QStringLiteral("id"), QString::number(id.value()));
    writer.writeTextElement(QStringLiteral("name"), name);
    writer.writeStartElement(QStringLiteral("size"));
    writer.writeAttribute(QStringLiteral("width"), QString::number(size.width()));
    writer.writeAttribute(QStringLiteral("height"), QString::number(size.height()));
    writer.writeEndElement();
    writer.writeEndElement();
}

// An empty string means that no error was found. The first failing test is the one reported; 1 x 1
// is the smallest size accepted, and a size equal to the limits passes.
QString SequencesGridBlueprint::loadingError() const
{
    if (id.isNull())
        return QStringLiteral("A grid has no valid \"id\"");
    if (!size.isValid() || size.width() < 1 || size.height() < 1)
        return QStringLiteral("The grid \"%1\" has an invalid \"size\"").arg(name);
    if (size.width() > SequencesGridLimits::maxColumns || size.height() > SequencesGridLimits::maxRows)
        return QStringLiteral("The grid \"%1\" has %2 columns and %3 rows, more than %4 x %5")
            .arg(name)
            .arg(size.width())
            .arg(size.height())
            .arg(SequencesGridLimits::maxColumns)
            .arg(SequencesGridLimits::maxRows);
    return QString();
}

SequencePosition SequencePosition::readXml(QXmlGet& cursor)
{
    SequencePosition p;
    cursor.findOrThrow(QStringLiteral("gridID"));
    p.gridId = SequencesGridID(decimalOrZero(cursor.getString()));
    cursor.findOrThrow(QStringLiteral("coordinates"));
    const XmlElement* c = cursor.current();
    bool xOk = false;
    bool yOk = false;
    const int x = c->attribute(QStringLiteral("x")).toInt(&xOk);
    const int y = c->attribute(QStringLiteral("y")).toInt(&yOk);
    // One unreadable coordinate drops both: an x of 3 with a y that does not parse gives (0, 0),
    // not (3, 0).
    p.coordinates = xOk && yOk ? QPoint(x, y) : QPoint(0, 0);
    return p;
}

QString SequencePosition::loadingError() const
{
    if (isValid())
        return QString();
    return QStringLiteral("A sequence is at the cell (%1, %2), outside a grid of at most %3 columns and %4 rows")
        .arg(coordinates.x())
        .arg(coordinates.y())
        .arg(SequencesGridLimits::maxColumns)
        .arg(SequencesGridLimits::maxRows);
}

void SequencePosition::writeXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("sequencePosition"));
    writer.writeTextElement(QStringLiteral("gridID"), QString::number(gridId.value()));
    writer.writeStartElement(QStringLiteral("coordinates"));
    writer.writeAttribute(QStringLiteral("x"), QString::number(coordinates.x()));
    writer.writeAttribute(QStringLiteral("y"), QString::number(coordinates.y()));
    writer.writeEndElement();
    writer.writeEndElement();
}

// ---- the grid

namespace {

// A trigger: every call selects the grid.
class SelectGridAction : public AssignableAction
{
public:
    SelectGridAction(NameFunction name, std::function<void()> select)
        : AssignableAction(
            ValueType::Bool,
            [select = std::move(select)](SceneID, int, const ActionValue&) {
                if (select)
                    select();
            },
            std::move(name), [](AssignableAction&) {})
    {
    }
};

} // namespace

SequencesGrid::SequencesGrid(SequencesGridID id, QSize size)
    : m_id(id)
{
    static const int registered = qRegisterMetaType<SequenceCell*>("OV2::SequenceCell*");
    Q_UNUSED(registered);
    // Records are checked before a grid is made of them; a size past the
    // limits that still comes here is cut to them.
    ov_verify(size.width() <= SequencesGridLimits::maxColumns && size.height() <= SequencesGridLimits::maxRows,
              OV_CHECK_MSG(UNIT, QStringLiteral("SequencesGrid of %1 x %2 cut to the limits").arg(size.width()).arg(size.height())));
    const int columns = std::clamp(size.width(), 0, SequencesGridLimits::maxColumns);
    const int rows = std::clamp(size.height(), 0, SequencesGridLimits::maxRows);
    beginResetModel();
    for (int r = 0; r < rows; ++r) {
        std::vector<std::unique_ptr<SequenceCell>> row;
        for (int c = 0; c < columns; ++c)
            row.push_back(std::make_unique<SequenceCell>());
        m_rows.push_back(std::move(row));
    }
    endResetModel();

    m_assignableInterface = std::make_unique<AssignableInterface<SharedConstants::SequencesGridAction>>();
    AssignableInterfaceBase::Actions actions;
    // Both lambdas read the grid when they run, not now: the name follows later calls of setName,
    // and m_owner.select may be filled in after construction.
    auto select = std::make_unique<SelectGridAction>(
        [this] { return QStringLiteral("Sequencer / %1 / Select").arg(m_name); },
        [this] {
            if (m_owner.select)
                m_owner.select(m_id);
        });
    // The raw pointer is taken before the move below empties select. As the context object of the
    // connection, the action also ends the connection when it is destroyed.
    AssignableAction* action = select.get();
    connect(this, &SequencesGrid::nameChanged, action, [action] { emit action->nameChanged(action->name()); });
    actions[int(SharedConstants::SequencesGridAction::Select)] = std::move(select);
    m_assignableInterface->setActions(std::move(actions));
}

SequencesGrid::~SequencesGrid()
{
    // The action's lambdas capture this, so the interface goes first, while the name, the owner
    // callbacks and the cells still exist.
    m_assignableInterface.reset();
    m_rows.clear();
}

int SequencesGrid::rowCount(const QModelIndex&) const
{
    return int(m_rows.size());
}

int SequencesGrid::columnCount(const QModelIndex&) const
{
    return m_rows.empty() ? 0 : int(m_rows.front().size());
}

QVariant SequencesGrid::data(const QModelIndex& index, int role) const
{
    // The contains test covers an index whose cell has since been deleted, which would otherwise
    // reach cellAt out of bounds.
    if (role == CellRole && index.isValid() && contains(QPoint(index.column(), index.row())))
        return QVariant::fromValue(cellAt(unsigned(index.row()), unsigned(index.column())));
    qDebug() << "data" << index << "value" << QVariant();
    return QVariant();
}

QHash<int, QByteArray> SequencesGrid::roleNames() const
{
    return {{CellRole, QByteArrayLiteral("sequenceCellBackend")}};
}

void SequencesGrid::setName(const QString& name)
{
    // The comparison is made with the adjusted name: a request that resolves to the present name
    // emits nothing and does not mark the project as modified.
    const QString unique = makeUniqueNameAmongGrids(name);
    if (unique == m_name)
        return;
    // Stored before the signal, because the slot connected in the constructor rebuilds the
    // action's name from m_name.
    m_name = unique;
    emit nameChanged();
    // A renamed grid is saved with the project.
    if (m_owner.markModified)
        m_owner.markModified();
}

QString SequencesGrid::makeUniqueNameAmongGrids(const QString& name) const
{
    if (!m_owner.isNameTaken)
        return name;
    return makeUniqueName(
        name, [this](const QString& n) { return m_owner.isNameTaken(this, n); }, QStringLiteral(" (%1)"));
}

bool SequencesGrid::contains(QPoint p) const
{
    return p.x() >= 0 && p.y() >= 0 && p.x() < columnCount() && p.y() < rowCount();
}

SequenceCell* SequencesGrid::cellAt(unsigned row, unsigned column) const
{
    // The unsigned parameters fold two tests into one: a negative coordinate cast by a caller,
    // such as -1, becomes 4294967295 and fails the upper bound. The cell returned stays owned by
    // the grid and dies with its row or column.
    ov_assert(row < unsigned(rowCount()) && column < unsigned(columnCount()),
              OV_CHECK_MSG(UNIT, QStringLiteral("SequencesGrid out of bounds (%1, %2)").arg(row).arg(column)));
    return m_rows[row][column].get();
}

// Reports a refusal under the caller's operation name and returns false. placeSequence and insert
// ask this beforehand, since insertColumn returns nothing and would leave them writing to a cell
// that was not shifted.
bool SequencesGrid::canInsertColumn(const char* operation) const
{
    return ov_verify(columnCount() < SequencesGridLimits::maxColumns,
                     OV_CHECK_MSG(UNIT, QStringLiteral("SequencesGrid::%1 refused: a grid has at most %2 columns")
                                            .arg(QLatin1String(operation))
                                            .arg(SequencesGridLimits::maxColumns)));
}

bool SequencesGrid::canInsertRow(const char* operation) const
{
    return ov_verify(rowCount() < SequencesGridLimits::maxRows,
                     OV_CHECK_MSG(UNIT, QStringLiteral("SequencesGrid::%1 refused: a grid has at most %2 rows")
                                            .arg(QLatin1String(operation))
                                            .arg(SequencesGridLimits::maxRows)));
}

// For the point (3, 1) this asks for 5 columns and 3 rows: 4 and 2 to hold the cell, plus one
// spare of each. New ones are appended at the end, so existing coordinates keep their meaning.
void SequencesGrid::ensureCell(QPoint p)
{
    ov_assert(p.x() >= 0 && p.y() >= 0, OV_CHECK_MSG(UNIT, QStringLiteral("SequencesGrid coordinates cannot be negative")));
    ov_assert(SequencesGridLimits::allows(p),
              OV_CHECK_MSG(UNIT, QStringLiteral("SequencesGrid coordinates beyond the limits (%1, %2)").arg(p.x()).arg(p.y())));
    // The spare column and row stop at the limits; the point itself is below them.
    const int columns = std::min(p.x() + 2, SequencesGridLimits::maxColumns);
    const int rows = std::min(p.y() + 2, SequencesGridLimits::maxRows);
    while (columnCount() < columns)
        insertColumn(columnCount());
    while (rowCount() < rows)
        insertRow(rowCount());
}

bool SequencesGrid::placeSequence(QPoint p, SequenceBackend* sequence)
{
    if (!ov_verify(SequencesGridLimits::allows(p),
                   OV_CHECK_MSG(UNIT, QStringLiteral("Refused a sequence at the cell (%1, %2): a grid has at most %3 columns and %4 rows")
                                          .arg(p.x()).arg(p.y())
                                          .arg(SequencesGridLimits::maxColumns)
                                          .arg(SequencesGridLimits::maxRows))))
        return false;
    ensureCell(p);
    if (!cellAt(unsigned(p.y()), unsigned(p.x()))->isEmpty()) {
        // On a grid of full width insertColumn would do nothing, and setSequence would then hit
        // the occupied cell.
        if (!canInsertColumn("placeSequence"))
            return false;
        // The column goes in across the whole grid. For p = (2, 1) the occupant moves to (3, 1),
        // and whatever was at (2, 0) moves to (3, 0) as well.
        insertColumn(p.x());
        ensureCell(p);
    }
    cellAt(unsigned(p.y()), unsigned(p.x()))->setSequence(sequence);
    return true;
}

// Free cells are taken row by row from the top left. On a full grid of 3 columns and 2 rows a
// third row is added and (0, 2) is returned; (-1, -1) means that the row limit was reached and
// nothing was placed.
QPoint SequencesGrid::placeSequenceInFirstFreeCell(SequenceBackend* sequence)
{
    if (const std::optional<QPoint> free = findCoordinates([](const SequenceCell* c) { return c->isEmpty(); })) {
        cellAt(unsigned(free->y()), unsigned(free->x()))->setSequence(sequence);
        return *free;
    }
    if (!canInsertRow("placeSequenceInFirstFreeCell"))
        return QPoint(-1, -1);
    if (columnCount() == 0)
        insertColumn(0);
    insertRow(rowCount());
    cellAt(unsigned(rowCount() - 1), 0)->setSequence(sequence);
    return QPoint(0, rowCount() - 1);
}

bool SequencesGrid::takeSequenceAt(QPoint p)
{
    if (!ov_verify(contains(p), OV_CHECK_MSG(UNIT, QStringLiteral("SequencesGrid out of bounds (%1, %2)").arg(p.y()).arg(p.x()))))
        return false;
    cellAt(unsigned(p.y()), unsigned(p.x()))->takeSequence();
    return true;
}

// The result is about the cell, not the sequence: function is skipped for an empty cell, yet true
// is returned. A point outside the grid is an ordinary answer here and raises no report, unlike in
// takeSequenceAt.
bool SequencesGrid::applyOnSequenceAt(QPoint p, const std::function<void(SequenceBackend&)>& function) const
{
    if (!contains(p))
        return false;
    if (SequenceBackend* s = cellAt(unsigned(p.y()), unsigned(p.x()))->sequence())
        function(*s);
    return true;
}

// Calls f for each cell, row by row, until f returns false. Backwards reverses both directions: on
// 3 columns and 2 rows it starts at (2, 1), goes on to (1, 1) and ends at (0, 0). The counts are
// read ahead, so f must not insert or delete rows or columns.
template<class F>
void SequencesGrid::forEachCell(bool backwards, F&& f) const
{
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        const int r = backwards ? rows - 1 - i : i;
        const int cols = int(m_rows[r].size());
        for (int j = 0; j < cols; ++j) {
            const int c = backwards ? cols - 1 - j : j;
            if (!f(QPoint(c, r), m_rows[r][c].get()))
                return;
        }
    }
}

std::optional<QPoint> SequencesGrid::findCoordinates(const std::function<bool(const SequenceCell*)>& test) const
{
    std::optional<QPoint> found;
    forEachCell(false, [&](QPoint p, const SequenceCell* cell) {
        if (test(cell)) {
            found = p;
            return false;
        }
        return true;
    });
    return found;
}

std::optional<QPoint> SequencesGrid::coordinatesOf(SceneID id) const
{
    return findCoordinates([id](const SequenceCell* c) { return c->sequence() && c->sequence()->id() == id; });
}

SequenceBackend* SequencesGrid::findSequenceByName(const QString& name) const
{
    // Both sides go through nameLookupKey, so two names match when their keys do. Of several
    // matches the first in reading order wins.
    const QString wanted = nameLookupKey(name);
    SequenceBackend* found = nullptr;
    forEachCell(false, [&](QPoint, const SequenceCell* c) {
        if (c->sequence() && nameLookupKey(c->sequence()->name()) == wanted) {
            found = c->sequence();
            return false;
        }
        return true;
    });
    return found;
}

bool SequencesGrid::holdsSequence(SceneID id) const
{
    return coordinatesOf(id).has_value();
}

std::vector<SequenceBackend*> SequencesGrid::sequences() const
{
    std::vector<SequenceBackend*> out;
    forEachCell(false, [&](QPoint, const SequenceCell* c) {
        if (c->sequence())
            out.push_back(c->sequence());
        return true;
    });
    return out;
}

std::vector<SequenceBackend*> SequencesGrid::sequencesInRow(int row) const
{
    std::vector<SequenceBackend*> out;
    if (row < 0 || row >= rowCount())
        return out;
    for (const auto& c : m_rows[row])
        if (c->sequence())
            out.push_back(c->sequence());
    return out;
}

std::vector<SequenceBackend*> SequencesGrid::sequencesInColumn(int column) const
{
    std::vector<SequenceBackend*> out;
    if (column < 0)
        return out;
    for (const auto& row : m_rows)
        if (column < int(row.size()) && row[column]->sequence())
            out.push_back(row[column]->sequence());
    return out;
}

unsigned SequencesGrid::countSequences(const std::function<bool(const SequenceBackend*)>& test) const
{
    unsigned n = 0;
    for (const SequenceBackend* s : sequences())
        if (test(s))
            ++n;
    return n;
}

// Walks past the sequence named by after and returns the next one that satisfies test. There is no
// wrap-around: null comes back when none follows, and also when after is not in the grid.
SequenceBackend* SequencesGrid::findSequenceAfter(SceneID after, const std::function<bool(const SequenceBackend*)>& test,
                                                  bool backwards) const
{
    // A null identifier counts as already passed, which is how findFirstSequence starts with the
    // first sequence it meets.
    bool passed = after.isNull();
    SequenceBackend* found = nullptr;
    forEachCell(backwards, [&](QPoint, const SequenceCell* c) {
        SequenceBackend* s = c->sequence();
        if (!s)
            return true;
        if (passed && test(s)) {
            found = s;
            return false;
        }
        // Marked only after the test above, so the sequence named by after is not itself a
        // candidate.
        if (s->id() == after)
            passed = true;
        return true;
    });
    return found;
}

SequenceBackend* SequencesGrid::findFirstSequence(const std::function<bool(const SequenceBackend*)>& test,
                                                  bool backwards) const
{
    return findSequenceAfter(SceneID(), test, backwards);
}

// Tells whether held contains every sequence the owner lists. If the owner lists 4, 7 and 9 and a
// row holds 4 and 7, the answer is false, as 9 lies elsewhere. Without an allSequences callback
// the answer is true, and deleteRow and deleteColumn then decline to delete.
bool SequencesGrid::everySequenceAmong(const std::vector<SequenceBackend*>& held) const
{
    if (!m_owner.allSequences)
        return true;
    for (SceneID id : m_owner.allSequences())
        if (std::none_of(held.begin(), held.end(), [id](const SequenceBackend* s) { return s->id() == id; }))
            return false;
    return true;
}

void SequencesGrid::removeWithUndo(const std::vector<SequenceBackend*>& removed)
{
    // By identifier: a removal may delete the other sequences' backends.
    std::vector<SceneID> ids;
    for (const SequenceBackend* s : removed)
        ids.push_back(s->id());
    for (SceneID id : ids)
        if (m_owner.removeSequenceWithUndo)
            m_owner.removeSequenceWithUndo(id);
}

bool SequencesGrid::areLastSequencesOnRow(uint rowIndex)
{
    return everySequenceAmong(sequencesInRow(int(rowIndex)));
}

bool SequencesGrid::areLastSequencesOnColumn(uint columnIndex)
{
    return everySequenceAmong(sequencesInColumn(int(columnIndex)));
}

bool SequencesGrid::areAllSequencesInGrid()
{
    return everySequenceAmong(sequences());
}

QPoint SequencesGrid::getCoordOf_qml(SceneID sid)
{
    // No cell can have the coordinates (-1, -1), so they stand for "not found".
    return coordinatesOf(sid).value_or(QPoint(-1, -1));
}

void SequencesGrid::insertRow(int rowIndex)
{
    if (!canInsertRow("insertRow"))
        return;
    const int index = std::clamp(rowIndex, 0, rowCount());
    // Views need the begin call while the table still has its old shape and the end call once it
    // has the new one; sizeChanged follows when the counts are right again.
    beginInsertRows(QModelIndex(), index, index);
    std::vector<std::unique_ptr<SequenceCell>> row;
    // The new row takes the present width, which keeps all rows equally long.
    for (int c = 0; c < columnCount(); ++c)
        row.push_back(std::make_unique<SequenceCell>());
    m_rows.insert(m_rows.begin() + index, std::move(row));
    endInsertRows();
    emit sizeChanged();
}

void SequencesGrid::insertColumn(int columnIndex)
{
    if (!canInsertColumn("insertColumn"))
        return;
    const int index = std::clamp(columnIndex, 0, columnCount());
    // One cell goes into each row at the same index, all within a single begin/end pair, so that
    // views are told of one whole column.
    beginInsertColumns(QModelIndex(), index, index);
    for (auto& row : m_rows)
        row.insert(row.begin() + index, std::make_unique<SequenceCell>());
    endInsertColumns();
    emit sizeChanged();
}

// Removes a row with its sequences, except when it is the only row or holds all the sequences the
// owner lists; both refusals are silent.
void SequencesGrid::deleteRow(int rowIndex)
{
    if (rowCount() < 2)
        return;
    const int index = std::clamp(rowIndex, 0, rowCount() - 1);
    if (areLastSequencesOnRow(uint(index)))
        return;
    // The sequences go first (each removal is undoable); the row leaves the
    // model only once they are gone.
    removeWithUndo(sequencesInRow(index));
    // The owner's callback ran in between and may have changed the grid, so the bounds are tested
    // again before the index is announced to the views.
    if (index >= rowCount() || rowCount() < 2)
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.erase(m_rows.begin() + index);
    endRemoveRows();
    emit sizeChanged();
}

void SequencesGrid::deleteColumn(int columnIndex)
{
    if (columnCount() < 2)
        return;
    const int index = std::clamp(columnIndex, 0, columnCount() - 1);
    if (areLastSequencesOnColumn(uint(index)))
        return;
    // Same order as in deleteRow: sequences out through the owner, bounds tested again, then the
    // cells erased.
    removeWithUndo(sequencesInColumn(index));
    if (index >= columnCount() || columnCount() < 2)
        return;
    beginRemoveColumns(QModelIndex(), index, index);
    for (auto& row : m_rows)
        row.erase(row.begin() + index);
    endRemoveColumns();
    emit sizeChanged();
}

// Moves a sequence into a new column at the target, so nothing there is overwritten. From (0, 0)
// to (2, 0), the sequence ends at (2, 0), what stood there is at (3, 0), and the cell (0, 0) is
// left empty.
void SequencesGrid::insert(QPoint from, QPoint to)
{
    if (!ov_verify(contains(from) && SequencesGridLimits::allows(to),
                   OV_CHECK_MSG(UNIT, QStringLiteral("Refused a move from (%1, %2) to (%3, %4)")
                                          .arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()))))
        return;
    // Asked before the sequence is taken out; a refusal after that would leave it in no cell.
    if (!canInsertColumn("insert"))
        return;
    // Taken out before the insertion, because the new column may shift the source: with from (4,
    // 0) and to (1, 0), its cell ends up at (5, 0).
    SequenceBackend* moved = cellAt(unsigned(from.y()), unsigned(from.x()))->takeSequence();
    insertColumn(to.x());
    // insertColumn clamps to.x() to the right edge and adds no rows, so a target further out still
    // needs this call.
    ensureCell(to);
    cellAt(unsigned(to.y()), unsigned(to.x()))->setSequence(moved);
}

void SequencesGrid::swapPosition(QPoint from, QPoint to)
{
    if (from == to)
        return;
    if (!ov_verify(contains(from) && SequencesGridLimits::allows(to),
                   OV_CHECK_MSG(UNIT, QStringLiteral("Refused a swap of (%1, %2) and (%3, %4)")
                                          .arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()))))
        return;
    // Growth is only at the end, so from still names the same cell afterwards.
    ensureCell(to);
    SequenceCell* a = cellAt(unsigned(from.y()), unsigned(from.x()));
    SequenceCell* b = cellAt(unsigned(to.y()), unsigned(to.x()));
    // Between the two setSequence calls below both cells have been given the same sequence;
    // fromSeq keeps the one that would otherwise be lost.
    SequenceBackend* fromSeq = a->sequence();
    a->setSequence(b->sequence());
    b->setSequence(fromSeq);
}

} // namespace OV2
