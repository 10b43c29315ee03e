#pragma once

// The generative effects a group can carry, their categories, and the small
// enumerations their parameter sets share with the editors.

#include <QMetaType>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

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

// The seven categories the editors group the effects by.
enum class EffectType : std::int32_t {
    None = -1,
    Border = 0,
    Line = 1,
    Color = 2,
    Special = 3,
    Snake = 4,
    Rotation = 5,
    Structure = 6,
};

// The button that chooses an effect in its category's selector: its place
// among the selector's buttons (the order they are made, focused and named
// for controllers in), its object name, its place in the selector's grid and
// its tool tip (translated in the selector's context).
struct EffectButton
{
    int order = 0;
    const char* name = nullptr;
    int row = 0;
    int column = 0;
    const char* tooltip = nullptr;
};

// One effect: its category, the element of its parameter set in a whole
// effects record and whether its look carries the rotation uniforms; for an
// effect its category's selector offers, the selector's title of it, its
// word in the selector's command names, the stem of its button's images
// (":/icones/effects_type/<stem>_32x32_<state>.png") and its button; and,
// where the display words of its commands do not lower-case to their
// address, the words ("Transformation / Elastic") and the address part they
// stand for. The rows come in the order of the sets in an effects record
// (the rotation before the snake), which is also the order a group switches
// its effects off in. A new effect is a new identifier above and a row here;
// the lists below, the count, the categories, the effects record, the
// selectors' buttons and the command paths read the rows, and
// EffectParameters::create and fromXml find its parameter set class by its
// identifier (effectparameters.cpp).
struct EffectKind
{
    Effect effect;
    // None: no parameter set (the player's texture).
    EffectType category;
    const char* element;
    bool rotated;
    const char* title = nullptr;
    const char* learnWord = nullptr;
    const char* icon = nullptr;
    EffectButton button = {};
    const char* displayPath = nullptr;
    const char* commandPath = nullptr;
};

