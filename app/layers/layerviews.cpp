/*
 * Sorts a shape of a sequence's map into one of a few kind names, using its flags, its vertex
 * count and, for ellipses, the position of its points. The lookup goes from scene id to sequence,
 * to map, to shape, and a null at one step carries through to the end. The tests then run in order
 * and the first match wins.
 */
#include "app/layers/layerviews.h"

#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace OV2 {

namespace {

SequenceManager* sequences() { return SequenceManager::exists() ? SequenceManager::instance() : nullptr; }
MappingManager* maps() { return MappingManager::exists() ? MappingManager::instance() : nullptr; }

// A curve of four vertices whose tangents are those the ellipse tool gives
// them (each vertex's tangents point along the neighbouring half-axes, at the
// Bezier circle constant): a project file keeps no ellipse mark, so an
// ellipse opened from one is known by its points. Points run V0, T0+, T1-,
// V1, ..., T0-.
bool drawsAnEllipse(const MappingGeoObject& shape)
{
    const std::vector<MappingPoint*>& points = shape.points();
    // Four segments of three points make 12: index 3i is a vertex, and 3i + 1 and 3i + 2 are the
    // tangents between it and the next vertex.
    if (!shape.isCurve() || points.size() != 12)
        return false;
    constexpr float k = 0.5522848f;
    Coordinates v[4];
    for (int i = 0; i < 4; ++i) {
        if (points[size_t(3 * i)]->kind() != MappingPointKind::Vertex)
            return false;
        v[i] = points[size_t(3 * i)]->coordinates();
    }
    // Opposite vertices of an ellipse cancel out around its centre, so the mean of the four is
    // that centre.
    const Coordinates centre = (v[0] + v[1] + v[2] + v[3]) * 0.25f;
    const float size = std::max(glm::length(v[0] - centre), glm::length(v[1] - centre));
    // Relative to the larger half-axis, so the test does not depend on scale: a half-axis of 200
    // allows a distance of 0.2.
    const float tolerance = 1e-3f * size;
    auto near = [tolerance](Coordinates p, Coordinates q) { return glm::length(p - q) <= tolerance; };
    // A zero size is refused first, because points that all coincide would otherwise pass each
    // comparison. Then each vertex must mirror the one opposite it.
    if (size <= 0.0f || !near(v[2] - centre, centre - v[0]) || !near(v[3] - centre, centre - v[1]))
        return false;
    for (int i = 0; i < 4; ++i) {
        // With the centre at (0, 0), from (1, 0) and to (0, 1), the tangents are expected near (1,
        // 0.55) and (0.55, 1).
        const Coordinates from = v[i], to = v[(i + 1) % 4];
        if (!near(points[size_t(3 * i + 1)]->coordinates(), from + k * (to - centre))
            || !near(points[size_t(3 * i + 2)]->coordinates(), to + k * (from - centre)))
            return false;
    }
    return true;
}

} // namespace

LayerViews::LayerViews(QObject* parent) : QObject(parent)
{
}

QString LayerViews::shapeKindName(uint sceneId, uint mgoid) const
{
    SequenceManager* s = sequences();
    SequenceBackend* sequence = s ? s->sequence(SceneID(sceneId)) : nullptr;
    MappingManager* m = maps();
    Mapping* map = sequence && m ? m->mapping(sequence->mappingId()) : nullptr;
    const MappingGeoObject* shape = map ? map->mappingGeoObject(MappingGeoObjectID(mgoid)) : nullptr;
    if (!shape)
        return QString();
    if (shape->isPlayer())
        return QStringLiteral("player");
    // Asked before the curve test below, since a shape that drawsAnEllipse accepts is itself a
    // curve and would be named so.
    if (shape->isEllipse() || drawsAnEllipse(*shape))
        return QStringLiteral("ellipse");
    if (!shape->isPolygon())
        return QStringLiteral("curve");
    // Only points of the Vertex kind count, as the list can hold other kinds too.
    const auto vertices = std::count_if(shape->points().begin(), shape->points().end(),
                                        [](const MappingPoint* p) { return p->kind() == MappingPointKind::Vertex; });
    if (vertices == 3)
        return QStringLiteral("triangle");
    if (vertices == 4)
        return QStringLiteral("quad");
    return QStringLiteral("polygon");
}

} // namespace OV2
