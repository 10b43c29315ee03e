/*
 * Draws one shape in layers: drawShape() picks the stroke colour, then hands kind 2 to drawFace()
 * and other kinds to drawPlayer(). Both add the outline to a new path, fill it if shapeIsFilled()
 * says so, and put strokes and handles on top unless editing aids are hidden. Positions go through
 * toDevice first, so handle sizes, frame tests and clipping work in device pixels. Both wrap their
 * work in save() and restore(), so one shape's colours and widths do not reach the next.
 */
#include "app/Canevas/shapedrawing.h"

#include "src/core/base/ovcheck.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OV2 {

const QColor canvasMaskColor(QStringLiteral("#404040"));
const QColor canvasAccentColor(QStringLiteral("#ffb11b"));
const QColor canvasGuideColor(QStringLiteral("#0099ff"));
const QColor canvasWarpGridColor(QStringLiteral("#D9B7E5"));

namespace {

bool finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

bool insideFrame(const ShapeDrawContext& c, const QPointF& p)
{
    // The frame is already in device pixels: it is not scaled again.
    return p.x() >= 0.0 && p.x() <= c.widthPx && p.y() >= 0.0 && p.y() <= c.heightPx;
}

QColor withAlpha(QColor colour, float alpha)
{
    colour.setAlphaF(std::clamp(alpha, 0.0f, 1.0f));
    return colour;
}

QColor halved(const QColor& c)
{
    QColor out = c;
    out.setRgbF(c.redF() * 0.5, c.greenF() * 0.5, c.blueF() * 0.5, c.alphaF());
    return out;
}

void tangentHandle(const ShapeDrawContext& c, const QPointF& p, bool selected, const QColor& colour)
{
    VgContext& vg = *c.vg;
    vg.save();
    vg.beginPath();
    vg.circle(float(p.x()), float(p.y()), float(c.handlePx) * 0.5f);
    vg.strokeColor(selected && !c.snakeMode ? canvasAccentColor : colour);
    vg.stroke();
    vg.restore();
}

void drawTangents(const ShapeDrawContext& c, const CanvasShapeData& shape, const QColor& colour)
{
    const auto& pts = shape.points;
    // Points come in threes: a mapping point, then the two tangents of the segment to the next
    // one. The modulo closes the loop: with 9 points n is 3, and segment 2 runs from pts[6] to
    // pts[0] with the tangents pts[7] and pts[8].
    const size_t n = pts.size() / 3;
    for (size_t i = 0; i < n; ++i) {
        const CanvasPointData& p = pts[i * 3];
        const CanvasPointData& t1 = pts[i * 3 + 1];
        const CanvasPointData& t2 = pts[i * 3 + 2];
        const CanvasPointData& next = pts[((i + 1) % n) * 3];
        // A broken layout draws no tangents rather than stopping the show.
        if (!ov_verify(p.kind != 2 && next.kind != 2,
                       OV_CHECK_MSG("app/Canevas/canvaspainter", "Mistook a tangent mapping point for a non tangent one"))
            || !ov_verify(t1.kind == 2 && t2.kind == 2,
                          OV_CHECK_MSG("app/Canevas/canvaspainter",
                                       "Mistook a non tangent mapping point for a tangent one")))
            return;
        // A tangent shows only when its segment has something selected or its own attachedSelected
        // is set, and never when it is locked or inactive.
        const bool near = t1.selected || t2.selected || p.selected || next.selected;
        auto show = [&](const CanvasPointData& t, const CanvasPointData& owner) {
            if (t.locked || !t.active || !(near || t.attachedSelected))
                return;
            const QPointF tp = c.toDevice(t.position);
            tangentHandle(c, tp, t.selected, colour);
            c.vg->strokeColor(colour);
            vgLine(*c.vg, c.toDevice(owner.position), tp);
        };
        // The first tangent is tied to the segment's start, the second to its end.
        show(t1, p);
        show(t2, next);
    }
}

void drawCentre(const ShapeDrawContext& c, const CanvasShapeData& shape, const QColor& colour)
{
    if (!shape.centre || shape.centre->locked)
        return;
    const int s = c.handlePx;
    const QPointF C = c.toDevice(shape.centre->position);
    if (!finite(C))
        return;
    VgContext& vg = *c.vg;
    vg.save();
    const float half = float(s) * 0.5f;
    // The cross is drawn while part of it can still touch the frame, hence the margin of half a
    // handle. Farther out only the colour is set, for the dashed line below.
    if (C.x() >= -half && C.x() <= c.widthPx + half && C.y() >= -half && C.y() <= c.heightPx + half) {
        vg.strokeWidth(2.0f);
        vg.strokeColor(shape.centre->selected ? canvasAccentColor : colour);
        const float x = std::round(float(C.x()));
        const float y = std::round(float(C.y()));
        const int h = s / 2;
        vgLine(vg, x - h, y, x + h, y);
        vgLine(vg, x, y - h, x, y + h);
    } else {
        vg.strokeColor(colour);
    }
    if (shape.centrePosition) {
        const QPointF D = c.toDevice(*shape.centrePosition);
        QPointF a, b;
        if (finite(D) && clipSegmentToFrame(D, C, c.widthPx, c.heightPx, a, b)) {
            vg.strokeWidth(1.5f * c.ratio);
            vgDashedLine(vg, float(a.x()), float(a.y()), float(b.x()), float(b.y()),
                         {3.0f * c.ratio, 6.0f * c.ratio}, 6.0f * c.ratio);
        }
    }
    vg.restore();
}

void drawPoints(const ShapeDrawContext& c, const CanvasShapeData& shape, const QColor& colour)
{
    const int e = c.handlePx;
    for (size_t i = 0; i < shape.points.size(); i += 3) {
        const CanvasPointData& p = shape.points[i];
        const QPointF dp = c.toDevice(p.position);
        if (!finite(dp) || !insideFrame(c, dp))
            continue;
        QColor col = colour;
        int size = e;
        // The accent shows only outside snake mode. In snake mode the current shape's points are
        // opaque and enlarged when it is in the snake and half opaque when it is not; points of
        // other shapes keep the stroke colour.
        if (p.selected && !c.snakeMode) {
            col = canvasAccentColor;
        } else if (shape.current && c.snakeMode) {
            if (shape.inSnake) {
                col = withAlpha(colour, 1.0f);
                size = largeHandleSize(e);
            } else {
                col = withAlpha(colour, 0.5f);
            }
        }
        vgHandle(*c.vg, float(dp.x()), float(dp.y()), size, col, HandleShape::Circle);
    }
}

void drawInsertions(const ShapeDrawContext& c, const CanvasShapeData& shape)
{
    if (!c.editMode || !shape.anyPointSelected)
        return;
    // Two thirds of a handle, cut to a whole number: 8 gives 5.
    const int size = int(float(c.handlePx) * 2.0f / 3.0f);
    for (const Coordinates& m : shape.insertions) {
        const QPointF dp = c.toDevice(m);
        if (!finite(dp) || !insideFrame(c, dp))
            continue;
        vgHandle(*c.vg, float(dp.x()), float(dp.y()), size, Qt::white, HandleShape::Circle);
    }
}

void drawFace(const ShapeDrawContext& c, const CanvasShapeData& shape, const QColor& stroke, bool ellipse)
{
    if (shape.points.size() < 3)
        return;
    VgContext& vg = *c.vg;
    vg.save();
    vg.beginPath();
    // An ellipse's outline is its curve too: its point list holds the
    // tangent handles, which lie off the outline.
    addShapeOutline(c, shape);
    // The fill and the stroke below share this one path. tangentHandle() starts a path of its own,
    // so the outline has to be stroked before the tangents are drawn.
    if (shapeIsFilled(c, shape)) {
        vg.fillColor(shapeFillColour(c, shape, stroke));
        vg.fill();
    }
    if (!c.hideEditingAids) {
        vg.strokeColor(stroke);
        vg.stroke();
        if (!shape.locked) {
            if (!ellipse)
                drawTangents(c, shape, stroke);
            drawCentre(c, shape, stroke);
            drawPoints(c, shape, stroke);
            drawInsertions(c, shape);
        }
    }
    vg.restore();
}

void drawPlayer(const ShapeDrawContext& c, const CanvasShapeData& shape, const QColor& stroke)
{
    VgContext& vg = *c.vg;
    vg.save();
    vg.strokeColor(stroke);
    vg.beginPath();
    addShapeOutline(c, shape);
    if (shapeIsFilled(c, shape)) {
        vg.fillColor(shapeFillColour(c, shape, stroke));
        vg.fill();
    }
    if (!c.hideEditingAids) {
        const int C = shape.gridColumns;
        const int R = shape.gridRows;
        // The grid is stored row by row and at() indexes it unchecked, so its size must be exactly
        // C * R. With 4 columns, row 2, column 1 is element 9.
        if (C > 0 && R > 0 && int(shape.grid.size()) == C * R && (shape.gridFlag || shape.warped)) {
            vg.save();
            vg.strokeColor(withAlpha(canvasWarpGridColor, shape.warped ? 1.0f : 0.6f));
            auto at = [&](int r, int k) { return c.toDevice(shape.grid[size_t(r * C + k)].position); };
            // Each cell draws one side along its row and one along its column; the two loops after
            // it add the last column and the last row. A 3 by 3 grid gives 8 lines here and 2 from
            // each of those loops, 12 in all.
            for (int r = 0; r < R - 1; ++r)
                for (int k = 0; k < C - 1; ++k) {
                    vgLine(vg, at(r, k), at(r, k + 1));
                    vgLine(vg, at(r, k), at(r + 1, k));
                }
            for (int r = 0; r < R - 1; ++r)
                vgLine(vg, at(r, C - 1), at(r + 1, C - 1));
            for (int k = 0; k < C - 1; ++k)
                vgLine(vg, at(R - 1, k), at(R - 1, k + 1));
            if (shape.warped)
                for (const CanvasPointData& g : shape.grid)
                    if (g.active) {
                        const QPointF p = c.toDevice(g.position);
                        vgHandle(vg, float(p.x()), float(p.y()), c.handlePx,
                                 g.selected ? canvasAccentColor : canvasWarpGridColor, HandleShape::Circle);
                    }
            vg.restore();
        }
        if (!shape.warped) {
            vg.lineCap(Qt::SquareCap);
            vg.lineJoin(Qt::MiterJoin);
            // beginPath() drops the current path, so the outline is added again before the stroke.
            vg.beginPath();
            addShapeOutline(c, shape);
            vg.strokeWidth(float(c.lineWidth));
            vg.strokeColor(shape.selected && !c.snakeMode ? canvasAccentColor : stroke);
            vg.stroke();
            if (!shape.locked)
                for (const CanvasPointData& p : shape.points) {
                    const QPointF dp = c.toDevice(p.position);
                    vgHandle(vg, float(dp.x()), float(dp.y()), c.handlePx,
                             p.selected && !c.snakeMode ? canvasAccentColor : stroke, HandleShape::Square);
                }
        }
    }
    vg.restore();
}

} // namespace

