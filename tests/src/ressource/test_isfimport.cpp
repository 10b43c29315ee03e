// ISF inputs and pass targets become the typed clients of a shader effect's
// program: by the program's own uniforms, with the header's labels and
// ranges, and with texture units in the order the program lists them.

#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourceclientscollection.h"
#include "src/tools/isfparser.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace OV2;

namespace {

// Runs ISF shaders through the real chain on an offscreen GL context: text is parsed, the parser's
// sources are compiled and linked, and the collection is filled from the linked program. The tests
// then compare the collection's entries with what GL itself reports for that program. GoogleTest
// constructs a new fixture for each test, so no client, program or temporary file passes from one
// test to the next.
class IsfImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        f = test::makeOffscreenContext(context, surface);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use f without
        // checking it again.
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override { context.doneCurrent(); }

    // Parses the fragment, links its program and fills the collection.
    void build(const QByteArray& fragment, const UniformParameterSetters& setters = {})
    {
        const QString fs = dir.filePath("shader.fs");
        const QString vs = dir.filePath("shader.vs");
        test::writeAll(fs, fragment);
        test::writeAll(vs, "void main() {}\n");
        parser = std::make_unique<ISFParser>(fs, vs);
        parser->parse();
        ASSERT_TRUE(parser->isValid()) << parser->errorMessage();
        program = std::make_unique<QOpenGLShaderProgram>();
        ASSERT_TRUE(program->addShaderFromSourceCode(QOpenGLShader::Vertex, parser->vertexSource().c_str()));
        ASSERT_TRUE(program->addShaderFromSourceCode(QOpenGLShader::Fragment, parser->fragmentSource().c_str()))
            << program->log().toStdString();
        ASSERT_TRUE(program->link()) << program->log().toStdString();
        // Has to follow the link: a program's active uniforms and their locations exist only once
        // it is linked. The collection is handed plain pointers to the context, the surface and
        // the program.
        ASSERT_TRUE(clients.initFromIsf(&context, &surface, program.get(), *parser, setters));
    }

    // The program's active samplers, in the order it lists them.
    std::vector<std::string> samplersInProgramOrder() const
    {
        std::vector<std::string> out;
        GLint count = 0;
        f->glGetProgramiv(program->programId(), GL_ACTIVE_UNIFORMS, &count);
        for (GLint k = 0; k < count; ++k) {
            // GL writes a terminated name of at most 255 characters here, and the null length
            // argument means the terminator alone marks the end.
            char name[256] = {};
            GLint size = 0;
            GLenum type = 0;
            f->glGetActiveUniform(program->programId(), GLuint(k), sizeof(name), nullptr, &size, &type, name);
            // Skipping the other uniforms makes a position in the result count samplers alone: a
            // sampler with uniform index 5 may still be number 0 here.
            if (type == GL_SAMPLER_2D)
                out.emplace_back(name);
        }
        return out;
    }

    GLint intUniform(const char* name) const
    {
        // No test expects -7. If the name has no location, glGetUniformiv reports an error and
        // leaves v alone, so the comparison fails instead of passing on a chance 0. Bools read
        // back as 0 or 1, samplers as their texture unit.
        GLint v = -7;
        f->glGetUniformiv(program->programId(), program->uniformLocation(name), &v);
        return v;
    }

    // Members are destroyed in reverse order, so the collection and the program go before the
    // context, and the context before its surface. Keep that order when adding members.
    QTemporaryDir dir;
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    std::unique_ptr<ISFParser> parser;
    std::unique_ptr<QOpenGLShaderProgram> program;
    RessourceClientsCollection clients;
};

