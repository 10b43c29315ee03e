#include "app/Effects/lineeffectparameters.h"

#include "src/core/base/ovcheck.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

using effectcolours::Transparent;
using effectcolours::White;

LineEffectParameters::LineEffectParameters()
    : FieldTableSet(Effect::Line)
    , color("linesColor", Effect::Line, White, Transparent, White, glm::vec4(0.0f), White, true)
    , thickness("linesThickness", Effect::Line, 0.01f, 0.025f, 0.125f, 0.0f, 0.5f, true)
    , fade("linesFade", Effect::Line, 0.5f, 0.2f, 0.8f, 0.0f, 1.0f, true)
    , speed("linesRevolutionFrequency", Effect::Line, 0.5f, 0.4f, 1.6f, 0.0f, 2.0f, false)
    , length("linesLength", Effect::Line, 0.5f, 0.2f, 0.8f, 0.0f, 1.0f, true)
    , depth("repeatDepth", Effect::Line, 1.0f, 0.2f, 0.8f, 0.0f, 1.0f, true)
{
}

const EffectFields<LineEffectParameters>& LineEffectParameters::fields()
{
    using L = LineEffectParameters;
    static const EffectFields<L> table{
        {"color", &L::color},
        {"thickness", &L::thickness},
        {"fade", &L::fade},
        {"speed", &L::speed},
        {"rotationDirection", &L::direction, nullptr, false, {}, false, true},
        {"linesNumber", &L::linesNumber, "linesDashesNumber"},
        {"phaseOffset", &L::phaseOffset},
        {"length", &L::length},
        {"mode", &L::mode, "linesMode"},
        {"depth", &L::depth},
        {"innerOffset", &L::innerOffset, "linesRepeatDephase"},
        {"scaleMode", &L::scaleMode, "repeatScaleFactor", false, {0.5f, 1.0f}, true},
        {"nbRepeats", &L::nbRepeats, "repeatInstancesNumber"},
        {"usesCustomCenter", &L::usesCustomCenter, "usesCustomCenter", true},
    };
    return table;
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
    setPlain(&LineEffectParameters::linesNumber, n, objects);
}
void LineEffectParameters::setMode(int m, const GroupObjectList& objects)
{
    setPlain(&LineEffectParameters::mode, m, objects);
}
void LineEffectParameters::setInnerOffset(float v, const GroupObjectList& objects)
{
    setPlain(&LineEffectParameters::innerOffset, v, objects);
}
void LineEffectParameters::setScaleMode(bool on, const GroupObjectList& objects)
{
    setPlain(&LineEffectParameters::scaleMode, on, objects);
}
void LineEffectParameters::setRepeatsNumber(int n, const GroupObjectList& objects)
{
    setPlain(&LineEffectParameters::nbRepeats, n, objects);
}
void LineEffectParameters::setUsesCustomCenter(bool on, const GroupObjectList& objects)
{
    setPlain(&LineEffectParameters::usesCustomCenter, on, objects);
}
void LineEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&speed});
}

void LineEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    setDirection(direction, objects);
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&speed});
    reapplyAnimations(objects, phaseIndex);
}

void LineEffectParameters::writeFieldByHand(QXmlStreamWriter& xml, const char* element) const
{
    effectxml::putInt(xml, element, direction);
}

void LineEffectParameters::readFieldByHand(QXmlGet& xml, const char* element)
{
    const int stored = effectxml::getInt(xml, element);
    direction = ov_verify(stored == RIGHT || stored == LEFT,
                          QStringLiteral("LineEffectParameters::fromXml Rotation direction must be either LEFT or "
                                         "RIGHT (got %1)")
                              .arg(stored))
        ? stored
        : int(RIGHT);
}

} // namespace OV2
