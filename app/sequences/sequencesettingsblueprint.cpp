#include "app/sequences/sequencesettingsblueprint.h"

#include "app/Groups/postshaderblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <QSettings>
#include <QXmlStreamWriter>

namespace OV2 {

namespace {

quint32 decimal(const QXmlGet& cursor)
{
    bool ok = false;
    const qlonglong v = cursor.getString().trimmed().toLongLong(&ok);
    return ok && v >= 0 && v <= 0xffffffffll ? quint32(v) : 0u;
}

} // namespace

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
        cursor.descend();
        PostShaderBlueprint::readXml(cursor, *p);
        cursor.rise();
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
    const SequenceTransitionBlueprint none;
    const SequenceTransitionBlueprint& t = transition ? *transition : none;
    writer.writeTextElement(QStringLiteral("duration"), QString::number(t.duration));
    QXmlPut::putBool(writer, QStringLiteral("clipped"), t.clipped);
    if (t.shader)
        t.shader->writeXml(writer);
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("postshaders"));
    for (const auto& p : postshaders)
        if (p)
            p->writeXml(writer);
    writer.writeEndElement();
    writer.writeTextElement(QStringLiteral("audioFilePath"), audioFilePath);
    QXmlPut::putBool(writer, QStringLiteral("shadersClipped"), shadersClipped);
    writer.writeEndElement();
}

} // namespace OV2
