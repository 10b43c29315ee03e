#pragma once

// A camera input; capture is not part of this build (see StreamMedia).

#include "src/media/streammedia.h"

namespace OV2 {

class CameraMedia : public StreamMedia
{
    Q_OBJECT

public:
    CameraMedia();
    ~CameraMedia() override;
};

} // namespace OV2
