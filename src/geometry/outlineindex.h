#pragma once

// A copy of a closed outline with what lets it answer even-odd point tests
// and its area centroid without walking the whole outline: the edges are
// filed by horizontal bands, and the area sums are kept per edge. After a
// local edit only the edges of the changed points are refiled, so a drag
// costs the same whatever the length of the outline.
//
// The band limits follow the points' heights (about two points a band), not
// equal steps: where the outline runs nearly level, as around a top or a
// bottom, equal bands would collect a number of edges that grows with the
// square root of the outline's length.
//
// Answers exactly like a full even-odd scan with edgeCrossesRay (every edge
// that can cross a point's height sits in that point's band).

#include "src/core/base/coordinates.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace OV2 {

class OutlineIndex
{
public:
    // Takes a copy of the outline and files every edge.
    void rebuild(const std::vector<Coordinates>& outline);
    // Points first .. first + count - 1 (taken modulo the size) changed:
    // copies them and refiles the edges that touch them. The size must be
    // the one of the last rebuild.
    void update(const std::vector<Coordinates>& outline, int first, int count);
    // The whole outline moved by delta (each point plus delta, as the
    // caller's copy): the bands move with it and keep their edges, so a
    // drag of many shapes files nothing again. Answers exactly as a rebuild
    // from the moved outline would; where rounding would file an edge
    // differently (heights that meet after the move), it is one.
    void translate(Coordinates delta);

    std::size_t size() const { return m_points.size(); }
    bool contains(const Coordinates& point) const;
    // The same, adding the number of edges it tested to *edgesTested.
    bool contains(const Coordinates& point, std::uint64_t& edgesTested) const;
    // Area centroid; the mean of the points when the outline has no area;
    // (0, 0) when empty.
    Coordinates centroid() const;
    // Signed area (positive counter-clockwise, y up).
    double signedArea() const { return m_area2 * 0.5; }

private:
    // Edge j runs from point j - 1 to point j.
    void fileEdge(int edge);
    void unfileEdge(int edge);
    void addEdgeSums(int edge, double sign);
    // Inline: a drag runs them for every edge of hundreds of outlines.
    void addEdgeSums(const Coordinates& a, const Coordinates& b, double sign)
    {
        const double k = double(a.x) * double(b.y) - double(b.x) * double(a.y);
        m_area2 += sign * k;
        m_absArea2 += sign * std::fabs(k);
        m_cx += sign * (double(a.x) + double(b.x)) * k;
        m_cy += sign * (double(a.y) + double(b.y)) * k;
    }
    int bandOf(float y) const;
    // Whether bandOf(y) would give that band: the limits ascend, the first
    // band takes every height below the second limit and the last every
    // height from its own.
    bool isInBand(float y, int band) const
    {
        if (std::isnan(y))
            return false;
        if (m_bands.size() == 1)
            return band == 0;
        const std::size_t b = std::size_t(band);
        const bool fromLower = b == 0 || m_bandLimits[b] <= y;
        const bool belowUpper = b + 1 >= m_bandLimits.size() || y < m_bandLimits[b + 1];
        return fromLower && belowUpper;
    }

    std::vector<Coordinates> m_points;
    std::vector<std::vector<int>> m_bands;
    std::vector<std::pair<int, int>> m_edgeBands; // first, last; first < 0: not filed
    // Lower limit of each band, ascending; band i holds the heights from
    // its limit up to the next one (the first and last bands are open).
    std::vector<float> m_bandLimits;
    double m_area2 = 0.0;
    double m_cx = 0.0;
    double m_cy = 0.0;
    double m_absArea2 = 0.0;
    double m_sumX = 0.0;
    double m_sumY = 0.0;
};

} // namespace OV2
