/*
 * Keeps a group's scene objects and effect stack and passes GL setup, sizes and edits on to them.
 * The group owns its objects: they are deleted on removal or with the group. GL state can be
 * built, freed and built again while the objects stay in the list. New groups copy their clipping
 * flags from process-wide defaults, which are read from the settings once and cached in a single
 * atomic.
 */
#include "src/core/rendergroup.h"

#include "src/core/clippingdefaults.h"
#include "src/core/scenelook.h"
#include "src/core/base/anyvalue.h"
#include "src/core/base/ovcheck.h"
#include "src/core/sceneglobject.h"
#include "src/core/shadereffectstack.h"
#include "src/ressource/ressourceclient.h"

#include <QSettings>

#include <algorithm>
#include <atomic>

namespace OV2 {

namespace {

// One bit per flag, and a bit saying the store was read: scenes are made on
// the render thread, groups on it and in tests, the reload on the GUI thread.
enum ClippingBit : unsigned { ClipSceneShaders = 1, ClipSceneTransition = 2, ClipGroupShaders = 4, ClipGroupEffects = 8, ClippingRead = 16 };
// Zero means not read yet. All flags share one word, so a reader never sees half of a reload.
std::atomic<unsigned> g_clippingBits {0};

bool storedClipping(const QSettings& store, const char* key, const char* fallbackKey)
{
    // The specific key wins over the shared one, and with neither stored the flag is off. If
    // ClipGroupEnabled is true and only the effects key is stored, as false, shaders are clipped
    // and effects are not.
    const bool fallback = store.value(QLatin1String(fallbackKey), false).toBool();
    return store.value(QLatin1String(key), fallback).toBool();
}

unsigned readClippingBits()
{
    const QSettings store;
    // Set even when every flag is off, so that a finished read is never zero: group shaders alone
    // give 16 + 4 = 20.
    unsigned bits = ClippingRead;
    // The keys are matched letter for letter; respelling one would make values already stored
    // under it fall back to the shared key.
    if (storedClipping(store, "defaultSequenceShadersClippping", "ClipOutputEnabled"))
        bits |= ClipSceneShaders;
    if (storedClipping(store, "defaultSequenceTransitionClippping", "ClipOutputEnabled"))
        bits |= ClipSceneTransition;
    if (storedClipping(store, "defaultGroupShadersClippping", "ClipGroupEnabled"))
        bits |= ClipGroupShaders;
    if (storedClipping(store, "defaultGroupEffectsClippping", "ClipGroupEnabled"))
        bits |= ClipGroupEffects;
    return bits;
}

} // namespace

ClippingDefaults clippingDefaults()
{
    unsigned bits = g_clippingBits.load(std::memory_order_acquire);
    if (!(bits & ClippingRead)) {
        // Two first readers at once both read the store; they read the same.
        bits = readClippingBits();
        // Stores only over zero, so a reload that finished in the meantime is not overwritten by
        // this older read. This call still returns the bits it read itself.
        unsigned expected = 0;
        g_clippingBits.compare_exchange_strong(expected, bits, std::memory_order_acq_rel);
    }
    ClippingDefaults d;
    d.sceneShaders = bits & ClipSceneShaders;
    d.sceneTransition = bits & ClipSceneTransition;
    d.groupShaders = bits & ClipGroupShaders;
    d.groupEffects = bits & ClipGroupEffects;
    return d;
}

void reloadClippingDefaults()
{
    // Replaces the cache unconditionally. Groups that already exist keep the flags they copied
    // when they were made.
    g_clippingBits.store(readClippingBits(), std::memory_order_release);
}

RenderGroup::RenderGroup() : m_effects(std::make_unique<ShaderEffectStack>())
{
    const ClippingDefaults clipping = clippingDefaults();
    m_shadersClipped = clipping.groupShaders;
    m_effectsClipped = clipping.groupEffects;
    connect(m_effects.get(), &ShaderEffectStack::shaderEffectsListChanged, this,
            &RenderGroup::shaderEffectsListChanged);
    // The callback captures this and writes the atomic directly, so the client must not outlive
    // the group.
    m_opacityClient = std::make_unique<RessourceClient>(
        RessourceClient::Float, [this](const AnyValue& value) { m_opacity.store(anyCast<float>(value)); });
}

RenderGroup::~RenderGroup()
{
    // Cut first, so that nothing the stack emits while it is torn down is forwarded by a
    // half-destroyed group. GL resources are then freed while the objects and the stack still
    // exist.
    disconnect(m_effects.get(), nullptr, this, nullptr);
    freeGL();
    m_opacityClient.reset();
    m_effects.reset();
    for (SceneGLObject* object : m_objects)
        delete object;
}

void RenderGroup::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    // A repeated call does nothing, even with another context; freeGL has to come first to change
    // it.
    if (m_initialized)
        return;
    m_context = context;
    m_surface = surface;
    m_effects->initializeGL(context, surface);
    if (!m_objectsInitialized) {
        for (SceneGLObject* object : m_objects)
            object->initializeGL(context, surface);
        m_objectsInitialized = true;
    }
    m_initialized = true;
}

