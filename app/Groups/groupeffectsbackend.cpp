/*
 * Keeps which effects of a group are on, with a parameter set for each, and makes the objects'
 * looks follow. A switch changes the active set first, then asks the render side to add or remove
 * a look per object and finishes in a completion. That answer may come after the backend or the
 * object is gone, so it checks m_alive and the object's life token before touching either. Sets
 * are made from shared records on first use. applyBlueprint lets the old sets go, swaps the
 * records in and then switches the recorded effects on. Render-group settings go through the
 * render side as well.
 */
#include "app/Groups/groupeffectsbackend.h"

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/Effects/patternfilleffectparameters.h"
#include "app/Effects/plaincoloreffectparameters.h"
#include "app/Effects/rotationeffectparameters.h"
#include "app/Effects/shaderlookparameters.h"
#include "app/Effects/shaderlooks.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Effects/structureeffectparameters.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsapplications.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/grouppresetslink.h"
#include "src/appearance/effectappearance.h"
#include "src/appearance/glappearance.h"
#include "src/core/base/ovcheck.h"
#include "src/core/rendergroup.h"
#include "src/geometry/maps/abstractgroupobject.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/interface/mappingpath.h"
#include "src/ressource/tempo.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace OV2 {

namespace {

// Joins count completions on the GUI thread; done gets whether all of them
// succeeded, once, on the last.
EffectsDone joinCompletions(int count, EffectsDone done)
{
    struct State
    {
        int remaining;
        bool ok = true;
        EffectsDone done;
    };
    auto state = std::make_shared<State>(State{count, true, std::move(done)});
    // Copies of this function share one state, so it can be handed to several operations. Of three
    // answers true, false, true, done gets false on the third. count must be at least 1: with 0
    // there is no last call and done would never run, which is why toggleEffect and
    // attachGroupObject deal with empty lists first.
    return [state](bool ok) {
        state->ok = state->ok && ok;
        if (--state->remaining == 0 && state->done) {
            EffectsDone d = std::move(state->done);
            d(state->ok);
        }
    };
}

void finish(const EffectsDone& done, bool ok)
{
    if (done)
        done(ok);
}


} // namespace

// The caller owns the look until it hands it to the render side. Null stands for an effect that
// draws no look of its own, such as the rotation.
GLAppearance* createEffectAppearance(Effect effect)
{
    const int id = toInt(effect);
    if (!effectDrawsLook(id))
        return nullptr;
    return OV2::createEffectAppearance(id);
}

const GroupEffectsBlueprint& defaultGroupEffectsBlueprint()
{
    // Fresh sets, not a living group's: a group whose project values are
    // already applied would hand them to every new group.
    static const std::shared_ptr<GroupEffectsBlueprint> blueprint = GroupEffectsBlueprint::makeDefault({Effect::Border});
    return *blueprint;
}

std::shared_ptr<GroupEffectsBlueprint> makeDefaultGroupEffectsBlueprint()
{
    return std::make_shared<GroupEffectsBlueprint>(defaultGroupEffectsBlueprint());
}

GroupEffectsBackend::GroupEffectsBackend(EffectsGroup* group, std::list<AbstractGroupObject*>& groupObjects)
    : m_group(group), m_groupObjects(groupObjects), m_sets(std::size_t(effectCount())),
      m_records(std::size_t(effectCount()))
{
    connect(&Tempo::instance(), &Tempo::bpmChanged, this,
            [this](double) { border().setTempoMultiplier(border().tempoMultiplier, m_groupObjects, 0); });
}

// m_alive is cleared first: completions still under way share that flag and read it before they
// touch the backend.
GroupEffectsBackend::~GroupEffectsBackend()
{
    *m_alive = false;
    m_presetTargets.clear();
    // In the reverse of the record's order, the line last.
    const std::vector<Effect>& order = recordOrderEffects();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (*it != Effect::Line && std::size_t(toInt(*it)) < m_sets.size())
            m_sets[std::size_t(toInt(*it))].reset();
    m_sets[std::size_t(toInt(Effect::Line))].reset();
    m_records.clear();
    m_activeEffectSet.clear();
}

void GroupEffectsBackend::reserveSlot(int id) const
{
    // An id past the end grows both vectors to id + 1, so that their indexes keep matching. Only
    // pointers move, so sets already handed out by reference stay where they are. id must not be
    // negative: the cast would make it huge.
    if (std::size_t(id) >= m_sets.size()) {
        m_sets.resize(std::size_t(id) + 1);
        m_records.resize(std::size_t(id) + 1);
    }
}

