/*
 * Owns the GL objects of an off-screen target and makes most of them lazily, so that a frame pays
 * only for the images it asks for. initializeGL stores the context, then makes an empty frame
 * buffer; the prepare methods add images later and return the existing name when called again, and
 * the release methods take them away. A name of 0 means that the object does not exist, and
 * updateAccount is run after each such change to report the memory held. A resize frees everything
 * and initialises again, while swapTexture trades scratch textures with the attached render
 * textures.
 */
#include "src/core/glrenderframebuffer.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glrendertexture.h"
#include "src/core/base/ovcheck.h"
#include "src/core/texturecreation.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QStringList>

#include <algorithm>

namespace OV2 {

namespace {

const QString kWhere = QStringLiteral("src/core/glrenderframebuffer");

TextureDescription colourDescription(int w, int h, bool multisample)
{
    // The remaining fields keep the defaults of TextureDescription.
    TextureDescription d;
    d.width = w;
    d.height = h;
    d.multisample = multisample;
    return d;
}

} // namespace

// Makes no GL call, so a target can be built before a context exists; the objects come with
// initializeGL.
GLRenderFramebuffer::GLRenderFramebuffer(int width, int height, Creation creation)
    : m_firstScratchAtInitialize(creation == Creation::AtInitialize)
    , m_width(width)
    , m_height(height)
{
    // Room for four pointers without reallocation; the list still grows beyond that.
    m_renderTextures.reserve(4);
}

// freeGL makes the stored context current by itself, so the caller need not. The render textures
// are not owned: only the list of pointers is emptied.
GLRenderFramebuffer::~GLRenderFramebuffer()
{
    freeGL();
    m_renderTextures.clear();
}

void GLRenderFramebuffer::createRenderbuffer(GLuint& name, int width, int height, QOpenGLFunctions_3_3_Core* f,
                                             bool multisample)
{
    // glGenRenderbuffers overwrites name, so a non-zero value here would be lost without its
    // buffer ever being deleted.
    ov_assert(name == 0, OV_CHECK_MSG("src/core/glrenderframebuffer", "Render buffer memory leak !"));
    GLint previous = 0;
    f->glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    f->glGenRenderbuffers(1, &name);
    f->glBindRenderbuffer(GL_RENDERBUFFER, name);
    // The storage call acts on the bound render buffer, hence the bind before it. The multisampled
    // branch takes its sample count from multisampleCount, as every image of one frame buffer must
    // have the same number of samples for it to be complete.
    if (multisample)
        f->glRenderbufferStorageMultisample(GL_RENDERBUFFER, multisampleCount(f), GL_DEPTH24_STENCIL8, width, height);
    else
        f->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    f->glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previous));
}

void GLRenderFramebuffer::clearToTransparent(QOpenGLFunctions_3_3_Core* f, GLuint framebuffer)
{
    GLint previous = 0;
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // glClearBufferfv takes the colour as an argument, so the context's own clear colour stays as
    // it was. The 0 in the call is the draw buffer index, which createFramebuffer maps to colour
    // attachment 0.
    const GLfloat clear[4] = {0.f, 0.f, 0.f, 0.f};
    f->glClearBufferfv(GL_COLOR, 0, clear);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
}

void GLRenderFramebuffer::createFramebuffer(QOpenGLFunctions_3_3_Core* f, GLuint& name, GLuint texture,
                                            GLuint renderbuffer, bool multisample)
{
    ov_assert(name == 0, OV_CHECK_MSG("src/core/glrenderframebuffer", "Framebuffer memory leak !"));
    GLint previous = 0;
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    f->glGenFramebuffers(1, &name);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name);
    // The texture target must match the way the texture was created, or GL refuses the attachment.
    // A texture of 0 attaches nothing, which is how createObjects gets its empty frame buffer.
    f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                              multisample ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, texture, 0);
    if (renderbuffer != 0)
        f->glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    const GLenum buffers[1] = {GL_COLOR_ATTACHMENT0};
    // The draw buffer list is stored in the frame buffer object, so setting it once here is enough
    // for later binds.
    f->glDrawBuffers(1, buffers);
    f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

// Scales the longer side so that the shorter one spans -1 to 1. For 1920 x 1080, right is 1.778,
// so x is scaled by 0.5625 and y by 1; for 1080 x 1920 the two change places. Both sizes must be
// above 0, since either can be the divisor.
glm::mat4 GLRenderFramebuffer::projectionFor(int width, int height)
{
    const float w = float(width), h = float(height);
    float right = 1.f, top = 1.f;
    if (width >= height)
        right = w / h;
    else
        top = h / w;
    // Orthographic (-right, right, -top, top) with near and far left out.
    glm::mat4 m(1.0f);
    m[0][0] = 1.f / right;
    m[1][1] = 1.f / top;
    m[2][2] = -1.f;
    return m;
}

