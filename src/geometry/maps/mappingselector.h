#pragma once

// What is selected in a map, and the locks that follow the selection: a
// tangent can be dragged only while its vertex or itself is selected in a
// shape that is free, a centre only while shown. Owned by its map; GUI
// thread.

#include "src/geometry/maps/mapping.h"

namespace OV2 {

class MappingSelector
{
public:
    explicit MappingSelector(Mapping& map);

    bool setMappingPointSelected(MappingPoint* point, bool select, bool propagate, const Mapping::PointFilter& filter);
    void setMappingGeoObjectSelected(MappingGeoObjectID id, bool select, bool cascade, bool skipWarpPoints);
    bool setAllSelected(bool select, bool skipWarpPoints);
    void selectMappingPointsInRectangle(const BoundingBox& rectangle, const Mapping::PointFilter& filter,
                                        bool warpPoints);
    void updateSelectedPointsBox();
    void updateSelectionFrame();

    void lockOrUnlockTangentsFromMappingPointSelectedState(MappingPoint* point);
    void lockOrUnlockTangentsFromSelectedStates(const std::vector<MappingPoint*>& points);
    void unlockTangentIfShapeFree(MappingPoint* tangent);
    void updateCentreLock(MappingPoint* point);
    void unlockShapeTangents(MappingGeoObjectID id);

private:
    // The tangent locks of one curve from its points' selection.
    void relockTangents(MappingGeoObject& shape);
    // While a selection of many points is under way, the box and the frame
    // are worked out once, when it ends, and not after every point.
    class DeferredRefresh
    {
    public:
        explicit DeferredRefresh(MappingSelector& selector);
        ~DeferredRefresh();
        DeferredRefresh(const DeferredRefresh&) = delete;
        DeferredRefresh& operator=(const DeferredRefresh&) = delete;

    private:
        MappingSelector& m_selector;
    };

    void computeSelectedPointsBox();
    void computeSelectionFrame();

    Mapping& m_map;
    int m_deferDepth = 0;
    bool m_boxDue = false;
    bool m_frameDue = false;
};

} // namespace OV2
