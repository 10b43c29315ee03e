#pragma once

// Undoable creation of shapes in one map: a paste of one of the map
// manager's two copy buffers (at the place the shapes were copied from, or
// with their centroid at a position), and a mirrored copy of the selected
// shapes. The first redo creates the shapes and records them; undo removes
// the recorded shapes (refreshing the records) and later redos rebuild them
// from the records, group memberships included.

#include "app/Actions/mappingaction.h"
#include "app/Actions/objecttodelete.h"
#include "src/core/base/coordinates.h"
#include "src/geometry/maps/mapping.h"

#include <functional>
#include <list>
#include <memory>

namespace OV2 {

class ShapeRecordsAction : public MappingAction
{
public:
    using Records = std::list<std::unique_ptr<ObjectToDelete>>;
    const Records& records() const { return m_records; }
    // The shapes the action holds now, in record order.
    std::vector<MappingGeoObjectID> shapeIds() const;

protected:
    explicit ShapeRecordsAction(MappingID mappingId);
    void doUndo(const Completion& done) override;
    // Rebuilds the recorded shapes; the records follow their new identifiers.
    void rebuild(const Completion& done);
    void record(const std::vector<MappingGeoObjectID>& ids);

    Records m_records;
    std::function<void(MappingGeoObjectID, ObjectToDelete*)> m_onObjectRestored;
};

class PasteAction : public ShapeRecordsAction
{
public:
    // buffer 0 is the clipboard, 1 the duplicate buffer.
    PasteAction(int buffer, MappingID mappingId);
    PasteAction(int buffer, MappingID mappingId, Coordinates position);

protected:
    void doRedo(const Completion& done) override;

private:
    void onPasted(SharedMGOIDVec ids, std::function<void()> finish, const Completion& done);

    int m_buffer;
    Coordinates m_position{0.0f, 0.0f};
    bool m_atCopiedPlace;
};

class SymmetryAction : public ShapeRecordsAction
{
public:
    // direction: 0 up, 1 right, 2 down, 3 left.
    SymmetryAction(MappingID mappingId, unsigned direction);

protected:
    void doRedo(const Completion& done) override;

private:
    unsigned m_direction;
};

} // namespace OV2
