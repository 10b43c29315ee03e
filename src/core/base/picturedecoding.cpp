#include "src/core/base/picturedecoding.h"

#include "src/core/base/imagescaling.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace OV2 {

namespace {

std::atomic<bool> g_abandoned{false};

bool stopped(const std::atomic<bool>* cancel)
{
    return g_abandoned.load(std::memory_order_relaxed) || (cancel && cancel->load(std::memory_order_relaxed));
}

QString cannotRead(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot read image file \"%1\": %2").arg(path, reason);
}

QString tooLarge(const QString& path, QSize decoded, const QByteArray& format)
{
    return cannotRead(path, QStringLiteral("%1 x %2 pixels, more than the %3 pixels a %4 picture is decoded at")
                                .arg(decoded.width())
                                .arg(decoded.height())
                                .arg(kWholePictureDecodeLimit)
                                .arg(QString::fromLatin1(format.toUpper())));
}

std::int64_t pixels(QSize size) { return std::int64_t(size.width()) * std::int64_t(size.height()); }

// The picture's rows, 8-bit RGBA each, reduced as they come: each block of
// kx x ky pixels (the last block of a row or column takes the remainder)
// becomes the premultiplied average of its pixels. Blocks are whole factors
// of the picture under its target size, so the result is at least the target
// and under twice it; a reduction of 1 x 1 keeps the rows as they are.
class RowReducer
{
public:
    bool begin(int width, int height, QSize target)
    {
        m_kx = std::max(1, width / target.width());
        m_ky = std::max(1, height / target.height());
        m_width = width;
        m_cellsX = width / m_kx;
        m_cellsY = height / m_ky;
        try {
            m_row.assign(std::size_t(width) * 4, 0);
            if (direct()) {
                m_out = QImage(width, height, QImage::Format_RGBA8888);
                return !m_out.isNull();
            }
            m_columnsInCell.assign(std::size_t(m_cellsX), m_kx);
            m_columnsInCell.back() += width - m_cellsX * m_kx;
            m_sums.assign(std::size_t(m_cellsX) * 4, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_out = QImage(m_cellsX, m_cellsY, QImage::Format_ARGB32_Premultiplied);
        return !m_out.isNull();
    }

    bool direct() const { return m_kx == 1 && m_ky == 1; }
    uchar* row() { return m_row.data(); }

    // Row y of the picture is in row(). Rows come top to bottom; a block of
    // rows may be given only some of its rows.
    void take(int y)
    {
        if (direct()) {
            std::memcpy(m_out.scanLine(y), m_row.data(), m_row.size());
            return;
        }
        const int band = std::min(y / m_ky, m_cellsY - 1);
        if (band != m_band) {
            flush();
            m_band = band;
        }
        ++m_rowsInBand;
        const uchar* p = m_row.data();
        std::uint64_t* s = m_sums.data();
        for (int c = 0; c < m_cellsX; ++c, s += 4) {
            // A cell's columns follow each other: summed here (libpng reads
            // no row of more than a million pixels, so 32 bits hold them),
            // then added.
            std::uint32_t r = 0, g = 0, b = 0, alpha = 0;
            for (const uchar* end = p + 4 * m_columnsInCell[std::size_t(c)]; p != end; p += 4) {
                const std::uint32_t a = p[3];
                if (a == 255) {
                    r += p[0];
                    g += p[1];
                    b += p[2];
                } else if (a != 0) {
                    r += (p[0] * a + 127) / 255;
                    g += (p[1] * a + 127) / 255;
                    b += (p[2] * a + 127) / 255;
                }
                alpha += a;
            }
            s[0] += r;
            s[1] += g;
            s[2] += b;
            s[3] += alpha;
        }
    }

    QImage finish()
    {
        if (!direct())
            flush();
        return std::move(m_out);
    }

private:
    void flush()
    {
        if (m_rowsInBand == 0)
            return;
        auto* target = reinterpret_cast<QRgb*>(m_out.scanLine(m_band));
        for (int c = 0; c < m_cellsX; ++c) {
            std::uint64_t* s = m_sums.data() + 4 * c;
            const std::uint64_t n = std::uint64_t(m_columnsInCell[std::size_t(c)]) * std::uint64_t(m_rowsInBand);
            auto mean = [n](std::uint64_t sum) { return int((sum + n / 2) / n); };
            target[c] = qRgba(mean(s[0]), mean(s[1]), mean(s[2]), mean(s[3]));
            s[0] = s[1] = s[2] = s[3] = 0;
        }
        m_rowsInBand = 0;
    }

    int m_kx = 1, m_ky = 1, m_width = 0, m_cellsX = 0, m_cellsY = 0;
    int m_band = 0, m_rowsInBand = 0;
    std::vector<uchar> m_row;
    std::vector<int> m_columnsInCell;
    std::vector<std::uint64_t> m_sums;
    QImage m_out;
};

struct PngState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    QFile file;
    char message[256] = "";

    ~PngState()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void onPngError(png_structp png, png_const_charp text)
{
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", text ? text : "PNG error");
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// The file is read through Qt, so that resource paths read too.
void readPngData(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (state->file.read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "the file ends before its picture");
}

bool reserveWhole(std::vector<uchar>& buffer, std::size_t bytes)
{
    try {
        buffer.resize(bytes);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

enum class PngRead { Done, Failed, Cancelled, TooLarge, NoMemory };

// libpng's errors jump back to the start of this function: nothing in it
// has a destructor, every buffer belongs to the reducer or the state.
//
// An interlaced picture arrives in seven passes. Reduced by two rows or
// more, it is read from its last pass alone, which holds every odd row
// whole: one row at a time still. Otherwise it is assembled whole in
// `whole`, which only a picture within the whole-decode limit may be.
PngRead readPng(PngState& state, RowReducer& reducer, QSize target, std::vector<uchar>& whole,
                const std::atomic<bool>* cancel)
{
    if (setjmp(png_jmpbuf(state.png)))
        return PngRead::Failed;
    png_set_read_fn(state.png, &state, &readPngData);
    // Each chunk's CRC still catches damaged data; the second checksum of
    // the compressed rows would only cost a pass over every decoded byte.
    png_set_option(state.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(state.png, state.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(state.png, state.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (width > 0x7fffffffu / 4 || height > 0x7fffffffu)
        return PngRead::TooLarge;
    // Every layout becomes 8-bit RGBA: palettes and grey levels expanded,
    // transparency keys made alpha, 16-bit samples cut to 8.
    png_set_expand(state.png);
    png_set_strip_16(state.png);
    png_set_gray_to_rgb(state.png);
    png_set_filler(state.png, 0xff, PNG_FILLER_AFTER);
    const bool interlaced = interlace != PNG_INTERLACE_NONE;
    const int w = int(width), h = int(height);
    const bool lastPassOnly = interlaced && h / target.height() >= 2;
    int passes = 1;
    if (interlaced && !lastPassOnly) {
        if (std::int64_t(w) * h > kWholePictureDecodeLimit)
            return PngRead::TooLarge;
        passes = png_set_interlace_handling(state.png);
    }
    png_read_update_info(state.png, state.info);
    if (png_get_rowbytes(state.png, state.info) != std::size_t(w) * 4)
        png_error(state.png, "unexpected row layout");
    if (!reducer.begin(w, h, target))
        return PngRead::NoMemory;
    if (!interlaced) {
        for (int y = 0; y < h; ++y) {
            if (stopped(cancel))
                return PngRead::Cancelled;
            png_read_row(state.png, reducer.row(), nullptr);
            reducer.take(y);
        }
    } else if (lastPassOnly) {
        for (int pass = 0; pass < 7; ++pass) {
            const int rows = int(PNG_PASS_ROWS(height, pass));
            if (rows == 0 || PNG_PASS_COLS(width, pass) == 0)
                continue;
            for (int i = 0; i < rows; ++i) {
                if (stopped(cancel))
                    return PngRead::Cancelled;
                png_read_row(state.png, reducer.row(), nullptr);
                if (pass == 6)
                    reducer.take(2 * i + 1);
            }
        }
    } else {
        if (!reserveWhole(whole, std::size_t(w) * std::size_t(h) * 4))
            return PngRead::NoMemory;
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < h; ++y) {
                if (stopped(cancel))
                    return PngRead::Cancelled;
                png_read_row(state.png, whole.data() + std::size_t(y) * std::size_t(w) * 4, nullptr);
            }
        for (int y = 0; y < h; ++y) {
            std::memcpy(reducer.row(), whole.data() + std::size_t(y) * std::size_t(w) * 4, std::size_t(w) * 4);
            reducer.take(y);
        }
    }
    return PngRead::Done;
}

DecodedPicture decodePng(const QString& path, DecodedPicture header, QSize target, const std::atomic<bool>* cancel)
{
    PngState state;
    state.file.setFileName(path);
    if (!state.file.open(QIODevice::ReadOnly)) {
        header.error = cannotRead(path, QStringLiteral("the file cannot be opened"));
        return header;
    }
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, &onPngError, &onPngWarning);
    if (state.png)
        state.info = png_create_info_struct(state.png);
    if (!state.png || !state.info) {
        header.error = cannotRead(path, QStringLiteral("out of memory"));
        return header;
    }
    RowReducer reducer;
    std::vector<uchar> whole;
    switch (readPng(state, reducer, target, whole, cancel)) {
    case PngRead::Done: break;
    case PngRead::Failed:
        header.error = cannotRead(path, QString::fromLocal8Bit(state.message));
        return header;
    case PngRead::Cancelled:
        header.error = cannotRead(path, QStringLiteral("the decode was cancelled"));
        header.cancelled = true;
        return header;
    case PngRead::TooLarge: header.error = tooLarge(path, header.fileSize, "png"); return header;
    case PngRead::NoMemory: header.error = cannotRead(path, QStringLiteral("out of memory")); return header;
    }
    header.image = reducer.finish();
    if (header.image.size() != target)
        header.image = smoothlyScaled(header.image, target, Qt::IgnoreAspectRatio);
    return header;
}

bool isJpeg(const QByteArray& format) { return format == "jpeg" || format == "jpg"; }

// The size JPEG's decoder gives for a target: the image library divides the
// picture by 1, 2, 4 or 8, the largest that keeps it at least the target.
QSize jpegDecodedSize(QSize file, QSize target)
{
    const int ratio = std::min(file.width() / target.width(), file.height() / target.height());
    const int divisor = ratio >= 8 ? 8 : ratio >= 4 ? 4 : ratio >= 2 ? 2 : 1;
    return QSize((file.width() + divisor - 1) / divisor, (file.height() + divisor - 1) / divisor);
}

} // namespace

DecodedPicture readPictureSize(const QString& path)
{
    DecodedPicture out;
    // Only a file: a device or a pipe named there would keep the reader waiting.
    if (!QFileInfo(path).isFile()) {
        out.error = cannotRead(path, QStringLiteral("no such file"));
        return out;
    }
    QImageReader reader(path);
    const QSize size = reader.canRead() ? reader.size() : QSize();
    if (!size.isValid() || size.isEmpty()) {
        out.error = cannotRead(path, reader.canRead() ? QStringLiteral("its size is unknown") : reader.errorString());
        return out;
    }
    out.fileSize = size;
    // A picture that even its smallest decode would not bring under the
    // limit is refused here already.
    const QByteArray format = reader.format();
    if (format != "png") {
        const QSize smallest = isJpeg(format) ? jpegDecodedSize(size, QSize(1, 1)) : size;
        if (pixels(smallest) > kWholePictureDecodeLimit)
            out.error = tooLarge(path, smallest, format);
    }
    return out;
}

DecodedPicture decodePicture(const QString& path, QSize size, Qt::AspectRatioMode mode, const std::atomic<bool>* cancel)
{
    DecodedPicture out = readPictureSize(path);
    if (!out.error.isEmpty())
        return out;
    const QSize target = size.isEmpty() ? out.fileSize : out.fileSize.scaled(size, mode);
    if (target.isEmpty()) {
        out.error = cannotRead(path, QStringLiteral("nothing is left of it at %1 x %2").arg(size.width()).arg(size.height()));
        return out;
    }
    QImageReader reader(path);
    const QByteArray format = reader.format();
    if (format == "png")
        return decodePng(path, std::move(out), target, cancel);
    const bool jpeg = isJpeg(format);
    const QSize decoded = jpeg ? jpegDecodedSize(out.fileSize, target) : out.fileSize;
    if (pixels(decoded) > kWholePictureDecodeLimit) {
        out.error = tooLarge(path, decoded, format);
        return out;
    }
    if (stopped(cancel)) {
        out.error = cannotRead(path, QStringLiteral("the decode was cancelled"));
        out.cancelled = true;
        return out;
    }
    if (jpeg && decoded != out.fileSize)
        reader.setScaledSize(target);
    out.image = reader.read();
    if (out.image.isNull()) {
        out.error = cannotRead(path, reader.errorString());
        return out;
    }
    if (out.image.size() != target)
        out.image = smoothlyScaled(out.image, target, Qt::IgnoreAspectRatio);
    return out;
}

DecodedPicture decodePictureWithin(const QString& path, QSize bound, const std::atomic<bool>* cancel)
{
    const DecodedPicture header = readPictureSize(path);
    if (!header.error.isEmpty())
        return header;
    const QSize file = header.fileSize;
    const bool fits = file.width() <= bound.width() && file.height() <= bound.height();
    return decodePicture(path, fits ? file : file.scaled(bound, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio, cancel);
}

void setPictureDecodesAbandoned(bool abandoned) { g_abandoned.store(abandoned); }

bool pictureDecodesAbandoned() { return g_abandoned.load(); }

} // namespace OV2
