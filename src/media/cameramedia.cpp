#include "src/media/cameramedia.h"

namespace OV2 {

CameraMedia::CameraMedia()
    : StreamMedia(QStringLiteral("Camera"))
{
    report();
}

CameraMedia::~CameraMedia() = default;

} // namespace OV2
