/*
 * Keeps the settings of six structure effects and sends them to a group's shapes as named
 * uniforms. Each set is described by one static table of rows, put together by the small helpers
 * in the unnamed namespace. A constructor takes the starts of colour, thickness and speed from
 * that table, then starts the plain fields. Setters store a value before sending it, and apply
 * works from the stored fields: first the common values, then the set's own values and the phase
 * offset, and last the animations.
 */
#include "app/Effects/structureeffectparameters.h"

#include "src/core/base/ovcheck.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>


namespace OV2 {

// The starts are references into a set's row table, so that table must exist before any object of
// the set does. The plain fields are left at their in-class zeros here; the set's own constructor
// fills them afterwards.
StructEffectParameters::StructEffectParameters(Effect effect, const CommonStarts& starts)
    : EffectParameters(effect)
    , color(effectfields::started(starts.color, effect))
    , thickness(effectfields::started(starts.thickness, effect))
    , speed(effectfields::started(starts.speed, effect))
{
}

// Written out member by member: a field added to the class must be added here too, or a copy
// silently gets the in-class default of zero or false instead of the source's value.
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

// The uniform's name comes from a virtual call, so the origami set sends "innerOffset" here. The
// apply methods spell the name out themselves, so a renamed uniform has to change in both places.
void StructEffectParameters::setInnerPhase(float phase, const GroupObjectList& objects)
{
    innerPhase = phase;
    send(objects, innerPhaseUniform(), phase);
}

// The offset is not sent as one plain value: the spreading also takes the phase index and the
// speed parameter, which it has to act on. phaseOffsetSteps does the same with the stored offset.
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

// Expects a count already within bounds: the public setStrokes of each set clamps first. Within
// 1..50 the cast to int loses nothing. The waves and instances setters below follow the same rule.
void StructEffectParameters::setStrokesCount(quint32 count, const GroupObjectList& objects)
{
    strokes = count;
    send(objects, "strokes", int(strokes));
}

void StructEffectParameters::setWavesCount(quint32 count, const GroupObjectList& objects)
{
    waves = count;
    send(objects, "waves", int(waves));
}

void StructEffectParameters::setInstancesCount(quint32 count, const GroupObjectList& objects)
{
    instances = count;
    send(objects, "instances", int(instances));
}

// The uniform is called "path", while the table row and the field say direction.
void StructEffectParameters::setPathDirection(int d, const GroupObjectList& objects)
{
    direction = d;
    send(objects, "path", d);
}

void StructEffectParameters::phaseOffsetSteps(const GroupObjectList& objects, quint32 phaseIndex)
{
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&speed});
}

// Hands each parameter its own current value, so nothing stored is meant to change; the point is
// to get the values out to the objects. It opens every apply, ahead of the animations.
void StructEffectParameters::pushCommon(const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(color.value(), objects, phaseIndex);
    thickness.applyValue(thickness.value(), objects, phaseIndex);
    speed.applyValue(speed.value(), objects, phaseIndex);
}

// Closes the apply of the sets that use it. Run before pushCommon, it would have the plain values
// sent after the animations instead of before them.
void StructEffectParameters::reapplyCommon(const GroupObjectList& objects, quint32 phaseIndex)
{
    color.reapplyAnimation(objects, phaseIndex);
    thickness.reapplyAnimation(objects, phaseIndex);
    speed.reapplyAnimation(objects, phaseIndex);
}

