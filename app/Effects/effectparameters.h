#pragma once

// The base of the effect parameter sets, and how one value reaches the
// looks of a group's shapes. A set holds one effect's settings, sends each as
// a uniform to the effect's look on every shape of the list that carries the
// effect, and writes and reads itself as XML. GUI thread.

#include "app/Effects/animableeffectparameter.h"
#include "app/Effects/effect.h"
#include "src/core/base/anyvalue.h"

#include <QObject>
#include <QString>

#include <glm/vec4.hpp>

#include <list>
#include <memory>
#include <string>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

class AbstractGroupObject;

class EffectParameters : public QObject
{
public:
    explicit EffectParameters(Effect effect) : effect(effect) {}
    EffectParameters(const EffectParameters& other) : QObject(), effect(other.effect) {}
    EffectParameters& operator=(const EffectParameters&) = delete;
    ~EffectParameters() override = default;

    virtual QXmlStreamWriter& writeXml(QXmlStreamWriter& xml) const = 0;
    virtual void apply(const GroupObjectList& objects, quint32 phaseIndex) = 0;
    // The effect is switched off on these objects.
    virtual void release(const GroupObjectList& objects) { Q_UNUSED(objects) }
    // A detached copy of the same class.
    virtual std::unique_ptr<EffectParameters> clone() const = 0;
    // The sources this set made itself (beyond its animable parameters'),
    // for the checks that nothing is left ticking.
    virtual int ownedSourceCount() const { return 0; }

    // A new set of the effect's class with its defaults; null for an effect
    // without a set (2) and numbers outside the effects.
    static std::unique_ptr<EffectParameters> create(int effect);
    // A new set of the effect's class read from the cursor's parent; throws
    // the reader's std::runtime_error on a missing element.
    static std::unique_ptr<EffectParameters> fromXml(int effect, QXmlGet& xml);

    qint32 effectId() const { return static_cast<qint32>(effect); }

    Effect effect;

protected:
    // Sends one plain value of this set's effect.
    void send(const GroupObjectList& objects, const std::string& uniform, const AnyValue& value) const;
    // The phase-offset rule: the factor goes to the speed parameters, the
    // "phaseOffset" uniform is spread from 0 in [-0.5, 0.5].
    void spreadPhaseOffset(float offset, const GroupObjectList& objects, quint32 phaseIndex,
                           std::initializer_list<AnimableEffectParameter*> speeds) const;
};

// Every object of the list carrying the effect gets the value.
void sendParameterToGroupObjects(const GroupObjectList& objects, const AnyValue& value, const std::string& uniform,
                                 Effect effect);
// A float is clamped to [minimum, maximum] and spread: the last object of the
// list gets it advanced phaseIndex steps of the fraction, each earlier object
// carrying the effect one step more, wrapping in the range. Other values go
// unchanged to every object. A range with minimum not below maximum, or a
// fraction that is not finite, is refused with a message.
void spreadParameterToGroupObjects(const GroupObjectList& objects, const AnyValue& value, const AnyValue& minimum,
                                   const AnyValue& maximum, quint32 phaseIndex, float phaseFraction,
                                   const std::string& uniform, Effect effect);

// XML helpers shared by the sets.
namespace effectxml {
void putFloat(QXmlStreamWriter& xml, const char* tag, float value);
void putInt(QXmlStreamWriter& xml, const char* tag, int value);
void putBool(QXmlStreamWriter& xml, const char* tag, bool value);
void putColor(QXmlStreamWriter& xml, const char* tag, const glm::vec4& value);
void putParameter(QXmlStreamWriter& xml, const char* tag, const AnimableEffectParameter& parameter);
// Each finds the next sibling with the tag or throws "failed to find".
float getFloat(QXmlGet& xml, const char* tag);
int getInt(QXmlGet& xml, const char* tag);
bool getBool(QXmlGet& xml, const char* tag);
glm::vec4 getColor(QXmlGet& xml, const char* tag);
void getParameter(QXmlGet& xml, const char* tag, AnimableEffectParameter& parameter);
// An optional flag: the fallback stays when the element is absent.
bool getOptionalBool(QXmlGet& xml, const char* tag, bool fallback);
// An optional number: the fallback stays when the element is absent or its
// text is no number.
int getOptionalInt(QXmlGet& xml, const char* tag, int fallback);
float getOptionalFloat(QXmlGet& xml, const char* tag, float fallback);
} // namespace effectxml

} // namespace OV2
