/*
 * Checks a stored warp record and returns the first problem found as a message, or an empty string
 * when there is none. The grid limits come first, then the positions, then the optional
 * identifiers and last the texture area.
 */
#include "src/geometry/maps/playerwarpblueprint.h"

#include <cmath>
#include <unordered_set>

namespace OV2 {

namespace {

bool finiteWarpPoint(const Coordinates& c)
{
    return std::isfinite(c.x) && std::isfinite(c.y);
}

} // namespace

QString PlayerWarpBlueprint::loadingError() const
{
    // Both limits are inclusive: a 2 x 16 grid passes, 1 x 5 and 5 x 17 do not.
    if (nbHandlesX < minHandles || nbHandlesX > maxHandles || nbHandlesY < minHandles || nbHandlesY > maxHandles)
        return QStringLiteral("warp grid of %1 x %2 control points (allowed %3 to %4 per axis)")
            .arg(nbHandlesX)
            .arg(nbHandlesY)
            .arg(minHandles)
            .arg(maxHandles);
    // A player's record holds one position per control point of the patch,
    // the inactive ones past its current grid included.
    if (coordinates.size() > size_t(maxHandles) * maxHandles)
        return QStringLiteral("%1 warp positions, more than the %2 control points of a warp grid")
            .arg(coordinates.size())
            .arg(maxHandles * maxHandles);
    for (const Coordinates& c : coordinates)
        if (!finiteWarpPoint(c))
            return QStringLiteral("a warp position is not a number");
    if (requestedMpids) {
        // An absent list is accepted, but a list that is present must give one identifier per
        // position.
        if (requestedMpids->size() != coordinates.size())
            return QStringLiteral("%1 warp point identifiers for %2 warp positions")
                .arg(requestedMpids->size())
                .arg(coordinates.size());
        std::unordered_set<quint32> seen;
        for (const HandleID& id : *requestedMpids) {
            if (id.value() == 0)
                return QStringLiteral("a warp point identifier is 0");
            // insert answers false in second for a value already in the set, so 7, 9, 7 fails at
            // the third entry.
            if (!seen.insert(id.value()).second)
                return QStringLiteral("warp point identifier %1 is given twice").arg(id.value());
        }
    }
    const QRectF& a = displayedTextureArea;
    // The finite tests are needed beside the size tests: NaN compares false with 0.0 and would
    // pass them.
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(a.width()) || !std::isfinite(a.height())
        || a.width() <= 0.0 || a.height() <= 0.0)
        return QStringLiteral("the displayed texture area is empty or not a number");
    return {};
}

} // namespace OV2
