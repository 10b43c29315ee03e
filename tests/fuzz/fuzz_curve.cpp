// Shape records as a file gives them: the loading check refuses what cannot
// build a shape, and a curve built from an accepted record has triangles that
// index its own vertices. A set flag builds the curve from any finite points,
// past the check, so that the geometry itself holds too.

#include "src/geometry/curve.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"

#include "tests/fuzz/fuzzsupport.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

void checkTriangles(const std::vector<OV2::Coordinates>& vertices, const OV2::GeoObject::Triangles& triangles)
{
    OV_FUZZ_CHECK(triangles.size() % 3 == 0);
    for (std::uint32_t i : triangles)
        OV_FUZZ_CHECK(i < vertices.size() || (vertices.empty() && i == 0));
}

void checkCurve(const OV2::Curve& curve)
{
    checkTriangles(curve.vertices(), curve.triangles());
    checkTriangles(curve.polygonVertices(), curve.polygonTriangles());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV2::fuzz::silenceLog();
    OV2::fuzz::Reader in(data, size);
    const std::uint8_t head = in.take<std::uint8_t>();
    const bool pastTheCheck = head & 0x80;
    OV2::MappingGeoObjectBlueprint record;
    record.type = head & 0x07; // 4..7 are no shape type
    if (head & 0x40)
        record.customCenter = OV2::Coordinates(in.take<float>(), in.take<float>());
    // A few thousand anchors at most: enough for every path, quick to build.
    while (in.left() >= 2 * sizeof(float) && record.pointsCoordinates.size() < 3000) {
        const float x = in.take<float>();
        const float y = in.take<float>();
        record.pointsCoordinates.emplace_back(x, y);
    }

    const QString error = record.loadingError();
    const auto& points = record.pointsCoordinates;
    bool finite = !points.empty();
    for (const OV2::Coordinates& p : points)
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    if (!finite)
        OV_FUZZ_CHECK(!error.isEmpty());
    if (!error.isEmpty() && !(pastTheCheck && finite))
        return 0;

    switch (record.type) {
    case OV2::MappingGeoObjectBlueprint::CurveFromVertices: {
        const OV2::Curve curve(points);
        checkCurve(curve);
        break;
    }
    case OV2::MappingGeoObjectBlueprint::CurveFromBezierPoints: {
        std::optional<OV2::Coordinates> centre = record.customCenter;
        if (centre && !(std::isfinite(centre->x) && std::isfinite(centre->y)))
            centre.reset();
        const std::unique_ptr<OV2::Curve> curve = OV2::Curve::fromRawBezierPoints(points, centre);
        OV_FUZZ_CHECK(curve || points.size() % 3 != 0);
        if (curve)
            checkCurve(*curve);
        break;
    }
    default:
        break;
    }
    return 0;
}
