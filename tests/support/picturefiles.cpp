/*
 * Makes one four-quadrant picture in two forms, a palette PNG written through libpng and a QImage
 * in memory, both coloured from kQuadrants. The rest reads the process's peak memory from /proc:
 * restartPeakResident goes before the work to be measured, peakResidentKb after it.
 */
#include "support/picturefiles.h"

#include <QFile>

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace OV2::test {

const QRgb kQuadrants[4] = {qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 255), qRgba(0, 255, 0, 128), qRgba(0, 0, 0, 0)};

// The index is 2 for the bottom half plus 1 for the right half. An odd middle column or row goes
// right or down: with w = 5, columns 0 and 1 are left, 2 to 4 right.
QRgb quadrantAt(int x, int y, int w, int h) { return kQuadrants[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)]; }

bool writeQuadrantsPng(const QString& path, int w, int h, bool interlaced)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The rows of the top half and of the bottom half, four pixels a byte.
    std::vector<png_byte> rows[2];
    for (int half = 0; half < 2; ++half) {
        // Rounded up to whole bytes: 5 pixels take 2.
        rows[half].assign(std::size_t(w + 3) / 4, 0);
        for (int x = 0; x < w; ++x) {
            const int entry = half * 2 + (x >= w / 2 ? 1 : 0);
            // The leftmost pixel takes the highest two bits. Four pixels of the top half have
            // entries 0, 0, 1, 1 and pack to 0x05; those of the bottom half, 2, 2, 3, 3, pack to
            // 0xAF.
            rows[half][std::size_t(x / 4)] |= png_byte(entry << (6 - 2 * (x % 4)));
        }
    }
    png_color colours[4];
    png_byte alphas[4];
    for (int i = 0; i < 4; ++i) {
        colours[i] = {png_byte(qRed(kQuadrants[i])), png_byte(qGreen(kQuadrants[i])), png_byte(qBlue(kQuadrants[i]))};
        alphas[i] = png_byte(qAlpha(kQuadrants[i]));
    }
    bool written = false;
    // A libpng error jumps back here with a non-zero value and falls through to the clean-up, with
    // `written` still false. Create nothing with a destructor inside the block: the jump would
    // skip it.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_RLE);
        png_set_filter(png, 0, PNG_FILTER_NONE);
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 2, PNG_COLOR_TYPE_PALETTE,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, colours, 4);
        png_set_tRNS(png, info, alphas, 4, nullptr);
        png_write_info(png, info);
        // Seven passes for Adam7, else one. libpng picks each pass's pixels out of full rows, so
        // every pass is given the same rows again.
        const int passes = png_set_interlace_handling(png);
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < h; ++y)
                png_write_row(png, rows[y >= h / 2 ? 1 : 0].data());
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return written;
}


QImage quadrantsImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, quadrantAt(x, y, size.width(), size.height()));
    return image;
}

namespace {

long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    // The colon must follow at once, so a longer field name that merely starts with `field` does
    // not match. atol skips the blanks and stops at the unit: "VmHWM:  1234 kB" gives 1234.
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::atol(line.c_str() + length + 1);
    return -1;
}

} // namespace

long restartPeakResident()
{
    // The temporary stream closes at the end of this statement, so the write reaches the kernel
    // before the peak is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    return peakResidentKb();
}

long peakResidentKb() { return statusKb("VmHWM"); }

} // namespace OV2::test
