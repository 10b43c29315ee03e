#pragma once

// Every picture file the program shows is decoded here, at the size it is
// shown at and never whole when that is smaller: a picture of 20000 x 20000
// pixels is a few megabytes on disk and more than a gigabyte decoded.
//
// - PNG is read a few rows at a time through libpng; each block of rows is
//   averaged (premultiplied) into the reduced picture as it comes, so the
//   memory is the result's plus one row and one row of sums.
// - JPEG is scaled by its own decoder (by 1/2, 1/4 or 1/8 while decoding).
// - Every other format is decoded whole by the image library, so a picture
//   of more than `kWholePictureDecodeLimit` pixels is refused with a message
//   that names the file and the limit, before anything is allocated.
//
// A decode checks between rows whether it is cancelled or whether decodes
// are abandoned (the process is ending), and then stops with a null image.

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>

namespace OV2 {

// The most pixels a picture that cannot be reduced while it is read may
// have: 40 million pixels, 160 MB once decoded.
constexpr std::int64_t kWholePictureDecodeLimit = 40'000'000;

struct DecodedPicture
{
    QImage image;   // null when the file was refused, unreadable or the decode cancelled
    QSize fileSize; // the picture's size in the file; invalid when unknown
    QString error;  // why image is null; names the file
    bool cancelled = false; // stopped by its cancel flag or by the abandon of decodes
};

// The size of the picture in the file, read from its header only (error set
// and size invalid when the file is no picture that can be read).
DecodedPicture readPictureSize(const QString& path);

// The file's picture fitted to size as QImage::scaled (size, mode,
// Qt::SmoothTransformation) fits it; an empty size gives the picture at its
// own size. cancel, when given, stops the decode once set.
DecodedPicture decodePicture(const QString& path, QSize size, Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio,
                             const std::atomic<bool>* cancel = nullptr);

// The file's picture reduced, with its aspect kept, to fit within bound;
// never enlarged.
DecodedPicture decodePictureWithin(const QString& path, QSize bound, const std::atomic<bool>* cancel = nullptr);

// While set, every decode under way or started stops at its next row: the
// process is ending and waits for no picture.
void setPictureDecodesAbandoned(bool abandoned);
bool pictureDecodesAbandoned();

} // namespace OV2
