#pragma once

// Pixel layouts of frames that enter or leave the render side, and the small
// records the texture transfer classes exchange. The numbering of
// PixelFormat (see beats.h) is shared with the conversion shader.

#include "src/core/base/beats.h"

#include <cstdint>

namespace OV2 {

inline bool isValidPixelFormat(int format)
{
    return format >= static_cast<int>(PixelFormat::RGBA) && format <= static_cast<int>(PixelFormat::YUYV);
}

inline bool isPackedPixelFormat(PixelFormat format)
{
    return format == PixelFormat::UYVY || format == PixelFormat::YUYV;
}

// Packed 4:2:2 frames travel two pixels per RGBA8 texel: a frame w pixels
// wide is held in a texture w * factor texels wide.
inline float pixelFormatWidthFactor(PixelFormat format)
{
    return isPackedPixelFormat(format) ? 0.5f : 1.f;
}

// Texels across a frame of the given pixel width. 4:2:2 frames come in even
// widths; an odd one loses its last pixel rather than reading past a row.
inline int textureWidthFor(PixelFormat format, int width)
{
    return isPackedPixelFormat(format) ? width / 2 : width;
}

struct ConversionFormat
{
    PixelFormat source = PixelFormat::RGBA;
    PixelFormat destination = PixelFormat::RGBA;
    std::int32_t width = 0;  // pixels
    std::int32_t height = 0; // pixels

    bool operator==(const ConversionFormat& o) const
    {
        return source == o.source && destination == o.destination && width == o.width && height == o.height;
    }
    bool operator!=(const ConversionFormat& o) const { return !(*this == o); }
};

// One frame in memory, top row first unless the uploader was told to flip.
struct FrameData
{
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::RGBA;
    const void* pixels = nullptr;
    // Bytes from the start of one row to the next; 0 when rows are tightly
    // packed.
    int stride = 0;
};

} // namespace OV2
