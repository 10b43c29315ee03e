/*
 * Keeps one uniform's value and settings and decides whether the shapes get the fixed value or
 * listen to a modulation source. The active animation mode makes that choice: at 0 values are
 * spread to the objects, otherwise they are only stored while the source drives the uniform.
 * Changing the mode first goes through the base class, whose completion then binds or sends.
 * Copies and sets read from XML carry only the stored animation type, and reapplyAnimation is what
 * turns that type into a source.
 */
#include "app/Effects/animableeffectparameter.h"

#include "app/Effects/effectparameters.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Effects/shaderlooks.h"
#include "src/core/base/ovcheck.h"
#include "src/core/base/recordcheck.h"
#include "src/geometry/maps/abstractgroupobject.h"
#include "src/ressource/animableparameterblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QXmlStreamWriter>

#include <cmath>

namespace OV2 {

namespace {

// Whatever is not a glm::vec4 counts as type 0, a float; holdsType is the strict test, and an int
// or a double fails it for both types.
int valueTypeOf(const AnyValue& value)
{
    return std::any_cast<glm::vec4>(&value) ? 1 : 0;
}

bool holdsType(const AnyValue& value, int type)
{
    return type == 1 ? std::any_cast<glm::vec4>(&value) != nullptr : std::any_cast<float>(&value) != nullptr;
}

} // namespace

GuardedObjectList::GuardedObjectList(const GroupObjectList& objects)
{
    // Null entries are dropped here, so the users of alive() can dereference what they get.
    for (AbstractGroupObject* object : objects)
        if (object)
            m_objects.emplace_back(object, object->lifeToken());
}

GroupObjectList GuardedObjectList::alive() const
{
    GroupObjectList out;
    // The raw pointer is handed out only while its life token still exists; it is not dereferenced
    // to find that out.
    for (const auto& entry : m_objects)
        if (!entry.second.expired())
            out.push_back(entry.first);
    return out;
}

// The value is copied into the base, not moved: valueTypeOf reads it in the same argument list,
// and C++ does not fix the order in which arguments are evaluated.
AnimableEffectParameter::AnimableEffectParameter(const std::string& uniform, Effect effect, AnyValue value,
                                                 AnyValue minimum, AnyValue maximum, AnyValue absoluteMinimum,
                                                 AnyValue absoluteMaximum, bool spreadsFixedValue)
    : AnimableParameterBase(uniform, valueTypeOf(value), value, std::move(minimum), std::move(maximum))
    , m_uniform(uniform)
    , m_absoluteMin(std::move(absoluteMinimum))
    , m_absoluteMax(std::move(absoluteMaximum))
    , m_effect(effect)
    , m_spreadsFixedValue(spreadsFixedValue)
{
    ov_assert(holdsType(m_absoluteMin, valueType()) && holdsType(m_absoluteMax, valueType()),
              QStringLiteral("wrong data type"));
}

AnimableEffectParameter::AnimableEffectParameter(const AnimableEffectParameter& other)
    : AnimableParameterBase(other.name(), other.valueType(), other.value(), other.minValue(), other.maxValue())
    , m_uniform(other.m_uniform)
    , m_absoluteMin(other.m_absoluteMin)
    , m_absoluteMax(other.m_absoluteMax)
    , m_effect(other.m_effect)
    , m_spreadsFixedValue(other.m_spreadsFixedValue)
{
    setFrequency(other.frequency());
    setTempoMultiplier(other.tempoMultiplier());
    setPhase(other.phase());
    setInvert(other.invert());
    setTimeMode(other.timeMode());
    setInterSetPhaseStep(other.interSetPhaseStep());
    // Storing the type alone makes no source; calling setAnimationMode here would start one for a
    // mere copy.
    storeAnimationType(other.animationMode());
}

float AnimableEffectParameter::floatValue() const
{
    // The pointer form of any_cast gives null for another type where the reference form would
    // throw, so a mismatch ends in the fallback below.
    const float* v = std::any_cast<float>(&m_value);
    if (!ov_verify(v != nullptr, QStringLiteral("AnimableEffectParameter::floatValue Wrong data type")))
        return 0.0f;
    return *v;
}

glm::vec4 AnimableEffectParameter::colorValue() const
{
    const glm::vec4* v = std::any_cast<glm::vec4>(&m_value);
    if (!ov_verify(v != nullptr, QStringLiteral("AnimableEffectParameter::colorValue Wrong data type")))
        return glm::vec4(0.0f);
    return *v;
}

// Clamping uses the absolute range, not minValue and maxValue, so a fixed value may lie outside
// the range set for the animation.
void AnimableEffectParameter::spreadFixedValue(const AnyValue& value, const GroupObjectList& objects,
                                               quint32 phaseIndex, float factor)
{
    spreadParameterToGroupObjects(objects, value, m_absoluteMin, m_absoluteMax, phaseIndex, factor, m_uniform,
                                  m_effect);
}

// A value of the wrong type changes nothing and emits nothing. A good one is stored and announced
// even while a source is active, and it is sent later, when setAnimationMode goes back to 0.
void AnimableEffectParameter::applyValue(const AnyValue& value, const GroupObjectList& objects, quint32 phaseIndex)
{
    if (!ov_verify(holdsType(value, valueType()),
                   QStringLiteral("AnimableEffectParameter::applyValue Wrong data type for %1")
                       .arg(QString::fromStdString(m_uniform))))
        return;
    m_value = value;
    emit valueChanged();
    if (activeAnimationMode() != 0)
        return;
    // Factor 0 is passed for parameters that do not spread, whatever phase step they have stored
    // for their animation.
    spreadFixedValue(value, objects, phaseIndex, m_spreadsFixedValue ? interSetPhaseStep() : 0.0f);
}

void AnimableEffectParameter::setInterSetPhaseFactor(float factor, const GroupObjectList& objects,
                                                     quint32 phaseIndex)
{
    // The running LFO takes the factor itself (an audio band has none).
    setInterSetPhaseStep(factor);
    // The fixed value has to go out again because the factor changes what each shape receives; a
    // parameter that does not spread would only repeat itself.
    if (activeAnimationMode() == 0 && m_spreadsFixedValue)
        spreadFixedValue(m_value, objects, phaseIndex, factor);
}

void AnimableEffectParameter::setAnimationMode(int mode, const GroupObjectList& objects, quint32 phaseIndex)
{
    // The completion may run after some objects are gone, so it holds its own guarded copy of the
    // list instead of the caller's reference.
    GuardedObjectList guarded(objects);
    AnimableParameterBase::setAnimationMode(mode, [this, guarded, phaseIndex] {
        const GroupObjectList alive = guarded.alive();
        // The mode is read when the completion runs, not taken from the argument, and so is
        // m_value: a fixed value set in the meantime is the one sent.
        if (activeAnimationMode() != 0)
            bindToRessource(alive);
        else
            applyValue(m_value, alive, phaseIndex);
    });
}

// Expects a list without null entries. Objects that lack the effect, or have no appearance for it
// yet, are skipped without a message, so they need another call once they have one.
void AnimableEffectParameter::bindToRessource(const GroupObjectList& objects)
{
    if (activeAnimationMode() == 0)
        return;
    // No source: an audio band without audio capture, or a source the render
    // side refused. Nothing is bound; the reason was logged where it failed.
    const RessourceID ressource = outputRessourceId();
    if (ressource.isNull()) {
        qWarning().noquote() << "AnimableEffectParameter::bindToRessource No ressource for animable parameter"
                             << QString::fromStdString(m_uniform);
        return;
    }
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    if (!side)
        return;
    for (AbstractGroupObject* object : objects) {
        if (!object->hasEffect(toInt(m_effect)))
            continue;
        const GLAppearanceID appearance = object->getAppearanceID(toInt(m_effect));
        if (appearance.isNull())
            continue;
        side->bindAppearanceParameterToRessource(ressource, object->sceneID, object->renderGroupID,
                                                 object->sceneObjectID, appearance, m_uniform);
    }
}

// Feeds each setting back through its own setter so that its effects happen again. The mode comes
// last, because that step makes the source and binds the uniforms, and it takes the stored type,
// which is how a detached copy or a freshly read set starts to animate.
void AnimableEffectParameter::reapplyAnimation(const GroupObjectList& objects, quint32 phaseIndex)
{
    setMinValue(minValue());
    setMaxValue(maxValue());
    setPhase(phase());
    setInterSetPhaseFactor(interSetPhaseStep(), objects, phaseIndex);
    setTimeMode(timeMode());
    setAnimationMode(animationMode(), objects, phaseIndex);
}

// readXml searches for these elements in the same order, so a change of order here needs the same
// change there.
void AnimableEffectParameter::writeXml(QXmlStreamWriter& xml) const
{
    QXmlPut::putString(xml, QStringLiteral("clientName"), QString::fromStdString(m_uniform));
    QXmlPut::putInt(xml, QStringLiteral("effect"), toInt(m_effect));
    AnimableParameterBlueprint::writeXml(blueprint(), xml);
    AnimableParameterBlueprint::writeTypedValue(xml, valueType(), QStringLiteral("absoluteMin"), m_absoluteMin);
    AnimableParameterBlueprint::writeTypedValue(xml, valueType(), QStringLiteral("absoluteMax"), m_absoluteMax);
}

// All elements are read into locals before a member changes, so an exception on the way leaves the
// parameter as it was. After that, each bad field is logged and replaced on its own while the
// others are still taken.
void AnimableEffectParameter::readXml(QXmlGet& xml)
{
    xml.findNextOrThrow(QStringLiteral("clientName"));
    const std::string uniform = xml.getString().toStdString();
    xml.findNextOrThrow(QStringLiteral("effect"));
    const int effect = xml.getInt(0);
    AnimableParameterBlueprint b = blueprint();
    AnimableParameterBlueprint::readXml(b, xml);
    xml.findNextOrThrow(QStringLiteral("absoluteMin"));
    AnyValue absoluteMin = AnimableParameterBlueprint::readTypedValue(xml, valueType());
    xml.findNextOrThrow(QStringLiteral("absoluteMax"));
    AnyValue absoluteMax = AnimableParameterBlueprint::readTypedValue(xml, valueType());

    // Reads m_uniform at the time of the call: messages after the next check already show the name
    // from the file.
    const auto name = [this] { return QString::fromStdString(m_uniform); };
    if (recordCheck(!uniform.empty(),
                    [&] { return QStringLiteral("AnimableEffectParameter::readXml Empty client name for %1").arg(name()); }))
        m_uniform = uniform;
    if (recordCheck(effect >= 0 && effect < effectCount(), [&] {
            return QStringLiteral("AnimableEffectParameter::readXml Unknown effect %1 for %2").arg(effect).arg(name());
        }))
        m_effect = toEffect(effect);
    // A broken range from a file would fail every later spread: keep the
    // built-in one.
    if (valueType() == 0) {
        const float low = anyCast<float>(absoluteMin);
        const float high = anyCast<float>(absoluteMax);
        // Both limits are taken or neither. A range of 0.5 to 0.5 is refused as well, since low
        // must be below high; NaN and infinity fail the finite tests.
        if (recordCheck(std::isfinite(low) && std::isfinite(high) && low < high, [&] {
                return QStringLiteral("AnimableEffectParameter::readXml min >= max for %1, kept the default range")
                    .arg(name());
            })) {
            m_absoluteMin = absoluteMin;
            m_absoluteMax = absoluteMax;
        }
    } else {
        m_absoluteMin = absoluteMin;
        m_absoluteMax = absoluteMax;
    }
    if (!recordCheck(std::isfinite(b.interSetPhaseFactor), [&] {
            return QStringLiteral("AnimableEffectParameter::readXml Phase fraction is not a number for %1").arg(name());
        }))
        b.interSetPhaseFactor = 0.0f;
    // An unknown type falls back to 0, so the parameter keeps its fixed value instead of asking
    // for a source that does not exist.
    if (!recordCheck(b.animType >= 0 && b.animType < AnimationTypeCount, [&] {
            return QStringLiteral("AnimableEffectParameter::readXml Unknown animation type %1 for %2")
                .arg(b.animType)
                .arg(name());
        }))
        b.animType = 0;

    // Assigned directly, without applyValue, because reading has no objects to send to; the value
    // goes out when the set is applied.
    m_value = b.value;
    setMinValue(b.min);
    setMaxValue(b.max);
    setFrequency(b.frequency);
    setTempoMultiplier(b.tempoMultiplier);
    setPhase(b.phase);
    setTimeMode(b.speedOrTempo);
    setInvert(b.invertAudioInterpolator);
    setInterSetPhaseStep(b.interSetPhaseFactor);
    // Read sets are detached: their sources are made when they are applied.
    storeAnimationType(b.animType);
}

} // namespace OV2
