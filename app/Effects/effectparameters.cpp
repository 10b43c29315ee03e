/*
 * Sends effect parameter values to the render side for a list of group objects, makes or reads the
 * parameter set of an effect identifier, and supplies the XML helpers for single values. A value
 * goes out either alike to the objects that have the effect, or spread, stepping from object to
 * object and wrapping inside a range. Parameter sets come from shader look rows first and
 * otherwise from a table indexed by effect identifier, whose order is checked at compile time. The
 * XML getters come in a strict form, which throws on a missing element, and an optional form,
 * which returns a fallback.
 */
#include "app/Effects/effectparameters.h"

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/Effects/patternfilleffectparameters.h"
#include "app/Effects/plaincoloreffectparameters.h"
#include "app/Effects/rotationeffectparameters.h"
#include "app/Effects/shaderlookparameters.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Effects/structureeffectparameters.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/abstractgroupobject.h"
#include "src/ressource/animableparameterblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace OV2 {

namespace {

// The wrap range is widened by this much so that the maximum itself is
// reached before the value wraps.
constexpr double WrapWidening = 1.1920928955078125e-5;
// Steps up to this size leave the value as it is from one object to the next.
constexpr float StepEpsilon = 1.1920929e-5f;

void sendTo(EffectsRenderSide& side, AbstractGroupObject& object, const AnyValue& value, const std::string& uniform,
            Effect effect)
{
    // An object can list the effect and still have a null appearance for it; there is then nothing
    // to address and the value is skipped.
    const GLAppearanceID appearance = object.getAppearanceID(toInt(effect));
    if (appearance.isNull())
        return;
    side.setAppearanceParameter(object.sceneID, object.renderGroupID, object.sceneObjectID, appearance, uniform,
                                value);
}

} // namespace

void sendParameterToGroupObjects(const GroupObjectList& objects, const AnyValue& value, const std::string& uniform,
                                 Effect effect)
{
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    if (!side)
        return;
    for (AbstractGroupObject* object : objects)
        if (object->hasEffect(toInt(effect)))
            sendTo(*side, *object, value, uniform, effect);
}

void spreadParameterToGroupObjects(const GroupObjectList& objects, const AnyValue& value, const AnyValue& minimum,
                                   const AnyValue& maximum, quint32 phaseIndex, float phaseFraction,
                                   const std::string& uniform, Effect effect)
{
    // Only a float can be stepped. A value of another type, such as a colour, goes unchanged to
    // the objects with the effect, and its range is not looked at.
    const float* fixed = std::any_cast<float>(&value);
    if (!fixed) {
        sendParameterToGroupObjects(objects, value, uniform, effect);
        return;
    }
    const float* low = std::any_cast<float>(&minimum);
    const float* high = std::any_cast<float>(&maximum);
    const QString name = QString::fromStdString(uniform);
    if (!ov_verify(low && high, QStringLiteral("spreadParameterToGroupObjects Range of %1 is not a float").arg(name)))
        return;
    const float min = *low;
    const float max = *high;
    if (!ov_verify(min < max, QStringLiteral("spreadParameterToGroupObjects min >= max for %1").arg(name)))
        return;
    // A fraction that is infinite or not a number would spoil each later sum, so it becomes 0 and
    // the objects share one value.
    if (!ov_verify(std::isfinite(phaseFraction),
                   QStringLiteral("spreadParameterToGroupObjects Phase fraction is not a number for %1").arg(name)))
        phaseFraction = 0.0f;

    float v = std::min(std::max(*fixed, min), max);
    // Only the fractional part counts, brought into 0 to 1: 2.25 gives 0.25, and -0.25 gives 0.75.
    // The step is then added in the value's own units, not scaled by the range.
    float step = phaseFraction - std::trunc(phaseFraction);
    if (step < 0.0f)
        step += 1.0f;
    // -tiny + 1 rounds to 1 in single precision: the same as no step.
    if (step >= 1.0f)
        step = 0.0f;

    const float span = max - min;
    // The value phaseIndex steps on, in one wrap: v - min and the step are
    // never negative, so the steps add up before the remainder is taken (a
    // step at a time made applying to each object of a group of 10,000 walk
    // up to 10,000 steps).
    if (phaseIndex > 0) {
        // With a range of -0.5 to 0.5, a value of 0, a step of 0.25 and phaseIndex 3, shifted is
        // 0.5 + 0.75 = 1.25. Its remainder by about 1.00001 is about 0.25, so v starts near -0.25.
        const double shifted = double(v - min) + double(phaseIndex) * double(step);
        v = float(double(min) + std::fmod(shifted, double(span) + WrapWidening));
    }
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    // With a plain span of 1, a sum of 1.0 would leave remainder 0 and jump to the minimum; with
    // the widened one it stays 1.0 and gives the maximum.
    const float widened = span + float(WrapWidening);
    // The walk runs from the back, so the last object with the effect gets the starting value.
    // From 0 with a step of 0.25 in -0.5 to 0.5, the objects get 0, 0.25, 0.5 and then about
    // -0.25.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        AbstractGroupObject* object = *it;
        // An object without the effect uses up no step, so the spread has no gap where it stands.
        if (!object->hasEffect(toInt(effect)))
            continue;
        if (side)
            sendTo(*side, *object, AnyValue(v), uniform, effect);
        if (std::fabs(step) > StepEpsilon) {
            // v is never below min here and the step is not negative, so fmod gets a non-negative
            // sum and its result can be added to min directly.
            const float shifted = v - min + step;
            v = float(double(min) + std::fmod(double(shifted), double(widened)));
        }
    }
}

