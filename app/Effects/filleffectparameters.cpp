#include "app/Effects/filleffectparameters.h"

#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

using effectcolours::Transparent;
using effectcolours::White;
using effectcolours::colourParameter;

namespace {
AnimableEffectParameter unitParameter(const char* uniform, Effect effect)
{
    return AnimableEffectParameter(uniform, effect, 0.5f, 0.2f, 0.8f, 0.0f, 1.0f, true);
}
} // namespace

// ---- Inside and outside

FillInsideEffectParameters::FillInsideEffectParameters()
    : FillInsideEffectParameters(Effect::FillInside, "insideColor", "insideSmooth")
{
}

FillInsideEffectParameters::FillInsideEffectParameters(Effect effect, const char* colorUniform,
                                                       const char* fadeUniform)
    : EffectParameters(effect)
    , color(colourParameter(colorUniform, effect))
    , fillPercentage(unitParameter("fillPercentage", effect))
    , fade(unitParameter(fadeUniform, effect))
{
}

FillInsideEffectParameters::FillInsideEffectParameters(const FillInsideEffectParameters& o)
    : EffectParameters(o)
    , color(o.color)
    , fillPercentage(o.fillPercentage)
    , fade(o.fade)
    , usesCustomCenter(o.usesCustomCenter)
{
}

std::unique_ptr<EffectParameters> FillInsideEffectParameters::clone() const
{
    return std::make_unique<FillInsideEffectParameters>(*this);
}

void FillInsideEffectParameters::setUsesCustomCenter(bool on, const GroupObjectList& objects)
{
    usesCustomCenter = on;
    send(objects, "usesCustomCenter", on);
}

void FillInsideEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(color.value(), objects, phaseIndex);
    fillPercentage.applyValue(fillPercentage.value(), objects, phaseIndex);
    fade.applyValue(fade.value(), objects, phaseIndex);
    setUsesCustomCenter(usesCustomCenter, objects);
    color.reapplyAnimation(objects, phaseIndex);
    fillPercentage.reapplyAnimation(objects, phaseIndex);
    fade.reapplyAnimation(objects, phaseIndex);
}

QXmlStreamWriter& FillInsideEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "color", color);
    putParameter(xml, "fillPercentage", fillPercentage);
    putParameter(xml, "fade", fade);
    putBool(xml, "usesCustomCenter", usesCustomCenter);
    return xml;
}

void FillInsideEffectParameters::readInto(QXmlGet& xml)
{
    using namespace effectxml;
    getParameter(xml, "color", color);
    getParameter(xml, "fillPercentage", fillPercentage);
    getParameter(xml, "fade", fade);
    usesCustomCenter = getOptionalBool(xml, "usesCustomCenter", true);
}

std::unique_ptr<FillInsideEffectParameters> FillInsideEffectParameters::fromXml(QXmlGet& xml)
{
    auto set = std::make_unique<FillInsideEffectParameters>();
    set->readInto(xml);
    return set;
}

FillOutsideEffectParameters::FillOutsideEffectParameters()
    : FillInsideEffectParameters(Effect::FillOutside, "outsideColor", "outsideSmooth")
{
}

std::unique_ptr<EffectParameters> FillOutsideEffectParameters::clone() const
{
    return std::make_unique<FillOutsideEffectParameters>(*this);
}

std::unique_ptr<FillOutsideEffectParameters> FillOutsideEffectParameters::fromXml(QXmlGet& xml)
{
    auto set = std::make_unique<FillOutsideEffectParameters>();
    set->readInto(xml);
    return set;
}

// ---- Corners

FillCornerEffectParameters::FillCornerEffectParameters()
    : EffectParameters(Effect::FillCorner)
    , color(colourParameter("cornersColor", Effect::FillCorner))
    , fillPercentage(unitParameter("fillPercentage", Effect::FillCorner))
    , fade(unitParameter("cornersSmooth", Effect::FillCorner))
{
}

FillCornerEffectParameters::FillCornerEffectParameters(const FillCornerEffectParameters& o)
    : EffectParameters(o), color(o.color), fillPercentage(o.fillPercentage), fade(o.fade)
{
}

std::unique_ptr<EffectParameters> FillCornerEffectParameters::clone() const
{
    return std::make_unique<FillCornerEffectParameters>(*this);
}

void FillCornerEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(color.value(), objects, phaseIndex);
    fillPercentage.applyValue(fillPercentage.value(), objects, phaseIndex);
    fade.applyValue(fade.value(), objects, phaseIndex);
    color.reapplyAnimation(objects, phaseIndex);
    fillPercentage.reapplyAnimation(objects, phaseIndex);
    fade.reapplyAnimation(objects, phaseIndex);
}

QXmlStreamWriter& FillCornerEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "color", color);
    putParameter(xml, "fillPercentage", fillPercentage);
    putParameter(xml, "fade", fade);
    return xml;
}

std::unique_ptr<FillCornerEffectParameters> FillCornerEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<FillCornerEffectParameters>();
    getParameter(xml, "color", set->color);
    getParameter(xml, "fillPercentage", set->fillPercentage);
    getParameter(xml, "fade", set->fade);
    return set;
}

// ---- Swipes

FillSwipeSoloEffectParameters::FillSwipeSoloEffectParameters() : FillSwipeSoloEffectParameters(Effect::FillSwipeSolo)
{
}

FillSwipeSoloEffectParameters::FillSwipeSoloEffectParameters(Effect effect)
    : EffectParameters(effect)
    , color(colourParameter("swipeColor", effect))
    , fade(unitParameter("swipeSmooth", effect))
    , fillPercentage(unitParameter("fillPercentage", effect))
{
}