int largeHandleSize(int size)
{
    // lround() rounds halves away from zero: 5 gives 7.5, then 8. 6 gives 9, which the odd test
    // lifts to 10.
    int large = int(std::lround(double(size) * 1.5));
    if (large % 2 != 0)
        ++large;
    return large;
}

// The first match wins: selection, then mask, then dimming. A locked mask therefore keeps the
// plain mask grey, and a selected shape that is warped is not accented but takes one of the later
// colours.
QColor shapeStrokeColour(const ShapeDrawContext& c, const CanvasShapeData& shape, const QColor& groupColour)
{
    if (shape.selected && !c.snakeMode && !shape.warped)
        return canvasAccentColor;
    if (shape.mask)
        return canvasMaskColor;
    if (shape.locked || (c.snakeMode && !shape.current))
        return halved(groupColour);
    return groupColour;
}

// Hiding the editing aids takes away only a mask's own reason to be filled; a selected shape stays
// filled. The snake test leaves out kind 3.
bool shapeIsFilled(const ShapeDrawContext& c, const CanvasShapeData& shape)
{
    return (shape.kind != 3 && shape.inSnake && shape.current) || (shape.mask && !c.hideEditingAids) || shape.selected
        || c.fillUnselectedFaces || (c.highlightSelection && shape.pointsOnly);
}

