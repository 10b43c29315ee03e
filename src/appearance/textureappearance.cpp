/*
 * Chooses the shaders and vertex backend for drawing an image, holds the image's texture name in a
 * client, and keeps the GL targets that looks with effects share. Those targets live in file-wide
 * variables with a user count, which set-up and release change for a look whose effect stack is
 * not empty, and adding or removing effects changes when an initialised look gains its first
 * effect or loses its last. The first look made hands the renderer a table of functions, through
 * which it reads texture names, effect stacks and the shared targets. Target creation and deletion
 * need a current context: set-up and release are given its functions, while the effect methods
 * make their own guard.
 */
#include "src/appearance/textureappearance.h"

#include "src/appearance/plaincolorappearance.h"
#include "src/appearance/textureappearancebackend.h"
#include "src/appearance/texturelookbatch.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/glrenderer.h"
#include "src/core/glshadereffect.h"
#include "src/core/base/ovcheck.h"
#include "src/core/shadereffectstack.h"
#include "src/core/texturecreation.h"

#include <QOpenGLFunctions_3_3_Core>

#include <mutex>

namespace OV2 {

namespace {

constexpr const char* kTextureAppearanceUnit = "src/appearance/textureappearance";
constexpr const char* imageClient = "processedImage";

// Shared by every texture look; touched on the render thread only.
GLuint s_postprocessTextures[2] = {0, 0};
GLuint s_postprocessFramebuffer = 0;
int s_postprocessUsers = 0;

} // namespace

TextureAppearance::TextureAppearance(bool projection)
    : TextureAppearance(projection ? Shading::Projection : Shading::Image)
{
}

// The stack is made here, before any GL set-up, so effects can be added to a look that is not
// initialised yet; initializeGLResources then counts them.
TextureAppearance::TextureAppearance(Shading shading) : m_shading(shading)
{
    initAppearanceResources();
    static std::once_flag once;
    // Later looks skip the install, so a table that someone else has put in since is not
    // overwritten by the next look made.
    std::call_once(once, [] { installRendererTable(); });
    m_stack = new ShaderEffectStack();
    m_stack->setParent(this);
    m_stack->resize(ProcessingSize, ProcessingSize);
    connect(m_stack, &ShaderEffectStack::shaderEffectsListChanged, this,
            &TextureAppearance::shaderEffectsListChanged);
}

TextureAppearance::~TextureAppearance()
{
    // The release hook must run while this is still a texture look.
    freeGL();
    // Disconnecting first keeps the stack's deletion from signalling a look that is half
    // destroyed. Deleting the stack here also takes it out of the look's children, so QObject does
    // not delete it again.
    disconnect(m_stack, nullptr, this, nullptr);
    delete m_stack;
    m_stack = nullptr;
}

// Only isTexture checks the type. The other entries that take a look cast it statically, so a
// caller must have had true from isTexture for the same look before using them.
void TextureAppearance::installRendererTable()
{
    GLRenderer::TextureLooks looks;
    looks.isTexture = [](const SceneLook* a) { return dynamic_cast<const TextureAppearance*>(a) != nullptr; };
    looks.texture = [](const SceneLook* a) {
        return static_cast<GLRenderer::GLName>(static_cast<const TextureAppearance*>(a)->texture());
    };
    looks.setTexture = [](SceneLook* a, GLRenderer::GLName name) {
        static_cast<TextureAppearance*>(a)->setTexture(name);
    };
    looks.effects = [](const SceneLook* a) { return static_cast<const TextureAppearance*>(a)->shaderEffectStack(); };
    // The names are read at each call, not when the table is installed, because the targets may be
    // freed and made again under other names.
    looks.processingTargets = [](GLRenderer::GLName& framebuffer, GLRenderer::GLName& first,
                                 GLRenderer::GLName& second) {
        framebuffer = s_postprocessFramebuffer;
        first = s_postprocessTextures[0];
        second = s_postprocessTextures[1];
    };
    GLRenderer::setTextureLooks(looks);
    TextureLookBatch::install();
}

int TextureAppearance::typeId() const
{
    return GLAppearanceBackend::Texture;
}

// The geometry must match too, since a backend's vertex data is built from one shape and would
// draw that shape for this look.
bool TextureAppearance::isCompatibleBackend(const GLAppearanceBackend* backend) const
{
    return dynamic_cast<const TextureAppearanceBackend*>(backend) && backend->geometry() == geometry();
}

std::string TextureAppearance::descriptorPath() const
{
    return isProjection() ? ":/shaders/appearances/core/projection.xml" : ":/shaders/appearances/core/texture.xml";
}

// A test card counts as a projection here and in descriptorPath, so it shares the projection's
// descriptor and vertex shader; only its fragment shader differs.
QString TextureAppearance::vertexShaderPath() const
{
    return isProjection() ? QStringLiteral(":/shaders/appearances/core/projection.vert")
                          : QStringLiteral(":/shaders/appearances/core/texture.vert");
}

QString TextureAppearance::fragmentShaderPath() const
{
    switch (m_shading) {
    case Shading::Projection: return QStringLiteral(":/shaders/appearances/core/projection.frag");
    case Shading::TestCard: return QStringLiteral(":/shaders/appearances/core/testcard.frag");
    case Shading::Image: break;
    }
    return QStringLiteral(":/shaders/appearances/core/texture.frag");
}

std::unique_ptr<GLAppearanceBackend> TextureAppearance::createBackend()
{
    return std::make_unique<TextureAppearanceBackend>(geometry());
}

// Without the client, as before set-up, this gives 0, which hasNoImage reads as no image.
// setTexture then drops the value silently.
unsigned TextureAppearance::texture() const
{
    const RessourceClientsCollection::Entry* e = clients().entry(imageClient);
    return e ? e->texture : 0u;
}

void TextureAppearance::setTexture(unsigned texture)
{
    if (RessourceClient* c = clients().client(imageClient))
        c->setValue(AnyValue(texture));
}

unsigned TextureAppearance::postprocessFramebuffer()
{
    return s_postprocessFramebuffer;
}

unsigned TextureAppearance::postprocessTexture(int index)
{
    return index == 0 || index == 1 ? s_postprocessTextures[index] : 0u;
}

int TextureAppearance::postprocessUsers()
{
    return s_postprocessUsers;
}

// One absent name is enough, so a partly made set counts as missing and is rebuilt whole.
bool TextureAppearance::postprocessResourcesMissing()
{
    return s_postprocessTextures[0] == 0 || s_postprocessTextures[1] == 0 || s_postprocessFramebuffer == 0;
}

void TextureAppearance::createPostprocessResources(QOpenGLFunctions_3_3_Core* f)
{
    // A set left half made (a texture the driver refused) is made anew.
    deletePostprocessResources(f);
    ov_assert(s_postprocessTextures[0] == 0, OV_CHECK_MSG("src/appearance/textureappearance", QStringLiteral("s_postprocessTextures[0] is null")));
    ov_assert(s_postprocessTextures[1] == 0, OV_CHECK_MSG("src/appearance/textureappearance", QStringLiteral("s_postprocessTextures[1] is null")));
    ov_assert(s_postprocessFramebuffer == 0, OV_CHECK_MSG("src/appearance/textureappearance", QStringLiteral("s_postprocessFramebuffer is null")));
    TextureDescription description;
    description.width = ProcessingSize;
    description.height = ProcessingSize;
    createTexture(s_postprocessTextures[0], description, f);
    createTexture(s_postprocessTextures[1], description, f);
    // The caller may be in the middle of drawing to another frame buffer, so its binding is read
    // here and put back at the end.
    GLint previous = 0;
    f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    f->glGenFramebuffers(1, &s_postprocessFramebuffer);
    f->glBindFramebuffer(GL_FRAMEBUFFER, s_postprocessFramebuffer);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s_postprocessTextures[0], 0);
    f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

// Each name is set to 0 after deletion, so postprocessResourcesMissing sees the loss and a second
// call deletes nothing.
void TextureAppearance::deletePostprocessResources(QOpenGLFunctions_3_3_Core* f)
{
    for (GLuint& texture : s_postprocessTextures) {
        if (texture)
            f->glDeleteTextures(1, &texture);
        texture = 0;
    }
    if (s_postprocessFramebuffer)
        f->glDeleteFramebuffers(1, &s_postprocessFramebuffer);
    s_postprocessFramebuffer = 0;
}

void TextureAppearance::initializeGLResources(QOpenGLFunctions_3_3_Core* f)
{
    if (!isProjection())
        m_batchProgram = TextureLookBatch::acquireProgram(f);
    if (!m_stack->isEmpty()) {
        // Counts looks, not effects: a look with three effects adds 1. With two such looks the
        // first makes the targets and the count reaches 2; releasing one leaves 1 and keeps them,
        // releasing the other frees them.
        ++s_postprocessUsers;
        if (postprocessResourcesMissing())
            createPostprocessResources(f);
    }
    m_stack->initializeGL(m_context, m_surface);
}

void TextureAppearance::releaseGLResources(QOpenGLFunctions_3_3_Core* f)
{
    m_batchProgram.reset();
    // Asks the same question as the set-up, so a look gives back only what it took. If its last
    // effect was removed earlier, removeShaderEffect has already lowered the count and the empty
    // stack skips this.
    if (!m_stack->isEmpty() && s_postprocessUsers > 0 && --s_postprocessUsers == 0)
        deletePostprocessResources(f);
    m_stack->freeGL();
}

void TextureAppearance::addShaderEffect(GLShaderEffectId id)
{
    // Before set-up the effect just joins the stack. Afterwards the look must be counted while the
    // stack is still empty, and the targets must exist before the effect is added.
    if (isInitialized()) {
        if (m_stack->isEmpty())
            ++s_postprocessUsers;
        if (postprocessResourcesMissing()) {
            GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kTextureAppearanceUnit, __LINE__);
            createPostprocessResources(guard.functions());
        }
    }
    m_stack->addShaderEffect(id);
}