namespace {

// The rows of the colour, thickness and speed, the speed sent under the
// set's uniform.
template<class Set>
EffectField<Set> colourRow()
{
    return effectfields::shown<Set>(
        effectfields::animable<Set>("color", &Set::color, animablestarts::colour("color"), "Color"), "Color");
}
template<class Set>
EffectField<Set> thicknessRow()
{
    return effectfields::animable<Set>("thickness", &Set::thickness, {"thickness", 0.01f, 0.02f, 0.08f, 0.0f, 0.1f, true, 0.01f},
                                       "Thickness", "Thickness");
}
template<class Set>
EffectField<Set> speedRow(const char* uniform)
{
    // Only the uniform varies between sets: origami passes "frequency", yet its row is still named
    // "speed" like the others.
    return effectfields::animable<Set>("speed", &Set::speed, animablestarts::frequency(uniform, 0.02f), "Speed", "Speed");
}

// The rows every structure set but the elastic writes first: colour,
// thickness, (the round trip's depth,) speed; then the set's own.
template<class Set>
EffectFields<Set> withCommon(const char* speedUniform, std::initializer_list<EffectField<Set>> rest)
{
    EffectFields<Set> table{colourRow<Set>(), thicknessRow<Set>()};
    // Must be a compile-time test: only the round trip has a depth member, so with an ordinary if,
    // &Set::depth would not compile for the other sets. The row lands between thickness and speed,
    // giving color, thickness, depth, speed.
    if constexpr (std::is_same_v<Set, StructRoundTripEffectParameters>)
        table.push_back(
            effectfields::animable<Set>("depth", &Set::depth, animablestarts::share("depth", 1.0f, 0.2f, 0.8f, 0.01f), "Depth", "Depth"));
    table.push_back(speedRow<Set>(speedUniform));
    table.insert(table.end(), rest.begin(), rest.end());
    return table;
}

// The starts of a set's colour, thickness and speed, from its table.
template<class Set>
StructEffectParameters::CommonStarts commonStarts()
{
    // Runs while the base class is still being constructed, so it may use nothing of the object,
    // only the static table. The rows are found by member pointer, not by position, which is why
    // elastic can order its table differently.
    const EffectFields<Set>& rows = Set::fields();
    return {effectfields::find(rows, &Set::color).start, effectfields::find(rows, &Set::thickness).start,
            effectfields::find(rows, &Set::speed).start};
}

// A count read from a file goes through the same bounds as a controller's;
// the set's counts share the Instances control, the first as its number
// (1..50 from the given value), a second one as its multiplier (1..5 from
// 1).
template<class Set>
EffectField<Set> count(const char* element, quint32 StructEffectParameters::*member, int shownFrom = 1)
{
    // The counts are members of the base class, so the pointer is converted to one of the set's
    // own type before it goes into the row.
    EffectField<Set> row{element, typename EffectField<Set>::Member(static_cast<quint32 Set::*>(member))};
    row.countRange = {StructEffectParameters::MinCount, StructEffectParameters::MaxCount};
    row.learn = "Instances";
    // The initial count is 1 whatever shownFrom says. A waves row made with 15 gives that number
    // to the editor's description alone.
    row.initial = 1;
    return effectfields::shown<Set>(row, "Instances", {"Number", 1, 50, shownFrom});
}
template<class Set>
EffectField<Set> multiplierCount(const char* element, quint32 StructEffectParameters::*member)
{
    // Starts from the full count row and replaces just the editor. The 1..50 range stays, so a
    // strokes count of 20 from a file is within bounds although the editor spans 1..5.
    EffectField<Set> row = count<Set>(element, member);
    row.editor = {nullptr, 1, 5, 1};
    return row;
}

// The flag is optional in files: older ones have none and keep the centre.
// Its control goes by the effect's name, as the direction's does; a look
// whose page shows no centre keeps the flag unshown.
template<class Set>
EffectField<Set> customCenter(bool onPage)
{
    // The flag starts switched on. The onPage choice below affects display only: the row is in the
    // table either way, so the flag is still part of the set's saved fields.
    EffectField<Set> row{"usesCustomCenter", &Set::usesCustomCenter, nullptr, true};
    row = effectfields::learned<Set>(effectfields::starting<Set>(row, 1), "");
    return onPage ? effectfields::shown<Set>(row, "Path") : row;
}
template<class Set>
EffectField<Set> directionRow()
{
    return effectfields::shown<Set>(
        effectfields::learned<Set>(effectfields::starting<Set>({"direction", &Set::direction}, 0), ""), "Path");
}
template<class Set>
EffectField<Set> innerPhaseRow()
{
    return effectfields::shown<Set>(
        effectfields::learned<Set>(effectfields::starting<Set>({"innerPhase", &Set::innerPhase}, 0.5), "InnerOffset"),
        "Instances", {"Inner Offset"});
}
template<class Set>
EffectField<Set> phaseOffsetRow()
{
    return effectfields::shown<Set>(
        effectfields::learned<Set>(effectfields::starting<Set>({"phaseOffset", &Set::phaseOffset}, 0), "PhaseOffset"),
        "Speed");
}

} // namespace

