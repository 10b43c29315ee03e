#pragma once

// The cameras of this machine, as Qt Multimedia lists them, for the code
// that offers them without opening one (the settings panel's stream list).

#include <QString>

#include <vector>

namespace OV2 {

struct CameraDevice
{
    QString deviceName;
    QString description;
};
// Empty on a machine without camera.
std::vector<CameraDevice> cameraDevices();

} // namespace OV2
