/*
 * Holds process-wide OpenGL state in atomics (the fallback flag, the registered render context,
 * the build counter) next to the helpers that work on contexts and shader programs.
 * buildShaderProgram passes each stage to addStage and, once both compile, goes on to
 * linkShaderProgram; the first failure ends the chain. Function tables come from gl33Functions for
 * a context that exists already and from makeOffscreenContext for one it creates itself.
 * applicationShareContext reads the slot that the register and withdraw functions fill and clear.
 */
#include "src/core/base/glutils.h"

#include "src/core/base/ovcheck.h"

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionProfile>

#include <atomic>

namespace OV2 {

namespace {
// Only ever goes from false to true.
std::atomic<bool> g_gl33Fallback{false};
// The registered render context; null when none lives.
std::atomic<QOpenGLContext*> g_shareContext{nullptr};
} // namespace

QSurfaceFormat defaultSurfaceFormat()
{
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    if (g_gl33Fallback.load())
        format.setVersion(3, 3);
    else
        format.setVersion(4, 6);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapBehavior(QSurfaceFormat::SingleBuffer);
    format.setSwapInterval(0);
    return format;
}

void setDefaultSurfaceFormatGL33()
{
    // The flag goes first because defaultSurfaceFormat() reads it: in the other order Qt would be
    // handed the 4.6 format.
    g_gl33Fallback.store(true);
    QSurfaceFormat::setDefaultFormat(defaultSurfaceFormat());
}

bool isGL33Fallback()
{
    return g_gl33Fallback.load();
}

QString glErrorName(unsigned code)
{
    switch (code) {
    case 0x0000: return QStringLiteral("GL_NO_ERROR");
    case 0x0500: return QStringLiteral("GL_INVALID_ENUM");
    case 0x0501: return QStringLiteral("GL_INVALID_VALUE");
    case 0x0502: return QStringLiteral("GL_INVALID_OPERATION");
    case 0x0503: return QStringLiteral("GL_STACK_OVERFLOW");
    case 0x0504: return QStringLiteral("GL_STACK_UNDERFLOW");
    case 0x0505: return QStringLiteral("GL_OUT_OF_MEMORY");
    case 0x0506: return QStringLiteral("GL_INVALID_FRAMEBUFFER_OPERATION");
    default: return QStringLiteral("WRONG_GL_ENUM_CODE");
    }
}

bool linkShaderProgram(QOpenGLShaderProgram* program, QOpenGLFunctions_3_3_Core* gl)
{
    if (!program || !gl)
        return false;
    // A bounded drain: a lost context can report errors forever.
    for (int i = 0; i < 64 && gl->glGetError() != 0; ++i) {
    }
    const bool linked = program->link();
    // If 64 reads were not enough to empty the queue, a leftover error turns up here and the
    // program counts as not linked, even when link() succeeded.
    const unsigned error = gl->glGetError();
    return linked && error == 0;
}

namespace {

bool addStage(QOpenGLShaderProgram* program, QOpenGLShader::ShaderType type, ShaderInput input,
              const QString& text, const char* unit)
{
    // Names the stage in the compile message: a path is shown as it is, GLSL text only as a
    // placeholder.
    const QString where = input == ShaderInput::File ? text : QStringLiteral("<source>");
    QByteArray code;
    if (input == ShaderInput::File) {
        QFile file(text);
        if (!ov_verify(file.open(QIODevice::ReadOnly),
                       QString::fromLatin1(unit) + QStringLiteral(" File cannot be read: ") + text))
            return false;
        code = file.readAll();
    } else {
        code = text.toUtf8();
    }
    const bool compiled = program->addShaderFromSourceCode(type, code);
    return ov_verify(compiled, QString::fromLatin1(unit) + QStringLiteral(" Shader does not compile: ") + where
                                   + QStringLiteral("\n") + program->log());
}

} // namespace

namespace {
std::atomic<std::size_t> g_programBuilds{0};
} // namespace

std::size_t shaderProgramBuilds()
{
    return g_programBuilds.load();
}

bool buildShaderProgram(QOpenGLShaderProgram* program, ShaderInput input, const QString& vertex,
                        const QString& fragment, QOpenGLFunctions_3_3_Core* gl, const char* unit)
{
    // Counted ahead of the checks, so a request that fails is counted as well.
    ++g_programBuilds;
    if (!ov_verify(program && gl, QString::fromLatin1(unit) + QStringLiteral(" No program or no GL functions")))
        return false;
    // The fragment stage is neither read nor compiled once the vertex stage has failed.
    if (!addStage(program, QOpenGLShader::Vertex, input, vertex, unit)
        || !addStage(program, QOpenGLShader::Fragment, input, fragment, unit))
        return false;
    const QString names = input == ShaderInput::File ? vertex + QStringLiteral(", ") + fragment
                                                     : QStringLiteral("<source>");
    return ov_verify(linkShaderProgram(program, gl), QString::fromLatin1(unit)
                                                         + QStringLiteral(" Shader program does not link: ") + names
                                                         + QStringLiteral("\n") + program->log());
}

QOpenGLFunctions_3_3_Core* gl33Functions(QOpenGLContext* context)
{
    if (!context)
        return nullptr;
    QOpenGLVersionProfile profile;
    profile.setVersion(3, 3);
    profile.setProfile(QSurfaceFormat::CoreProfile);
    // The cast rests on the profile set above: for 3.3 core, Qt hands back an object of this class
    // or null.
    auto* functions = static_cast<QOpenGLFunctions_3_3_Core*>(context->versionFunctions(profile));
    // Resolving the entry points needs the context current; a table resolved
    // once stays valid for the context's life.
    if (functions && QOpenGLContext::currentContext() == context)
        functions->initializeOpenGLFunctions();
    // With another context current the table is returned without being resolved here, so a caller
    // makes the context current before its first use, as GLContextGuard does.
    return functions;
}

QOpenGLFunctions_3_3_Core* makeOffscreenContext(QOpenGLContext& context, QOffscreenSurface& surface,
                                                bool depthStencil)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    if (depthStencil) {
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
    }
    // The surface must exist before makeCurrent below can use it, and it gets the context's format
    // so that the two are compatible.
    surface.setFormat(format);
    surface.create();
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface))
        return nullptr;
    auto* f = context.versionFunctions<QOpenGLFunctions_3_3_Core>();
    return f && f->initializeOpenGLFunctions() ? f : nullptr;
}

QOpenGLContext* applicationShareContext()
{
    // The acquire pairs with the release half of the exchange that registers: a thread that sees
    // the pointer also sees the context as it was set up before registration.
    if (QOpenGLContext* registered = g_shareContext.load(std::memory_order_acquire))
        return registered;
    return QOpenGLContext::globalShareContext();
}

void registerApplicationShareContext(QOpenGLContext* context)
{
    QOpenGLContext* none = nullptr;
    // Stores only while the slot is null. With A registered, registering B changes nothing, and B
    // does not move up by itself when A withdraws; it would have to register again.
    g_shareContext.compare_exchange_strong(none, context, std::memory_order_acq_rel);
}

void withdrawApplicationShareContext(QOpenGLContext* context)
{
    QOpenGLContext* expected = context;
    // Clears the slot only if it still holds this very context, so a render side that lost the
    // race to register cannot remove the winner's entry. A failed exchange overwrites its first
    // argument, hence the local copy.
    g_shareContext.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

} // namespace OV2
