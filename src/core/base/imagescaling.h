#pragma once

#include <QImage>
#include <QSize>

namespace OV2 {

// image fitted to size (as QImage::scaled with Qt::SmoothTransformation).
// A picture at least twice the target in a direction is first reduced on
// the calling thread by whole factors, each block of pixels averaged, to
// premultiplied ARGB32 under twice the target; the image library's smooth
// scale then sees only that picture. Qt splits its conversions and smooth
// scales of large pictures between its global pool's threads and waits for
// them on a semaphore on the caller's stack, whose last release can still
// write there after the caller has moved on: for a thumbnail-sized target
// nothing is ever split. Previews, thumbnails and tiles are fitted here.
QImage smoothlyScaled(const QImage& image, QSize size, Qt::AspectRatioMode mode);
// The same picture as smoothlyScaled of the RGBA8888 image whose rows lie at
// pixels, bytesPerLine apart (from the bottom up when bottomRowFirst, shown
// upright), read where they are: a video frame's thumbnail makes no copy of
// the frame, where a copy turned upright held twice its size for a moment
// (16 MiB for 1080p).
QImage smoothlyScaledRgba(const uchar* pixels, int width, int height, int bytesPerLine, bool bottomRowFirst, QSize size,
                          Qt::AspectRatioMode mode);

} // namespace OV2