void EffectParameters::send(const GroupObjectList& objects, const std::string& uniform, const AnyValue& value) const
{
    sendParameterToGroupObjects(objects, value, uniform, effect);
}

void EffectParameters::spreadPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex,
                                         std::initializer_list<AnimableEffectParameter*> speeds) const
{
    // The speeds get the same offset and phaseIndex as the phase below, so that both are spread
    // over the objects from the same starting point.
    for (AnimableEffectParameter* speed : speeds)
        speed->setInterSetPhaseFactor(offset, objects, phaseIndex);
    // The phase is spread around 0 in a range one unit wide, which matches a step of less than 1:
    // one step can wrap at most once.
    spreadParameterToGroupObjects(objects, AnyValue(0.0f), AnyValue(-0.5f), AnyValue(0.5f), phaseIndex, offset,
                                  "phaseOffset", effect);
}

namespace {

// How one effect's parameter set class is made: with its defaults, or read.
struct SetClass
{
    Effect effect;
    std::unique_ptr<EffectParameters> (*create)();
    std::unique_ptr<EffectParameters> (*fromXml)(QXmlGet&);
};

// Set needs a default constructor and a static fromXml whose result converts to a unique_ptr of
// the base class. The lambdas capture nothing, so they turn into the plain function pointers that
// a constexpr table can hold.
template<class Set>
constexpr SetClass setClass(Effect effect)
{
    return {effect, [] { return std::unique_ptr<EffectParameters>(std::make_unique<Set>()); },
            [](QXmlGet& xml) { return std::unique_ptr<EffectParameters>(Set::fromXml(xml)); }};
}

// The set class of each effect, at its identifier; an effect without a set
// (effectKinds gives it no category) has none.
constexpr SetClass setClasses[] = {
    setClass<BorderEffectParameters>(Effect::Border),
    setClass<LineEffectParameters>(Effect::Line),
    {Effect::PlayerTexture, nullptr, nullptr},
    setClass<PlainColorNormalEffectParameters>(Effect::PlainColorNormal),
    setClass<PlainColorGradientEffectParameters>(Effect::PlainColorGradient),
    setClass<PlainColorRandomEffectParameters>(Effect::PlainColorRandom),
    setClass<FillInsideEffectParameters>(Effect::FillInside),
    setClass<FillOutsideEffectParameters>(Effect::FillOutside),
    setClass<FillCornerEffectParameters>(Effect::FillCorner),
    setClass<FillSwipeSoloEffectParameters>(Effect::FillSwipeSolo),
    setClass<FillSwipeGlobalEffectParameters>(Effect::FillSwipeGlobal),
    setClass<FillStairsEffectParameters>(Effect::FillStairs),
    setClass<FillHypnoEffectParameters>(Effect::FillHypno),
    setClass<FillStripesEffectParameters>(Effect::FillStripes),
    setClass<FillDoubleStripesEffectParameters>(Effect::FillDoubleStripes),
    setClass<FillMosaicEffectParameters>(Effect::FillMosaic),
    setClass<StructRadialGlowEffectParameters>(Effect::StructRadialGlow),
    setClass<StructWireFrameEffectParameters>(Effect::StructWireFrame),
    setClass<StructRoundTripEffectParameters>(Effect::StructRoundTrip),
    setClass<StructStrokesEffectParameters>(Effect::StructStrokes),
    setClass<StructOrigamiEffectParameters>(Effect::StructOrigami),
    setClass<StructElasticEffectParameters>(Effect::StructElastic),
    setClass<SnakeEffectParameters>(Effect::Snake),
    setClass<RotationEffectParameters>(Effect::Rotation),
};

constexpr bool setClassesMatchTheEffects()
{
    // The size is compared first, because the loop below would otherwise index past a table that
    // is too short.
    if (int(std::size(setClasses)) != EffectCount)
        return false;
    // A row must sit at its own identifier and have a create function exactly when the effect has
    // a built-in set. A new effect therefore needs its row in the matching place, or the build
    // stops at the static_assert.
    for (int i = 0; i < EffectCount; ++i)
        if (toInt(setClasses[i].effect) != i || (setClasses[i].create != nullptr) != hasBuiltInParameterSet(i))
            return false;
    return true;
}
static_assert(setClassesMatchTheEffects(), "one set class for each effect with a parameter set, at its identifier");

} // namespace

