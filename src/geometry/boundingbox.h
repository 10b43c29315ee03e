#pragma once

// Axis-aligned box of a set of positions. Non-finite positions are skipped;
// non-finite extremes are replaced by (-1, -1) and (1, 1), so a box is always
// usable. corners are derived from min and max (top is the larger y).

#include "src/core/base/coordinates.h"
#include "src/geometry/quad.h"
#include "src/geometry/rotationeffectsettings.h"

#include <functional>
#include <vector>

namespace OV2 {

struct BoundingBox
{
    Quad corners{};          // top-left, top-right, bottom-right, bottom-left
    Coordinates min{0.0f, 0.0f};
    Coordinates max{0.0f, 0.0f};

    // Box of every handle of a geometric object, read through its accessors.
    // An empty accessor throws std::bad_function_call.
    template<class HandleAccessorMap>
    static BoundingBox fromHandles(const HandleAccessorMap& coordsMap)
    {
        if (coordsMap.empty())
            return BoundingBox();
        BoundingBox box = startBox();
        for (const auto& entry : coordsMap)
            box.extend(static_cast<const Coordinates&>(entry.second()));
        box.updateCorners();
        return box;
    }
    static BoundingBox fromCoordinates(const std::vector<Coordinates>& points);

    void extend(const Coordinates& point);
    // Extends with every point, then updates the corners.
    void extend(const std::vector<Coordinates>& points);
    void sanitize();
    void updateCorners();
    void translate(const Coordinates& displacement);

    // Box of this box's corners turned by the rotation effect about centre
    // at the time timeMs (milliseconds).
    BoundingBox rotatedBox(const RotationEffectSettings& settings, const Coordinates& centre,
                           double timeMs) const;

    // Empty box ready to be extended: min at +FLT_MAX, max at -FLT_MAX.
    static BoundingBox startBox();
};

} // namespace OV2
