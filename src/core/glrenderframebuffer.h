#pragma once

// The output render target: a plain frame buffer, its depth-stencil buffer
// while frames read it and, while frames are drawn with multisampling, a
// multisampled one of the same size (with its own depth-stencil buffer once
// a pass tests or copies depth or stencil); two scratch colour textures (the
// first at the set-up or, made on first use, while frames write it; the
// second once a frame draws groups) that rotate with the main textures of
// the render textures attached to it, and the canvas projection for the
// size.
// Also the creation helpers for off-screen targets used across the program.

#include "src/core/base/memoryaccount.h"

#include <glm/mat4x4.hpp>
#include <qopengl.h>

#include <vector>

class QOpenGLContext;
class QSurface;
class QOpenGLFunctions_3_3_Core;

namespace OV2 {

class GLRenderTexture;

class GLRenderFramebuffer
{
public:
    // When the first scratch texture is made: at initializeGL, or at the
    // first prepareFirstScratch (a target whose frames may have nothing to
    // draw, as the output target at a start with no project).
    enum class Creation { AtInitialize, OnFirstUse };

    GLRenderFramebuffer(int width, int height, Creation creation = Creation::AtInitialize);
    ~GLRenderFramebuffer();

    GLRenderFramebuffer(const GLRenderFramebuffer&) = delete;
    GLRenderFramebuffer& operator=(const GLRenderFramebuffer&) = delete;

    // Depth-stencil render buffer; name must be 0. Keeps the bound render buffer.
    static void createRenderbuffer(GLuint& name, int width, int height, QOpenGLFunctions_3_3_Core* f,
                                   bool multisample);
    // Frame buffer with the texture at colour 0 and the render buffer (when
    // not 0) at depth-stencil; name must be 0. Keeps the bound draw frame buffer.
    static void createFramebuffer(QOpenGLFunctions_3_3_Core* f, GLuint& name, GLuint texture,
                                  GLuint renderbuffer, bool multisample);
    // Clears colour 0 of the frame buffer to transparent black. Keeps the
    // bound draw frame buffer.
    static void clearToTransparent(QOpenGLFunctions_3_3_Core* f, GLuint framebuffer);
    // Orthographic projection of the canvas space onto a target of this size.
    static glm::mat4 projectionFor(int width, int height);

    void initializeGL(QOpenGLContext* context, QSurface* surface);
    void freeGL();
    void setSize(int width, int height);
    void updateProjection();

    void attachRenderTexture(GLRenderTexture* texture);
    void detachRenderTexture(GLRenderTexture* texture);

    // The scratch slot holding texture takes mainTexture; mainTexture becomes
    // texture. Nothing when neither slot holds it.
    void swapTexture(GLuint texture, GLuint& mainTexture);

