#include "src/media/ndimedia.h"

namespace OV2 {

NDIMedia::NDIMedia()
    : UnavailableMedia(QStringLiteral("NDI"))
{
    report();
}

NDIMedia::~NDIMedia() = default;

void NDIMedia::setSenderName(const QString& name)
{
    m_senderName = name;
}

} // namespace OV2
