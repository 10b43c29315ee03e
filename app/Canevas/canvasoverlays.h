#pragma once

// The editing overlays the painter draws every frame over the faces: magnet
// marks, the hovered point, the highlighted item, the snake path, the
// selection box and the cursor cross.

#include "app/canvasdrawdata.h"
#include "app/Canevas/shapedrawing.h"

#include <QColor>
#include <QPointF>

#include <utility>
#include <vector>

namespace OV2 {

struct OverlayDrawContext
{
    ShapeDrawContext shapes;
    int magnetSize = 1;
    QColor colour = Qt::white;
    float highlightFillAlpha = 0.1f;
    // The cursor cross position in device pixels (not scaled by the ratio).
    bool drawCursor = false;
};

// The points of a magnet mark around the segment a-b (device pixels), size
// S = magnetSize x 20 x ratio: a Cassini oval, a lemniscate once the points
// are S apart; empty when the two points are closer than one pixel (a disc
// is drawn instead).
std::vector<QPointF> magnetMarkOutline(const QPointF& a, const QPointF& b, float size);

void drawMagnetMark(VgContext& vg, const QPointF& a, const QPointF& b, float size);
void drawHoveredPoint(const OverlayDrawContext& c, const CanvasHoveredPoint& hovered);
void drawHighlightedItem(const OverlayDrawContext& c, const CanvasShapeData& shape);
void drawSnakePath(const OverlayDrawContext& c, const std::vector<Coordinates>& path);
// The path being drawn with the point-to-point tool: its committed
// segments, the segment that would follow the cursor or close the path, the
// tangent bars and the handles. mouse is the canvas's last mouse position
// in canvas coordinates; nothing is drawn for an empty path.
void drawPointToPointPreview(const OverlayDrawContext& c, const CanvasPointToPointData& tool, const Coordinates& mouse);
void drawTransformBox(const OverlayDrawContext& c, const std::array<Coordinates, 4>& box);
// The cursor settings: "cursorThickness", "cursorColor", "cursorOpacity".
void drawCursorCross(const OverlayDrawContext& c, const QPointF& position);

} // namespace OV2
