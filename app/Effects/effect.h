#pragma once

// The generative effects a group can carry, their categories, and the small
// enumerations their parameter sets share with the editors.

#include <QMetaType>
#include <QString>

#include <array>
#include <cstdint>

namespace OV2 {

// Identifier 2 is the texture look of a player shape; it has no parameter
// set. The numbers are stored in project files.
enum class Effect : std::int32_t {
    Border = 0,
    Line = 1,
    PlayerTexture = 2,
    PlainColorNormal = 3,
    PlainColorGradient = 4,
    PlainColorRandom = 5,
    FillInside = 6,
    FillOutside = 7,
    FillCorner = 8,
    FillSwipeSolo = 9,
    FillSwipeGlobal = 10,
    FillStairs = 11,
    FillHypno = 12,
    FillStripes = 13,
    FillDoubleStripes = 14,
    FillMosaic = 15,
    StructRadialGlow = 16,
    StructWireFrame = 17,
    StructRoundTrip = 18,
    StructStrokes = 19,
    StructOrigami = 20,
    StructElastic = 21,
    Snake = 22,
    Rotation = 23,
};

constexpr int EffectCount = 24;

// The seven categories the editors group the effects by.
enum class EffectType : std::int32_t {
    Border = 0,
    Line = 1,
    Color = 2,
    Special = 3,
    Snake = 4,
    Rotation = 5,
    Structure = 6,
};

enum Direction : std::int32_t {
    RIGHT = 1,
    LEFT = 3,
};

// The gradient's motion, numbered as the gradient editor's motion list.
enum MotionMode : std::int32_t {
    MotionNone = 0,
    MotionRotate = 1,
    MotionSwing = 2,
    MotionBlink = 3,
};

// The colour space in which a gradient's two colours blend, numbered as the
// gradient shader's "blendMode" uniform.
enum GradientBlendMode : std::int32_t {
    BlendRGB = 0,
    BlendOKLAB = 1,
    BlendHSV = 2,
    BlendLCH = 3,
};

// 1: the speed is a frequency in hertz; any other value: tempo.
using SpeedOrTempoMode = std::int32_t;
constexpr SpeedOrTempoMode SpeedMode = 1;
constexpr SpeedOrTempoMode TempoMode = 0;

constexpr int toInt(Effect e)
{
    return static_cast<int>(e);
}
constexpr Effect toEffect(int id)
{
    return static_cast<Effect>(id);
}
// Whether id names one of the 23 effects with a parameter set.
constexpr bool hasParameterSet(int id)
{
    return id >= 0 && id < EffectCount && id != 2;
}

// The effects that carry the rotation uniforms, in the order they are sent.
extern const std::array<Effect, 21> rotatedEffects;
// Every effect with a parameter set, in identifier order.
extern const std::array<Effect, 23> parameterEffects;

// The category of an effect with a parameter set; -1 for another number.
int effectCategory(int effect);
// The element name of the effect's set in a whole effects record
// ("borderEffectParameters", ...); empty for another number.
QString effectElementName(int effect);

// Registers "OV2::Effect", "OV2::Direction", "OV2::MotionMode" and
// "OV2::GradientBlendMode" for queued signals.
void registerEffectMetaTypes();

} // namespace OV2

Q_DECLARE_METATYPE(OV2::Effect)
Q_DECLARE_METATYPE(OV2::Direction)
Q_DECLARE_METATYPE(OV2::MotionMode)
Q_DECLARE_METATYPE(OV2::GradientBlendMode)
