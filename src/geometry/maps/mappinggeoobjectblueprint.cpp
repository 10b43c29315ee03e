/*
 * Copies stored shape records and decides whether a record can build a shape. loadingError goes
 * through the record in a fixed order and returns the text of the first thing that fails, so a
 * record with several faults reports one. The type comes first, because it settles how many points
 * the map will create, and the identifier lists are measured against that number. Nothing here
 * changes the record being checked.
 */
#include "src/geometry/maps/mappinggeoobjectblueprint.h"

#include <cmath>
#include <unordered_set>

namespace OV2 {

namespace {

// Runs before onSomeCanvas so that NaN and infinity get their own message; the range test would
// refuse them too, because a comparison with NaN is false.
bool finite(const Coordinates& c)
{
    return std::isfinite(c.x) && std::isfinite(c.y);
}

// Canvas units are half the smaller rendering dimension: a position this far
// out lies on no canvas, and the geometry need not hold past it.
constexpr float farOutside = 1e4f;

bool onSomeCanvas(const Coordinates& c)
{
    return std::fabs(c.x) <= farOutside && std::fabs(c.y) <= farOutside;
}

// An identifier list of one shape: no longer than the points the map creates
// for it (a shorter list is allowed: the remaining points get new
// identifiers), none 0 and none repeated (the points of one shape are never
// welded together).
QString identifiersError(const std::vector<HandleID>& ids, std::size_t mapPoints, const char* what)
{
    // A polygon of 2 vertices makes 3 * 2 + 1 = 7 points, so 7 identifiers pass and 8 are refused.
    if (ids.size() > mapPoints)
        return QStringLiteral("%1 %2s for a shape of %3 points").arg(ids.size()).arg(QLatin1String(what)).arg(mapPoints);
    std::unordered_set<quint32> seen;
    for (const HandleID& id : ids) {
        if (id.value() == 0)
            return QStringLiteral("a %1 is 0").arg(QLatin1String(what));
        if (!seen.insert(id.value()).second)
            return QStringLiteral("%1 %2 is given twice").arg(QLatin1String(what)).arg(id.value());
    }
    return {};
}

} // namespace

// Written out because groupObjects holds unique_ptr, which cannot be copied. A field added to the
// class must be added to this list too, or copies will silently carry its default value.
MappingGeoObjectBlueprint::MappingGeoObjectBlueprint(const MappingGeoObjectBlueprint& other)
    : name(other.name)
    , type(other.type)
    , pointsCoordinates(other.pointsCoordinates)
    , mask(other.mask)
    , locked(other.locked)
    , selected(other.selected)
    , ellipse(other.ellipse)
    , id(other.id)
    , usesFastRendering(other.usesFastRendering)
    , clipped(other.clipped)
    , customCenter(other.customCenter)
    , customCenterXAnimableParameter(other.customCenterXAnimableParameter)
    , customCenterYAnimableParameter(other.customCenterYAnimableParameter)
    , warping(other.warping)
    , requestedMpids(other.requestedMpids)
    , requestedHandleIds(other.requestedHandleIds)
    , tangentSymmetries(other.tangentSymmetries)
{
    // A null entry stays null in the copy, so every record keeps its index.
    groupObjects.reserve(other.groupObjects.size());
    for (const auto& g : other.groupObjects)
        groupObjects.push_back(g ? g->clone() : nullptr);
}

// Builds the whole copy first and then moves it in. If cloning a group object throws, the target
// still has its old contents.
MappingGeoObjectBlueprint& MappingGeoObjectBlueprint::operator=(const MappingGeoObjectBlueprint& other)
{
    if (this != &other) {
        MappingGeoObjectBlueprint copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MappingGeoObjectBlueprint::~MappingGeoObjectBlueprint() = default;

QString MappingGeoObjectBlueprint::loadingError() const
{
    const size_t n = pointsCoordinates.size();
    size_t mapPoints = 0; // points the map creates for the shape, centre included
    switch (type) {
    case CurveFromVertices:
        if (n == 0)
            return QStringLiteral("a polygon without points");
        // Each vertex becomes an anchor with two tangents, and the shape has one centre: 5
        // vertices give 3 * 5 + 1 = 16.
        mapPoints = 3 * n + 1;
        break;
    case EllipseFromPoints:
        if (n != 4)
            return QStringLiteral("an ellipse needs 4 points, not %1").arg(n);
        mapPoints = 3 * 4 + 1;
        break;
    case CurveFromBezierPoints:
        if (n == 0 || n % 3 != 0)
            return QStringLiteral("a curve needs a non-zero multiple of 3 points, not %1").arg(n);
        // The tangents are already among the n positions, so only the centre is added: 12
        // positions give 13 points.
        mapPoints = n + 1;
        break;
    case PlayerFromCorners:
        if (n != 4)
            return QStringLiteral("a player needs 4 corners, not %1").arg(n);
        // A player is counted by its corners alone, with no centre, so a fifth identifier is
        // refused.
        mapPoints = 4;
        break;
    default:
        // The type is a plain byte, so a file can hold a value outside ShapeType.
        return QStringLiteral("unknown shape type %1").arg(type);
    }
    for (const Coordinates& c : pointsCoordinates) {
        if (!finite(c))
            return QStringLiteral("a point position is not a number");
        if (!onSomeCanvas(c))
            return QStringLiteral("a point position is far outside any canvas");
    }
    if (customCenter && !finite(*customCenter))
        return QStringLiteral("the centre position is not a number");
    if (customCenter && !onSomeCanvas(*customCenter))
        return QStringLiteral("the centre position is far outside any canvas");

    // Counted against the stored positions, not mapPoints: a polygon of 4 vertices needs exactly 4
    // modes although it may carry up to 13 identifiers.
    if (tangentSymmetries) {
        if (tangentSymmetries->size() != n)
            return QStringLiteral("%1 tangent symmetries for %2 points").arg(tangentSymmetries->size()).arg(n);
        for (qint32 mode : *tangentSymmetries)
            if (mode < 0 || mode > 3)
                return QStringLiteral("unknown tangent symmetry %1").arg(mode);
    }
    if (requestedMpids) {
        const QString e = identifiersError(*requestedMpids, mapPoints, "point identifier");
        if (!e.isEmpty())
            return e;
    }
    if (requestedHandleIds) {
        const QString e = identifiersError(*requestedHandleIds, mapPoints, "handle identifier");
        if (!e.isEmpty())
            return e;
    }
    // A warp grid is examined for players only; on another type it does not stop the record from
    // loading.
    if (warping && isPlayer()) {
        const QString e = warping->loadingError();
        if (!e.isEmpty())
            return e;
    }
    return {};
}

} // namespace OV2
