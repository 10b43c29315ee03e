#pragma once

// A stroke drawn over a map: its positions in drawing order and the shapes it
// crosses, in first-hit order, without repeats. The canvas drives it on the
// GUI thread (activate on a map, then startPath, addPosition, endPath; the
// snake path derives from it); the canvas painter reads the positions and the
// shape list while it paints, possibly from another thread, through the
// path's lock.

#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"
#include "src/core/base/coordinates.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <vector>

namespace OV2 {

class Mapping;
class MappingGeoObject;
class MappingGeoObjectView;

class MappingPath
{
public:
    // Only shapes it accepts are collected; an empty filter accepts all.
    using ShapeFilter = std::function<bool(const MappingGeoObject&)>;

    // Inactive, not drawing, no map, nothing recorded.
    explicit MappingPath(ShapeFilter shapeFilter = {});
    // Replays a stored stroke over the map: with positions it ends active
    // and drawing, as activate, startPath with the first position and
    // addPosition with each further one would leave it; without positions
    // it stays inactive.
    MappingPath(Mapping* mapping, const std::vector<Coordinates>& positions, ShapeFilter shapeFilter = {});
    virtual ~MappingPath();

    MappingPath(const MappingPath&) = delete;
    MappingPath& operator=(const MappingPath&) = delete;

    // A subclass that overrides one of these calls the base first.

    // Discards the previous stroke and starts one at the position. Only on
    // an active path.
    virtual void startPath(Coordinates position);
    // Ends the stroke; what it recorded stays. Only on an active path.
    virtual void endPath();
    // Extends the stroke. Callers call it only while the path is active.
    virtual void addPosition(Coordinates position);
    // Attaches the path to the map, with nothing recorded.
    virtual void activate(Mapping* mapping);
    // Detaches the path and forgets what it recorded.
    virtual void deactivate();

    // The path is active and its stroke crossed the view's shape (a shape of
    // the path's own map).
    bool containsMappingGeoObject(const MappingGeoObjectView& view) const;

    bool isActive() const { return m_isActive.load(std::memory_order_acquire); }
    bool isDrawing() const { return m_isDrawing.load(std::memory_order_acquire); }
    // Null while inactive, or once the map is gone.
    Mapping* mapping() const;

    // The path's lock. Hold it while reading positions() or
    // mappingGeoObjectIDs() from another thread than the GUI thread.
    ThreadAwareLocker lock() const { return ThreadAwareLocker(m_mutex); }
    const std::vector<Coordinates>& positions() const { return m_positions; }
    const std::vector<MappingGeoObjectID>& mappingGeoObjectIDs() const { return m_mappingGeoObjectIDs; }
    // Copies taken under the lock, for readers on any thread.
    std::vector<Coordinates> positionsSnapshot() const;
    std::vector<MappingGeoObjectID> mappingGeoObjectIDsSnapshot() const;

    const ShapeFilter& shapeFilter() const { return m_shapeFilter; }

private:
    // The shapes of the map under the position that the filter accepts, in
    // the map's order. Asked without the path's lock held: the painter may
    // hold a geometry lock when it takes the path's lock.
    std::vector<MappingGeoObjectID> shapesAt(Coordinates position) const;
    // Appends the position and the shapes not listed yet; lock held.
    void record(Coordinates position, const std::vector<MappingGeoObjectID>& shapes);

    std::atomic<bool> m_isActive{false};
    std::atomic<bool> m_isDrawing{false};
    // Guarded: a map deleted while the path is attached is forgotten.
    QPointer<Mapping> m_mapping;
    // The map's identifier at activation, for readers off the GUI thread.
    MappingID m_mappingId;
    mutable ThreadAwareMutex m_mutex{LockRank::MappingPath};
    std::vector<Coordinates> m_positions;
    std::vector<MappingGeoObjectID> m_mappingGeoObjectIDs;
    ShapeFilter m_shapeFilter;
};

} // namespace OV2
