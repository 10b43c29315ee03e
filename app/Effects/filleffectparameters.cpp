/*
 * Holds the starting values, field tables and uniform sends of the colour fills. A set's
 * constructor starts its animable members from the rows of its own fields() table and then its
 * plain members, so names, uniforms and defaults are kept in that one place. To send a set,
 * apply() pushes the current values to the objects first and then reapplies the animations. The
 * outside fill and the global swipe reuse the members and table of the set they derive from, and
 * so bring their own clone() and fromXml().
 */
#include "app/Effects/filleffectparameters.h"

#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

using animablestarts::colour;
using animablestarts::share;
using effectfields::animable;
using effectfields::learned;
using effectfields::shown;
using effectfields::starting;

namespace {
// What the fills' fill percentage and fade start from; the filling page
// edits them in hundredths.
AnimableStart unitStart(const char* uniform, float step = 0.01f)
{
    // 0.5 is the starting value, 0.2 and 0.8 the ends of the animation range; at the default step
    // of 0.01 an editor shows them as 50, 20 and 80.
    return share(uniform, 0.5f, 0.2f, 0.8f, step);
}
} // namespace

// ---- Inside and outside

FillInsideEffectParameters::FillInsideEffectParameters()
    : FillInsideEffectParameters(Effect::FillInside, nullptr, nullptr)
{
}

FillInsideEffectParameters::FillInsideEffectParameters(Effect effect, const char* colorUniform,
                                                       const char* fadeUniform)
    : FieldTableSet(effect)
    , color(startAnimable(&FillInsideEffectParameters::color, colorUniform))
    , fillPercentage(startAnimable(&FillInsideEffectParameters::fillPercentage))
    , fade(startAnimable(&FillInsideEffectParameters::fade, fadeUniform))
{
    // usesCustomCenter has no initialiser in the class; it takes its start, 1, from the table
    // here.
    startPlains();
}

// The outside set is started from and read through this table too, so a changed element name or
// default changes both fills.
const EffectFields<FillInsideEffectParameters>& FillInsideEffectParameters::fields()
{
    using F = FillInsideEffectParameters;
    // The outside fill sends its colour and fade under uniforms of its own.
    static const EffectFields<F> table{
        shown<F>(animable<F>("color", &F::color, colour("insideColor"), "Color"), "Color"),
        animable<F>("fillPercentage", &F::fillPercentage, unitStart("fillPercentage"), "Fill", "Fill Percentage"),
        animable<F>("fade", &F::fade, unitStart("insideSmooth"), "Fade", "Fade"),
        shown<F>(learned<F>(starting<F>({"usesCustomCenter", &F::usesCustomCenter, "usesCustomCenter", true}, 1), ""), "Path"),
    };
    return table;
}

void FillInsideEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    // Comes after the values: the animations are put back over what was just sent.
    reapplyAnimations(objects, phaseIndex);
}

// The colour and the fade get uniforms of their own; the fill percentage and the custom centre
// keep those of the table.
FillOutsideEffectParameters::FillOutsideEffectParameters()
    : FillInsideEffectParameters(Effect::FillOutside, "outsideColor", "outsideSmooth")
{
}

std::unique_ptr<EffectParameters> FillOutsideEffectParameters::clone() const
{
    // The class is built on the field table base of the inside set, so the copy is made here with
    // the outside type.
    return std::make_unique<FillOutsideEffectParameters>(*this);
}

std::unique_ptr<FillOutsideEffectParameters> FillOutsideEffectParameters::fromXml(QXmlGet& xml)
{
    auto set = std::make_unique<FillOutsideEffectParameters>();
    // Read through the inside set's table into a freshly started set: the elements of an outside
    // fill have the same names as those of an inside one.
    effectfields::read<FillInsideEffectParameters>(xml, *set, fields());
    return set;
}

// ---- Corners

FillCornerEffectParameters::FillCornerEffectParameters()
    : FieldTableSet(Effect::FillCorner)
    , color(startAnimable(&FillCornerEffectParameters::color))
    , fillPercentage(startAnimable(&FillCornerEffectParameters::fillPercentage))
    , fade(startAnimable(&FillCornerEffectParameters::fade))
{
}

const EffectFields<FillCornerEffectParameters>& FillCornerEffectParameters::fields()
{
    using F = FillCornerEffectParameters;
    // The fade's row has a step of 0 and neither label nor learn word. FloatSection::of() aborts
    // on such a row, so an editor for this fade needs those three in the table first. With no
    // plain member in the table, the constructor has no startPlains() call.
    static const EffectFields<F> table{
        // The colour's control goes by the effect's name.
        shown<F>(animable<F>("color", &F::color, colour("cornersColor"), ""), "Color"),
        animable<F>("fillPercentage", &F::fillPercentage, unitStart("fillPercentage"), "Fill", "Fill Percentage"),
        animable<F>("fade", &F::fade, unitStart("cornersSmooth", 0.0f)),
    };
    return table;
}

void FillCornerEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    reapplyAnimations(objects, phaseIndex);
}

// ---- Swipes

FillSwipeSoloEffectParameters::FillSwipeSoloEffectParameters() : FillSwipeSoloEffectParameters(Effect::FillSwipeSolo)
{
}

