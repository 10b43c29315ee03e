#pragma once

// How one shape of the map is drawn into the faces texture: its outline and
// fill in its group's colour, and, while editing aids are shown, its
// tangents, centre, points, insertion marks and, for players, the warp grid.

#include "app/canvasdrawdata.h"
#include "app/Canevas/vgdrawing.h"

#include <QColor>
#include <QPointF>

#include <functional>

namespace OV2 {

// The canvas's colours, one definition each; a reader copies one before
// changing its opacity. The accent marks what is selected, hovered or
// highlighted, the grey draws masks, the blue draws guides (the magnet and
// the outlines of the output areas); the warp grid has its own.
extern const QColor canvasMaskColor;
extern const QColor canvasAccentColor;
extern const QColor canvasGuideColor;
extern const QColor canvasWarpGridColor;

struct ShapeDrawContext
{
    VgContext* vg = nullptr;
    // Canvas coordinates to device pixels.
    std::function<QPointF(const Coordinates&)> toDevice;
    // round(handle size x device-pixel ratio).
    int handlePx = 8;
    // The frame in device pixels; points outside it are skipped.
    float widthPx = 0.0f;
    float heightPx = 0.0f;
    float ratio = 1.0f;
    int lineWidth = 1;
    QColor highlightColour = Qt::white;
    bool highlightSelection = false;
    float fillAlpha = 0.1f;
    bool fillUnselectedFaces = false;
    bool hideEditingAids = false;
    bool snakeMode = false;
    bool editMode = false;
};

// The even "large" handle size: round(s x 1.5) rounded up to an even number.
int largeHandleSize(int size);

QColor shapeStrokeColour(const ShapeDrawContext& context, const CanvasShapeData& shape, const QColor& groupColour);
bool shapeIsFilled(const ShapeDrawContext& context, const CanvasShapeData& shape);
QColor shapeFillColour(const ShapeDrawContext& context, const CanvasShapeData& shape, const QColor& colour);

// Draws one group object's shape with the group colour (alpha already
// multiplied by the faces opacity).
void drawShape(const ShapeDrawContext& context, const CanvasShapeData& shape, const QColor& groupColour);

// The outline path of a shape: a player as the polygon of its points, a face
// through its geometry's outline.
void addShapeOutline(const ShapeDrawContext& context, const CanvasShapeData& shape);

// The part of the segment a-b inside the rectangle (0, 0, w, h); false when
// none of it is.
bool clipSegmentToFrame(QPointF a, QPointF b, float w, float h, QPointF& outA, QPointF& outB);

} // namespace OV2
