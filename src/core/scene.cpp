/*
 * Carries edits of one sequence's GL content to the render group or effect stack concerned, and
 * keeps the optional index in step with them. Groups are reached by identifier. GL state is made
 * in initializeGL and dropped in freeGL: what was added earlier waits for initializeGL, while a
 * group added in between is initialised at once from the stored context and surface. Size and
 * projection are not cached here but read from the main render texture each time, so
 * onProjectionChanged has to push new values down. The index should be set before groups are
 * added, because nothing added earlier is reported to it.
 */
#include "src/core/scene.h"
#include "src/core/sceneindex.h"

#include "src/core/clippingdefaults.h"
#include "src/core/scenelook.h"
#include "src/core/glrendertexture.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/gltransition.h"
#include "src/core/rendergroup.h"
#include "src/core/sceneglobject.h"
#include "src/core/shadereffectstack.h"

#include <algorithm>
#include <vector>

namespace OV2 {

namespace {

// The frame buffer tells its render textures' scenes of a new projection.
void sceneProjectionChanged(Scene* scene, int, int, const glm::mat4&)
{
    // The size and matrix passed in are ignored: the scene reads both back from its main texture,
    // which therefore has to hold the new values by the time it calls this handler.
    scene->onProjectionChanged();
}

} // namespace

// Registers the scene with the main texture only, so only that one reports projection changes; the
// second is just kept for its texture name. Either pointer may be null. Neither texture is owned,
// and the main one has to outlive the scene, since the destructor calls it.
Scene::Scene(GLRenderTexture* mainRenderTexture, GLRenderTexture* secondRenderTexture)
    : m_mainRenderTexture(mainRenderTexture),
      m_secondRenderTexture(secondRenderTexture),
      m_effects(std::make_unique<ShaderEffectStack>())
{
    const ClippingDefaults clipping = clippingDefaults();
    m_shadersClipped = clipping.sceneShaders;
    m_transitionClipped = clipping.sceneTransition;
    connect(m_effects.get(), &ShaderEffectStack::shaderEffectsListChanged, this, &Scene::shaderEffectsListChanged);
    // The handler belongs to the class, not to one texture, so every scene installs the same
    // function again. It is in place before addScene, so that a change right after registration
    // already finds it.
    GLRenderTexture::setProjectionChangedHandler(&sceneProjectionChanged);
    if (m_mainRenderTexture)
        m_mainRenderTexture->addScene(this);
}

// The order matters: the signal connection goes first, so that taking the effects down is not
// announced by a half-destroyed scene; GL state is freed while the groups still exist; and the
// texture forgets the scene before its groups are deleted, so no projection change can reach them
// afterwards.
Scene::~Scene()
{
    disconnect(m_effects.get(), nullptr, this, nullptr);
    freeGL();
    if (m_mainRenderTexture)
        m_mainRenderTexture->removeScene(this);
    // The list holds plain pointers, so the groups are owned and deleted here.
    for (RenderGroup* group : m_renderGroups)
        delete group;
    m_effects.reset();
    m_transition.reset();
}

int Scene::width() const
{
    // Without a main texture the size falls back to 1920 x 1080, here and in height(), so callers
    // never have to handle an empty size for that case.
    return m_mainRenderTexture ? m_mainRenderTexture->width() : 1920;
}

int Scene::height() const
{
    return m_mainRenderTexture ? m_mainRenderTexture->height() : 1080;
}

glm::mat4 Scene::projection() const
{
    // Two cases end in the identity matrix: no main texture, and a texture that has no projection
    // yet and returns null.
    const glm::mat4* p = m_mainRenderTexture ? m_mainRenderTexture->projection() : nullptr;
    return p ? *p : glm::mat4(1.0f);
}

unsigned Scene::mainRenderTextureName() const
{
    return m_mainRenderTexture ? m_mainRenderTexture->mainTexture() : 0u;
}

unsigned Scene::secondRenderTextureName() const
{
    return m_secondRenderTexture ? m_secondRenderTexture->mainTexture() : 0u;
}

void Scene::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    // A second call does nothing, even with another context or surface; freeGL has to run first
    // for new ones to be taken over.
    if (m_initialized)
        return;
    // Kept for groups added later, which addRenderGroup initialises without being handed a
    // context.
    m_context = context;
    m_surface = surface;
    const glm::mat4 p = projection();
    for (RenderGroup* group : m_renderGroups) {
        group->initializeGL(context, surface);
        group->resize(width(), height(), p);
    }
    m_effects->initializeGL(context, surface);
    m_effects->resize(width(), height());
    m_initialized = true;
}

