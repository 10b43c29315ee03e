#include "app/Effects/structureeffectparameters.h"

#include "src/core/base/ovcheck.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

#include <cmath>

namespace OV2 {

using effectcolours::Transparent;
using effectcolours::White;

quint32 StructEffectParameters::clampCount(float count)
{
    if (!std::isfinite(count))
        return MinCount;
    const float whole = std::trunc(count);
    if (whole < float(MinCount))
        return MinCount;
    if (whole > float(MaxCount))
        return MaxCount;
    return quint32(whole);
}

StructEffectParameters::StructEffectParameters(Effect effect, const char* speedUniform)
    : EffectParameters(effect)
    , color("color", effect, White, Transparent, White, glm::vec4(0.0f), White, true)
    , thickness("thickness", effect, 0.01f, 0.02f, 0.08f, 0.0f, 0.1f, true)
    , speed(speedUniform, effect, 0.5f, 0.4f, 1.6f, 0.0f, 2.0f, false)
{
}

StructEffectParameters::StructEffectParameters(const StructEffectParameters& o)
    : EffectParameters(o)
    , color(o.color)
    , thickness(o.thickness)
    , speed(o.speed)
    , strokes(o.strokes)
    , waves(o.waves)
    , instances(o.instances)
    , innerPhase(o.innerPhase)
    , phaseOffset(o.phaseOffset)
    , direction(o.direction)
    , type(o.type)
    , usesCustomCenter(o.usesCustomCenter)
    , stringToggled(o.stringToggled)
{
}

void StructEffectParameters::setInnerPhase(float phase, const GroupObjectList& objects)
{
    innerPhase = phase;
    send(objects, innerPhaseUniform(), phase);
}

void StructEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&speed});
}

void StructEffectParameters::setUsesCustomCenter(bool on, const GroupObjectList& objects)
{
    usesCustomCenter = on;
    send(objects, "usesCustomCenter", on);
}

void StructEffectParameters::setStrokesCount(float count, const GroupObjectList& objects)
{
    strokes = clampCount(count);
    send(objects, "strokes", int(strokes));
}

void StructEffectParameters::setWavesCount(float count, const GroupObjectList& objects)
{
    waves = clampCount(count);
    send(objects, "waves", int(waves));
}

void StructEffectParameters::setInstancesCount(float count, const GroupObjectList& objects)
{
    instances = clampCount(count);
    send(objects, "instances", int(instances));
}

void StructEffectParameters::setPathDirection(int d, const GroupObjectList& objects)
{
    direction = d;
    send(objects, "path", d);
}

void StructEffectParameters::phaseOffsetSteps(const GroupObjectList& objects, quint32 phaseIndex)
{
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&speed});
}

void StructEffectParameters::pushCommon(const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(color.value(), objects, phaseIndex);
    thickness.applyValue(thickness.value(), objects, phaseIndex);
    speed.applyValue(speed.value(), objects, phaseIndex);
}

void StructEffectParameters::reapplyCommon(const GroupObjectList& objects, quint32 phaseIndex)
{
    color.reapplyAnimation(objects, phaseIndex);
    thickness.reapplyAnimation(objects, phaseIndex);
    speed.reapplyAnimation(objects, phaseIndex);
}

namespace {

// Counts read from a file go through the same bounds as a controller's.
quint32 readCount(QXmlGet& xml, const char* tag)
{
    const int n = effectxml::getInt(xml, tag);
    const quint32 clamped = StructEffectParameters::clampCount(float(n));
    ov_verify(int(clamped) == n,
              QStringLiteral("StructEffectParameters::fromXml %1 %2 kept in 1..50").arg(QLatin1String(tag)).arg(n));
    return clamped;
}

void readCommonHead(QXmlGet& xml, StructEffectParameters& set)
{
    effectxml::getParameter(xml, "color", set.color);
}

} // namespace

// ---- Radial glow

