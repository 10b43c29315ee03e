#include "src/geometry/maps/postshaderblueprint.h"

#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

void ShaderBlueprint::writeXml(QXmlStreamWriter& writer) const
{
    QXmlPut::putInt(writer, QStringLiteral("id"), id);
    QXmlPut::putString(writer, QStringLiteral("path"), path);
    writer.writeStartElement(QStringLiteral("uniforms"));
    for (const SharedShaderUniformBlueprint& u : uniforms)
        if (u)
            ShaderUniformClientWrapper::writeBlueprint(*u, writer);
    writer.writeEndElement();
}

std::shared_ptr<ShaderBlueprint> ShaderBlueprint::readXml(QXmlGet& cursor)
{
    if (!cursor.find(QStringLiteral("path")))
        return nullptr;
    auto b = std::make_shared<ShaderBlueprint>();
    readXmlFields(cursor, *b);
    return b;
}

void ShaderBlueprint::readXmlFields(QXmlGet& cursor, ShaderBlueprint& blueprint)
{
    // Older files name the identifier "effectId".
    // Letters after the digits make the whole text unreadable: 0.
    if (cursor.find(QStringLiteral("id")) || cursor.find(QStringLiteral("effectId")))
        blueprint.id = cursor.getInt(0);
    cursor.findOrThrow(QStringLiteral("path"));
    blueprint.path = cursor.getString();
    if (!cursor.findAndDescend(QStringLiteral("uniforms")))
        cursor.findOrThrow(QStringLiteral("uniforms"));
    while (cursor.findNext(QStringLiteral("uniform"))) {
        cursor.descend();
        // An input of a type that has no value is reported and left out.
        if (SharedShaderUniformBlueprint u = ShaderUniformClientWrapper::readBlueprint(cursor))
            blueprint.uniforms.push_back(std::move(u));
        cursor.rise();
    }
    cursor.rise();
}

void PostShaderBlueprint::writeXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("postshader"));
    QXmlPut::putBool(writer, QStringLiteral("enabled"), enabled);
    (shader ? *shader : ShaderBlueprint()).writeXml(writer);
    writer.writeEndElement();
}

void PostShaderBlueprint::readXml(QXmlGet& xml, PostShaderBlueprint& blueprint)
{
    blueprint.enabled = xml.find(QStringLiteral("enabled")) ? xml.getBool(false) : true;
    blueprint.shader = std::make_shared<ShaderBlueprint>();
    ShaderBlueprint::readXmlFields(xml, *blueprint.shader);
}

} // namespace OV2
