/*
 * Describes the border's parameters in one table and keeps two speeds apart: the one the user
 * chose, and the one the shapes receive. In speed mode they are the same; in tempo mode the second
 * is computed from the multiplier and the current tempo, while the first waits in storedSpeed. The
 * setters store their input in either mode but send it only when their mode is the current one.
 * Writing and reading XML go through the user's speed.
 */
#include "app/Effects/bordereffectparameters.h"

#include "src/ressource/tempo.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

// The plain members without an initialiser in the class hold no value until startPlains has run,
// so nothing may read them earlier.
BorderEffectParameters::BorderEffectParameters()
    : FieldTableSet(Effect::Border)
    , color(startAnimable(&BorderEffectParameters::color))
    , thickness(startAnimable(&BorderEffectParameters::thickness))
    , speed(startAnimable(&BorderEffectParameters::speed))
    , depth(startAnimable(&BorderEffectParameters::depth))
{
    startPlains();
}

const EffectFields<BorderEffectParameters>& BorderEffectParameters::fields()
{
    using B = BorderEffectParameters;
    using namespace effectfields;
    using namespace animablestarts;
    static const EffectFields<B> table{
        shown<B>(animable<B>("color", &B::color, colour("borderColor"), "Color"), "Color"),
        animable<B>("thickness", &B::thickness, {"borderThickness", 0.005f, 0.025f, 0.125f, 0.0f, 0.5f, true, 0.005f},
                    "Thickness", "Thickness"),
        starting<B>({"mode", &B::mode, "borderMode"}, 0),
        starting<B>({"speedOrTempo", &B::speedOrTempo}, TempoMode),
        shown<B>(learned<B>(starting<B>({"phaseOffset", &B::phaseOffset}, 0), "Speed / PhaseOffset"), "Speed"),
        starting<B>({"tempoMultiplier", &B::tempoMultiplier}, 1),
        // Written and read by hand: the file keeps the user's speed.
        [] {
            // The row is made in a lambda called on the spot, because byHand is set on it after
            // animable has built it.
            EffectField<B> row = animable<B>("speed", &B::speed,
                                             {"borderSwitchFrequency", 0.5f, 0.2f, 8.8f, 0.0f, 10.0f, false, 0.1f}, "Speed",
                                             "Speed");
            row.byHand = true;
            return row;
        }(),
        animable<B>("depth", &B::depth, share("repeatDepth", 1.0f, 0.2f, 0.8f, 0.01f), "Depth", "Depth"),
        shown<B>(learned<B>(starting<B>({"innerOffset", &B::innerOffset, "innerOffset"}, 0.5), "Duplication / InnerOffset"),
                 "Duplications", {"Inner Offset"}),
        shown<B>(learned<B>(starting<B>({"scaleMode", &B::scaleMode, "repeatScaleFactor", false, {0.5f, 1.0f}, true}, 1),
                            "Perspective"),
                 "Depth", {"Perspective", 0, 0, {}, EditorStart::OwnScale, {"Scale stroke", "None"}}),
        // The editor shows the copies drawn besides the shape itself.
        shown<B>(learned<B>(starting<B>({"nbRepeats", &B::nbRepeats, "repeatInstancesNumber"}, 1), "Duplication"),
                 "Duplications", {"Number", 0, 30, 0}),
        shown<B>(starting<B>({"usesCustomCenter", &B::usesCustomCenter, "usesCustomCenter", true}, 1), "Path"),
    };
    return table;
}

void BorderEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&speed});
}

void BorderEffectParameters::setSpeed(float v, const GroupObjectList& objects, quint32 phaseIndex)
{
    // In tempo mode this is all that happens: a speed of 2 set then reaches the shapes only after
    // the switch to SpeedMode.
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
    // Phase index 0 is used here whatever index the caller passes.
    speed.applyValue(Tempo::instance().secondsToBeats(m), objects, 0);
    // phaseOffset takes over the factor held by speed, replacing the offset stored before.
    setPhaseOffset(speed.interSetPhaseFactor(), objects, 0);
}

void BorderEffectParameters::setSpeedOrTempo(SpeedOrTempoMode m, const GroupObjectList& objects, quint32 phaseIndex)
{
    // The mode must change before the calls below, since both setters compare it before they send
    // anything.
    speedOrTempo = m;
    if (m == SpeedMode)
        setSpeed(storedSpeed, objects, phaseIndex);
    else
        setTempoMultiplier(tempoMultiplier, objects, phaseIndex);
}

// Of setSpeed and setTempoMultiplier only the one matching the mode sends. The animations come
// last, so that sources take over from the fixed values already in place.
void BorderEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    setSpeed(storedSpeed, objects, phaseIndex);
    setTempoMultiplier(tempoMultiplier, objects, phaseIndex);
    setSpeedOrTempo(speedOrTempo, objects, phaseIndex);
    setPhaseOffset(phaseOffset, objects, phaseIndex);
    reapplyAnimations(objects, phaseIndex);
}

void BorderEffectParameters::writeFieldByHand(QXmlStreamWriter& xml, const char* element) const
{
    if (speedOrTempo != TempoMode) {
        effectxml::putParameter(xml, element, speed);
        return;
    }
    // In tempo mode speed holds the tempo's frequency, so the user's value is swapped in for the
    // writing and the frequency put back. With storedSpeed 0.5 and a frequency of 2, the file gets
    // 0.5 and speed ends at 2. The empty lists keep the shapes out of it, though valueChanged is
    // emitted both times.
    BorderEffectParameters& self = const_cast<BorderEffectParameters&>(*this);
    const AnyValue tempoFrequency = speed.value();
    self.speed.applyValue(storedSpeed, {}, 0);
    effectxml::putParameter(xml, element, speed);
    self.speed.applyValue(tempoFrequency, {}, 0);
}

void BorderEffectParameters::readFieldByHand(QXmlGet& xml, const char* element)
{
    effectxml::getParameter(xml, element, speed);
    // Until apply runs, speed holds the user's value in tempo mode too; setTempoMultiplier then
    // puts the tempo's frequency in its place.
    storedSpeed = speed.floatValue();
}

} // namespace OV2