// One image input (a post-processing shader: the input is renamed to the
// processed image) and two buffers, all sampled, listed in the header in
// another order than the code uses them.
const char* const threeSamplers = R"(/*{
    "INPUTS": [
        {"NAME": "zTex", "TYPE": "image"},
        {"NAME": "tint", "TYPE": "color", "LABEL": "Tint", "DESCRIPTION": "the colour",
         "DEFAULT": [0.5, 0.25, 0, 1], "MIN": [0, 0, 0, 0], "MAX": [1, 0.5, 1, 1]},
        {"NAME": "offset", "TYPE": "point2D", "DEFAULT": [0.1, 0.2], "MIN": [-1, -2], "MAX": [1, 2]},
        {"NAME": "amount", "TYPE": "float", "MAX": 4},
        {"NAME": "count", "TYPE": "long", "DEFAULT": 3, "VALUES": [1, 3], "LABELS": ["one", "three"]},
        {"NAME": "on", "TYPE": "bool", "DEFAULT": 1},
        {"NAME": "flash", "TYPE": "event"},
        {"NAME": "dropped", "TYPE": "float", "DEFAULT": 0.5}
    ],
    "PASSES": [{"TARGET": "bBuffer"}, {"TARGET": "aBuffer"}, {}]
}*/
void main()
{
    vec4 c = texture(aBuffer, isf_FragNormCoord) + texture(bBuffer, isf_FragNormCoord)
           + texture(zTex, isf_FragNormCoord + offset);
    gl_FragColor = c * tint * amount * float(count) * (on ? 1.0 : 0.5) * (flash ? 2.0 : 1.0);
})";

} // namespace

