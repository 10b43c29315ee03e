/*
 * Defines four sets of pattern-fill parameters, each built around one static table whose rows tie
 * a name to a member. The constructors take their starting values from that table, the animables
 * in the initialiser list and the plain numbers and flags afterwards through startPlains. Each
 * apply keeps one order: the table's fields, then the stored phase offset spread over the speed
 * animables, then the animations once more. The phase offset setters store the value and spread it
 * at once, and apply relies on that stored value.
 */
#include "app/Effects/patternfilleffectparameters.h"

#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

using animablestarts::colour;
using animablestarts::share;
using effectfields::animable;
using effectfields::learned;
using effectfields::shown;
using effectfields::starting;

// ---- Hypno

FillHypnoEffectParameters::FillHypnoEffectParameters()
    : FieldTableSet(Effect::FillHypno)
    , color(startAnimable(&FillHypnoEffectParameters::color))
    , frequency(startAnimable(&FillHypnoEffectParameters::frequency))
{
    // The plain members have no initialisers of their own and are indeterminate until this call.
    // Their values come from the starting rows of the table: 6 for bandsNb, 0 for phaseOffset and
    // curve, 1 (true) for usesCustomCenter.
    startPlains();
}

const EffectFields<FillHypnoEffectParameters>& FillHypnoEffectParameters::fields()
{
    using F = FillHypnoEffectParameters;
    // Built once, on the first call, and shared by all instances. The first constructor already
    // needs it while its members are being initialised, which a function-local static allows
    // without regard to the order of globals.
    static const EffectFields<F> table{
        starting<F>({"bandsNb", &F::bandsNb, "bandsNb"}, 6),
        learned<F>(starting<F>({"phaseOffset", &F::phaseOffset}, 0), "Speed / PhaseOffset"),
        starting<F>({"curve", &F::curve, "curve"}, 0),
        shown<F>(animable<F>("color", &F::color, colour("color"), "Color"), "Color"),
        animable<F>("frequency", &F::frequency, animablestarts::frequency("frequency", 0.02f), "Speed", "Speed"),
        shown<F>(learned<F>(starting<F>({"usesCustomCenter", &F::usesCustomCenter, "usesCustomCenter", true}, 1), ""), "Path"),
    };
    return table;
}

// The colour goes out twice: through the animable, which keeps it, and as the parameter "color"
// sent directly. The direct send is needed for the reason given in apply, which repeats it; the
// other three sets have no such extra step.
void FillHypnoEffectParameters::setColor(const glm::vec4& c, const GroupObjectList& objects, quint32 phaseIndex)
{
    color.applyValue(c, objects, phaseIndex);
    send(objects, "color", c);
}

void FillHypnoEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    // Stored before it is spread, because apply reads it again for objects that get the effect
    // later.
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&frequency});
}

void FillHypnoEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    // The look reads the fixed colour even while it is animated.
    send(objects, "color", color.colorValue());
    // Uses the kept offset and the caller's phaseIndex, so objects added after the offset was set
    // are shifted as well.
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&frequency});
    reapplyAnimations(objects, phaseIndex);
}

// ---- Stripes

FillStripesEffectParameters::FillStripesEffectParameters()
    : FieldTableSet(Effect::FillStripes)
    , width(startAnimable(&FillStripesEffectParameters::width))
    , spacing(startAnimable(&FillStripesEffectParameters::spacing))
    , color(startAnimable(&FillStripesEffectParameters::color))
    , speed(startAnimable(&FillStripesEffectParameters::speed))
{
    // Here the plain members are angle and phaseOffset, and both start at 0.
    startPlains();
}

const EffectFields<FillStripesEffectParameters>& FillStripesEffectParameters::fields()
{
    using F = FillStripesEffectParameters;
    // The row is called "color" in all four sets, but the name handed to colour() differs: "color"
    // for the bands, "inColor" for both kinds of stripes, "mosaicColor" for the mosaic. Renaming
    // the one does not rename the other.
    static const EffectFields<F> table{
        animable<F>("width", &F::width, share("width", 0.1f, 0.05f, 0.25f, 0.01f), "Width", "Width"),
        animable<F>("spacing", &F::spacing, share("spacing", 0.1f, 0.05f, 0.25f, 0.01f), "Spacing", "Spacing"),
        shown<F>(animable<F>("color", &F::color, colour("inColor"), "Color"), "Color"),
        shown<F>(learned<F>(starting<F>({"angle", &F::angle, "angle"}, 0), "Direction"), "Path", {"Direction", 0, 0, 0}),
        animable<F>("speed", &F::speed, animablestarts::frequency("speed", 0.02f), "Speed", "Speed"),
        learned<F>(starting<F>({"phaseOffset", &F::phaseOffset}, 0), "Speed / PhaseOffset"),
    };
    return table;
}

// Only speed is in the list; width, spacing and colour get no phase offset from here, even when
// they are animated.
void FillStripesEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&speed});
}

void FillStripesEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&speed});
    reapplyAnimations(objects, phaseIndex);
}

// ---- Double stripes

