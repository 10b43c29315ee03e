#pragma once

// Pixel layouts of frames that enter or leave the render side, and the small
// records the texture transfer classes exchange. The numbering of
// PixelFormat is shared with the conversion shader.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV2 {

// Byte layouts of frames; UYVY and YUYV are packed 4:2:2 (two pixels in four
// bytes). NV12, YUV420P, P010 and YUV420P10 are planar 4:2:0: a full-size luma
// plane, then chroma at half width and height (one interleaved Cb Cr plane for
// NV12 and P010, a Cb plane and a Cr plane for the others); P010 keeps its ten
// bits in the high bits of 16-bit samples, YUV420P10 in the low bits.
// YUV422P and YUV422P10 are planar 4:2:2: Cb and Cr planes at half width and
// full height.
enum class PixelFormat : int {
    RGBA = 0,
    BGRA = 1,
    ARGB = 2,
    ABGR = 3,
    UYVY = 4,
    YUYV = 5,
    NV12 = 6,
    YUV420P = 7,
    P010 = 8,
    YUV420P10 = 9,
    YUV422P = 10,
    YUV422P10 = 11
};

std::uint32_t frameByteSize(PixelFormat format, std::uint32_t width, std::uint32_t height);

// The planes of a planar layout: how many, the bytes of one sample, the bits
// a sample holds (in the high bits of its bytes when highBits), and for each
// plane its samples per texel and its subsampling across and down (a shift of
// 1 halves that size, rounding up). Planes lie one after another in a
// frame held in one block, each with tightly packed rows.
struct PlaneLayout
{
    struct Plane
    {
        int components;
        int xShift;
        int yShift;
    };
    int count;
    int sampleBytes;
    int bits;
    bool highBits;
    std::array<Plane, 3> planes;
};

// Null for a layout that is not planar.
const PlaneLayout* planeLayout(PixelFormat format);
inline bool isPlanarPixelFormat(PixelFormat format)
{
    return planeLayout(format) != nullptr;
}
// Texels across and down one plane of a frame of the given pixel size, the
// bytes of one of its rows, and where it starts in a frame held in one block.
int planeWidth(PixelFormat format, int width, int plane);
int planeHeight(PixelFormat format, int height, int plane);
int planeRowBytes(PixelFormat format, int width, int plane);
std::size_t planeOffset(PixelFormat format, int width, int height, int plane);
std::size_t planarFrameBytes(PixelFormat format, int width, int height);


inline bool isValidPixelFormat(int format)
{
    return format >= static_cast<int>(PixelFormat::RGBA) && format <= static_cast<int>(PixelFormat::YUV422P10);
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

// The colour matrix and range a YUV frame was made with.
enum class YuvMatrix : int { BT601 = 0, BT709 = 1 };

struct YuvColour
{
    YuvMatrix matrix = YuvMatrix::BT601;
    // Samples use every code (0..255 for 8 bits) rather than the video range
    // (16..235 luma, 16..240 chroma).
    bool fullRange = false;

    bool operator==(const YuvColour& o) const { return matrix == o.matrix && fullRange == o.fullRange; }
    bool operator!=(const YuvColour& o) const { return !(*this == o); }
};

// The affine map from the values a planar frame's textures return (each
// sample's bytes read as 0..1) to RGB in 0..1, as three rows of four:
// channel r is rows[4r] * Y + rows[4r + 1] * Cb + rows[4r + 2] * Cr + rows[4r + 3].
// It folds together where the sample's bits lie, the range and the matrix,
// so the shader and a reading on the CPU apply the same numbers.
inline std::array<float, 12> yuvToRgbRows(PixelFormat format, YuvColour colour)
{
    const PlaneLayout* layout = planeLayout(format);
    const int bits = layout ? layout->bits : 8;
    const int sampleBits = layout ? layout->sampleBytes * 8 : 8;
    // Codes of the sample's own depth that a texture value of 1 stands for.
    double perUnit = double((1u << sampleBits) - 1);
    if (layout && layout->highBits)
        perUnit /= double(1u << (sampleBits - bits));
    const double step = double(1u << (bits - 8));
    const double maxCode = double((1u << bits) - 1);
    double lumaScale, lumaOffset, chromaScale, chromaOffset;
    if (colour.fullRange) {
        lumaScale = perUnit / maxCode;
        lumaOffset = 0.0;
        chromaScale = perUnit / maxCode;
        chromaOffset = -double(1u << (bits - 1)) / maxCode;
    } else {
        lumaScale = perUnit / (219.0 * step);
        lumaOffset = -16.0 / 219.0;
        chromaScale = perUnit / (224.0 * step);
        chromaOffset = -128.0 / 224.0;
    }
    const double kr = colour.matrix == YuvMatrix::BT709 ? 0.2126 : 0.299;
    const double kb = colour.matrix == YuvMatrix::BT709 ? 0.0722 : 0.114;
    const double kg = 1.0 - kr - kb;
    const double rv = 2.0 * (1.0 - kr);
    const double gu = -2.0 * kb * (1.0 - kb) / kg;
    const double gv = -2.0 * kr * (1.0 - kr) / kg;
    const double bu = 2.0 * (1.0 - kb);
    const double rows[12] = {lumaScale, 0.0, rv * chromaScale, lumaOffset + rv * chromaOffset,
                             lumaScale, gu * chromaScale, gv * chromaScale, lumaOffset + (gu + gv) * chromaOffset,
                             lumaScale, bu * chromaScale, 0.0, lumaOffset + bu * chromaOffset};
    std::array<float, 12> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(rows[i]);
    return out;
}

struct ConversionFormat
{
    PixelFormat source = PixelFormat::RGBA;
    PixelFormat destination = PixelFormat::RGBA;
    std::int32_t width = 0;  // pixels
    std::int32_t height = 0; // pixels
    // How a planar source's YUV becomes RGB.
    YuvColour colour;

    bool operator==(const ConversionFormat& o) const
    {
        return source == o.source && destination == o.destination && width == o.width && height == o.height
               && colour == o.colour;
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
    // packed. Planar frames are one block of tightly packed planes (see
    // planeOffset), whatever the stride says.
    int stride = 0;
    YuvColour colour;
    // A 4-byte frame whose rows run from the picture's bottom up (as GL
    // textures hold them); other layouts always come top row first.
    bool bottomRowFirst = false;
};

} // namespace OV2
