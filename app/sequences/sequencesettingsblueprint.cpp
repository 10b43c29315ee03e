/*
 * Reads and writes the settings of a sequence as XML, one nested record per element.
 * SequenceSettingsBlueprint drives both directions: it hands the cursor or the writer to the
 * transition's part, which hands it on to the shader. On a normal return each descent into an
 * element is matched by a rise, because the caller goes on searching from its own level. Two
 * transition layouts are read, but only the nested one is written.
 */
#include "app/sequences/sequencesettingsblueprint.h"

#include "app/Groups/postshaderblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <QSettings>
#include <QXmlStreamWriter>

namespace OV2 {

namespace {

// Parsed as signed 64-bit so that the range can be tested before narrowing: "4294967295" is kept,
// while "4294967296", "-1" and "12ms" all give 0. An unreadable duration therefore becomes 0, not
// the default of 200.
quint32 decimal(const QXmlGet& cursor)
{
    bool ok = false;
    const qlonglong v = cursor.getString().trimmed().toLongLong(&ok);
    return ok && v >= 0 && v <= 0xffffffffll ? quint32(v) : 0u;
}

} // namespace

std::shared_ptr<ShaderBlueprint> ShaderBlueprint::readXml(QXmlGet& cursor)
{
    if (!cursor.find(QStringLiteral("path")))
        return nullptr;
    auto b = std::make_shared<ShaderBlueprint>();
    b->path = cursor.getString();
    if (cursor.find(QStringLiteral("effectId")))
        b->effectId = decimal(cursor);
    if (cursor.findAndDescend(QStringLiteral("uniforms"))) {
        while (cursor.findNext(QStringLiteral("uniform"))) {
            const XmlElement* u = cursor.current();
            // A repeated name keeps the later value, since insert replaces the entry.
            b->uniforms.insert(u->attribute(QStringLiteral("name")), u->text);
        }
        cursor.rise();
    }
    return b;
}

// Opens no element of its own: the fields land in whatever element the caller has open. "uniforms"
// is written even when empty, and its entries come out in key order, because QMap is sorted.
void ShaderBlueprint::writeXml(QXmlStreamWriter& writer) const
{
    writer.writeTextElement(QStringLiteral("path"), path);
    writer.writeTextElement(QStringLiteral("effectId"), QString::number(effectId));
    writer.writeStartElement(QStringLiteral("uniforms"));
    for (auto it = uniforms.cbegin(); it != uniforms.cend(); ++it) {
        writer.writeStartElement(QStringLiteral("uniform"));
        writer.writeAttribute(QStringLiteral("name"), it.key());
        writer.writeCharacters(it.value());
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

std::shared_ptr<SequenceTransitionBlueprint> SequenceTransitionBlueprint::readXml(QXmlGet& cursor)
{
    auto t = std::make_shared<SequenceTransitionBlueprint>();
    if (cursor.findAndDescend(QStringLiteral("transition"))) {
        cursor.findOrThrow(QStringLiteral("duration"));
        t->duration = decimal(cursor);
        if (cursor.find(QStringLiteral("clipped")))
            t->clipped = cursor.getBool(false);
        t->shader = ShaderBlueprint::readXml(cursor);
        cursor.rise();
        return t;
    }
    // The older form.
    cursor.findOrThrow(QStringLiteral("transitionDuration"));
    t->duration = decimal(cursor);
    if (cursor.find(QStringLiteral("transitionPath"))) {
        // This form has only a path, so effectId stays 0 and uniforms stay empty.
        t->shader = std::make_shared<ShaderBlueprint>();
        t->shader->path = cursor.getString();
    }
    if (cursor.find(QStringLiteral("transitionClipped")))
        t->clipped = cursor.getBool(false);
    return t;
}

std::shared_ptr<SequenceSettingsBlueprint> SequenceSettingsBlueprint::readXml(QXmlGet& cursor)
{
    cursor.findOrThrow(QStringLiteral("sequenceSettings"));
    cursor.findAndDescend(QStringLiteral("sequenceSettings"));
    // Whatever throws below leaves the cursor inside; the whole record is
    // refused by the caller.
    auto b = std::make_shared<SequenceSettingsBlueprint>();
    b->transition = SequenceTransitionBlueprint::readXml(cursor);
    cursor.findOrThrow(QStringLiteral("postshaders"));
    cursor.findAndDescend(QStringLiteral("postshaders"));
    while (cursor.findNext(QStringLiteral("postshader"))) {
        auto p = std::make_shared<PostShaderBlueprint>();
        const XmlElement* e = cursor.current();
        // Children are scanned through the element itself, so the cursor stays put for the next
        // findNext. With several "path" children the last wins; with none the entry is still
        // added.
        for (const XmlElement& child : e->children)
            if (child.name == QLatin1String("path"))
                p->shaderPath = child.text;
        b->postshaders.push_back(std::move(p));
    }
    cursor.rise();
    if (cursor.find(QStringLiteral("audioFilePath")))
        b->audioFilePath = cursor.getString();
    if (cursor.find(QStringLiteral("shadersClipped")))
        b->shadersClipped = cursor.getBool(false);
    else
        b->shadersClipped = QSettings().value(QStringLiteral("ClipOutputEnabled"), false).toBool();
    cursor.rise();
    return b;
}

void SequenceSettingsBlueprint::writeXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("sequenceSettings"));
    writer.writeStartElement(QStringLiteral("transition"));
    // A null transition is written as the defaults, duration 200 and clipped false, and so reads
    // back as a transition object without a shader.
    const SequenceTransitionBlueprint none;
    const SequenceTransitionBlueprint& t = transition ? *transition : none;
    writer.writeTextElement(QStringLiteral("duration"), QString::number(t.duration));
    QXmlPut::putBool(writer, QStringLiteral("clipped"), t.clipped);
    if (t.shader)
        t.shader->writeXml(writer);
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("postshaders"));
    for (const auto& p : postshaders) {
        writer.writeStartElement(QStringLiteral("postshader"));
        // A null entry is written with an empty path, so the count and order of the post-shaders
        // survive.
        writer.writeTextElement(QStringLiteral("path"), p ? p->shaderPath : QString());
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeTextElement(QStringLiteral("audioFilePath"), audioFilePath);
    QXmlPut::putBool(writer, QStringLiteral("shadersClipped"), shadersClipped);
    writer.writeEndElement();
}

} // namespace OV2
