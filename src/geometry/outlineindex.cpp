/*
 * Answers point-in-outline and centroid queries on a closed outline from data kept up to date
 * across edits. Edge j runs from point j - 1 to point j, wrapping at 0, and is filed in the
 * horizontal bands its heights span, so a query tests the edges of one band only. The bands are
 * runs of edge numbers inside one shared pool, and running sums give the centroid without a pass
 * over the points. rebuild lays everything out, update refiles just the edges around changed
 * points, and translate keeps the filing while the shifted limits still fit.
 */
#include "src/geometry/outlineindex.h"

#include "src/geometry/geomaths.h"

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

// Room left after a band's edges when the pool is laid out. Small bands
// get none: most outlines are never edited after they are read, and a
// band that a drag fills moves to the end of the pool.
int spareSlots(int size)
{
    // Integer division: a band of 3 edges gets no spare slot, one of 9 gets 2.
    return size / 4;
}

} // namespace

void OutlineIndex::rebuild(const std::vector<Coordinates>& outline)
{
    m_points = outline;
    const int n = int(m_points.size());
    m_area2 = m_cx = m_cy = m_absArea2 = m_sumX = m_sumY = 0.0;
    std::vector<float> heights;
    heights.reserve(m_points.size());
    for (const Coordinates& p : m_points) {
        // NaN would break the ordering std::sort relies on, and an infinite height is no usable
        // limit.
        if (std::isfinite(p.y))
            heights.push_back(p.y);
    }
    std::sort(heights.begin(), heights.end());
    // Every second height starts a band: about two points a band.
    m_bandLimits.clear();
    m_bandLimits.reserve((heights.size() + 1) / 2);
    // Sorted heights 0, 1, 2, 3, 4 give the limits 0, 2, 4.
    for (std::size_t i = 0; i < heights.size(); i += 2)
        m_bandLimits.push_back(heights[i]);
    // Without two different finite heights there is nothing to divide, so one band takes every
    // edge that can be filed.
    if (m_bandLimits.empty() || !(heights.back() > heights.front()))
        m_bandLimits.assign(1, 0.0f);
    m_bands.assign(m_bandLimits.size(), BandRun());
    m_edgeBands.assign(std::size_t(n), {-1, -1});
    m_pool.clear();
    m_poolAbandoned = 0;
    // Counted first, so that the pool is allocated once at its size.
    for (int j = 0; j < n; ++j) {
        const std::pair<int, int> range = edgeBandsOf(j);
        m_edgeBands[std::size_t(j)] = range;
        // During this pass capacity is a plain edge count; the spare slots are added below.
        if (range.first >= 0)
            for (int band = range.first; band <= range.second; ++band)
                ++m_bands[std::size_t(band)].capacity;
    }
    int start = 0;
    for (BandRun& run : m_bands) {
        // Starts are running totals of the capacities: counts of 3 and 8 give runs at 0 and 3 with
        // capacities 3 and 10, and a pool of 13.
        run.start = start;
        run.capacity += spareSlots(run.capacity);
        start += run.capacity;
    }
    m_pool.assign(std::size_t(start), 0);
    for (int j = 0; j < n; ++j) {
        const std::pair<int, int> range = m_edgeBands[std::size_t(j)];
        if (range.first >= 0)
            for (int band = range.first; band <= range.second; ++band) {
                BandRun& run = m_bands[std::size_t(band)];
                m_pool[std::size_t(run.start + run.size++)] = j;
            }
    }
    sumAll(m_points);
}

void OutlineIndex::sumAll(const std::vector<Coordinates>& outline)
{
    m_area2 = m_cx = m_cy = m_absArea2 = m_sumX = m_sumY = 0.0;
    const std::size_t n = outline.size();
    for (std::size_t j = 0; j < n; ++j) {
        m_sumX += outline[j].x;
        m_sumY += outline[j].y;
        // Point 0 pairs with the last point, which closes the outline.
        addEdgeSums(outline[j == 0 ? n - 1 : j - 1], outline[j], 1.0);
    }
}

Coordinates OutlineIndex::centroidOf(const std::vector<Coordinates>& outline)
{
    // Only the sums are made: nothing is copied or filed.
    OutlineIndex sums;
    sums.sumAll(outline);
    return sums.centroidOver(outline.size());
}

