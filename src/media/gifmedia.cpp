#include "src/media/gifmedia.h"

namespace OV2 {

GifMedia::GifMedia()
    : UnavailableMedia(QStringLiteral("GIF"))
{
}

GifMedia::~GifMedia() = default;

void GifMedia::load(const std::string& path)
{
    m_path = path;
    report(QString::fromStdString(path));
}

} // namespace OV2
