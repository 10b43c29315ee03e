/*
 * Turns a parameter's settings into XML and back in two layers. writeXml and readXml handle the
 * run of elements on a writer or cursor that the caller supplies; toXml and fromXml wrap the same
 * run in a document of its own. The order of writing is the order of reading, so both must change
 * together. The XML does not name the value type, so both directions choose the form of value, min
 * and max by the blueprint's valueType.
 */
#include "src/ressource/animableparameterblueprint.h"

#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QXmlStreamWriter>

#include <cmath>
#include <stdexcept>

#include <glm/glm.hpp>

namespace OV2 {

namespace {

// A number of the record as a float: one that is not finite once it is a
// float ("inf", "nan", 1e300) refuses the record, since it could neither
// drive an animation nor be written back as the same number.
float finiteFloat(double value, const QXmlGet& reader)
{
    const float f = float(value);
    // The exception ends the whole read, and fromXml turns it into a warning. The message quotes
    // at most 40 characters of the text, so a huge element does not fill the log.
    if (!std::isfinite(f))
        throw std::runtime_error(QStringLiteral("\"%1\" holds %2, not a finite number")
                                     .arg(reader.tagName(), reader.getString().left(40))
                                     .toStdString());
    return f;
}

// A text that is no number at all reads as 0, as the record always did.
float readFiniteFloat(const QXmlGet& reader)
{
    bool ok = false;
    // The plain form the writer gives needs no trimming.
    const QString text = reader.getString();
    double value = QXmlGet::textToDouble(text, &ok);
    // The second try lets a number surrounded by line breaks or spaces count; only a text that
    // fails both times gives 0.
    if (!ok)
        value = QXmlGet::textToDouble(text.trimmed(), &ok);
    return ok ? finiteFloat(value, reader) : 0.0f;
}

} // namespace

// The cases pair with those of readTypedValue: a type added or changed here needs the same form
// there.
void AnimableParameterBlueprint::writeTypedValue(QXmlStreamWriter& writer, int valueType, const QString& key,
                                                 const AnyValue& value)
{
    switch (valueType) {
    case 0: QXmlPut::putDouble(writer, key, double(anyCast<float>(value))); break;
    case 1: {
        const glm::vec4 c = anyCast<glm::vec4>(value);
        QXmlPut::putDoubleVector(writer, key, {double(c.r), double(c.g), double(c.b), double(c.a)});
        break;
    }
    case 2: QXmlPut::putBool(writer, key, anyCast<bool>(value)); break;
    case 3: QXmlPut::putInt(writer, key, anyCast<int>(value)); break;
    // Written as the signed int of the same bits, read back the same way.
    case 4: QXmlPut::putInt(writer, key, static_cast<int>(anyCast<unsigned>(value))); break;
    case 5: {
        const glm::vec2 p = anyCast<glm::vec2>(value);
        QXmlPut::putDoubleVector(writer, key, {double(p.x), double(p.y)});
        break;
    }
    // No element is written, so a blueprint with such a type gives a record that readXml refuses
    // for its missing "value".
    default: break;
    }
}

void AnimableParameterBlueprint::writeXml(const AnimableParameterBlueprint& b, QXmlStreamWriter& writer)
{
    QXmlPut::putDouble(writer, QStringLiteral("frequency"), double(b.frequency));
    QXmlPut::putDouble(writer, QStringLiteral("tempoMultiplier"), double(b.tempoMultiplier));
    QXmlPut::putDouble(writer, QStringLiteral("phase"), double(b.phase));
    QXmlPut::putInt(writer, QStringLiteral("animType"), b.animType);
    QXmlPut::putInt(writer, QStringLiteral("speedOrTempo"), b.speedOrTempo);
    // All three values must hold the type that valueType names. Five elements are already out at
    // this point, so a failed cast leaves the writer with a partial run.
    writeTypedValue(writer, b.valueType, QStringLiteral("value"), b.value);
    writeTypedValue(writer, b.valueType, QStringLiteral("min"), b.min);
    writeTypedValue(writer, b.valueType, QStringLiteral("max"), b.max);
    QXmlPut::putDouble(writer, QStringLiteral("interSetPhaseFactor"), double(b.interSetPhaseFactor));
    QXmlPut::putBool(writer, QStringLiteral("invertAudioInterpolator"), b.invertAudioInterpolator);
}

AnyValue AnimableParameterBlueprint::readTypedValue(const QXmlGet& reader, int valueType)
{
    // A list too short, or with an item that is not a number, reads as
    // all zero: never numbers that are not there.
    auto numbers = [&reader](int count) {
        QVector<double> v = reader.getDoubleVector();
        // Three numbers for a colour give four zeros, not the three plus a filler.
        if (v.size() < count)
            v = QVector<double>(count, 0.0);
        QVector<float> f;
        // Items beyond the needed count are converted too: the callers ignore them, but one that
        // is not finite still refuses the record.
        for (double d : v)
            f.append(finiteFloat(d, reader));
        return f;
    };
    switch (valueType) {
    case 0: return readFiniteFloat(reader);
    case 1: {
        const QVector<float> v = numbers(4);
        return glm::vec4(v[0], v[1], v[2], v[3]);
    }
    case 2: return reader.getBool(false);
    case 3: return reader.getInt(0);
    // The conversion to unsigned wraps modulo 2^32, which undoes the cast made when writing:
    // 4294967295 is stored as -1 and comes back as 4294967295.
    case 4: return static_cast<unsigned>(reader.getInt(0));
    case 5: {
        const QVector<float> v = numbers(2);
        return glm::vec2(v[0], v[1]);
    }
    default: return {};
    }
}

// Fills the fields one by one, so a throw halfway leaves the earlier ones changed. A caller that
// needs all or nothing reads into a copy, as fromXml does.
void AnimableParameterBlueprint::readXml(AnimableParameterBlueprint& b, QXmlGet& reader)
{
    reader.findNextOrThrow(QStringLiteral("frequency"));
    b.frequency = readFiniteFloat(reader);
    reader.findNextOrThrow(QStringLiteral("tempoMultiplier"));
    b.tempoMultiplier = readFiniteFloat(reader);
    reader.findNextOrThrow(QStringLiteral("phase"));
    b.phase = readFiniteFloat(reader);
    reader.findNextOrThrow(QStringLiteral("animType"));
    b.animType = reader.getInt(0);
    reader.findNextOrThrow(QStringLiteral("speedOrTempo"));
    b.speedOrTempo = reader.getInt(0);
    reader.findNextOrThrow(QStringLiteral("value"));
    b.value = readTypedValue(reader, b.valueType);
    reader.findNextOrThrow(QStringLiteral("min"));
    b.min = readTypedValue(reader, b.valueType);
    reader.findNextOrThrow(QStringLiteral("max"));
    b.max = readTypedValue(reader, b.valueType);
    reader.findNextOrThrow(QStringLiteral("interSetPhaseFactor"));
    b.interSetPhaseFactor = readFiniteFloat(reader);
    // Without this element the flag keeps the value the blueprint came with; it is not reset to
    // false.
    if (reader.findNext(QStringLiteral("invertAudioInterpolator")))
        b.invertAudioInterpolator = reader.getBool(false);
}

// A failed cast in writeXml is not caught here: it reaches the caller, and no half-written
// document is returned.
QByteArray AnimableParameterBlueprint::toXml(const AnimableParameterBlueprint& blueprint,
                                             const QString& enclosingElement)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeStartElement(enclosingElement);
    writeXml(blueprint, writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

bool AnimableParameterBlueprint::fromXml(const QByteArray& document, AnimableParameterBlueprint& blueprint)
{
    XmlElement root;
    QString error;
    if (!XmlElement::parse(document, root, &error)) {
        qWarning().noquote() << "AnimableParameterBlueprint::fromXml Could not read the record: " + error;
        return false;
    }
    // The copy carries the value type that readXml needs and takes any partial result, so the
    // caller's blueprint changes only after the last element has been read.
    AnimableParameterBlueprint read = blueprint;
    try {
        // The name of the root is not checked, so a record reads the same whatever enclosing
        // element toXml was given.
        QXmlGet cursor(root);
        readXml(read, cursor);
    } catch (const std::runtime_error& e) {
        qWarning().noquote() << "AnimableParameterBlueprint::fromXml Could not read the record: "
                                    + QString::fromLatin1(e.what());
        return false;
    }
    blueprint = std::move(read);
    return true;
}

} // namespace OV2