// Makes the set on first use, from a clone of the waiting record or, without one, from the
// effect's defaults. The record is dropped afterwards, so a slot holds a set or a record but not
// both, and edits go to the clone instead of a record that a blueprint may share.
EffectParameters& GroupEffectsBackend::setOf(int id) const
{
    reserveSlot(id);
    std::unique_ptr<EffectParameters>& made = m_sets[std::size_t(id)];
    if (!made) {
        std::shared_ptr<EffectParameters>& record = m_records[std::size_t(id)];
        made = record ? record->clone() : EffectParameters::create(id);
        record.reset();
    }
    return *made;
}

EffectParameters* GroupEffectsBackend::effectParameters(int effect) const
{
    if (!hasParameterSet(effect))
        return nullptr;
    return &setOf(effect);
}

void GroupEffectsBackend::setShaderLookValue(Effect look, int index, const glm::vec4& value)
{
    // The cast below holds only for shader looks; for other effects the call does nothing.
    if (!shaderLookRow(toInt(look)))
        return;
    static_cast<ShaderLookParameters&>(setOf(toInt(look))).setValue(index, value, m_groupObjects);
}

// A set in use is cloned, because it goes on changing with the group. A waiting record or the
// common defaults are handed out shared, so the result is to be read and not written.
std::shared_ptr<EffectParameters> GroupEffectsBackend::parametersRecord(Effect effect) const
{
    const int id = toInt(effect);
    if (!hasParameterSet(id))
        return nullptr;
    reserveSlot(id);
    if (const std::unique_ptr<EffectParameters>& made = m_sets[std::size_t(id)])
        return made->clone();
    if (const std::shared_ptr<EffectParameters>& record = m_records[std::size_t(id)])
        return record;
    return sharedDefaultParameters(id);
}

bool GroupEffectsBackend::hasMadeParameters(Effect effect) const
{
    const int id = toInt(effect);
    return hasParameterSet(id) && std::size_t(id) < m_sets.size() && m_sets[std::size_t(id)] != nullptr;
}

EffectParameters* GroupEffectsBackend::effectParameters(Effect effect) const
{
    return effectParameters(toInt(effect));
}

bool GroupEffectsBackend::hasEffect(Effect effect) const
{
    return m_activeEffectSet.count(effect) != 0;
}

bool GroupEffectsBackend::isCategoryActive(EffectType category) const
{
    if (category == EffectType::None)
        return false;
    for (Effect e : m_activeEffectSet)
        if (effectCategory(toInt(e)) == static_cast<int>(category))
            return true;
    return false;
}

// In the order of the effects' values, as the set sorts them, not in the order they were switched
// on.
std::vector<Effect> GroupEffectsBackend::activeEffects() const
{
    return std::vector<Effect>(m_activeEffectSet.begin(), m_activeEffectSet.end());
}

// The backend owns the targets. A group that is no OV_GroupContent gets none, so asking for a type
// then ends in the warning and null.
PresetTarget* GroupEffectsBackend::presetTarget(int presetType) const
{
    // Made on first use: the group content is still being built while its
    // backends are.
    if (m_presetTargets.empty())
        if (auto* group = dynamic_cast<OV_GroupContent*>(m_group))
            m_presetTargets = GroupPresetsLink::effectTargets(*group);
    if (presetType < 0 || presetType >= int(m_presetTargets.size())) {
        qWarning().noquote() << QStringLiteral("GroupEffectsBackend::presetTarget: no preset target for type %1")
                                    .arg(presetType);
        return nullptr;
    }
    return m_presetTargets[std::size_t(presetType)].get();
}

void GroupEffectsBackend::restartPhasesSoon(Effect effect)
{
    // The looks of the effect on every object restart their phases
    // together: once for all the objects a load or a paste attaches in one
    // turn, not once per object for every other (a square of restarts).
    const bool first = m_phaseRestartsOwed.empty();
    m_phaseRestartsOwed.insert(effect);
    if (!first)
        return;
    QTimer::singleShot(0, this, [this] {
        // The set is emptied before the walk, so an effect that falls due during it starts a new
        // timer. This backend is the timer's context: once it is gone, nothing runs.
        const std::set<Effect> owed = std::exchange(m_phaseRestartsOwed, {});
        std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
        if (!side)
            return;
        for (AbstractGroupObject* r : m_group->allGroupObjects())
            for (Effect e : owed) {
                if (!r->hasEffect(toInt(e)))
                    continue;
                const GLAppearanceID id = r->getAppearanceID(toInt(e));
                if (!id.isNull())
                    side->resetAppearanceContinuity(m_group->effectsSceneID(), m_group->effectsRenderGroupID(),
                                                    r->sceneObjectID, id);
            }
    });
}

