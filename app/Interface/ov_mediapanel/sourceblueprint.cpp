/*
 * Moves the settings of a source between XML and a SourceBlueprint, copies such a blueprint, and
 * overlays a media's values on it. The XML tag names are repeated as literals in the reading and
 * the writing half, so both must change together. Most settings are optionals: a missing element
 * leaves the field unset and an unset field writes no element, which keeps "not given" apart from
 * any real value. A playlist holds its members as blueprints of the same type, so reading, writing
 * and deep copying call themselves for them.
 */
#include "app/Interface/ov_mediapanel/sourceblueprint.h"

#include "app/usbwatcher.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QXmlStreamWriter>

#include <stdexcept>

namespace OV2 {

namespace {
// The read callback runs only once find has put the cursor on the element, since it reads whatever
// the cursor stands on. A default inside a callback, such as 1000 for duration, therefore never
// stands in for a missing element: the field then stays unset.
template<class T, class Read>
void readOptional(QXmlGet& reader, const char* tag, std::optional<T>& field, Read read)
{
    if (reader.find(QString::fromLatin1(tag)))
        field = read();
}

// Ids are parsed as unsigned text, so 3000000000 comes back whole although it exceeds the largest
// int. Text that is no number gives 0, as toUInt does on failure.
quint32 readId(QXmlGet& reader)
{
    return quint32(reader.getString().toUInt());
}
} // namespace

// Only mediaID and type are demanded of the source itself; the other elements may be missing. The
// optional groups are entered with findAndDescend, which moves down only when the element is
// there, so each rise belongs inside its if. An unpaired one would leave the later look-ups at the
// wrong level.
SourceBlueprint SourceBlueprint::readXml(QXmlGet& reader)
{
    SourceBlueprint bp;
    reader.findNextOrThrow(QStringLiteral("mediaID"));
    bp.mediaID = MediaID(readId(reader));
    reader.findNextOrThrow(QStringLiteral("type"));
    bp.type = reader.getInt(8);

    if (reader.findAndDescend(QStringLiteral("connectedPlayers"))) {
        while (reader.findNext(QStringLiteral("connectedPlayer"))) {
            // Each player is read through a cursor of its own, so the outer one stays on this
            // element and the loop can go on to the next. The three ids are asked for in the order
            // writeSourceBlueprint puts them.
            QXmlGet player(*reader.current());
            ConnectedPlayer entry;
            player.findNextOrThrow(QStringLiteral("sceneID"));
            entry.sceneID = SceneID(readId(player));
            player.findNextOrThrow(QStringLiteral("renderGroupID"));
            entry.renderGroupID = RenderGroupID(readId(player));
            player.findNextOrThrow(QStringLiteral("sceneObjectID"));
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
    // Two tags feed one field. The second is looked for only if the first is missing, so
    // streamOrDeviceName wins when both exist. Writing uses streamOrDeviceName alone.
    if (reader.find(QStringLiteral("streamOrDeviceName")) || reader.find(QStringLiteral("senderName")))
        bp.streamOrDeviceName = reader.getString();
    // Read after the two tags above, so a deviceName element replaces what they gave.
    if (reader.find(QStringLiteral("deviceName"))) {
        const QString text = reader.getString();
        bp.streamOrDeviceName = usbDeviceUuid(text, text);
    }
    readOptional(reader, "loopMode", bp.loopMode, [&] { return reader.getInt(0); });
    readOptional(reader, "duration", bp.duration, [&] { return reader.getInt(1000); });
    if (reader.findAndDescend(QStringLiteral("beatDuration"))) {
        // The parts are optional one by one: an element holding only a denominator of 2 gives 4/2,
        // and an empty one gives 4/1.
        Beats beats{4, 1};
        if (reader.find(QStringLiteral("beatsNominator")))
            beats.numerator = reader.getInt(4);
        if (reader.find(QStringLiteral("beatsDenominator")))
            beats.denominator = reader.getInt(1);
        bp.beatDuration = beats;
        reader.rise();
    }
    readOptional(reader, "usesBeatDuration", bp.usesBeatDuration, [&] { return reader.getBool(false); });
    // The video engine knows three states; anything else plays forward.
    readOptional(reader, "playbackDirection", bp.playbackDirection, [&] {
        const int direction = reader.getInt(2);
        // A stored 7 or -1 becomes 2, while 0, 1 and 2 pass unchanged.
        return direction >= 0 && direction <= 2 ? direction : 2;
    });
    readOptional(reader, "startPosition", bp.startPosition, [&] { return reader.getInt(0); });
    readOptional(reader, "endPosition", bp.endPosition, [&] { return reader.getInt(10000); });
    readOptional(reader, "playbackSpeed", bp.playbackSpeed, [&] { return reader.getDouble(1.0); });
    readOptional(reader, "volume", bp.volume, [&] { return reader.getDouble(1.0); });
    readOptional(reader, "hardwareAcceleration", bp.hardwareAcceleration, [&] { return reader.getBool(false); });
    readOptional(reader, "text", bp.text, [&] { return reader.getString(); });
    readOptional(reader, "fontFamily", bp.fontFamily, [&] { return reader.getString(); });
    readOptional(reader, "fontSize", bp.fontSize, [&] { return reader.getInt(0); });
    readOptional(reader, "horizontalAlignment", bp.horizontalAlignment, [&] { return reader.getInt(1); });
    readOptional(reader, "name", bp.name, [&] { return reader.getString(); });
    if (reader.find(QStringLiteral("resolution"))) {
        // A size with one side missing is no size: the media keeps its own.
        const XmlElement* e = reader.current();
        if (e->hasAttribute(QStringLiteral("width")) && e->hasAttribute(QStringLiteral("height")))
            bp.resolution = QSize(e->attribute(QStringLiteral("width")).toInt(),
                                  e->attribute(QStringLiteral("height")).toInt());
        else
            qWarning().noquote() << "A source's resolution lacks its width or height: it is ignored";
    }
    readOptional(reader, "shaderID", bp.shaderID, [&] { return reader.getInt(0); });
    if (reader.findAndDescend(QStringLiteral("uniforms"))) {
        std::vector<UniformBlueprint> uniforms;
        while (reader.findNext(QStringLiteral("uniform"))) {
            reader.descend();
            // An input of a type without value is reported and left out.
            if (UniformBlueprint u = ShaderUniformClientWrapper::readBlueprint(reader))
                uniforms.push_back(std::move(u));
            // Pairs with the descend above and stands outside the if, so an input left out also
            // brings the cursor back up for the next findNext.
            reader.rise();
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
            // A playlist plays media, not playlists: a nested one (and so
            // a file nesting them without end) is refused.
            if (member.find(QStringLiteral("playlistSources"))) {
                // Only the nested playlist is dropped, with a warning; its siblings are still
                // read.
                qWarning().noquote() << "A playlist inside a playlist is left out";
                continue;
            }
            // readXml begins by searching onwards for mediaID, so the cursor goes back to the top
            // after the look for playlistSources.
            member.riseToTop();
            members.push_back(readXml(member));
        }
        // Set even when no member was kept, so an empty playlist differs from a source that has no
        // playlistSources element.
        bp.playlistSources = std::move(members);
        reader.rise();
    }
    return bp;
}

// A plain copy shares its uniforms with the original through their shared pointers, and a change
// made through one would show in the other. Here each non-null uniform gets a new object, and null
// entries stay null.
SourceBlueprint SourceBlueprint::deepCopy() const
{
    SourceBlueprint copy = *this;
    if (copy.uniforms)
        for (UniformBlueprint& u : *copy.uniforms)
            if (u)
                u = std::make_shared<ShaderUniformBlueprint>(*u);
    // The members were copied with the vector but still share their uniforms, so each is replaced
    // by its own deep copy.
    if (copy.playlistSources)
        for (SourceBlueprint& member : *copy.playlistSources)
            member = member.deepCopy();
    return copy;
}

namespace {
template<class T, class Put>
void putOptional(const std::optional<T>& field, Put put)
{
    if (field)
        put(*field);
}

// Gives the decimal text that readId parses back: 3000000000 stays as it is, where a 32-bit int
// would show -1294967296.
QString idText(quint32 id)
{
    // Identifiers are unsigned: past INT_MAX they must not turn negative.
    return QString::number(id);
}
} // namespace

// Writes one source element, with the members of a playlist nested inside it. Each descend needs
// its rise before the next sibling is put, or that sibling would land one level too deep.
// pathToSave turns a file path into the form to store and is handed on to the members; it may be
// empty.
void writeSourceBlueprint(QXmlPut& put, const SourceBlueprint& s, const std::function<QString(const QString&)>& pathToSave)
{
    put.descend(QStringLiteral("source"));
    put.putString(QStringLiteral("mediaID"), idText(s.mediaID.value()));
    put.putInt(QStringLiteral("type"), s.type);
    put.descend(QStringLiteral("connectedPlayers"));
    for (const ConnectedPlayer& p : s.connectedPlayers) {
        put.descend(QStringLiteral("connectedPlayer"));
        put.putString(QStringLiteral("sceneID"), idText(p.sceneID.value()));
        put.putString(QStringLiteral("renderGroupID"), idText(p.renderGroupID.value()));
        put.putString(QStringLiteral("sceneObjectID"), idText(p.sceneObjectID.value()));
        put.rise();
    }
    put.rise();
    putOptional(s.playlistID, [&](MediaID v) { put.putString(QStringLiteral("playlistID"), idText(v.value())); });
    putOptional(s.restartMode, [&](int v) { put.putInt(QStringLiteral("restartMode"), v); });
    putOptional(s.restartWithSeqToggled, [&](bool v) { put.putBool(QStringLiteral("restartWithSeqToggled"), v); });
    putOptional(s.restartedSeqId,
                [&](SceneID v) { put.putString(QStringLiteral("restartedSeqId"), idText(v.value())); });
    putOptional(s.filePath, [&](const QString& v) {
        // An empty std::function tests false, and the path is then written unchanged.
        put.putString(QStringLiteral("filePath"), pathToSave ? pathToSave(v) : v);
    });
    putOptional(s.streamOrDeviceName,
                [&](const QString& v) { put.putString(QStringLiteral("streamOrDeviceName"), v); });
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
    putOptional(s.shaderID, [&](int v) { put.putInt(QStringLiteral("shaderID"), v); });
    // An empty list writes no element, so it reads back as unset, unlike an empty playlistSources,
    // which is written and stays set.
    if (s.uniforms && !s.uniforms->empty()) {
        put.descend(QStringLiteral("uniforms"));
        for (const UniformBlueprint& u : *s.uniforms)
            if (u)
                ShaderUniformClientWrapper::writeBlueprint(*u, put.writer());
        put.rise();
    }
    putOptional(s.name, [&](const QString& v) { put.putString(QStringLiteral("name"), v); });
    putOptional(s.playlistSources, [&](const std::vector<SourceBlueprint>& members) {
        put.descend(QStringLiteral("playlistSources"));
        for (const SourceBlueprint& member : members)
            writeSourceBlueprint(put, member, pathToSave);
        put.rise();
    });
    putOptional(s.resolution, [&](const QSize& v) {
        // The size lives in attributes, which is where readXml looks, so it goes through the
        // underlying stream writer. The attributes must directly follow writeEmptyElement, and
        // such an element needs no rise.
        QXmlStreamWriter& w = put.writer();
        w.writeEmptyElement(QStringLiteral("resolution"));
        w.writeAttribute(QStringLiteral("width"), QString::number(v.width()));
        w.writeAttribute(QStringLiteral("height"), QString::number(v.height()));
    });
    put.rise();
}

namespace {
// Tests whether a value is given, not what it is: a given volume of 0.0 replaces 0.5, while an
// unset one leaves 0.5 in place. Nothing can be cleared this way.
template<class T>
void take(std::optional<T>& to, const std::optional<T>& from)
{
    if (from)
        to = from;
}
} // namespace

// Changes bp in place, with the media's given values winning. The ids, type, connected players,
// restart settings, name, uniforms and playlist members stay the source's own. A setting added to
// both blueprints needs its line here, or the source's old value remains.
void applyMediaBlueprint(SourceBlueprint& bp, const MediaBlueprint& m)
{
    take(bp.loopMode, m.loopMode);
    // The time, the beats and the choice between them are taken separately: a media giving only a
    // duration leaves usesBeatDuration as it was.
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