std::unique_ptr<EffectParameters> EffectParameters::create(int id)
{
    // Shader looks are asked first: an identifier with a look row never reaches the built-in
    // table.
    if (const ShaderLookRow* row = shaderLookRow(id))
        return std::make_unique<ShaderLookParameters>(*row);
    // This test guards the table access: rows without a set hold null functions, and the index
    // gets no other range check. Callers must expect a null result.
    if (!hasBuiltInParameterSet(id))
        return nullptr;
    return setClasses[id].create();
}

std::unique_ptr<EffectParameters> EffectParameters::fromXml(int id, QXmlGet& xml)
{
    if (const ShaderLookRow* row = shaderLookRow(id))
        return ShaderLookParameters::fromXml(*row, xml);
    // The same order and guard as in create, so an identifier gets the same kind of set whether it
    // is made or read. On this null return nothing has been taken from xml.
    if (!hasBuiltInParameterSet(id))
        return nullptr;
    return setClasses[id].fromXml(xml);
}

namespace effectxml {

namespace {

// The element name of a table's tag as the writer takes it. Writing the
// sets names the same few tags over and over: a table of those met last,
// checked by their text, saves making a string for every value.
const QString& tagText(const char* tag)
{
    struct Slot
    {
        const char* key = nullptr;
        QString name;
    };
    // One table per thread, so no lock is needed. The returned reference points into a slot that a
    // later call can overwrite; use it before asking for another tag.
    thread_local std::array<Slot, 512> recent;
    // The slot comes from the tag's address, not its text. Addresses 0x1000 and 0x1800 both land
    // in slot 0 (1024 and 1536 modulo 512), so they replace each other, which costs a new string
    // but never gives a wrong name.
    Slot& slot = recent[(reinterpret_cast<std::uintptr_t>(tag) >> 2) % recent.size()];
    // The address alone is not enough, since the same memory may hold other text later; the
    // comparison with the text makes no new string.
    if (slot.key != tag || slot.name != QLatin1String(tag)) {
        slot.key = tag;
        slot.name = QString::fromLatin1(tag);
    }
    return slot.name;
}

} // namespace

void putFloat(QXmlStreamWriter& xml, const char* tag, float value)
{
    QXmlPut::putDouble(xml, tagText(tag), double(value));
}

void putInt(QXmlStreamWriter& xml, const char* tag, int value)
{
    QXmlPut::putInt(xml, tagText(tag), value);
}

void putBool(QXmlStreamWriter& xml, const char* tag, bool value)
{
    QXmlPut::putBool(xml, tagText(tag), value);
}

void putColor(QXmlStreamWriter& xml, const char* tag, const glm::vec4& c)
{
    // The components are written in the order red, green, blue, alpha.
    QXmlPut::putDoubleVector(xml, tagText(tag), {double(c.r), double(c.g), double(c.b), double(c.a)});
}

void putParameter(QXmlStreamWriter& xml, const char* tag, const AnimableEffectParameter& parameter)
{
    // The parameter writes its content inside an element of its own, the nesting that getParameter
    // descends into.
    xml.writeStartElement(tagText(tag));
    parameter.writeXml(xml);
    xml.writeEndElement();
}

float getFloat(QXmlGet& xml, const char* tag)
{
    // The element has to be there. For values that a document may lack, use the getOptional
    // functions.
    xml.findNextOrThrow(QLatin1String(tag));
    return float(xml.getDouble(0.0));
}

int getInt(QXmlGet& xml, const char* tag)
{
    xml.findNextOrThrow(QLatin1String(tag));
    return xml.getInt(0);
}

bool getBool(QXmlGet& xml, const char* tag)
{
    xml.findNextOrThrow(QLatin1String(tag));
    return xml.getBool(false, 7);
}

glm::vec4 getColor(QXmlGet& xml, const char* tag)
{
    xml.findNextOrThrow(QLatin1String(tag));
    // The value carries its type in the XML, so it arrives as an AnyValue and is cast to the
    // vector here.
    return anyCast<glm::vec4>(AnimableParameterBlueprint::readTypedValue(xml, 1));
}

void getParameter(QXmlGet& xml, const char* tag, AnimableEffectParameter& parameter)
{
    // The descent must be matched by rise, or the next lookup would start inside this parameter
    // instead of beside it.
    xml.findNextAndDescendOrThrow(QLatin1String(tag));
    parameter.readXml(xml);
    xml.rise();
}

bool getOptionalBool(QXmlGet& xml, const char* tag, bool fallback)
{
    // The fallback is the answer only when the element is missing.
    if (!xml.findNext(QLatin1String(tag)))
        return fallback;
    return xml.getBool(false, 7);
}

int getOptionalInt(QXmlGet& xml, const char* tag, int fallback)
{
    if (!xml.findNext(QLatin1String(tag)))
        return fallback;
    // The fallback serves twice: for a missing element above, and as the default handed to getInt
    // here.
    return xml.getInt(fallback);
}

float getOptionalFloat(QXmlGet& xml, const char* tag, float fallback)
{
    if (!xml.findNext(QLatin1String(tag)))
        return fallback;
    return float(xml.getDouble(double(fallback)));
}

} // namespace effectxml

} // namespace OV2