// Counts from the back, so that an object put in front leaves the others' indexes as they are: of
// three objects the front one has 2 and the back one 0. The group is asked first, and the walk
// serves only objects it can't place. An object found by neither gets 0.
quint32 GroupEffectsBackend::phaseIndexOf(const AbstractGroupObject& object) const
{
    quint32 index = 0;
    if (m_group && m_group->placeFromBack(object, index))
        return index;
    for (AbstractGroupObject* o : m_groupObjects) {
        if (o == &object)
            return quint32(m_groupObjects.size()) - 1 - index;
        ++index;
    }
    return 0;
}

int GroupEffectsBackend::ownedSourceCount() const
{
    int n = 0;
    for (const auto& set : m_sets)
        if (set)
            n += set->ownedSourceCount();
    return n;
}

// Each accessor makes its set on first use and casts it without a check, so the class has to match
// what EffectParameters::create and the records give for that number. The reference holds until
// replaceSet drops the set.
#define OV_SET_ACCESSOR(Name, Class, Id)                                                                               \
    Class& GroupEffectsBackend::Name() const { return static_cast<Class&>(setOf(Id)); }
OV_SET_ACCESSOR(border, BorderEffectParameters, 0)
OV_SET_ACCESSOR(line, LineEffectParameters, 1)
OV_SET_ACCESSOR(plainColorNormal, PlainColorNormalEffectParameters, 3)
OV_SET_ACCESSOR(plainColorGradient, PlainColorGradientEffectParameters, 4)
OV_SET_ACCESSOR(plainColorRandom, PlainColorRandomEffectParameters, 5)
OV_SET_ACCESSOR(fillInside, FillInsideEffectParameters, 6)
OV_SET_ACCESSOR(fillOutside, FillOutsideEffectParameters, 7)
OV_SET_ACCESSOR(fillCorner, FillCornerEffectParameters, 8)
OV_SET_ACCESSOR(fillSwipeSolo, FillSwipeSoloEffectParameters, 9)
OV_SET_ACCESSOR(fillSwipeGlobal, FillSwipeGlobalEffectParameters, 10)
OV_SET_ACCESSOR(fillStairs, FillStairsEffectParameters, 11)
OV_SET_ACCESSOR(fillHypno, FillHypnoEffectParameters, 12)
OV_SET_ACCESSOR(fillStripes, FillStripesEffectParameters, 13)
OV_SET_ACCESSOR(fillDoubleStripes, FillDoubleStripesEffectParameters, 14)
OV_SET_ACCESSOR(fillMosaic, FillMosaicEffectParameters, 15)
OV_SET_ACCESSOR(structRadialGlow, StructRadialGlowEffectParameters, 16)
OV_SET_ACCESSOR(structWireFrame, StructWireFrameEffectParameters, 17)
OV_SET_ACCESSOR(structRoundTrip, StructRoundTripEffectParameters, 18)
OV_SET_ACCESSOR(structStrokes, StructStrokesEffectParameters, 19)
OV_SET_ACCESSOR(structOrigami, StructOrigamiEffectParameters, 20)
OV_SET_ACCESSOR(structElastic, StructElasticEffectParameters, 21)
OV_SET_ACCESSOR(rotation, RotationEffectParameters, 23)
OV_SET_ACCESSOR(snake, SnakeEffectParameters, 22)
#undef OV_SET_ACCESSOR

void GroupEffectsBackend::toggleEffect(Effect effect, bool on, const EffectsDone& asked)
{
    // Nothing to change: the caller is answered at once and no application is counted, so no
    // snapshot waits for it.
    if (hasEffect(effect) == on) {
        finish(asked, true);
        return;
    }
    // The switch counts as under way from here. The active set changes before any look does, so
    // hasEffect already gives the wanted state while the render side is still working.
    const EffectsDone done = GroupEffectsApplications::countedUntilDone(asked);
    if (on)
        m_activeEffectSet.insert(effect);
    else
        m_activeEffectSet.erase(effect);

    // The snake is switched for the whole group at once, with an empty list and without a look per
    // object, so there is no answer of the render side to wait for.
    if (effect == Effect::Snake) {
        if (on)
            snake().apply({}, 0);
        else
            snake().release({});
        finish(done, true);
        return;
    }

    EffectsDone last = done;
    if (on && hasEffect(Effect::Snake) && snake().appliesTo(toInt(effect))) {
        // The snake restarts and takes the new looks into its cycle.
        std::shared_ptr<bool> alive = m_alive;
        // The restart waits until every object has answered, when the new looks are bound. done is
        // called even if the backend is gone by then.
        last = [this, alive, done](bool ok) {
            if (*alive) {
                snake().release({});
                snake().apply({}, 0);
            }
            finish(done, ok);
        };
    }
    if (m_groupObjects.empty()) {
        finish(last, true);
        return;
    }
    EffectsDone step = joinCompletions(int(m_groupObjects.size()), last);
    // A copy is walked, because a step can complete inside the loop, and what done runs may change
    // the group's list.
    const std::list<AbstractGroupObject*> objects = m_groupObjects;
    for (AbstractGroupObject* object : objects) {
        if (object->kind() == 3) {
            // Players carry their texture look and nothing else.
            step(true);
            continue;
        }
        if (on)
            switchEffectOnObject(*object, effect, step);
        else
            switchEffectOffObject(*object, effect, step);
    }
}

