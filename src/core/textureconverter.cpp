#include "src/core/textureconverter.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glrendertexture.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/base/anyvalue.h"
#include "src/core/base/glutils.h"
#include "src/core/base/ovcheck.h"

#include <glm/mat4x4.hpp>

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace OV2 {

namespace {
// Crash reports for a failed switch of context are filed under this tag.
const char* const kConverterUnit = "src/core/textureconverter";
constexpr int kGuardLine = 33;

// The compiled conversion effects, one per context, surface and flip. The
// converters own them; this table only finds a live one again.
struct EffectKey
{
    QOpenGLContext* context;
    QSurface* surface;
    bool flip;
    bool operator<(const EffectKey& o) const
    {
        return std::tie(context, surface, flip) < std::tie(o.context, o.surface, o.flip);
    }
};

std::mutex g_effectsMutex;
std::map<EffectKey, std::weak_ptr<GLShaderEffect>> g_effects;
std::set<QOpenGLContext*> g_watchedContexts;

// A context that goes takes its effects with it: a new context made at the
// same address must compile its own.
void forgetContext(QOpenGLContext* context)
{
    std::lock_guard<std::mutex> lock(g_effectsMutex);
    for (auto it = g_effects.begin(); it != g_effects.end();)
        it = it->first.context == context ? g_effects.erase(it) : std::next(it);
    g_watchedContexts.erase(context);
}

std::shared_ptr<GLShaderEffect> sharedEffect(QOpenGLContext* context, QSurface* surface, bool flip)
{
    const QString path = QString::fromLatin1(TextureConverter::ShaderPath);
    if (!context || !surface)
        return std::shared_ptr<GLShaderEffect>(GLShaderEffectManager::makeShaderEffect(path));
    std::lock_guard<std::mutex> lock(g_effectsMutex);
    for (auto it = g_effects.begin(); it != g_effects.end();)
        it = it->second.expired() ? g_effects.erase(it) : std::next(it);
    std::weak_ptr<GLShaderEffect>& slot = g_effects[{context, surface, flip}];
    if (std::shared_ptr<GLShaderEffect> effect = slot.lock())
        return effect;
    std::shared_ptr<GLShaderEffect> effect(GLShaderEffectManager::makeShaderEffect(path));
    effect->initializeGL(context, surface);
    effect->setVerticalFlip(flip);
    slot = effect;
    if (g_watchedContexts.insert(context).second)
        QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [context] { forgetContext(context); });
    return effect;
}
} // namespace

const char* const TextureConverter::ShaderPath = ":/shaders/postprocessing/core/textureformatconvertion.frag";

TextureConverter::TextureConverter(QOpenGLContext* context, QSurface* surface, bool verticalFlip)
    : m_context(context),
      m_surface(surface),
      m_verticalFlip(verticalFlip)
{
    acquireEffect();
}

TextureConverter::~TextureConverter()
{
    free();
}

void TextureConverter::acquireEffect()
{
    if (m_effect && (m_effect->isGLInitialised() || !m_context || !m_surface))
        return;
    m_effect = sharedEffect(m_context, m_surface, m_verticalFlip);
    m_lastInput = 0;
}

bool TextureConverter::isReady() const
{
    return m_effect && m_effect->isGLInitialised() && m_effect->isSuccessfullyCompiled() && m_effect->passesCreated();
}

void TextureConverter::setFormat(const ConversionFormat& format, QOpenGLFunctions_3_3_Core* f)
{
    if (format == m_format)
        return;
    m_format = format;
    m_effectiveDestination = format.destination;
    if (isPackedPixelFormat(m_effectiveDestination) || isPlanarPixelFormat(m_effectiveDestination)
        || !isValidPixelFormat(static_cast<int>(m_effectiveDestination))) {
        qWarning() << "Unsupported destination format. Fallback to RGBA.";
        m_effectiveDestination = PixelFormat::RGBA;
    }
    m_description.width = textureWidthFor(m_effectiveDestination, format.width);
    m_description.height = format.height;

    if (m_texture != 0) {
        f->glDeleteTextures(1, &m_texture);
        m_texture = 0;
    }
    GLRenderTexture::createTexture(m_texture, m_description, f);

    acquireEffect();

    if (m_framebuffer == 0) {
        GLRenderFramebuffer::createFramebuffer(f, m_framebuffer, m_texture, 0, false);
    } else {
        GLint previous = 0;
        f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
        f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    }
}

void TextureConverter::convert(GLuint inputTexture, QOpenGLFunctions_3_3_Core* f)
{
    convert(Planes{inputTexture, 0, 0}, f);
}

void TextureConverter::convert(const Planes& planes, QOpenGLFunctions_3_3_Core* f)
{
    m_lastInput = planes[0];
    if (!isReady() || m_texture == 0 || m_framebuffer == 0)
        return;
    // The effect is shared: this converter's input and layouts are set for
    // each draw.
    auto& clients = m_effect->clients();
    clients.setValue("processedImage", AnyValue(static_cast<unsigned>(planes[0])));
    clients.setValue("chromaImage", AnyValue(static_cast<unsigned>(planes[1])));
    clients.setValue("crImage", AnyValue(static_cast<unsigned>(planes[2])));
    clients.setValue("srcFormat", AnyValue(static_cast<int>(m_format.source)));
    clients.setValue("dstFormat", AnyValue(static_cast<int>(m_effectiveDestination)));
    if (isPlanarPixelFormat(m_format.source)) {
        // Rows of the affine map into the columns of a 4x4 matrix.
        const std::array<float, 12> rows = yuvToRgbRows(m_format.source, m_format.colour);
        glm::mat4 m(1.f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m[c][r] = rows[static_cast<std::size_t>(r * 4 + c)];
        clients.setValue("yuvMatrix", AnyValue(m));
    }

    const int width = m_description.width;
    const int height = m_description.height;
    f->glViewport(0, 0, width, height);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    f->glClear(GL_COLOR_BUFFER_BIT);
    m_effect->program()->bind();
    f->glDisable(GL_BLEND);
    m_effect->renderPasses(m_framebuffer, m_texture, width, height, f, false);
    f->glEnable(GL_BLEND);
    // The output is made without mip levels and sampled without them: building
    // a chain every frame would only cost (half the frame on a software
    // renderer). An output described with mipmaps gets them.
    if (m_description.mipmaps) {
        f->glBindTexture(GL_TEXTURE_2D, m_texture);
        f->glGenerateMipmap(GL_TEXTURE_2D);
    }
    f->glBindTexture(GL_TEXTURE_2D, 0);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

void TextureConverter::releaseObjects(QOpenGLFunctions_3_3_Core* f)
{
    if (m_texture != 0)
        f->glDeleteTextures(1, &m_texture);
    if (m_framebuffer != 0)
        f->glDeleteFramebuffers(1, &m_framebuffer);
    m_texture = 0;
    m_framebuffer = 0;
}

void TextureConverter::free()
{
    if (!m_context || !m_surface)
        return;
    // Nothing held: no need for the context (which may be gone by now).
    if (m_texture == 0 && m_framebuffer == 0 && !m_effect)
        return;
    {
        GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kConverterUnit, kGuardLine);
        if (QOpenGLFunctions_3_3_Core* f = guard.functions())
            releaseObjects(f);
        // The last converter of the effect releases its GL.
        m_effect.reset();
    }
    m_lastInput = 0;
    m_format = ConversionFormat();
    m_effectiveDestination = PixelFormat::RGBA;
    m_description.width = 0;
    m_description.height = 0;
}

} // namespace OV2
