#pragma once

// Everything a group knows about its generative effects: one parameter set
// per effect, the effects switched on, and the switching itself (the looks
// made for and removed from the group's shapes, snapshots applied). Its
// per-key setters are the last step of every effect edit before the values
// go to the render side. GUI thread.

#include "app/Effects/effect.h"
#include "app/Effects/effectparameters.h"
#include "app/Groups/groupeffectsbackendsetters.h"
#include "src/core/base/ids.h"

#include <QObject>

#include <glm/vec4.hpp>

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <vector>

namespace OV2 {

class AbstractGroupObject;
class BorderEffectParameters;
class FillCornerEffectParameters;
class FillDoubleStripesEffectParameters;
class FillHypnoEffectParameters;
class FillInsideEffectParameters;
class FillMosaicEffectParameters;
class FillOutsideEffectParameters;
class FillStairsEffectParameters;
class FillStripesEffectParameters;
class FillSwipeGlobalEffectParameters;
class FillSwipeSoloEffectParameters;
class GLAppearance;
class GroupEffectsBlueprint;
class LineEffectParameters;
class PlainColorGradientEffectParameters;
class PlainColorNormalEffectParameters;
class PlainColorRandomEffectParameters;
class PresetTarget;
class RotationEffectParameters;
class SnakeEffectParameters;
class StructElasticEffectParameters;
class StructOrigamiEffectParameters;
class StructRadialGlowEffectParameters;
class StructRoundTripEffectParameters;
class StructStrokesEffectParameters;
class StructWireFrameEffectParameters;

// Runs exactly once; ok is false when a step was refused on the way (the
// operation still finished every other step).
using EffectsDone = std::function<void(bool ok)>;

// What the effects backend needs of its group; the group content
// implements it, and a test or a tool can use a StandaloneEffectsGroup.
class EffectsGroup
{
public:
    virtual ~EffectsGroup() = default;
    virtual SceneID effectsSceneID() const = 0;
    virtual RenderGroupID effectsRenderGroupID() const = 0;
    virtual MappingID effectsMappingID() const { return MappingID(); }
    // Whether the object still belongs to the group (checked after each
    // trip to the render side).
    virtual bool containsGroupObject(const AbstractGroupObject* object) const = 0;
    // Every object of the group: shapes, masks and players.
    virtual std::list<AbstractGroupObject*> allGroupObjects() const = 0;
    // The object's place counted from the back of the list the effects
    // walk (0 for an object not in it, as the walk finds), where the group
    // keeps the places (true); false where it keeps none and the list is
    // walked.
    virtual bool placeFromBack(const AbstractGroupObject& object, quint32& index) const
    {
        Q_UNUSED(object) Q_UNUSED(index)
        return false;
    }
    // A render-group property changed on the render side (any thread):
    // 0 blend mode, 1 MSAA correction, 2 effects clipped, 3 shaders clipped.
    virtual void renderGroupPropertyChanged(int property, int value) { Q_UNUSED(property) Q_UNUSED(value) }
};

// The look an effect puts on each shape, new and owned by the caller; null
// for the snake, the rotation and numbers outside 0..23.
GLAppearance* createEffectAppearance(Effect effect);

class GroupEffectsBackend : public QObject
{
public:
    GroupEffectsBackend(EffectsGroup* group, std::list<AbstractGroupObject*>& groupObjects);
    ~GroupEffectsBackend() override;

    // Null for 2 and any number naming no effect. A set is made when first
    // asked for, from the record last applied or with its defaults.
    EffectParameters* effectParameters(Effect effect) const;
    EffectParameters* effectParameters(int effect) const;
    // The value at index of a look of shader files, kept in its range and
    // sent to the shapes carrying the look; nothing for another effect.
    void setShaderLookValue(Effect look, int index, const glm::vec4& value);
    bool hasEffect(Effect effect) const;
    bool isCategoryActive(EffectType category) const;
    // Ascending identifiers, so files and attach order never depend on the
    // build.
    std::vector<Effect> activeEffects() const;
    // The group's effect preset targets by preset type 0 to 7 (the whole
    // set, then one per family); null, logged, for another type or a group
    // that is no group content.
    PresetTarget* presetTarget(int presetType) const;