inline constexpr EffectKind effectKinds[] = {
    {Effect::Border, EffectType::Border, "borderEffectParameters", true},
    {Effect::Line, EffectType::Line, "lineEffectParameters", true},
    {Effect::PlayerTexture, EffectType::None, "", false},
    {Effect::PlainColorNormal, EffectType::Color, "plainColorNormalEffectParameters", true},
    {Effect::PlainColorGradient, EffectType::Color, "plainColorGradientEffectParameters", true},
    {Effect::PlainColorRandom, EffectType::Color, "plainColorRandomEffectParameters", true},
    {Effect::FillInside, EffectType::Special, "fillInsideEffectParameters", true,
     "Inside", "Inside", "filling_special_inside", {1, "pb_inside", 0, 0, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Inside")}},
    {Effect::FillOutside, EffectType::Special, "fillOutsideEffectParameters", true,
     "Outside", "Outside", "filling_special_outside", {2, "pb_outside", 0, 1, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Outside")}},
    {Effect::FillCorner, EffectType::Special, "fillCornerEffectParameters", true,
     "Corner", "Corner", "filling_special_corner", {3, "pb_corner", 0, 2, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Corner")}},
    {Effect::FillSwipeSolo, EffectType::Special, "fillSwipeSoloEffectParameters", true,
     "Swipe (solo)", "Swipe", "filling_special_swipeSolo", {0, "pb_swipe_solo", 0, 3, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Swipe (solo)")}},
    {Effect::FillSwipeGlobal, EffectType::Special, "fillSwipeGlobalEffectParameters", true,
     "Swipe (global)", "SwipeGlobal", "filling_special_swipeGlobal", {5, "pb_swipe_global", 0, 4, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Swipe (global)")}},
    {Effect::FillStairs, EffectType::Special, "fillStairsEffectParameters", true,
     "Stairs", "Stairs", "filling_special_stairs", {4, "pb_stairs", 1, 0, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Stairs")}},
    {Effect::FillHypno, EffectType::Special, "fillHypnoEffectParameters", true,
     "Hypnotic", "Hypnotic", "filling_special_hypnotic", {6, "pb_hypnotic", 1, 1, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Hypnotic")}},
    {Effect::FillStripes, EffectType::Special, "fillStripesEffectParameters", true,
     "Stripes", "Stripes", "filling_special_stripes", {7, "pb_stripes", 1, 2, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Stripes")}},
    {Effect::FillDoubleStripes, EffectType::Special, "fillDoubleStripesEffectParameters", true,
     "Double Stripes", "DoubleStripes", "filling_special_doubleStripes", {9, "pb_double_stripes", 1, 3, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Double Stripes")}},
    {Effect::FillMosaic, EffectType::Special, "fillMosaicEffectParameters", true,
     "Mosaic", "Mosaic", "filling_special_mosaic", {8, "pb_mosaic", 1, 4, QT_TRANSLATE_NOOP("OV_Widget_FillSpecial", "Mosaic")}},
    {Effect::StructRadialGlow, EffectType::Structure, "structRadialGlowEffectParameters", true,
     "Radial Glow", "RadialGlow", "transformation_structure_radialGlow", {0, "pb_radial_glow", 1, 1, QT_TRANSLATE_NOOP("OV_Widget_StructureEffects", "<html><head/><body><p>Radial Glow</p></body></html>")}, "Transformation / RadialGlow", "transformation/structure/radialglow"},
    {Effect::StructWireFrame, EffectType::Structure, "structWireFrameEffectParameters", true,
     "Wire Frame", "WireFrame", "transformation_structure_wireFrame", {1, "pb_wireframe", 1, 2, QT_TRANSLATE_NOOP("OV_Widget_StructureEffects", "Wireframe")}, "Transformation / WireFrame", "transformation/structure/wireframe"},
    {Effect::StructRoundTrip, EffectType::Structure, "structRoundTripEffectParameters", true,
     "Round Trip", "RoundTrip", "transformation_structure_roundTrip", {5, "pb_round_trip", 1, 3, QT_TRANSLATE_NOOP("OV_Widget_StructureEffects", "Round Trip")}, "Transformation / RoundTrip", "transformation/structure/roundtrip"},
    {Effect::StructStrokes, EffectType::Structure, "structStrokesEffectParameters", true,
     "Strokes", "Strokes", "transformation_structure_strokes", {4, "pb_strokes", 2, 1, QT_TRANSLATE_NOOP("OV_Widget_StructureEffects", "Stroke")}, "Transformation / Strokes", "transformation/structure/strokes"},
    {Effect::StructOrigami, EffectType::Structure, "structOrigamiEffectParameters", true,
     "Origami", "Origami", "transformation_structure_origami", {2, "pb_origami", 2, 2, QT_TRANSLATE_NOOP("OV_Widget_StructureEffects", "Origami")}, "Transformation / Origami", "transformation/structure/origami"},
    {Effect::StructElastic, EffectType::Structure, "structElasticEffectParameters", true,
     "Elastic", "Elastic", "transformation_structure_elastic", {3, "pb_elastic", 2, 3, QT_TRANSLATE_NOOP("OV_Widget_StructureEffects", "Elastic (position)")}, "Transformation / Elastic", "transformation/structure/elastic"},
    {Effect::Rotation, EffectType::Rotation, "rotationEffectParameters", false},
    {Effect::Snake, EffectType::Snake, "snakeEffectParameters", false},
};

constexpr int EffectCount = int(std::size(effectKinds));

namespace effectkinds {
// The row of each identifier.
constexpr std::array<int, EffectCount> rowsByIdentifier()
{
    std::array<int, EffectCount> rows{};
    for (int& r : rows)
        r = -1;
    for (int i = 0; i < EffectCount; ++i) {
        const int id = static_cast<int>(effectKinds[i].effect);
        if (id >= 0 && id < EffectCount)
            rows[std::size_t(id)] = i;
    }
    return rows;
}
inline constexpr std::array<int, EffectCount> rowOf = rowsByIdentifier();

constexpr bool oneRowPerIdentifier()
{
    for (int r : rowOf)
        if (r < 0)
            return false;
    return true;
}
static_assert(oneRowPerIdentifier(), "one row for each identifier 0..EffectCount-1");
} // namespace effectkinds

// The row of an identifier in 0..EffectCount-1.
constexpr const EffectKind& effectKind(int id)
{
    return effectKinds[effectkinds::rowOf[std::size_t(id)]];
}

namespace effectkinds {
template<class Keep>
constexpr int countOf(Keep keep)
{
    int n = 0;
    for (const EffectKind& k : effectKinds)
        n += keep(k) ? 1 : 0;
    return n;
}

// The effects the rows keep, in identifier order.
template<int N, class Keep>
constexpr std::array<Effect, N> listOf(Keep keep)
{
    std::array<Effect, N> out{};
    std::size_t i = 0;
    for (int id = 0; id < EffectCount; ++id)
        if (keep(effectKind(id)))
            out[i++] = effectKind(id).effect;
    return out;
}

// The effects the rows keep, in the rows' order.
template<int N, class Keep>
constexpr std::array<Effect, N> listInRowOrder(Keep keep)
{
    std::array<Effect, N> out{};
    std::size_t i = 0;
    for (const EffectKind& k : effectKinds)
        if (keep(k))
            out[i++] = k.effect;
    return out;
}

constexpr bool hasSet(const EffectKind& k) { return k.category != EffectType::None; }
constexpr bool isRotated(const EffectKind& k) { return k.rotated; }
constexpr bool hasButton(const EffectKind& k) { return k.button.name != nullptr; }
// Whether the effect puts a look of its own on the shapes (the snake and
// the rotation change the others' looks).
constexpr bool drawsLook(const EffectKind& k)
{
    return k.category != EffectType::Snake && k.category != EffectType::Rotation;
}
} // namespace effectkinds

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
// Whether id names one of the built-in effects with a parameter set.
constexpr bool hasBuiltInParameterSet(int id)
{
    return id >= 0 && id < EffectCount && effectkinds::hasSet(effectKind(id));
}
// Whether id names one of the effects with a parameter set: a built-in one
// or a registered shader-file look (shaderlooks.h).
bool hasParameterSet(int id);

// The effects that carry the rotation uniforms, in the order they are sent
// (identifier order).
inline constexpr auto rotatedEffects =
    effectkinds::listOf<effectkinds::countOf(effectkinds::isRotated)>(effectkinds::isRotated);
// Every effect with a parameter set, in identifier order.
inline constexpr auto parameterEffects =
    effectkinds::listOf<effectkinds::countOf(effectkinds::hasSet)>(effectkinds::hasSet);
// Every effect with a parameter set, in the order of an effects record.
inline constexpr auto recordEffects =
    effectkinds::listInRowOrder<effectkinds::countOf(effectkinds::hasSet)>(effectkinds::hasSet);

// Whether the effect of the number puts a look of its own on the shapes:
// a built-in one whose row says so, or a registered shader-file look.
bool effectDrawsLook(int id);
// The category of an effect with a parameter set; -1 for another number.
int effectCategory(int effect);
// The element name of the effect's set in a whole effects record
// ("borderEffectParameters", ...); empty for another number.
QString effectElementName(int effect);

// The effects of the categories, in identifier order: the built-in ones,
// then the registered looks the random effects may choose.
std::vector<Effect> effectsOf(std::initializer_list<EffectType> categories);

// Registers "OV2::Effect", "OV2::Direction", "OV2::MotionMode" and
// "OV2::GradientBlendMode" for queued signals.
void registerEffectMetaTypes();

} // namespace OV2

Q_DECLARE_METATYPE(OV2::Effect)
Q_DECLARE_METATYPE(OV2::Direction)
Q_DECLARE_METATYPE(OV2::MotionMode)
Q_DECLARE_METATYPE(OV2::GradientBlendMode)
