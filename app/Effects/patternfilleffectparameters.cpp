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
    : EffectParameters(Effect::FillHypno)
    , color(colourParameter("color", Effect::FillHypno))
    , frequency(speedParameter("frequency", Effect::FillHypno))
{
}

FillHypnoEffectParameters::FillHypnoEffectParameters(const FillHypnoEffectParameters& o)
    : EffectParameters(o)
    , bandsNb(o.bandsNb)
    , phaseOffset(o.phaseOffset)
    , curve(o.curve)
    , color(o.color)
    , frequency(o.frequency)
    , usesCustomCenter(o.usesCustomCenter)
{
}

std::unique_ptr<EffectParameters> FillHypnoEffectParameters::clone() const
{
    return std::make_unique<FillHypnoEffectParameters>(*this);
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
    usesCustomCenter = on;
    send(objects, "usesCustomCenter", on);
}

void FillHypnoEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    send(objects, "bandsNb", bandsNb);
    send(objects, "curve", curve);
    setColor(color.colorValue(), objects, phaseIndex);
    frequency.applyValue(frequency.value(), objects, phaseIndex);
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&frequency});
    setUsesCustomCenter(usesCustomCenter, objects);
    color.reapplyAnimation(objects, phaseIndex);
    frequency.reapplyAnimation(objects, phaseIndex);
}

QXmlStreamWriter& FillHypnoEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putFloat(xml, "bandsNb", bandsNb);
    putFloat(xml, "phaseOffset", phaseOffset);
    putFloat(xml, "curve", curve);
    putParameter(xml, "color", color);
    putParameter(xml, "frequency", frequency);
    putBool(xml, "usesCustomCenter", usesCustomCenter);
    return xml;
}

std::unique_ptr<FillHypnoEffectParameters> FillHypnoEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<FillHypnoEffectParameters>();
    set->bandsNb = getFloat(xml, "bandsNb");
    set->phaseOffset = getFloat(xml, "phaseOffset");
    set->curve = getFloat(xml, "curve");
    getParameter(xml, "color", set->color);
    getParameter(xml, "frequency", set->frequency);
    set->usesCustomCenter = getOptionalBool(xml, "usesCustomCenter", true);
    return set;
}

// ---- Stripes

FillStripesEffectParameters::FillStripesEffectParameters()
    : EffectParameters(Effect::FillStripes)
    , width(sizeParameter("width", Effect::FillStripes, 0.1f, 0.05f, 0.25f))
    , spacing(sizeParameter("spacing", Effect::FillStripes, 0.1f, 0.05f, 0.25f))
    , color(colourParameter("inColor", Effect::FillStripes))
    , speed(speedParameter("speed", Effect::FillStripes))
{
}

FillStripesEffectParameters::FillStripesEffectParameters(const FillStripesEffectParameters& o)
    : EffectParameters(o)
    , width(o.width)
    , spacing(o.spacing)
    , color(o.color)
    , angle(o.angle)
    , speed(o.speed)
    , phaseOffset(o.phaseOffset)
{
}

std::unique_ptr<EffectParameters> FillStripesEffectParameters::clone() const
{
    return std::make_unique<FillStripesEffectParameters>(*this);
}

void FillStripesEffectParameters::setAngle(float a, const GroupObjectList& objects)
{
    angle = a;
    send(objects, "angle", a);
}

void FillStripesEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&speed});
}

void FillStripesEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    width.applyValue(width.value(), objects, phaseIndex);
    spacing.applyValue(spacing.value(), objects, phaseIndex);
    color.applyValue(color.value(), objects, phaseIndex);
    send(objects, "angle", angle);
    speed.applyValue(speed.value(), objects, phaseIndex);
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&speed});
    width.reapplyAnimation(objects, phaseIndex);
    color.reapplyAnimation(objects, phaseIndex);
    spacing.reapplyAnimation(objects, phaseIndex);
    speed.reapplyAnimation(objects, phaseIndex);
}

QXmlStreamWriter& FillStripesEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "width", width);
    putParameter(xml, "spacing", spacing);
    putParameter(xml, "color", color);
    putFloat(xml, "angle", angle);
    putParameter(xml, "speed", speed);
    putFloat(xml, "phaseOffset", phaseOffset);
    return xml;
}

std::unique_ptr<FillStripesEffectParameters> FillStripesEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<FillStripesEffectParameters>();
    getParameter(xml, "width", set->width);
    getParameter(xml, "spacing", set->spacing);
    getParameter(xml, "color", set->color);
    set->angle = getFloat(xml, "angle");
    getParameter(xml, "speed", set->speed);
    set->phaseOffset = getFloat(xml, "phaseOffset");
    return set;
}

// ---- Double stripes

FillDoubleStripesEffectParameters::FillDoubleStripesEffectParameters()
    : EffectParameters(Effect::FillDoubleStripes)
    , width1(sizeParameter("width1", Effect::FillDoubleStripes, 0.1f, 0.05f, 0.25f))
    , width2(sizeParameter("width2", Effect::FillDoubleStripes, 0.2f, 0.1f, 0.3f))
    , spacing1(sizeParameter("spacing1", Effect::FillDoubleStripes, 0.1f, 0.05f, 0.25f))
    , spacing2(sizeParameter("spacing2", Effect::FillDoubleStripes, 0.2f, 0.1f, 0.3f))
    , color(colourParameter("inColor", Effect::FillDoubleStripes))
    , speed1(speedParameter("speed1", Effect::FillDoubleStripes))
    , speed2(speedParameter("speed2", Effect::FillDoubleStripes))
{
}

