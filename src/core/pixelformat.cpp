/*
 * Describes how frames lie in memory. One table holds the planar layouts, and the plane functions
 * derive extents, row bytes and offsets from it, so a wrong entry shifts everything after it.
 * frameByteSize sums planes for planar formats and multiplies directly for the others. A format or
 * plane outside the table gives a size of 0 from the plane functions.
 */
#include "src/core/pixelformat.h"

#include <QtDebug>

namespace OV2 {

const PlaneLayout* planeLayout(PixelFormat format)
{
    // NV12 to YUV422P10 in the enumeration's order.
    static const PlaneLayout layouts[] = {
        {2, 1, 8, false, {{{1, 0, 0}, {2, 1, 1}, {0, 0, 0}}}},
        {3, 1, 8, false, {{{1, 0, 0}, {1, 1, 1}, {1, 1, 1}}}},
        {2, 2, 10, true, {{{1, 0, 0}, {2, 1, 1}, {0, 0, 0}}}},
        {3, 2, 10, false, {{{1, 0, 0}, {1, 1, 1}, {1, 1, 1}}}},
        {3, 1, 8, false, {{{1, 0, 0}, {1, 1, 0}, {1, 1, 0}}}},
        {3, 2, 10, false, {{{1, 0, 0}, {1, 1, 0}, {1, 1, 0}}}},
    };
    // The planar formats must stay contiguous from NV12, in the table's order: P010 is 8, so 8 - 6
    // picks entry 2, while RGBA gives -6 and null.
    const int index = static_cast<int>(format) - static_cast<int>(PixelFormat::NV12);
    return index >= 0 && index < int(std::size(layouts)) ? &layouts[index] : nullptr;
}

namespace {

// The plane's size along the axis whose subsampling shift names: the frame's
// size there, divided by the subsampling and rounded up.
int planeExtent(PixelFormat format, int extent, int plane, int PlaneLayout::Plane::*shiftOf)
{
    const PlaneLayout* layout = planeLayout(format);
    if (!layout || plane < 0 || plane >= layout->count || extent <= 0)
        return 0;
    const int shift = layout->planes[static_cast<std::size_t>(plane)].*shiftOf;
    // Adding one less than the divisor rounds up: 5 pixels at shift 1 give (5 + 1) >> 1 = 3, so
    // the last odd pixel keeps its chroma. Shift 0 changes nothing.
    return (extent + (1 << shift) - 1) >> shift;
}

} // namespace

int planeWidth(PixelFormat format, int width, int plane)
{
    return planeExtent(format, width, plane, &PlaneLayout::Plane::xShift);
}

int planeHeight(PixelFormat format, int height, int plane)
{
    return planeExtent(format, height, plane, &PlaneLayout::Plane::yShift);
}

int planeRowBytes(PixelFormat format, int width, int plane)
{
    const PlaneLayout* layout = planeLayout(format);
    if (!layout || plane < 0 || plane >= layout->count)
        return 0;
    return planeWidth(format, width, plane) * layout->planes[static_cast<std::size_t>(plane)].components
           * layout->sampleBytes;
}

std::size_t planeOffset(PixelFormat format, int width, int height, int plane)
{
    std::size_t offset = 0;
    for (int i = 0; i < plane; ++i)
        offset += std::size_t(planeRowBytes(format, width, i)) * std::size_t(planeHeight(format, height, i));
    return offset;
}

std::size_t planarFrameBytes(PixelFormat format, int width, int height)
{
    const PlaneLayout* layout = planeLayout(format);
    // Passing the plane count as the index gives the end of the last plane. NV12 at 1920 by 1080
    // has 2073600 luma bytes and 1036800 chroma bytes, 3110400 in all.
    return layout ? planeOffset(format, width, height, layout->count) : 0;
}

std::uint32_t frameByteSize(PixelFormat format, std::uint32_t width, std::uint32_t height)
{
    // Without a default case, compilers can warn about an enumerator not handled here; a value
    // outside the enumeration falls through to the warning and 0.
    switch (format) {
    case PixelFormat::RGBA:
    case PixelFormat::BGRA:
    case PixelFormat::ARGB:
    case PixelFormat::ABGR:
        return width * height * 4u;
    case PixelFormat::UYVY:
    case PixelFormat::YUYV:
        return width * height * 2u;
    case PixelFormat::NV12:
    case PixelFormat::YUV420P:
    case PixelFormat::P010:
    case PixelFormat::YUV420P10:
    case PixelFormat::YUV422P:
    case PixelFormat::YUV422P10:
        return static_cast<std::uint32_t>(planarFrameBytes(format, static_cast<int>(width), static_cast<int>(height)));
    }
    qWarning() << "Unhandled frame format";
    return 0;
}

} // namespace OV2
