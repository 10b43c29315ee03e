#pragma once

// A DeckLink capture input; there is no DeckLink driver on this platform
// (see StreamMedia).

#include "src/media/streammedia.h"

namespace OV2 {

class DeckLinkMedia : public StreamMedia
{
    Q_OBJECT

public:
    DeckLinkMedia();
    ~DeckLinkMedia() override;
};

} // namespace OV2