void OutlineIndex::update(const std::vector<Coordinates>& outline, int first, int count)
{
    const int n = int(m_points.size());
    // A different number of points leaves the index as it was; such an outline needs rebuild.
    if (n == 0 || int(outline.size()) != n || count <= 0)
        return;
    count = std::min(count, n);
    // The second modulo brings negative indices into range: with n = 10, first = -1 becomes 9.
    first = ((first % n) + n) % n;
    // Edges first .. first + count: the ones ending at a changed point plus
    // the one leaving the last changed point.
    const int edges = std::min(count + 1, n);
    // The old edges are taken out while m_points still holds their old coordinates, so that what
    // is subtracted is what was added. With n = 10, first = 9 and count = 2, these are edges 9, 0
    // and 1. The cap at n keeps an edge from being handled twice when all points change.
    for (int e = 0; e < edges; ++e) {
        const int edge = (first + e) % n;
        unfileEdge(edge);
        addEdgeSums(edge, -1.0);
    }
    for (int i = 0; i < count; ++i) {
        const std::size_t j = std::size_t((first + i) % n);
        m_sumX += double(outline[j].x) - double(m_points[j].x);
        m_sumY += double(outline[j].y) - double(m_points[j].y);
        m_points[j] = outline[j];
    }
    // The band limits stay as they were. Answers remain right, since bandOf places any height that
    // is not NaN, but points dragged together can crowd one band until the next rebuild.
    for (int e = 0; e < edges; ++e) {
        const int edge = (first + e) % n;
        fileEdge(edge);
        addEdgeSums(edge, 1.0);
    }
}

void OutlineIndex::translate(Coordinates delta)
{
    bool kept = std::isfinite(delta.x) && std::isfinite(delta.y);
    for (Coordinates& p : m_points) {
        const bool finite = std::isfinite(p.y);
        p += delta;
        // A height that leaves the finite range leaves the band limits too.
        if (finite && !std::isfinite(p.y))
            kept = false;
    }
    // The limits are heights of points: each moves as its point did, and
    // rounding keeps their order. One band holds every edge whatever its
    // limit.
    if (m_bandLimits.size() > 1) {
        for (float& limit : m_bandLimits)
            limit += delta.y;
        // A large shift can round the limits together: as floats, 0 and 1 both become 1e9 when
        // moved by 1e9.
        if (!(m_bandLimits.back() > m_bandLimits.front()))
            kept = false;
    }
    const std::size_t n = m_points.size();
    // Each edge checked against the limits of its own bands: no search.
    if (kept && m_bands.size() > 1)
        for (std::size_t j = 0; j < n && kept; ++j) {
            const std::pair<int, int> range = m_edgeBands[j];
            if (range.first < 0)
                continue;
            const Coordinates& a = m_points[j == 0 ? n - 1 : j - 1];
            const Coordinates& b = m_points[j];
            // The lower end must still lie in the edge's first band and the upper end in its last,
            // or a query could look in a band that lacks the edge.
            kept = isInBand(std::min(a.y, b.y), range.first) && isInBand(std::max(a.y, b.y), range.second);
        }
    if (!kept) {
        const std::vector<Coordinates> moved = m_points;
        rebuild(moved);
        return;
    }
    // Summing afresh also drops the rounding that earlier update calls left in the sums.
    sumAll(m_points);
}

int OutlineIndex::bandOf(float y) const
{
    if (std::isnan(y))
        return -1;
    if (m_bands.size() == 1)
        return 0;
    // The band before the first limit above y holds y, and a height equal to a limit belongs to
    // the band starting there. With limits 0, 2, 4, y = 3 gives band 1, y = 9 gives band 2, and y
    // = -5 is held at band 0.
    const auto above = std::upper_bound(m_bandLimits.begin(), m_bandLimits.end(), y);
    return std::max(0, int(above - m_bandLimits.begin()) - 1);
}

// The edge must not be filed already: a second entry in a band would make contains toggle twice
// and lose the crossing.
void OutlineIndex::fileEdge(int edge)
{
    const std::pair<int, int> range = edgeBandsOf(edge);
    if (range.first >= 0)
        for (int band = range.first; band <= range.second; ++band)
            appendToBand(band, edge);
    m_edgeBands[std::size_t(edge)] = range;
}

std::pair<int, int> OutlineIndex::edgeBandsOf(int edge) const
{
    const int n = int(m_points.size());
    const Coordinates& a = m_points[std::size_t((edge + n - 1) % n)];
    const Coordinates& b = m_points[std::size_t(edge)];
    // An edge with a NaN height never crosses a ray: left out.
    if (std::isnan(a.y) || std::isnan(b.y))
        return {-1, -1};
    return {bandOf(std::min(a.y, b.y)), bandOf(std::max(a.y, b.y))};
}

