/*
 * Draws the editing overlays through the VgContext carried in OverlayDrawContext. The exported
 * draw functions put their state changes between save and restore, so the order in which they are
 * called decides only what ends up on top. Most take canvas coordinates and map them with
 * shapes.toDevice; the magnet mark and the cursor cross use their positions as they come. Handle
 * sizes derive from shapes.handlePx, with largeHandleSize giving the emphasised form.
 */
#include "app/Canevas/canvasoverlays.h"

#include <QDebug>
#include <QSettings>

#include <cmath>

namespace OV2 {

// Samples the curve in polar form around the midpoint of a and b. With e = d / size, r2 is e² cos
// 2θ + sqrt(1 - e⁴ sin² 2θ), θ starting from the direction a to b. For d = 10 and size = 20, e is
// 0.5: along the segment r2 is 0.25 + 1 = 1.25 and r about 18.6; across it r2 is 0.75 and r about
// 14.4.
std::vector<QPointF> magnetMarkOutline(const QPointF& a, const QPointF& b, float size)
{
    std::vector<QPointF> out;
    const QPointF ab = b - a;
    const double d = std::hypot(ab.x(), ab.y());
    if (d <= 1.0)
        return out;
    const QPointF m = (a + b) * 0.5;
    const QPointF u = ab / d;
    // Capped at 1, or inner would turn negative and leave gaps in the outline. Points farther
    // apart than size give the lemniscate of points exactly size apart.
    const double e = std::min(d / double(size), 1.0);
    const double e2 = e * e;
    const double e4 = e2 * e2;
    // Steps of 0.08 rad give 79 samples, the last at about 6.24; the caller's closePath bridges
    // the rest of the turn.
    for (float theta = 0.0f; theta < 6.2831855f; theta += 0.08f) {
        const double s2 = std::sin(2.0 * theta);
        const double inner = 1.0 - e4 * s2 * s2;
        if (inner < 0.0)
            continue;
        const double r2 = e2 * std::cos(2.0 * theta) + std::sqrt(inner);
        // At e = 1 the two terms cancel over part of the turn, and rounding may leave r2 just
        // below zero, where sqrt would give NaN.
        if (r2 < 0.0)
            continue;
        const double r = double(size) * 0.8333333 * std::sqrt(r2);
        const double ct = std::cos(theta);
        const double st = std::sin(theta);
        out.emplace_back(m.x() + r * (u.x() * ct + u.y() * st), m.y() + r * (u.y() * ct - u.x() * st));
    }
    return out;
}

void drawMagnetMark(VgContext& vg, const QPointF& a, const QPointF& b, float size)
{
    vg.save();
    QColor blue = canvasGuideColor;
    blue.setAlphaF(0.8);
    vg.fillColor(blue);
    vg.beginPath();
    const std::vector<QPointF> outline = magnetMarkOutline(a, b, size);
    if (outline.empty()) {
        vg.circle(float(a.x()), float(a.y()), size * 0.8f);
    } else {
        vg.moveTo(float(outline.front().x()), float(outline.front().y()));
        for (size_t i = 1; i < outline.size(); ++i)
            vg.lineTo(float(outline[i].x()), float(outline[i].y()));
        vg.closePath();
    }
    vg.fill();
    vg.restore();
}

// Picks the mark from pointKind: a large handle for 1 and 8, a smaller one for 128, a ring for 2,
// a cross for 4. An unknown kind is logged, draws nothing and still reaches restore.
void drawHoveredPoint(const OverlayDrawContext& c, const CanvasHoveredPoint& hovered)
{
    VgContext& vg = *c.shapes.vg;
    const int s = c.shapes.handlePx;
    const int L = largeHandleSize(s);
    const QPointF p = c.shapes.toDevice(hovered.position);
    const bool squarePlayerCorner = hovered.shapeKind == 3 && hovered.pointKind == 1;
    vg.save();
    vg.strokeColor(canvasAccentColor);
    vg.lineCap(squarePlayerCorner ? Qt::SquareCap : Qt::RoundCap);
    vg.lineJoin(squarePlayerCorner ? Qt::MiterJoin : Qt::RoundJoin);
    switch (hovered.pointKind) {
    case 1:
    case 8:
        vgHandle(vg, float(p.x()), float(p.y()), L, canvasAccentColor,
                 squarePlayerCorner ? HandleShape::Square : HandleShape::Circle);
        break;
    case 128: {
        // Two thirds of the large size, made even by rounding up: 20 gives 13, then 14, while 15
        // gives 10.
        int size = int(float(L) * 2.0f / 3.0f);
        if (size % 2 != 0)
            ++size;
        vgHandle(vg, float(p.x()), float(p.y()), size, canvasAccentColor, HandleShape::Circle);
        break;
    }
    case 2:
        vg.strokeWidth(float(c.shapes.lineWidth * 2));
        vg.beginPath();
        vg.circle(float(p.x()), float(p.y()), float(s) * 0.5f);
        vg.stroke();
        break;
    case 4: {
        vg.strokeWidth(float(c.shapes.lineWidth * 2));
        // Half the length of the bars, at least 1: a size of 0 or 1 would halve to zero.
        int g = L / 2;
        if (g < 2)
            g = 1;
        vgLine(vg, float(p.x()) - g, float(p.y()), float(p.x()) + g, float(p.y()));
        vgLine(vg, float(p.x()), float(p.y()) - g, float(p.x()), float(p.y()) + g);
        break;
    }
    default:
        qWarning().noquote() << QStringLiteral("HoveredPoint is not supposed to has such point type : ")
                                    + QString::number(hovered.pointKind);
        break;
    }
    vg.restore();
}

// Fills and strokes one path built by addShapeOutline, then puts large handles on the points of
// kind 1. With hideEditingAids set only the fill is drawn.
void drawHighlightedItem(const OverlayDrawContext& c, const CanvasShapeData& shape)
{
    VgContext& vg = *c.shapes.vg;
    const int L = largeHandleSize(c.shapes.handlePx);
    const bool player = shape.kind == 3;
    vg.save();
    vg.lineCap(player ? Qt::SquareCap : Qt::RoundCap);
    vg.lineJoin(player ? Qt::MiterJoin : Qt::RoundJoin);
    vg.beginPath();
    addShapeOutline(c.shapes, shape);
    vg.strokeColor(canvasAccentColor);
    vg.strokeWidth(float(c.shapes.lineWidth * 2));
    QColor fill = c.shapes.highlightSelection ? c.colour : canvasAccentColor;
    fill.setAlphaF(std::clamp(c.highlightFillAlpha, 0.0f, 1.0f));
    vg.fillColor(fill);
    vg.fill();
    if (!c.shapes.hideEditingAids) {
        vg.stroke();
        for (const CanvasPointData& p : shape.points)
            if (p.kind == 1) {
                const QPointF dp = c.shapes.toDevice(p.position);
                vgHandle(vg, float(dp.x()), float(dp.y()), L, canvasAccentColor,
                         player ? HandleShape::Square : HandleShape::Circle);
            }
    }
    vg.restore();
}

void drawSnakePath(const OverlayDrawContext& c, const std::vector<Coordinates>& path)
{
    if (path.size() < 2)
        return;
    VgContext& vg = *c.shapes.vg;
    vg.save();
    vg.strokeColor(QColor(229, 229, 229, 76));
    vg.strokeWidth(3.0f);
    vg.beginPath();
    const QPointF first = c.shapes.toDevice(path.front());
    vg.moveTo(float(first.x()), float(first.y()));
    for (size_t i = 1; i < path.size(); ++i) {
        const QPointF p = c.shapes.toDevice(path[i]);
        vg.lineTo(float(p.x()), float(p.y()));
    }
    vg.stroke();
    vg.restore();
}

namespace {

// Draws a ring of diameter size centred on at. It replaces the path, stroke width and stroke
// colour without saving them, so a caller that strokes afterwards must set its own again.
void tangentRing(VgContext& vg, const QPointF& at, int size, int lineWidth, const QColor& colour)
{
    vg.beginPath();
    vg.strokeWidth(float(lineWidth));
    vg.strokeColor(colour);
    vg.circle(float(at.x()), float(at.y()), float(size) * 0.5f);
    vg.stroke();
}

} // namespace

// path is read in groups of three: a point, its outgoing tangent, then the incoming tangent of the
// next point, the last group wrapping round to the first point. With n = 6 the points are path[0]
// and path[3]; path[1] and path[2] bend the segment between them, path[4] and path[5] the closing
// one. Fills come first, then strokes, then handles and rings, so that the marks stay on top.
void drawPointToPointPreview(const OverlayDrawContext& c, const CanvasPointToPointData& tool, const Coordinates& mouse)
{
    const std::vector<Coordinates>& path = tool.path;
    const size_t n = path.size();
    // Also keeps the unsigned n - 3 below from wrapping round.
    if (n < 3)
        return;
    VgContext& vg = *c.shapes.vg;
    const int s = c.shapes.handlePx;
    const int L = largeHandleSize(s);
    const float ratio = c.shapes.ratio > 0.0f ? c.shapes.ratio : 1.0f;
    auto at = [&](const Coordinates& p) { return c.shapes.toDevice(p); };
    const QPointF mouseAt = at(mouse);
    // True when p is within grabDistance of the mouse, measured before the ratio: 12 device pixels
    // at ratio 2 count as 6. Such points get the large handle.
    auto near = [&](const Coordinates& p) {
        const QPointF d = at(p) - mouseAt;
        return std::hypot(d.x(), d.y()) / double(ratio) < double(tool.grabDistance);
    };
    const QPointF P0 = at(path[0]);
    const QPointF Pl = at(path[n - 3]);
    const QPointF Tout = at(path[n - 2]);
    // With a single group the last point is also the first, so its incoming tangent is path[n -
    // 1].
    const QPointF Tin = at(n > 3 ? path[n - 4] : path[n - 1]);
    const QPointF T0in = at(path[n - 1]);
    const QPointF K = at(tool.cursor);
    const QColor full = c.colour;
    const QColor half(full.red() / 2, full.green() / 2, full.blue() / 2);
    QColor tint = full;
    tint.setAlphaF(0.1);
    const QColor shade(0, 0, 0, int(std::lround(0.7 * 255.0)));
    const QColor green(0, 200, 50);
    const int lineWidth = c.shapes.lineWidth;

    vg.save();
    const int firstSize = tool.willClose || near(path[0]) ? L : s;
    if (n <= 3 && tool.state == 1) {
        // The first point, its tangents following the drag.
        vg.strokeWidth(float(lineWidth));
        vg.strokeColor(half);
        vgLine(vg, Tin, Tout);
        tangentRing(vg, Tin, s, lineWidth, full);
        tangentRing(vg, Tout, s, lineWidth, full);
        vgHandle(vg, float(P0.x()), float(P0.y()), s, green, HandleShape::Circle);
        vg.restore();
        return;
    }

    enum class Kind { Preview, Closed, Outline };
    // Rebuilds the path from the committed segments plus an ending. While state is 0 and willClose
    // is false, Preview runs from the last point through the cursor back to the first, Closed
    // joins last to first directly, and Outline stays open. With willClose, Preview has no closing
    // segment and the other two do; in any other state all three have it.
    auto build = [&](Kind kind) {
        vg.beginPath();
        vg.moveTo(float(P0.x()), float(P0.y()));
        const size_t points = n / 3;
        for (size_t i = 0; i + 1 < points; ++i)
            vgCubicTo(vg, at(path[3 * i]), at(path[3 * i + 1]), at(path[3 * i + 2]), at(path[3 * i + 3]));
        auto closing = [&] { vgCubicTo(vg, Pl, Tout, T0in, P0); };
        if (tool.state == 0 && !tool.willClose) {
            if (kind == Kind::Preview) {
                vgCubicTo(vg, Pl, Tout, K, K);
                vgCubicTo(vg, K, K, T0in, P0);
                vg.lineTo(float(P0.x()), float(P0.y()));
            } else if (kind == Kind::Closed) {
                closing();
            }
        } else if (tool.state == 0) {
            if (kind != Kind::Preview)
                closing();
            if (kind == Kind::Outline)
                vg.lineTo(float(P0.x()), float(P0.y()));
        } else {
            closing();
            if (kind == Kind::Outline)
                vg.lineTo(float(P0.x()), float(P0.y()));
        }
    };
    // From two points on, the area of the preview is darkened and that of the closed form tinted
    // over it. A single point has no committed segment, so only the preview is tinted.
    if (n >= 6) {
        build(Kind::Preview);
        vg.fillColor(shade);
        vg.fill();
        build(Kind::Closed);
        vg.fillColor(tint);
        vg.fill();
    } else {
        build(Kind::Preview);
        vg.fillColor(tint);
        vg.fill();
    }
    vg.strokeWidth(float(lineWidth));
    // The dimmed preview goes first, so the full-colour outline covers it where they coincide and
    // only the uncommitted part stays dim.
    build(Kind::Preview);
    vg.strokeColor(half);
    vg.stroke();
    build(Kind::Outline);
    vg.strokeColor(full);
    vg.stroke();

    // Tangent bars of the last point and of the closing segment.
    vgLine(vg, Tin, Tout);
    vgLine(vg, P0, T0in);
    // Outgoing tangent of the second last point: n = 9 reads path[3] and path[4]. At n = 6 that
    // point is the first one, and this bar is left out.
    if (n > 6) {
        const QPointF before = at(path[n - 6]);
        const QPointF beforeOut = at(path[n - 5]);
        vgLine(vg, before, beforeOut);
        tangentRing(vg, beforeOut, near(path[n - 5]) ? L : s, lineWidth, full);
    }
    // Includes the first point, whose green or accent handle is drawn over this one below.
    for (size_t i = 0; i + 1 < n / 3; ++i) {
        const QPointF p = at(path[3 * i]);
        vgHandle(vg, float(p.x()), float(p.y()), near(path[3 * i]) ? L : s, full, HandleShape::Circle);
    }
    vgHandle(vg, float(K.x()), float(K.y()), s, full, HandleShape::Circle);
    vgHandle(vg, float(P0.x()), float(P0.y()), firstSize, tool.willClose ? canvasAccentColor : green,
             HandleShape::Circle);
    vgHandle(vg, float(Pl.x()), float(Pl.y()), near(path[n - 3]) ? L : s, canvasAccentColor,
             HandleShape::Circle);
    tangentRing(vg, T0in, s, lineWidth, full);
    tangentRing(vg, Tout, s, lineWidth, full);
    tangentRing(vg, Tin, s, lineWidth, full);
    vg.restore();
}

void drawTransformBox(const OverlayDrawContext& c, const std::array<Coordinates, 4>& box)
{
    VgContext& vg = *c.shapes.vg;
    vg.save();
    QColor orange = canvasAccentColor;
    orange.setAlphaF(0.5);
    vg.strokeColor(orange);
    vg.strokeWidth(float(c.shapes.lineWidth));
    vg.beginPath();
    const QPointF first = c.shapes.toDevice(box[0]);
    vg.moveTo(float(first.x()), float(first.y()));
    for (size_t i = 1; i < 4; ++i) {
        const QPointF p = c.shapes.toDevice(box[i]);
        vg.lineTo(float(p.x()), float(p.y()));
    }
    vg.lineTo(float(first.x()), float(first.y()));
    vg.stroke();
    vg.restore();
}

void drawCursorCross(const OverlayDrawContext& c, const QPointF& position)
{
    VgContext& vg = *c.shapes.vg;
    vg.save();
    QSettings settings;
    const int thickness = settings.value(QStringLiteral("cursorThickness"), 1).toInt();
    const QVariant stored = settings.value(QStringLiteral("cursorColor"), QColor(255, 255, 255, 255));
    QColor colour = stored.canConvert<QColor>() ? stored.value<QColor>() : QColor();
    // A percentage: 50 becomes an alpha of 0.5, and values outside 0 to 100 are clamped.
    const int opacity = settings.value(QStringLiteral("cursorOpacity"), 100).toInt();
    if (colour.isValid())
        colour.setAlphaF(std::clamp(opacity * 0.01, 0.0, 1.0));
    vg.lineCap(Qt::RoundCap);
    vg.lineJoin(Qt::RoundJoin);
    vg.strokeWidth(float(thickness));
    vg.strokeColor(colour);
    vgLine(vg, float(position.x()), 0.0f, float(position.x()), c.shapes.heightPx);
    vgLine(vg, 0.0f, float(position.y()), c.shapes.widthPx, float(position.y()));
    vg.restore();
}

} // namespace OV2