void GroupEffectsBackend::switchOnDefaultEffects(const EffectsDone& done)
{
    toggleEffect(Effect::Border, true, done);
}

void GroupEffectsBackend::bindAppearance(AbstractGroupObject& object, Effect effect, GLAppearanceID identifier)
{
    // The identifier goes onto the object first, since apply is given the object and no
    // identifier. A null one is stored too: it marks the effect as present without a look.
    object.setAppearanceID(toInt(effect), identifier);
    if (EffectParameters* set = effectParameters(effect))
        set->apply({&object}, phaseIndexOf(object));
}

void GroupEffectsBackend::switchEffectOnObject(AbstractGroupObject& object, Effect effect, const EffectsDone& done)
{
    if (object.hasEffect(toInt(effect))) {
        if (EffectParameters* set = effectParameters(effect))
            set->apply({&object}, phaseIndexOf(object));
        finish(done, true);
        return;
    }
    GLAppearance* appearance = createEffectAppearance(effect);
    if (!appearance) {
        bindAppearance(object, effect, GLAppearanceID());
        finish(done, true);
        return;
    }
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    if (!side) {
        // Nobody took the look over, so it is deleted here. The null identifier keeps the effect
        // noted on the object; keptEffects finds it and has the looks made again with the next
        // record.
        delete appearance;
        object.setAppearanceID(toInt(effect), GLAppearanceID());
        qWarning().noquote() << "GroupEffectsBackend::switchEffectOnObject No render side: no look for effect"
                             << toInt(effect);
        finish(done, false);
        return;
    }
    // These decide whether the answer still applies: the flag for the backend, the token for the
    // object, then membership in the group. The token is needed beside the membership test, which
    // goes by address: a new object could stand where a deleted one was.
    std::shared_ptr<bool> alive = m_alive;
    std::weak_ptr<void> life = object.lifeToken();
    AbstractGroupObject* target = &object;
    side->addAppearance(m_group->effectsSceneID(), m_group->effectsRenderGroupID(), object.sceneObjectID, appearance,
                        [this, alive, life, target, effect, done](GLAppearanceID id) {
                            if (*alive && !life.expired() && m_group->containsGroupObject(target)) {
                                bindAppearance(*target, effect, id);
                                // A look made after the rotation was applied does not have it yet,
                                // so the rotation is applied again to this object.
                                if (hasEffect(Effect::Rotation))
                                    rotation().apply({target}, phaseIndexOf(*target));
                            }
                            // Outside the check, so that done is called for a vanished object too.
                            // A null identifier means that no look was made.
                            finish(done, !id.isNull());
                        });
}

void GroupEffectsBackend::switchEffectOffObject(AbstractGroupObject& object, Effect effect, const EffectsDone& done)
{
    if (!object.hasEffect(toInt(effect))) {
        finish(done, true);
        return;
    }
    const GLAppearanceID id = object.getAppearanceID(toInt(effect));
    // The entry goes before the render side answers, so switching the effect on again in the
    // meantime makes a new look and does not reuse the one being removed.
    object.removeAppearanceID(toInt(effect));
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    // Nothing to wait for. A null identifier, as the rotation has, counts as success; a look that
    // can't be removed for want of a render side also has its object released, but reports false.
    if (id.isNull() || !side) {
        if (EffectParameters* set = effectParameters(effect))
            set->release({&object});
        finish(done, id.isNull());
        return;
    }
    std::shared_ptr<bool> alive = m_alive;
    std::weak_ptr<void> life = object.lifeToken();
    AbstractGroupObject* target = &object;
    side->removeAppearance(m_group->effectsSceneID(), m_group->effectsRenderGroupID(), object.sceneObjectID, id,
                           [this, alive, life, target, effect, done](bool removed) {
                               if (*alive && !life.expired() && m_group->containsGroupObject(target))
                                   if (EffectParameters* set = effectParameters(effect))
                                       set->release({target});
                               finish(done, removed);
                           });
}

