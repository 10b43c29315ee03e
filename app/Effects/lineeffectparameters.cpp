#include "app/Effects/lineeffectparameters.h"

#include "src/core/base/ovcheck.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

using effectcolours::Transparent;
using effectcolours::White;

LineEffectParameters::LineEffectParameters()
    : EffectParameters(Effect::Line)
    , color("linesColor", Effect::Line, White, Transparent, White, glm::vec4(0.0f), White, true)
    , thickness("linesThickness", Effect::Line, 0.01f, 0.025f, 0.125f, 0.0f, 0.5f, true)
    , fade("linesFade", Effect::Line, 0.5f, 0.2f, 0.8f, 0.0f, 1.0f, true)
    , speed("linesRevolutionFrequency", Effect::Line, 0.5f, 0.4f, 1.6f, 0.0f, 2.0f, false)
    , length("linesLength", Effect::Line, 0.5f, 0.2f, 0.8f, 0.0f, 1.0f, true)
    , depth("repeatDepth", Effect::Line, 1.0f, 0.2f, 0.8f, 0.0f, 1.0f, true)
{
}

LineEffectParameters::LineEffectParameters(const LineEffectParameters& o)
    : EffectParameters(o)
    , color(o.color)
    , thickness(o.thickness)
    , fade(o.fade)
    , speed(o.speed)
    , length(o.length)
    , depth(o.depth)
    , direction(o.direction)
    , linesNumber(o.linesNumber)
    , phaseOffset(o.phaseOffset)
    , mode(o.mode)
    , innerOffset(o.innerOffset)
    , scaleMode(o.scaleMode)
    , nbRepeats(o.nbRepeats)
    , usesCustomCenter(o.usesCustomCenter)
{
}

std::unique_ptr<EffectParameters> LineEffectParameters::clone() const
{
    return std::make_unique<LineEffectParameters>(*this);
}

void LineEffectParameters::setColor(const glm::vec4& c, const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(c, objects, phaseIndex);
}
void LineEffectParameters::setThickness(float v, const GroupObjectList& objects, quint32 phaseIndex)
{
    thickness.applyValue(v, objects, phaseIndex);
}
void LineEffectParameters::setFade(float v, const GroupObjectList& objects, quint32 phaseIndex)
{
    fade.applyValue(v, objects, phaseIndex);
}
void LineEffectParameters::setSpeed(float v, const GroupObjectList& objects, quint32 phaseIndex)
{
    speed.applyValue(v, objects, phaseIndex);
}
void LineEffectParameters::setLength(float v, const GroupObjectList& objects, quint32 phaseIndex)
{
    length.applyValue(v, objects, phaseIndex);
}
void LineEffectParameters::setDepth(float v, const GroupObjectList& objects, quint32 phaseIndex)
{
    depth.applyValue(v, objects, phaseIndex);
}

void LineEffectParameters::setDirection(int d, const GroupObjectList& objects)
{
    // From a file or a controller: refused, the previous direction stays.
    if (!ov_verify(d == RIGHT || d == LEFT,
                   QStringLiteral("LineEffectParameters::setDirection Rotation direction must be either LEFT or RIGHT "
                                  "(got %1)")
                       .arg(d)))
        d = direction == LEFT ? LEFT : RIGHT;
    direction = d;
    send(objects, "linesClockwisePath", d == RIGHT);
}

