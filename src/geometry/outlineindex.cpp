#include "src/geometry/outlineindex.h"

#include "src/geometry/geomaths.h"

#include <algorithm>
#include <cmath>

namespace OV2 {

void OutlineIndex::rebuild(const std::vector<Coordinates>& outline)
{
    m_points = outline;
    const int n = int(m_points.size());
    m_area2 = m_cx = m_cy = m_absArea2 = m_sumX = m_sumY = 0.0;
    float minY = 0.0f;
    float maxY = 0.0f;
    bool any = false;
    for (const Coordinates& p : m_points) {
        if (!std::isfinite(p.y))
            continue;
        minY = any ? std::min(minY, p.y) : p.y;
        maxY = any ? std::max(maxY, p.y) : p.y;
        any = true;
    }
    // About two edges a band keeps each band short for ordinary outlines.
    int bandCount = std::max(1, n / 2);
    const float height = maxY - minY;
    if (!any || !(height > 0.0f) || !std::isfinite(height))
        bandCount = 1;
    m_bandOrigin = minY;
    m_bandScale = bandCount > 1 ? float(bandCount) / height : 0.0f;
    m_bands.assign(std::size_t(bandCount), {});
    m_edgeBands.assign(std::size_t(n), {-1, -1});
    for (int j = 0; j < n; ++j) {
        m_sumX += m_points[std::size_t(j)].x;
        m_sumY += m_points[std::size_t(j)].y;
        fileEdge(j);
        addEdgeSums(j, 1.0);
    }
}

void OutlineIndex::update(const std::vector<Coordinates>& outline, int first, int count)
{
    const int n = int(m_points.size());
    if (n == 0 || int(outline.size()) != n || count <= 0)
        return;
    count = std::min(count, n);
    first = ((first % n) + n) % n;
    // Edges first .. first + count: the ones ending at a changed point plus
    // the one leaving the last changed point.
    const int edges = std::min(count + 1, n);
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
    for (int e = 0; e < edges; ++e) {
        const int edge = (first + e) % n;
        fileEdge(edge);
        addEdgeSums(edge, 1.0);
    }
}

int OutlineIndex::bandOf(float y) const
{
    const float t = (y - m_bandOrigin) * m_bandScale;
    const int last = int(m_bands.size()) - 1;
    if (!(t >= 0.0f)) // below the first band, or not a number
        return std::isnan(t) ? -1 : 0;
    if (t >= float(last))
        return last;
    return int(t);
}

void OutlineIndex::fileEdge(int edge)
{
    const int n = int(m_points.size());
    const Coordinates& a = m_points[std::size_t((edge + n - 1) % n)];
    const Coordinates& b = m_points[std::size_t(edge)];
    // An edge with a NaN height never crosses a ray: leave it out.
    if (std::isnan(a.y) || std::isnan(b.y)) {
        m_edgeBands[std::size_t(edge)] = {-1, -1};
        return;
    }
    int first = bandOf(std::min(a.y, b.y));
    int last = bandOf(std::max(a.y, b.y));
    if (m_bandScale == 0.0f)
        first = last = 0;
    for (int band = first; band <= last; ++band)
        m_bands[std::size_t(band)].push_back(edge);
    m_edgeBands[std::size_t(edge)] = {first, last};
}

void OutlineIndex::unfileEdge(int edge)
{
    const std::pair<int, int> range = m_edgeBands[std::size_t(edge)];
    if (range.first < 0)
        return;
    for (int band = range.first; band <= range.second; ++band) {
        std::vector<int>& list = m_bands[std::size_t(band)];
        const auto it = std::find(list.begin(), list.end(), edge);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    }
    m_edgeBands[std::size_t(edge)] = {-1, -1};
}

void OutlineIndex::addEdgeSums(int edge, double sign)
{
    const int n = int(m_points.size());
    const Coordinates& a = m_points[std::size_t((edge + n - 1) % n)];
    const Coordinates& b = m_points[std::size_t(edge)];
    const double k = double(a.x) * double(b.y) - double(b.x) * double(a.y);
    m_area2 += sign * k;
    m_absArea2 += sign * std::fabs(k);
    m_cx += sign * (double(a.x) + double(b.x)) * k;
    m_cy += sign * (double(a.y) + double(b.y)) * k;
}

bool OutlineIndex::contains(const Coordinates& point) const
{
    const int n = int(m_points.size());
    if (n == 0 || std::isnan(point.y))
        return false;
    const int band = m_bandScale == 0.0f ? 0 : bandOf(point.y);
    if (band < 0)
        return false;
    bool inside = false;
    for (int edge : m_bands[std::size_t(band)]) {
        if (edgeCrossesRay(point, m_points[std::size_t((edge + n - 1) % n)], m_points[std::size_t(edge)]))
            inside = !inside;
    }
    return inside;
}

Coordinates OutlineIndex::centroid() const
{
    const std::size_t n = m_points.size();
    if (n == 0)
        return Coordinates(0.0f, 0.0f);
    if (m_area2 != 0.0 && std::fabs(m_area2) > 1e-9 * m_absArea2) {
        const Coordinates c(float(m_cx / (3.0 * m_area2)), float(m_cy / (3.0 * m_area2)));
        if (std::isfinite(c.x) && std::isfinite(c.y))
            return c;
    }
    const Coordinates mean(float(m_sumX / double(n)), float(m_sumY / double(n)));
    if (std::isfinite(mean.x) && std::isfinite(mean.y))
        return mean;
    return Coordinates(0.0f, 0.0f);
}

} // namespace OV2