// The shader's main() never reads "dropped", so the linker removes it and there is no uniform to
// make a client for. The image input zTex is looked up as processedImage.
TEST_F(IsfImport, InputsBecomeTypedClientsWithTheHeadersValues)
{
    build(threeSamplers);
    struct Case
    {
        const char* name;
        int type;
        // Inputs without a LABEL, and the pass targets, are expected to carry their own name as
        // label.
        const char* label;
    };
    const Case cases[] = {
        {"tint", RessourceClient::Vec4, "Tint"},     {"offset", RessourceClient::Vec2, "offset"},
        {"amount", RessourceClient::Float, "amount"}, {"count", RessourceClient::Int, "count"},
        {"on", RessourceClient::Bool, "on"},          {"flash", RessourceClient::Event, "flash"},
        {"processedImage", RessourceClient::Sampler2D, "processedImage"}, {"aBuffer", RessourceClient::Sampler2D, "aBuffer"},
        {"bBuffer", RessourceClient::Sampler2D, "bBuffer"},
    };
    for (const Case& c : cases) {
        const RessourceClientsCollection::Entry* e = clients.entry(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->type, c.type) << c.name;
        EXPECT_EQ(e->client->type(), c.type) << c.name;
        // "Tint" differs from the name "tint" by its capital, so that row is the one that
        // exercises the search by label.
        EXPECT_EQ(clients.clientByNameOrLabel(c.label), e->client.get()) << c.name;
    }
    // Eight header inputs less "dropped" make seven, and the two named pass targets bring it to
    // nine; the last pass, {}, has no target and adds nothing.
    EXPECT_EQ(clients.size(), std::size(cases)) << "the dropped input and the wrapper's own uniforms get none";
    EXPECT_FALSE(clients.hasClient("dropped"));
    EXPECT_FALSE(clients.hasClient("time"));

    const RessourceClientDescriptor& tint = clients.client("tint")->descriptor();
    EXPECT_EQ(tint.description, "the colour");
    // These fractions are exact in binary, so comparing floats with == holds.
    EXPECT_EQ(anyCast<glm::vec4>(tint.defaultValue), glm::vec4(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(anyCast<glm::vec4>(tint.minimum), glm::vec4(0));
    EXPECT_EQ(anyCast<glm::vec4>(tint.maximum), glm::vec4(1, 0.5f, 1, 1));
    EXPECT_EQ(anyCast<glm::vec4>(clients.client("tint")->value()), glm::vec4(0.5f, 0.25f, 0, 1));
    const RessourceClientDescriptor& offset = clients.client("offset")->descriptor();
    EXPECT_EQ(anyCast<glm::vec2>(offset.minimum), glm::vec2(-1, -2));
    EXPECT_EQ(anyCast<glm::vec2>(offset.maximum), glm::vec2(1, 2));
    // Without DEFAULT a float starts at the format's default, zero, its MAX kept.
    EXPECT_EQ(anyCast<float>(clients.client("amount")->value()), 0.0f);
    EXPECT_EQ(anyCast<float>(clients.client("amount")->descriptor().maximum), 4.0f);
    // The header gives amount no MIN, so this 0 is a fallback, while the 4 above comes from the
    // header.
    EXPECT_EQ(anyCast<float>(clients.client("amount")->descriptor().minimum), 0.0f);
    // The entry holds the DEFAULT value itself, 3, and not its position in VALUES, which would be
    // 1.
    EXPECT_EQ(clients.entry("count")->i[0], 3);
    EXPECT_EQ(clients.entry("on")->i[0], 1);
}

TEST_F(IsfImport, TextureUnitsFollowTheProgramsOrder)
{
    build(threeSamplers);
    // The expected order is asked of GL, since the linker is free to choose it. The header lists
    // zTex, then bBuffer and aBuffer, while main() samples aBuffer, bBuffer, zTex, so neither
    // order can be taken for granted.
    const std::vector<std::string> order = samplersInProgramOrder();
    ASSERT_EQ(order.size(), 3u);
    program->bind();
    for (std::size_t k = 0; k < order.size(); ++k) {
        const RessourceClientsCollection::Entry* e = clients.entry(order[k]);
        ASSERT_NE(e, nullptr) << order[k];
        EXPECT_EQ(e->unit, int(k)) << order[k];
        // Nothing has been uploaded by this test, so the sampler uniforms already hold their units
        // when initFromIsf returns.
        EXPECT_EQ(intUniform(order[k].c_str()), GLint(k)) << order[k] << ": the sampler reads its unit";
    }
    program->release();
}

TEST_F(IsfImport, AnEventIsTrueForExactlyOneDraw)
{
    build(threeSamplers);
    program->bind();
    // Flushes the initial values first, so that the 1 seen later can only come from the setValue
    // call.
    clients.uploadDirtyUniforms(f);
    EXPECT_EQ(intUniform("flash"), 0);
    clients.client("flash")->setValue(true);
    std::vector<GLint> seen;
    for (int draw = 0; draw < 3; ++draw) {
        // Nothing sets the event back to false between draws: the first upload writes 1, and the
        // second has to write 0 by itself. The third shows that it stays there.
        clients.uploadDirtyUniforms(f);
        seen.push_back(intUniform("flash"));
    }
    program->release();
    EXPECT_EQ(seen, (std::vector<GLint>{1, 0, 0}));
}

TEST_F(IsfImport, TheFirstSetterOfAValueUniformIsItsHook)
{
    std::vector<std::string> seen;
    auto note = [&seen](const char* who) {
        // The hook holds seen by reference, so the list is cleared further down, not replaced.
        // Text is compared because std::to_string prints six decimals: 2.5 becomes
        // "first=2.500000".
        return [&seen, who](const AnyValue& v) {
            seen.push_back(std::string(who) + "=" + std::to_string(anyCast<float>(v)));
        };
    };
    // Covers a name given twice, a sampler, and an input the linker removed. Of these four setters
    // only the first is expected to run.
    const UniformParameterSetters setters = {
        {"amount", note("first")},
        {"amount", note("second")},
        {"processedImage", [&seen](const AnyValue&) { seen.push_back("sampler"); }},
        {"dropped", note("dropped")},
    };
    build(threeSamplers, setters);
    // The initial value reaches the hook while the collection is built.
    EXPECT_EQ(seen, (std::vector<std::string>{"first=0.000000"}));
    seen.clear();
    clients.setValue("amount", AnyValue(2.5f));
    EXPECT_EQ(seen, (std::vector<std::string>{"first=2.500000"}));
    // A hook does not replace the stored value: the entry is updated as well.
    EXPECT_EQ(clients.entry("amount")->f[0], 2.5f) << "the hook follows the store";
    clients.setValue("processedImage", AnyValue(7u));
    clients.setValue("tint", AnyValue(glm::vec4(1.0f)));
    // The count is still the one call made for amount, so neither of the last two setValue calls
    // reached a setter.
    EXPECT_EQ(seen.size(), 1u) << "samplers and uniforms without a setter take no hook";
}

TEST(IsfImportTypes, ARessourceTypeMatchesTheInputsType)
{
    struct Case
    {
        // A plain int, so that the table can also pass numbers the function doesn't handle, such
        // as 12 and -1.
        int isfType;
        int ressourceType;
        bool matches;
        // Null means the log is not checked for that row; it does not claim that nothing is
        // logged.
        const char* message;
    };
    const Case cases[] = {
        {int(ISFInputType::FLOAT), RessourceClient::Float, true, nullptr},
        {int(ISFInputType::LONG), RessourceClient::Float, false, nullptr},
        {int(ISFInputType::LONG), RessourceClient::Int, true, nullptr},
        {int(ISFInputType::EVENT), RessourceClient::Event, true, nullptr},
        {int(ISFInputType::BOOL), RessourceClient::Bool, true, nullptr},
        {int(ISFInputType::POINT2D), RessourceClient::Vec2, true, nullptr},
        {int(ISFInputType::COLOR), RessourceClient::Vec4, true, nullptr},
        {int(ISFInputType::COLOR), RessourceClient::Vec3, false, nullptr},
        {int(ISFInputType::IMAGE), RessourceClient::Sampler2D, true, nullptr},
        {int(ISFInputType::IMAGE), RessourceClient::Int, false, nullptr},
        {int(ISFInputType::AUDIO), RessourceClient::Float, false, "Not supported yet"},
        {int(ISFInputType::CUBE), RessourceClient::Sampler2D, false, "Not supported yet"},
        {12, RessourceClient::Float, false, "Non-handled value"},
        {-1, RessourceClient::Float, false, "Non-handled value"},
    };
    for (const Case& c : cases) {
        // A new capture for each row, opened before the call, so a message logged by an earlier
        // row cannot satisfy a later one.
        test::MessageCapture capture;
        EXPECT_EQ(ressourceTypeMatchesIsf(c.isfType, c.ressourceType), c.matches) << c.isfType << " " << c.ressourceType;
        if (c.message) {
            EXPECT_TRUE(capture.contains(QString::fromLatin1(c.message))) << c.isfType;
        }
    }
}

// Every name the preamble gives is usable: a shader reading the step or the
// date by any of their names, or with an input the preamble declares itself,
// compiles and links.
TEST_F(IsfImport, ShadersUsingEachPreambleNameCompile)
{
    struct Case
    {
        const char* what;
        const char* inputs;
        const char* body;
    };
    const Case cases[] = {
        {"TIMEDELTA", "", "gl_FragColor = vec4(TIMEDELTA);"},
        {"timeDelta", "", "gl_FragColor = vec4(timeDelta);"},
        {"iDate", "", "gl_FragColor = iDate;"},
        {"an input named passIndex", R"({"NAME": "passIndex", "TYPE": "long"})",
         "gl_FragColor = vec4(float(passIndex));"},
        {"an input named PASSINDEX", R"({"NAME": "PASSINDEX", "TYPE": "float"})",
         "gl_FragColor = vec4(float(PASSINDEX));"},
    };
    for (const Case& c : cases) {
        const QString fs = dir.filePath("names.fs");
        const QString vs = dir.filePath("names.vs");
        // Starting from a QByteArray makes each + a concatenation. With empty inputs the header is
        // {"INPUTS": []}, which still has to parse as valid.
        test::writeAll(fs, QByteArray("/*{\"INPUTS\": [") + c.inputs + "]}*/\nvoid main() { " + c.body + " }\n");
        // Unlike the empty main() that build() writes, this one calls the preamble's vertex
        // function, so that function has to compile and link too.
        test::writeAll(vs, "void main() { isf_vertShaderInit(); }\n");
        ISFParser names(fs, vs);
        names.parse();
        // Fatal, since a rejected shader leaves nothing worth compiling. The checks below are not,
        // so one failing name still lets the remaining cases run.
        ASSERT_TRUE(names.isValid()) << c.what << ": " << names.errorMessage();
        // A new program for each case: shaders added to a shared one would pile up, and a second
        // main() in the same stage would break the link.
        QOpenGLShaderProgram linked;
        EXPECT_TRUE(linked.addShaderFromSourceCode(QOpenGLShader::Vertex, names.vertexSource().c_str()))
            << c.what << ": " << linked.log().toStdString();
        EXPECT_TRUE(linked.addShaderFromSourceCode(QOpenGLShader::Fragment, names.fragmentSource().c_str()))
            << c.what << ": " << linked.log().toStdString();
        EXPECT_TRUE(linked.link()) << c.what << ": " << linked.log().toStdString();
    }
}