QColor shapeFillColour(const ShapeDrawContext& c, const CanvasShapeData& shape, const QColor& colour)
{
    // The factor scales the base colour's alpha. Without highlighting, a fillAlpha of 0.1 and a
    // group alpha of 0.5 give a selected face 0.05, and 0.45 when it is the current shape in the
    // snake. If no case applies the factor stays 0 and the fill is invisible.
    float factor = 0.0f;
    if (shape.kind != 3 && shape.inSnake && shape.current)
        factor = 0.9f;
    else if (shape.mask)
        factor = c.highlightSelection && (shape.selected || shape.anyPointSelected) ? c.fillAlpha : 0.5f;
    else if (shape.selected || c.fillUnselectedFaces || (c.highlightSelection && shape.anyPointSelected))
        factor = c.fillAlpha;
    QColor base = colour;
    // Highlighting replaces the passed colour together with its alpha; a mask keeps its own unless
    // it is selected or has pointsOnly set.
    if (c.highlightSelection && !(shape.mask && !shape.selected && !shape.pointsOnly))
        base = c.highlightColour;
    return withAlpha(base, factor * float(base.alphaF()));
}

// Only adds to the current path, so the caller runs beginPath() first. Without points and vertices
// nothing is added.
void addShapeOutline(const ShapeDrawContext& c, const CanvasShapeData& shape)
{
    VgContext& vg = *c.vg;
    if (shape.kind == 3 || shape.vertices.empty()) {
        if (shape.points.empty())
            return;
        const QPointF first = c.toDevice(shape.points.front().position);
        vg.moveTo(float(first.x()), float(first.y()));
        for (size_t i = 1; i < shape.points.size(); ++i) {
            const QPointF p = c.toDevice(shape.points[i].position);
            vg.lineTo(float(p.x()), float(p.y()));
        }
        vg.closePath();
        return;
    }
    const QPointF first = c.toDevice(shape.points.empty() ? shape.vertices.front() : shape.points.front().position);
    vg.moveTo(float(first.x()), float(first.y()));
    for (const Coordinates& v : shape.vertices) {
        const QPointF p = c.toDevice(v);
        vg.lineTo(float(p.x()), float(p.y()));
    }
    vg.closePath();
}