StructRadialGlowEffectParameters::StructRadialGlowEffectParameters()
    : StructEffectParameters(Effect::StructRadialGlow, "speed")
{
}

std::unique_ptr<EffectParameters> StructRadialGlowEffectParameters::clone() const
{
    return std::make_unique<StructRadialGlowEffectParameters>(*this);
}

void StructRadialGlowEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    pushCommon(objects, phaseIndex);
    setStrokes(float(strokes), objects);
    setWaves(float(waves), objects);
    send(objects, "innerPhase", innerPhase);
    phaseOffsetSteps(objects, phaseIndex);
    setUsesCustomCenter(usesCustomCenter, objects);
    reapplyCommon(objects, phaseIndex);
}

QXmlStreamWriter& StructRadialGlowEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "color", color);
    putParameter(xml, "thickness", thickness);
    putParameter(xml, "speed", speed);
    putInt(xml, "strokes", int(strokes));
    putInt(xml, "waves", int(waves));
    putFloat(xml, "innerPhase", innerPhase);
    putFloat(xml, "phaseOffset", phaseOffset);
    putBool(xml, "usesCustomCenter", usesCustomCenter);
    return xml;
}

std::unique_ptr<StructRadialGlowEffectParameters> StructRadialGlowEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<StructRadialGlowEffectParameters>();
    readCommonHead(xml, *set);
    getParameter(xml, "thickness", set->thickness);
    getParameter(xml, "speed", set->speed);
    set->strokes = readCount(xml, "strokes");
    set->waves = readCount(xml, "waves");
    set->innerPhase = getFloat(xml, "innerPhase");
    set->phaseOffset = getFloat(xml, "phaseOffset");
    set->usesCustomCenter = getOptionalBool(xml, "usesCustomCenter", true);
    return set;
}

// ---- Wire frame

StructWireFrameEffectParameters::StructWireFrameEffectParameters()
    : StructEffectParameters(Effect::StructWireFrame, "speed")
{
}

std::unique_ptr<EffectParameters> StructWireFrameEffectParameters::clone() const
{
    return std::make_unique<StructWireFrameEffectParameters>(*this);
}

void StructWireFrameEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    pushCommon(objects, phaseIndex);
    setStrokes(float(strokes), objects);
    setWaves(float(waves), objects);
    send(objects, "innerPhase", innerPhase);
    setDirection(direction, objects);
    phaseOffsetSteps(objects, phaseIndex);
    // Its look has no centre of its own: the flag is kept and saved, not sent.
    reapplyCommon(objects, phaseIndex);
}

QXmlStreamWriter& StructWireFrameEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "color", color);
    putParameter(xml, "thickness", thickness);
    putParameter(xml, "speed", speed);
    putInt(xml, "strokes", int(strokes));
    putInt(xml, "waves", int(waves));
    putFloat(xml, "innerPhase", innerPhase);
    putInt(xml, "direction", direction);
    putFloat(xml, "phaseOffset", phaseOffset);
    putBool(xml, "usesCustomCenter", usesCustomCenter);
    return xml;
}

std::unique_ptr<StructWireFrameEffectParameters> StructWireFrameEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<StructWireFrameEffectParameters>();
    readCommonHead(xml, *set);
    getParameter(xml, "thickness", set->thickness);
    getParameter(xml, "speed", set->speed);
    set->strokes = readCount(xml, "strokes");
    set->waves = readCount(xml, "waves");
    set->innerPhase = getFloat(xml, "innerPhase");
    set->direction = getInt(xml, "direction");
    set->phaseOffset = getFloat(xml, "phaseOffset");
    set->usesCustomCenter = getOptionalBool(xml, "usesCustomCenter", true);
    return set;
}

// ---- Round trip

StructRoundTripEffectParameters::StructRoundTripEffectParameters()
    : StructEffectParameters(Effect::StructRoundTrip, "speed")
    , depth("depth", Effect::StructRoundTrip, 1.0f, 0.2f, 0.8f, 0.0f, 1.0f, true)
{
}

