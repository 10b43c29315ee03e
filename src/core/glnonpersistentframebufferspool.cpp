/*
 * Keeps one list of frame buffers that are shared by counting their users. A caller tries acquire
 * first, calls create when that finds nothing, and pairs each success of either with one release;
 * the last release deletes the GL objects. Creating and deleting need the GL context to be
 * current, and both refresh the memory account.
 */
#include "src/core/glnonpersistentframebufferspool.h"

#include "src/core/glrenderframebuffer.h"
#include "src/core/base/memoryaccount.h"
#include "src/core/base/ovcheck.h"
#include "src/core/texturecreation.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QStringList>

#include <algorithm>

namespace OV2::GLNonPersistentFramebuffersPool {

namespace {

std::vector<PooledFramebuffer>& pool()
{
    // Never destroyed: GL names cannot be freed once the context is gone.
    static auto* entries = new std::vector<PooledFramebuffer>();
    return *entries;
}

// The pool's memory: each entry a colour image and a depth-stencil one.
void account(QOpenGLFunctions_3_3_Core* f)
{
    // Allocated once and never freed, like the pool, so it outlives static destruction.
    static auto* memory = new MemoryAccount(QStringLiteral("texture pool"), QStringLiteral("transient frame buffers"));
    std::int64_t bytes = 0;
    int width = 0, height = 0;
    QStringList sizes;
    for (const PooledFramebuffer& e : pool()) {
        const int samples = e.multisample ? multisampleCount(f) : 1;
        // The factor 2 counts the depth-stencil image as being as large as the colour one.
        bytes += 2 * imageBytes(e.width, e.height, samples);
        // The maxima are taken separately: entries of 1920x1080 and 1080x1920 are reported as
        // 1920x1920.
        width = std::max(width, int(e.width));
        height = std::max(height, int(e.height));
        sizes << QStringLiteral("%1x%2%3").arg(e.width).arg(e.height).arg(e.multisample ? QStringLiteral(" ms") : QString());
    }
    memory->set(width, height, bytes,
                QStringLiteral("%1 frame buffers (colour and depth-stencil) %2").arg(pool().size()).arg(sizes.join(", ")));
}

} // namespace

bool acquire(int width, int height, bool multisample, int format, int type,
             const std::vector<std::uint32_t>& excluded, PooledFramebuffer& entry)
{
    for (PooledFramebuffer& e : pool()) {
        if (e.width != width || e.height != height || e.multisample != multisample || e.format != format ||
            e.type != type)
            continue;
        // Lets a caller that already uses one matching buffer, for instance as its source, ask for
        // a different one.
        if (std::find(excluded.begin(), excluded.end(), e.framebuffer) != excluded.end())
            continue;
        // Counted before the copy, so the caller's copy includes its own use. That copy is a
        // snapshot: its users field does not follow later changes.
        ++e.users;
        entry = e;
        return true;
    }
    return false;
}

// Adds an entry without looking for a match, so several of the same layout can coexist. It starts
// with one user, the caller, who must not call acquire for it as well.
PooledFramebuffer create(int width, int height, bool multisample, int format, int type,
                         QOpenGLFunctions_3_3_Core* f)
{
    PooledFramebuffer e;
    e.width = width;
    e.height = height;
    e.multisample = multisample;
    e.format = format;
    e.type = type;
    e.users = 1;
    TextureDescription d;
    d.width = width;
    d.height = height;
    d.format = GLenum(format);
    d.type = GLenum(type);
    d.multisample = multisample;
    GLuint texture = 0, renderbuffer = 0, framebuffer = 0;
    createTexture(texture, d, f);
    GLRenderFramebuffer::createRenderbuffer(renderbuffer, width, height, f, multisample);
    GLRenderFramebuffer::createFramebuffer(f, framebuffer, texture, renderbuffer, multisample);
    e.texture = texture;
    e.renderbuffer = renderbuffer;
    e.framebuffer = framebuffer;
    pool().push_back(e);
    account(f);
    return e;
}

bool release(std::uint32_t framebuffer, QOpenGLFunctions_3_3_Core* f)
{
    auto& entries = pool();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [framebuffer](const PooledFramebuffer& e) { return e.framebuffer == framebuffer; });
    // An unknown name is reported and answered with true, so the caller drops its stale copy and
    // no count changes.
    if (!ov_verify(it != entries.end(),
                   OV_CHECK_MSG("src/core/glnonpersistentframebufferspool", "Did not find such texture in pool")))
        return true;
    // With two users the first release leaves 1 and returns false, keeping the buffer; the second
    // reaches 0 and goes on to delete it.
    if (--it->users > 0)
        return false;
    GLuint texture = it->texture, renderbuffer = it->renderbuffer, fb = it->framebuffer;
    f->glDeleteTextures(1, &texture);
    f->glDeleteRenderbuffers(1, &renderbuffer);
    f->glDeleteFramebuffers(1, &fb);
    // Erasing shifts the later entries and invalidates references to them, so do not release while
    // iterating over entries().
    entries.erase(it);
    account(f);
    return true;
}

// A live view rather than a copy: create and the last release change it, and may invalidate
// iterators into it.
const std::vector<PooledFramebuffer>& entries()
{
    return pool();
}

} // namespace OV2::GLNonPersistentFramebuffersPool