    void toggleEffect(Effect effect, bool on, const EffectsDone& done);
    // What a new group does once: the border on.
    void switchOnDefaultEffects(const EffectsDone& done);
    void switchEffectOnObject(AbstractGroupObject& object, Effect effect, const EffectsDone& done);
    void switchEffectOffObject(AbstractGroupObject& object, Effect effect, const EffectsDone& done);
    void bindAppearance(AbstractGroupObject& object, Effect effect, GLAppearanceID identifier);
    void attachGroupObject(AbstractGroupObject& object, const EffectsDone& done);
    void applyBlueprint(const std::shared_ptr<GroupEffectsBlueprint>& blueprint, const EffectsDone& done);
    // The group objects of the path's shapes, in path order, go to the snake.
    void setSnakePath(const std::vector<MappingGeoObjectID>& orderedShapes);
    std::list<AbstractGroupObject*> orderedGroupObjects(const std::vector<MappingGeoObjectID>& shapes) const;
    // Number of objects after this one in the shapes list (0 when absent).
    quint32 phaseIndexOf(const AbstractGroupObject& object) const;

    int blendMode() const;
    bool msaaCorrection() const;
    bool effectsClipped() const;
    bool shadersClipped() const;
    // The four above read at once: blend mode, MSAA correction, effects
    // clipped, shaders clipped (0 or 1 for the flags).
    std::array<int, 4> renderGroupProperties() const;
    // done (may be empty) runs once the group shows the mode: at once when
    // no mode was ever sent and the render group shows it already.
    void setBlendMode(int mode, std::function<void()> done = {});
    // done (may be empty) runs once the render group shows the flag.
    void setMsaaCorrection(bool on, std::function<void()> done = {});
    void setEffectsClipped(bool on, std::function<void()> done = {});
    void setShadersClipped(bool on, std::function<void()> done = {});
    // The four at once, with one read of what the render group shows (none
    // while it is as made: nothing was sent to it); done as for setBlendMode.
    void applyRenderGroupSettings(int mode, bool msaaCorrection, bool effectsClipped, bool shadersClipped,
                                  std::function<void()> done = {});
    // A property set on the render group by other means than these setters.
    void renderGroupChangedElsewhere() { m_renderGroupAsMade = false; }

    EffectsGroup* group() const { return m_group; }
    const std::list<AbstractGroupObject*>& groupObjects() const { return m_groupObjects; }
    // Sources the sets made themselves (random colours, the snake
    // envelope), for the checks that applying leaves none behind.
    int ownedSourceCount() const;
    // The effect's values as a detached record for a blueprint: the record
    // the set would be made from while it was never asked for (shared,
    // never to be changed while shared), else a copy of the set.
    std::shared_ptr<EffectParameters> parametersRecord(Effect effect) const;
    // Whether the effect's set was made (tests: applying records makes none
    // that nobody asked for).
    bool hasMadeParameters(Effect effect) const;

    BorderEffectParameters& border() const;
    LineEffectParameters& line() const;
    PlainColorNormalEffectParameters& plainColorNormal() const;
    PlainColorGradientEffectParameters& plainColorGradient() const;
    PlainColorRandomEffectParameters& plainColorRandom() const;
    FillInsideEffectParameters& fillInside() const;
    FillOutsideEffectParameters& fillOutside() const;
    FillCornerEffectParameters& fillCorner() const;
    FillSwipeSoloEffectParameters& fillSwipeSolo() const;
    FillSwipeGlobalEffectParameters& fillSwipeGlobal() const;
    FillStairsEffectParameters& fillStairs() const;
    FillHypnoEffectParameters& fillHypno() const;
    FillStripesEffectParameters& fillStripes() const;
    FillDoubleStripesEffectParameters& fillDoubleStripes() const;
    FillMosaicEffectParameters& fillMosaic() const;
    StructRadialGlowEffectParameters& structRadialGlow() const;
    StructWireFrameEffectParameters& structWireFrame() const;
    StructRoundTripEffectParameters& structRoundTrip() const;
    StructStrokesEffectParameters& structStrokes() const;
    StructOrigamiEffectParameters& structOrigami() const;
    StructElasticEffectParameters& structElastic() const;
    RotationEffectParameters& rotation() const;
    SnakeEffectParameters& snake() const;