void RenderGroup::freeGL()
{
    m_effects->freeGL();
    for (SceneGLObject* object : m_objects)
        object->freeGL();
    // Cleared so that the next initializeGL builds the objects again, and so that objects added
    // until then wait for it.
    m_objectsInitialized = false;
    m_context = nullptr;
    m_surface = nullptr;
    m_initialized = false;
}

void RenderGroup::resize(int width, int height, const glm::mat4& projection)
{
    m_effects->resize(width, height);
    for (SceneGLObject* object : m_objects)
        object->setResolution(width, height);
    // A second loop, so every object has its new resolution before any gets the new projection.
    // The group stores neither value.
    for (SceneGLObject* object : m_objects)
        object->setProjection(projection);
}

SceneObjectID RenderGroup::addSceneObject(SceneGLObject* object, int position, SceneObjectID requested, BuildGL build)
{
    SceneObjectID id = requested;
    // A null identifier lets the list choose one; otherwise the object goes in under the requested
    // one, which lets a caller keep an identifier it already knows.
    if (id.isNull())
        id = m_objects.add(object);
    else
        m_objects.insert(id, object);
    // A negative position is raised to 0 and means the first place here, unlike in
    // moveSceneObject.
    m_objects.move(m_objects.indexOf(id), static_cast<unsigned>(std::max(position, 0)));
    // Before the group's objects are built nothing happens here, since initializeGL will reach
    // this one too. With BuildGL::Later on a built group, buildPendingGL has to follow.
    if (m_objectsInitialized && build == BuildGL::Now)
        object->initializeGL(m_context, m_surface);
    return id;
}

void RenderGroup::buildPendingGL(SceneObjectID id)
{
    if (m_objectsInitialized && m_objects.contains(id))
        m_objects.at(id)->initializeGL(m_context, m_surface);
}

void RenderGroup::removeSceneObject(SceneObjectID id)
{
    // Ends the object's life: pointers obtained earlier from sceneObject or sceneObjects dangle
    // afterwards.
    delete m_objects.remove(id);
}

void RenderGroup::moveSceneObject(SceneObjectID id, int position)
{
    // Taken as unsigned: a negative position means the last place.
    m_objects.move(m_objects.indexOf(id), static_cast<unsigned>(position));
}

SceneGLObject* RenderGroup::sceneObject(SceneObjectID id)
{
    ov_assert(m_objects.contains(id), OV_CHECK_MSG("src/core/rendergroup", QStringLiteral("No scene with given ID : ")
                                                                                + QString::number(id.value())));
    return m_objects.at(id);
}

const SceneGLObject* RenderGroup::sceneObject(SceneObjectID id) const
{
    ov_assert(m_objects.contains(id), OV_CHECK_MSG("src/core/rendergroup", QStringLiteral("No scene with given ID : ")
                                                                                + QString::number(id.value())));
    return m_objects.at(id);
}

GLAppearanceID RenderGroup::addAppearance(SceneObjectID id, SceneLook* appearance, BuildGL build)
{
    // The identifier must be in the list: this method and the object setters below look it up
    // without the check sceneObject makes.
    return m_objects.at(id)->addAppearance(appearance, build);
}

void RenderGroup::removeAppearance(SceneObjectID id, GLAppearanceID appearance)
{
    m_objects.at(id)->removeAppearance(appearance);
}

void RenderGroup::setSceneObjectHidden(SceneObjectID id, bool hidden)
{
    m_objects.at(id)->setHidden(hidden);
}

void RenderGroup::setSceneObjectClipShape(SceneObjectID id, bool on)
{
    m_objects.at(id)->setClipShape(on);
}

void RenderGroup::setSceneObjectClipped(SceneObjectID id, bool on)
{
    m_objects.at(id)->setClipped(on);
}

void RenderGroup::setSceneObjectMask(SceneObjectID id, bool on)
{
    m_objects.at(id)->setMask(on);
}

void RenderGroup::resetSceneObjectClipping(SceneObjectID id)
{
    m_objects.at(id)->resetClipping();
}

void RenderGroup::resetTime()
{
    for (SceneGLObject* object : m_objects)
        object->resetTime();
}

void RenderGroup::addShaderEffect(GLShaderEffectId id)
{
    // Effect edits go straight to the stack; its change signal comes back through the connection
    // made in the constructor.
    m_effects->addShaderEffect(id);
}

void RenderGroup::removeShaderEffect(GLShaderEffectId id)
{
    m_effects->removeShaderEffect(id);
}

void RenderGroup::moveShaderEffect(unsigned from, unsigned to)
{
    m_effects->moveShaderEffect(from, to);
}

unsigned RenderGroup::shaderEffectIndex(GLShaderEffectId id)
{
    return m_effects->shaderEffectIndex(id);
}

std::vector<GLShaderEffect*> RenderGroup::shaderEffects() const
{
    return m_effects->shaderEffects();
}

std::vector<GLShaderEffect*> RenderGroup::existingShaderEffects() const
{
    return m_effects->existingShaderEffects();
}

std::size_t RenderGroup::collectExistingShaderEffects(std::vector<GLShaderEffect*>& out) const
{
    // Writes into the caller's vector, whose storage can be reused from call to call, where
    // existingShaderEffects returns a new one.
    return m_effects->collectExistingShaderEffects(out);
}

} // namespace OV2
