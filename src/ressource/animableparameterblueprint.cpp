#include "src/ressource/animableparameterblueprint.h"

#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QXmlStreamWriter>

#include <stdexcept>

#include <glm/glm.hpp>

namespace OV2 {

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
        if (v.size() < count)
            v = QVector<double>(count, 0.0);
        return v;
    };
    switch (valueType) {
    case 0: return float(reader.getDouble(0.0));
    case 1: {
        const QVector<double> v = numbers(4);
        return glm::vec4(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
    }
    case 2: return reader.getBool(false);
    case 3: return reader.getInt(0);
    case 4: return static_cast<unsigned>(reader.getInt(0));
    case 5: {
        const QVector<double> v = numbers(2);
        return glm::vec2(float(v[0]), float(v[1]));
    }
    default: return {};
    }
}

void AnimableParameterBlueprint::readXml(AnimableParameterBlueprint& b, QXmlGet& reader)
{
    reader.findNextOrThrow(QStringLiteral("frequency"));
    b.frequency = float(reader.getDouble(0.0));
    reader.findNextOrThrow(QStringLiteral("tempoMultiplier"));
    b.tempoMultiplier = float(reader.getDouble(0.0));
    reader.findNextOrThrow(QStringLiteral("phase"));
    b.phase = float(reader.getDouble(0.0));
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
    b.interSetPhaseFactor = float(reader.getDouble(0.0));
    if (reader.findNext(QStringLiteral("invertAudioInterpolator")))
        b.invertAudioInterpolator = reader.getBool(false);
}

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
    AnimableParameterBlueprint read = blueprint;
    try {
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
