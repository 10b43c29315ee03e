/*
 * Collects a path and draws it through a QPainter with the current fill and stroke state. Outside
 * beginFrame and endFrame paths can still be built, but fill and stroke draw nothing. The save
 * stack covers colours, width, cap and join, not the path. The line and handle helpers start a new
 * path on the context they are given, so a path under construction is lost.
 */
#include "app/Canevas/vgdrawing.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace OV2 {

// The stack is emptied too, so a save left without its restore cannot reach the next frame.
void VgContext::beginFrame(QPainter* painter)
{
    m_painter = painter;
    m_state = State();
    m_stack.clear();
    m_path = QPainterPath();
    if (m_painter)
        m_painter->setRenderHint(QPainter::Antialiasing, true);
}

void VgContext::endFrame()
{
    m_painter = nullptr;
    m_stack.clear();
    m_path = QPainterPath();
}

void VgContext::save() { m_stack.push_back(m_state); }

void VgContext::restore()
{
    if (m_stack.empty())
        return;
    m_state = m_stack.back();
    m_stack.pop_back();
}

void VgContext::beginPath() { m_path = QPainterPath(); }

void VgContext::moveTo(float x, float y) { m_path.moveTo(x, y); }

void VgContext::lineTo(float x, float y)
{
    // QPainterPath starts a line on an empty path at (0, 0); making the first point a move avoids
    // that stray line.
    if (m_path.elementCount() == 0)
        m_path.moveTo(x, y);
    else
        m_path.lineTo(x, y);
}

void VgContext::closePath() { m_path.closeSubpath(); }

void VgContext::circle(float cx, float cy, float radius) { m_path.addEllipse(QPointF(cx, cy), radius, radius); }

void VgContext::rect(float x, float y, float w, float h) { m_path.addRect(QRectF(x, y, w, h)); }

void VgContext::fill()
{
    if (!m_painter || m_path.isEmpty() || m_state.fill.alpha() == 0)
        return;
    m_painter->fillPath(m_path, m_state.fill);
}

void VgContext::stroke()
{
    // In Qt a pen of width 0 still draws a one-pixel line, so zero width has to stop here.
    if (!m_painter || m_path.isEmpty() || m_state.stroke.alpha() == 0 || m_state.width <= 0.0f)
        return;
    QPen pen(m_state.stroke, m_state.width, Qt::SolidLine, m_state.cap, m_state.join);
    m_painter->strokePath(m_path, pen);
}

QColor vgColor(const QColor& colour)
{
    return QColor::fromRgbF(colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF());
}

void vgLine(VgContext& vg, const QPointF& a, const QPointF& b)
{
    vg.beginPath();
    vg.moveTo(float(a.x()), float(a.y()));
    vg.lineTo(float(b.x()), float(b.y()));
    vg.stroke();
}

void vgLine(VgContext& vg, float x0, float y0, float x1, float y1) { vgLine(vg, QPointF(x0, y0), QPointF(x1, y1)); }

std::vector<QLineF> dashSegments(float x0, float y0, float x1, float y1, const std::vector<float>& dashes,
                                 float offset)
{
    std::vector<QLineF> out;
    const QPointF start(x0, y0);
    const QPointF end(x1, y1);
    if (dashes.size() < 2) {
        out.emplace_back(start, end);
        return out;
    }
    const double length = std::hypot(double(x1) - x0, double(y1) - y0);
    if (length == 0.0)
        return out;
    auto at = [&](double t) { return start * (1.0 - t) + end * t; };
    // Positions run from 0 to 1 along the segment. A negative offset counts as 0; one at or past
    // the length gives 1, and the loop adds nothing.
    double t = std::clamp(double(offset) / length, 0.0, 1.0);
    QPointF s = at(t);
    size_t i = 0;
    // A zero-length pattern would never advance.
    bool anyLength = std::any_of(dashes.begin(), dashes.end(), [](float d) { return d != 0.0f; });
    if (!anyLength)
        return out;
    // Even entries are drawn, odd ones are gaps. From (0, 0) to (10, 0) with dashes {2, 1} and
    // offset 0 the pieces are 0-2, 3-5, 6-8 and 9-10, the last cut by the clamp. With an odd count
    // the last and first entries are both drawn, so two pieces touch at the wrap.
    while (t < 1.0) {
        const double next = std::clamp(t + std::fabs(double(dashes[i])) / length, 0.0, 1.0);
        const QPointF e = at(next);
        if (i % 2 == 0)
            out.emplace_back(s, e);
        else
            s = e;
        if (i % 2 == 0)
            s = e;
        t = next;
        i = (i + 1) % dashes.size();
    }
    return out;
}

void vgDashedLine(VgContext& vg, float x0, float y0, float x1, float y1, const std::vector<float>& dashes,
                  float offset)
{
    for (const QLineF& piece : dashSegments(x0, y0, x1, y1, dashes, offset))
        vgLine(vg, piece.p1(), piece.p2());
}

void vgHandle(VgContext& vg, float x, float y, int size, const QColor& colour, HandleShape shape)
{
    vg.save();
    vg.beginPath();
    const float half = float(size) * 0.5f;
    if (shape == HandleShape::Circle)
        vg.circle(x, y, half);
    else if (shape == HandleShape::Square)
        vg.rect(x - half, y - half, float(size), float(size));
    vg.fillColor(colour);
    vg.fill();
    vg.restore();
}

std::array<QPointF, 32> cubicSamples(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3)
{
    std::array<QPointF, 32> out;
    for (int k = 0; k < 32; ++k) {
        const double t = double(k) / 32.0;
        const double u = 1.0 - t;
        // The four weights add up to 1: at k = 16 they are 0.125, 0.375, 0.375 and 0.125.
        out[size_t(k)] = p0 * (u * u * u) + p1 * (3.0 * u * u * t) + p2 * (3.0 * u * t * t) + p3 * (t * t * t);
    }
    return out;
}

// The first sample is p0: it begins an empty path, and on a longer one a line leads to it. To
// finish the curve the caller adds p3 itself.
void vgCubicTo(VgContext& vg, const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3)
{
    for (const QPointF& p : cubicSamples(p0, p1, p2, p3))
        vg.lineTo(float(p.x()), float(p.y()));
}

} // namespace OV2