FillDoubleStripesEffectParameters::FillDoubleStripesEffectParameters(const FillDoubleStripesEffectParameters& o)
    : EffectParameters(o)
    , width1(o.width1)
    , width2(o.width2)
    , spacing1(o.spacing1)
    , spacing2(o.spacing2)
    , color(o.color)
    , angle1(o.angle1)
    , angle2(o.angle2)
    , phaseOffset(o.phaseOffset)
    , speed1(o.speed1)
    , speed2(o.speed2)
{
}

std::unique_ptr<EffectParameters> FillDoubleStripesEffectParameters::clone() const
{
    return std::make_unique<FillDoubleStripesEffectParameters>(*this);
}

void FillDoubleStripesEffectParameters::setAngle1(float a, const GroupObjectList& objects)
{
    angle1 = a;
    send(objects, "angle1", a);
}

void FillDoubleStripesEffectParameters::setAngle2(float a, const GroupObjectList& objects)
{
    angle2 = a;
    send(objects, "angle2", a);
}

void FillDoubleStripesEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects,
                                                       quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&speed1, &speed2});
}

void FillDoubleStripesEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(color.value(), objects, phaseIndex);
    send(objects, "angle1", angle1);
    send(objects, "angle2", angle2);
    for (AnimableEffectParameter* p : {&speed1, &speed2, &width1, &width2, &spacing1, &spacing2})
        p->applyValue(p->value(), objects, phaseIndex);
    setPhaseOffset(phaseOffset, objects, phaseIndex);
    for (AnimableEffectParameter* p : {&color, &speed1, &speed2, &width1, &width2, &spacing1, &spacing2})
        p->reapplyAnimation(objects, phaseIndex);
}

QXmlStreamWriter& FillDoubleStripesEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "width1", width1);
    putParameter(xml, "width2", width2);
    putParameter(xml, "spacing1", spacing1);
    putParameter(xml, "spacing2", spacing2);
    putParameter(xml, "color", color);
    putFloat(xml, "angle1", angle1);
    putFloat(xml, "angle2", angle2);
    putFloat(xml, "phaseOffset", phaseOffset);
    putParameter(xml, "speed1", speed1);
    putParameter(xml, "speed2", speed2);
    return xml;
}

std::unique_ptr<FillDoubleStripesEffectParameters> FillDoubleStripesEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<FillDoubleStripesEffectParameters>();
    getParameter(xml, "width1", set->width1);
    getParameter(xml, "width2", set->width2);
    getParameter(xml, "spacing1", set->spacing1);
    getParameter(xml, "spacing2", set->spacing2);
    getParameter(xml, "color", set->color);
    set->angle1 = getFloat(xml, "angle1");
    set->angle2 = getFloat(xml, "angle2");
    set->phaseOffset = getFloat(xml, "phaseOffset");
    getParameter(xml, "speed1", set->speed1);
    getParameter(xml, "speed2", set->speed2);
    return set;
}

// ---- Mosaic

FillMosaicEffectParameters::FillMosaicEffectParameters()
    : EffectParameters(Effect::FillMosaic)
    , color(colourParameter("mosaicColor", Effect::FillMosaic))
    , frequency(speedParameter("mosaicSparkleFrequency", Effect::FillMosaic))
{
}

FillMosaicEffectParameters::FillMosaicEffectParameters(const FillMosaicEffectParameters& o)
    : EffectParameters(o)
    , color(o.color)
    , frequency(o.frequency)
    , phaseOffset(o.phaseOffset)
    , usesCustomCenter(o.usesCustomCenter)
{
}

std::unique_ptr<EffectParameters> FillMosaicEffectParameters::clone() const
{
    return std::make_unique<FillMosaicEffectParameters>(*this);
}

void FillMosaicEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&frequency});
}

void FillMosaicEffectParameters::setUsesCustomCenter(bool on, const GroupObjectList& objects)
{
    usesCustomCenter = on;
    send(objects, "usesCustomCenter", on);
}

void FillMosaicEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(color.value(), objects, phaseIndex);
    frequency.applyValue(frequency.value(), objects, phaseIndex);
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&frequency});
    setUsesCustomCenter(usesCustomCenter, objects);
    color.reapplyAnimation(objects, phaseIndex);
    frequency.reapplyAnimation(objects, phaseIndex);
}

QXmlStreamWriter& FillMosaicEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "color", color);
    putParameter(xml, "frequency", frequency);
    putFloat(xml, "phaseOffset", phaseOffset);
    putBool(xml, "usesCustomCenter", usesCustomCenter);
    return xml;
}

std::unique_ptr<FillMosaicEffectParameters> FillMosaicEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<FillMosaicEffectParameters>();
    getParameter(xml, "color", set->color);
    getParameter(xml, "frequency", set->frequency);
    set->phaseOffset = getFloat(xml, "phaseOffset");
    set->usesCustomCenter = getOptionalBool(xml, "usesCustomCenter", true);
    return set;
}

} // namespace OV2
