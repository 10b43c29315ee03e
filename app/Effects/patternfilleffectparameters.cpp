#include "app/Effects/patternfilleffectparameters.h"

#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

using effectcolours::Transparent;
using effectcolours::White;
using effectcolours::colourParameter;

namespace {
AnimableEffectParameter speedParameter(const char* uniform, Effect effect)
{
    return AnimableEffectParameter(uniform, effect, 0.5f, 0.4f, 1.6f, 0.0f, 2.0f, false);
}

AnimableEffectParameter sizeParameter(const char* uniform, Effect effect, float value, float low, float high)
{
    return AnimableEffectParameter(uniform, effect, value, low, high, 0.0f, 1.0f, true);
}
} // namespace

// ---- Hypno

FillHypnoEffectParameters::FillHypnoEffectParameters()
    : FieldTableSet(Effect::FillHypno)
    , color(colourParameter("color", Effect::FillHypno))
    , frequency(speedParameter("frequency", Effect::FillHypno))
{
}

const EffectFields<FillHypnoEffectParameters>& FillHypnoEffectParameters::fields()
{
    using F = FillHypnoEffectParameters;
    static const EffectFields<F> table{
        {"bandsNb", &F::bandsNb, "bandsNb"},
        {"phaseOffset", &F::phaseOffset},
        {"curve", &F::curve, "curve"},
        {"color", &F::color},
        {"frequency", &F::frequency},
        {"usesCustomCenter", &F::usesCustomCenter, "usesCustomCenter", true},
    };
    return table;
}

void FillHypnoEffectParameters::setColor(const glm::vec4& c, const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(c, objects, phaseIndex);
    send(objects, "color", c);
}

void FillHypnoEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&frequency});
}

void FillHypnoEffectParameters::setUsesCustomCenter(bool on, const GroupObjectList& objects)
{
    setPlain(&FillHypnoEffectParameters::usesCustomCenter, on, objects);
}

void FillHypnoEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    // The look reads the fixed colour even while it is animated.
    send(objects, "color", color.colorValue());
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&frequency});
    reapplyAnimations(objects, phaseIndex);
}

// ---- Stripes

FillStripesEffectParameters::FillStripesEffectParameters()
    : FieldTableSet(Effect::FillStripes)
    , width(sizeParameter("width", Effect::FillStripes, 0.1f, 0.05f, 0.25f))
    , spacing(sizeParameter("spacing", Effect::FillStripes, 0.1f, 0.05f, 0.25f))
    , color(colourParameter("inColor", Effect::FillStripes))
    , speed(speedParameter("speed", Effect::FillStripes))
{
}

const EffectFields<FillStripesEffectParameters>& FillStripesEffectParameters::fields()
{
    using F = FillStripesEffectParameters;
    static const EffectFields<F> table{
        {"width", &F::width},
        {"spacing", &F::spacing},
        {"color", &F::color},
        {"angle", &F::angle, "angle"},
        {"speed", &F::speed},
        {"phaseOffset", &F::phaseOffset},
    };
    return table;
}

void FillStripesEffectParameters::setAngle(float a, const GroupObjectList& objects)
{
    setPlain(&FillStripesEffectParameters::angle, a, objects);
}

void FillStripesEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&speed});
}

void FillStripesEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&speed});
    reapplyAnimations(objects, phaseIndex);
}

// ---- Double stripes

FillDoubleStripesEffectParameters::FillDoubleStripesEffectParameters()
    : FieldTableSet(Effect::FillDoubleStripes)
    , width1(sizeParameter("width1", Effect::FillDoubleStripes, 0.1f, 0.05f, 0.25f))
    , width2(sizeParameter("width2", Effect::FillDoubleStripes, 0.2f, 0.1f, 0.3f))
    , spacing1(sizeParameter("spacing1", Effect::FillDoubleStripes, 0.1f, 0.05f, 0.25f))
    , spacing2(sizeParameter("spacing2", Effect::FillDoubleStripes, 0.2f, 0.1f, 0.3f))
    , color(colourParameter("inColor", Effect::FillDoubleStripes))
    , speed1(speedParameter("speed1", Effect::FillDoubleStripes))
    , speed2(speedParameter("speed2", Effect::FillDoubleStripes))
{
}

const EffectFields<FillDoubleStripesEffectParameters>& FillDoubleStripesEffectParameters::fields()
{
    using F = FillDoubleStripesEffectParameters;
    static const EffectFields<F> table{
        {"width1", &F::width1},
        {"width2", &F::width2},
        {"spacing1", &F::spacing1},
        {"spacing2", &F::spacing2},
        {"color", &F::color},
        {"angle1", &F::angle1, "angle1"},
        {"angle2", &F::angle2, "angle2"},
        {"phaseOffset", &F::phaseOffset},
        {"speed1", &F::speed1},
        {"speed2", &F::speed2},
    };
    return table;
}

void FillDoubleStripesEffectParameters::setAngle1(float a, const GroupObjectList& objects)
{
    setPlain(&FillDoubleStripesEffectParameters::angle1, a, objects);
}

void FillDoubleStripesEffectParameters::setAngle2(float a, const GroupObjectList& objects)
{
    setPlain(&FillDoubleStripesEffectParameters::angle2, a, objects);
}

void FillDoubleStripesEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects,
                                                       quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&speed1, &speed2});
}

void FillDoubleStripesEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    setPhaseOffset(phaseOffset, objects, phaseIndex);
    reapplyAnimations(objects, phaseIndex);
}

// ---- Mosaic

FillMosaicEffectParameters::FillMosaicEffectParameters()
    : FieldTableSet(Effect::FillMosaic)
    , color(colourParameter("mosaicColor", Effect::FillMosaic))
    , frequency(speedParameter("mosaicSparkleFrequency", Effect::FillMosaic))
{
}

const EffectFields<FillMosaicEffectParameters>& FillMosaicEffectParameters::fields()
{
    using F = FillMosaicEffectParameters;
    static const EffectFields<F> table{
        {"color", &F::color},
        {"frequency", &F::frequency},
        {"phaseOffset", &F::phaseOffset},
        {"usesCustomCenter", &F::usesCustomCenter, "usesCustomCenter", true},
    };
    return table;
}

void FillMosaicEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&frequency});
}

void FillMosaicEffectParameters::setUsesCustomCenter(bool on, const GroupObjectList& objects)
{
    setPlain(&FillMosaicEffectParameters::usesCustomCenter, on, objects);
}

void FillMosaicEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&frequency});
    reapplyAnimations(objects, phaseIndex);
}

} // namespace OV2
