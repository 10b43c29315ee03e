#include "app/Interface/ov_mediapanel/sourceblueprint.h"

#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QRegularExpression>

#include <stdexcept>

namespace OV2 {

namespace {
template<class T, class Read>
void readOptional(QXmlGet& reader, const char* tag, std::optional<T>& field, Read read)
{
    if (reader.find(QString::fromLatin1(tag)))
        field = read();
}

quint32 readId(QXmlGet& reader)
{
    return quint32(reader.getString().toUInt());
}
} // namespace

SourceBlueprint SourceBlueprint::readXml(QXmlGet& reader)
{
    SourceBlueprint bp;
    reader.findOrThrow(QStringLiteral("mediaID"));
    bp.mediaID = MediaID(readId(reader));
    reader.findOrThrow(QStringLiteral("type"));
    bp.type = reader.getInt(8);

    if (reader.findAndDescend(QStringLiteral("connectedPlayers"))) {
        while (reader.findNext(QStringLiteral("connectedPlayer"))) {
            QXmlGet player(*reader.current());
            ConnectedPlayer entry;
            player.findOrThrow(QStringLiteral("sceneID"));
            entry.sceneID = SceneID(readId(player));
            player.findOrThrow(QStringLiteral("renderGroupID"));
            entry.renderGroupID = RenderGroupID(readId(player));
            player.findOrThrow(QStringLiteral("sceneObjectID"));
            entry.sceneObjectID = SceneObjectID(readId(player));
            bp.connectedPlayers.push_back(entry);
        }
        reader.rise();
    }
    readOptional(reader, "playlistID", bp.playlistID, [&] { return MediaID(readId(reader)); });
    readOptional(reader, "restartMode", bp.restartMode, [&] { return reader.getInt(0); });
    readOptional(reader, "restartWithSeqToggled", bp.restartWithSeqToggled, [&] { return reader.getBool(false); });
    readOptional(reader, "restartedSeqId", bp.restartedSeqId, [&] { return SceneID(readId(reader)); });
    readOptional(reader, "filePath", bp.filePath, [&] { return reader.getString(); });
    if (reader.find(QStringLiteral("streamOrDeviceName")) || reader.find(QStringLiteral("senderName")))
        bp.streamOrDeviceName = reader.getString();
    if (reader.find(QStringLiteral("deviceName"))) {
        const QString text = reader.getString();
        const QRegularExpressionMatch usb = QRegularExpression(QStringLiteral("VID_\\w+&PID_\\w+")).match(text);
        if (usb.hasMatch())
            bp.deviceName = usb.captured(0);
        else
            qWarning().noquote() << "Impossible to retrieve usb camera uuid";
    }
    readOptional(reader, "loopMode", bp.loopMode, [&] { return reader.getInt(0); });
    readOptional(reader, "duration", bp.duration, [&] { return reader.getInt(1000); });
    if (reader.findAndDescend(QStringLiteral("beatDuration"))) {
        Beats beats{4, 1};
        if (reader.find(QStringLiteral("beatsNominator")))
            beats.numerator = reader.getInt(4);
        if (reader.find(QStringLiteral("beatsDenominator")))
            beats.denominator = reader.getInt(1);
        bp.beatDuration = beats;
        reader.rise();
    }
    readOptional(reader, "usesBeatDuration", bp.usesBeatDuration, [&] { return reader.getBool(false); });
    readOptional(reader, "playbackDirection", bp.playbackDirection, [&] { return reader.getInt(0); });
    readOptional(reader, "startPosition", bp.startPosition, [&] { return reader.getInt(0); });
    readOptional(reader, "endPosition", bp.endPosition, [&] { return reader.getInt(10000); });
    readOptional(reader, "playbackSpeed", bp.playbackSpeed, [&] { return reader.getDouble(1.0); });
    readOptional(reader, "volume", bp.volume, [&] { return reader.getDouble(0.0); });
    readOptional(reader, "hardwareAcceleration", bp.hardwareAcceleration, [&] { return reader.getBool(false); });
    readOptional(reader, "text", bp.text, [&] { return reader.getString(); });
    readOptional(reader, "fontFamily", bp.fontFamily, [&] { return reader.getString(); });
    readOptional(reader, "fontSize", bp.fontSize, [&] { return reader.getInt(0); });
    readOptional(reader, "horizontalAlignment", bp.horizontalAlignment, [&] { return reader.getInt(1); });
    readOptional(reader, "name", bp.name, [&] { return reader.getString(); });
    if (reader.find(QStringLiteral("resolution"))) {
        const XmlElement* e = reader.current();
        bp.resolution = QSize(e->attribute(QStringLiteral("width")).toInt(), e->attribute(QStringLiteral("height")).toInt());
    }
    readOptional(reader, "shaderID", bp.shaderID, [&] { return reader.getInt(0); });
    if (reader.findAndDescend(QStringLiteral("uniforms"))) {
        std::vector<UniformBlueprint> uniforms;
        while (reader.findNext(QStringLiteral("uniform"))) {
            const XmlElement* e = reader.current();
            uniforms.push_back(UniformBlueprint{e->attribute(QStringLiteral("name")), e->text});
        }
        bp.uniforms = std::move(uniforms);
        reader.rise();
    }
    if (reader.findAndDescend(QStringLiteral("playlistSources"))) {
        std::vector<SourceBlueprint> members;
        // Each member is read from its own element, so the nested reads never
        // move this cursor.
        std::vector<const XmlElement*> elements;
        while (reader.findNext(QStringLiteral("source")))
            elements.push_back(reader.current());
        for (const XmlElement* element : elements) {
            QXmlGet member(*element);
            members.push_back(readXml(member));
        }
        bp.playlistSources = std::move(members);
        reader.rise();
    }
    return bp;
}

namespace {
template<class T>
void take(std::optional<T>& to, const std::optional<T>& from)
{
    if (from)
        to = from;
}
} // namespace

void applyMediaBlueprint(SourceBlueprint& bp, const MediaBlueprint& m)
{
    take(bp.loopMode, m.loopMode);
    take(bp.duration, m.duration);
    take(bp.beatDuration, m.beatDuration);
    take(bp.usesBeatDuration, m.usesBeatDuration);
    take(bp.filePath, m.filePath);
    take(bp.playbackDirection, m.playbackDirection);
    take(bp.startPosition, m.startPosition);
    take(bp.endPosition, m.endPosition);
    take(bp.playbackSpeed, m.playbackSpeed);
    take(bp.volume, m.volume);
    take(bp.hardwareAcceleration, m.hardwareAcceleration);
    take(bp.text, m.text);
    take(bp.fontFamily, m.fontFamily);
    take(bp.fontSize, m.fontSize);
    take(bp.horizontalAlignment, m.horizontalAlignment);
    take(bp.resolution, m.resolution);
    take(bp.shaderID, m.shaderID);
    take(bp.streamOrDeviceName, m.streamOrDeviceName);
}

} // namespace OV2
