/*
 * Copies the live mapping model into plain draw data, so painters need not touch the model or its
 * geometry. takeMapAsGroup walks the map's ids and calls takeShapeData for each shape, which takes
 * points and flags from the shape first and then, holding the geometry lock, the outline, centroid
 * and curve or grid details. pointData turns a single model point into its record for all of them.
 * shapeEncloses works on such a copy alone, and relies on the kind numbers that takeShapeData
 * assigns.
 */
#include "app/canvassnapshot.h"

#include "src/geometry/bilinearpatch.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QPolygonF>

namespace OV2 {

namespace {
// A tangent also reports attachedSelected when its anchor or any tangent of that anchor is
// selected, itself included. With two tangents on one anchor, selecting either sets the flag on
// both. Other kinds of point keep the default.
CanvasPointData pointData(const MappingPoint& p)
{
    CanvasPointData d;
    d.position = p.coordinates();
    d.kind = int(p.kind());
    d.selected = p.selected;
    d.locked = p.locked;
    d.active = p.isActive();
    if (p.kind() == MappingPointKind::Tangent) {
        if (const MappingPoint* owner = p.anchor()) {
            if (owner->selected)
                d.attachedSelected = true;
            for (const MappingPoint* t : owner->tangents())
                if (t && t->selected)
                    d.attachedSelected = true;
        }
    }
    return d;
}
} // namespace

CanvasShapeData takeShapeData(const MappingGeoObject& shape, const Mapping& map, bool warped)
{
    CanvasShapeData d;
    d.id = shape.id();
    // shapeEncloses tests for this 3 to choose corners over the geometry outline, so the two must
    // change together.
    d.kind = shape.isPlayer() ? 3 : 2;
    // A circle made on the canvas is a curve like any other: its tangents
    // show, and can be dragged, as any curve's do.
    d.ellipse = shape.kind() == MappingGeoObjectKind::Ellipsis;
    d.selected = shape.selected();
    d.locked = shape.locked();
    d.mask = shape.mask();
    d.gridFlag = shape.isWarpingShown();
    d.warped = warped;
    d.points.reserve(shape.points().size());
    bool anySelected = false;
    // Null entries are skipped, so an index into d.points can be lower than the point's index in
    // shape.points().
    for (const MappingPoint* p : shape.points())
        if (p) {
            d.points.push_back(pointData(*p));
            anySelected = anySelected || p->selected;
        }
    if (shape.hasCustomCenter()) {
        d.centre = pointData(*shape.customCenter());
        anySelected = anySelected || shape.customCenter()->selected;
    }
    d.anyPointSelected = anySelected;
    if (anySelected) {
        // Stays true only while each selected point in shape.points() belongs solely to shapes
        // that are found in the map and not selected themselves. One selected owner, or an id the
        // map no longer finds, makes it false.
        bool only = true;
        for (const MappingPoint* p : shape.points()) {
            if (!p || !p->selected)
                continue;
            for (MappingGeoObjectID other : p->mappingGeoObjectIDs()) {
                const MappingGeoObject* o = map.mappingGeoObject(other);
                if (!o || o->selected())
                    only = false;
            }
        }
        d.pointsOnly = only;
    }
    // The guard lives until the function returns, so every geometry read below happens inside its
    // scope. Without a geometry object the outline, centre, insertions and grid keep their
    // defaults.
    ThreadAwareLocker guard;
    if (GeoObject* geometry = shape.lockedGeoObject(guard)) {
        d.vertices = geometry->outline();
        d.centrePosition = geometry->centroid();
        if (auto* curve = dynamic_cast<Curve*>(geometry)) {
            d.insertions.reserve(curve->segmentMiddles().size());
            for (const Coordinates* m : curve->segmentMiddles())
                if (m)
                    d.insertions.push_back(*m);
        } else if (auto* patch = dynamic_cast<BilinearPatch*>(geometry)) {
            d.gridColumns = int(patch->columns());
            d.gridRows = int(patch->rows());
            // The grid keeps a record for every count it may take; the
            // first columns x rows, row by row, are the grid shown (handle
            // k + 1 names record k). The map's handles carry the selection
            // and the positions of a drag in progress.
            const std::size_t shown = std::size_t(d.gridColumns) * std::size_t(d.gridRows);
            d.grid.assign(shown, CanvasPointData());
            for (const BilinearPatch::ControlPoint& c : patch->controlPoints()) {
                // For a 3 x 2 grid shown is 6: ids 1 to 6 fill records 0 to 5, and id 7 is
                // skipped. Id 0 would wrap round to a huge index, hence the separate test for it.
                const std::size_t k = std::size_t(c.id.value()) - 1;
                if (c.id.value() == 0 || k >= shown)
                    continue;
                d.grid[k].position = c.position;
                d.grid[k].kind = int(MappingPointKind::WarpHandle);
                d.grid[k].active = patch->isControlPointActive(c.id);
            }
            // Runs after the control points because it replaces the whole record, position, kind
            // and active flag included. Grid places without a map handle keep what the geometry
            // gave them.
            for (const MappingPoint* h : shape.warpHandles()) {
                if (!h || h->handles().empty())
                    continue;
                const HandleID id = h->handles().front().geoHandleId;
                const std::size_t k = std::size_t(id.value()) - 1;
                if (id.value() != 0 && k < shown)
                    d.grid[k] = pointData(*h);
            }
        }
    }
    return d;
}

CanvasGroupData takeMapAsGroup(const Mapping& map, const QColor& colour, MappingGeoObjectID warped)
{
    CanvasGroupData group;
    group.colour = colour;
    const auto& shapes = map.mappingGeoObjects();
    for (MappingGeoObjectID id : shapes.ids()) {
        const MappingGeoObject* const* shape = shapes.find(id);
        if (!shape || !*shape)
            continue;
        // A default id means that no shape is being warped; testing for it first keeps a shape
        // from matching by that value.
        CanvasShapeData data = takeShapeData(**shape, map, warped != MappingGeoObjectID() && warped == id);
        data.current = true;
        (data.mask ? group.masks : group.others).push_back(std::move(data));
    }
    return group;
}

bool shapeEncloses(const CanvasShapeData& shape, const Coordinates& position)
{
    if (!shape.visible)
        return false;
    // Left empty when the shape has no points or vertices, which the size test below turns into
    // false.
    QPolygonF outline;
    if (shape.kind == 3) {
        for (const CanvasPointData& point : shape.points)
            outline << QPointF(double(point.position.x), double(point.position.y));
    } else {
        for (const Coordinates& v : shape.vertices)
            outline << QPointF(double(v.x), double(v.y));
    }
    // Fewer than three points enclose no area. The odd-even rule counts a region that the outline
    // covers twice as outside.
    return outline.size() >= 3 && outline.containsPoint(QPointF(double(position.x), double(position.y)), Qt::OddEvenFill);
}

} // namespace OV2
