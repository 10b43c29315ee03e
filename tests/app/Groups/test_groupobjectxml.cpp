// The "groupObject" element of a project file: required and optional
// children, a player's post shaders and media, and text that is no number.

#include "src/geometry/maps/groupobjectblueprint.h"
#include "src/geometry/maps/postshaderblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace OV2;

namespace {

// Wraps the given children in a "groupObject" element, parses the text into a tree and hands a
// cursor on its root to readXml(), so a test supplies only the children it cares about. Exceptions
// from readXml() pass through to the caller, which the missing-child checks depend on. A parse
// failure is only recorded, as ASSERT_TRUE can't be used in a function that returns a value.
std::unique_ptr<GroupObjectBlueprint> read(const QString& children)
{
    XmlElement root;
    const QByteArray document = ("<groupObject>" + children + "</groupObject>").toUtf8();
    EXPECT_TRUE(XmlElement::parse(document, root));
    QXmlGet cursor(root);
    return GroupObjectBlueprint::readXml(cursor);
}

// These are the three children whose absence makes readXml() throw. Everything else is left out,
// so each test adds its own optional ones.
const QString kRequired = QStringLiteral("<visible>yes</visible><sceneObjectID>4</sceneObjectID>"
                                         "<mappingGeoObjectID>9</mappingGeoObjectID>");

} // namespace

TEST(GroupObjectXml, RequiredChildrenAndDefaults)
{
    const auto record = read(QStringLiteral("<type>0</type>") + kRequired + QStringLiteral("<groupID>3</groupID>"));
    EXPECT_EQ(record->type, 0);
    EXPECT_TRUE(record->visible);
    EXPECT_EQ(record->sceneObjectID.value(), 4u);
    EXPECT_EQ(record->mappingGeoObjectID.value(), 9u);
    EXPECT_EQ(record->sceneID.value(), 0u) << "missing sceneID";
    EXPECT_EQ(record->renderGroupID.value(), 0u);
    EXPECT_EQ(record->groupID, 3u);
    EXPECT_FALSE(record->mediaID.has_value());
    EXPECT_FALSE(record->postShaders.has_value());

    for (const char* missing : {"visible", "sceneObjectID", "mappingGeoObjectID"}) {
        // Each turn starts from the full text again, so exactly one required child is missing at a
        // time.
        QString children = kRequired;
        const QString tag = QLatin1String(missing);
        const int start = children.indexOf("<" + tag + ">");
        // The 3 covers "</" and ">", which puts end just past the closing tag. For "visible",
        // start is 0 and the closing tag begins at 12, so end is 12 + 7 + 3 = 22, the length of
        // the whole child.
        const int end = children.indexOf("</" + tag + ">") + tag.size() + 3;
        children.remove(start, end - start);
        EXPECT_THROW(read(children), std::runtime_error) << missing;
    }
}

TEST(GroupObjectXml, PostShadersMakeAPlayerWithItsMedia)
{
    // The text says type 0, but the presence of "postshaders" decides and the record comes out as
    // type 1. The second shader has no "enabled" or "id", and is still read and kept in document
    // order.
    const auto player = read(QStringLiteral("<type>0</type>") + kRequired
                             + QStringLiteral("<postshaders><postshader><enabled>no</enabled><id>5</id>"
                                              "<path>/a.fs</path><uniforms/></postshader>"
                                              "<postshader><path>/b.fs</path><uniforms/></postshader>"
                                              "</postshaders><mediaID>12</mediaID>"));
    EXPECT_EQ(player->type, 1);
    ASSERT_TRUE(player->mediaID.has_value());
    EXPECT_EQ(player->mediaID->value(), 12u);
    ASSERT_TRUE(player->postShaders.has_value());
    ASSERT_EQ(player->postShaders->size(), 2u);
    EXPECT_EQ(player->postShaders->at(0)->shaderPath, QStringLiteral("/a.fs"));
    EXPECT_FALSE(player->postShaders->at(0)->enabled);
    EXPECT_EQ(player->postShaders->at(0)->id, 5);
    EXPECT_EQ(player->postShaders->at(1)->shaderPath, QStringLiteral("/b.fs"));

    // Without "postshaders" there is no media, whatever "type" says.
    const auto notPlayer = read(QStringLiteral("<type>1</type>") + kRequired + QStringLiteral("<mediaID>12</mediaID>"));
    // The media ID is in the text but is dropped, so a record that needs media must also have the
    // "postshaders" element.
    EXPECT_FALSE(notPlayer->mediaID.has_value());
}

TEST(GroupObjectXml, TextThatIsNoNumberOrAnUnknownKindIsRefused)
{
    // Required children that are present but unreadable don't throw, unlike missing ones; they
    // fall back to 0 or false. An unknown type 7 becomes 0, -3 doesn't wrap round to a large
    // unsigned number, and 2.5 isn't cut to 2.
    const auto record = read(QStringLiteral("<type>7</type><visible>maybe</visible><sceneObjectID>x</sceneObjectID>"
                                            "<mappingGeoObjectID>-3</mappingGeoObjectID><sceneID>2.5</sceneID>"));
    EXPECT_EQ(record->type, 0);
    EXPECT_FALSE(record->visible);
    EXPECT_EQ(record->sceneObjectID.value(), 0u);
    EXPECT_EQ(record->mappingGeoObjectID.value(), 0u) << "negative";
    EXPECT_EQ(record->sceneID.value(), 0u);
}

TEST(GroupObjectXml, WritingThenReadingGivesTheSameRecord)
{
    GroupObjectBlueprint record;
    // A player is the fullest case: the reader takes mediaID only along with "postshaders", so
    // both are set below.
    record.type = 1;
    record.visible = false;
    // The six IDs are all different and none is 0, so a swapped or lost child shows up in the
    // comparison.
    record.sceneID = SceneID(2);
    record.sceneObjectID = SceneObjectID(8);
    record.renderGroupID = RenderGroupID(3);
    record.groupID = 4;
    record.mappingGeoObjectID = MappingGeoObjectID(6);
    record.mediaID = MediaID(5);
    auto shader = std::make_shared<PostShaderBlueprint>();
    shader->shaderPath = QStringLiteral("/c.fs");
    record.postShaders = std::vector<std::shared_ptr<PostShaderBlueprint>>{shader};
    QByteArray text;
    {
        // The writer is gone before the text is parsed, so nothing still holds the buffer.
        QXmlStreamWriter writer(&text);
        record.writeXml(writer);
    }
    XmlElement root;
    // No wrapper is added here, unlike in read(): writeXml() has to produce the root element
    // itself.
    ASSERT_TRUE(XmlElement::parse(text, root));
    QXmlGet cursor(root);
    const auto back = GroupObjectBlueprint::readXml(cursor);
    EXPECT_EQ(back->type, 1);
    EXPECT_FALSE(back->visible);
    EXPECT_EQ(back->sceneID, record.sceneID);
    EXPECT_EQ(back->sceneObjectID, record.sceneObjectID);
    EXPECT_EQ(back->renderGroupID, record.renderGroupID);
    EXPECT_EQ(back->groupID, 4u);
    EXPECT_EQ(back->mappingGeoObjectID, record.mappingGeoObjectID);
    ASSERT_TRUE(back->mediaID.has_value());
    EXPECT_EQ(*back->mediaID, MediaID(5));
    ASSERT_EQ(back->postShaders->size(), 1u);
    EXPECT_EQ(back->postShaders->at(0)->shaderPath, QStringLiteral("/c.fs"));
}
