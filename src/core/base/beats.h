#pragma once

// Musical durations as fractions of beats, frame sizes of the pixel layouts
// that enter or leave the render side, and the search for a moved shader file.

#include <QMetaType>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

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

struct Beats
{
    std::int32_t numerator = 1;
    std::int32_t denominator = 1;

    bool operator!=(const Beats& other) const
    {
        return numerator != other.numerator || denominator != other.denominator;
    }
    bool operator==(const Beats& other) const { return !(*this != other); }

    float toFloat() const;
    // 0 for a tempo below 1 or a zero denominator (from a damaged file), where
    // the single-precision quotient has no finite value to truncate.
    std::int64_t durationMs(int bpm) const;
    // At the current tempo (see setTempoProvider).
    std::int64_t durationMs() const;

    QString toString() const;
    static Beats fromString(const QString& text);

    // Reads <tag><beatsNominator>n</beatsNominator><beatsDenominator>d</beatsDenominator></tag>
    // among the children of the reader's current parent ("Nominator" is the
    // stored spelling). The reader is the project's QXmlGet (findAndDescend,
    // find, getInt, rise): <tag> becomes the parent, each number is found as
    // its child and read there, and the reader rises back to the parent it
    // had. A missing element or a text that is not a number keeps that
    // field's default; a value that cannot be a duration (a denominator below
    // 1, a negative numerator) is reported and the default is kept. Never
    // fatal.
    template <class XmlReader>
    static Beats fromXml(XmlReader& xml, const QString& tag, Beats defaults)
    {
        if (!xml.findAndDescend(tag))
            return defaults;
        Beats read = defaults;
        if (xml.find(QStringLiteral("beatsNominator")))
            read.numerator = xml.getInt(defaults.numerator);
        if (xml.find(QStringLiteral("beatsDenominator")))
            read.denominator = xml.getInt(defaults.denominator);
        xml.rise();
        return checkedFromXml(read, defaults, tag);
    }
    // The values a file gave, each replaced by its default (and reported)
    // when it cannot be part of a duration.
    static Beats checkedFromXml(Beats read, Beats defaults, const QString& tag);

    // The sequencer hands in the current tempo; durationMs() without a tempo
    // before that is a program fault.
    static void setTempoProvider(std::function<int()> provider);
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

// Folders searched for a shader file whose stored path no longer exists.
struct ShaderSearchRoots
{
    QString installShaders; // application folder + "/data/Shaders/"
    QString projectFolder;  // folder of the open project file; empty when none
    QString userLibrary;    // user data folder + "/ShadersLibrary/"
};

// The roots the one-argument search uses: the installation and the user
// library by default; the application sets a provider that adds the project.
ShaderSearchRoots shaderSearchRoots();
void setShaderSearchRootsProvider(std::function<ShaderSearchRoots()> provider);

bool locateShaderFile(QString& path);
bool locateShaderFile(QString& path, const ShaderSearchRoots& roots);

} // namespace OV2

Q_DECLARE_METATYPE(OV2::Beats)
