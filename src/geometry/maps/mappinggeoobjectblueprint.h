#pragma once

// The stored state of one map shape: enough to build it again (copy, paste,
// duplicate, mirror, undo, import, project loading). Plain value; copying it
// copies its group-object records too.

#include "src/core/base/ids.h"
#include "src/core/base/coordinates.h"
#include "src/geometry/maps/groupobjectblueprint.h"
#include "src/geometry/maps/playerwarpblueprint.h"
#include "src/ressource/animableparameterblueprint.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

namespace OV2 {

// Kinds of map shape. Ellipsis is never created: an ellipse is a curve that
// remembers it is one (MappingGeoObject::isEllipse).
enum class MappingGeoObjectKind : quint8 {
    Ellipsis = 1,
    Curve = 2,
    Player = 3,
};

class MappingGeoObjectBlueprint
{
public:
    // How the record's points describe the shape; stored in type.
    enum ShapeType : quint8 {
        CurveFromVertices = 0,  // one position per vertex
        EllipseFromPoints = 1,  // four points: the mean is the centre, the first two give the axes
        CurveFromBezierPoints = 2,  // anchor, outgoing tangent, next incoming tangent per anchor
        PlayerFromCorners = 3,  // the four corners of a warp grid
    };

    MappingGeoObjectBlueprint() = default;
    // Deep copy: every group-object record is copied into a record of the copy's own.
    MappingGeoObjectBlueprint(const MappingGeoObjectBlueprint& other);
    MappingGeoObjectBlueprint& operator=(const MappingGeoObjectBlueprint& other);
    MappingGeoObjectBlueprint(MappingGeoObjectBlueprint&&) noexcept = default;
    MappingGeoObjectBlueprint& operator=(MappingGeoObjectBlueprint&&) noexcept = default;
    ~MappingGeoObjectBlueprint();

    QString name;
    quint8 type = CurveFromBezierPoints;
    std::vector<Coordinates> pointsCoordinates;
    bool mask = false;
    bool locked = false;
    bool selected = false;
    // A curve made as an ellipse (always so for EllipseFromPoints).
    bool ellipse = false;
    // The identifier the shape must get; 0 lets the map choose.
    MappingGeoObjectID id;
    std::optional<bool> usesFastRendering;
    std::optional<bool> clipped;
    std::optional<Coordinates> customCenter;
    std::optional<AnimableParameterBlueprint> customCenterXAnimableParameter;
    std::optional<AnimableParameterBlueprint> customCenterYAnimableParameter;
    std::optional<PlayerWarpBlueprint> warping;
    // Point identifiers in point order, the centre's last; equal identifiers
    // in several shapes make one shared point.
    std::optional<std::vector<HandleID>> requestedMpids;
    // Handle identifiers inside the geometric object; only undo records carry them.
    std::optional<std::vector<HandleID>> requestedHandleIds;
    std::optional<std::vector<qint32>> tangentSymmetries;
    std::vector<std::unique_ptr<GroupObjectBlueprint>> groupObjects;

    bool isPlayer() const { return type == PlayerFromCorners; }
    // Why a record read from a file cannot build a shape, or an empty string.
    // Checked before any shape is created so that a malformed file ends in a
    // loading error instead of a broken invariant deep in the geometry.
    QString loadingError() const;
};

} // namespace OV2