void TextureAppearance::removeShaderEffect(GLShaderEffectId id)
{
    // Taken before the removal: an unknown identifier on an empty stack also leaves it empty, and
    // without this the count would fall for a look that never raised it.
    const bool hadEffects = !m_stack->isEmpty();
    m_stack->removeShaderEffect(id);
    if (!isInitialized() || !hadEffects || !m_stack->isEmpty() || s_postprocessUsers <= 0)
        return;
    // Reached only when this call took the last effect of an initialised look. The context is made
    // current only if no other look needs the targets.
    if (--s_postprocessUsers == 0) {
        GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kTextureAppearanceUnit, __LINE__);
        deletePostprocessResources(guard.functions());
    }
}

void TextureAppearance::moveShaderEffect(unsigned from, unsigned to)
{
    m_stack->moveShaderEffect(from, to);
}

unsigned TextureAppearance::shaderEffectPosition(GLShaderEffectId id)
{
    return m_stack->shaderEffectIndex(id);
}

bool TextureAppearance::hasShaderEffects() const
{
    return !m_stack->isEmpty();
}

// Unlike hasShaderEffects, this ignores switched-off effects. A look whose effects are all off
// still holds the shared targets but can join a batch.
bool TextureAppearance::hasActiveShaderEffects() const
{
    for (const GLShaderEffect* effect : m_stack->existingShaderEffects())
        if (effect->isActivated())
            return true;
    return false;
}

std::vector<GLShaderEffect*> TextureAppearance::shaderEffects() const
{
    return m_stack->existingShaderEffects();
}

} // namespace OV2