StructRoundTripEffectParameters::StructRoundTripEffectParameters(const StructRoundTripEffectParameters& o)
    : StructEffectParameters(o), depth(o.depth)
{
}

std::unique_ptr<EffectParameters> StructRoundTripEffectParameters::clone() const
{
    return std::make_unique<StructRoundTripEffectParameters>(*this);
}

void StructRoundTripEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    pushCommon(objects, phaseIndex);
    setStrokes(float(strokes), objects);
    setWaves(float(waves), objects);
    send(objects, "innerPhase", innerPhase);
    setDirection(direction, objects);
    phaseOffsetSteps(objects, phaseIndex);
    setUsesCustomCenter(usesCustomCenter, objects);
    color.reapplyAnimation(objects, phaseIndex);
    thickness.reapplyAnimation(objects, phaseIndex);
    depth.reapplyAnimation(objects, phaseIndex);
    speed.reapplyAnimation(objects, phaseIndex);
}

QXmlStreamWriter& StructRoundTripEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "color", color);
    putParameter(xml, "thickness", thickness);
    putParameter(xml, "depth", depth);
    putParameter(xml, "speed", speed);
    putInt(xml, "strokes", int(strokes));
    putInt(xml, "waves", int(waves));
    putFloat(xml, "innerPhase", innerPhase);
    putFloat(xml, "phaseOffset", phaseOffset);
    putInt(xml, "direction", direction);
    putBool(xml, "usesCustomCenter", usesCustomCenter);
    return xml;
}

std::unique_ptr<StructRoundTripEffectParameters> StructRoundTripEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<StructRoundTripEffectParameters>();
    readCommonHead(xml, *set);
    getParameter(xml, "thickness", set->thickness);
    getParameter(xml, "depth", set->depth);
    getParameter(xml, "speed", set->speed);
    set->strokes = readCount(xml, "strokes");
    set->waves = readCount(xml, "waves");
    set->innerPhase = getFloat(xml, "innerPhase");
    set->phaseOffset = getFloat(xml, "phaseOffset");
    set->direction = getInt(xml, "direction");
    set->usesCustomCenter = getOptionalBool(xml, "usesCustomCenter", true);
    return set;
}

// ---- Strokes

StructStrokesEffectParameters::StructStrokesEffectParameters()
    : StructEffectParameters(Effect::StructStrokes, "speed")
{
}

std::unique_ptr<EffectParameters> StructStrokesEffectParameters::clone() const
{
    return std::make_unique<StructStrokesEffectParameters>(*this);
}

void StructStrokesEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    pushCommon(objects, phaseIndex);
    setStrokes(float(strokes), objects);
    send(objects, "innerPhase", innerPhase);
    setDirection(direction, objects);
    phaseOffsetSteps(objects, phaseIndex);
    // Its look has no centre of its own: the flag is kept and saved, not sent.
    reapplyCommon(objects, phaseIndex);
}

QXmlStreamWriter& StructStrokesEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "color", color);
    putParameter(xml, "thickness", thickness);
    putParameter(xml, "speed", speed);
    putInt(xml, "strokes", int(strokes));
    putFloat(xml, "innerPhase", innerPhase);
    putInt(xml, "direction", direction);
    putFloat(xml, "phaseOffset", phaseOffset);
    putBool(xml, "usesCustomCenter", usesCustomCenter);
    return xml;
}

std::unique_ptr<StructStrokesEffectParameters> StructStrokesEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<StructStrokesEffectParameters>();
    readCommonHead(xml, *set);
    getParameter(xml, "thickness", set->thickness);
    getParameter(xml, "speed", set->speed);
    set->strokes = readCount(xml, "strokes");
    set->innerPhase = getFloat(xml, "innerPhase");
    set->direction = getInt(xml, "direction");
    set->phaseOffset = getFloat(xml, "phaseOffset");
    set->usesCustomCenter = getOptionalBool(xml, "usesCustomCenter", true);
    return set;
}