void Scene::freeGL()
{
    if (!m_initialized)
        return;
    for (RenderGroup* group : m_renderGroups)
        group->freeGL();
    m_effects->freeGL();
    m_initialized = false;
}

void Scene::onProjectionChanged()
{
    // Nothing is lost by returning early: initializeGL reads the size and projection itself when
    // it runs.
    if (!m_initialized)
        return;
    const glm::mat4 p = projection();
    for (RenderGroup* group : m_renderGroups)
        group->resize(width(), height(), p);
    m_effects->resize(width(), height());
}

// A null `requested` lets the list choose the identifier; otherwise the group is stored under the
// given one, which is also what gets returned. The list takes ownership, and removeRenderGroup or
// the destructor deletes the group.
RenderGroupID Scene::addRenderGroup(RenderGroupID requested)
{
    auto* group = new RenderGroup();
    RenderGroupID id = requested;
    if (id.isNull())
        id = m_renderGroups.add(group);
    else
        m_renderGroups.insert(id, group);
    if (m_initialized) {
        group->initializeGL(m_context, m_surface);
        group->resize(width(), height(), projection());
    }
    // Reported only once the group is in the list. Together with removal, which tells the index
    // first, this means that an identifier added or removed here is never in the index without its
    // group.
    if (m_index)
        m_index->addGroup(m_id, id);
    return id;
}

RenderGroupID Scene::reserveRenderGroupId()
{
    // Reading the counter and reserving its value are two steps. An addition between them could
    // take the same identifier, which is why the lock has to span both.
    const RenderGroupID id = m_renderGroups.counter();
    m_renderGroups.reserve(id);
    return id;
}

bool Scene::reserveRenderGroupId(RenderGroupID id)
{
    return m_renderGroups.reserve(id);
}

void Scene::removeRenderGroup(RenderGroupID id)
{
    // The index is told first, so that it no longer names the group when the group is deleted.
    if (m_index)
        m_index->removeGroup(m_id, id);
    delete m_renderGroups.remove(id);
}

void Scene::setRenderGroupOrder(RenderGroupID id, int order)
{
    setRenderGroupOrders({{id, order}});
}

void Scene::setRenderGroupOrders(const std::vector<std::pair<RenderGroupID, int>>& orders)
{
    bool changed = false;
    for (const std::pair<RenderGroupID, int>& o : orders) {
        RenderGroup* group = m_renderGroups.at(o.first);
        // Compared before setOrder, which would otherwise make the two values equal. With A at 1
        // and B at 2, the batch {A,1},{B,0} gives false, then true, and the list is sorted once. A
        // batch that changes nothing skips the sort.
        changed = changed || group->order() != o.second;
        group->setOrder(o.second);
    }
    // One stable sort for the whole batch: groups of equal order keep their
    // places in the list.
    if (changed)
        m_renderGroups.stableSortBy([](const RenderGroup* g) { return g->order(); });
}

// These setters use the result of at() without a test, so the identifier has to belong to a group
// of this scene.
void Scene::setRenderGroupBlendMode(RenderGroupID id, int mode) { m_renderGroups.at(id)->setBlendMode(mode); }
void Scene::setRenderGroupOpacity(RenderGroupID id, float percent) { m_renderGroups.at(id)->setOpacity(percent); }
void Scene::setRenderGroupMsaaCorrection(RenderGroupID id, bool on) { m_renderGroups.at(id)->setMsaaCorrection(on); }
void Scene::setRenderGroupShadersClipped(RenderGroupID id, bool on) { m_renderGroups.at(id)->setShadersClipped(on); }
void Scene::setRenderGroupEffectsClipped(RenderGroupID id, bool on) { m_renderGroups.at(id)->setEffectsClipped(on); }