void GroupEffectsBackend::attachGroupObject(AbstractGroupObject& object, const EffectsDone& done)
{
    if (object.isMask()) {
        finish(done, true);
        return;
    }
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    if (object.kind() == 3) {
        switchEffectOnObject(object, Effect::PlayerTexture, done);
        if (object.isClipped() && side)
            side->setSceneObjectClipped(m_group->effectsSceneID(), m_group->effectsRenderGroupID(),
                                        object.sceneObjectID, true);
        return;
    }
    // An ordinary shape marks the group's shape region, which clipped
    // effects and post shaders are drawn inside (and is no mask).
    if (side && object.sceneObjectID.value() != 0)
        side->setSceneObjectClipShape(m_group->effectsSceneID(), m_group->effectsRenderGroupID(),
                                      object.sceneObjectID, true);
    const std::vector<Effect> effects = activeEffects();
    if (effects.empty()) {
        finish(done, true);
        return;
    }
    // The early return above keeps the count over 0. Phases are restarted whether or not a look
    // was made.
    EffectsDone joined = joinCompletions(int(effects.size()), done);
    std::shared_ptr<bool> alive = m_alive;
    for (Effect e : effects) {
        switchEffectOnObject(object, e, [this, alive, e, joined](bool ok) {
            if (*alive)
                restartPhasesSoon(e);
            joined(ok);
        });
    }
}

// Puts a record in the place of a set without touching any look, so the old set has to release its
// objects before and the new one be applied after, as applyBlueprint does. References to the old
// set end here. The record is not copied: setOf clones it on first use. A null record leaves the
// old set in place.
void GroupEffectsBackend::replaceSet(Effect effect, std::shared_ptr<EffectParameters> record)
{
    if (!hasParameterSet(toInt(effect)) || !record)
        return;
    reserveSlot(toInt(effect));
    m_sets[std::size_t(toInt(effect))].reset();
    m_records[std::size_t(toInt(effect))] = std::move(record);
}

void GroupEffectsBackend::restoreSnakeOrder()
{
    // A snake that is off, never made and names no path has no order to
    // restore: its set stays a shared record until it is used.
    if (!hasEffect(Effect::Snake) && !hasMadeParameters(Effect::Snake)) {
        const auto record = std::static_pointer_cast<const SnakeEffectParameters>(parametersRecord(Effect::Snake));
        if (!record || (record->snakeObjects.empty() && record->pathPoints.empty()))
            return;
    }
    // Stored shape numbers win; the drawn path is replayed only when there are none. Shapes that
    // have no object in the group drop out in orderedGroupObjects.
    std::vector<MappingGeoObjectID> ids;
    for (quint32 id : snake().snakeObjects)
        ids.emplace_back(id);
    if (ids.empty() && !snake().pathPoints.empty())
        ids = shapesAlongPathPoints();
    snake().setPathObjects(orderedGroupObjects(ids));
}

std::vector<MappingGeoObjectID> GroupEffectsBackend::shapesAlongPathPoints() const
{
    // Older files keep the snake as the stroke drawn over the map: replay it
    // over the group's visible shapes (players excluded).
    Mapping* map = MappingManager::exists() ? MappingManager::instance()->mapping(m_group->effectsMappingID())
                                            : nullptr;
    if (!map)
        return {};
    const std::list<AbstractGroupObject*> objects = m_group->allGroupObjects();
    auto accepts = [&objects](const MappingGeoObject& shape) {
        if (shape.isPlayer())
            return false;
        return std::any_of(objects.begin(), objects.end(), [&shape](const AbstractGroupObject* o) {
            return o->shapeID() == shape.id() && o->visible;
        });
    };
    std::vector<Coordinates> positions;
    positions.reserve(snake().pathPoints.size());
    for (const QPointF& p : snake().pathPoints)
        positions.emplace_back(float(p.x()), float(p.y()));
    const MappingPath path(map, positions, accepts);
    return path.mappingGeoObjectIDsSnapshot();
}

