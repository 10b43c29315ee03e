/*
 * Keeps the rotation settings of a group and writes them as uniforms into the looks listed in
 * rotatedEffects rather than into a look of its own. Each setter stores its value first and then
 * sends it through sendToLooks or, for the phase, a spread over the shapes. apply resends the
 * stored values by calling those setters, and release sends zeros and false without touching the
 * stored values. Direction has no uniform: it travels as the sign of the frequency.
 */
#include "app/Effects/rotationeffectparameters.h"

#include "app/Effects/effectsrenderside.h"
#include "src/geometry/maps/abstractgroupobject.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

#include <cmath>

namespace OV2 {

RotationEffectParameters::RotationEffectParameters() : FieldTableSet(Effect::Rotation)
{
    // The members have no initialisers in the class; their starting values stand in the table of
    // fields().
    startPlains();
}

const EffectFields<RotationEffectParameters>& RotationEffectParameters::fields()
{
    using R = RotationEffectParameters;
    using effectfields::learned;
    using effectfields::shown;
    using effectfields::starting;
    // The three axes share one control; the direction and the centre go by
    // the page's name.
    // The speed is edited as a percentage.
    static const EffectFields<R> table{
        shown<R>(learned<R>(starting<R>({"applyOnX", &R::applyOnX}, 1), "Path"), "Path"),
        shown<R>(learned<R>(starting<R>({"applyOnY", &R::applyOnY}, 0), "Path"), "Path"),
        shown<R>(learned<R>(starting<R>({"applyOnZ", &R::applyOnZ}, 0), "Path"), "Path"),
        shown<R>(learned<R>(starting<R>({"direction", &R::direction}, LEFT), ""), "Path"),
        shown<R>(learned<R>(starting<R>({"frequency", &R::frequency}, 0.5), "Speed"), "Speed",
                 {"Speed", 0, 0, {}, EditorStart::Percent}),
        shown<R>(learned<R>(starting<R>({"phaseOffset", &R::phaseOffset}, 0), "PhaseOffset"), "Speed"),
        shown<R>(learned<R>(starting<R>({"usesCustomCenter", &R::usesCustomCenter, nullptr, true}, 1), ""), "Path"),
    };
    // The table is static, built on the first call and shared by all instances.
    return table;
}

void RotationEffectParameters::sendToLooks(const GroupObjectList& objects, const std::string& uniform,
                                           const AnyValue& value) const
{
    // One send per effect, with the same uniform name and value.
    for (Effect e : rotatedEffects)
        sendParameterToGroupObjects(objects, value, uniform, e);
}

namespace {
// Only decides whether setPhaseOffset sends at all; it does not narrow the list.
bool anyCarriesRotation(const GroupObjectList& objects)
{
    for (AbstractGroupObject* object : objects)
        if (object->hasEffect(toInt(Effect::Rotation)))
            return true;
    return false;
}

// Used for the axis switches, so that a shape without the rotation effect is not sent an active
// axis. The order of the objects is kept.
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
    // Only the magnitude is stored, so a sign in f is dropped. With f = -0.5 the member becomes
    // 0.5, and the looks get 0.5 for LEFT and -0.5 for any other direction.
    frequency = std::fabs(f);
    sendToLooks(objects, "rotationFrequency", direction == LEFT ? frequency : -frequency);
}

void RotationEffectParameters::setDirection(int d, const GroupObjectList& objects)
{
    // Must be stored before setFrequency runs, which reads it to choose the sign.
    direction = d;
    setFrequency(frequency, objects);
}

void RotationEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    // Stored before the early return, so the value is kept even when no object carries the
    // rotation. Once one does, the spread covers the whole list.
    phaseOffset = offset;
    if (!anyCarriesRotation(objects))
        return;
    for (Effect e : rotatedEffects)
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
    // An axis that is off is sent too, which clears a value left from an earlier application.
    setApplyOnX(applyOnX, objects);
    setApplyOnY(applyOnY, objects);
    setApplyOnZ(applyOnZ, objects);
    // Sends the direction as well, so setDirection is not needed here.
    setFrequency(frequency, objects);
    setPhaseOffset(phaseOffset, objects, phaseIndex);
    setUsesCustomCenter(usesCustomCenter, objects);
}

void RotationEffectParameters::release(const GroupObjectList& objects)
{
    // Sent to the full list, not just to objects carrying the rotation, so shapes that have
    // already lost the effect are stopped too. Since the members keep their values, a later apply
    // brings the rotation back.
    sendToLooks(objects, "rotationFrequency", 0.0f);
    sendToLooks(objects, "rotationPhaseOffset", 0.0f);
    sendToLooks(objects, "rotationXActive", false);
    sendToLooks(objects, "rotationYActive", false);
    sendToLooks(objects, "rotationZActive", false);
}

} // namespace OV2
