#pragma once

// The canvas's vector drawing: a path with fill and stroke state and a state
// stack over a QPainter, and the few helpers the painter draws with (lines,
// dashed lines, filled handles, sampled cubic curves). One context per
// painter and per thread: nothing here is shared between contexts, so the
// canvas (GUI thread) and the output windows (their render threads) draw at
// the same time without touching each other. Coordinates are in whatever
// pixels the QPainter draws in (the painter uses device pixels).

#include <QColor>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>

#include <array>
#include <vector>

class QPainter;

namespace OV2 {

enum class HandleShape : int { Circle = 0, Square = 1 };

class VgContext
{
public:
    VgContext() = default;
    VgContext(const VgContext&) = delete;
    VgContext& operator=(const VgContext&) = delete;

    // Opens a frame on the painter (antialiased); the state is reset.
    void beginFrame(QPainter* painter);
    // Closes the frame; the painter is left as it was given.
    void endFrame();
    QPainter* painter() const { return m_painter; }
    bool inFrame() const { return m_painter != nullptr; }

    void save();
    void restore();

    void beginPath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void closePath();
    void circle(float cx, float cy, float radius);
    void rect(float x, float y, float w, float h);
    const QPainterPath& path() const { return m_path; }

    void fillColor(const QColor& colour) { m_state.fill = colour; }
    void strokeColor(const QColor& colour) { m_state.stroke = colour; }
    void strokeWidth(float width) { m_state.width = width; }
    void lineCap(Qt::PenCapStyle cap) { m_state.cap = cap; }
    void lineJoin(Qt::PenJoinStyle join) { m_state.join = join; }
    QColor currentStrokeColor() const { return m_state.stroke; }
    float currentStrokeWidth() const { return m_state.width; }

    // Fill or stroke the current path with the current state.
    void fill();
    void stroke();

private:
    struct State
    {
        QColor fill = Qt::white;
        QColor stroke = Qt::black;
        float width = 1.0f;
        Qt::PenCapStyle cap = Qt::FlatCap;
        Qt::PenJoinStyle join = Qt::MiterJoin;
    };
    QPainter* m_painter = nullptr;
    QPainterPath m_path;
    State m_state;
    std::vector<State> m_stack;
};

// The colour as the drawing takes it (kept in floats).
QColor vgColor(const QColor& colour);

void vgLine(VgContext& vg, const QPointF& a, const QPointF& b);
void vgLine(VgContext& vg, float x0, float y0, float x1, float y1);

// The drawn pieces of a dashed segment: the pattern starts with a drawn dash
// at the offset, repeats, and nothing before the offset is drawn. Fewer than
// two lengths give the whole segment; negative lengths count as positive.
std::vector<QLineF> dashSegments(float x0, float y0, float x1, float y1, const std::vector<float>& dashes,
                                 float offset);
void vgDashedLine(VgContext& vg, float x0, float y0, float x1, float y1, const std::vector<float>& dashes,
                  float offset);

// A filled disc of diameter size, or a size x size square, centred on (x, y).
void vgHandle(VgContext& vg, float x, float y, int size, const QColor& colour, HandleShape shape);

// The 32 points of the cubic from p0 to p3 at t = k / 32 (k = 0..31): the end
// point itself is not among them.
std::array<QPointF, 32> cubicSamples(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3);
// Appends those 32 points to the current path with lines.
void vgCubicTo(VgContext& vg, const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3);

} // namespace OV2