void GLRenderFramebuffer::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    if (m_initialized)
        return;
    // Stored before the guard because freeGL and setSize later use the same pair to make the
    // context current.
    m_context = context;
    m_surface = surface;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kWhere);
    if (!guard.ok())
        return;
    updateProjection();
    createObjects(guard.functions());
    // Must come before prepareFirstScratch, which returns 0 without making anything while the
    // target is not initialised.
    m_initialized = true;
    if (m_firstScratchAtInitialize)
        prepareFirstScratch(guard.functions());
}

void GLRenderFramebuffer::createObjects(QOpenGLFunctions_3_3_Core* f)
{
    // With no image attached the frame buffer is incomplete and cannot be drawn to until
    // prepareFirstScratch gives it a colour texture.
    createFramebuffer(f, m_framebuffer, 0, 0, false);
    updateAccount();
}

GLuint GLRenderFramebuffer::prepareFirstScratch(QOpenGLFunctions_3_3_Core* f)
{
    // One return serves both cases: before initialisation the name is still 0, afterwards it is
    // the texture already in the slot.
    if (!m_initialized || m_textureA != 0)
        return m_textureA;
    createTexture(m_textureA, colourDescription(m_width, m_height, false), f);
    GLint draw = 0;
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_textureA, 0);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    updateAccount();
    return m_textureA;
}

namespace {

// A texture attached to a frame buffer that is not bound lives on after its
// deletion: the colour attachment goes first.
void detachColour(QOpenGLFunctions_3_3_Core* f, GLuint framebuffer)
{
    // Only the draw binding is saved, since only that binding is changed; a frame buffer bound for
    // reading stays bound.
    GLint draw = 0;
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
}

} // namespace

void GLRenderFramebuffer::releaseScratch(QOpenGLFunctions_3_3_Core* f)
{
    // Before initialisation m_framebuffer is 0, which would bind the default frame buffer, and
    // that one takes no texture attachments.
    if (!m_initialized)
        return;
    detachColour(f, m_framebuffer);
    // Either slot may be empty: glDeleteTextures ignores a name of 0. The names are those the
    // slots hold now, which after swapTexture may have begun as main textures.
    const GLuint scratch[2] = {m_textureA, m_textureB};
    f->glDeleteTextures(2, scratch);
    m_textureA = m_textureB = 0;
    updateAccount();
}

void GLRenderFramebuffer::releaseFirstScratch(QOpenGLFunctions_3_3_Core* f)
{
    if (!m_initialized || m_textureA == 0)
        return;
    // The second scratch texture, if there is one, stays in its slot.
    detachColour(f, m_framebuffer);
    f->glDeleteTextures(1, &m_textureA);
    m_textureA = 0;
    updateAccount();
}

GLuint GLRenderFramebuffer::prepareSecondScratch(QOpenGLFunctions_3_3_Core* f)
{
    if (!m_initialized || m_textureB != 0)
        return m_textureB;
    // Unlike the first scratch texture, this one is not attached to the plain frame buffer.
    createTexture(m_textureB, colourDescription(m_width, m_height, false), f);
    updateAccount();
    return m_textureB;
}

namespace {

// Attaches a depth-stencil buffer to a frame buffer, the frame buffers bound
// for drawing and reading left as they were.
void attachDepthStencil(QOpenGLFunctions_3_3_Core* f, GLuint framebuffer, GLuint renderbuffer)
{
    GLint draw = 0, read = 0;
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    // GL_FRAMEBUFFER sets the draw and the read binding together, which is why both were queried
    // and are restored one by one.
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
}

} // namespace

GLuint GLRenderFramebuffer::prepareDepthStencil(QOpenGLFunctions_3_3_Core* f)
{
    if (!m_initialized || m_renderbuffer != 0)
        return m_renderbuffer;
    createRenderbuffer(m_renderbuffer, m_width, m_height, f, false);
    attachDepthStencil(f, m_framebuffer, m_renderbuffer);
    updateAccount();
    return m_renderbuffer;
}