// ---- Origami

StructOrigamiEffectParameters::StructOrigamiEffectParameters()
    : StructEffectParameters(Effect::StructOrigami, "frequency")
{
}

std::unique_ptr<EffectParameters> StructOrigamiEffectParameters::clone() const
{
    return std::make_unique<StructOrigamiEffectParameters>(*this);
}

void StructOrigamiEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    pushCommon(objects, phaseIndex);
    setInstances(float(instances), objects);
    send(objects, "innerOffset", innerPhase);
    phaseOffsetSteps(objects, phaseIndex);
    // Its look has no centre of its own: the flag is kept and saved, not sent.
    reapplyCommon(objects, phaseIndex);
}

QXmlStreamWriter& StructOrigamiEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "color", color);
    putParameter(xml, "thickness", thickness);
    putParameter(xml, "speed", speed);
    putInt(xml, "instances", int(instances));
    putFloat(xml, "innerPhase", innerPhase);
    putFloat(xml, "phaseOffset", phaseOffset);
    putBool(xml, "usesCustomCenter", usesCustomCenter);
    return xml;
}

std::unique_ptr<StructOrigamiEffectParameters> StructOrigamiEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<StructOrigamiEffectParameters>();
    readCommonHead(xml, *set);
    getParameter(xml, "thickness", set->thickness);
    getParameter(xml, "speed", set->speed);
    set->instances = readCount(xml, "instances");
    set->innerPhase = getFloat(xml, "innerPhase");
    set->phaseOffset = getFloat(xml, "phaseOffset");
    set->usesCustomCenter = getOptionalBool(xml, "usesCustomCenter", true);
    return set;
}

// ---- Elastic

StructElasticEffectParameters::StructElasticEffectParameters()
    : StructEffectParameters(Effect::StructElastic, "speed")
{
}

std::unique_ptr<EffectParameters> StructElasticEffectParameters::clone() const
{
    return std::make_unique<StructElasticEffectParameters>(*this);
}

void StructElasticEffectParameters::setType(int t, const GroupObjectList& objects)
{
    type = t;
    send(objects, "type", t);
}

void StructElasticEffectParameters::setStringToggled(bool on, const GroupObjectList& objects)
{
    stringToggled = on;
    send(objects, "stringToggled", on);
}

void StructElasticEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    pushCommon(objects, phaseIndex);
    setInstances(float(instances), objects);
    send(objects, "innerPhase", innerPhase);
    phaseOffsetSteps(objects, phaseIndex);
    setUsesCustomCenter(usesCustomCenter, objects);
    send(objects, "stringToggled", stringToggled);
    setType(type, objects);
    reapplyCommon(objects, phaseIndex);
}

QXmlStreamWriter& StructElasticEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "color", color);
    putInt(xml, "type", type);
    putFloat(xml, "phaseOffset", phaseOffset);
    putParameter(xml, "thickness", thickness);
    putParameter(xml, "speed", speed);
    putInt(xml, "instances", int(instances));
    putFloat(xml, "innerPhase", innerPhase);
    putBool(xml, "usesCustomCenter", usesCustomCenter);
    putBool(xml, "stringToggled", stringToggled);
    return xml;
}

std::unique_ptr<StructElasticEffectParameters> StructElasticEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<StructElasticEffectParameters>();
    readCommonHead(xml, *set);
    set->type = getInt(xml, "type");
    set->phaseOffset = getFloat(xml, "phaseOffset");
    getParameter(xml, "thickness", set->thickness);
    getParameter(xml, "speed", set->speed);
    set->instances = readCount(xml, "instances");
    set->innerPhase = getFloat(xml, "innerPhase");
    set->usesCustomCenter = getOptionalBool(xml, "usesCustomCenter", true);
    // Older files have none and show the string.
    set->stringToggled = getOptionalBool(xml, "stringToggled", true);
    return set;
}

} // namespace OV2
