#include "app/Effects/rotationeffectparameters.h"

#include "app/Effects/effectsrenderside.h"
#include "src/geometry/maps/abstractgroupobject.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

#include <cmath>

namespace OV2 {

RotationEffectParameters::RotationEffectParameters() : EffectParameters(Effect::Rotation) {}

RotationEffectParameters::RotationEffectParameters(const RotationEffectParameters& o)
    : EffectParameters(o)
    , applyOnX(o.applyOnX)
    , applyOnY(o.applyOnY)
    , applyOnZ(o.applyOnZ)
    , direction(o.direction)
    , frequency(o.frequency)
    , phaseOffset(o.phaseOffset)
    , usesCustomCenter(o.usesCustomCenter)
{
}

std::unique_ptr<EffectParameters> RotationEffectParameters::clone() const
{
    return std::make_unique<RotationEffectParameters>(*this);
}

void RotationEffectParameters::sendToLooks(const GroupObjectList& objects, const std::string& uniform,
                                           const AnyValue& value) const
{
    for (Effect e : rotatableEffects)
        sendParameterToGroupObjects(objects, value, uniform, e);
}

namespace {
bool anyCarriesRotation(const GroupObjectList& objects)
{
    for (AbstractGroupObject* object : objects)
        if (object->hasEffect(toInt(Effect::Rotation)))
            return true;
    return false;
}

GroupObjectList carryingRotation(const GroupObjectList& objects)
{
    GroupObjectList out;
    for (AbstractGroupObject* object : objects)
        if (object->hasEffect(toInt(Effect::Rotation)))
            out.push_back(object);
    return out;
}
} // namespace

void RotationEffectParameters::setApplyOnX(bool on, const GroupObjectList& objects)
{
    applyOnX = on;
    sendToLooks(carryingRotation(objects), "rotationXActive", on);
}

void RotationEffectParameters::setApplyOnY(bool on, const GroupObjectList& objects)
{
    applyOnY = on;
    sendToLooks(carryingRotation(objects), "rotationYActive", on);
}

void RotationEffectParameters::setApplyOnZ(bool on, const GroupObjectList& objects)
{
    applyOnZ = on;
    sendToLooks(carryingRotation(objects), "rotationZActive", on);
}

void RotationEffectParameters::setFrequency(float f, const GroupObjectList& objects)
{
    frequency = std::fabs(f);
    sendToLooks(objects, "rotationFrequency", direction == LEFT ? frequency : -frequency);
}

void RotationEffectParameters::setDirection(int d, const GroupObjectList& objects)
{
    direction = d;
    setFrequency(frequency, objects);
}

void RotationEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    if (!anyCarriesRotation(objects))
        return;
    for (Effect e : rotatableEffects)
        spreadParameterToGroupObjects(objects, AnyValue(0.0f), AnyValue(0.0f), AnyValue(1.0f), phaseIndex, offset,
                                      "rotationPhaseOffset", e);
}

void RotationEffectParameters::setUsesCustomCenter(bool on, const GroupObjectList& objects)
{
    usesCustomCenter = on;
    sendToLooks(objects, "usesCustomRotationCenter", on);
}

void RotationEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    setApplyOnX(applyOnX, objects);
    setApplyOnY(applyOnY, objects);
    setApplyOnZ(applyOnZ, objects);
    setFrequency(frequency, objects);
    setPhaseOffset(phaseOffset, objects, phaseIndex);
    setUsesCustomCenter(usesCustomCenter, objects);
}

void RotationEffectParameters::release(const GroupObjectList& objects)
{
    sendToLooks(objects, "rotationFrequency", 0.0f);
    sendToLooks(objects, "rotationPhaseOffset", 0.0f);
    sendToLooks(objects, "rotationXActive", false);
    sendToLooks(objects, "rotationYActive", false);
    sendToLooks(objects, "rotationZActive", false);
}

QXmlStreamWriter& RotationEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putBool(xml, "applyOnX", applyOnX);
    putBool(xml, "applyOnY", applyOnY);
    putBool(xml, "applyOnZ", applyOnZ);
    putInt(xml, "direction", direction);
    putFloat(xml, "frequency", frequency);
    putFloat(xml, "phaseOffset", phaseOffset);
    putBool(xml, "usesCustomCenter", usesCustomCenter);
    return xml;
}

std::unique_ptr<RotationEffectParameters> RotationEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<RotationEffectParameters>();
    set->applyOnX = getBool(xml, "applyOnX");
    set->applyOnY = getBool(xml, "applyOnY");
    set->applyOnZ = getBool(xml, "applyOnZ");
    set->direction = getInt(xml, "direction");
    set->frequency = getFloat(xml, "frequency");
    set->phaseOffset = getFloat(xml, "phaseOffset");
    set->usesCustomCenter = getOptionalBool(xml, "usesCustomCenter", true);
    return set;
}

} // namespace OV2
