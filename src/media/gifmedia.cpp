#include "src/media/gifmedia.h"

namespace OV2 {

GifMedia::GifMedia()
    : PlayerMedia(QStringLiteral("GIF"))
{
}

GifMedia::~GifMedia() = default;

void GifMedia::load(const std::string& path)
{
    open(path, false);
}

} // namespace OV2
