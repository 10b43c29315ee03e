#pragma once

// Everything a group knows about its generative effects: one parameter set
// per effect, the effects switched on, and the switching itself (the looks
// made for and removed from the group's shapes, snapshots applied). Its
// per-key setters are the last step of every effect edit before the values
// go to the render side. GUI thread.

#include "app/Effects/effect.h"
#include "app/Effects/effectparameters.h"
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
class EffectPresetTarget;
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

    // The per-key setters: one per editable value of every effect. Each
    // forwards to its set with the shapes list and phase index 0; the set
    // stores the value and sends it to the objects carrying the effect.
    void setBorderColor(const glm::vec4& value);
    void setBorderThickness(float value);
    void setBorderDepth(float value);
    void setBorderRepeatsNumber(int value);
    void setBorderInnerOffset(float value);
    void setBorderMode(const int& value);
    void setBorderPhaseOffset(float value);
    void setBorderScaleMode(bool value);
    void setBorderSpeed(float value);
    void setBorderSpeedOrTempo(const int& value);
    void setBorderTempoMultiplier(float value);
    void setBorderUsesCustomCenter(bool value);
    void setLineColor(const glm::vec4& value);
    void setLineThickness(float value);
    void setLineFade(float value);
    void setLineSpeed(float value);
    void setLineLength(float value);
    void setLineDepth(float value);
    void setLineRepeatsNumber(int value);
    void setLineInnerOffset(float value);
    void setLineMode(const int& value);
    void setLineDashesNumber(int value);
    void setLinePhaseOffset(float value);
    void setLineDirection(const int& value);
    void setLineScaleMode(bool value);
    void setLineUsesCustomCenter(bool value);
    void setPlainColor(const glm::vec4& value);
    void setGradientColor1(const glm::vec4& value);
    void setGradientColor2(const glm::vec4& value);
    void setGradientColorsProportion(float value);
    void setGradientBlendMode(int value);
    void setGradientMode(int value);
    void setGradientAngle(float value);
    void setGradientAngleRange(float a, float b);
    void setGradientMotionMode(int value);
    void setGradientRotateDirection(int value);
    void addRandomPoolColor(const glm::vec4& value);
    void removeRandomPoolColor(int index);
    void setRandomPoolColor(int index, const glm::vec4& value);
    void setRandomPoolWeight(int index, int weight);
    void setRandomFrequency(float value);
    void setRandomTempoMultiplier(float value);
    void setRandomTempoMode(bool value);
    void setRandomFade(float value);
    void setFillInsideColor(const glm::vec4& value);
    void setFillInsidePercentage(float value);
    void setFillInsideFade(float value);
    void setFillInsidePhaseFactor(float value);
    void setFillInsideUsesCustomCenter(bool value);
    void setFillOutsideColor(const glm::vec4& value);
    void setFillOutsidePercentage(float value);
    void setFillOutsideFade(float value);
    void setFillOutsidePhaseFactor(float value);
    void setFillOutsideUsesCustomCenter(bool value);
    void setFillCornerColor(const glm::vec4& value);
    void setFillCornerPercentage(float value);
    void setFillCornerPhaseFactor(float value);
    void setFillSwipeSoloColor(const glm::vec4& value);
    void setFillSwipeSoloAngle(float value);
    void setFillSwipeSoloFade(float value);
    void setFillSwipeSoloPercentage(float value);
    void setFillSwipeSoloPhaseFactor(float value);
    void setFillSwipeGlobalColor(const glm::vec4& value);
    void setFillSwipeGlobalAngle(float value);
    void setFillSwipeGlobalFade(float value);
    void setFillSwipeGlobalPercentage(float value);
    void setFillStairsColor(const glm::vec4& value);
    void setFillStairsAngle(float value);
    void setFillStairsFade(float value);
    void setFillStairsPercentage(float value);
    void setFillStairsPhaseFactor(float value);
    void setFillHypnoColor(const glm::vec4& value);
    void setFillHypnoFrequency(float value);
    void setFillHypnoPhaseOffset(float value);
    void setFillHypnoUsesCustomCenter(bool value);
    void setFillStripesColor(const glm::vec4& value);
    void setFillStripesWidth(float value);
    void setFillStripesSpacing(float value);
    void setFillStripesAngle(float value);
    void setFillStripesSpeed(float value);
    void setFillStripesPhaseOffset(float value);
    void setFillDoubleStripesColor(const glm::vec4& value);
    void setFillDoubleStripesWidth1(float value);
    void setFillDoubleStripesWidth2(float value);
    void setFillDoubleStripesSpacing1(float value);
    void setFillDoubleStripesSpacing2(float value);
    void setFillDoubleStripesSpeed1(float value);
    void setFillDoubleStripesSpeed2(float value);
    void setFillDoubleStripesAngle1(float value);
    void setFillDoubleStripesAngle2(float value);
    void setFillDoubleStripesPhaseOffset(float value);
    void setFillMosaicColor(const glm::vec4& value);
    void setFillMosaicFrequency(float value);
    void setFillMosaicPhaseOffset(float value);
    void setFillMosaicUsesCustomCenter(bool value);
    void setRadialGlowColor(const glm::vec4& value);
    void setRadialGlowThickness(float value);
    void setRadialGlowSpeed(float value);
    void setRadialGlowInnerPhase(float value);
    void setRadialGlowPhaseOffset(float value);
    void setRadialGlowStrokes(unsigned value);
    void setRadialGlowWaves(unsigned value);
    void setRadialGlowUsesCustomCenter(bool value);
    void setWireFrameColor(const glm::vec4& value);
    void setWireFrameThickness(float value);
    void setWireFrameSpeed(float value);
    void setWireFrameInnerPhase(float value);
    void setWireFramePhaseOffset(float value);
    void setWireFrameStrokes(unsigned value);
    void setWireFrameWaves(unsigned value);
    void setWireFrameDirection(int value);
    void setRoundTripColor(const glm::vec4& value);
    void setRoundTripThickness(float value);
    void setRoundTripSpeed(float value);
    void setRoundTripInnerPhase(float value);
    void setRoundTripPhaseOffset(float value);
    void setRoundTripStrokes(unsigned value);
    void setRoundTripWaves(unsigned value);
    void setRoundTripDirection(int value);
    void setRoundTripUsesCustomCenter(bool value);
    void setRoundTripDepth(float value);
    void setStrokesColor(const glm::vec4& value);
    void setStrokesThickness(float value);
    void setStrokesSpeed(float value);
    void setStrokesInnerPhase(float value);
    void setStrokesPhaseOffset(float value);
    void setStrokesStrokes(unsigned value);
    void setStrokesDirection(int value);
    void setOrigamiColor(const glm::vec4& value);
    void setOrigamiThickness(float value);
    void setOrigamiSpeed(float value);
    void setOrigamiInnerPhase(float value);
    void setOrigamiPhaseOffset(float value);
    void setOrigamiInstances(unsigned value);
    void setElasticColor(const glm::vec4& value);
    void setElasticThickness(float value);
    void setElasticSpeed(float value);
    void setElasticInnerPhase(float value);
    void setElasticPhaseOffset(float value);
    void setElasticInstances(unsigned value);
    void setElasticUsesCustomCenter(bool value);
    void setElasticType(int value);
    void setElasticStringToggled(bool value);
    void setRotationXActive(bool value);
    void setRotationYActive(bool value);
    void setRotationZActive(bool value);
    void setRotationDirection(const int& value);
    void setRotationFrequency(float value);
    void setRotationPhaseOffset(float value);
    void setRotationUsesCustomCenter(bool value);
    void setSnakeApplyOnColor(bool value);
    void setSnakeApplyOnSpecial(bool value);
    void setSnakeDirection(const int& value);
    void setSnakeFrequency(float value);
    void setSnakeTempoMultiplier(float value);
    void setSnakeTempoMode(bool value);
    void setSnakeSustain(int value);
    void setSnakeRelease(int value);
private:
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
    mutable std::vector<std::unique_ptr<EffectPresetTarget>> m_presetTargets;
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