// ---- Radial glow

StructRadialGlowEffectParameters::StructRadialGlowEffectParameters()
    : FieldTableSet(Effect::StructRadialGlow, commonStarts<StructRadialGlowEffectParameters>())
{
    // Moves the plain fields from zero to the starts in their rows, such as 1 for a count and 0.5
    // for the inner phase. The copy constructor must not do this, as it would overwrite the copied
    // values.
    startPlains();
}

const EffectFields<StructRadialGlowEffectParameters>& StructRadialGlowEffectParameters::fields()
{
    using T = StructRadialGlowEffectParameters;
    // Built once, on the first call, and kept until the program ends, so references to its rows
    // stay valid. The first call normally comes from the constructor, through commonStarts.
    static const EffectFields<T> table = withCommon<T>("speed", {
        multiplierCount<T>("strokes", &T::strokes),
        count<T>("waves", &T::waves, 15),
        innerPhaseRow<T>(),
        phaseOffsetRow<T>(),
        customCenter<T>(true),
    });
    return table;
}

void StructRadialGlowEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    // The counts below go back through the public setters, which clamp and store again. A strokes
    // field set directly to 80 would therefore be sent as 50 and also be corrected in the object.
    pushCommon(objects, phaseIndex);
    setStrokes(float(strokes), objects);
    setWaves(float(waves), objects);
    send(objects, "innerPhase", innerPhase);
    phaseOffsetSteps(objects, phaseIndex);
    setUsesCustomCenter(usesCustomCenter, objects);
    reapplyCommon(objects, phaseIndex);
}

// ---- Wire frame

StructWireFrameEffectParameters::StructWireFrameEffectParameters()
    : FieldTableSet(Effect::StructWireFrame, commonStarts<StructWireFrameEffectParameters>())
{
    startPlains();
}

