#pragma once

#include <QImage>
#include <QSize>

namespace OV2 {

// image fitted to size (as QImage::scaled with Qt::SmoothTransformation),
// computed on the calling thread alone. A large picture is first reduced by
// whole factors, each block of pixels averaged, to premultiplied ARGB32 and
// under twice the target in each direction; the image library's smooth
// scale then only ever sees that small picture. Qt splits its conversions
// and smooth scales of large pictures between its global pool's threads and
// waits for them on a semaphore on the caller's stack, whose last release
// can still write there after the caller has moved on: previews, thumbnails
// and tiles are made here instead.
QImage smoothlyScaled(const QImage& image, QSize size, Qt::AspectRatioMode mode);

} // namespace OV2