void Scene::addRenderGroupShaderEffect(RenderGroupID group, GLShaderEffectId id)
{
    m_renderGroups.at(group)->addShaderEffect(id);
    GLShaderEffectManager* manager = ShaderEffectStack::shaderEffectManager();
    // An effect added to a running scene needs its size now, since the next resize may be far off.
    // Before initialisation it is left to initializeGL, which resizes every group. The manager may
    // be absent.
    if (m_initialized && manager)
        manager->setShaderEffectSize(id, width(), height());
}

void Scene::removeRenderGroupShaderEffect(RenderGroupID group, GLShaderEffectId id)
{
    m_renderGroups.at(group)->removeShaderEffect(id);
}

void Scene::moveRenderGroupShaderEffect(RenderGroupID group, unsigned from, unsigned to)
{
    m_renderGroups.at(group)->moveShaderEffect(from, to);
}

SceneObjectID Scene::addSceneObject(RenderGroupID group, SceneGLObject* object, int position, SceneObjectID requested,
                                    BuildGL build)
{
    // The group settles the identifier, so this comes first: the object and the index both need
    // the result, which may differ from a null `requested`.
    const SceneObjectID id = m_renderGroups.at(group)->addSceneObject(object, position, requested, build);
    object->setSceneID(m_id);
    object->setRenderGroupID(group);
    object->setId(id);
    if (m_initialized)
        object->setProjection(projection());
    if (m_index) {
        m_index->addObject(m_id, group, id);
        // The object may arrive with looks already attached. An object with looks 4 and 7 makes
        // one addObject and two addLook calls, in that order, because the index drops a look whose
        // object it does not know.
        for (GLAppearanceID look : object->appearances().ids())
            m_index->addLook(m_id, group, id, look);
    }
    return id;
}

void Scene::buildPendingGL(RenderGroupID group, SceneObjectID id)
{
    // The caller runs this after releasing its locks, so the group may have been removed in the
    // meantime; that is no error here.
    if (m_renderGroups.contains(group))
        m_renderGroups.at(group)->buildPendingGL(id);
}

void Scene::removeSceneObject(RenderGroupID group, SceneObjectID id)
{
    if (m_index)
        m_index->removeObject(m_id, group, id);
    m_renderGroups.at(group)->removeSceneObject(id);
}
void Scene::moveSceneObject(RenderGroupID group, SceneObjectID id, int position)
{
    m_renderGroups.at(group)->moveSceneObject(id, position);
}
void Scene::setSceneObjectHidden(RenderGroupID group, SceneObjectID id, bool hidden)
{
    m_renderGroups.at(group)->setSceneObjectHidden(id, hidden);
}
void Scene::setSceneObjectClipShape(RenderGroupID group, SceneObjectID id, bool on)
{
    m_renderGroups.at(group)->setSceneObjectClipShape(id, on);
}
void Scene::setSceneObjectClipped(RenderGroupID group, SceneObjectID id, bool on)
{
    m_renderGroups.at(group)->setSceneObjectClipped(id, on);
}
void Scene::setSceneObjectMask(RenderGroupID group, SceneObjectID id, bool on)
{
    m_renderGroups.at(group)->setSceneObjectMask(id, on);
}
void Scene::resetSceneObjectClipping(RenderGroupID group, SceneObjectID id)
{
    m_renderGroups.at(group)->resetSceneObjectClipping(id);
}

