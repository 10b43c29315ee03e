#include "src/media/streammedia.h"

namespace OV2 {

StreamMedia::StreamMedia(const QString& kind)
    : UnavailableMedia(kind)
{
}

StreamMedia::~StreamMedia() = default;

void StreamMedia::setDeviceName(const QString& name)
{
    if (name == m_deviceName)
        return;
    m_deviceName = name;
    if (!name.isEmpty())
        report(name);
}

void StreamMedia::restartStream()
{
    if (m_deviceName.isEmpty())
        return;
    ++m_restarts;
    if (isDisplaying()) {
        endDisplay();
        startDisplayWhenLoaded();
    }
}

} // namespace OV2
