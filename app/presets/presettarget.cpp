/*
 * Applies presets, random values and defaults to one group's effects, limited to the family of the
 * target's kind. Each of these captures the group's current blueprint, merges the family's
 * parameters and activation from a source blueprint into it, and applies the result, so effects
 * outside the family keep their values. An undoable application goes through the group's undo
 * stack and returns to the saved state; a preview goes straight to the effects backend.
 * Completions are called even when the group or the source is missing, because callers wait for
 * them.
 */
#include "app/presets/presettarget.h"

#include "app/Effects/shaderlooks.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/randomgroupeffects.h"
#include "src/core/base/calledonce.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/ressource/randomvalues.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

// The effects of the numbers, then the registered looks of the category.
std::vector<Effect> effectsOf(std::initializer_list<int> ids, EffectType looks = EffectType::None)
{
    std::vector<Effect> out;
    for (int id : ids)
        out.push_back(toEffect(id));
    for (const ShaderLookRow& row : shaderLookRows())
        if (row.spec.category == looks)
            out.push_back(row.effect);
    return out;
}

// The table is indexed by the kind's number, so its rows must stay in the order of kinds 0 to 7;
// other numbers get the empty list. It is built on the first call, and looks registered later do
// not join a family.
const std::vector<Effect>& familyOf(PresetType type)
{
    static const std::vector<Effect> families[8] = {
        setEffects(),
        effectsOf({0}),
        effectsOf({1}),
        effectsOf({3, 4, 5}),
        effectsOf({6, 7, 8, 11, 15, 13, 14, 12, 9, 10}, EffectType::Special),
        effectsOf({22}),
        effectsOf({23}),
        effectsOf({21, 20, 16, 18, 17, 19}, EffectType::Structure),
    };
    static const std::vector<Effect> none;
    const int t = int(type);
    return t >= 0 && t < 8 ? families[t] : none;
}

SnakeEffectParameters* snakeOf(const std::shared_ptr<GroupEffectsBlueprint>& blueprint)
{
    return blueprint ? blueprint->parametersAs<SnakeEffectParameters>(Effect::Snake) : nullptr;
}

// The bounding-box diagonal of the map's smallest plain shape; 1000 when it
// has none.
float smallestShapeSize(MappingID mapping)
{
    // The start value is also the upper limit: a 300 by 400 box gives 500, while a 3000 by 4000
    // box still gives 1000.
    float smallest = 1000.0f;
    if (!MappingManager::exists())
        return smallest;
    MappingManager::instance()->applyToMapping(mapping, [&smallest](Mapping& map) {
        for (const MappingGeoObject* shape : map.mappingGeoObjects()) {
            if (!shape || shape->mask() || shape->kind() != MappingGeoObjectKind::Curve)
                continue;
            const BoundingBox box = shape->handleBox();
            const Coordinates size = box.max - box.min;
            smallest = std::min(smallest, std::sqrt(size.x * size.x + size.y * size.y));
        }
    });
    return smallest;
}

} // namespace