    // The per-key setters: one per editable value of every effect, a row
    // each of groupeffectsbackendsetters.h. The set stores the value and
    // sends it to the objects carrying the effect.
#define OV2_GROUP_EFFECT_SETTER(setter, Value, set, ...) void setter(Value value);
    OV2_GROUP_EFFECT_SETTERS(OV2_GROUP_EFFECT_SETTER)
#undef OV2_GROUP_EFFECT_SETTER
    // The edits of two values, or of one with a fixed second, through the
    // same door: the gradient's angle range (either order), a colour added
    // to the random pool with weight 5, a pool colour and its weight by index.
    void setGradientAngleRange(float a, float b);
    void addRandomPoolColor(const glm::vec4& value);
    void setRandomPoolColor(int index, const glm::vec4& value);
    void setRandomPoolWeight(int index, int weight);

private:
    // The door of every per-key setter: target a member of the set (stored
    // and sent as its row in the set's field table says) or a setter of the
    // set that treats the value by hand; with onMember, a setter of the
    // member called on it instead. The values go as the target's parameters
    // take them, followed by the group's shapes and phase index 0 where it
    // takes those too.
    template<auto target, auto onMember = nullptr, class Set, class... Values>
    void setField(Set& set, const Values&... values);
    // The set, made on first use; the id must name a set.
    EffectParameters& setOf(int id) const;
    // The set is dropped; the record stands for it until asked for.
    void replaceSet(Effect effect, std::shared_ptr<EffectParameters> record);
    void restoreSnakeOrder();
    // The effects of the list that are on now and whose looks can stay
    // through a snapshot; empty when every look must be made again.
    std::set<Effect> keptEffects(const std::vector<Effect>& activated) const;
    // The old set lets go of the kept looks, the new one takes them.
    void releaseKeptEffect(Effect effect);
    void reapplyKeptEffect(Effect effect);
    // The shapes the older stored stroke (the snake's pathPoints) crosses.
    std::vector<MappingGeoObjectID> shapesAlongPathPoints() const;
    int renderGroupProperty(int property, int fallback) const;
    // Send a value unless the render group shows it already (shown).
    // Makes room for the identifier in the sets and records.
    void reserveSlot(int id) const;
    void sendBlendMode(int mode, int shown, std::function<void()> done);
    void sendFlag(int property, bool on, bool shown, std::function<void()> done = {});

    EffectsGroup* m_group;
    mutable std::vector<std::shared_ptr<PresetTarget>> m_presetTargets;
    std::list<AbstractGroupObject*>& m_groupObjects;
    std::set<Effect> m_activeEffectSet;
    // A blend mode was sent to the render group (its answer may be pending).
    bool m_blendModeSent = false;
    // The group is made on a render group just made, and shows what it was
    // made with until a property is sent (or previewed) to it.
    bool m_renderGroupAsMade = true;
    // A group mostly carries a few of its effects: a duplicated or loaded
    // group keeps the records it was given and makes the sets of the others
    // only when one is edited, shown or captured as a copy. By identifier,
    // one place for each effect (effectCount()).
    mutable std::vector<std::unique_ptr<EffectParameters>> m_sets;
    mutable std::vector<std::shared_ptr<EffectParameters>> m_records;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Effects whose looks restart their phases together once the objects
    // attached in this turn of the event loop are in.
    std::set<Effect> m_phaseRestartsOwed;
    void restartPhasesSoon(Effect effect);
};

// The effects a new group starts with: default sets, the border on. Built
// on first use.
const GroupEffectsBlueprint& defaultGroupEffectsBlueprint();
// A copy of it the caller may change.
std::shared_ptr<GroupEffectsBlueprint> makeDefaultGroupEffectsBlueprint();

} // namespace OV2
