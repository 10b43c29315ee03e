#pragma once

// An animated GIF played through the player layer: each picture stays for
// its own delay, and the animation loops unless told otherwise.

#include "src/media/playermedia.h"

#include <string>

namespace OV2 {

class GifMedia : public PlayerMedia
{
    Q_OBJECT

public:
    GifMedia();
    ~GifMedia() override;

    void load(const std::string& path);
};

} // namespace OV2
