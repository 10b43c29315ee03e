#include "app/Canevas/canvasoverlays.h"

#include <QDebug>
#include <QSettings>

#include <cmath>

namespace OV2 {

std::vector<QPointF> magnetMarkOutline(const QPointF& a, const QPointF& b, float size)
{
    std::vector<QPointF> out;
    const QPointF ab = b - a;
    const double d = std::hypot(ab.x(), ab.y());
    if (d <= 1.0)
        return out;
    const QPointF m = (a + b) * 0.5;
    const QPointF u = ab / d;
    const double e = std::min(d / double(size), 1.0);
    const double e2 = e * e;
    const double e4 = e2 * e2;
    for (float theta = 0.0f; theta < 6.2831855f; theta += 0.08f) {
        const double s2 = std::sin(2.0 * theta);
        const double inner = 1.0 - e4 * s2 * s2;
        if (inner < 0.0)
            continue;
        const double r2 = e2 * std::cos(2.0 * theta) + std::sqrt(inner);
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
    QColor blue = CanvasColours::blue();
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

void drawHoveredPoint(const OverlayDrawContext& c, const CanvasHoveredPoint& hovered)
{
    VgContext& vg = *c.shapes.vg;
    const int s = c.shapes.handlePx;
    const int L = largeHandleSize(s);
    const QPointF p = c.shapes.toDevice(hovered.position);
    const bool squarePlayerCorner = hovered.shapeKind == 3 && hovered.pointKind == 1;
    vg.save();
    vg.strokeColor(CanvasColours::orange());
    vg.lineCap(squarePlayerCorner ? Qt::SquareCap : Qt::RoundCap);
    vg.lineJoin(squarePlayerCorner ? Qt::MiterJoin : Qt::RoundJoin);
    switch (hovered.pointKind) {
    case 1:
    case 8:
        vgHandle(vg, float(p.x()), float(p.y()), L, CanvasColours::orange(),
                 squarePlayerCorner ? HandleShape::Square : HandleShape::Circle);
        break;
    case 128: {
        int size = int(float(L) * 2.0f / 3.0f);
        if (size % 2 != 0)
            ++size;
        vgHandle(vg, float(p.x()), float(p.y()), size, CanvasColours::orange(), HandleShape::Circle);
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
    vg.strokeColor(CanvasColours::orange());
    vg.strokeWidth(float(c.shapes.lineWidth * 2));
    QColor fill = c.shapes.highlightSelection ? c.colour : CanvasColours::orange();
    fill.setAlphaF(std::clamp(c.highlightFillAlpha, 0.0f, 1.0f));
    vg.fillColor(fill);
    vg.fill();
    if (!c.shapes.hideEditingAids) {
        vg.stroke();
        for (const CanvasPointData& p : shape.points)
            if (p.kind == 1) {
                const QPointF dp = c.shapes.toDevice(p.position);
                vgHandle(vg, float(dp.x()), float(dp.y()), L, CanvasColours::orange(),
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

void drawTransformBox(const OverlayDrawContext& c, const std::array<Coordinates, 4>& box)
{
    VgContext& vg = *c.shapes.vg;
    vg.save();
    QColor orange = CanvasColours::orange();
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