GLuint GLRenderFramebuffer::prepareMultisampled(QOpenGLFunctions_3_3_Core* f)
{
    if (!m_initialized || m_multisampleFramebuffer != 0)
        return m_multisampleFramebuffer;
    createTexture(m_multisampleTexture, colourDescription(m_width, m_height, true), f);
    createFramebuffer(f, m_multisampleFramebuffer, m_multisampleTexture, 0, true);
    // Kept for updateAccount, which needs it for the size and the wording, so it must be set
    // before that call.
    m_samples = multisampleCount(f);
    m_multisampleWrittenKnown = false;
    updateAccount();
    return m_multisampleFramebuffer;
}

GLuint GLRenderFramebuffer::prepareMultisampledDepthStencil(QOpenGLFunctions_3_3_Core* f)
{
    // No test of m_initialized is needed: a multisampled frame buffer exists only on an
    // initialised target, and freeGL sets its name back to 0.
    if (m_multisampleFramebuffer == 0 || m_multisampleRenderbuffer != 0)
        return m_multisampleRenderbuffer;
    createRenderbuffer(m_multisampleRenderbuffer, m_width, m_height, f, true);
    attachDepthStencil(f, m_multisampleFramebuffer, m_multisampleRenderbuffer);
    // The new buffer's contents are undefined, so an area recorded earlier no longer describes
    // them.
    m_multisampleWrittenKnown = false;
    updateAccount();
    return m_multisampleRenderbuffer;
}

void GLRenderFramebuffer::releaseDepthStencil(QOpenGLFunctions_3_3_Core* f)
{
    if (m_renderbuffer == 0)
        return;
    GLint draw = 0, read = 0;
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    f->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // Detached before the deletion because GL drops a deleted render buffer only from the frame
    // buffers bound at that moment; attached elsewhere, its storage would live on.
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    f->glDeleteRenderbuffers(1, &m_renderbuffer);
    m_renderbuffer = 0;
    updateAccount();
}

void GLRenderFramebuffer::releaseMultisampled(QOpenGLFunctions_3_3_Core* f)
{
    if (m_multisampleFramebuffer == 0)
        return;
    // A bound frame buffer that is deleted reverts to the default one.
    f->glDeleteFramebuffers(1, &m_multisampleFramebuffer);
    f->glDeleteTextures(1, &m_multisampleTexture);
    if (m_multisampleRenderbuffer != 0)
        f->glDeleteRenderbuffers(1, &m_multisampleRenderbuffer);
    m_multisampleFramebuffer = m_multisampleTexture = m_multisampleRenderbuffer = 0;
    m_samples = 0;
    m_multisampleWrittenKnown = false;
    updateAccount();
}

bool GLRenderFramebuffer::multisampleWrittenArea(int area[4]) const
{
    // On false, area is left untouched, so the caller must test the result before reading it. The
    // second test covers an area set while no multisampled frame buffer exists.
    if (!m_multisampleWrittenKnown || m_multisampleFramebuffer == 0)
        return false;
    std::copy(m_multisampleWritten, m_multisampleWritten + 4, area);
    return true;
}

void GLRenderFramebuffer::setMultisampleWrittenArea(const int area[4])
{
    std::copy(area, area + 4, m_multisampleWritten);
    m_multisampleWrittenKnown = true;
}

void GLRenderFramebuffer::updateAccount()
{
    // The scratch colour images made so far, the depth-stencil one once it
    // is made, then the multisampled colour image and its depth-stencil
    // image once they are; a target that holds none says so.
    const int colours = (m_textureA != 0 ? 1 : 0) + (m_textureB != 0 ? 1 : 0);
    const bool depthStencil = m_renderbuffer != 0;
    const bool multisampled = m_multisampleFramebuffer != 0;
    if (colours == 0 && !depthStencil && !multisampled) {
        m_account.set(m_width, m_height, 0, QStringLiteral("no image"));
        return;
    }
    // The plain depth-stencil buffer is counted as large as one colour image: two scratch textures
    // and a depth-stencil buffer make three times imageBytes.
    std::int64_t bytes = (colours + (depthStencil ? 1 : 0)) * imageBytes(m_width, m_height);
    QStringList parts;
    if (colours > 0)
        parts << (colours == 1 ? QStringLiteral("1 colour texture") : QStringLiteral("%1 colour textures").arg(colours));
    if (depthStencil)
        parts << QStringLiteral("a depth-stencil buffer");
    if (multisampled && m_multisampleRenderbuffer != 0) {
        // Colour and depth-stencil count alike here too, hence the factor of 2.
        bytes += 2 * imageBytes(m_width, m_height, m_samples);
        parts << QStringLiteral("a %1-sample colour texture and depth-stencil buffer").arg(m_samples);
    } else if (multisampled) {
        bytes += imageBytes(m_width, m_height, m_samples);
        parts << QStringLiteral("a %1-sample colour texture").arg(m_samples);
    }
    // "a, b and c": the parts in the order they are made.
    QString holds = parts.takeLast();
    if (!parts.isEmpty())
        holds = parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + holds;
    m_account.set(m_width, m_height, bytes, holds);
}

