/*
 * Makes clips whose colours encode the frame index, and turns a colour read from a decoded frame
 * back into that index.
 */
#include "support_video.h"

#include <QDir>
#include <QProcess>

#include <cmath>

namespace OV2::test {

QString colourClip(const QString& folder, int width, int height, int frames, const QString& name,
                   const QStringList& extra)
{
    // The source must last long enough for the requested pictures: 50 frames at 25 per second give
    // d=2.
    const QString source = QStringLiteral("color=c=black:s=%1x%2:r=25:d=%3").arg(width).arg(height).arg(frames / 25.0);
    return makeClip(folder, name,
                    QStringList{"-f", "lavfi", "-i", source, "-vf", "format=rgb24,geq=r='(N-8*trunc(N/8))*32+16':g=128:b='trunc(N/8)*32+16'", "-frames:v",
                     QString::number(frames), "-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv420p", "-g", "12", "-bf",
                     "2"} + extra);
}

QString delayedGif(const QString& folder)
{
    // Pictures 0, 1, 3 and 6 at 10 per second leave gaps of 100, 200 and 300 ms; the last delay is
    // 50 hundredths of a second.
    return makeClip(folder, QStringLiteral("delays.gif"),
                    {"-f", "lavfi", "-i", "color=c=black:s=32x32:r=10:d=1", "-vf",
                     "select='eq(n,0)+eq(n,1)+eq(n,3)+eq(n,6)',format=rgb24,geq=r='N*73':g=0:b=0", "-fps_mode",
                     "vfr", "-final_delay", "50"});
}

int frameIndexOf(int red, int blue)
{
    // Red 178 and blue 47 round to 5 and 1, so the index is 5 + 8 = 13.
    return int(std::lround((red - 16) / 32.0)) + 8 * int(std::lround((blue - 16) / 32.0));
}

int frameIndexOf(const QColor& colour)
{
    return frameIndexOf(colour.red(), colour.blue());
}

int frameIndexOf(const DecodedFrame& frame)
{
    // An empty or truncated frame gives -1, before any pixel is read.
    if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() < frame.byteSize())
        return -1;
    const auto c = frame.rgbaAt(frame.width / 2, frame.height / 2);
    return frameIndexOf(c[0], c[2]);
}

} // namespace OV2::test
