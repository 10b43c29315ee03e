#include "src/core/scenemanager.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glrendertexture.h"
#include "src/core/gltransition.h"
#include "src/core/scene.h"
#include "src/core/shadereffectstack.h"

namespace OV2 {

SceneManager::SceneManager()
    // The first scratch texture is made by the first frame that draws
    // something, or the first clear of the outputs.
    : m_outputTarget(std::make_unique<GLRenderFramebuffer>(1920, 1080, GLRenderFramebuffer::Creation::OnFirstUse)),
      // The picture is made by the first frame that draws something; until
      // then frames that draw nothing hand out a transparent one-pixel
      // stand-in.
      m_renderTexture1(std::make_unique<GLRenderTexture>(m_outputTarget.get(), LockRank::RenderTexture,
                                                         GLRenderTexture::Creation::OnFirstUse)),
      // The second picture is the image a transition leaves, drawn only
      // while one runs.
      m_renderTexture2(std::make_unique<GLRenderTexture>(m_outputTarget.get(), LockRank::SecondRenderTexture,
                                                         GLRenderTexture::Creation::OnFirstUse)),
      m_masterEffects(std::make_unique<ShaderEffectStack>())
{
    connect(m_masterEffects.get(), &ShaderEffectStack::shaderEffectsListChanged, this,
            &SceneManager::masterShaderEffectsListChanged);
}

SceneManager::~SceneManager()
{
    freeGL();
    // The scenes' effect stacks take the shader-effect manager's lock while
    // they go, which is always taken before this one: delete them outside it.
    decltype(m_scenes) scenes;
    {
        ThreadAwareLocker guard(m_mutex);
        scenes.swap(m_scenes);
        m_index.clear();
    }
    for (Scene* s : scenes)
        delete s;
    m_masterEffects.reset();
    m_renderTexture2.reset();
    m_renderTexture1.reset();
    m_outputTarget.reset();
}

void SceneManager::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    if (m_initialized)
        return;
    m_context = context;
    m_surface = surface;
    m_outputTarget->initializeGL(context, surface);
    m_renderTexture1->initializeGL(context, surface);
    m_renderTexture2->initializeGL(context, surface);
    m_masterEffects->initializeGL(context, surface);
    for (Scene* s : m_scenes)
        s->initializeGL(context, surface);
    m_initialized = true;
}

void SceneManager::freeGL()
{
    if (!m_initialized)
        return;
    for (Scene* s : m_scenes)
        s->freeGL();
    m_outputTarget->freeGL();
    m_renderTexture1->releaseGL();
    m_renderTexture2->releaseGL();
    m_masterEffects->freeGL();
    m_initialized = false;
}

void SceneManager::setRenderingResolution(int width, int height)
{
    m_masterEffects->resize(width, height);
    m_outputTarget->setSize(width, height);
}

SceneID SceneManager::addScene(SceneID requested)
{
    // GL work happens before the lock is taken.
    auto* s = new Scene(m_renderTexture1.get(), m_renderTexture2.get());
    if (m_initialized)
        s->initializeGL(m_context, m_surface);
    ThreadAwareLocker guard(m_mutex);
    SceneID id = requested;
    if (id.isNull())
        id = m_scenes.add(s);
    else
        m_scenes.insert(id, s);
    s->setId(id);
    s->setIndex(&m_index);
    m_index.addScene(id, s);
    return id;
}

void SceneManager::removeScene(SceneID id)
{
    Scene* removed = nullptr;
    {
        ThreadAwareLocker guard(m_mutex);
        removed = m_scenes.at(id);
        for (Scene* s : m_scenes) {
            const bool beginOfTransition = s->transition() && s->transition()->beginSceneField() == removed;
            if (beginOfTransition || s->transitionBeginScene() == removed)
                s->clearTransitionBeginScene();
        }
        m_scenes.remove(id);
        m_index.removeScene(id);
    }
    // As in the destructor: the scene's effect stacks take the shader-effect
    // manager's lock, which ranks before this one. Out of the tree, no other
    // thread finds the scene; only the render thread, this one, draws it.
    delete removed;
}

Scene* SceneManager::scene(SceneID id)
{
    ThreadAwareLocker guard(m_mutex);
    return m_scenes.at(id);
}

const Scene* SceneManager::scene(SceneID id) const
{
    ThreadAwareLocker guard(m_mutex);
    return m_scenes.at(id);
}

bool SceneManager::hasScene(SceneID id) const
{
    ThreadAwareLocker guard(m_mutex);
    return m_scenes.contains(id);
}

std::vector<SceneID> SceneManager::sceneIds() const
{
    ThreadAwareLocker guard(m_mutex);
    return m_scenes.ids();
}

void SceneManager::resetTime()
{
    ThreadAwareLocker guard(m_mutex);
    for (Scene* s : m_scenes)
        s->resetTime();
}

void SceneManager::setTransitionBeginScene(SceneID id, SceneID beginScene)
{
    ThreadAwareLocker guard(m_mutex);
    Scene* begin = (!beginScene.isNull() && m_scenes.contains(beginScene)) ? m_scenes.at(beginScene) : nullptr;
    m_scenes.at(id)->setTransitionBeginScene(begin);
}

void SceneManager::startTransition(SceneID id)
{
    ThreadAwareLocker guard(m_mutex);
    m_scenes.at(id)->startTransition();
}

GLRenderTexture* SceneManager::beginSceneTextureRead(QOpenGLFunctions_3_3_Core* f, SceneID id, bool* busy)
{
    if (busy)
        *busy = false;
    ThreadAwareLocker guard(m_mutex, std::try_to_lock);
    bool refused = !guard.holds();
    GLRenderTexture* texture = nullptr;
    if (!refused && m_scenes.contains(id)) {
        texture = m_scenes.at(id)->mainRenderTexture();
        if (texture && !texture->tryLockForRead(f)) {
            texture = nullptr;
            refused = true;
        }
    }
    if (busy)
        *busy = refused;
    return texture;
}

void SceneManager::addMasterShaderEffect(GLShaderEffectId id) { m_masterEffects->addShaderEffect(id); }
void SceneManager::removeMasterShaderEffect(GLShaderEffectId id) { m_masterEffects->removeShaderEffect(id); }
void SceneManager::moveMasterShaderEffect(unsigned from, unsigned to) { m_masterEffects->moveShaderEffect(from, to); }
unsigned SceneManager::masterShaderEffectIndex(GLShaderEffectId id) { return m_masterEffects->shaderEffectIndex(id); }
std::vector<GLShaderEffect*> SceneManager::masterShaderEffects() const
{
    return m_masterEffects->existingShaderEffects();
}

unsigned SceneManager::outputFramebuffer() const
{
    return m_renderTexture1->framebufferName();
}

unsigned SceneManager::outputTexture() const
{
    if (m_outputTarget->textureA() != 0 || !m_outputTarget->isInitialized())
        return m_outputTarget->textureA();
    GLContextGuard guard(m_outputTarget->context(), m_outputTarget->surface(), GLContextGuard::OnFailure::Fatal,
                         QStringLiteral("src/core/scenemanager"));
    return guard.ok() ? m_outputTarget->prepareFirstScratch(guard.functions()) : 0u;
}

std::size_t SceneManager::collectMasterShaderEffects(std::vector<GLShaderEffect*>& out) const
{
    return m_masterEffects->collectExistingShaderEffects(out);
}

} // namespace OV2