FillSwipeSoloEffectParameters::FillSwipeSoloEffectParameters(const FillSwipeSoloEffectParameters& o)
    : EffectParameters(o), color(o.color), angle(o.angle), fade(o.fade), fillPercentage(o.fillPercentage)
{
}

std::unique_ptr<EffectParameters> FillSwipeSoloEffectParameters::clone() const
{
    return std::make_unique<FillSwipeSoloEffectParameters>(*this);
}

void FillSwipeSoloEffectParameters::setAngle(float a, const GroupObjectList& objects)
{
    angle = a;
    send(objects, "swipeAngle", a);
}

void FillSwipeSoloEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(color.value(), objects, phaseIndex);
    send(objects, "swipeAngle", angle);
    fade.applyValue(fade.value(), objects, phaseIndex);
    fillPercentage.applyValue(fillPercentage.value(), objects, phaseIndex);
    color.reapplyAnimation(objects, phaseIndex);
    fillPercentage.reapplyAnimation(objects, phaseIndex);
    fade.reapplyAnimation(objects, phaseIndex);
}

QXmlStreamWriter& FillSwipeSoloEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "color", color);
    putFloat(xml, "angle", angle);
    putParameter(xml, "fillPercentage", fillPercentage);
    putParameter(xml, "fade", fade);
    return xml;
}

void FillSwipeSoloEffectParameters::readInto(QXmlGet& xml)
{
    using namespace effectxml;
    getParameter(xml, "color", color);
    angle = getFloat(xml, "angle");
    getParameter(xml, "fillPercentage", fillPercentage);
    getParameter(xml, "fade", fade);
}

std::unique_ptr<FillSwipeSoloEffectParameters> FillSwipeSoloEffectParameters::fromXml(QXmlGet& xml)
{
    auto set = std::make_unique<FillSwipeSoloEffectParameters>();
    set->readInto(xml);
    return set;
}

FillSwipeGlobalEffectParameters::FillSwipeGlobalEffectParameters()
    : FillSwipeSoloEffectParameters(Effect::FillSwipeGlobal)
{
}

std::unique_ptr<EffectParameters> FillSwipeGlobalEffectParameters::clone() const
{
    return std::make_unique<FillSwipeGlobalEffectParameters>(*this);
}

std::unique_ptr<FillSwipeGlobalEffectParameters> FillSwipeGlobalEffectParameters::fromXml(QXmlGet& xml)
{
    auto set = std::make_unique<FillSwipeGlobalEffectParameters>();
    set->readInto(xml);
    return set;
}

void FillSwipeGlobalEffectParameters::setColor(const glm::vec4& c, const GroupObjectList& objects,
                                               quint32 phaseIndex)
{
    color.applyValue(c, objects, phaseIndex);
    send(objects, "swipeColor", c);
}

void FillSwipeGlobalEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    setColor(color.colorValue(), objects, phaseIndex);
    send(objects, "swipeAngle", angle);
    fade.applyValue(fade.value(), objects, phaseIndex);
    fillPercentage.applyValue(fillPercentage.value(), objects, phaseIndex);
    send(objects, "swipeGlobal", true);
    color.reapplyAnimation(objects, phaseIndex);
    fillPercentage.reapplyAnimation(objects, phaseIndex);
    fade.reapplyAnimation(objects, phaseIndex);
}

// ---- Stairs

FillStairsEffectParameters::FillStairsEffectParameters()
    : EffectParameters(Effect::FillStairs)
    , color(colourParameter("stairsColor", Effect::FillStairs))
    , fade(unitParameter("stairsSmooth", Effect::FillStairs))
    , fillPercentage(unitParameter("fillPercentage", Effect::FillStairs))
{
}

FillStairsEffectParameters::FillStairsEffectParameters(const FillStairsEffectParameters& o)
    : EffectParameters(o)
    , color(o.color)
    , angle(o.angle)
    , fade(o.fade)
    , stepsNumber(o.stepsNumber)
    , fillPercentage(o.fillPercentage)
{
}

std::unique_ptr<EffectParameters> FillStairsEffectParameters::clone() const
{
    return std::make_unique<FillStairsEffectParameters>(*this);
}

void FillStairsEffectParameters::setAngle(float a, const GroupObjectList& objects)
{
    angle = a;
    send(objects, "stairsAngle", a);
}

void FillStairsEffectParameters::setStepsNumber(float steps, const GroupObjectList& objects)
{
    stepsNumber = steps;
    send(objects, "stairsStepsNumber", steps);
}

void FillStairsEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(color.value(), objects, phaseIndex);
    send(objects, "stairsAngle", angle);
    fade.applyValue(fade.value(), objects, phaseIndex);
    setStepsNumber(stepsNumber, objects);
    fillPercentage.applyValue(fillPercentage.value(), objects, phaseIndex);
    color.reapplyAnimation(objects, phaseIndex);
    fillPercentage.reapplyAnimation(objects, phaseIndex);
    fade.reapplyAnimation(objects, phaseIndex);
}

QXmlStreamWriter& FillStairsEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "color", color);
    putFloat(xml, "angle", angle);
    putParameter(xml, "fade", fade);
    putInt(xml, "stepsNumber", int(stepsNumber));
    putParameter(xml, "fillPercentage", fillPercentage);
    return xml;
}

std::unique_ptr<FillStairsEffectParameters> FillStairsEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<FillStairsEffectParameters>();
    getParameter(xml, "color", set->color);
    set->angle = getFloat(xml, "angle");
    getParameter(xml, "fade", set->fade);
    set->stepsNumber = float(getInt(xml, "stepsNumber"));
    getParameter(xml, "fillPercentage", set->fillPercentage);
    return set;
}

} // namespace OV2
