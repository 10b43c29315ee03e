#include "src/core/glcoordinates.h"

#include "src/core/base/ovcheck.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace OV2 {

namespace {

// Width and height packed in one word so a reader never sees half an update.
std::atomic<std::uint64_t> g_resolution{(std::uint64_t(1920) << 32) | 1080u};

void current(int& w, int& h)
{
    const std::uint64_t v = g_resolution.load(std::memory_order_relaxed);
    w = int(v >> 32);
    h = int(v & 0xffffffffu);
}

// A size that is not positive would divide by zero and put NaN into the
// geometry; such a conversion gives the origin instead.
bool usable(int w, int h)
{
    // Hot path (every point of a drag): build the report only when it is due.
    if (w > 0 && h > 0)
        return true;
    return ov_verify(w > 0 && h > 0, OV_CHECK_MSG("src/core/glcoordinates", QStringLiteral("Invalid size %1 x %2")
                                                                                 .arg(w)
                                                                                 .arg(h)));
}

float toGlUnchecked(float value, bool isY, int w, int h)
{
    const float fw = float(w), fh = float(h);
    const float m = std::min(fw, fh);
    return isY ? (value - fh / 2.f) * (-2.f / m) : (value - fw / 2.f) * 2.f / m;
}

float toGl(float value, bool isY, int w, int h)
{
    return usable(w, h) ? toGlUnchecked(value, isY, w, h) : 0.0f;
}

glm::vec2 toPixel(const glm::vec2& p, int w, int h)
{
    if (!usable(w, h))
        return {0.0f, 0.0f};
    const float fw = float(w), fh = float(h);
    if (h < w) {
        const float r = fw / fh;
        return {fw * (p.x + r) / (2.f * r), fh * (0.5f - 0.5f * p.y)};
    }
    const float r = fh / fw;
    return {fw * (p.x + 1.f) * 0.5f, fh * (r - p.y) / (2.f * r)};
}

} // namespace

QSize renderingResolution()
{
    int w = 0, h = 0;
    current(w, h);
    return {w, h};
}

void setRenderingResolution(const QSize& size)
{
    // Every later conversion would divide by zero.
    if (!ov_verify(size.width() > 0 && size.height() > 0,
                   OV_CHECK_MSG("src/core/glcoordinates", QStringLiteral("Invalid rendering resolution"))))
        return;
    g_resolution.store((std::uint64_t(std::uint32_t(size.width())) << 32) | std::uint32_t(size.height()),
                       std::memory_order_relaxed);
}

float pixelToGl(float value, bool isY)
{
    int w = 0, h = 0;
    current(w, h);
    return toGl(value, isY, w, h);
}

glm::vec2 pixelToGl(const glm::vec2& point)
{
    int w = 0, h = 0;
    current(w, h);
    return pixelToGl(point, w, h);
}

glm::vec2 pixelToGl(const glm::vec2& point, int w, int h)
{
    if (!usable(w, h))
        return {0.0f, 0.0f};
    return {toGlUnchecked(point.x, false, w, h), toGlUnchecked(point.y, true, w, h)};
}

float glToPixel(float value, bool isY)
{
    int w = 0, h = 0;
    current(w, h);
    const glm::vec2 p = toPixel(glm::vec2(value, value), w, h);
    return isY ? p.y : p.x;
}

glm::vec2 glToPixel(const glm::vec2& point)
{
    int w = 0, h = 0;
    current(w, h);
    return toPixel(point, w, h);
}

glm::vec2 glToPixel(const glm::vec2& point, int w, int h)
{
    return toPixel(point, w, h);
}

} // namespace OV2
