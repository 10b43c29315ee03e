/*
 * Keeps the one installed render side of the process behind a mutex and implements that interface
 * on top of the GL manager. Commands are forwarded to the manager with the scene, group, object
 * and appearance identifiers that address their target, and completions are wrapped by onGui
 * before the manager gets them. The render-group getters work differently: they take the manager's
 * lock and read the live group, so their answer is the return value. Callers fetch the side
 * through effectsRenderSide and keep that copy for as long as they use it.
 */
#include "app/Effects/effectsrenderside.h"

#include "src/appearance/glappearance.h"
#include "src/core/glmanager.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/ressource/cyclicenveloppe.h"
#include "src/ressource/ressource.h"

#include <mutex>

namespace OV2 {

namespace {

// A function-local static is built on first use, and C++ makes that first use thread-safe, so the
// lock does not depend on the initialisation order of other sources.
std::mutex& sideMutex()
{
    static std::mutex m;
    return m;
}

// Returns the slot itself, not a copy, so it may only be touched while sideMutex is held. The
// three functions below do so.
std::shared_ptr<EffectsRenderSide>& installedSide()
{
    static std::shared_ptr<EffectsRenderSide> side;
    return side;
}

// Completions come back on the GUI thread whatever thread ran the task.
template<class... Args>
std::function<void(Args...)> onGui(std::function<void(Args...)> fn)
{
    // The wrapper owns fn and hands a copy of it, with copies of the arguments, to the posted
    // call, so nothing refers to the completing thread's stack once the wrapper has returned. fn
    // must hold a function, as it is called without a test.
    return [fn = std::move(fn)](Args... args) {
        GLManager::postToGui([fn, args...] { fn(args...); });
    };
}

} // namespace

std::shared_ptr<EffectsRenderSide> effectsRenderSide()
{
    // The returned copy is made before the guard is released, so its reference is counted while no
    // other thread can swap the slot.
    std::lock_guard<std::mutex> guard(sideMutex());
    return installedSide();
}

void setEffectsRenderSide(std::shared_ptr<EffectsRenderSide> side)
{
    std::lock_guard<std::mutex> guard(sideMutex());
    // If the slot held the last reference, the former side is destroyed here with the mutex still
    // locked. A side's destructor must therefore not call these functions, since std::mutex cannot
    // be locked twice by one thread.
    installedSide() = std::move(side);
}

// Compares addresses only, so an owner going away late cannot remove its successor: with A
// installed, then B, a reset for A leaves B in place.
void resetEffectsRenderSide(const EffectsRenderSide* side)
{
    std::lock_guard<std::mutex> guard(sideMutex());
    if (installedSide().get() == side)
        installedSide().reset();
}

void GLManagerEffectsRenderSide::setAppearanceParameter(SceneID scene, RenderGroupID group, SceneObjectID object,
                                                        GLAppearanceID appearance, const std::string& name,
                                                        const AnyValue& value)
{
    m_manager->setAppearanceParameter(scene, group, object, appearance, name, value);
}

void GLManagerEffectsRenderSide::bindAppearanceParameterToRessource(RessourceID ressource, SceneID scene,
                                                                    RenderGroupID group, SceneObjectID object,
                                                                    GLAppearanceID appearance,
                                                                    const std::string& name)
{
    m_manager->bindAppearanceParameterToRessource(ressource, scene, group, object, appearance, name, {}, false);
}

void GLManagerEffectsRenderSide::unbindAppearanceParameterFromRessource(RessourceID ressource, SceneID scene,
                                                                        RenderGroupID group, SceneObjectID object,
                                                                        GLAppearanceID appearance,
                                                                        const std::string& name)
{
    // The manager reports a result, but the interface has no completion for unbinding, so it is
    // dropped.
    m_manager->unbindAppearanceParameterFromRessource(ressource, scene, group, object, appearance, name,
                                                      [](bool) {});
}

void GLManagerEffectsRenderSide::setRessourceInterSetPhaseFactor(RessourceID ressource, float factor)
{
    m_manager->setLFOInterSetPhaseFactor(ressource, factor);
}

void GLManagerEffectsRenderSide::addAppearance(SceneID scene, RenderGroupID group, SceneObjectID object,
                                               GLAppearance* appearance, std::function<void(GLAppearanceID)> added)
{
    // A refused look stays the caller's: delete it here, nobody else will.
    auto refusedOrAdded = [appearance, added = onGui(std::move(added))](GLAppearanceID id) {
        // This runs on whichever thread the manager completes on, so the deletion is posted to the
        // GUI thread instead of being done here.
        if (id.isNull())
            GLManager::postToGui([appearance] { delete appearance; });
        // Called in both cases, as a null identifier is how the caller learns of the refusal.
        // added is already wrapped, so this only posts it.
        added(id);
    };
    m_manager->addAppearance(refusedOrAdded, scene, group, object, appearance);
}

void GLManagerEffectsRenderSide::removeAppearance(SceneID scene, RenderGroupID group, SceneObjectID object,
                                                  GLAppearanceID appearance, std::function<void(bool)> removed)
{
    // The manager completes once, also when its check refuses the address.
    auto done = onGui(std::move(removed));
    m_manager->removeAppearance([done] { done(true); }, scene, group, object, appearance);
}

void GLManagerEffectsRenderSide::resetAppearanceContinuity(SceneID scene, RenderGroupID group, SceneObjectID object,
                                                           GLAppearanceID appearance)
{
    m_manager->resetAppearanceContinuity(scene, group, object, appearance);
}

// The three object flags pass an empty completion, because the interface gives their callers no
// notice.
void GLManagerEffectsRenderSide::setSceneObjectMask(SceneID scene, RenderGroupID group, SceneObjectID object,
                                                    bool on)
{
    m_manager->setSceneObjectMask(scene, group, object, on, [] {});
}

void GLManagerEffectsRenderSide::setSceneObjectClipShape(SceneID scene, RenderGroupID group, SceneObjectID object,
                                                         bool on)
{
    m_manager->setSceneObjectClipShape(scene, group, object, on, [] {});
}

void GLManagerEffectsRenderSide::setSceneObjectClipped(SceneID scene, RenderGroupID group, SceneObjectID object,
                                                       bool on)
{
    m_manager->setSceneObjectClipped(scene, group, object, on, [] {});
}

void GLManagerEffectsRenderSide::addRessource(Ressource* ressource, std::function<void(RessourceID)> added)
{
    // The last argument is the ownership: true hands the ressource over, while false in
    // addUnownedRessource leaves it with its present owner, who has to keep it alive as long as
    // the render side drives it.
    m_manager->addRessource(onGui(std::move(added)), ressource, true);
}

void GLManagerEffectsRenderSide::addUnownedRessource(Ressource* ressource, std::function<void(RessourceID)> added)
{
    m_manager->addRessource(onGui(std::move(added)), ressource, false);
}

void GLManagerEffectsRenderSide::editRessource(RessourceID ressource, std::function<void(Ressource&)> edit)
{
    // The posted closure captures the manager and not this, so it stays valid if the side is
    // replaced before the closure runs.
    GLManager* manager = m_manager;
    manager->post(
        [manager, ressource, edit = std::move(edit)] {
            // The ressource is looked up when the closure runs, not when it is posted; if it is
            // gone by then, edit is skipped silently. The guard lives until edit returns, and edit
            // must not keep the reference beyond that.
            ThreadAwareLocker guard;
            if (Ressource* r = manager->ressource(ressource, guard))
                edit(*r);
        },
        false);
}

void GLManagerEffectsRenderSide::removeRessource(RessourceID ressource)
{
    m_manager->removeRessourceLater(ressource);
}

void GLManagerEffectsRenderSide::unregisterAllClientsOfRessource(RessourceID ressource)
{
    m_manager->unregisterAllClientsOfRessource(ressource, [] {});
}

void GLManagerEffectsRenderSide::setLFOFrequency(RessourceID ressource, float hz)
{
    m_manager->setLFOFrequency(ressource, hz);
}

void GLManagerEffectsRenderSide::setEnveloppe(RessourceID ressource, float attack, float decay, float sustain,
                                              float release, float sustainLevel)
{
    // Each setting is tested and sent on its own. Zero is a real value, so (-1, -1, -1, 200, 0)
    // sends a release of 200 and a sustain level of 0 and leaves the other three alone.
    if (attack >= 0.0f)
        m_manager->setCyclicEnveloppeAttack(ressource, attack);
    if (decay >= 0.0f)
        m_manager->setCyclicEnveloppeDecay(ressource, decay);
    if (sustain >= 0.0f)
        m_manager->setCyclicEnveloppeSustain(ressource, sustain);
    if (release >= 0.0f)
        m_manager->setCyclicEnveloppeRelease(ressource, release);
    if (sustainLevel >= 0.0f)
        m_manager->setCyclicEnveloppeSustainLevel(ressource, sustainLevel);
}

void GLManagerEffectsRenderSide::setRenderGroupBlendMode(SceneID scene, RenderGroupID group, int mode,
                                                         std::function<void()> changed)
{
    // The mode is passed on as a plain int without a range check. This and the three setters below
    // share one pattern: the manager's completion posts changed to the GUI thread.
    m_manager->setRenderGroupBlendMode(scene, group, mode, [changed = onGui(std::move(changed))] { changed(); });
}

void GLManagerEffectsRenderSide::setRenderGroupMsaaCorrection(SceneID scene, RenderGroupID group, bool on,
                                                              std::function<void()> changed)
{
    m_manager->setRenderGroupMsaaCorrection(scene, group, on, [changed = onGui(std::move(changed))] { changed(); });
}

void GLManagerEffectsRenderSide::setRenderGroupEffectsClipped(SceneID scene, RenderGroupID group, bool on,
                                                              std::function<void()> changed)
{
    m_manager->setRenderGroupEffectsClipped(scene, group, on, [changed = onGui(std::move(changed))] { changed(); });
}

void GLManagerEffectsRenderSide::setRenderGroupShadersClipped(SceneID scene, RenderGroupID group, bool on,
                                                              std::function<void()> changed)
{
    m_manager->setRenderGroupShadersClipped(scene, group, on, [changed = onGui(std::move(changed))] { changed(); });
}

std::array<int, 4> EffectsRenderSide::renderGroupProperties(SceneID scene, RenderGroupID group, std::array<int, 4> fallback)
{
    // Default for sides that implement only the single getter: four separate virtual calls, each
    // with the fallback of its own index. The GL manager overrides it to read all four under one
    // lock.
    std::array<int, 4> values {};
    for (int p = 0; p < 4; ++p)
        values[std::size_t(p)] = renderGroupProperty(scene, group, p, fallback[std::size_t(p)]);
    return values;
}

namespace {

// Both getters go through this switch, so they cannot disagree on the indices or on flags being 0
// or 1. An index outside 0 to 3 gives the fallback even when the group exists.
int propertyOf(const RenderGroup& g, int property, int fallback)
{
    switch (property) {
    case 0: return g.blendMode();
    case 1: return g.msaaCorrection() ? 1 : 0;
    case 2: return g.effectsClipped() ? 1 : 0;
    case 3: return g.shadersClipped() ? 1 : 0;
    default: return fallback;
    }
}

} // namespace

int GLManagerEffectsRenderSide::renderGroupProperty(SceneID scene, RenderGroupID group, int property, int fallback)
{
    // Held until the return, because the scene and group pointers are used directly. A missing
    // scene and a missing group are treated alike.
    ThreadAwareLocker guard;
    Scene* s = m_manager->scene(scene, guard);
    if (!s || !s->renderGroups().contains(group))
        return fallback;
    return propertyOf(*s->renderGroups().at(group), property, fallback);
}

std::array<int, 4> GLManagerEffectsRenderSide::renderGroupProperties(SceneID scene, RenderGroupID group,
                                                                     std::array<int, 4> fallback)
{
    // One guard and one lookup cover the four reads.
    ThreadAwareLocker guard;
    Scene* s = m_manager->scene(scene, guard);
    if (!s || !s->renderGroups().contains(group))
        return fallback;
    const RenderGroup* g = s->renderGroups().at(group);
    std::array<int, 4> values {};
    // p stays within 0 to 3, so once the group is found the fallback values passed here are not
    // used.
    for (int p = 0; p < 4; ++p)
        values[std::size_t(p)] = propertyOf(*g, p, fallback[std::size_t(p)]);
    return values;
}

} // namespace OV2
