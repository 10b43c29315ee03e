#pragma once

// The canvas's read of a scene's rendered image, with its own context: while
// it lives the scene's render texture is locked against the render thread,
// and the GPU has waited for the render thread's last write before any draw
// that samples it; when it ends a read fence is placed, which the render
// thread's next frame waits for before it writes again.
//
// Begin only tries the locks: while the render thread holds either, the
// read is inactive and busy, and the caller keeps what it showed before.
// Only the texture's lock is held between begin and end. The scene is found
// at begin under the scene tree's lock, which the render loop takes before
// the texture's; ending on the texture itself takes nothing else, so the two
// threads never wait for each other in opposite orders. The texture cannot
// go while the read holds its lock (its destructor waits for it).

#include "src/core/base/ids.h"

class QOpenGLFunctions_3_3_Core;

namespace OV2 {

class GLManager;
class GLRenderTexture;

class SceneTextureRead
{
public:
    // No read (and nothing held) without a manager, functions or scene.
    SceneTextureRead(GLManager* manager, QOpenGLFunctions_3_3_Core* f, SceneID scene);
    ~SceneTextureRead();
    SceneTextureRead(const SceneTextureRead&) = delete;
    SceneTextureRead& operator=(const SceneTextureRead&) = delete;

    bool isActive() const { return m_texture != nullptr; }
    // No read because the render thread held the scene tree or the texture:
    // the read never waits for its frame. A later read may succeed.
    bool isBusy() const { return m_busy; }
    // Ends the read before the scope does (on the same context).
    void end();
    // While active: where image `texture` of the scene can hold colour
    // (GLRenderTexture::contentBounds) and the image's size; false when not
    // known.
    bool contentBounds(unsigned& texture, int rect[4], int& width, int& height) const;

private:
    GLRenderTexture* m_texture = nullptr;
    QOpenGLFunctions_3_3_Core* m_functions = nullptr;
    bool m_busy = false;
};

} // namespace OV2
