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
//
// The bands' edge lists share one pool, each band a run of slots with room
// to spare, so an index costs a handful of heap blocks whatever its length:
// a map holds one index per shape, and a block per band was most of a
// small shape's allocations. A band that outgrows its run moves to the end
// of the pool with twice the room; the pool is packed again once the runs
// left behind outweigh the ones in use.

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
    // The centroid an index rebuilt from outline gives, to the last bit,
    // with nothing filed and nothing allocated.
    static Coordinates centroidOf(const std::vector<Coordinates>& outline);

private:
    // Edge j runs from point j - 1 to point j.
    void fileEdge(int edge);
    // The bands edge crosses, first and last; {-1, -1} for an edge with a
    // height that is not a number, which never crosses a ray.
    std::pair<int, int> edgeBandsOf(int edge) const;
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
    // The running sums of every edge and point, in the order a rebuild
    // adds them.
    void sumAll(const std::vector<Coordinates>& outline);
    // The centroid from the sums of an outline of n points.
    Coordinates centroidOver(std::size_t n) const;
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

    // Where a band's edges lie in the pool.
    struct BandRun
    {
        int start = 0;
        int size = 0;
        int capacity = 0;
    };
    // Lays every band out afresh with its edges and a little room; the
    // band grown gets at least atLeast slots (grown < 0: none).
    void packPool(int grown, int atLeast);
    void appendToBand(int band, int edge);

    std::vector<Coordinates> m_points;
    std::vector<BandRun> m_bands;
    std::vector<int> m_pool;
    // Slots of the pool no band uses any more.
    std::size_t m_poolAbandoned = 0;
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
