#pragma once

// A grid of sequences, as the sequencer panel shows it: a flat table model
// whose every cell is a SequenceCell, empty or holding a sequence (owned by
// the sequence manager; a sequence sits in at most one cell of all grids).
// Points are (x = column, y = row) from the top left; size is (columns, rows).
//
// Structural changes run on the GUI thread (the model's signals drive the
// view); other threads read a grid only through the sequence manager, under
// its lock. Positions from outside (QML, controllers, files) are checked
// here and refused with a warning; cellAt and ensureCell treat a bad
// position as a programming error.
//
// A grid holds at most SequencesGridLimits::maxColumns columns and maxRows
// rows: a grid record or a position beyond them is a loading error, and an
// edit that would grow the grid past them is refused with a warning.

#include "app/sequences/sequencecell.h"
#include "app/sequences/sequencerids.h"
#include "app/sequences/uniquename.h"
#include "app/sharedconstants.h"
#include "src/core/base/ids.h"
#include "src/ressource/assignableaction.h"

#include <QAbstractTableModel>
#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

class SequenceBackend;

namespace SequencesGridLimits {
constexpr int maxColumns = 256;
constexpr int maxRows = 256;
// Whether a cell at the point may exist in a grid.
inline bool allows(QPoint p)
{
    return p.x() >= 0 && p.y() >= 0 && p.x() < maxColumns && p.y() < maxRows;
}
} // namespace SequencesGridLimits

// A grid as a project file stores it.
struct SequencesGridBlueprint
{
    SequencesGridID id;
    QString name;
    QSize size; // invalid unless both attributes were present

    // Reads "grid" (the cursor's current element): "id", "name" and "size"
    // must exist (std::runtime_error "failed to find" otherwise).
    static SequencesGridBlueprint readXml(QXmlGet& cursor);
    void writeXml(QXmlStreamWriter& writer) const;
    // Empty when the record can be built: a non-zero identifier and a
    // size of at least one row and one column, within the grid limits.
    QString loadingError() const;
};

// Where a sequence sits, inside the sequence's record.
struct SequencePosition
{
    SequencesGridID gridId;
    QPoint coordinates;

    // Reads "sequencePosition" (the cursor's current element).
    static SequencePosition readXml(QXmlGet& cursor);
    void writeXml(QXmlStreamWriter& writer) const;
    // Coordinates outside the grid limits (negative ones among them) come
    // only from a damaged file.
    bool isValid() const { return SequencesGridLimits::allows(coordinates); }
    // Empty when valid; else the message that says why not.
    QString loadingError() const;
};

class SequencesGrid : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(OV2::SequencesGridID id READ id CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QSize size READ size NOTIFY sizeChanged)
    Q_PROPERTY(OV2::AssignableInterfaceBase* assignableInterface READ assignableInterface CONSTANT)

public:
    static constexpr int CellRole = Qt::UserRole;

    SequencesGrid(SequencesGridID id, QSize size);
    ~SequencesGrid() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    SequencesGridID id() const { return m_id; }
    QString name() const { return m_name; }
    // Made unique among the manager's grids with " (%1)"; a change marks the
    // project modified.
    void setName(const QString& name);
    QSize size() const { return QSize(columnCount(), rowCount()); }
    bool contains(QPoint point) const;
    AssignableInterfaceBase* assignableInterface() const { return m_assignableInterface.get(); }

    // Both inside the grid (asserted).
    SequenceCell* cellAt(unsigned row, unsigned column) const;
    // Grows the grid so that the cell exists with one spare row and column
    // beyond it (none past the limits). The point lies within the grid
    // limits (asserted).
    void ensureCell(QPoint point);
    // Puts the sequence at the point, inserting a column at x when the cell
    // is taken. False (warned) for a point outside the grid limits, or a
    // taken cell when the grid has its most columns.
    bool placeSequence(QPoint point, SequenceBackend* sequence);
    // The first empty cell, else the first cell of a new last row; (-1, -1)
    // (warned), and the sequence in no cell, when the grid is full.
    QPoint placeSequenceInFirstFreeCell(SequenceBackend* sequence);
    // Empties the cell; false (warned) for a point outside the grid.
    bool takeSequenceAt(QPoint point);
    // Runs the function on the cell's sequence, if any; false for a point
    // outside the grid.
    bool applyOnSequenceAt(QPoint point, const std::function<void(SequenceBackend&)>& function) const;

    std::optional<QPoint> findCoordinates(const std::function<bool(const SequenceCell*)>& test) const;
    std::optional<QPoint> coordinatesOf(SceneID id) const;
    // Names compared in lower case without blanks.
    SequenceBackend* findSequenceByName(const QString& name) const;
    bool holdsSequence(SceneID id) const;
    std::vector<SequenceBackend*> sequences() const;
    std::vector<SequenceBackend*> sequencesInRow(int row) const;
    std::vector<SequenceBackend*> sequencesInColumn(int column) const;
    unsigned countSequences(const std::function<bool(const SequenceBackend*)>& test) const;
    // The next accepted sequence after `after` in scan order (rows top to
    // bottom, cells left to right), or backwards; with 0 the first (last).
    SequenceBackend* findSequenceAfter(SceneID after, const std::function<bool(const SequenceBackend*)>& test,
                                       bool backwards) const;
    SequenceBackend* findFirstSequence(const std::function<bool(const SequenceBackend*)>& test,
                                       bool backwards) const;

    // What the grid asks of the sequences it does not own: every sequence of
    // the project, and the undoable removal of one. Installed by the
    // sequence manager; empty: no sequences, nothing removed.
    struct Owner
    {
        std::function<std::vector<SceneID>()> allSequences;
        std::function<void(SceneID)> removeSequenceWithUndo;
        // Every grid's name but this one's.
        std::function<bool(const SequencesGrid*, const QString&)> isNameTaken;
        std::function<void(SequencesGridID)> select;
        std::function<void()> markModified;
    };
    void setOwner(Owner owner) { m_owner = std::move(owner); }

public slots:
    void swapPosition(QPoint fromCoord, QPoint toCoord);
    void insert(QPoint fromCoord, QPoint toCoord);
    void insertRow(int rowIndex);
    void insertColumn(int columnIndex);
    void deleteRow(int rowIndex);
    void deleteColumn(int columnIndex);
    bool areLastSequencesOnRow(uint rowIndex);
    bool areLastSequencesOnColumn(uint columnIndex);
    bool areAllSequencesInGrid();
    QPoint getCoordOf_qml(OV2::SceneID sid);

signals:
    void nameChanged();
    void sizeChanged();

private:
    QString makeUniqueNameAmongGrids(const QString& name) const;
    // False, with a warning naming the operation, when one more column
    // (row) would pass the grid limits.
    bool canInsertColumn(const char* operation) const;
    bool canInsertRow(const char* operation) const;
    bool everySequenceAmong(const std::vector<SequenceBackend*>& held) const;
    // Removes the sequences through the owner, each removal an undo step.
    void removeWithUndo(const std::vector<SequenceBackend*>& removed);
    template<class F>
    void forEachCell(bool backwards, F&& f) const;

    SequencesGridID m_id;
    std::vector<std::vector<std::unique_ptr<SequenceCell>>> m_rows;
    QString m_name;
    std::unique_ptr<AssignableInterface<SharedConstants::SequencesGridAction>> m_assignableInterface;
    Owner m_owner;
};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::SequencesGrid*)
