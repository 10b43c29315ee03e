/*
 * Copies the stored record of a group object and moves it to and from a groupObject XML element.
 * readXml and writeXml are two halves of one format, so an element name changed in one has to
 * change in the other. The postshaders list is what makes a record a player's: it forces the type
 * when read, and the media identifier is read and written only along with it.
 */
#include "src/geometry/maps/groupobjectblueprint.h"

namespace OV2 {

GroupObjectBlueprint::~GroupObjectBlueprint() = default;

std::unique_ptr<GroupObjectBlueprint> GroupObjectBlueprint::clone() const
{
    // Builds the base class whatever the real type of the object is, so a derived record has to
    // override this or its own fields are lost in the copy.
    return std::make_unique<GroupObjectBlueprint>(*this);
}

} // namespace OV2

#include "src/geometry/maps/postshaderblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

namespace {
// Identifiers are unsigned; text that is not a number, or a negative one,
// reads as 0.
quint32 readId(QXmlGet& xml)
{
    const int value = xml.getInt(0);
    return value > 0 ? quint32(value) : 0u;
}
} // namespace

std::unique_ptr<GroupObjectBlueprint> GroupObjectBlueprint::readXml(QXmlGet& xml)
{
    auto record = std::make_unique<GroupObjectBlueprint>();
    if (xml.find(QStringLiteral("type")))
        record->type = xml.getInt(0);
    xml.findOrThrow(QStringLiteral("visible"));
    record->visible = xml.getBool(false);
    xml.findOrThrow(QStringLiteral("sceneObjectID"));
    record->sceneObjectID = SceneObjectID(readId(xml));
    xml.findOrThrow(QStringLiteral("mappingGeoObjectID"));
    record->mappingGeoObjectID = MappingGeoObjectID(readId(xml));
    record->sceneID = SceneID(xml.find(QStringLiteral("sceneID")) ? readId(xml) : 0u);
    record->renderGroupID = RenderGroupID(xml.find(QStringLiteral("renderGroupID")) ? readId(xml) : 0u);
    record->groupID = xml.find(QStringLiteral("groupID")) ? readId(xml) : 0u;
    if (xml.findAndDescend(QStringLiteral("postshaders"))) {
        record->type = 1;
        // An empty element still yields a list, only an empty one, and writeXml turns it back into
        // an empty element. A record without the element keeps no list at all.
        std::vector<std::shared_ptr<PostShaderBlueprint>> shaders;
        while (xml.findNext(QStringLiteral("postshader"))) {
            auto shader = std::make_shared<PostShaderBlueprint>();
            // The element's children are read from a cursor of its own, so
            // the walk over the list stays where it is.
            QXmlGet inside(*xml.current());
            PostShaderBlueprint::readXml(inside, *shader);
            shaders.push_back(std::move(shader));
        }
        // The media identifier is a sibling of the list, not a child, so the cursor has to climb
        // out before it is looked up.
        xml.rise();
        record->postShaders = std::move(shaders);
        record->mediaID = MediaID(xml.find(QStringLiteral("mediaID")) ? readId(xml) : 0u);
    } else if (record->type != 0 && record->type != 1) {
        // A kind this version does not know is shown as a shape.
        record->type = 0;
    }
    return record;
}

void GroupObjectBlueprint::writeXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("groupObject"));
    QXmlPut::putInt(writer, QStringLiteral("type"), type);
    QXmlPut::putBool(writer, QStringLiteral("visible"), visible);
    QXmlPut::putInt(writer, QStringLiteral("sceneObjectID"), int(sceneObjectID.value()));
    QXmlPut::putInt(writer, QStringLiteral("mappingGeoObjectID"), int(mappingGeoObjectID.value()));
    QXmlPut::putInt(writer, QStringLiteral("sceneID"), int(sceneID.value()));
    QXmlPut::putInt(writer, QStringLiteral("renderGroupID"), int(renderGroupID.value()));
    QXmlPut::putInt(writer, QStringLiteral("groupID"), int(groupID));
    // The presence of the list decides here, not the type. Null entries are skipped, and a missing
    // media identifier is written as 0.
    if (postShaders) {
        writer.writeStartElement(QStringLiteral("postshaders"));
        for (const std::shared_ptr<PostShaderBlueprint>& shader : *postShaders)
            if (shader)
                shader->writeXml(writer);
        writer.writeEndElement();
        QXmlPut::putInt(writer, QStringLiteral("mediaID"), int(mediaID ? mediaID->value() : 0u));
    }
    writer.writeEndElement();
}

} // namespace OV2
