#pragma once

// Test clips made with the ffmpeg program into a test's own folder: a clip
// whose frame n is a flat colour, red 32 (n % 8) + 16, green 128 and blue
// 32 (n / 8) + 16, so that the frame index reads back from any pixel through
// lossy colour conversions, and an animated GIF whose pictures keep their
// own delays.

#include "src/media/videodecoder.h"

#include <QColor>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace OV2::test {

// Runs ffmpeg with the arguments and answers the output path (empty when
// ffmpeg failed). Inline, so that test programs of other folders that make
// clips share it.
inline QString makeClip(const QString& folder, const QString& name, const QStringList& arguments)
{
    const QString path = QDir(folder).filePath(name);
    QProcess ffmpeg;
    QStringList all = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    all << arguments << path;
    ffmpeg.start(QStringLiteral("ffmpeg"), all);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return QString();
    return path;
}
// frames pictures at 25 per second, lossless H.264 with B-frames and a key
// frame every 12 pictures, so seeks must decode from an earlier key frame.
QString colourClip(const QString& folder, int width = 64, int height = 48, int frames = 50,
                   const QString& name = QStringLiteral("colours.mp4"), const QStringList& extra = {});
// Four pictures shown 100, 200, 300 and 500 ms, red about 73 n.
QString delayedGif(const QString& folder);

int frameIndexOf(int red, int blue);
int frameIndexOf(const QColor& colour);
int frameIndexOf(const DecodedFrame& frame);

} // namespace OV2::test
