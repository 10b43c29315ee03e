/*
 * Holds the line effect's field table and the sends that the table cannot express. Most members go
 * to the objects through the uniforms of their rows; the direction is checked and sent as a flag,
 * and the phase offset is spread over the objects' speed animation. apply() runs these after the
 * table's fields and reapplies the animations last.
 */
#include "app/Effects/lineeffectparameters.h"

#include "src/core/base/ovcheck.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

LineEffectParameters::LineEffectParameters()
    : FieldTableSet(Effect::Line)
    , color(startAnimable(&LineEffectParameters::color))
    , thickness(startAnimable(&LineEffectParameters::thickness))
    , fade(startAnimable(&LineEffectParameters::fade))
    , speed(startAnimable(&LineEffectParameters::speed))
    , length(startAnimable(&LineEffectParameters::length))
    , depth(startAnimable(&LineEffectParameters::depth))
{
    // The eight plain members have no initialisers in the class; they take the start values of
    // their rows here.
    startPlains();
}

const EffectFields<LineEffectParameters>& LineEffectParameters::fields()
{
    using L = LineEffectParameters;
    using namespace effectfields;
    using namespace animablestarts;
    // The rows of the direction and the phase offset name no uniform, so applyFields() has none to
    // send them under and apply() handles both itself. The direction's row also leaves its file
    // element to writeFieldByHand() and readFieldByHand().
    static const EffectFields<L> table{
        shown<L>(animable<L>("color", &L::color, colour("linesColor"), "Color"), "Color"),
        animable<L>("thickness", &L::thickness, {"linesThickness", 0.01f, 0.025f, 0.125f, 0.0f, 0.5f, true, 0.005f},
                    "Thickness", "Thickness"),
        animable<L>("fade", &L::fade, share("linesFade", 0.5f, 0.2f, 0.8f, 0.01f), "Fade", "Fade"),
        animable<L>("speed", &L::speed, frequency("linesRevolutionFrequency", 0.02f), "Speed", "Speed"),
        shown<L>(starting<L>({"rotationDirection", &L::direction, nullptr, false, {}, false, true}, RIGHT), "Path"),
        shown<L>(learned<L>(starting<L>({"linesNumber", &L::linesNumber, "linesDashesNumber"}, 1), "Dash"), "Length",
                 {"Dashes", 1, 10, 1}),
        shown<L>(learned<L>(starting<L>({"phaseOffset", &L::phaseOffset}, 0), "Speed / PhaseOffset"), "Speed"),
        animable<L>("length", &L::length, share("linesLength", 0.5f, 0.2f, 0.8f, 0.01f), "Length", "Length"),
        starting<L>({"mode", &L::mode, "linesMode"}, 0),
        animable<L>("depth", &L::depth, share("repeatDepth", 1.0f, 0.2f, 0.8f, 0.01f), "Depth", "Depth"),
        shown<L>(learned<L>(starting<L>({"innerOffset", &L::innerOffset, "linesRepeatDephase"}, 0.5),
                            "Duplication / InnerOffset"),
                 "Duplications", {"Inner Offset"}),
        shown<L>(learned<L>(starting<L>({"scaleMode", &L::scaleMode, "repeatScaleFactor", false, {0.5f, 1.0f}, true}, 0),
                            "Perspective"),
                 "Depth", {"Perspective", 0, 0, {}, EditorStart::OwnScale, {"Scale stroke", "None"}}),
        // The editor shows the copies drawn besides the shape itself.
        shown<L>(learned<L>(starting<L>({"nbRepeats", &L::nbRepeats, "repeatInstancesNumber"}, 1), "Duplication"),
                 "Duplications", {"Number", 0, 30, 0}),
        shown<L>(starting<L>({"usesCustomCenter", &L::usesCustomCenter, "usesCustomCenter", true}, 1), "Path"),
    };
    return table;
}

void LineEffectParameters::setDirection(int d, const GroupObjectList& objects)
{
    // From a file or a controller: refused, the previous direction stays.
    if (!ov_verify(d == RIGHT || d == LEFT,
                   QStringLiteral("LineEffectParameters::setDirection Rotation direction must be either LEFT or RIGHT "
                                  "(got %1)")
                       .arg(d)))
        d = direction == LEFT ? LEFT : RIGHT;
    // Stored and sent even after a refusal, so the objects get the kept direction again. A
    // previous value other than LEFT counts as RIGHT, which keeps the member to the two allowed
    // values.
    direction = d;
    // The objects get a flag, not the number: true for RIGHT, false for LEFT.
    send(objects, "linesClockwisePath", d == RIGHT);
}

void LineEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    // The speed is the one animation the offset shifts; the other animated members keep their
    // phases.
    spreadPhaseOffset(offset, objects, phaseIndex, {&speed});
}

void LineEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    setDirection(direction, objects);
    // The offset is already stored, so it is spread directly instead of through setPhaseOffset().
    // This stands before the animations are reapplied, so that they start with the spread phases.
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&speed});
    reapplyAnimations(objects, phaseIndex);
}

void LineEffectParameters::writeFieldByHand(QXmlStreamWriter& xml, const char* element) const
{
    // Written as the number of LEFT or RIGHT, the form readFieldByHand() checks.
    effectxml::putInt(xml, element, direction);
}

void LineEffectParameters::readFieldByHand(QXmlGet& xml, const char* element)
{
    const int stored = effectxml::getInt(xml, element);
    // Checked here because the value goes straight into the member without setDirection(). A file
    // with another number loads with RIGHT, the table's default, and a logged message.
    direction = ov_verify(stored == RIGHT || stored == LEFT,
                          QStringLiteral("LineEffectParameters::fromXml Rotation direction must be either LEFT or "
                                         "RIGHT (got %1)")
                              .arg(stored))
        ? stored
        : int(RIGHT);
}

} // namespace OV2