// Works in two rounds. First each effect in the record's order is switched off, or only released
// when its looks are kept, and gets its new set; once all have answered, switchOn turns on or
// reapplies the recorded effects. Example: Border and FillInside are on with live looks, and the
// record has Border and Rotation. Border is released, FillInside loses its looks and the sets are
// replaced; then Border is applied to its old looks and Rotation is switched on.
void GroupEffectsBackend::applyBlueprint(const std::shared_ptr<GroupEffectsBlueprint>& blueprint,
                                         const EffectsDone& asked)
{
    if (!blueprint) {
        qWarning().noquote() << "GroupEffectsBackend::applyBlueprint No blueprint";
        finish(asked, false);
        return;
    }
    const EffectsDone done = GroupEffectsApplications::countedUntilDone(asked);
    std::shared_ptr<bool> alive = m_alive;
    std::vector<Effect> activated;
    for (Effect e : blueprint->activatedEffects) {
        // Stored as read: a number that names no effect is left out.
        if (hasParameterSet(toInt(e)))
            activated.push_back(e);
        else
            qWarning().noquote() << "GroupEffectsBackend::applyBlueprint Unknown effect" << toInt(e);
    }
    // Holds a failure of the first round, so that the final answer is false even when the second
    // round succeeds.
    auto state = std::make_shared<bool>(true);
    // The last step for every path below. The notice goes out after a failure as well, since the
    // sets and the active effects have changed all the same.
    auto last = [this, alive, done, state](bool ok) {
        if (*alive) {
            restoreSnakeOrder();
            emit GroupEffectsNotifier::instance().groupEffectsApplied(m_group->effectsSceneID(),
                                                                      m_group->effectsRenderGroupID());
        }
        finish(done, *state && ok);
    };
    // Without objects no effect has a look to switch: the record's sets and
    // effects are taken as they are. The snake starts and stops its own
    // cycle, so a record or a group with it goes the long way.
    const bool snakeAsked = std::find(activated.begin(), activated.end(), Effect::Snake) != activated.end();
    if (m_groupObjects.empty() && !snakeAsked && !hasEffect(Effect::Snake)) {
        for (Effect e : recordOrderEffects())
            replaceSet(e, blueprint->sharedParameters(e));
        // Repeated entries fall together in the set. attachGroupObject makes the looks for objects
        // that come later.
        m_activeEffectSet = std::set<Effect>(activated.begin(), activated.end());
        last(true);
        return;
    }
    // Looks of effects that stay on are kept when that draws the same as
    // making them again: their sets are swapped in place and their phases
    // restart. Making a look builds its shader program, by far the largest
    // cost of a snapshot.
    const std::set<Effect> kept = keptEffects(activated);
    auto switchOn = [this, alive, activated, kept, last, state](bool ok) {
        *state = *state && ok;
        if (!*alive || activated.empty()) {
            last(true);
            return;
        }
        // The count covers repeated entries, so each has to answer: a repeated kept effect is
        // reapplied once but reports twice, and a repeated switch-on finds the effect on and
        // completes at once.
        EffectsDone joined = joinCompletions(int(activated.size()), last);
        std::set<Effect> reapplied;
        for (Effect e : activated) {
            if (kept.count(e) == 0)
                toggleEffect(e, true, joined);
            else {
                if (reapplied.insert(e).second)
                    reapplyKeptEffect(e);
                joined(true);
            }
        }
    };
    // Goes over the whole order and not only the active effects, because the sets of effects that
    // are off are replaced too. For those toggleEffect completes at once.
    const std::vector<Effect>& order = recordOrderEffects();
    EffectsDone replaced = joinCompletions(int(order.size()), switchOn);
    for (Effect e : order) {
        auto replace = [this, alive, blueprint, e, replaced](bool ok) {
            if (*alive)
                replaceSet(e, blueprint->sharedParameters(e));
            replaced(ok);
        };
        if (kept.count(e) == 0) {
            toggleEffect(e, false, replace);
        } else {
            // Release comes first, while the old set still exists; replace drops it.
            releaseKeptEffect(e);
            replace(true);
        }
    }
}

// Returns the effects that are on now and also recorded, or none: a single shape or pair that does
// not fit empties the result, and applyBlueprint then makes every look again.
std::set<Effect> GroupEffectsBackend::keptEffects(const std::vector<Effect>& activated) const
{
    std::set<Effect> kept;
    for (Effect e : activated)
        if (hasEffect(e))
            kept.insert(e);
    auto hasLook = [](Effect e) { return effectDrawsLook(toInt(e)); };
    // Every shape must carry a live look of every kept effect; a look the
    // render side refused is made again.
    for (const AbstractGroupObject* o : m_groupObjects) {
        if (o->kind() == 3)
            continue;
        for (Effect e : kept)
            if (hasLook(e) && (!o->hasEffect(toInt(e)) || o->getAppearanceID(toInt(e)).isNull()))
                return {};
    }
    // A scene object draws its looks by type, and looks of one type in the
    // order they were made. These effects share a look type: a kept look
    // stays before a new one, so the result must match the list's order.
    const std::pair<Effect, Effect> sharingType[] = {{Effect::PlainColorNormal, Effect::PlainColorRandom},
                                                     {Effect::FillSwipeSolo, Effect::FillSwipeGlobal}};
    for (const auto& [a, b] : sharingType) {
        const auto ia = std::find(activated.begin(), activated.end(), a);
        const auto ib = std::find(activated.begin(), activated.end(), b);
        if (ia == activated.end() || ib == activated.end())
            continue;
        // Example: the record lists PlainColorRandom before PlainColorNormal, so aFirst is false.
        // If only PlainColorNormal is on, its kept look would stay before the new one; keptA
        // differs from aFirst and nothing is kept. If both are kept, the smaller identifier is
        // taken as the older look, and on each shape the two have to match the list's order.
        const bool aFirst = ia < ib;
        const bool keptA = kept.count(a) != 0;
        const bool keptB = kept.count(b) != 0;
        if (keptA && keptB) {
            for (const AbstractGroupObject* o : m_groupObjects)
                if (o->kind() != 3
                    && (o->getAppearanceID(toInt(a)).value() < o->getAppearanceID(toInt(b)).value()) != aFirst)
                    return {};
        } else if (keptA != keptB && keptA != aFirst) {
            return {};
        }
    }
    return kept;
}

