// The stored form of a shader and of a post shader: written and read back
// whole and in order, read whatever the children's order, with the older
// "effectId", the switch's words and the errors of missing elements.

#include "src/geometry/maps/postshaderblueprint.h"
#include "src/ressource/qxmlputget.h"
#include "support/floatuniformblueprint.h"

#include <gtest/gtest.h>

#include <QXmlStreamWriter>

#include <stdexcept>

namespace test_postshaderblueprint {

using namespace OV2;

namespace {

// Parses the fragment inside a postshader element and reads it. Whatever readXml throws passes on
// to the caller, which the missing-element checks below depend on. The parse check is an EXPECT
// because a fatal ASSERT can't be used in a function that returns a value.
PostShaderBlueprint readPostshader(const QString& inside)
{
    XmlElement root;
    const QByteArray xml = (QStringLiteral("<postshader>") + inside + QStringLiteral("</postshader>")).toUtf8();
    EXPECT_TRUE(XmlElement::parse(xml, root));
    QXmlGet cursor(root);
    PostShaderBlueprint b;
    PostShaderBlueprint::readXml(cursor, b);
    return b;
}

// Animated at 1.5 Hz.
SharedShaderUniformBlueprint uniform(const char* name, float value)
{
    SharedShaderUniformBlueprint u = test::floatUniformBlueprint(name, value);
    u->animableParameters.animType = 2;
    u->animableParameters.frequency = 1.5f;
    return u;
}

} // namespace

TEST(PostShaderBlueprintXml, RoundTripKeepsEverythingInOrder)
{
    PostShaderBlueprint b;
    // A missing enabled element reads as true, so only false shows that the stored switch was
    // really read back.
    b.enabled = false;
    b.shader->id = 17;
    // The ampersand must be escaped when written; put in raw, it would make the parse below fail.
    b.shader->path = QStringLiteral("/shaders/Blur & Glow.fs");
    b.shader->uniforms = {uniform("radius", 0.25f), uniform("amount", 0.75f)};
    QByteArray xml;
    {
        // The writer lives only in this block, so it is gone before xml is read.
        QXmlStreamWriter w(&xml);
        b.writeXml(w);
    }
    EXPECT_TRUE(xml.startsWith("<postshader><enabled>no</enabled><id>17</id><path>")) << xml.toStdString();
    XmlElement root;
    ASSERT_TRUE(XmlElement::parse(xml, root));
    // The cursor starts inside the document's element.
    QXmlGet cursor(root);
    PostShaderBlueprint back;
    PostShaderBlueprint::readXml(cursor, back);
    EXPECT_FALSE(back.enabled);
    EXPECT_EQ(back.shader->id, 17);
    EXPECT_EQ(back.shader->path, b.shader->path);
    // Fatal, because the lines below index both uniforms.
    ASSERT_EQ(back.shader->uniforms.size(), 2u);
    EXPECT_EQ(back.shader->uniforms[0]->name, QStringLiteral("radius"));
    EXPECT_EQ(back.shader->uniforms[1]->name, QStringLiteral("amount"));
    EXPECT_FLOAT_EQ(anyCast<float>(back.shader->uniforms[1]->animableParameters.value), 0.75f);
    EXPECT_EQ(back.shader->uniforms[0]->animableParameters.animType, 2);
    EXPECT_FLOAT_EQ(back.shader->uniforms[0]->animableParameters.frequency, 1.5f);
}

TEST(PostShaderBlueprintXml, SwitchIdentifierAndMissingElements)
{
    struct Case
    {
        const char* inside;
        bool enabled;
        // Expected identifier: 0 when the element is absent or its text isn't wholly a number, so
        // "12ab" gives 0 and not 12.
        qint32 id;
    };
    // The first case leaves the switch out, which means enabled, and puts uniforms before path. An
    // unknown word such as "maybe" switches off, while "TRUE" and "1" switch on. The foreign child
    // in the last case adds no uniform.
    for (const Case& c : {Case{"<uniforms/><path>/a.fs</path>", true, 0},
                          Case{"<enabled>No</enabled><id>12ab</id><path>/a.fs</path><uniforms/>", false, 0},
                          Case{"<enabled>maybe</enabled><path>/a.fs</path><uniforms/>", false, 0},
                          Case{"<enabled>TRUE</enabled><effectId>9</effectId><path>/a.fs</path><uniforms/>", true, 9},
                          Case{"<enabled>1</enabled><id>4</id><path>/a.fs</path><uniforms><other/></uniforms>", true, 4}}) {
        SCOPED_TRACE(c.inside);
        const PostShaderBlueprint b = readPostshader(QLatin1String(c.inside));
        EXPECT_EQ(b.enabled, c.enabled);
        EXPECT_EQ(b.shader->id, c.id);
        EXPECT_EQ(b.shader->path, QStringLiteral("/a.fs"));
        EXPECT_TRUE(b.shader->uniforms.empty());
    }
    // Each fragment lacks one required element, uniforms or path. The switch and identifier are
    // absent too, but they may be.
    for (const char* broken : {"<path>/a.fs</path>", "<uniforms/>"}) {
        try {
            readPostshader(QLatin1String(broken));
            // Reached only when nothing was thrown; being non-fatal, it lets the next fragment
            // run.
            ADD_FAILURE() << broken << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("failed to find"), std::string::npos) << e.what();
        }
    }
}

TEST(PostShaderBlueprintXml, AShaderBlueprintWithoutPathIsNone)
{
    XmlElement root;
    ASSERT_TRUE(XmlElement::parse("<transition><duration>3</duration></transition>", root));
    QXmlGet cursor(root);
    // Unlike the post shader above, a shader without a path yields null instead of throwing.
    EXPECT_EQ(ShaderBlueprint::readXml(cursor), nullptr);
}

} // namespace test_postshaderblueprint
