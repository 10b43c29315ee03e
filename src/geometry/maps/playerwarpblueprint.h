#pragma once

// The warp state of a player shape: its grid of control points, their point
// identifiers in the map, the crop area and whether the grid is always shown.

#include "src/core/base/ids.h"
#include "src/core/base/coordinates.h"

#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace OV2 {

struct PlayerWarpBlueprint
{
    bool show = false;
    // Warp control points, row by row.
    std::vector<Coordinates> coordinates;
    std::optional<std::vector<HandleID>> requestedMpids;
    QRectF displayedTextureArea = QRectF(0.0, 0.0, 1.0, 1.0);
    // Control points per row (columns) and per column (rows).
    quint32 nbHandlesX = 5;
    quint32 nbHandlesY = 5;

    // Limits of a warp grid along one axis.
    static constexpr quint32 minHandles = 2;
    static constexpr quint32 maxHandles = 16;

    // Why a record read from a file cannot build a player, or an empty string.
    QString loadingError() const;
};

} // namespace OV2
