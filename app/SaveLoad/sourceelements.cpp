#include "app/SaveLoad/sourceelements.h"

#include "app/SaveLoad/assetmanager.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

namespace {

template<class T, class Put>
void putOptional(const std::optional<T>& field, Put put)
{
    if (field)
        put(*field);
}

} // namespace

std::vector<SourceBlueprint> readSources(QXmlGet& reader)
{
    reader.findOrThrow(QStringLiteral("sources"));
    std::vector<SourceBlueprint> out;
    QXmlGet sources(*reader.current());
    while (sources.findNext(QStringLiteral("source"))) {
        QXmlGet one(*sources.current());
        out.push_back(SourceBlueprint::readXml(one));
    }
    return out;
}

void writeSource(QXmlPut& put, const SourceBlueprint& s)
{
    put.descend(QStringLiteral("source"));
    // Identifiers are unsigned: past INT_MAX they must not turn negative.
    put.putString(QStringLiteral("mediaID"), QString::number(s.mediaID.value()));
    put.putInt(QStringLiteral("type"), s.type);
    if (!s.connectedPlayers.empty()) {
        put.descend(QStringLiteral("connectedPlayers"));
        for (const ConnectedPlayer& p : s.connectedPlayers) {
            put.descend(QStringLiteral("connectedPlayer"));
            put.putString(QStringLiteral("sceneID"), QString::number(p.sceneID.value()));
            put.putString(QStringLiteral("renderGroupID"), QString::number(p.renderGroupID.value()));
            put.putString(QStringLiteral("sceneObjectID"), QString::number(p.sceneObjectID.value()));
            put.rise();
        }
        put.rise();
    }
    const auto id = [](quint32 v) { return QString::number(v); };
    putOptional(s.playlistID, [&](MediaID v) { put.putString(QStringLiteral("playlistID"), id(v.value())); });
    putOptional(s.restartMode, [&](int v) { put.putInt(QStringLiteral("restartMode"), v); });
    putOptional(s.restartWithSeqToggled, [&](bool v) { put.putBool(QStringLiteral("restartWithSeqToggled"), v); });
    putOptional(s.restartedSeqId, [&](SceneID v) { put.putString(QStringLiteral("restartedSeqId"), id(v.value())); });
    putOptional(s.filePath, [&](const QString& v) { put.putString(QStringLiteral("filePath"), AssetManager::pathToSave(v)); });
    putOptional(s.streamOrDeviceName, [&](const QString& v) { put.putString(QStringLiteral("streamOrDeviceName"), v); });
    putOptional(s.deviceName, [&](const QString& v) { put.putString(QStringLiteral("deviceName"), v); });
    putOptional(s.loopMode, [&](int v) { put.putInt(QStringLiteral("loopMode"), v); });
    putOptional(s.duration, [&](int v) { put.putInt(QStringLiteral("duration"), v); });
    putOptional(s.beatDuration, [&](const Beats& v) {
        put.descend(QStringLiteral("beatDuration"));
        put.putInt(QStringLiteral("beatsNominator"), v.numerator);
        put.putInt(QStringLiteral("beatsDenominator"), v.denominator);
        put.rise();
    });
    putOptional(s.usesBeatDuration, [&](bool v) { put.putBool(QStringLiteral("usesBeatDuration"), v); });
    putOptional(s.playbackDirection, [&](int v) { put.putInt(QStringLiteral("playbackDirection"), v); });
    putOptional(s.startPosition, [&](int v) { put.putInt(QStringLiteral("startPosition"), v); });
    putOptional(s.endPosition, [&](int v) { put.putInt(QStringLiteral("endPosition"), v); });
    putOptional(s.playbackSpeed, [&](double v) { put.putDouble(QStringLiteral("playbackSpeed"), v); });
    putOptional(s.volume, [&](double v) { put.putDouble(QStringLiteral("volume"), v); });
    putOptional(s.hardwareAcceleration, [&](bool v) { put.putBool(QStringLiteral("hardwareAcceleration"), v); });
    putOptional(s.text, [&](const QString& v) { put.putString(QStringLiteral("text"), v); });
    putOptional(s.fontFamily, [&](const QString& v) { put.putString(QStringLiteral("fontFamily"), v); });
    putOptional(s.fontSize, [&](int v) { put.putInt(QStringLiteral("fontSize"), v); });
    putOptional(s.horizontalAlignment, [&](int v) { put.putInt(QStringLiteral("horizontalAlignment"), v); });
    putOptional(s.name, [&](const QString& v) { put.putString(QStringLiteral("name"), v); });
    putOptional(s.resolution, [&](const QSize& v) {
        QXmlStreamWriter& w = put.writer();
        w.writeEmptyElement(QStringLiteral("resolution"));
        w.writeAttribute(QStringLiteral("width"), QString::number(v.width()));
        w.writeAttribute(QStringLiteral("height"), QString::number(v.height()));
    });
    putOptional(s.shaderID, [&](int v) { put.putInt(QStringLiteral("shaderID"), v); });
    putOptional(s.uniforms, [&](const std::vector<UniformBlueprint>& uniforms) {
        put.descend(QStringLiteral("uniforms"));
        QXmlStreamWriter& w = put.writer();
        for (const UniformBlueprint& u : uniforms) {
            w.writeStartElement(QStringLiteral("uniform"));
            w.writeAttribute(QStringLiteral("name"), u.name);
            w.writeCharacters(u.value);
            w.writeEndElement();
        }
        put.rise();
    });
    putOptional(s.playlistSources, [&](const std::vector<SourceBlueprint>& members) {
        put.descend(QStringLiteral("playlistSources"));
        for (const SourceBlueprint& member : members)
            writeSource(put, member);
        put.rise();
    });
    put.rise();
}

void writeSources(QXmlPut& put, const std::vector<SourceBlueprint>& sources)
{
    put.descend(QStringLiteral("sources"));
    for (const SourceBlueprint& s : sources)
        writeSource(put, s);
    put.rise();
}

} // namespace OV2