void drawShape(const ShapeDrawContext& c, const CanvasShapeData& shape, const QColor& groupColour)
{
    if (!shape.visible || !c.vg)
        return;
    const QColor stroke = shapeStrokeColour(c, shape, groupColour);
    if (shape.kind == 2 && shape.ellipse)
        drawFace(c, shape, stroke, true);
    else if (shape.kind == 2)
        drawFace(c, shape, stroke, false);
    else
        drawPlayer(c, shape, stroke);
}

namespace {
bool intersect(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d, QPointF& out)
{
    const QPointF r = b - a;
    const QPointF s = d - c;
    const double cross = r.x() * s.y() - r.y() * s.x();
    // Parallel or zero-length segments come out near 0 and count as not meeting, which also avoids
    // a division by zero.
    if (std::fabs(cross) < 1.1920929e-7)
        return false;
    const QPointF ca = c - a;
    const double t = (ca.x() * s.y() - ca.y() * s.x()) / cross;
    const double u = (ca.x() * r.y() - ca.y() * r.x()) / cross;
    if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
        return false;
    out = a + r * t;
    return true;
}
} // namespace

bool clipSegmentToFrame(QPointF a, QPointF b, float w, float h, QPointF& outA, QPointF& outB)
{
    auto inside = [&](const QPointF& p) { return p.x() >= 0 && p.x() <= w && p.y() >= 0 && p.y() <= h; };
    const bool ia = inside(a);
    const bool ib = inside(b);
    if (ia && ib) {
        outA = a;
        outB = b;
        return true;
    }
    // Edges in the order top, left, bottom, right.
    const QPointF tl(0, 0), tr(w, 0), br(w, h), bl(0, h);
    const std::array<std::pair<QPointF, QPointF>, 4> edges {{{tl, tr}, {tl, bl}, {bl, br}, {tr, br}}};
    std::vector<QPointF> hits;
    for (const auto& e : edges) {
        QPointF p;
        if (intersect(a, b, e.first, e.second, p))
            hits.push_back(p);
    }
    // With one end inside, outA is that end, so a and b may come back swapped. In a 100 by 100
    // frame, (50, 50) to (150, 50) gives (50, 50) and (100, 50).
    if (ia || ib) {
        if (hits.empty())
            return false;
        outA = ia ? a : b;
        outB = hits.front();
        return true;
    }
    // With both ends outside, two edges must be hit. The results follow the order of the edges,
    // not the direction from a to b.
    if (hits.size() < 2)
        return false;
    outA = hits[0];
    outB = hits[1];
    return true;
}

} // namespace OV2