void OutlineIndex::appendToBand(int band, int edge)
{
    BandRun* run = &m_bands[std::size_t(band)];
    if (run->size == run->capacity) {
        // Capacities grow 0, 2, 6, 14, so repeated appends seldom move the band.
        const int wanted = 2 * run->capacity + 2;
        // Packing starts once abandoned slots would pass half the pool: with 100 slots, 45
        // abandoned and a full band of 8, 53 exceeds 50.
        if (m_poolAbandoned + std::size_t(run->capacity) > m_pool.size() / 2) {
            packPool(band, wanted);
        } else {
            // The band moves to the end of the pool; its old run is left.
            const int start = int(m_pool.size());
            m_pool.resize(m_pool.size() + std::size_t(wanted));
            // The iterators are taken after the resize, which may reallocate the pool.
            std::copy_n(m_pool.begin() + run->start, run->size, m_pool.begin() + start);
            m_poolAbandoned += std::size_t(run->capacity);
            run->start = start;
            run->capacity = wanted;
        }
        run = &m_bands[std::size_t(band)];
    }
    m_pool[std::size_t(run->start + run->size++)] = edge;
}

// Copies the live entries of each band into a new pool in band order, which drops the abandoned
// runs; the band numbered grown gets at least atLeast slots.
void OutlineIndex::packPool(int grown, int atLeast)
{
    std::vector<int> pool;
    std::size_t total = 0;
    for (std::size_t b = 0; b < m_bands.size(); ++b) {
        const int size = m_bands[b].size;
        // This must match the capacity formula of the second loop, or the last runs would reach
        // past the pool.
        total += std::size_t(int(b) == grown ? std::max(atLeast, size + spareSlots(size)) : size + spareSlots(size));
    }
    pool.resize(total);
    int start = 0;
    for (std::size_t b = 0; b < m_bands.size(); ++b) {
        BandRun& run = m_bands[b];
        std::copy_n(m_pool.begin() + run.start, run.size, pool.begin() + start);
        run.start = start;
        run.capacity = int(b) == grown ? std::max(atLeast, run.size + spareSlots(run.size))
                                       : run.size + spareSlots(run.size);
        start += run.capacity;
    }
    m_pool.swap(pool);
    m_poolAbandoned = 0;
}

void OutlineIndex::unfileEdge(int edge)
{
    // The recorded range is used, so the edge is found where it was filed.
    const std::pair<int, int> range = m_edgeBands[std::size_t(edge)];
    if (range.first < 0)
        return;
    for (int band = range.first; band <= range.second; ++band) {
        BandRun& run = m_bands[std::size_t(band)];
        const auto begin = m_pool.begin() + run.start;
        const auto end = begin + run.size;
        // The last entry fills the gap. Order within a band does not matter, because contains only
        // needs the parity of the crossings.
        const auto it = std::find(begin, end, edge);
        if (it != end) {
            *it = *(end - 1);
            --run.size;
        }
    }
    m_edgeBands[std::size_t(edge)] = {-1, -1};
}

void OutlineIndex::addEdgeSums(int edge, double sign)
{
    const int n = int(m_points.size());
    addEdgeSums(m_points[std::size_t((edge + n - 1) % n)], m_points[std::size_t(edge)], sign);
}

bool OutlineIndex::contains(const Coordinates& point) const
{
    std::uint64_t tested = 0;
    return contains(point, tested);
}

bool OutlineIndex::contains(const Coordinates& point, std::uint64_t& edgesTested) const
{
    const int n = int(m_points.size());
    if (n == 0 || std::isnan(point.y))
        return false;
    const int band = bandOf(point.y);
    if (band < 0)
        return false;
    bool inside = false;
    // One band is enough: an edge that crosses the ray spans the point's height and is therefore
    // filed in the band of that height.
    const BandRun& run = m_bands[std::size_t(band)];
    // Added to the caller's count, so one counter can total several queries.
    edgesTested += std::uint64_t(run.size);
    for (int k = 0; k < run.size; ++k) {
        const int edge = m_pool[std::size_t(run.start + k)];
        if (edgeCrossesRay(point, m_points[std::size_t((edge + n - 1) % n)], m_points[std::size_t(edge)]))
            inside = !inside;
    }
    return inside;
}

Coordinates OutlineIndex::centroid() const
{
    return centroidOver(m_points.size());
}

Coordinates OutlineIndex::centroidOver(std::size_t n) const
{
    if (n == 0)
        return Coordinates(0.0f, 0.0f);
    // An outline whose signed area nearly cancels, such as a figure eight with equal lobes, would
    // divide by almost nothing; it falls through to the mean of its points.
    if (m_area2 != 0.0 && std::fabs(m_area2) > 1e-9 * m_absArea2) {
        // m_area2 is twice the signed area, so 3 * m_area2 is the 6A of the polygon centroid
        // formula.
        const Coordinates c(float(m_cx / (3.0 * m_area2)), float(m_cy / (3.0 * m_area2)));
        if (std::isfinite(c.x) && std::isfinite(c.y))
            return c;
    }
    const Coordinates mean(float(m_sumX / double(n)), float(m_sumY / double(n)));
    if (std::isfinite(mean.x) && std::isfinite(mean.y))
        return mean;
    // Reached when the mean is not finite either, for instance after a NaN coordinate.
    return Coordinates(0.0f, 0.0f);
}

} // namespace OV2
