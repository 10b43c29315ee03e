#include "app/Effects/bordereffectparameters.h"

#include "src/ressource/tempo.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

using effectcolours::Transparent;
using effectcolours::White;

BorderEffectParameters::BorderEffectParameters()
    : EffectParameters(Effect::Border)
    , color("borderColor", Effect::Border, White, Transparent, White, glm::vec4(0.0f), White, true)
    , thickness("borderThickness", Effect::Border, 0.005f, 0.025f, 0.125f, 0.0f, 0.5f, true)
    , speed("borderSwitchFrequency", Effect::Border, 0.5f, 0.2f, 8.8f, 0.0f, 10.0f, false)
    , depth("repeatDepth", Effect::Border, 1.0f, 0.2f, 0.8f, 0.0f, 1.0f, true)
{
}

BorderEffectParameters::BorderEffectParameters(const BorderEffectParameters& o)
    : EffectParameters(o)
    , color(o.color)
    , thickness(o.thickness)
    , speed(o.speed)
    , depth(o.depth)
    , mode(o.mode)
    , speedOrTempo(o.speedOrTempo)
    , phaseOffset(o.phaseOffset)
    , tempoMultiplier(o.tempoMultiplier)
    , storedSpeed(o.storedSpeed)
    , innerOffset(o.innerOffset)
    , scaleMode(o.scaleMode)
    , nbRepeats(o.nbRepeats)
    , usesCustomCenter(o.usesCustomCenter)
{
}

std::unique_ptr<EffectParameters> BorderEffectParameters::clone() const
{
    return std::make_unique<BorderEffectParameters>(*this);
}

void BorderEffectParameters::setColor(const glm::vec4& c, const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(c, objects, phaseIndex);
}

void BorderEffectParameters::setThickness(float v, const GroupObjectList& objects, quint32 phaseIndex)
{
    thickness.applyValue(v, objects, phaseIndex);
}

void BorderEffectParameters::setDepth(float v, const GroupObjectList& objects, quint32 phaseIndex)
{
    depth.applyValue(v, objects, phaseIndex);
}

void BorderEffectParameters::setMode(int m, const GroupObjectList& objects)
{
    mode = m;
    send(objects, "borderMode", m);
}

void BorderEffectParameters::setInnerOffset(float v, const GroupObjectList& objects)
{
    innerOffset = v;
    send(objects, "innerOffset", v);
}

void BorderEffectParameters::setScaleMode(bool on, const GroupObjectList& objects)
{
    scaleMode = on;
    send(objects, "repeatScaleFactor", on ? 1.0f : 0.5f);
}

void BorderEffectParameters::setRepeatsNumber(int n, const GroupObjectList& objects)
{
    nbRepeats = n;
    send(objects, "repeatInstancesNumber", n);
}

void BorderEffectParameters::setUsesCustomCenter(bool on, const GroupObjectList& objects)
{
    usesCustomCenter = on;
    send(objects, "usesCustomCenter", on);
}

void BorderEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&speed});
}

void BorderEffectParameters::setSpeed(float v, const GroupObjectList& objects, quint32 phaseIndex)
{
    storedSpeed = v;
    if (speedOrTempo == SpeedMode)
        speed.applyValue(v, objects, phaseIndex);
}

void BorderEffectParameters::setTempoMultiplier(float m, const GroupObjectList& objects, quint32 phaseIndex)
{
    Q_UNUSED(phaseIndex)
    tempoMultiplier = m;
    if (speedOrTempo != TempoMode)
        return;
    speed.applyValue(Tempo::instance().secondsToBeats(m), objects, 0);
    setPhaseOffset(speed.interSetPhaseFactor(), objects, 0);
}

void BorderEffectParameters::setSpeedOrTempo(SpeedOrTempoMode m, const GroupObjectList& objects, quint32 phaseIndex)
{
    speedOrTempo = m;
    if (m == SpeedMode)
        setSpeed(storedSpeed, objects, phaseIndex);
    else
        setTempoMultiplier(tempoMultiplier, objects, phaseIndex);
}

void BorderEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(color.value(), objects, phaseIndex);
    thickness.applyValue(thickness.value(), objects, phaseIndex);
    setMode(mode, objects);
    setSpeed(storedSpeed, objects, phaseIndex);
    setTempoMultiplier(tempoMultiplier, objects, phaseIndex);
    setSpeedOrTempo(speedOrTempo, objects, phaseIndex);
    setPhaseOffset(phaseOffset, objects, phaseIndex);
    depth.applyValue(depth.value(), objects, phaseIndex);
    send(objects, "innerOffset", innerOffset);
    setScaleMode(scaleMode, objects);
    setRepeatsNumber(nbRepeats, objects);
    setUsesCustomCenter(usesCustomCenter, objects);
    color.reapplyAnimation(objects, phaseIndex);
    thickness.reapplyAnimation(objects, phaseIndex);
    speed.reapplyAnimation(objects, phaseIndex);
    depth.reapplyAnimation(objects, phaseIndex);
}

QXmlStreamWriter& BorderEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "color", color);
    putParameter(xml, "thickness", thickness);
    putInt(xml, "mode", mode);
    putInt(xml, "speedOrTempo", speedOrTempo);
    putFloat(xml, "phaseOffset", phaseOffset);
    putFloat(xml, "tempoMultiplier", tempoMultiplier);
    if (speedOrTempo == TempoMode) {
        // The file keeps the user's speed, not the tempo's frequency.
        BorderEffectParameters& self = const_cast<BorderEffectParameters&>(*this);
        const AnyValue tempoFrequency = speed.value();
        self.speed.applyValue(storedSpeed, {}, 0);
        putParameter(xml, "speed", speed);
        self.speed.applyValue(tempoFrequency, {}, 0);
    } else {
        putParameter(xml, "speed", speed);
    }
    putParameter(xml, "depth", depth);
    putFloat(xml, "innerOffset", innerOffset);
    putBool(xml, "scaleMode", scaleMode);
    putInt(xml, "nbRepeats", nbRepeats);
    putBool(xml, "usesCustomCenter", usesCustomCenter);
    return xml;
}

std::unique_ptr<BorderEffectParameters> BorderEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<BorderEffectParameters>();
    getParameter(xml, "color", set->color);
    getParameter(xml, "thickness", set->thickness);
    set->mode = getInt(xml, "mode");
    set->speedOrTempo = getInt(xml, "speedOrTempo");
    set->phaseOffset = getFloat(xml, "phaseOffset");
    set->tempoMultiplier = getFloat(xml, "tempoMultiplier");
    getParameter(xml, "speed", set->speed);
    set->storedSpeed = set->speed.floatValue();
    getParameter(xml, "depth", set->depth);
    set->innerOffset = getFloat(xml, "innerOffset");
    set->scaleMode = getBool(xml, "scaleMode");
    set->nbRepeats = getInt(xml, "nbRepeats");
    set->usesCustomCenter = getOptionalBool(xml, "usesCustomCenter", true);
    return set;
}

} // namespace OV2