// Detaches the objects from the old set while their looks stay in the scene. reapplyKeptEffect is
// the other half, once the set has been replaced.
void GroupEffectsBackend::releaseKeptEffect(Effect effect)
{
    if (effect == Effect::Snake) {
        snake().release({});
        return;
    }
    // Without objects there is nothing to let go, and the set is not made
    // for it.
    if (m_groupObjects.empty())
        return;
    EffectParameters* set = effectParameters(effect);
    if (!set)
        return;
    const std::list<AbstractGroupObject*> objects = m_groupObjects;
    for (AbstractGroupObject* o : objects)
        if (o->kind() != 3 && o->hasEffect(toInt(effect)))
            set->release({o});
}

// Hands the objects to the new set and restarts the phase of each look, since the look itself was
// not made anew.
void GroupEffectsBackend::reapplyKeptEffect(Effect effect)
{
    if (effect == Effect::Snake) {
        snake().apply({}, 0);
        return;
    }
    if (m_groupObjects.empty())
        return;
    EffectParameters* set = effectParameters(effect);
    if (!set)
        return;
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    const std::list<AbstractGroupObject*> objects = m_groupObjects;
    // Each object's phase index (phaseIndexOf) counted along the walk: a
    // search per object is a square of the group's size.
    quint32 phase = quint32(objects.size());
    for (AbstractGroupObject* o : objects) {
        // Counted down before players are skipped, so that they take an index too: with a player
        // between two shapes, the front shape gets 2 and the back one 0.
        --phase;
        if (o->kind() == 3)
            continue;
        if (!o->hasEffect(toInt(effect))) {
            // Rotation has no look of its own: a shape without its entry
            // gets one, as switching it on would give.
            if (!effectDrawsLook(toInt(effect)))
                bindAppearance(*o, effect, GLAppearanceID());
            continue;
        }
        set->apply({o}, phase);
        const GLAppearanceID id = o->getAppearanceID(toInt(effect));
        if (id.isNull())
            continue;
        // The rotation stays on the kept look: a kept rotation is let go and
        // taken again at its own turn in the list, over every look.
        if (side)
            side->resetAppearanceContinuity(m_group->effectsSceneID(), m_group->effectsRenderGroupID(),
                                            o->sceneObjectID, id);
    }
}

void GroupEffectsBackend::setSnakePath(const std::vector<MappingGeoObjectID>& orderedShapes)
{
    snake().setPathObjects(orderedGroupObjects(orderedShapes));
}

// Follows the order of shapes, not that of the group. A shape without an object here is left out,
// and one named twice comes twice.
std::list<AbstractGroupObject*> GroupEffectsBackend::orderedGroupObjects(
    const std::vector<MappingGeoObjectID>& shapes) const
{
    std::list<AbstractGroupObject*> out;
    for (MappingGeoObjectID id : shapes) {
        const auto it = std::find_if(m_groupObjects.begin(), m_groupObjects.end(),
                                     [id](AbstractGroupObject* o) { return o->shapeID() == id; });
        if (it != m_groupObjects.end())
            out.push_back(*it);
    }
    return out;
}

namespace {

// A read of the group's render group on the render side: the fallback when
// the group has no render group yet or no render side answers.
template <typename T, typename Read>
T readRenderGroup(SceneID scene, RenderGroupID group, const std::shared_ptr<EffectsRenderSide>& side, T fallback,
                  Read read)
{
    if (scene.isNull() || group.isNull()) {
        qWarning().noquote() << "getRenderGroupProperty: invalid IDs";
        return fallback;
    }
    return side ? read(*side, scene, group) : fallback;
}

} // namespace

int GroupEffectsBackend::renderGroupProperty(int property, int fallback) const
{
    // A render group as made shows the defaults: no read, which also spares
    // asking for a scene the render thread has not made yet (a new
    // sequence's, while the panels already follow it).
    if (m_renderGroupAsMade)
        return property >= 0 && property < int(RenderGroup::defaultProperties.size())
                   ? RenderGroup::defaultProperties[std::size_t(property)]
                   : fallback;
    return readRenderGroup(m_group->effectsSceneID(), m_group->effectsRenderGroupID(), effectsRenderSide(), fallback,
                           [&](EffectsRenderSide& side, SceneID scene, RenderGroupID group) {
                               return side.renderGroupProperty(scene, group, property, fallback);
                           });
}

