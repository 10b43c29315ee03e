#include "src/geometry/maps/postshaderblueprint.h"

#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

void PostShaderBlueprint::writeXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("postshader"));
    QXmlPut::putBool(writer, QStringLiteral("enabled"), enabled);
    QXmlPut::putInt(writer, QStringLiteral("id"), id);
    QXmlPut::putString(writer, QStringLiteral("path"), shaderPath);
    writer.writeStartElement(QStringLiteral("uniforms"));
    writer.writeEndElement();
    writer.writeEndElement();
}

void PostShaderBlueprint::readXml(QXmlGet& xml, PostShaderBlueprint& blueprint)
{
    if (xml.find(QStringLiteral("enabled")))
        blueprint.enabled = xml.getBool(true);
    if (xml.find(QStringLiteral("id")))
        blueprint.id = xml.getInt(0);
    xml.findOrThrow(QStringLiteral("path"));
    blueprint.shaderPath = xml.getString();
    // The uniforms' own settings are read by the shader list when it loads
    // the shader; the element must be there.
    xml.findOrThrow(QStringLiteral("uniforms"));
}

} // namespace OV2
