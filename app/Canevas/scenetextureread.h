#pragma once

// The canvas's read of a scene's rendered image, with its own context: while
// it lives the scene's render texture is locked against the render thread,
// and the GPU has waited for the render thread's last write before any draw
// that samples it; when it ends a read fence is placed, which the render
// thread's next frame waits for before it writes again.

#include "src/core/base/ids.h"

class QOpenGLFunctions_3_3_Core;

namespace OV2 {

class GLManager;

class SceneTextureRead
{
public:
    // No read (and nothing held) without a manager, functions or scene.
    SceneTextureRead(GLManager* manager, QOpenGLFunctions_3_3_Core* f, SceneID scene);
    ~SceneTextureRead();
    SceneTextureRead(const SceneTextureRead&) = delete;
    SceneTextureRead& operator=(const SceneTextureRead&) = delete;

    bool isActive() const { return m_manager != nullptr; }
    // Ends the read before the scope does (on the same context).
    void end();

private:
    GLManager* m_manager = nullptr;
    QOpenGLFunctions_3_3_Core* m_functions = nullptr;
    SceneID m_scene;
};

} // namespace OV2
