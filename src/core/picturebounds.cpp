/*
 * Works out a picture's decoding size from its header, then decodes to that size; a header that
 * cannot be read returns its error before any decoding.
 */
#include "src/core/picturebounds.h"

#include "src/core/glcoordinates.h"

#include <algorithm>
#include <atomic>

namespace OV2 {

namespace {

std::atomic<int> g_textureLimit{0};

} // namespace

void setPictureTextureLimit(int size) { g_textureLimit.store(std::max(0, size)); }

int pictureTextureLimit() { return g_textureLimit.load(); }

QSize shownPictureSize(QSize fileSize)
{
    if (fileSize.isEmpty())
        return fileSize;
    QSize shown = fileSize;
    const QSize canvas = renderingResolution();
    if (!canvas.isEmpty()) {
        // A 4000 by 3000 file on a 1920 by 1080 canvas gives 1920 by 1440. A smaller file would
        // grow here, so the width test below keeps its own size.
        const QSize covering = fileSize.scaled(canvas, Qt::KeepAspectRatioByExpanding);
        if (covering.width() < fileSize.width())
            shown = covering;
    }
    const int limit = pictureTextureLimit();
    if (limit > 0 && (shown.width() > limit || shown.height() > limit))
        shown = shown.scaled(QSize(limit, limit), Qt::KeepAspectRatio);
    // Scaling a very thin picture to the limit can round a side to 0: 20000 by 1 within 8192
    // would.
    return shown.expandedTo(QSize(1, 1));
}

DecodedPicture decodeShownPicture(const QString& path, const std::atomic<bool>* cancel)
{
    const DecodedPicture header = readPictureSize(path);
    if (!header.error.isEmpty())
        return header;
    return decodePicture(path, shownPictureSize(header.fileSize), Qt::IgnoreAspectRatio, cancel);
}

} // namespace OV2
