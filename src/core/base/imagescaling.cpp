/*
 * Shrinks pictures in two steps: reduced() averages whole blocks of pixels into a small
 * premultiplied picture, and QImage's smooth scale brings that to the exact target. smoothlyScaled
 * picks a pixel reader by format, or makes a premultiplied copy and calls itself when no reader
 * fits. smoothlyScaledRgba runs the same reduction directly over the caller's rows. When both
 * factors are 1 there is nothing to reduce and the smooth scale does all the work.
 */
#include "src/core/base/imagescaling.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace OV2 {

namespace {

// The premultiplied colour of pixel x of a row, for the 32-bit formats the
// reduction reads; others are converted first.
using ReadPixel = QRgb (*)(const uchar* row, int x);

QRgb readPremultiplied(const uchar* row, int x) { return reinterpret_cast<const QRgb*>(row)[x]; }
// The top byte of RGB32 carries no alpha, so it is forced to opaque before it enters an average.
QRgb readOpaque(const uchar* row, int x) { return reinterpret_cast<const QRgb*>(row)[x] | 0xff000000u; }
// Premultiplying before the average weights each colour by its alpha, so the hidden colour of a
// transparent pixel does not bleed into its block.
QRgb readStraight(const uchar* row, int x) { return qPremultiply(reinterpret_cast<const QRgb*>(row)[x]); }
// The RGBA8888 formats are defined by the order of bytes in memory, not by a native 32-bit word,
// so the channels are picked one by one and come out right on either byte order.
QRgb readBytesPremultiplied(const uchar* row, int x)
{
    const uchar* p = row + 4 * x;
    return qRgba(p[0], p[1], p[2], p[3]);
}
QRgb readBytesOpaque(const uchar* row, int x)
{
    const uchar* p = row + 4 * x;
    return qRgb(p[0], p[1], p[2]);
}
QRgb readBytesStraight(const uchar* row, int x)
{
    const uchar* p = row + 4 * x;
    return qPremultiply(qRgba(p[0], p[1], p[2], p[3]));
}

ReadPixel readerFor(QImage::Format format)
{
    switch (format) {
    case QImage::Format_ARGB32_Premultiplied: return &readPremultiplied;
    case QImage::Format_RGB32: return &readOpaque;
    case QImage::Format_ARGB32: return &readStraight;
    case QImage::Format_RGBA8888_Premultiplied: return &readBytesPremultiplied;
    case QImage::Format_RGBX8888: return &readBytesOpaque;
    case QImage::Format_RGBA8888: return &readBytesStraight;
    default: return nullptr;
    }
}

// Each kx x ky block of a picture of width x height averaged into one pixel,
// row y read at rowAt(y); a block reads at most four samples a direction,
// evenly spread (a thumbnail does not need every pixel of a 4K frame).
template<class Rows>
QImage reduced(Rows rowAt, int width, int height, ReadPixel read, int kx, int ky)
{
    const int w = width / kx;
    const int h = height / ky;
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    // The sampling step: a factor of 16 steps by 4 and reads offsets 0, 4, 8 and 12, while a
    // factor of 7 steps by 1 and reads all seven.
    const int sx = std::max(1, kx / 4);
    const int sy = std::max(1, ky / 4);
    for (int y = 0; y < h; ++y) {
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            std::uint32_t a = 0, r = 0, g = 0, b = 0, n = 0;
            for (int j = 0; j < ky; j += sy) {
                const uchar* row = rowAt(y * ky + j);
                for (int i = 0; i < kx; i += sx) {
                    const QRgb p = read(row, x * kx + i);
                    a += qAlpha(p);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                    ++n;
                }
            }
            // n is at least 1, since offset 0 is read in both directions. Truncating all four
            // channels alike keeps each colour at or below alpha, as a premultiplied pixel
            // requires.
            target[x] = qRgba(int(r / n), int(g / n), int(b / n), int(a / n));
        }
    }
    return out;
}

} // namespace

QImage smoothlyScaled(const QImage& image, QSize size, Qt::AspectRatioMode mode)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    // The aspect ratio is settled here once; the later scales ignore it so that they hit target
    // exactly.
    const QSize target = image.size().scaled(size, mode);
    // A very thin picture can lose a side to rounding: 4000 x 1 fitted into 100 x 100 with its
    // ratio kept gets height 0, and the answer is a null image.
    if (target.isEmpty())
        return QImage();
    // Rounded down, so the reduced picture is never smaller than the target: 1920 to 500 gives 3
    // and a width of 640. A side that grows gives 0, which is raised to 1.
    const int kx = std::max(1, image.width() / target.width());
    const int ky = std::max(1, image.height() / target.height());
    if (kx == 1 && ky == 1)
        return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ReadPixel read = readerFor(image.format());
    if (!read) {
        // Formats of other depths go through a 32-bit copy first, made in
        // strips so that no conversion is ever large enough to be split.
        QImage wide(image.size(), QImage::Format_ARGB32_Premultiplied);
        if (wide.isNull())
            return QImage();
        // A strip holds at most 8192 pixels, or a single row where the picture is wider than that:
        // a width of 1920 gives 4 rows.
        const int strip = std::max(1, (1 << 13) / std::max(1, image.width()));
        for (int y = 0; y < image.height(); y += strip) {
            const int rows = std::min(strip, image.height() - y);
            const QImage part = image.copy(0, y, image.width(), rows).convertToFormat(wide.format());
            for (int j = 0; j < rows; ++j)
                std::copy_n(part.constScanLine(j), std::size_t(part.bytesPerLine()), wide.scanLine(y + j));
        }
        // wide has a format that readerFor knows, so this goes only one level deep.
        return smoothlyScaled(wide, target, Qt::IgnoreAspectRatio);
    }
    const QImage small = reduced([&image](int y) { return image.constScanLine(y); }, image.width(), image.height(),
                                 read, kx, ky);
    if (small.isNull() || small.size() == target)
        return small;
    return small.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage smoothlyScaledRgba(const uchar* pixels, int width, int height, int bytesPerLine, bool bottomRowFirst, QSize size,
                          Qt::AspectRatioMode mode)
{
    if (!pixels || width <= 0 || height <= 0 || bytesPerLine < width * 4 || size.isEmpty())
        return QImage();
    // The view borrows the caller's memory, which must stay valid until the call returns.
    const QImage view(pixels, width, height, bytesPerLine, QImage::Format_RGBA8888);
    const QSize target = view.size().scaled(size, mode);
    if (target.isEmpty())
        return QImage();
    const int kx = std::max(1, width / target.width());
    const int ky = std::max(1, height / target.height());
    // Only a picture under twice the target in both directions gets here, so the upright copy made
    // by mirrored() stays small in proportion to the result.
    if (kx == 1 && ky == 1)
        return smoothlyScaled(bottomRowFirst ? view.mirrored(false, true) : view, target, Qt::IgnoreAspectRatio);
    const auto rowAt = [&](int y) {
        // The row number is widened before the multiplication, so the offset of a large picture
        // does not overflow int. Bottom row first with height 1080, y = 0 reads row 1079.
        return pixels + std::ptrdiff_t(bottomRowFirst ? height - 1 - y : y) * bytesPerLine;
    };
    const QImage small = reduced(rowAt, width, height, readerFor(QImage::Format_RGBA8888), kx, ky);
    if (small.isNull() || small.size() == target)
        return small;
    return small.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace OV2