FillSwipeSoloEffectParameters::FillSwipeSoloEffectParameters(Effect effect)
    : FieldTableSet(effect)
    , color(startAnimable(&FillSwipeSoloEffectParameters::color))
    , fade(startAnimable(&FillSwipeSoloEffectParameters::fade))
    , fillPercentage(startAnimable(&FillSwipeSoloEffectParameters::fillPercentage))
{
    // Gives the angle its start, 0, which the class leaves without an initialiser.
    startPlains();
}

const EffectFields<FillSwipeSoloEffectParameters>& FillSwipeSoloEffectParameters::fields()
{
    using F = FillSwipeSoloEffectParameters;
    static const EffectFields<F> table{
        shown<F>(animable<F>("color", &F::color, colour("swipeColor"), "Color"), "Color"),
        shown<F>(learned<F>(starting<F>({"angle", &F::angle, "swipeAngle"}, 0), "Direction"), "Path", {"Direction", 0, 0, 0}),
        animable<F>("fillPercentage", &F::fillPercentage, unitStart("fillPercentage"), "Fill", "Fill Percentage"),
        animable<F>("fade", &F::fade, unitStart("swipeSmooth"), "Fade", "Fade"),
    };
    return table;
}

void FillSwipeSoloEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    reapplyAnimations(objects, phaseIndex);
}

FillSwipeGlobalEffectParameters::FillSwipeGlobalEffectParameters()
    : FillSwipeSoloEffectParameters(Effect::FillSwipeGlobal)
{
}

std::unique_ptr<EffectParameters> FillSwipeGlobalEffectParameters::clone() const
{
    return std::make_unique<FillSwipeGlobalEffectParameters>(*this);
}

std::unique_ptr<FillSwipeGlobalEffectParameters> FillSwipeGlobalEffectParameters::fromXml(QXmlGet& xml)
{
    auto set = std::make_unique<FillSwipeGlobalEffectParameters>();
    // The global swipe is stored with the solo swipe's elements; what differs is the type of the
    // set made here.
    effectfields::read<FillSwipeSoloEffectParameters>(xml, *set, fields());
    return set;
}

void FillSwipeGlobalEffectParameters::setColor(const glm::vec4& c, const GroupObjectList& objects,
                                               quint32 phaseIndex)
{
    color.applyValue(c, objects, phaseIndex);
    send(objects, "swipeColor", c);
}

// Written out instead of calling applyFields(): the colour goes through setColor(), and
// "swipeGlobal" is sent as well, which no row of the table holds. A member added to the swipes'
// table has to be added here too to reach the objects of a global swipe.
void FillSwipeGlobalEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    setColor(color.colorValue(), objects, phaseIndex);
    send(objects, "swipeAngle", angle);
    fade.applyValue(fade.value(), objects, phaseIndex);
    fillPercentage.applyValue(fillPercentage.value(), objects, phaseIndex);
    send(objects, "swipeGlobal", true);
    color.reapplyAnimation(objects, phaseIndex);
    fillPercentage.reapplyAnimation(objects, phaseIndex);
    fade.reapplyAnimation(objects, phaseIndex);
}

// ---- Stairs

FillStairsEffectParameters::FillStairsEffectParameters()
    : FieldTableSet(Effect::FillStairs)
    , color(startAnimable(&FillStairsEffectParameters::color))
    , fade(startAnimable(&FillStairsEffectParameters::fade))
    , fillPercentage(startAnimable(&FillStairsEffectParameters::fillPercentage))
{
    startPlains();
}

const EffectFields<FillStairsEffectParameters>& FillStairsEffectParameters::fields()
{
    using F = FillStairsEffectParameters;
    // The steps' row names no uniform: apply() sends the count through setStepsNumber(), and the
    // file holds it through the two by-hand methods below, as a whole number although the member
    // is a float.
    static const EffectFields<F> table{
        shown<F>(animable<F>("color", &F::color, colour("stairsColor"), "Color"), "Color"),
        shown<F>(learned<F>(starting<F>({"angle", &F::angle, "stairsAngle"}, 0), "Direction"), "Path", {"Direction", 0, 0, 0}),
        animable<F>("fade", &F::fade, unitStart("stairsSmooth"), "Fade", "Fade"),
        starting<F>({"stepsNumber", &F::stepsNumber, nullptr, false, {}, false, true}, 10),
        animable<F>("fillPercentage", &F::fillPercentage, unitStart("fillPercentage"), "Fill", "Fill Percentage"),
    };
    return table;
}

void FillStairsEffectParameters::setStepsNumber(float steps, const GroupObjectList& objects)
{
    stepsNumber = steps;
    send(objects, "stairsStepsNumber", steps);
}

void FillStairsEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    // Sends the stored count again; applyFields() has no uniform for it.
    setStepsNumber(stepsNumber, objects);
    reapplyAnimations(objects, phaseIndex);
}

void FillStairsEffectParameters::writeFieldByHand(QXmlStreamWriter& xml, const char* element) const
{
    // The fraction is cut off, not rounded: 7.9 steps are written as 7.
    effectxml::putInt(xml, element, int(stepsNumber));
}

void FillStairsEffectParameters::readFieldByHand(QXmlGet& xml, const char* element)
{
    stepsNumber = float(effectxml::getInt(xml, element));
}

} // namespace OV2