// The order is that of the property indexes: blend mode, MSAA correction, effects clipped, shaders
// clipped. applyRenderGroupSettings relies on it.
std::array<int, 4> GroupEffectsBackend::renderGroupProperties() const
{
    if (m_renderGroupAsMade)
        return RenderGroup::defaultProperties;
    const std::array<int, 4> fallback {0, 0, 0, 0};
    return readRenderGroup(m_group->effectsSceneID(), m_group->effectsRenderGroupID(), effectsRenderSide(), fallback,
                           [&](EffectsRenderSide& side, SceneID scene, RenderGroupID group) {
                               return side.renderGroupProperties(scene, group, fallback);
                           });
}

int GroupEffectsBackend::blendMode() const
{
    return renderGroupProperty(0, 0);
}

bool GroupEffectsBackend::msaaCorrection() const
{
    return renderGroupProperty(1, 0) != 0;
}

bool GroupEffectsBackend::effectsClipped() const
{
    return renderGroupProperty(2, 0) != 0;
}

bool GroupEffectsBackend::shadersClipped() const
{
    return renderGroupProperty(3, 0) != 0;
}

void GroupEffectsBackend::setBlendMode(int mode, std::function<void()> done)
{
    sendBlendMode(mode, blendMode(), std::move(done));
}

void GroupEffectsBackend::sendBlendMode(int mode, int shown, std::function<void()> done)
{
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    // Until a mode is sent, the render group's own is the final one: a group
    // built from a record with the mode it has needs no round trip.
    if (!side || (!m_blendModeSent && shown == mode)) {
        if (done)
            done();
        return;
    }
    // Set on sending, not on arrival, because the mode read back may lag behind. Say 1 is on its
    // way while 0 is still shown: a request for 0 has to go out, or 1 would stay.
    m_blendModeSent = true;
    m_renderGroupAsMade = false;
    std::shared_ptr<bool> alive = m_alive;
    // The group hears of the change in the completion, and only while the backend lives; done is
    // called either way.
    side->setRenderGroupBlendMode(m_group->effectsSceneID(), m_group->effectsRenderGroupID(), mode,
                                  [this, alive, mode, done] {
                                      if (*alive)
                                          m_group->renderGroupPropertyChanged(0, mode);
                                      if (done)
                                          done();
                                  });
}

void GroupEffectsBackend::setMsaaCorrection(bool on, std::function<void()> done)
{
    sendFlag(1, on, msaaCorrection(), std::move(done));
}

void GroupEffectsBackend::setEffectsClipped(bool on, std::function<void()> done)
{
    sendFlag(2, on, effectsClipped(), std::move(done));
}

void GroupEffectsBackend::setShadersClipped(bool on, std::function<void()> done)
{
    sendFlag(3, on, shadersClipped(), std::move(done));
}

void GroupEffectsBackend::applyRenderGroupSettings(int mode, bool msaaCorrection, bool effectsClipped,
                                                   bool shadersClipped, std::function<void()> done)
{
    // One read of what the render group shows, for a group being built:
    // none while it shows what it was made with.
    const std::array<int, 4> shown = renderGroupProperties();
    // Only the blend mode carries done; the flags go out without a completion. The values shown
    // were read before the first send, which ends the as-made state and would turn each later read
    // into a question to the render side.
    sendBlendMode(mode, shown[0], std::move(done));
    sendFlag(1, msaaCorrection, shown[1] != 0);
    sendFlag(2, effectsClipped, shown[2] != 0);
    sendFlag(3, shadersClipped, shown[3] != 0);
}

// property has to be 1 to 3. Index 0 is the blend mode, which sendBlendMode sends, so its entry in
// setters is null.
void GroupEffectsBackend::sendFlag(int property, bool on, bool shown, std::function<void()> done)
{
    // The render side's setter of each flag, by its index among the
    // render-group properties.
    using Setter = void (EffectsRenderSide::*)(SceneID, RenderGroupID, bool, std::function<void()>);
    static constexpr Setter setters[] = {nullptr, &EffectsRenderSide::setRenderGroupMsaaCorrection,
                                         &EffectsRenderSide::setRenderGroupEffectsClipped,
                                         &EffectsRenderSide::setRenderGroupShadersClipped};
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    // A flag already shown needs no command, and the as-made state stays: a new group given the
    // default settings sends nothing and asks nothing.
    if (!side || shown == on) {
        if (done)
            done();
        return;
    }
    m_renderGroupAsMade = false;
    std::shared_ptr<bool> alive = m_alive;
    ((*side).*setters[property])(m_group->effectsSceneID(), m_group->effectsRenderGroupID(), on,
                                 [this, alive, property, on, done] {
                                     if (*alive)
                                         m_group->renderGroupPropertyChanged(property, on);
                                     if (done)
                                         done();
                                 });
}

} // namespace OV2
