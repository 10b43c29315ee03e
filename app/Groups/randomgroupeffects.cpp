/*
 * Builds a blueprint of random effects for a group: which effects are on, and random settings for
 * their parameter sets. Work runs from makeRandomGroupEffectsBlueprint through one randomize
 * overload or helper per kind of set, down to randomizeAnimableParameter, which writes a single
 * animated value. The sets belong to a detached blueprint, so the setters get an empty shape list
 * and nothing reaches a shape until the blueprint is applied. Settings are drawn for effects that
 * stay off as well. The order of the activation steps matters, because the fallback effect is
 * chosen between them.
 */
#include "app/Groups/randomgroupeffects.h"

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/Effects/patternfilleffectparameters.h"
#include "app/Effects/plaincoloreffectparameters.h"
#include "app/Effects/rotationeffectparameters.h"
#include "app/Effects/shaderlookparameters.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Effects/structureeffectparameters.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "src/ressource/randomvalues.h"

#include <algorithm>

namespace OV2 {

namespace {

float r()
{
    return randomUnitFloat();
}
// Strictly above one half, so a draw of exactly 0.5 counts as false.
bool coin()
{
    return r() > 0.5f;
}
// Equals x - 0.5, which spreads a unit draw evenly around zero: 0 gives -0.5, 0.75 gives 0.25 and
// 1 gives 0.5.
float offset()
{
    const float x = r();
    return 0.5f * x - 0.5f * (1.0f - x);
}
template<class T>
T oneOf(std::initializer_list<T> values)
{
    // Picks with equal chance; the last index is passed as the upper bound, so the list must hold
    // at least one value.
    return *(values.begin() + randomInt(0, int(values.size()) - 1));
}

// Nothing goes to any shape: the blueprint is detached.
const GroupObjectList None;

void colour(AnimableEffectParameter& p)
{
    randomizeColorParameter(p);
}

// The thickness is capped by the given size. The other ranges are fractions of each parameter's
// own limits, so the speed here stays in the lowest quarter of what it allows.
void randomize(BorderEffectParameters& s, float size)
{
    randomizeAnimableParameterUpToSize(s.thickness, size);
    randomizeAnimableParameterInRange(s.depth, 0.0f, 1.0f);
    randomizeAnimableParameterInRange(s.speed, 0.0f, 0.25f);
    colour(s.color);
    s.setField<&BorderEffectParameters::mode>(oneOf({0, 1, 2, 3}), None);
    s.setSpeedOrTempo(coin() ? SpeedMode : TempoMode, None, 0);
    s.setPhaseOffset(offset(), None, 0);
    s.setTempoMultiplier(oneOf({0.25f, 0.5f, 1.0f}), None, 0);
    s.setField<&BorderEffectParameters::innerOffset>(offset(), None);
    s.setField<&BorderEffectParameters::scaleMode>(coin(), None);
    // A whole number from 1 to 31; starting at 1 keeps at least one repeat.
    s.setField<&BorderEffectParameters::nbRepeats>(randomInt(1, 31), None);
}

void randomize(LineEffectParameters& s, float size)
{
    randomizeAnimableParameterUpToSize(s.thickness, size);
    randomizeAnimableParameterInRange(s.length, 0.0f, 1.0f);
    randomizeAnimableParameterInRange(s.fade, 0.0f, 1.0f);
    randomizeAnimableParameterInRange(s.depth, 0.0f, 1.0f);
    randomizeAnimableParameterInRange(s.speed, 0.0f, 0.5f);
    colour(s.color);
    s.setField<&LineEffectParameters::mode>(oneOf({0, 1, 2}), None);
    s.setPhaseOffset(offset(), None, 0);
    s.setDirection(oneOf({int(LEFT), int(RIGHT)}), None);
    s.setField<&LineEffectParameters::nbRepeats>(randomInt(1, 31), None);
    s.setField<&LineEffectParameters::innerOffset>(offset(), None);
    s.setField<&LineEffectParameters::scaleMode>(coin(), None);
}

void randomize(PlainColorGradientEffectParameters& s)
{
    s.setField<&PlainColorGradientEffectParameters::color1>(randomPaletteColor(), None);
    s.setField<&PlainColorGradientEffectParameters::color2>(randomPaletteColor(), None);
    s.motionMode = oneOf({0, 1, 2, 3});
    s.setAngleRange(r(), r());
    s.angle.applyValue(r(), None, 0);
    // Steps of 0.04 from 0 to 1: a draw of 10 gives 0.4.
    s.angle.setFrequency(0.04f * float(randomInt(0, 25)));
    s.rotateDirection = oneOf({int(LEFT), int(RIGHT)});
    s.gradientMode = oneOf({0, 1, 2, 3});
    s.setField<&PlainColorGradientEffectParameters::colorsProportion>(r(), None);
    s.setField<&PlainColorGradientEffectParameters::blendMode>(oneOf({0, 1, 2, 3}), None);
    // The modes decide the angle's animation: a group given this set shows
    // it, and its project reads it back, with the animation they make.
    s.settleDetachedAngle();
}

void randomize(PlainColorRandomEffectParameters& s)
{
    s.frequency = 10.0f * r();
    s.tempoMultiplier = oneOf({0.25f, 0.5f, 1.0f});
    s.tempoMode = coin();
    s.setFade(r());
    // Two colours at least, so that there is something to change between, and ten at most. The
    // draws are independent, so nothing here keeps the entries distinct.
    std::vector<WeightedColor> pool(std::size_t(randomInt(2, 10)));
    // All entries carry the same weight, so no colour of the pool is favoured over another.
    for (WeightedColor& c : pool)
        c = {randomPaletteColor(), 5};
    s.setColorsPool(pool);
}

template<class Fill>
void randomizeFill(Fill& s, bool factor)
{
    randomizeAnimableParameterInRange(s.fillPercentage, 0.0f, 1.0f);
    randomizeAnimableParameterInRange(s.fade, 0.0f, 1.0f);
    colour(s.color);
    // Replaces the step between shapes, which the call on fillPercentage above may have drawn from
    // 0 to 1, with one from -0.5 to 0.5. It has to come after that call or it could be
    // overwritten.
    if (factor)
        s.fillPercentage.setInterSetPhaseStep(offset());
}

// The part the structure effects have in common; speedBand is the fraction of the speed's own
// range that may be used, so 0.4 leaves out the fastest 60 percent.
void randomizeStructure(StructEffectParameters& s, float size, float speedBand)
{
    randomizeAnimableParameterUpToSize(s.thickness, size);
    randomizeAnimableParameterInRange(s.speed, 0.0f, speedBand);
    colour(s.color);
}

void randomize(RotationEffectParameters& s)
{
    // Each axis is drawn on its own, so any mix can come out, from no axis to all three.
    const bool x = coin();
    const bool y = coin();
    const bool z = coin();
    s.setApplyOnX(x, None);
    s.setApplyOnY(y, None);
    s.setApplyOnZ(z, None);
    s.setDirection(oneOf({int(LEFT), int(RIGHT)}), None);
    s.setFrequency(2.0f * r(), None);
    s.setPhaseOffset(offset(), None, 0);
}

void randomize(SnakeEffectParameters& s)
{
    // Stored only: the envelope of a detached set does not exist yet.
    s.applyOnColor = coin();
    // These fields are assigned directly and not through setters, so nothing tries to update an
    // envelope.
    s.applyOnSpecial = coin();
    s.sustain = randomInt(0, 1000);
    s.releaseMs = randomInt(0, 1000);
    s.direction = oneOf({int(LEFT), int(RIGHT)});
    s.frequency = r();
    s.tempoMode = coin();
    s.tempoMultiplier = oneOf({0.25f, 0.5f, 1.0f});
}

} // namespace

// Writes the parts of a parameter that the flags select. The caller supplies the value and the
// range; the rest is drawn here.
void randomizeAnimableParameter(AnimableEffectParameter& p, const AnyValue& value, const AnyValue& minimum,
                                const AnyValue& maximum, int flags)
{
    // The draws are made before the flags are tested, so the flags decide what is stored and not
    // how many numbers are drawn. The time mode is the exception: it draws its coin only when
    // asked for.
    const float a = r();
    const float t = oneOf({0.125f, 0.25f, 0.5f, 1.0f});
    const float b = r();
    const bool invert = coin();
    const int type = randomAnimationType((flags & RandomizeFlags::AudioTypes) != 0);
    const bool speedMode = (flags & RandomizeFlags::TimeMode) ? coin() : false;
    const float c = r();
    if (flags & RandomizeFlags::Value)
        p.applyValue(value, None, 0);
    if (flags & RandomizeFlags::Range) {
        p.setMinValue(minimum);
        p.setMaxValue(maximum);
    }
    // A frequency from 0 to 2.5.
    if (flags & RandomizeFlags::Frequency)
        p.setFrequency(2.5f * a);
    if (flags & RandomizeFlags::TempoMultiplier)
        p.setTempoMultiplier(t);
    // The same centring as offset(): a draw of 0.75 gives a phase of 0.25.
    if (flags & RandomizeFlags::Phase)
        p.setPhase(0.5f * b - 0.5f * (1.0f - b));
    if (flags & RandomizeFlags::Invert)
        p.setInvert(invert);
    // A detached parameter only stores its type: its source is made when the
    // blueprint is applied to a group.
    if (flags & RandomizeFlags::AnimationType)
        p.storeAnimationMode(type);
    // Written whatever the flags say: without TimeMode the parameter ends up in tempo mode.
    p.setTimeMode(speedMode ? SpeedMode : TempoMode);
    if (flags & RandomizeFlags::InterSetPhaseFactor)
        p.setInterSetPhaseStep(c);
}

// low and high are fractions of the parameter's absolute range, not values. With limits 0 to 2 and
// fractions 0 to 0.25 the band is 0 to 0.5; draws of 0.8, 0.2 and 0.5 then give m1 0.4, m2 0.1 and
// v 0.25.
void randomizeAnimableParameterInRange(AnimableEffectParameter& p, float low, float high, int flags)
{
    // The limits must hold floats; colours go through randomizeColorParameter instead.
    const float A = anyCast<float>(p.absoluteMin());
    const float B = anyCast<float>(p.absoluteMax());
    const float L = (1.0f - low) * A + low * B;
    const float H = (1.0f - high) * A + high * B;
    const float r1 = r();
    const float r2 = r();
    const float r3 = r();
    const float m1 = (1.0f - r1) * L + r1 * H;
    const float m2 = (1.0f - r2) * L + r2 * H;
    const float v = (1.0f - r3) * L + r3 * H;
    // The two ends are drawn in no order and sorted here, so the minimum does not exceed the
    // maximum. The value is drawn separately: it stays in the band but may lie outside the two
    // ends.
    randomizeAnimableParameter(p, v, std::min(m1, m2), std::max(m1, m2), flags);
}

void randomizeAnimableParameterUpToSize(AnimableEffectParameter& p, float size)
{
    const float A = anyCast<float>(p.absoluteMin());
    // The upper end is the smaller of the parameter's own maximum and the size: a maximum of 1 and
    // a size of 0.1 draw from the absolute minimum up to 0.1. This keeps thicknesses in proportion
    // to the shapes.
    const float H = std::min(anyCast<float>(p.absoluteMax()), size);
    const float r1 = r();
    const float r2 = r();
    const float r3 = r();
    const float m1 = (1.0f - r1) * A + r1 * H;
    const float m2 = (1.0f - r2) * A + r2 * H;
    const float v = (1.0f - r3) * A + r3 * H;
    randomizeAnimableParameter(p, v, std::min(m1, m2), std::max(m1, m2), RandomizeFlags::Standard);
}

void randomizeColorParameter(AnimableEffectParameter& p)
{
    // Three independent palette colours: c1 and c2 are the ends of the animation and c3 the
    // resting value. Colours have no order, so the ends are not sorted.
    glm::vec4 c1 = randomPaletteColor();
    const float alpha = r();
    const glm::vec4 c2 = randomPaletteColor();
    const glm::vec4 c3 = randomPaletteColor();
    // Only the first end gets a random alpha; the other two colours keep the alpha that the
    // palette gave them.
    c1.a = alpha;
    randomizeAnimableParameter(p, c3, c1, c2, RandomizeFlags::Standard);
}

// The backend is only read, to set up the blueprint. smallestShapeSize limits the thicknesses, so
// the look fits the smallest shape of the group as well as the larger ones.
std::shared_ptr<GroupEffectsBlueprint> makeRandomGroupEffectsBlueprint(const GroupEffectsBackend& backend,
                                                                       float smallestShapeSize)
{
    auto bp = std::make_shared<GroupEffectsBlueprint>(backend);
    // The blueprint starts from the backend's state; its active effects are dropped so that only
    // those chosen below are on. The parameter sets stay and are overwritten in place.
    bp->activatedEffects.clear();
    // A thickness may reach a fifth of the smallest shape: a size of 0.5 gives a limit of 0.1.
    const float s = 0.2f * smallestShapeSize;
    // The blueprint must hold a set for each effect named from here on, since the pointers
    // parametersAs returns are dereferenced directly.
    auto& border = *bp->parametersAs<BorderEffectParameters>(Effect::Border);
    bp->maybeActivate(Effect::Border);
    randomize(border, s);
    bp->maybeActivate(Effect::Line);
    randomize(*bp->parametersAs<LineEffectParameters>(Effect::Line), s);

    // Activation is offered to the colour effects as a group, and may leave all of them off; their
    // three sets are randomised either way.
    bp->maybeActivateOneOf(effectsOf({EffectType::Color}));
    colour(bp->parametersAs<PlainColorNormalEffectParameters>(Effect::PlainColorNormal)->color);
    randomize(*bp->parametersAs<PlainColorGradientEffectParameters>(Effect::PlainColorGradient));
    randomize(*bp->parametersAs<PlainColorRandomEffectParameters>(Effect::PlainColorRandom));

    bp->maybeActivateOneOf(effectsOf({EffectType::Special}));
    randomizeFill(*bp->parametersAs<FillInsideEffectParameters>(Effect::FillInside), true);
    randomizeFill(*bp->parametersAs<FillOutsideEffectParameters>(Effect::FillOutside), true);
    randomizeFill(*bp->parametersAs<FillCornerEffectParameters>(Effect::FillCorner), true);
    {
        auto& swipe = *bp->parametersAs<FillSwipeSoloEffectParameters>(Effect::FillSwipeSolo);
        randomizeFill(swipe, true);
        swipe.setField<&FillSwipeSoloEffectParameters::angle>(r(), None);
        auto& global = *bp->parametersAs<FillSwipeGlobalEffectParameters>(Effect::FillSwipeGlobal);
        // With false the step between shapes is not replaced by a centred one, unlike for the
        // other fills.
        randomizeFill(global, false);
        global.setField<&FillSwipeGlobalEffectParameters::angle>(r(), None);
        auto& stairs = *bp->parametersAs<FillStairsEffectParameters>(Effect::FillStairs);
        // The same steps as randomizeFill with factor set, written out for this type; a change to
        // that helper has to be repeated here to keep the stairs alike.
        randomizeAnimableParameterInRange(stairs.fillPercentage, 0.0f, 1.0f);
        randomizeAnimableParameterInRange(stairs.fade, 0.0f, 1.0f);
        colour(stairs.color);
        stairs.setField<&FillStairsEffectParameters::angle>(r(), None);
        // Last for the same reason as in randomizeFill: the range call on fillPercentage may write
        // this step too.
        stairs.fillPercentage.setInterSetPhaseStep(offset());
    }
    {
        auto& hypno = *bp->parametersAs<FillHypnoEffectParameters>(Effect::FillHypno);
        // The upper fraction of 0.5 keeps the frequency in the lower half of its range, as for the
        // stripes' speeds and the mosaic below.
        randomizeAnimableParameterInRange(hypno.frequency, 0.0f, 0.5f);
        colour(hypno.color);
        hypno.setPhaseOffset(offset(), None, 0);
        auto& stripes = *bp->parametersAs<FillStripesEffectParameters>(Effect::FillStripes);
        randomizeAnimableParameterInRange(stripes.width, 0.0f, 1.0f);
        randomizeAnimableParameterInRange(stripes.spacing, 0.0f, 1.0f);
        randomizeAnimableParameterInRange(stripes.speed, 0.0f, 0.5f);
        colour(stripes.color);
        stripes.setPhaseOffset(offset(), None, 0);
        stripes.setField<&FillStripesEffectParameters::angle>(r(), None);
        auto& two = *bp->parametersAs<FillDoubleStripesEffectParameters>(Effect::FillDoubleStripes);
        // The two sets of stripes are drawn independently, so their widths and spacings usually
        // differ.
        for (AnimableEffectParameter* p : {&two.width1, &two.width2, &two.spacing1, &two.spacing2})
            randomizeAnimableParameterInRange(*p, 0.0f, 1.0f);
        randomizeAnimableParameterInRange(two.speed1, 0.0f, 0.5f);
        randomizeAnimableParameterInRange(two.speed2, 0.0f, 0.5f);
        colour(two.color);
        two.setPhaseOffset(offset(), None, 0);
        two.setField<&FillDoubleStripesEffectParameters::angle1>(r(), None);
        two.setField<&FillDoubleStripesEffectParameters::angle2>(r(), None);
        auto& mosaic = *bp->parametersAs<FillMosaicEffectParameters>(Effect::FillMosaic);
        randomizeAnimableParameterInRange(mosaic.frequency, 0.0f, 0.5f);
        colour(mosaic.color);
        mosaic.setPhaseOffset(offset(), None, 0);
    }

    bp->maybeActivateOneOf(effectsOf({EffectType::Structure}));
    {
        auto& glow = *bp->parametersAs<StructRadialGlowEffectParameters>(Effect::StructRadialGlow);
        randomizeStructure(glow, s, 0.4f);
        // Drawn as an integer and then converted, so the setter receives a whole number of waves,
        // from 1 to 50.
        glow.setWaves(float(randomInt(1, 50)), None);
        glow.setStrokes(float(randomInt(1, 5)), None);
        glow.setInnerPhase(offset(), None);
        glow.setPhaseOffset(offset(), None, 0);
        auto& wire = *bp->parametersAs<StructWireFrameEffectParameters>(Effect::StructWireFrame);
        randomizeStructure(wire, s, 0.4f);
        wire.setWaves(float(randomInt(1, 50)), None);
        wire.setStrokes(float(randomInt(1, 5)), None);
        wire.setInnerPhase(offset(), None);
        wire.setPhaseOffset(offset(), None, 0);
        wire.setDirection(randomInt(0, 1), None);
        auto& trip = *bp->parametersAs<StructRoundTripEffectParameters>(Effect::StructRoundTrip);
        // Written out instead of using randomizeStructure, as this effect also has a depth; its
        // speed stays in the lowest fifth of its range.
        randomizeAnimableParameterUpToSize(trip.thickness, s);
        randomizeAnimableParameterInRange(trip.depth, 0.0f, 1.0f);
        randomizeAnimableParameterInRange(trip.speed, 0.0f, 0.2f);
        colour(trip.color);
        trip.setWaves(float(randomInt(1, 50)), None);
        trip.setStrokes(float(randomInt(1, 5)), None);
        trip.setInnerPhase(offset(), None);
        trip.setPhaseOffset(offset(), None, 0);
        trip.setDirection(randomInt(0, 1), None);
        auto& strokes = *bp->parametersAs<StructStrokesEffectParameters>(Effect::StructStrokes);
        randomizeStructure(strokes, s, 0.4f);
        strokes.setStrokes(float(randomInt(1, 5)), None);
        strokes.setInnerPhase(offset(), None);
        strokes.setPhaseOffset(offset(), None, 0);
        strokes.setDirection(randomInt(0, 1), None);
        auto& origami = *bp->parametersAs<StructOrigamiEffectParameters>(Effect::StructOrigami);
        randomizeStructure(origami, s, 0.4f);
        origami.setInstances(float(randomInt(1, 50)), None);
        origami.setInnerPhase(offset(), None);
        origami.setPhaseOffset(offset(), None, 0);
        auto& elastic = *bp->parametersAs<StructElasticEffectParameters>(Effect::StructElastic);
        randomizeStructure(elastic, s, 0.4f);
        elastic.setType(randomInt(0, 2), None);
        elastic.setInstances(float(randomInt(1, 50)), None);
        elastic.setInnerPhase(offset(), None);
        elastic.setPhaseOffset(offset(), None, 0);
        elastic.setStringToggled(coin(), None);
    }

    // Each activation above may have chosen nothing, which would leave the group without a look.
    // One effect is then picked with equal chance from all those of the five types.
    if (bp->activatedEffects.empty()) {
        std::vector<Effect> fallback =
            effectsOf({EffectType::Border, EffectType::Line, EffectType::Color, EffectType::Special, EffectType::Structure});
        bp->activatedEffects.push_back(fallback[std::size_t(randomInt(0, int(fallback.size()) - 1))]);
    }
    // Rotation, with one chance in five, and the snake come after the fallback on purpose: added
    // earlier, they would make the list non-empty and could end up as the only active effects,
    // with no look to work on.
    if (r() > 0.8f)
        bp->activatedEffects.push_back(Effect::Rotation);
    // Randomised even when rotation was not activated, like the other sets.
    randomize(*bp->parametersAs<RotationEffectParameters>(Effect::Rotation));
    bp->maybeActivate(Effect::Snake);
    randomize(*bp->parametersAs<SnakeEffectParameters>(Effect::Snake));
    // A look of shader files the random effects may choose takes each of
    // its values anywhere in its descriptor's range.
    for (const ShaderLookRow& row : shaderLookRows()) {
        // Rows not marked for random use keep the values the blueprint took from the backend.
        if (!row.spec.randomised)
            continue;
        auto& look = *bp->parametersAs<ShaderLookParameters>(row.effect);
        for (int i = 0; i < look.valueCount(); ++i) {
            // Value i of the look and uniform i of the row describe the same setting, so both
            // lists must keep the same order and the row must have at least as many entries.
            const ShaderLookUniform& u = row.uniforms[std::size_t(i)];
            // A vec4 holds up to four components; those beyond u.components stay 0.
            glm::vec4 v(0.0f);
            // Each component is drawn separately within its own limits: a minimum of 2, a maximum
            // of 6 and a draw of 0.25 give 3.
            for (int c = 0; c < u.components; ++c)
                v[c] = u.minimum[c] + randomUnitFloat() * (u.maximum[c] - u.minimum[c]);
            look.setValue(i, v, {});
        }
    }
    return bp;
}

} // namespace OV2
