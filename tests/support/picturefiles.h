#pragma once

// Picture files of four quadrants (opaque red, opaque blue, half-transparent
// green, clear: left to right, top to bottom) that tests decode.

#include <QImage>
#include <QString>

namespace OV2::test {

extern const QRgb kQuadrants[4];

QRgb quadrantAt(int x, int y, int w, int h);

// The quadrants in memory, straight ARGB32.
QImage quadrantsImage(QSize size);

// A PNG of the quadrants written row by row, so that a huge one never exists
// in memory whole: four palette entries of 2 bits each, the translucent ones
// through the transparency chunk; fast compression, no filters.
bool writeQuadrantsPng(const QString& path, int w, int h, bool interlaced);

// The process's peak resident size made its current one again (Linux's
// clear_refs); returns it in kB, -1 when it cannot be read.
long restartPeakResident();
// The peak resident size (VmHWM) in kB, -1 when it cannot be read.
long peakResidentKb();

} // namespace OV2::test
