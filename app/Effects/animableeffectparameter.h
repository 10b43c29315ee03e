#pragma once

// One animable value bound to one uniform of one effect's look: a fixed
// value (clamped to its absolute range when sent, optionally spread over the
// group's shapes) or a modulation source (an LFO, an audio band) the
// uniforms listen to. GUI thread.

#include "app/Effects/effect.h"
#include "src/core/base/anyvalue.h"
#include "src/ressource/animableparameterbase.h"

#include <glm/vec4.hpp>

#include <list>
#include <memory>
#include <string>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

class AbstractGroupObject;

using GroupObjectList = std::list<AbstractGroupObject*>;

// A list whose objects may go meanwhile: what a later completion still may
// touch.
class GuardedObjectList
{
public:
    explicit GuardedObjectList(const GroupObjectList& objects);
    GroupObjectList alive() const;

private:
    std::list<std::pair<AbstractGroupObject*, std::weak_ptr<void>>> m_objects;
};

class AnimableEffectParameter : public AnimableParameterBase
{
public:
    AnimableEffectParameter(const std::string& uniform, Effect effect, AnyValue value, AnyValue minimum,
                            AnyValue maximum, AnyValue absoluteMinimum, AnyValue absoluteMaximum,
                            bool spreadsFixedValue);
    // Copies the settings, never the sources: a copy is detached until its
    // owner applies it.
    AnimableEffectParameter(const AnimableEffectParameter& other);
    AnimableEffectParameter& operator=(const AnimableEffectParameter&) = delete;

    // Stores the fixed value; sends it (spread, clamped) while not animated.
    void applyValue(const AnyValue& value, const GroupObjectList& objects, quint32 phaseIndex);
    void setInterSetPhaseFactor(float factor, const GroupObjectList& objects, quint32 phaseIndex);
    // Makes the source of that animation type, then binds the uniforms to it
    // (or sends the fixed value for type 0).
    void setAnimationMode(int mode, const GroupObjectList& objects, quint32 phaseIndex);
    using AnimableParameterBase::setAnimationMode;
    // Only the stored type: for detached copies, which own no source.
    void storeAnimationMode(int mode) { storeAnimationType(mode); }
    void bindToRessource(const GroupObjectList& objects);
    void reapplyAnimation(const GroupObjectList& objects, quint32 phaseIndex);
    // The fixed value of another type's parameter reads as 0 (logged).
    float floatValue() const;
    glm::vec4 colorValue() const;
    bool isColor() const { return valueType() == 1; }

    void writeXml(QXmlStreamWriter& xml) const;
    // The cursor's parent is the parameter's element.
    void readXml(QXmlGet& xml);

    const std::string& uniform() const { return m_uniform; }
    Effect effect() const { return m_effect; }
    const AnyValue& absoluteMin() const { return m_absoluteMin; }
    const AnyValue& absoluteMax() const { return m_absoluteMax; }
    bool spreadsFixedValue() const { return m_spreadsFixedValue; }
    float interSetPhaseFactor() const { return interSetPhaseStep(); }

protected:
    void pushValue(const AnyValue&) override {}
    void pushRessource(RessourceID) override {}

private:
    void spreadFixedValue(const AnyValue& value, const GroupObjectList& objects, quint32 phaseIndex, float factor);

    std::string m_uniform;
    AnyValue m_absoluteMin;
    AnyValue m_absoluteMax;
    Effect m_effect;
    bool m_spreadsFixedValue = false;
};

// What the colour parameters of the effects start from: white, animated
// towards white made transparent.
namespace effectcolours {
inline const glm::vec4 White(1.0f);
inline const glm::vec4 Transparent(1.0f, 1.0f, 1.0f, 0.0f);
} // namespace effectcolours

} // namespace OV2