PresetTarget::PresetTarget()
{
    // Keeps the QML engine from garbage-collecting a target that C++ code owns, for instance
    // through a unique_ptr.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

PresetTarget::~PresetTarget() = default;

EffectPresetTarget::EffectPresetTarget(OV_GroupContent* group, PresetType type)
    : m_group(group ? group->guard() : ObjectGuard<OV_GroupContent>{}), m_type(type)
{
}

const std::vector<Effect>& EffectPresetTarget::family() const
{
    return familyOf(m_type);
}

bool EffectPresetTarget::isSingle() const
{
    // Selects the activation rule: a lone effect is only added, while a larger family is cleared
    // and filled again.
    return m_type != PresetType::GroupEffectsPreset && family().size() == 1;
}

// Null when the group or its effects backend is gone; applyFamilyOf then changes nothing and just
// completes.
EffectPresetTarget::BlueprintPtr EffectPresetTarget::captureBlueprint() const
{
    OV_GroupContent* group = m_group.get();
    GroupEffectsBackend* effects = group ? group->groupEffectsBackend() : nullptr;
    return effects ? std::make_shared<GroupEffectsBlueprint>(*effects) : nullptr;
}

std::unique_ptr<EffectPreset> EffectPresetTarget::createPresetFrom() const
{
    return makeEffectPreset(m_type, captureBlueprint());
}

bool EffectPresetTarget::isCompatibleWithPreset(const Preset& preset) const
{
    return dynamic_cast<const EffectPreset*>(&preset) != nullptr;
}

void EffectPresetTarget::saveCurrentState()
{
    m_savedState = captureBlueprint();
}

void EffectPresetTarget::restoreSavedState(Done done)
{
    OV_GroupContent* group = m_group.get();
    GroupEffectsBackend* effects = group ? group->groupEffectsBackend() : nullptr;
    // With nothing saved or no group left, the completion still runs, or the menu would wait
    // forever. The saved state is kept, so it can be restored again after a further preview.
    if (!m_savedState || !effects) {
        if (done)
            done();
        return;
    }
    effects->applyBlueprint(m_savedState, [done](bool) {
        if (done)
            done();
    });
}

void EffectPresetTarget::moveFamilyParameters(BlueprintPtr& source, BlueprintPtr& destination) const
{
    if (!source || !destination)
        return;
    const SnakeEffectParameters* kept = snakeOf(destination);
    // Copied by value: for kind 0 the destination is replaced below, which may free the parameters
    // that kept points to.
    const std::vector<quint32> snakeObjects = kept ? kept->snakeObjects : std::vector<quint32>();
    if (m_type == PresetType::GroupEffectsPreset) {
        // The reference parameter now points to the source's blueprint, so the caller's pointer
        // changes too. The snake's shapes belong to the group and are put back into it.
        destination = source;
        if (SnakeEffectParameters* snake = snakeOf(destination))
            snake->setSnakeObjects(snakeObjects);
        return;
    }
    // Cloned so that source and destination do not share a parameter set; effects the source has
    // no set for keep the destination's.
    for (Effect e : family())
        if (std::shared_ptr<EffectParameters> set = source->sharedParameters(e))
            destination->setParameters(e, set->clone());
    if (m_type == PresetType::SnakeEffectPreset)
        if (SnakeEffectParameters* snake = snakeOf(destination))
            snake->setSnakeObjects(snakeObjects);
}

void EffectPresetTarget::copyFamilyActivation(const BlueprintPtr& source, BlueprintPtr& destination) const
{
    if (!source || !destination || m_type == PresetType::GroupEffectsPreset)
        return;
    // An effect active in the destination stays active even when the source has it off.
    if (isSingle()) {
        const Effect e = family().front();
        if (source->hasEffect(e) && !destination->hasEffect(e))
            destination->activatedEffects.push_back(e);
        return;
    }
    for (Effect e : family()) {
        // Loops until hasEffect is false, in case the list holds an effect more than once. For
        // family 3, 4, 5 with 4, 22 active and a source with 3, 5, the result is 22, 3, 5: effects
        // outside the family stay.
        while (destination->hasEffect(e))
            destination->removeEffect(e);
        if (source->hasEffect(e))
            destination->activatedEffects.push_back(e);
    }
}

void EffectPresetTarget::activateFamily(BlueprintPtr& destination) const
{
    if (!destination || m_type == PresetType::GroupEffectsPreset)
        return;
    if (isSingle()) {
        if (!destination->hasEffect(family().front()))
            destination->activatedEffects.push_back(family().front());
        return;
    }
    for (Effect e : family())
        while (destination->hasEffect(e))
            destination->removeEffect(e);
    // The whole family was removed above, so exactly one of its effects ends up active. For a
    // family of three the index runs from 0 to 2.
    destination->activatedEffects.push_back(family()[std::size_t(randomInt(0, int(family().size()) - 1))]);
}

void EffectPresetTarget::applyPreset(Preset* preset, bool undoable, Done done)
{
    // A preset that is not an effect preset leaves the source null, and applyFamilyOf then only
    // calls done.
    auto effectPreset = dynamic_cast<EffectPreset*>(preset);
    BlueprintPtr current = captureBlueprint();
    BlueprintPtr source = effectPreset ? effectPreset->takeBlueprint() : nullptr;
    applyFamilyOf(std::move(source), std::move(current), Activation::AsInSource, undoable, std::move(done));
}

void EffectPresetTarget::randomize(bool undoable, Done done)
{
    OV_GroupContent* group = m_group.get();
    GroupEffectsBackend* effects = group ? group->groupEffectsBackend() : nullptr;
    BlueprintPtr current = captureBlueprint();
    // The random blueprint covers the whole group, and a family target takes only its own sets
    // from it. Kind 0 takes all of it, including its active effects, because activateFamily leaves
    // that kind alone.
    BlueprintPtr source = effects ? makeRandomGroupEffectsBlueprint(*effects, smallestShapeSize(group->mappingID()))
                                  : nullptr;
    applyFamilyOf(std::move(source), std::move(current), Activation::Family, undoable, std::move(done));
}

void EffectPresetTarget::resetToDefaults(bool undoable, Done done)
{
    BlueprintPtr current = captureBlueprint();
    BlueprintPtr source = makeDefaultGroupEffectsBlueprint();
    applyFamilyOf(std::move(source), std::move(current), Activation::AsInSource, undoable, std::move(done));
}

void EffectPresetTarget::applyFamilyOf(BlueprintPtr source, BlueprintPtr current, Activation activation, bool undoable,
                                       Done done)
{
    if (!current || !source) {
        if (done)
            done();
        return;
    }
    // For kind 0 this makes current point to the source, so the steps after it must go on using
    // current.
    moveFamilyParameters(source, current);
    if (activation == Activation::AsInSource)
        copyFamilyActivation(source, current);
    else
        activateFamily(current);
    applyBlueprint(current, undoable, std::move(done));
}

void EffectPresetTarget::applyBlueprint(BlueprintPtr blueprint, bool undoable, Done done)
{
    // The redo function below keeps a copy of this and runs again on each redo, so the wrapper has
    // to let done through only once.
    Done finish = calledOnce(std::move(done));
    OV_GroupContent* group = m_group.get();
    if (!group || !group->groupEffectsBackend()) {
        finish();
        return;
    }
    if (!undoable) {
        group->groupEffectsBackend()->applyBlueprint(blueprint, [finish](bool) { finish(); });
        return;
    }
    // A target used without the menu may have no saved state yet; it is captured here, before the
    // group changes.
    if (!m_savedState)
        saveCurrentState();
    // Undo goes back to the saved state, not to the values of this moment, which may come from a
    // preview that left no undo step. The shared pointer keeps this backup when saveCurrentState
    // later stores another one.
    const BlueprintPtr backup = m_savedState;
    // The first redo (run by the stack at once) finishes the application;
    // a later redo after an undo does not call done again.
    auto redo = [blueprint, finish](OV_GroupContent& g, std::function<void()> stepDone) {
        // The undo step is reported done before the caller's completion, which may start the next
        // application.
        g.groupEffectsBackend()->applyBlueprint(blueprint, [finish, stepDone](bool) {
            stepDone();
            finish();
        });
    };
    auto undo = [backup](OV_GroupContent& g, std::function<void()> stepDone) {
        g.groupEffectsBackend()->applyBlueprint(backup, [stepDone](bool) { stepDone(); });
    };
    group->pushEffectsUndoAction(redo, undo, false);
}

// The caller owns the targets. The order of the calls makes the index equal to the kind's number,
// so index 5 holds the snake target.
std::vector<std::unique_ptr<EffectPresetTarget>> makeEffectPresetTargets(OV_GroupContent* group)
{
    std::vector<std::unique_ptr<EffectPresetTarget>> targets;
    targets.push_back(std::make_unique<GroupEffectsPresetTarget>(group));
    targets.push_back(std::make_unique<BorderEffectPresetTarget>(group));
    targets.push_back(std::make_unique<LinesEffectPresetTarget>(group));
    targets.push_back(std::make_unique<ColorEffectPresetTarget>(group));
    targets.push_back(std::make_unique<SpecialEffectPresetTarget>(group));
    targets.push_back(std::make_unique<SnakeEffectPresetTarget>(group));
    targets.push_back(std::make_unique<RotationEffectPresetTarget>(group));
    targets.push_back(std::make_unique<StructureEffectPresetTarget>(group));
    return targets;
}

} // namespace OV2
