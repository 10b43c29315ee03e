#include "src/media/spoutsyphonmedia.h"

namespace OV2 {

SpoutSyphonMedia::SpoutSyphonMedia()
    : UnavailableMedia(QStringLiteral("Spout"))
{
    report();
}

SpoutSyphonMedia::~SpoutSyphonMedia() = default;

void SpoutSyphonMedia::setSenderName(const QString& name)
{
    m_senderName = name;
}

} // namespace OV2