GLAppearanceID Scene::addAppearance(RenderGroupID group, SceneObjectID id, SceneLook* appearance, BuildGL build)
{
    const GLAppearanceID result = m_renderGroups.at(group)->addAppearance(id, appearance, build);
    // Applied even with BuildGL::Later, so that only the GL state is still outstanding. On a scene
    // that is not initialised, both values are left for later.
    if (m_initialized) {
        appearance->setProjection(projection());
        appearance->setResolution(width(), height());
    }
    // A null result means that no look was added under an identifier, so there is nothing to
    // index.
    if (m_index && !result.isNull())
        m_index->addLook(m_id, group, id, result);
    return result;
}

void Scene::removeAppearance(RenderGroupID group, SceneObjectID id, GLAppearanceID appearance)
{
    if (m_index)
        m_index->removeLook(m_id, group, id, appearance);
    m_renderGroups.at(group)->removeAppearance(id, appearance);
}

void Scene::addShaderEffect(GLShaderEffectId id)
{
    m_effects->addShaderEffect(id);
    GLShaderEffectManager* manager = ShaderEffectStack::shaderEffectManager();
    if (m_initialized && manager)
        manager->setShaderEffectSize(id, width(), height());
}

void Scene::removeShaderEffect(GLShaderEffectId id) { m_effects->removeShaderEffect(id); }
void Scene::moveShaderEffect(unsigned from, unsigned to) { m_effects->moveShaderEffect(from, to); }
unsigned Scene::shaderEffectIndex(GLShaderEffectId id) { return m_effects->shaderEffectIndex(id); }
std::vector<GLShaderEffect*> Scene::shaderEffects() const { return m_effects->shaderEffects(); }
std::vector<GLShaderEffect*> Scene::existingShaderEffects() const { return m_effects->existingShaderEffects(); }

void Scene::setTransition(const QString& shaderPath, std::int64_t durationMs, GLShaderEffectId requested)
{
    // Destroys the old transition before the new one is constructed. Assignment alone would do it
    // the other way round, and both would exist for a moment, possibly with the same requested
    // identifier.
    m_transition.reset();
    m_transition = std::make_unique<GLTransition>(shaderPath, durationMs, requested);
    m_transition->setEndScene(this);
    // m_id is read when the signal fires, not when it is connected, so an identifier set later is
    // still reported correctly.
    connect(m_transition.get(), &GLTransition::transitionEnded, this, [this] { emit transitionEnded(m_id); });
}

void Scene::setTransitionDuration(std::int64_t durationMs)
{
    if (m_transition)
        m_transition->setDuration(durationMs);
}

void Scene::clearTransition()
{
    m_transition.reset();
}

void Scene::setTransitionBeginScene(Scene* scene)
{
    // Remembered even when there is no transition; only a transition that exists at the time of
    // the call is told.
    m_transitionBeginScene = scene;
    if (m_transition)
        m_transition->setBeginScene(scene);
}

void Scene::clearTransitionBeginScene()
{
    // The begin scene is a plain pointer that is not owned, so it has to be cleared here before
    // that scene is destroyed.
    m_transitionBeginScene = nullptr;
    if (m_transition)
        m_transition->clearBeginScene();
}

void Scene::startTransition()
{
    // A transition from a scene to itself does not start. One without a begin scene does, since
    // null differs from the end scene.
    if (m_transition && m_transition->endSceneField() && m_transition->endSceneField() != m_transition->beginSceneField())
        m_transition->start();
}

void Scene::resetTime()
{
    for (RenderGroup* group : m_renderGroups)
        group->resetTime();
}

void Scene::lockRenderTexture(QOpenGLFunctions_3_3_Core* f, bool waitForReaders)
{
    if (m_mainRenderTexture)
        m_mainRenderTexture->lock(f, waitForReaders);
}

void Scene::unlockRenderTexture(QOpenGLFunctions_3_3_Core* f, bool markRead)
{
    if (m_mainRenderTexture)
        m_mainRenderTexture->unlock(f, markRead);
}

std::size_t Scene::collectExistingShaderEffects(std::vector<GLShaderEffect*>& out) const
{
    return m_effects->collectExistingShaderEffects(out);
}

} // namespace OV2