const EffectFields<StructWireFrameEffectParameters>& StructWireFrameEffectParameters::fields()
{
    using T = StructWireFrameEffectParameters;
    // The direction row comes before the phase offset here but after it in the round trip. Rows
    // are written in table order, so moving one changes the layout of saved files.
    static const EffectFields<T> table = withCommon<T>("speed", {
        multiplierCount<T>("strokes", &T::strokes),
        count<T>("waves", &T::waves, 15),
        innerPhaseRow<T>(),
        directionRow<T>(),
        phaseOffsetRow<T>(),
        customCenter<T>(false),
    });
    return table;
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

// ---- Round trip

StructRoundTripEffectParameters::StructRoundTripEffectParameters()
    : FieldTableSet(Effect::StructRoundTrip, commonStarts<StructRoundTripEffectParameters>())
    , depth(startAnimable(&StructRoundTripEffectParameters::depth))
{
    // By now depth has its start, looked up in the table by its member pointer, since CommonStarts
    // carries just the three shared parameters. That lookup relies on the base class, which is
    // constructed before any member.
    startPlains();
}

// Anything added to this set needs a place in this list as well; the other sets have defaulted
// copies and need no such care.
StructRoundTripEffectParameters::StructRoundTripEffectParameters(const StructRoundTripEffectParameters& o)
    : FieldTableSet(o), depth(o.depth)
{
}

const EffectFields<StructRoundTripEffectParameters>& StructRoundTripEffectParameters::fields()
{
    using T = StructRoundTripEffectParameters;
    static const EffectFields<T> table = withCommon<T>("speed", {
        multiplierCount<T>("strokes", &T::strokes),
        count<T>("waves", &T::waves, 15),
        innerPhaseRow<T>(),
        phaseOffsetRow<T>(),
        directionRow<T>(),
        customCenter<T>(true),
    });
    return table;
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
    // The steps of reapplyCommon are spelled out so that depth takes its place between thickness
    // and speed, as in the table. A change to the shared order has to be repeated here.
    color.reapplyAnimation(objects, phaseIndex);
    thickness.reapplyAnimation(objects, phaseIndex);
    depth.reapplyAnimation(objects, phaseIndex);
    speed.reapplyAnimation(objects, phaseIndex);
}

// ---- Strokes

StructStrokesEffectParameters::StructStrokesEffectParameters()
    : FieldTableSet(Effect::StructStrokes, commonStarts<StructStrokesEffectParameters>())
{
    startPlains();
}

const EffectFields<StructStrokesEffectParameters>& StructStrokesEffectParameters::fields()
{
    using T = StructStrokesEffectParameters;
    // Strokes is the one count of this set, so it gets the full 1..50 number editor and not the
    // 1..5 multiplier it has where waves sits beside it.
    static const EffectFields<T> table = withCommon<T>("speed", {
        count<T>("strokes", &T::strokes),
        innerPhaseRow<T>(),
        directionRow<T>(),
        phaseOffsetRow<T>(),
        customCenter<T>(false),
    });
    return table;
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

// ---- Origami

StructOrigamiEffectParameters::StructOrigamiEffectParameters()
    : FieldTableSet(Effect::StructOrigami, commonStarts<StructOrigamiEffectParameters>())
{
    startPlains();
}

const EffectFields<StructOrigamiEffectParameters>& StructOrigamiEffectParameters::fields()
{
    using T = StructOrigamiEffectParameters;
    static const EffectFields<T> table = withCommon<T>("frequency", {
        count<T>("instances", &T::instances),
        innerPhaseRow<T>(),
        phaseOffsetRow<T>(),
        customCenter<T>(false),
    });
    return table;
}

void StructOrigamiEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    pushCommon(objects, phaseIndex);
    setInstances(float(instances), objects);
    // Has to match the name innerPhaseUniform returns for this set, or a later setInnerPhase would
    // write to a different uniform than apply did.
    send(objects, "innerOffset", innerPhase);
    phaseOffsetSteps(objects, phaseIndex);
    // Its look has no centre of its own: the flag is kept and saved, not sent.
    reapplyCommon(objects, phaseIndex);
}

// ---- Elastic

StructElasticEffectParameters::StructElasticEffectParameters()
    : FieldTableSet(Effect::StructElastic, commonStarts<StructElasticEffectParameters>())
{
    startPlains();
}

// The value is stored and sent as given, with no range check, so callers must pass one the look
// understands.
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

const EffectFields<StructElasticEffectParameters>& StructElasticEffectParameters::fields()
{
    using T = StructElasticEffectParameters;
    // Listed in full and not through withCommon, because type and the phase offset stand between
    // colour and thickness in this set's order.
    static const EffectFields<T> table{
        colourRow<T>(),
        effectfields::shown<T>(effectfields::learned<T>(effectfields::starting<T>({"type", &T::type}, 0), "Motion"),
                               "Type", {"Motion", 0, 0, {}, EditorStart::OwnScale, {"Rotate", "Swing", "Scale"}}),
        phaseOffsetRow<T>(),
        thicknessRow<T>(),
        speedRow<T>("speed"),
        count<T>("instances", &T::instances),
        innerPhaseRow<T>(),
        customCenter<T>(true),
        effectfields::shown<T>(
            effectfields::learned<T>(
                effectfields::starting<T>({"stringToggled", &T::stringToggled, nullptr, false, {}, false, true}, 0),
                "Link"),
            "Type", {"Link", 0, 0, {}, EditorStart::OwnScale, {"Line", nullptr, "None"}}),
    };
    return table;
}

// Writes the string flag whatever element is named, as does the reader below. A second field
// handled by hand would need both to tell the elements apart.
void StructElasticEffectParameters::writeFieldByHand(QXmlStreamWriter& xml, const char* element) const
{
    effectxml::putBool(xml, element, stringToggled);
}

void StructElasticEffectParameters::readFieldByHand(QXmlGet& xml, const char* element)
{
    // The fallback differs from a new set's start: a fresh object begins with the flag at 0, while
    // a file without the element reads as true.
    stringToggled = effectxml::getOptionalBool(xml, element, true);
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


} // namespace OV2
