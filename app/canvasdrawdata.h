#pragma once

// What the canvas painter draws, copied out of the maps model: the shapes of
// the edited sequence grouped by drawing group, with the flags and positions
// the drawing reads, and the editing overlays (hovered point, highlighted
// item, magnets, snake path, selection box, cursor). The GUI thread takes
// these copies; a painter on any thread draws from them without reaching
// into the model or the canvas widget.

#include "src/core/base/coordinates.h"
#include "src/core/base/ids.h"

#include <QColor>
#include <QPointF>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace OV2 {

struct CanvasPointData
{
    Coordinates position{0.0f, 0.0f};
    // 1 vertex, 2 tangent, 4 centre, 8 warp handle.
    int kind = 1;
    bool selected = false;
    bool locked = false;
    bool active = true;
    // A point attached to this tangent's owner point is selected.
    bool attachedSelected = false;
};

struct CanvasShapeData
{
    MappingGeoObjectID id;
    // 2 a face, 3 a player.
    int kind = 2;
    bool ellipse = false;
    bool visible = true;
    bool selected = false;
    bool locked = false;
    bool mask = false;
    bool gridFlag = true;
    // The shape is the one being warped.
    bool warped = false;
    // The group that draws it is the current group of the edited sequence.
    bool current = false;
    // The snake path crosses it.
    bool inSnake = false;
    // Only points of it are selected (every shape that shares a selected
    // point exists and is unselected).
    bool pointsOnly = false;
    // A point or tangent of it is selected.
    bool anyPointSelected = false;
    // The point list: for a face, three entries per point (the point, the
    // tangent that leaves it, the tangent that enters the next point); for a
    // player its corners.
    std::vector<CanvasPointData> points;
    std::optional<CanvasPointData> centre;
    std::optional<Coordinates> centrePosition;
    // The geometry's closed outline and its insertion positions.
    std::vector<Coordinates> vertices;
    std::vector<Coordinates> insertions;
    // Warp grid: columns x rows points stored row by row.
    int gridColumns = 0;
    int gridRows = 0;
    std::vector<CanvasPointData> grid;
};

struct CanvasGroupData
{
    QColor colour = Qt::white;
    std::vector<CanvasShapeData> masks;
    std::vector<CanvasShapeData> others;
};

// The shapes of one frame, plus the canvas flags their drawing reads.
struct CanvasFacesData
{
    std::vector<CanvasGroupData> groups;
    // Shapes being created, drawn under every overlay.
    std::vector<CanvasShapeData> pending;
    bool snakeMode = false;
    bool editMode = false;
};

struct CanvasHoveredPoint
{
    Coordinates position{0.0f, 0.0f};
    // 1, 2, 4, 8 or 128 (the insertion marker of edit mode).
    int pointKind = 1;
    int shapeKind = 2;
};

// The point-to-point drawing tool while it is active: its path as a flat
// list of cubic control positions (three entries a point: P0, T0out, then
// for each further point Tin, P, Tout, and last T0in, the closing
// in-tangent), in canvas coordinates.
struct CanvasPointToPointData
{
    std::vector<Coordinates> path;
    // 0 idle, 1 the first point's tangents follow the drag, other values a
    // grabbed entry being moved.
    int state = 0;
    // A click now closes the path (the cursor is on its first point).
    bool willClose = false;
    // Where the next point would go.
    Coordinates cursor{0.0f, 0.0f};
    // Two positions are near when they are closer than this on screen
    // (widget pixels).
    float grabDistance = 10.0f;
};

// The overlay state of the canvas at one moment.
struct CanvasOverlayData
{
    bool initialised = true;
    bool magnetic = false;
    bool magnetPending = false;
    // Pairs of points in canvas coordinates.
    std::vector<std::pair<Coordinates, Coordinates>> magnetPairs;
    std::optional<CanvasHoveredPoint> hoveredPoint;
    // The highlighted item's shape, already copied.
    std::optional<CanvasShapeData> highlighted;
    bool snakeMode = false;
    std::vector<Coordinates> snakePath;
    // Canvas coordinates of the last mouse position.
    std::optional<Coordinates> mouseCanvas;
    // The selection box corners in canvas coordinates.
    std::optional<std::array<Coordinates, 4>> transformBox;
    // The point-to-point tool, while it is active.
    std::optional<CanvasPointToPointData> pointToPoint;
};

} // namespace OV2
