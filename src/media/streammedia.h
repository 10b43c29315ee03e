#pragma once

// A source fed by a capture device, known by its device name; capture is not
// part of this build (see UnavailableMedia).

#include "src/media/unavailablemedia.h"

namespace OV2 {

class StreamMedia : public UnavailableMedia
{
    Q_OBJECT

public:
    explicit StreamMedia(const QString& kind);
    ~StreamMedia() override;

    // A changed name attaches to the new device; an empty one only detaches.
    void setDeviceName(const QString& name);
    // Attaches again to the known device.
    void restartStream();
    const QString& deviceName() const { return m_deviceName; }
    int restartCount() const { return m_restarts; }

private:
    QString m_deviceName;
    int m_restarts = 0;
};

} // namespace OV2
