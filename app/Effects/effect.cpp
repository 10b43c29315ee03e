#include "app/Effects/effect.h"

namespace OV2 {

const std::array<Effect, 21> rotatedEffects = {
    Effect::Border,          Effect::Line,          Effect::PlainColorNormal,  Effect::PlainColorGradient,
    Effect::PlainColorRandom, Effect::FillInside,   Effect::FillOutside,       Effect::FillCorner,
    Effect::FillSwipeSolo,   Effect::FillSwipeGlobal, Effect::FillStairs,      Effect::FillHypno,
    Effect::FillStripes,     Effect::FillDoubleStripes, Effect::FillMosaic,    Effect::StructRadialGlow,
    Effect::StructWireFrame, Effect::StructRoundTrip, Effect::StructStrokes,   Effect::StructOrigami,
    Effect::StructElastic,
};

const std::array<Effect, 23> parameterEffects = {
    Effect::Border,          Effect::Line,            Effect::PlainColorNormal, Effect::PlainColorGradient,
    Effect::PlainColorRandom, Effect::FillInside,     Effect::FillOutside,      Effect::FillCorner,
    Effect::FillSwipeSolo,   Effect::FillSwipeGlobal, Effect::FillStairs,       Effect::FillHypno,
    Effect::FillStripes,     Effect::FillDoubleStripes, Effect::FillMosaic,     Effect::StructRadialGlow,
    Effect::StructWireFrame, Effect::StructRoundTrip, Effect::StructStrokes,    Effect::StructOrigami,
    Effect::StructElastic,   Effect::Snake,           Effect::Rotation,
};

int effectCategory(int effect)
{
    if (effect == 0)
        return 0;
    if (effect == 1)
        return 1;
    if (effect >= 3 && effect <= 5)
        return 2;
    if (effect >= 6 && effect <= 15)
        return 3;
    if (effect >= 16 && effect <= 21)
        return 6;
    if (effect == 22)
        return 4;
    if (effect == 23)
        return 5;
    return -1;
}

QString effectElementName(int effect)
{
    static const char* const names[EffectCount] = {
        "borderEffectParameters",
        "lineEffectParameters",
        "",
        "plainColorNormalEffectParameters",
        "plainColorGradientEffectParameters",
        "plainColorRandomEffectParameters",
        "fillInsideEffectParameters",
        "fillOutsideEffectParameters",
        "fillCornerEffectParameters",
        "fillSwipeSoloEffectParameters",
        "fillSwipeGlobalEffectParameters",
        "fillStairsEffectParameters",
        "fillHypnoEffectParameters",
        "fillStripesEffectParameters",
        "fillDoubleStripesEffectParameters",
        "fillMosaicEffectParameters",
        "structRadialGlowEffectParameters",
        "structWireFrameEffectParameters",
        "structRoundTripEffectParameters",
        "structStrokesEffectParameters",
        "structOrigamiEffectParameters",
        "structElasticEffectParameters",
        "snakeEffectParameters",
        "rotationEffectParameters",
    };
    if (effect < 0 || effect >= EffectCount)
        return {};
    return QString::fromLatin1(names[effect]);
}

void registerEffectMetaTypes()
{
    qRegisterMetaType<Effect>("OV2::Effect");
    qRegisterMetaType<Direction>("OV2::Direction");
    qRegisterMetaType<MotionMode>("OV2::MotionMode");
    qRegisterMetaType<GradientBlendMode>("OV2::GradientBlendMode");
}

} // namespace OV2