    bool isInitialized() const { return m_initialized; }
    GLuint framebuffer() const { return m_framebuffer; }
    // The plain frame buffer's depth-stencil buffer, made and attached at
    // the first call with the target's context current (0 before the target
    // is initialised): frames that only clear the picture never hold it.
    // Keeps the bound frame buffers.
    GLuint prepareDepthStencil(QOpenGLFunctions_3_3_Core* f);
    // 0 until prepareDepthStencil made it, and after a resize or a release
    // until it makes it again.
    GLuint depthStencilBuffer() const { return m_renderbuffer; }
    // Detaches and frees the plain depth-stencil buffer, with the target's
    // context current. Keeps the bound frame buffers.
    void releaseDepthStencil(QOpenGLFunctions_3_3_Core* f);
    // The multisampled frame buffer, made at the first call with the
    // target's context current (0 before the target is initialised). Its
    // images are four to eight times the plain ones: a target never drawn
    // with multisampling never holds them. It starts with its colour image
    // only; its depth-stencil buffer comes with
    // prepareMultisampledDepthStencil.
    GLuint prepareMultisampled(QOpenGLFunctions_3_3_Core* f);
    // The multisampled depth-stencil buffer, made and attached at the first
    // call once the multisampled frame buffer exists (0 before): frames
    // whose passes neither test nor copy depth or stencil, as players apart
    // from one another, never hold it. A buffer just made holds undefined
    // values (multisampleWrittenArea is then unknown). Keeps the bound
    // frame buffers.
    GLuint prepareMultisampledDepthStencil(QOpenGLFunctions_3_3_Core* f);
    // 0 until prepareMultisampledDepthStencil made it, and after a resize or
    // a release of the multisampled frame buffer.
    GLuint multisampleDepthStencilBuffer() const { return m_multisampleRenderbuffer; }
    // 0 until prepareMultisampled made it, and after a resize or a release
    // until it makes it again.
    GLuint multisampleFramebuffer() const { return m_multisampleFramebuffer; }
    // Frees the multisampled frame buffer and its images, with the target's
    // context current.
    void releaseMultisampled(QOpenGLFunctions_3_3_Core* f);
    GLuint multisampleTexture() const { return m_multisampleTexture; }
    // Where the multisampled depth and stencil may hold other than the
    // values a clear leaves (x0, y0, x1, y1; empty when they hold none):
    // false when that is not known, as for a buffer just made, whose
    // contents are undefined.
    bool multisampleWrittenArea(int area[4]) const;
    void setMultisampleWrittenArea(const int area[4]);
    void forgetMultisampleWrittenArea() { m_multisampleWrittenKnown = false; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Samples of the multisampled target, queried when it was made; 0 before.
    int samples() const { return m_samples; }
    const glm::mat4& projection() const { return m_projection; }
    // Made on first use: 0 until prepareFirstScratch made it, and after a
    // resize, releaseScratch or releaseFirstScratch until it makes it again.
    GLuint textureA() const { return m_textureA; }
    // The first scratch texture, made if it is not (with the target's
    // context current; 0 before the target is initialised) and attached to
    // the plain frame buffer. Keeps the bound texture and frame buffers.
    GLuint prepareFirstScratch(QOpenGLFunctions_3_3_Core* f);
    // Frees both scratch textures, detached from the plain frame buffer,
    // with the target's context current. Keeps the bound frame buffers.
    void releaseScratch(QOpenGLFunctions_3_3_Core* f);
    // Frees the first scratch texture alone, the same way.
    void releaseFirstScratch(QOpenGLFunctions_3_3_Core* f);
    // 0 until prepareSecondScratch made it, and after a resize until it
    // makes it again.
    GLuint textureB() const { return m_textureB; }
    // The second scratch texture, made at the first call with the target's
    // context current (0 before the target is initialised): only a frame
    // that draws groups takes a layer and an accumulation besides the
    // picture, so a start that only clears and sends its picture never
    // holds it. Keeps the bound texture.
    GLuint prepareSecondScratch(QOpenGLFunctions_3_3_Core* f);
    const std::vector<GLRenderTexture*>& renderTextures() const { return m_renderTextures; }
    QOpenGLContext* context() const { return m_context; }
    QSurface* surface() const { return m_surface; }

private:
    void createObjects(QOpenGLFunctions_3_3_Core* f);
    void updateAccount();

    bool m_initialized = false;
    bool m_firstScratchAtInitialize = true;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    GLuint m_textureA = 0;
    GLuint m_textureB = 0;
    GLuint m_multisampleTexture = 0;
    GLuint m_renderbuffer = 0;
    GLuint m_multisampleRenderbuffer = 0;
    GLuint m_framebuffer = 0;
    GLuint m_multisampleFramebuffer = 0;
    int m_width = 0;
    int m_height = 0;
    MemoryAccount m_account{QStringLiteral("frame buffer"), QStringLiteral("output render target")};
    int m_samples = 0;
    bool m_multisampleWrittenKnown = false;
    int m_multisampleWritten[4] = {0, 0, 0, 0};
    glm::mat4 m_projection{1.0f};
    std::vector<GLRenderTexture*> m_renderTextures;
};

} // namespace OV2
