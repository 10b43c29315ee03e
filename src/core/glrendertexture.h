#pragma once

// Publishes the finished image of a render target to readers on other
// contexts. Three textures rotate (the target's two scratch textures and the
// main texture), so publishing swaps names and copies nothing. A lock and GL
// fences order the GPU work: readers wait for the last write, the renderer
// waits for every reader that read since its last frame.

#include "src/core/base/memoryaccount.h"
#include "src/core/texturecreation.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"
#include "src/ressource/ressource.h"

#include <glm/mat4x4.hpp>
#include <qopengl.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

class QOpenGLContext;
class QSurface;
class QOpenGLFunctions_3_3_Core;

namespace OV2 {

class GLRenderFramebuffer;
class Scene;

class GLRenderTexture : public virtual Ressource
{
public:
    static constexpr int RessourceType = 10;
    // Called for every scene of an attached render texture when the target's
    // projection changes; the scene side installs it.
    using ProjectionChangedHandler = void (*)(Scene* scene, int width, int height, const glm::mat4& projection);

    // When its colour texture is made: at initializeGL, or at the first
    // prepareTexture (a picture only some frames draw, such as the image a
    // transition leaves, holds no memory until one of them does).
    enum class Creation { AtInitialize, OnFirstUse };

    // rank: the lock's, for a target whose render textures are locked
    // together (a resize locks them all, in the order they were attached).
    explicit GLRenderTexture(GLRenderFramebuffer* framebuffer, LockRank rank = LockRank::RenderTexture,
                             Creation creation = Creation::AtInitialize);
    ~GLRenderTexture() override;

    bool isType(int type) const override { return type == RessourceType; }
    // The main texture name as std::uint32_t.
    AnyValue value() const override;

    void initializeGL(QOpenGLContext* context, QSurface* surface);
    void releaseGL();
    void reinitializeGL();
    // Makes the colour texture on the current context (the one initializeGL
    // was given) if it is not made yet; a texture made on first use is kept,
    // and made again at the target's new size when it is resized.
    void prepareTexture(QOpenGLFunctions_3_3_Core* f);
    // A picture made on first use, in a frame that draws nothing: a
    // transparent texture of one pixel stands for it (sampled anywhere, with
    // its transparent border, it reads as the cleared picture), so that
    // readers always have a texture while no full-size image is held. Made,
    // or the full-size texture given that size, under the same name; the
    // next prepareTexture gives it the target's size again. True when a
    // full-size texture took the stand-in's size now.
    bool holdEmptyPicture(QOpenGLFunctions_3_3_Core* f);
    bool holdsEmptyPicture() const { return m_emptyPicture; }

    void setMainTexture(GLuint texture);
    void pushTexture(GLuint texture);
    void markWritten(QOpenGLFunctions_3_3_Core* f);
    // Renderer: waitForReaders = true; reader: false (waits for the last write).
    // The lock stays held until unlock, on the same thread; the destructor
    // waits for it, so a reader may keep the texture's address while it holds
    // the lock.
    void lock(QOpenGLFunctions_3_3_Core* f, bool waitForReaders);
    // Reader: lock(f, false) if the lock is free; false, having waited for
    // nothing, while another thread holds it.
    bool tryLockForRead(QOpenGLFunctions_3_3_Core* f);
    // Reader: markRead = true places this reader context's read fence.
    void unlock(QOpenGLFunctions_3_3_Core* f, bool markRead);

    GLuint mainTexture() const { return m_mainTexture; }
    bool hasTexture() const { return m_hasTexture; }
    GLRenderFramebuffer* framebuffer() const { return m_framebuffer; }
    GLuint framebufferName() const;
    GLuint multisampleFramebufferName() const;
    int width() const;
    int height() const;
    const glm::mat4* projection() const;
    void scratchTextures(GLuint& a, GLuint& b) const;

    // Reader contexts whose read has not yet been waited for by the renderer.
    int pendingReadFences() const;
    // Where the main image can hold colour, in pixels from its bottom-left
    // corner, ends excluded (outside it the image is transparent black):
    // set by the renderer with each image it draws, unknown (any pixel may)
    // until then and after a frame it cannot bound. Both under the lock.
    void setContentBounds(const int* rect);
    // False when not known; else rect holds the bounds of image `texture`.
    bool contentBounds(GLuint& texture, int rect[4]) const;
    // Counts finished images; readers may poll it to see a new frame.
    std::uint64_t writtenCount() const { return m_written.load(std::memory_order_acquire); }

    void addScene(Scene* scene);
    void removeScene(Scene* scene);
    const std::vector<Scene*>& scenes() const { return m_scenes; }
    static void setProjectionChangedHandler(ProjectionChangedHandler handler);
    void notifyProjectionChanged();

    static QSize createTexture(GLuint& out, const TextureDescription& description, QOpenGLFunctions_3_3_Core* f)
    {
        return OV2::createTexture(out, description, f);
    }

private:
    struct ReadFence
    {
        QOpenGLContext* context = nullptr;
        GLsync fence = nullptr;
    };

    void createMainTexture(QOpenGLFunctions_3_3_Core* f);
    void createMainTexture(QOpenGLFunctions_3_3_Core* f, int width, int height, const void* pixels);
    void accountPicture(int width, int height);
    // New storage for the main texture, under its name and parameters.
    void defineMainTexture(QOpenGLFunctions_3_3_Core* f, int width, int height, const void* pixels);
    void checkInvariant() const;
    // The GPU waits of a lock just taken by guard, which then stays held.
    void holdLock(QOpenGLFunctions_3_3_Core* f, bool waitForReaders, ThreadAwareLocker&& guard);

    bool m_hasTexture = false;
    // The texture is the one-pixel stand-in of prepareEmptyPicture.
    bool m_emptyPicture = false;
    bool m_contentBoundsKnown = false;
    GLuint m_contentBoundsTexture = 0;
    int m_contentBounds[4] = {0, 0, 0, 0};
    // False until the first prepareTexture, for a texture made on first use.
    bool m_wanted = true;
    const bool m_onFirstUse;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    std::atomic<GLuint> m_mainTexture{0};
    // Made with the first texture: a picture made on first use is not in
    // the memory report before it holds anything.
    std::optional<MemoryAccount> m_account;
    GLRenderFramebuffer* m_framebuffer = nullptr;
    GLsync m_writeFence = nullptr;
    // One fence per reader context: a single shared fence would only cover the
    // last reader, and the renderer could overwrite an image another context
    // is still sampling. Guarded by m_mutex.
    std::vector<ReadFence> m_readFences;
    mutable ThreadAwareMutex m_mutex;
    ThreadAwareLocker m_heldLock;
    std::atomic<std::uint64_t> m_written{0};
    std::vector<Scene*> m_scenes;
};

} // namespace OV2
