#pragma once

// A media that needs GL work of its own every frame (shaders, video, network
// inputs). The media bin keeps these in a list and renders each once per frame.

namespace OV2 {

class Renderable
{
public:
    virtual ~Renderable() = default;
    virtual void render() = 0;
};

} // namespace OV2
