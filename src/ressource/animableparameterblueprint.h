#pragma once

// The stored settings of one animable parameter: what a project, a preset or
// a record of a shape keeps so that the animation can be rebuilt on a copy,
// an undo or a loaded project. Its XML form is a run of ten child elements
// inside an element the owner chooses; the owner knows the value type and
// sets it before reading.

#include "src/core/base/anyvalue.h"

#include <QByteArray>
#include <QString>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

// The animation type of an animable parameter, as signals name it: 0 fixed
// value, 1..7 the LFO shapes, 8..10 the audio bands.
using ParameterAnimationType = int;

struct AnimableParameterBlueprint
{
    // 0 float, 1 colour (glm::vec4), 2 bool, 3 int, 4 unsigned, 5 point
    // (glm::vec2); not stored in the XML.
    int valueType = 0;
    // The fixed value, and the two ends of the animated range: the LFO's
    // minimum and maximum, or the interpolator's values at inputs 0 and 1.
    AnyValue value;
    AnyValue min;
    AnyValue max;
    // Phase step, in cycles, between successive clients of the LFO.
    float interSetPhaseFactor = 0.0f;
    // Hertz, used in speed mode.
    float frequency = 1.0f;
    // Beats-per-second factor, used in tempo mode.
    float tempoMultiplier = 1.0f;
    // Cycles.
    float phase = 0.0f;
    // While an audio band drives the parameter, the interpolator runs
    // inverted.
    bool invertAudioInterpolator = false;
    // 0 fixed value, 1..7 the LFO shapes, 8..10 the audio bands.
    int animType = 0;
    // 1 speed (free running), 0 tempo (follows the beat).
    int speedOrTempo = 0;

    // Appends "frequency", "tempoMultiplier", "phase", "animType",
    // "speedOrTempo", "value", "min", "max", "interSetPhaseFactor" and
    // "invertAudioInterpolator" to the writer's current element. Throws
    // std::bad_any_cast when a value does not hold its type's value.
    static void writeXml(const AnimableParameterBlueprint& blueprint, QXmlStreamWriter& writer);
    // One element with the value's text by the value type; nothing for a
    // type outside 0..5.
    static void writeTypedValue(QXmlStreamWriter& writer, int valueType, const QString& key, const AnyValue& value);
    // The cursor's parent is the enclosing element. The nine first elements
    // must come in that order (others may stand between them); a missing
    // one throws std::runtime_error("failed to find"). The flag is optional.
    static void readXml(AnimableParameterBlueprint& blueprint, QXmlGet& reader);
    // The cursor's current element read as a value of the type; an empty
    // value for a type outside 0..5.
    static AnyValue readTypedValue(const QXmlGet& reader, int valueType);

    // One document whose root element holds the run.
    static QByteArray toXml(const AnimableParameterBlueprint& blueprint, const QString& enclosingElement);
    // Reads such a document into the blueprint (its value type set first).
    // A document that is not well-formed or misses an element is reported
    // and leaves the blueprint as it was.
    static bool fromXml(const QByteArray& document, AnimableParameterBlueprint& blueprint);
};

} // namespace OV2
