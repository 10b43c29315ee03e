#pragma once

// The GL manager's renderer and output commands: anti-aliasing, the output
// senders, the master opacity and clipping, the rendering resolution, the
// render clock, and the frames handed to a texture client. GLManager
// derives from this family, and callers reach it as the manager's own
// commands; the bodies (src/core/glmanageroutputs.cpp,
// src/core/glmanageremptyframe.cpp) post through the manager.

namespace OV2 {

class GLManager;
class GLRenderer;
class RessourceClient;

class GLOutputCommands
{
public:
    void setFxaaEnabled(bool enabled);
    void setMsaaEnabled(bool enabled);
    void setNdiOutputEnabled(bool enabled);
    void setSpoutOutputEnabled(bool enabled);
    void setMasterOpacity(float opacity);
    void setMasterShadersClipping(bool clipped);
    void setRenderingResolution(int width, int height);
    // Time, frame index and every look's continuity start again from 0.
    void resetRenderClock();
    // Clears the output and hands the cleared texture's name to the client.
    void pushClearedOutputToClient(RessourceClient* client);
    // Posts: hands the client a black texture of the rendering resolution
    // (its value callback gets the texture name), then runs its change
    // callback, on the render thread; as a displayed scene's frame would.
    void renderEmptyFrameToClient(RessourceClient* client);

protected:
    GLOutputCommands() = default;
    ~GLOutputCommands() = default;

private:
    GLManager& self();
    // Posts a setting of the output renderer to the render thread; nothing
    // while there is no renderer.
    template<class Value>
    void setOnOutput(void (GLRenderer::*set)(Value), Value value);
    void enableOutputSender(int entry, bool enabled);
};

} // namespace OV2