// Can be called repeatedly: the second call finds m_initialized false and returns. Names are set
// back to 0 after deletion, since the prepare methods take 0 to mean that they must create. The
// context, the size and the list of render textures are kept.
void GLRenderFramebuffer::freeGL()
{
    if (!m_initialized)
        return;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kWhere);
    if (!guard.ok())
        return;
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    const GLuint scratch[2] = {m_textureA, m_textureB};
    f->glDeleteTextures(2, scratch);
    f->glDeleteFramebuffers(1, &m_framebuffer);
    if (m_renderbuffer != 0)
        f->glDeleteRenderbuffers(1, &m_renderbuffer);
    // The frame buffer's name stands for the whole multisampled set, as its texture is made with
    // it and its depth-stencil buffer only after it. The latter may still be 0, which GL ignores.
    if (m_multisampleFramebuffer != 0) {
        f->glDeleteTextures(1, &m_multisampleTexture);
        f->glDeleteFramebuffers(1, &m_multisampleFramebuffer);
        f->glDeleteRenderbuffers(1, &m_multisampleRenderbuffer);
    }
    m_textureA = m_textureB = m_multisampleTexture = 0;
    m_framebuffer = m_multisampleFramebuffer = 0;
    m_renderbuffer = m_multisampleRenderbuffer = 0;
    m_samples = 0;
    m_multisampleWrittenKnown = false;
    m_account.clear();
    m_initialized = false;
}

void GLRenderFramebuffer::setSize(int width, int height)
{
    // The same size again keeps the buffers: reallocating them (multisampled
    // ones above all) is most of what the first show of the window costs.
    if (m_initialized && width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    // Before initialisation only the size is recorded; initializeGL then computes the projection
    // and creates the images from it.
    if (!m_initialized)
        return;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kWhere);
    if (!guard.ok())
        return;
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    // The order matters: every render texture is locked before any object is freed, reinitialised
    // once the target has its new size, and unlocked only when all of them have been rebuilt.
    // Separate loops keep these stages apart.
    for (GLRenderTexture* t : m_renderTextures)
        t->lock(f, false);
    QOpenGLContext* context = m_context;
    QSurface* surface = m_surface;
    freeGL();
    initializeGL(context, surface);
    for (GLRenderTexture* t : m_renderTextures)
        t->reinitializeGL();
    for (GLRenderTexture* t : m_renderTextures)
        t->unlock(f, true);
}

void GLRenderFramebuffer::updateProjection()
{
    // Pure arithmetic and scene notification: no GL call, so no context switch.
    m_projection = projectionFor(m_width, m_height);
    for (GLRenderTexture* t : m_renderTextures)
        t->notifyProjectionChanged();
}

void GLRenderFramebuffer::attachRenderTexture(GLRenderTexture* texture)
{
    // The pointer is neither owned nor checked for duplicates. A texture must be detached before
    // it is destroyed, as setSize and updateProjection call into each entry.
    m_renderTextures.push_back(texture);
}

void GLRenderFramebuffer::detachRenderTexture(GLRenderTexture* texture)
{
    // Removes the first match only; a texture that is not in the list is ignored.
    const auto it = std::find(m_renderTextures.begin(), m_renderTextures.end(), texture);
    if (it != m_renderTextures.end())
        m_renderTextures.erase(it);
}

void GLRenderFramebuffer::swapTexture(GLuint texture, GLuint& mainTexture)
{
    // A scratch slot not made yet holds no texture.
    if (texture == 0)
        return;
    // Names change hands, no pixels are copied. With 7 in the first slot and a main texture of 5,
    // swapTexture(7, main) leaves 5 in the slot and 7 in main. The slot then owns 5 and deletes it
    // on release.
    if (m_textureA == texture)
        m_textureA = mainTexture;
    else if (m_textureB == texture)
        m_textureB = mainTexture;
    else
        return;
    // Written last, because mainTexture is a reference and its old value must reach the slot
    // first.
    mainTexture = texture;
}

} // namespace OV2
