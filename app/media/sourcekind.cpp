#include "app/media/sourcekind.h"

#include <QFileInfo>
#include <QStringList>

namespace OV2 {

SourceKind sourceKindOfFile(const QString& path)
{
    static const QStringList images = {"jpeg", "jpg", "png", "tif", "tiff"};
    static const QStringList videos = {"mp4", "m4v", "mpg", "mpeg", "avi", "flv", "mkv", "mov", "qt", "wmv", "ogv", "ogg"};
    static const QStringList shaders = {"fs", "vs"};
    static const QStringList gifs = {"gif", "gifv"};
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (images.contains(suffix))
        return SourceKind::Image;
    if (videos.contains(suffix))
        return SourceKind::Video;
    if (shaders.contains(suffix))
        return SourceKind::Shader;
    if (gifs.contains(suffix))
        return SourceKind::Gif;
    return SourceKind::None;
}

bool isFileSourceKind(SourceKind kind)
{
    return kind == SourceKind::Video || kind == SourceKind::Image || kind == SourceKind::Gif
           || kind == SourceKind::Shader;
}

} // namespace OV2