FillDoubleStripesEffectParameters::FillDoubleStripesEffectParameters()
    : FieldTableSet(Effect::FillDoubleStripes)
    , width1(startAnimable(&FillDoubleStripesEffectParameters::width1))
    , width2(startAnimable(&FillDoubleStripesEffectParameters::width2))
    , spacing1(startAnimable(&FillDoubleStripesEffectParameters::spacing1))
    , spacing2(startAnimable(&FillDoubleStripesEffectParameters::spacing2))
    , color(startAnimable(&FillDoubleStripesEffectParameters::color))
    , speed1(startAnimable(&FillDoubleStripesEffectParameters::speed1))
    , speed2(startAnimable(&FillDoubleStripesEffectParameters::speed2))
{
    // Covers angle1, angle2 and phaseOffset, the three members that are not animable; all start at
    // 0.
    startPlains();
}

const EffectFields<FillDoubleStripesEffectParameters>& FillDoubleStripesEffectParameters::fields()
{
    using F = FillDoubleStripesEffectParameters;
    // The two stripe layers have their own width, spacing, angle and speed but share one colour
    // and one phase offset. The numbered rows of a pair end in a common label, so Width 1 and
    // Width 2 both end in Width. A new per-layer parameter needs two rows, two members and two
    // initialisers.
    static const EffectFields<F> table{
        animable<F>("width1", &F::width1, share("width1", 0.1f, 0.05f, 0.25f, 0.01f), "Width 1", "Width"),
        animable<F>("width2", &F::width2, share("width2", 0.2f, 0.1f, 0.3f, 0.01f), "Width 2", "Width"),
        animable<F>("spacing1", &F::spacing1, share("spacing1", 0.1f, 0.05f, 0.25f, 0.01f), "Spacing 1", "Spacing"),
        animable<F>("spacing2", &F::spacing2, share("spacing2", 0.2f, 0.1f, 0.3f, 0.01f), "Spacing 2", "Spacing"),
        shown<F>(animable<F>("color", &F::color, colour("inColor"), "Color"), "Color"),
        shown<F>(learned<F>(starting<F>({"angle1", &F::angle1, "angle1"}, 0), "Direction 1"), "Path", {"Direction 1", 0, 0, 0}),
        shown<F>(learned<F>(starting<F>({"angle2", &F::angle2, "angle2"}, 0), "Direction 2"), "Path", {"Direction 2", 0, 0, 45}),
        learned<F>(starting<F>({"phaseOffset", &F::phaseOffset}, 0), "Speed / PhaseOffset"),
        animable<F>("speed1", &F::speed1, animablestarts::frequency("speed1", 0.02f), "Speed 1", "Speed"),
        animable<F>("speed2", &F::speed2, animablestarts::frequency("speed2", 0.02f), "Speed 2", "Speed"),
    };
    return table;
}

void FillDoubleStripesEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects,
                                                       quint32 phaseIndex)
{
    phaseOffset = offset;
    // Both speeds take the same offset; a speed left out of this list would not be spread from one
    // shape to the next.
    spreadPhaseOffset(offset, objects, phaseIndex, {&speed1, &speed2});
}

void FillDoubleStripesEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    // Goes through the setter with the set's own value, so the assignment changes nothing and both
    // speeds are spread, as the other sets do by calling spreadPhaseOffset directly.
    setPhaseOffset(phaseOffset, objects, phaseIndex);
    reapplyAnimations(objects, phaseIndex);
}

// ---- Mosaic

FillMosaicEffectParameters::FillMosaicEffectParameters()
    : FieldTableSet(Effect::FillMosaic)
    , color(startAnimable(&FillMosaicEffectParameters::color))
    , frequency(startAnimable(&FillMosaicEffectParameters::frequency))
{
    // Gives phaseOffset its 0 and usesCustomCenter its 1 (true); the two animables already have
    // their values from the initialiser list.
    startPlains();
}

const EffectFields<FillMosaicEffectParameters>& FillMosaicEffectParameters::fields()
{
    using F = FillMosaicEffectParameters;
    // The frequency row keeps the plain name "frequency" while its animable is started under
    // "mosaicSparkleFrequency", so the two names must be looked up separately.
    static const EffectFields<F> table{
        shown<F>(animable<F>("color", &F::color, colour("mosaicColor"), "Color"), "Color"),
        animable<F>("frequency", &F::frequency, animablestarts::frequency("mosaicSparkleFrequency", 0.02f), "Speed", "Speed"),
        learned<F>(starting<F>({"phaseOffset", &F::phaseOffset}, 0), "Speed / PhaseOffset"),
        shown<F>(learned<F>(starting<F>({"usesCustomCenter", &F::usesCustomCenter, "usesCustomCenter", true}, 1), ""), "Path"),
    };
    return table;
}

void FillMosaicEffectParameters::setPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex)
{
    phaseOffset = offset;
    spreadPhaseOffset(offset, objects, phaseIndex, {&frequency});
}

// Unlike the bands, the mosaic sends no fixed colour of its own after the field pass.
void FillMosaicEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    spreadPhaseOffset(phaseOffset, objects, phaseIndex, {&frequency});
    reapplyAnimations(objects, phaseIndex);
}

} // namespace OV2