void LineEffectParameters::setLinesNumber(int n, const GroupObjectList& objects)
{
    linesNumber = n;
    send(objects, "linesDashesNumber", n);
}
void LineEffectParameters::setMode(int m, const GroupObjectList& objects)
{
    mode = m;
    send(objects, "linesMode", m);
}
void LineEffectParameters::setInnerOffset(float v, const GroupObjectList& objects)
{
    innerOffset = v;
    send(objects, "linesRepeatDephase", v);
}
void LineEffectParameters::setScaleMode(bool on, const GroupObjectList& objects)
{
    scaleMode = on;
    send(objects, "repeatScaleFactor", on ? 1.0f : 0.5f);
}
void LineEffectParameters::setRepeatsNumber(int n, const GroupObjectList& objects)
{
    nbRepeats = n;
    send(objects, "repeatInstancesNumber", n);
}
void LineEffectParameters::setUsesCustomCenter(bool on, const GroupObjectList& objects)
{
    usesCustomCenter = on;
    send(objects, "usesCustomCenter", on);
}
void LineEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&speed});
}

void LineEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(color.value(), objects, phaseIndex);
    thickness.applyValue(thickness.value(), objects, phaseIndex);
    fade.applyValue(fade.value(), objects, phaseIndex);
    speed.applyValue(speed.value(), objects, phaseIndex);
    setDirection(direction, objects);
    setLinesNumber(linesNumber, objects);
    length.applyValue(length.value(), objects, phaseIndex);
    setMode(mode, objects);
    depth.applyValue(depth.value(), objects, phaseIndex);
    setInnerOffset(innerOffset, objects);
    setScaleMode(scaleMode, objects);
    setRepeatsNumber(nbRepeats, objects);
    setUsesCustomCenter(usesCustomCenter, objects);
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&speed});
    color.reapplyAnimation(objects, phaseIndex);
    thickness.reapplyAnimation(objects, phaseIndex);
    fade.reapplyAnimation(objects, phaseIndex);
    speed.reapplyAnimation(objects, phaseIndex);
    length.reapplyAnimation(objects, phaseIndex);
    depth.reapplyAnimation(objects, phaseIndex);
}

QXmlStreamWriter& LineEffectParameters::writeXml(QXmlStreamWriter& xml) const
{
    using namespace effectxml;
    putParameter(xml, "color", color);
    putParameter(xml, "thickness", thickness);
    putParameter(xml, "fade", fade);
    putParameter(xml, "speed", speed);
    putInt(xml, "rotationDirection", direction);
    putInt(xml, "linesNumber", linesNumber);
    putFloat(xml, "phaseOffset", phaseOffset);
    putParameter(xml, "length", length);
    putInt(xml, "mode", mode);
    putParameter(xml, "depth", depth);
    putFloat(xml, "innerOffset", innerOffset);
    putBool(xml, "scaleMode", scaleMode);
    putInt(xml, "nbRepeats", nbRepeats);
    putBool(xml, "usesCustomCenter", usesCustomCenter);
    return xml;
}

std::unique_ptr<LineEffectParameters> LineEffectParameters::fromXml(QXmlGet& xml)
{
    using namespace effectxml;
    auto set = std::make_unique<LineEffectParameters>();
    getParameter(xml, "color", set->color);
    getParameter(xml, "thickness", set->thickness);
    getParameter(xml, "fade", set->fade);
    getParameter(xml, "speed", set->speed);
    const int direction = getInt(xml, "rotationDirection");
    // A stored direction neither left nor right falls back to the default.
    set->direction = ov_verify(direction == RIGHT || direction == LEFT,
                               QStringLiteral("LineEffectParameters::fromXml Rotation direction must be either LEFT or "
                                              "RIGHT (got %1)")
                                   .arg(direction))
        ? direction
        : int(RIGHT);
    set->linesNumber = getInt(xml, "linesNumber");
    set->phaseOffset = getFloat(xml, "phaseOffset");
    getParameter(xml, "length", set->length);
    set->mode = getInt(xml, "mode");
    getParameter(xml, "depth", set->depth);
    set->innerOffset = getFloat(xml, "innerOffset");
    set->scaleMode = getBool(xml, "scaleMode");
    set->nbRepeats = getInt(xml, "nbRepeats");
    set->usesCustomCenter = getOptionalBool(xml, "usesCustomCenter", true);
    return set;
}

} // namespace OV2
