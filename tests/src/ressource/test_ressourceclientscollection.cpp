/*
 * Checks how uniform values travel into a collection of clients: a descriptor's text is parsed by
 * type, a client passes the value through its setter, and the collection's entry holds the result
 * for drawing. The first tests work on texts and collections alone. Those that read a descriptor
 * file or draw need an offscreen context and a linked program first, because the program's active
 * uniforms decide which entries exist. The later tests measure heap growth to show that
 * descriptors are shared and entries stay small, so there the order of allocating and measuring
 * matters.
 */
#include "src/ressource/ressource.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourceclientscollection.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QTemporaryDir>


#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <vector>

using OV2::AnyValue;
using OV2::RessourceClient;
using OV2::RessourceClientsCollection;

namespace {

// A float source whose current value differs from the values pushed in the test, so what a client
// received on connect can be told from what it received by a push.
class ConstantRessource : public OV2::Ressource
{
public:
    bool isType(int type) const override { return type == RessourceClient::Float; }
    AnyValue value() const override { return current; }
    float current = 0.75f;
};

} // namespace

// Each uniform type has its own reading of a text. Scalars fall back to the type's default when
// the text is empty, and vectors take components from the front of a list.
TEST(RessourceClientsCollection, DescriptorValueTexts)
{
    using C = RessourceClient;
    EXPECT_FLOAT_EQ(OV2::anyCast<float>(RessourceClientsCollection::parseUniformValue(C::Float, ".5f")), 0.5f);
    EXPECT_FLOAT_EQ(OV2::anyCast<float>(RessourceClientsCollection::parseUniformValue(C::Float, "")), 1.f);
    EXPECT_EQ(OV2::anyCast<int>(RessourceClientsCollection::parseUniformValue(C::Int, "")), 1);
    // Components the list does not give are filled with 0, so two numbers make (1, 2, 0, 0).
    // Numbers past the last component are ignored, as the five given for a two-component vector
    // below show.
    EXPECT_EQ(OV2::anyCast<glm::vec4>(RessourceClientsCollection::parseUniformValue(C::Vec4, "{1.0, 2.0}")),
              glm::vec4(1, 2, 0, 0));
    EXPECT_EQ(OV2::anyCast<glm::vec2>(RessourceClientsCollection::parseUniformValue(C::Vec2, "{1, 2, 3, 4, 5}")),
              glm::vec2(1, 2));
    EXPECT_EQ(OV2::anyCast<glm::bvec4>(RessourceClientsCollection::parseUniformValue(C::BVec4, "{true, false}")),
              glm::bvec4(true, false, false, false));
    // A boolean vector is read from the words true and false, so a list of numbers sets no
    // component, not even for a 1.
    EXPECT_EQ(OV2::anyCast<glm::bvec4>(RessourceClientsCollection::parseUniformValue(C::BVec4, "1, 0, 1, 0")),
              glm::bvec4(false));
    // The numbers fill the matrix column by column, as glm stores it: m[0] is the first column and
    // takes 1 and 2.
    const glm::mat2 m = OV2::anyCast<glm::mat2>(RessourceClientsCollection::parseUniformValue(C::Mat2, "{1, 2, 3, 4}"));
    EXPECT_EQ(m[0], glm::vec2(1, 2));
    struct BoolCase
    {
        const char* text;
        bool value;
    };
    // The text is compared whole: exactly "0" and "false" give false. Capitals or a blank at
    // either end make it a different text, which reads as true, and so does the empty text.
    for (const BoolCase& c : {BoolCase{"", true}, {"0", false}, {"false", false}, {"FALSE", true}, {"true", true},
                                      {" false", true}, {"false ", true}, {" 0", true}}) {
        EXPECT_EQ(OV2::anyCast<bool>(RessourceClientsCollection::parseUniformValue(C::Bool, c.text)), c.value) << c.text;
    }
    // The cast wants the exact stored type and converts nothing, so an int does not pass for a
    // float. Callers must know which type a value was stored as.
    EXPECT_THROW(OV2::anyCast<float>(AnyValue(1)), std::bad_any_cast);
}

// Runs the same number through both ways into an integer uniform, as a descriptor's text and as a
// stored double, and expects one answer. Converting an out-of-range double straight to an integer
// type is undefined in C++, so the limits have to be applied before the conversion.
TEST(RessourceClientsCollection, NumbersOutsideAnIntegerTargetAreClamped)
{
    using C = RessourceClient;
    // The limits are held as long long so that one column of expected values can carry both the
    // int and the unsigned range without wrapping.
    constexpr long long intMax = std::numeric_limits<int>::max();
    constexpr long long intMin = std::numeric_limits<int>::min();
    constexpr long long unsignedMax = std::numeric_limits<unsigned>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        int type;
        const char* text; // a descriptor's value text
        double stored;    // the same number stored into a client
        long long expected;
    };
    // Fractions are cut towards zero, so -2.9 becomes -2 and not -3. Past the range the nearest
    // limit is taken: -1 for a sampler, whose target is unsigned, becomes 0 and not a huge texture
    // number.
    const Case cases[] = {
        {C::Int, "1e10", 1e10, intMax},
        {C::Int, "-1e10", -1e10, intMin},
        {C::Int, "2.9", 2.9, 2},
        {C::Int, "-2.9", -2.9, -2},
        {C::Int, "nan", nan, 0}, // the text has no number: 0
        {C::Sampler2D, "-1", -1.0, 0},
        {C::Sampler2D, "1e10", 1e10, unsignedMax},
        {C::Sampler2D, "7.5", 7.5, 7},
        {C::Sampler2DRect, "-1", -1.0, 0},
        {C::Sampler2DRect, "nan", nan, 0},
    };
    for (const Case& c : cases) {
        const AnyValue parsed = RessourceClientsCollection::parseUniformValue(c.type, QString::fromLatin1(c.text));
        // Int uniforms parse to an int and both sampler kinds to an unsigned. The cast must name
        // the matching type or it throws.
        const long long fromText = c.type == C::Int ? (long long)OV2::anyCast<int>(parsed)
                                                    : (long long)OV2::anyCast<unsigned>(parsed);
        EXPECT_EQ(fromText, c.expected) << c.type << " " << c.text;

        // A new collection for each case keeps the name "u" free; a second uniform of the same
        // name would be refused.
        RessourceClientsCollection clients;
        RessourceClientsCollection::Entry* e = clients.addUniform("u", c.type, -1);
        ASSERT_NE(e, nullptr);
        clients.setValue("u", c.stored);
        // An int uniform's value lies in the first slot of the entry's integer array, a sampler's
        // in its texture field.
        const long long stored = c.type == C::Int ? (long long)e->i[0] : (long long)e->texture;
        EXPECT_EQ(stored, c.expected) << c.type << " stored " << c.stored;
    }
}

// Covers the list readers under the typed parsing. They return as many items as they find, without
// padding or cutting to a component count, which is why the results here are plain vectors of
// varying length.
TEST(RessourceClientsCollection, BooleanAndNumberListTexts)
{
    struct BoolCase
    {
        const char* text;
        std::vector<bool> words;
    };
    // The reader looks for the two words in order and does not depend on separators, so a list of
    // five gives five words and text without either word gives an empty list.
    const BoolCase bools[] = {
        {"{true, false, true, true}", {true, false, true, true}},
        {"{false,true}", {false, true}},           // no blank needed
        {"true false  false", {true, false, false}}, // blanks alone separate
        {"{truefalse}", {true, false}},             // words run together
        {"{ true,\tfalse\n}", {true, false}},       // tabs and line breaks
        {"{true, false, true, true, false}", {true, false, true, true, false}},
        // Bad input: no word, other words, capitals, numbers.
        {"", {}},
        {"{}", {}},
        {"1, 0, 1, 0", {}},
        {"{TRUE, False}", {}},
        {"{yes, no}", {}},
        {"{tru, fals}", {}},
        {"{untrue, falsely}", {true, false}}, // the words count wherever they stand
    };
    for (const BoolCase& c : bools)
        EXPECT_EQ(OV2::parseBoolList(QString::fromUtf8(c.text)), c.words) << c.text;

    struct FloatCase
    {
        const char* text;
        std::vector<float> numbers;
    };
    // Blanks and commas separate pieces, and each piece gives one number. A lone brace is a piece
    // without a number and reads 0, while a text made of separators alone has no pieces and gives
    // an empty list. In "1\t2" the tab stays inside the piece, so reading stops after the 1.
    const FloatCase floats[] = {
        {"{1.f, 0.5f, -2, 3e2}", {1.f, 0.5f, -2.f, 300.f}},
        {"{.5f,1.}", {0.5f, 1.f}},
        {"1 2  3", {1.f, 2.f, 3.f}},
        {"{1.0}", {1.f}},
        // Bad input: pieces without a number read 0, a tab does not separate.
        {"{x, 2}", {0.f, 2.f}},
        {"1\t2", {1.f}},
        {"}", {0.f}},
        {"", {}},
        {" , ,", {}},
    };
    for (const FloatCase& c : floats)
        EXPECT_EQ(OV2::parseFloatList(QString::fromUtf8(c.text)), c.numbers) << c.text;

    // By GL type: the type picks the reading; another type gives nothing.
    EXPECT_EQ(OV2::anyCast<glm::vec3>(OV2::parseUniformValue(0x8B51 /* GL_FLOAT_VEC3 */, "{1.f, 2.f}")),
              glm::vec3(1, 2, 0));
    // A sampler's text gives an unsigned texture number, not an int, so the cast here must be to
    // unsigned.
    EXPECT_EQ(OV2::anyCast<unsigned>(OV2::parseUniformValue(0x8B5E /* GL_SAMPLER_2D */, "7")), 7u);
    {
        OV2::test::MessageCapture unsupported;
        // An unsupported type returns a value that holds nothing, and casting that would throw.
        // Callers have to test has_value() first. The message gives the type in decimal: 0x8B53 is
        // 35667.
        EXPECT_FALSE(OV2::parseUniformValue(0x8B53 /* GL_INT_VEC2 */, "{1, 2}").has_value());
        EXPECT_TRUE(unsupported.contains("Unsupported uniform type : 35667"));
    }

    // A boolean vector given as numbers falls back to false, with a message.
    OV2::test::MessageCapture capture;
    EXPECT_EQ(OV2::anyCast<glm::bvec4>(RessourceClientsCollection::parseUniformValue(RessourceClient::BVec4, "1, 1")),
              glm::bvec4(false));
    EXPECT_TRUE(capture.contains("Boolean vector value holds neither true nor false"));
    // Three words for four components are accepted as they are: the last component is filled with
    // false, and the words that were given are kept.
    EXPECT_EQ(OV2::anyCast<glm::bvec4>(
                  RessourceClientsCollection::parseUniformValue(RessourceClient::BVec4, "{false, true, true}")),
              glm::bvec4(false, true, true, false));
}

// A collection identifies a uniform by its name. The label is a second key that one lookup accepts
// and the others do not, and a value stored through the collection marks the client as changed.
TEST(RessourceClientsCollection, LookupAndDirtyFlags)
{
    RessourceClientsCollection clients;
    ASSERT_NE(clients.addUniform("amount", RessourceClient::Float, 3, "Amount"), nullptr);
    ASSERT_NE(clients.addUniform("tex", RessourceClient::Sampler2D, -1), nullptr);
    // The clash is decided by name alone: the type and location differ here, and the call still
    // returns null. The list check below shows that the existing float entry is left in place.
    EXPECT_EQ(clients.addUniform("amount", RessourceClient::Int, 4), nullptr); // name taken
    EXPECT_EQ(clients.list(RessourceClient::Float).size(), 1u);
    // The first sampler added gets texture unit 0. The location of -1 passed above plays no part
    // in that numbering.
    EXPECT_EQ(clients.entry("tex")->unit, 0);

    // Both lookups must give the same client object. Comparing pointers shows that a label leads
    // to the existing client and not to a second one.
    EXPECT_EQ(clients.clientByNameOrLabel("Amount"), clients.client("amount"));
    EXPECT_EQ(clients.client("Amount"), nullptr); // exact name only
    OV2::test::MessageCapture capture;
    EXPECT_EQ(clients.clientByNameOrLabel("other"), nullptr);
    EXPECT_TRUE(capture.contains("Collection does not contain client with such name or label: other"));

    RessourceClient* amount = clients.client("amount");
    // The flag is cleared first because a newly built client is already dirty; otherwise the check
    // after setValue would hold without the store having done anything.
    amount->setDirty(false);
    clients.setValue("amount", 2); // ints are numbers for a float uniform
    EXPECT_TRUE(amount->isDirty());
    EXPECT_FLOAT_EQ(clients.entry("amount")->f[0], 2.f);
    // Stored straight into the client, a value has to be of the type the setter casts to. The
    // exception leaves the entry's earlier 2 untouched, as the next check shows.
    EXPECT_THROW(amount->setValue(glm::vec2(1.f)), std::bad_any_cast);
    EXPECT_FLOAT_EQ(clients.entry("amount")->f[0], 2.f);

    clients.clear();
    EXPECT_FALSE(clients.hasClient("amount"));
}

// Follows one client through its life with a ressource: connected, pushed to, offered a value of a
// wrong type, and destroyed while the ressource goes on.
TEST(Ressource, PushesToClientsAndDetaches)
{
    ConstantRessource ressource;
    ressource.setPushOnConnect(true);
    std::vector<float> received;
    // Held by pointer so that the client can be destroyed before the ressource. The received
    // values live outside it and can still be counted afterwards.
    auto client = std::make_unique<RessourceClient>(RessourceClient::Float, [&](const AnyValue& v) {
        received.push_back(OV2::anyCast<float>(v));
    });
    // Connecting delivers the current 0.75 at once, because push on connect is set. The repeated
    // call must neither deliver it again nor enter the client twice, which leaves exactly 0.75 and
    // 0.25 after the one push.
    ressource.addClient(client.get());
    ressource.addClient(client.get()); // once only
    ressource.pushValue(0.25f);
    EXPECT_EQ(received, (std::vector<float>{0.75f, 0.25f}));
    EXPECT_TRUE(ressource.hasClient(client.get()));
    {
        // A value of another type is refused with a report, never thrown
        // through the pushing thread; the client keeps its last value.
        OV2::test::MessageCapture capture;
        // The setter's cast from a string to float throws before anything is appended. So the
        // count of received values stays at two, along with the client's last value.
        EXPECT_NO_THROW(ressource.pushValue(QStringLiteral("not a float")));
        EXPECT_TRUE(capture.contains(QStringLiteral("Wrong value type pushed to a client")));
        EXPECT_FLOAT_EQ(OV2::anyCast<float>(client->value()), 0.25f);
        EXPECT_EQ(received.size(), 2u);
    }
    // Kept as a bare address to look for in the ressource's list. The object is gone when it is
    // used, so it may be compared but not dereferenced.
    const RessourceClient* gone = client.get();
    client.reset(); // a destroyed client leaves its ressources
    EXPECT_FALSE(ressource.hasClient(gone));
    // With the client gone there is nobody to deliver to. A stale pointer left in the list would
    // be called here.
    ressource.pushValue(0.5f);
    EXPECT_EQ(received.size(), 2u);
}

namespace {

// A linked program with one float uniform "amount", in a context of its own.
struct AmountProgram
{
    // Linking needs a context, so the steps are chained: if no context can be made, linking is not
    // tried and ok is false. Tests check ok before they touch the program.
    AmountProgram()
    {
        ok = OV2::test::makeOffscreenContext(context, surface)
             && OV2::test::linkProgram(program,
                                       "#version 330 core\nuniform float amount;\n"
                                       "void main() { gl_Position = vec4(amount); }\n",
                                       "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1); }\n");
    }
    // The context is released while its surface still exists. Members are then destroyed in
    // reverse order of declaration: the program, the context, and the surface last, so the order
    // of the declarations matters.
    ~AmountProgram() { context.doneCurrent(); }
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLShaderProgram program;
    bool ok = false;
};

} // namespace

// A descriptor file is taken whole or not at all. After a refusal the collection has no client,
// even for a uniform whose description was complete before the error.
TEST(RessourceClientsCollectionGL, ADescriptorThatIsNotWellFormedIsRefusedWhole)
{
    AmountProgram gl;
    ASSERT_TRUE(gl.ok);
    QTemporaryDir dir;
    const QString wellFormed = QStringLiteral("<SHADER name=\"t\"><UNIFORM name=\"amount\"><LABEL>Amount</LABEL>"
                                              "<DEFAULT_VAL>.25f</DEFAULT_VAL></UNIFORM></SHADER>");
    struct Case
    {
        const char* what;
        QString text;
        bool accepted;
    };
    // The second text ends right before the closing SHADER tag, so its one uniform is complete. A
    // reader that added uniforms while it was still parsing would have taken it already. The third
    // closes DEFAULT_VAL with a LABEL tag.
    const Case cases[] = {
        {"well-formed", wellFormed, true},
        {"cut short after the uniform", wellFormed.left(wellFormed.indexOf(QStringLiteral("</SHADER>"))), false},
        {"mismatched tags", QStringLiteral("<SHADER><UNIFORM name=\"amount\"><DEFAULT_VAL>.25f</LABEL></UNIFORM></SHADER>"),
         false},
    };
    for (const Case& c : cases) {
        // The same path is rewritten for each case. The result must therefore follow the file's
        // present text and not what an earlier case read from that path.
        const QString path = dir.filePath(QStringLiteral("d.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text.toUtf8());
        file.close();
        // A new collection for each case, so that a client accepted from the well-formed text
        // cannot be mistaken for one taken from a refused text.
        RessourceClientsCollection clients;
        OV2::test::MessageCapture capture;
        EXPECT_EQ(clients.initFromXml(&gl.context, &gl.surface, &gl.program, path.toStdString()), c.accepted) << c.what;
        EXPECT_EQ(clients.hasClient("amount"), c.accepted) << c.what;
        EXPECT_EQ(capture.contains(QStringLiteral("Could not read XML file")), !c.accepted) << c.what;
        // A refused descriptor leaves no entry to read, so the value is looked at for the accepted
        // text alone.
        if (c.accepted) {
            EXPECT_FLOAT_EQ(clients.entry("amount")->f[0], 0.25f);
        }
    }
}

namespace {

// A program that paints its whole target with the texel of "image" at the
// centre, and a 4 x 4 target to paint.
struct SamplerProgram
{
    SamplerProgram()
    {
        // Without a context f is null and the constructor stops with ok still false. The calls
        // after this point need a current context.
        f = OV2::test::makeOffscreenContext(context, surface);
        if (!f)
            return;
        // The vertex shader makes its corners from the vertex number and needs no buffer: 0, 1 and
        // 2 give (-1, -1), (3, -1) and (-1, 3). That one triangle covers the whole target.
        ok = OV2::test::linkProgram(program,
                                    "#version 330 core\n"
                                    "void main() { vec2 p = vec2((gl_VertexID & 1) * 4 - 1, "
                                    "(gl_VertexID >> 1) * 4 - 1); gl_Position = vec4(p, 0, 1); }\n",
                                    "#version 330 core\nuniform sampler2D image;\nout vec4 c;\n"
                                    "void main() { c = texture(image, vec2(0.5)); }\n");
        target = std::make_unique<QOpenGLFramebufferObject>(4, 4);
        ok = ok && target->isValid();
        // A core profile context draws nothing without a bound vertex array object, even when the
        // shader reads no attributes. This empty one is bound for the draw.
        f->glGenVertexArrays(1, &vao);
    }
    // GL objects must be deleted while their context is current, so the array, the texture and the
    // framebuffer go before doneCurrent(). The target is reset by hand because its member
    // destructor would run after the context is released.
    ~SamplerProgram()
    {
        if (f) {
            f->glDeleteVertexArrays(1, &vao);
            // If redTexture() was not called, red is still 0, which glDeleteTextures ignores.
            f->glDeleteTextures(1, &red);
        }
        target.reset();
        context.doneCurrent();
    }
    // A 1 x 1 opaque red texture, the kind a unit holds from an earlier draw.
    unsigned redTexture()
    {
        const unsigned char texel[4] = {255, 0, 0, 255};
        f->glGenTextures(1, &red);
        f->glBindTexture(GL_TEXTURE_2D, red);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        // The default minifying filter reads mipmaps, and this texture has one level. Without a
        // plain filter it would be incomplete and would not sample as red.
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return red;
    }
    // Draws with the collection's textures and returns the painted colour.
    std::array<unsigned char, 4> draw(const RessourceClientsCollection& clients)
    {
        target->bind();
        f->glViewport(0, 0, 4, 4);
        // This colour reads back as about (51, 102, 153, 204), unlike the results the test
        // expects. A draw that painted nothing therefore cannot pass for a transparent or a red
        // one.
        f->glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
        f->glClear(GL_COLOR_BUFFER_BIT);
        program.bind();
        // Puts the collection's textures on their units before the draw. It must come after any
        // binding a test made by hand, because it is what replaces a texture left on a unit.
        OV2::bindProgramTextures(f, clients);
        f->glBindVertexArray(vao);
        f->glDrawArrays(GL_TRIANGLES, 0, 3);
        f->glBindVertexArray(0);
        program.release();
        std::array<unsigned char, 4> pixel{};
        // One pixel is enough, since the triangle fills the target and the shader samples the same
        // texture point for each pixel. It must be read while the target is still bound.
        f->glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        target->release();
        return pixel;
    }
    QOffscreenSurface surface;
    QOpenGLContext context;
    // Null until a context has been made, and so also the destructor's sign of whether there is
    // anything to delete.
    QOpenGLFunctions_3_3_Core* f = nullptr;
    QOpenGLShaderProgram program;
    std::unique_ptr<QOpenGLFramebufferObject> target;
    unsigned vao = 0;
    unsigned red = 0;
    bool ok = false;
};

} // namespace

// Draws three times with one collection, the sampler first unset, then set, then unset again, and
// reads the painted colour back each time. This covers binding the empty texture over another one
// as well as the first use.
TEST(RessourceClientsCollectionGL, AnUnsetSamplerReadsTheEmptyTextureNotWhatItsUnitHeld)
{
    SamplerProgram gl;
    ASSERT_TRUE(gl.ok);
    const int location = gl.program.uniformLocation("image");
    ASSERT_GE(location, 0);
    gl.program.bind();
    // The shader's sampler is pointed at unit 2, the unit given to the client below. The two must
    // agree, or the draw would read a unit that the collection does not fill. Setting a uniform
    // this way needs the program bound.
    gl.program.setUniformValue(location, 2);
    gl.program.release();

    RessourceClientsCollection clients;
    OV2::RessourceClientDescriptor d;
    d.name = "image";
    ASSERT_NE(clients.addSampler2DClient(2, d), nullptr);
    const RessourceClientsCollection::Entry* image = clients.samplerEntry("image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->unit, 2);
    // Texture 0 is the mark of an unset sampler, which the drawing code turns into the empty
    // texture.
    EXPECT_EQ(image->texture, 0u);

    // Unit 2 holds a red texture from earlier work: the unset sampler must
    // not show it, nor the opaque black of an unbound unit.
    const unsigned red = gl.redTexture();
    // The texture has to be bound while unit 2 is the active one. Unit 0 is made active again so
    // that later calls start from GL's usual state.
    gl.f->glActiveTexture(GL_TEXTURE2);
    gl.f->glBindTexture(GL_TEXTURE_2D, red);
    gl.f->glActiveTexture(GL_TEXTURE0);
    // The empty texture is transparent, so alpha is 0 as well. An alpha of 255 would mean that the
    // unit had been left unbound.
    EXPECT_EQ(gl.draw(clients), (std::array<unsigned char, 4>{0, 0, 0, 0}));
    // Once set, the sampler reads its own texture; unset again, the empty one.
    clients.setValue("image", red);
    EXPECT_EQ(gl.draw(clients), (std::array<unsigned char, 4>{255, 0, 0, 255}));
    // Storing 0 is how a sampler is unset. The literal is unsigned, like the texture names
    // themselves.
    clients.setValue("image", 0u);
    EXPECT_EQ(gl.draw(clients), (std::array<unsigned char, 4>{0, 0, 0, 0}));
    EXPECT_EQ(gl.f->glGetError(), GLenum(GL_NO_ERROR));

    // A name without a 2D sampler is reported, never a crash.
    OV2::test::MessageCapture capture;
    EXPECT_EQ(clients.samplerEntry("other"), nullptr);
    EXPECT_TRUE(capture.contains(QStringLiteral("Did not find seeked client")));
}

// Runs each typed maker through one set of checks by way of a member function pointer: the entry's
// type and location, its place in the list of its type, the hook and the refusal of a second use
// of the name. Values are then checked in the entries' own arrays.
TEST(RessourceClientsCollection, TypedMakersFillTheirOwnTables)
{
    using C = RessourceClient;
    RessourceClientsCollection clients;
    using Maker = RessourceClientsCollection::Entry* (RessourceClientsCollection::*)(int, OV2::RessourceClientDescriptor,
                                                                                     OV2::UniformHook);
    struct Case
    {
        const char* name;
        Maker maker;
        int type;
        // Given as the descriptor's default, so it has to hold the exact type the uniform stores.
        // For the two boolean types here that is a bool, not an int.
        AnyValue value;
    };
    const Case cases[] = {
        {"f", &RessourceClientsCollection::addFloatClient, C::Float, 0.5f},
        {"v2", &RessourceClientsCollection::addVec2Client, C::Vec2, glm::vec2(1, 2)},
        {"v3", &RessourceClientsCollection::addVec3Client, C::Vec3, glm::vec3(1, 2, 3)},
        {"v4", &RessourceClientsCollection::addVec4Client, C::Vec4, glm::vec4(1, 2, 3, 4)},
        {"m2", &RessourceClientsCollection::addMat2Client, C::Mat2, glm::mat2(2.f)},
        {"m3", &RessourceClientsCollection::addMat3Client, C::Mat3, glm::mat3(3.f)},
        {"m4", &RessourceClientsCollection::addMat4Client, C::Mat4, glm::mat4(4.f)},
        {"i", &RessourceClientsCollection::addIntClient, C::Int, 7},
        {"b", &RessourceClientsCollection::addBoolClient, C::Bool, false},
        {"e", &RessourceClientsCollection::addEventClient, C::Event, true},
        {"bv4", &RessourceClientsCollection::addBVec4Client, C::BVec4, glm::bvec4(true, false, true, false)},
    };
    // Counts up so that each entry gets a location of its own. A maker that mixed up its arguments
    // would then show in the comparison below.
    int location = 0;
    for (const Case& c : cases) {
        OV2::RessourceClientDescriptor d;
        d.name = c.name;
        d.defaultValue = c.value;
        std::vector<AnyValue> hooked;
        // The hook records into a vector local to this turn of the loop, which is gone when the
        // turn ends. That makes the later calls on these clients, which only read, an order to
        // keep.
        RessourceClientsCollection::Entry* e =
            (clients.*c.maker)(location, d, [&hooked](const AnyValue& v) { hooked.push_back(v); });
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->type, c.type) << c.name;
        EXPECT_EQ(e->location, location) << c.name;
        // The types in the table are all different, so each list holds one entry even though the
        // collection itself grows through the loop.
        ASSERT_EQ(clients.list(c.type).size(), 1u) << c.name;
        EXPECT_EQ(clients.list(c.type).front(), e) << c.name;
        EXPECT_EQ(clients.client(c.name)->type(), c.type) << c.name;
        EXPECT_EQ(hooked.size(), 1u) << c.name; // the default, during the build
        EXPECT_TRUE(clients.client(c.name)->isDirty()) << c.name;
        // A second maker call under the same name adds nothing.
        EXPECT_EQ((clients.*c.maker)(location + 100, d, {}), nullptr) << c.name;
        ++location;
    }
    EXPECT_FLOAT_EQ(clients.entry("f")->f[0], 0.5f);
    EXPECT_EQ(clients.entry("i")->i[0], 7);
    // A matrix lies in the float array column by column. For three columns of three, index 4 is
    // the middle of the diagonal, where mat3(3) has its 3.
    EXPECT_FLOAT_EQ(clients.entry("m3")->f[4], 3.f);
    // A boolean vector is stored as integers, so its third component, true, is read as 1.
    EXPECT_EQ(clients.entry("bv4")->i[2], 1);

    OV2::RessourceClientDescriptor image;
    image.name = "image";
    OV2::RessourceClientDescriptor rect;
    rect.name = "rect";
    // For the two sampler makers the number is the texture unit, whereas the makers in the table
    // take a location.
    EXPECT_EQ(clients.addSampler2DClient(3, image)->unit, 3);
    EXPECT_EQ(clients.addSampler2DRectClient(5, rect)->unit, 5);
    EXPECT_EQ(clients.list(C::Sampler2D).size(), 1u);
    EXPECT_EQ(clients.list(C::Sampler2DRect).size(), 1u);
    // Eleven entries from the table and two samplers. The refused second calls have left nothing
    // behind.
    EXPECT_EQ(clients.size(), 13u);
}

namespace {

// A linked program with two samplers and two floats, all active.
struct DescribedProgram
{
    // The fragment shader uses all four uniforms in its output, since a linker may drop one that
    // has no effect, and it would then have no entry.
    DescribedProgram()
    {
        ok = OV2::test::makeOffscreenContext(context, surface)
             && OV2::test::linkProgram(
                 program, "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                 "#version 330 core\nuniform sampler2D first; uniform sampler2D second;\n"
                 "uniform float gain; uniform float width;\nout vec4 c;\n"
                 "void main() { c = texture(first, vec2(gain)) + texture(second, vec2(width)); }\n");
    }
    ~DescribedProgram() { context.doneCurrent(); }

    // The active uniforms' names as the program lists them.
    std::vector<std::string> activeOrder()
    {
        // The order in which a program lists its uniforms is up to the driver. It is asked for
        // here so that the test can expect that order without assuming one.
        auto* f = context.versionFunctions<QOpenGLFunctions_3_3_Core>();
        std::vector<std::string> names;
        GLint count = 0;
        f->glGetProgramiv(program.programId(), GL_ACTIVE_UNIFORMS, &count);
        for (GLint k = 0; k < count; ++k) {
            // The call writes at most the buffer's size including the closing zero. The names in
            // this program are far shorter than 64 characters, so none is cut.
            char name[64] = {};
            GLint size = 0;
            GLenum type = 0;
            f->glGetActiveUniform(program.programId(), GLuint(k), sizeof(name), nullptr, &size, &type, name);
            names.emplace_back(name);
        }
        return names;
    }

    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLShaderProgram program;
    bool ok = false;
};

// Returns without closing the file by hand: the QFile's destructor closes it and writes out what
// is buffered, so the text is complete when the caller opens the path.
QString writeDescriptor(const QTemporaryDir& dir, const QString& text)
{
    const QString path = dir.filePath(QStringLiteral("described.xml"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
    return path;
}

} // namespace

// Builds one descriptor that departs from the program in several ways at once, and checks that the
// program decides which entries exist and in what order while the file supplies labels, ranges and
// defaults.
TEST(RessourceClientsCollectionGL, ADescriptorGivesRangesAndHooksInTheProgramsOrder)
{
    DescribedProgram gl;
    ASSERT_TRUE(gl.ok);
    const std::vector<std::string> order = gl.activeOrder();
    ASSERT_EQ(order.size(), 4u);
    std::vector<std::string> samplers;
    std::vector<std::string> floats;
    // Splits the program's order by kind, because the collection keeps one list for each type. The
    // relative order within each half is what is compared later.
    for (const std::string& n : order)
        (n == "first" || n == "second" ? samplers : floats).push_back(n);

    // The file lists every uniform in the reverse of the program's order,
    // opens with a comment, describes "gain" twice (the first one counts)
    // and carries a field of a name nobody reads.
    QString text = QStringLiteral("<SHADER name=\"t\"><!-- the look's uniforms -->");
    // Walking backwards gives the file the opposite order, so entries that followed the file would
    // come out reversed and fail the comparison.
    for (auto n = order.rbegin(); n != order.rend(); ++n) {
        const QString name = QString::fromStdString(*n);
        if (name == "gain")
            text += "<UNIFORM name=\"gain\"><LABEL>Gain</LABEL><DEFAULT_VAL>.5f</DEFAULT_VAL><MIN_VAL>-2.f</MIN_VAL>"
                    "<MAX_VAL>4.f</MAX_VAL><DESCRIPTION>How loud</DESCRIPTION><COLOUR>red</COLOUR></UNIFORM>"
                    "<UNIFORM name=\"gain\"><LABEL>Second gain</LABEL><DEFAULT_VAL>3.f</DEFAULT_VAL></UNIFORM>";
        else if (name == "width")
            text += "<UNIFORM name=\"width\"><LABEL>Width</LABEL></UNIFORM>";
        else
            text += "<UNIFORM name=\"" + name + "\"><LABEL>" + name + "</LABEL><DEFAULT_VAL>0</DEFAULT_VAL>"
                    "<MIN_VAL>0</MIN_VAL><MAX_VAL>999999</MAX_VAL></UNIFORM>";
    }
    // Describes a uniform the program does not have. It must add no entry, which the size of four
    // below depends on.
    text += QStringLiteral("<UNIFORM name=\"unused\"><DEFAULT_VAL>1.f</DEFAULT_VAL></UNIFORM></SHADER>");
    QTemporaryDir dir;
    const QString path = writeDescriptor(dir, text);

    std::vector<float> hooked;
    // Hooks are found by uniform name. The one on a sampler fails the test if it runs, while the
    // one on "gain" records what it is given.
    const OV2::UniformParameterSetters setters = {{"gain", [&](const AnyValue& v) {
                                                       hooked.push_back(OV2::anyCast<float>(v));
                                                   }},
                                                  {"first", [&](const AnyValue&) { ADD_FAILURE() << "no hook on samplers"; }}};
    RessourceClientsCollection clients;
    OV2::test::MessageCapture capture;
    ASSERT_TRUE(clients.initFromXml(&gl.context, &gl.surface, &gl.program, path.toStdString(), setters));
    EXPECT_EQ(clients.size(), 4u) << "the comment ends nothing; an unused description adds nothing";

    std::vector<std::string> listed;
    // The names are gathered in list order and compared whole, so a missing, an extra or a
    // misplaced entry would show.
    for (const auto* e : clients.list(RessourceClient::Sampler2D))
        listed.push_back(e->name());
    EXPECT_EQ(listed, samplers);
    listed.clear();
    for (const auto* e : clients.list(RessourceClient::Float))
        listed.push_back(e->name());
    EXPECT_EQ(listed, floats);
    for (size_t k = 0; k < samplers.size(); ++k)
        EXPECT_EQ(clients.entry(samplers[k])->unit, int(k)) << "units follow the program's order";

    const RessourceClient* gain = clients.client("gain");
    ASSERT_NE(gain, nullptr);
    // "gain" is described twice and the first description stands: the label is not "Second gain",
    // and the value further down is 0.5 and not 3.
    EXPECT_EQ(clients.entry("gain")->label(), "Gain");
    EXPECT_EQ(gain->descriptor().description, "How loud");
    EXPECT_FLOAT_EQ(OV2::anyCast<float>(gain->descriptor().minimum), -2.0f);
    EXPECT_FLOAT_EQ(OV2::anyCast<float>(gain->descriptor().maximum), 4.0f);
    EXPECT_FLOAT_EQ(clients.entry("gain")->f[0], 0.5f);
    EXPECT_EQ(hooked, std::vector<float>{0.5f}) << "the hook sees the default";
    // A later store runs the hook again with the new value, so it has then seen 0.5 from the build
    // and 1.5 from here.
    clients.setValue("gain", 1.5f);
    EXPECT_EQ(hooked, (std::vector<float>{0.5f, 1.5f}));
    // A float described without a default or range takes its type's.
    EXPECT_FLOAT_EQ(clients.entry("width")->f[0], 1.0f);
    EXPECT_FLOAT_EQ(OV2::anyCast<float>(clients.client("width")->descriptor().maximum), 1.0f);
    EXPECT_TRUE(capture.contains(QStringLiteral("Uniform field name not recognized : COLOUR in file ")));
}

using OV2::test::heapInUse;

// The looks of many shapes are built from one descriptor file: their
// clients read one descriptor per uniform instead of a copy each, until the
// file's text changes.
TEST(RessourceClientsCollectionGL, CollectionsOfOneDescriptorTextShareItsDescriptors)
{
    AmountProgram gl;
    ASSERT_TRUE(gl.ok);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.xml"));
    // The ASSERT inside returns from this lambda alone and not from the test. A file that could
    // not be opened is recorded as a failure while the test goes on.
    auto write = [&path](const QString& defaultText, const QString& description) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("<SHADER name=\"t\"><UNIFORM name=\"amount\"><LABEL>Amount</LABEL>"
                                  "<DESCRIPTION>%1</DESCRIPTION><DEFAULT_VAL>%2</DEFAULT_VAL><MIN_VAL>-1.f</MIN_VAL>"
                                  "</UNIFORM></SHADER>")
                       .arg(description, defaultText)
                       .toUtf8());
    };
    // A description far longer than what a collection needs of its own.
    const QString longDescription(16 * 1024, QLatin1Char('d'));
    write(QStringLiteral(".25f"), longDescription);

    // Uses EXPECT because a function that returns a value cannot hold an ASSERT. After a failed
    // read the caller still gets a collection, so the client is checked for null before use.
    auto build = [&gl, &path]() {
        auto clients = std::make_unique<RessourceClientsCollection>();
        EXPECT_TRUE(clients->initFromXml(&gl.context, &gl.surface, &gl.program, path.toStdString()));
        return clients;
    };
    const auto first = build();
    // Points into the first collection, which stays alive to the end of the test. Its descriptor
    // is the one the later collections are compared with, both before and after the file changes.
    const RessourceClient* amount = first->client("amount");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->descriptor().description.size(), std::size_t(longDescription.size()));
    EXPECT_FLOAT_EQ(OV2::anyCast<float>(amount->descriptor().minimum), -1.0f);
    EXPECT_FLOAT_EQ(OV2::anyCast<float>(amount->descriptor().maximum), 1.0f) << "completed from the type";

    constexpr int many = 40;
    std::vector<std::unique_ptr<RessourceClientsCollection>> more;
    // The vector's room is taken before the first measurement, so the growth measured is that of
    // the collections and not of the list that holds them.
    more.reserve(many);
    const std::size_t before = heapInUse();
    for (int k = 0; k < many; ++k)
        more.push_back(build());
    const std::size_t after = heapInUse();
    for (const auto& clients : more) {
        ASSERT_NE(clients->client("amount"), nullptr);
        // The addresses are compared, not the contents: equal texts in two copies would not do.
        EXPECT_EQ(&clients->client("amount")->descriptor(), &amount->descriptor());
        EXPECT_FLOAT_EQ(clients->entry("amount")->f[0], 0.25f);
        EXPECT_EQ(clients->entry("amount")->label(), "Amount");
    }
    // The figures are unsigned, so a plain difference would wrap to a huge number if the heap had
    // shrunk meanwhile. Such a case counts as 0.
    const double perCollection = double(after > before ? after - before : 0) / many;
    // A quarter of the description is 4096 bytes. A collection with a copy of its own would take
    // at least the 16384 of the text and fail clearly, while ordinary bookkeeping stays well
    // below.
    EXPECT_LT(perCollection, longDescription.size() / 4.0) << "no collection holds a description of its own";

    // A new text is read again; the clients built before keep theirs.
    write(QStringLiteral(".5f"), QStringLiteral("short"));
    const auto changed = build();
    ASSERT_NE(changed->client("amount"), nullptr);
    // The path is the same and the descriptor is not, so sharing has to depend on the text that
    // was read. The checks below show that the older clients keep the long description and the
    // value 0.25.
    EXPECT_NE(&changed->client("amount")->descriptor(), &amount->descriptor());
    EXPECT_EQ(changed->client("amount")->descriptor().description, "short");
    EXPECT_FLOAT_EQ(changed->entry("amount")->f[0], 0.5f);
    EXPECT_EQ(amount->descriptor().description.size(), std::size_t(longDescription.size()));
    EXPECT_FLOAT_EQ(first->entry("amount")->f[0], 0.25f);
}

namespace {

// A program whose vertex shader reads `count` float uniforms named
// prefix0, prefix1, ..., and a descriptor file labelling each `label`N.
struct FloatsProgram
{
    // Writes the shader and its descriptor in one loop so that their names agree. For prefix "s"
    // and a count of 2 the shader adds up "0.0 + s0 + s1", which keeps each uniform in use and
    // therefore active.
    FloatsProgram(const QTemporaryDir& dir, const std::string& prefix, const std::string& label, int count)
    {
        std::string declared, sum = "0.0";
        QString text = QStringLiteral("<SHADER name=\"t\">");
        for (int k = 0; k < count; ++k) {
            const std::string name = prefix + std::to_string(k);
            declared += "uniform float " + name + ";\n";
            sum += " + " + name;
            text += QStringLiteral("<UNIFORM name=\"%1\"><LABEL>%2</LABEL><DEFAULT_VAL>.5f</DEFAULT_VAL></UNIFORM>")
                        .arg(QString::fromStdString(name), QString::fromStdString(label + std::to_string(k)));
        }
        text += QStringLiteral("</SHADER>");
        // The prefix and the count make up the file name, so programs that differ in either can
        // share a directory: "s4.xml" and "s8.xml" lie side by side.
        path = dir.filePath(QString::fromStdString(prefix) + QString::number(count) + QStringLiteral(".xml"));
        OV2::test::writeAll(path, text.toUtf8());
        ok = OV2::test::makeOffscreenContext(context, surface)
             && OV2::test::linkProgram(program,
                                       ("#version 330 core\n" + declared + "void main() { gl_Position = vec4(" + sum
                                        + "); }\n").c_str(),
                                       "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1); }\n");
    }
    ~FloatsProgram() { context.doneCurrent(); }

    // Heap bytes a collection built from the file holds, on the mean of
    // many, each checked for its uniforms' names, labels and values.
    double bytesPerCollection(const std::string& prefix, const std::string& label, int count)
    {
        constexpr int many = 256;
        std::vector<std::unique_ptr<RessourceClientsCollection>> built;
        // Reserved before measuring, so that the vector's own growth is not counted as part of the
        // collections.
        built.reserve(many);
        // The first build reads the file and makes the shared descriptors.
        auto first = std::make_unique<RessourceClientsCollection>();
        EXPECT_TRUE(first->initFromXml(&context, &surface, &program, path.toStdString()));
        // Taken once the first collection exists, which leaves the shared descriptors out of the
        // figure. That collection lives on through the loop, so the descriptors stay in use.
        const std::size_t before = heapInUse();
        for (int k = 0; k < many; ++k) {
            built.push_back(std::make_unique<RessourceClientsCollection>());
            EXPECT_TRUE(built.back()->initFromXml(&context, &surface, &program, path.toStdString()));
        }
        // Read before the checks that follow, since those build strings and may take heap
        // themselves.
        const std::size_t after = heapInUse();
        for (const auto& clients : built) {
            EXPECT_EQ(clients->size(), std::size_t(count));
            for (int k = 0; k < count; ++k) {
                const RessourceClientsCollection::Entry* e = clients->entry(prefix + std::to_string(k));
                // A missing entry is reported and skipped, as reading its label would go through a
                // null pointer. The remaining uniforms are still checked.
                if (!e) {
                    ADD_FAILURE() << "no entry " << prefix << k;
                    continue;
                }
                EXPECT_EQ(e->label(), label + std::to_string(k));
                EXPECT_FLOAT_EQ(e->f[0], 0.5f);
                // A lookup by label has to lead to the client that the entry found by name owns.
                EXPECT_EQ(clients->clientByNameOrLabel(label + std::to_string(k)), e->client.get());
            }
        }
        return double(after > before ? after - before : 0) / many;
    }

    QString path;
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLShaderProgram program;
    bool ok = false;
};

} // namespace

// A look's uniforms on a thousand shapes: each entry reads its name and
// label from the descriptor the collections share, so long names cost a
// collection nothing, and an entry with its client stays small.
TEST(RessourceClientsCollectionGL, EntriesHoldNoNamesOfTheirOwnAndStaySmall)
{
    QTemporaryDir dir;
    const std::string longName(96, 'n'), longLabel(96, 'L');
    struct Case
    {
        std::string prefix, label;
        int count;
    };
    // The first case is the base. The second changes the length of the texts alone and the third
    // the number of uniforms alone, so a difference from the base has one cause.
    const Case cases[] = {{"s", "S", 4}, {longName, longLabel, 4}, {"s", "S", 8}};
    // The heap is the process's: another thread's blocks made or freed
    // while the collections are built move the figure either way, so each
    // figure is the median of five builds.
    double bytes[3] = {};
    for (int c = 0; c < 3; ++c) {
        FloatsProgram gl(dir, cases[c].prefix, cases[c].label, cases[c].count);
        ASSERT_TRUE(gl.ok);
        double builds[5] = {};
        for (double& b : builds)
            b = gl.bytesPerCollection(cases[c].prefix, cases[c].label, cases[c].count);
        // Puts the third smallest of the five figures at index 2, which is the median, without
        // sorting the rest. One or two disturbed builds do not move it far.
        std::nth_element(std::begin(builds), builds + 2, std::end(builds));
        bytes[c] = builds[2];
    }
    // Four uniforms with names and labels of about a hundred characters
    // against four of two: the texts (some 800 bytes a collection) are held
    // once, not per collection.
    EXPECT_LT(bytes[1] - bytes[0], 200.0) << "short names: " << bytes[0] << " B, long names: " << bytes[1] << " B";
    // What one more uniform costs a collection: its entry and its client.
    const double perUniform = (bytes[2] - bytes[0]) / 4.0;
    // The difference is divided by the four uniforms that the third case has more than the first.
    // What a collection costs however many uniforms it has cancels out in the subtraction.
    EXPECT_LT(perUniform, 248.0) << "four uniforms: " << bytes[0] << " B, eight: " << bytes[2] << " B";
}

// Built from a file, a collection keeps no room to spare: every look of
// every shape holds one, and its lists would keep the room they grew into
// (32 slots for 17 uniforms).
TEST(RessourceClientsCollectionGL, ACollectionReadFromAFileKeepsNoSpareRoom)
{
    QTemporaryDir dir;
    // Lists that double as they grow would end with room for 8, 32 and 64 at counts of 5, 17 and
    // 33. The count of 1 covers the smallest list.
    for (int count : {1, 5, 17, 33}) {
        SCOPED_TRACE(count);
        FloatsProgram gl(dir, "s", "S", count);
        ASSERT_TRUE(gl.ok);
        RessourceClientsCollection clients;
        ASSERT_TRUE(clients.initFromXml(&gl.context, &gl.surface, &gl.program, gl.path.toStdString()));
        const std::vector<RessourceClientsCollection::Entry*>& floats = clients.list(RessourceClient::Float);
        EXPECT_EQ(clients.size(), std::size_t(count));
        EXPECT_EQ(floats.size(), std::size_t(count));
        // Equal capacity and size mean that the list was fitted to its final length. The values
        // are then read to show that the entries can still be found by name and hold their
        // defaults.
        EXPECT_EQ(floats.capacity(), floats.size());
        for (int k = 0; k < count; ++k)
            EXPECT_FLOAT_EQ(clients.entry("s" + std::to_string(k))->f[0], 0.5f);
    }
}

// A client made from a type and a setter has nothing of its own to describe. Those of one type can
// therefore point at one descriptor, and another type needs a different one because the default
// and range differ.
TEST(RessourceClient, PlainReceiversOfATypeShareOneDescriptor)
{
    RessourceClient a(RessourceClient::Vec4, [](const AnyValue&) {});
    RessourceClient b(RessourceClient::Vec4, [](const AnyValue&) {});
    RessourceClient other(RessourceClient::Float, [](const AnyValue&) {});
    // Compares addresses, so two equal but separate descriptors would fail.
    EXPECT_EQ(&a.descriptor(), &b.descriptor());
    EXPECT_NE(&a.descriptor(), &other.descriptor());
    EXPECT_EQ(a.descriptor().name, RessourceClient::SimpleClientName);
    EXPECT_EQ(a.descriptor().label, RessourceClient::SimpleClientName);
    EXPECT_EQ(OV2::anyCast<glm::vec4>(a.descriptor().maximum), glm::vec4(1.0f));
    EXPECT_FLOAT_EQ(OV2::anyCast<float>(other.descriptor().defaultValue), 1.0f);
    EXPECT_FALSE(a.value().has_value()) << "a plain receiver's setter is not called at construction";
}

// A client's handle reaches it while it lives and finds it gone after; the
// handle's state is made when a handle is first asked for, not with every
// client, and every handle of a client shares it.
TEST(RessourceClient, AHandleIsMadeWhenFirstAskedAndFindsTheClientGoneAfter)
{
    constexpr int many = 256;
    std::vector<std::unique_ptr<RessourceClient>> clients;
    // Declared after the clients and cleared before them in the loop below. One handle of each
    // client is kept past the measurement for the checks at the end.
    std::vector<RessourceClient::Handle> first;
    // The bytes the first handles of fresh clients take, each: the median
    // of five sets, as another thread's blocks made or freed meanwhile move
    // the process's heap either way.
    double bytes[5] = {};
    for (double& b : bytes) {
        first.clear();
        clients.clear();
        for (int k = 0; k < many; ++k)
            clients.push_back(std::make_unique<RessourceClient>(RessourceClient::Float, [](const AnyValue&) {}));
        // The vector takes its room before the first reading. What is measured afterwards is then
        // what handle() itself allocates.
        first.reserve(many);
        const std::size_t before = heapInUse();
        for (const auto& client : clients)
            first.push_back(client->handle());
        const std::size_t after = heapInUse();
        b = double(after > before ? after - before : 0) / many;
    }
    std::nth_element(std::begin(bytes), bytes + 2, std::end(bytes));
    // A lower bound: state made along with the clients would already be counted in the first
    // reading, and asking for the handles would then add next to nothing.
    EXPECT_GE(bytes[2], 40.0) << "each client's handle state was made with the client, before any handle was asked for";

    std::vector<RessourceClient::Handle> second;
    for (const auto& client : clients)
        second.push_back(client->handle());
    for (int k = 0; k < many; ++k) {
        const RessourceClient* reached = nullptr;
        // withClient() runs the callable with the client and returns true when there is one. The
        // address it saw must be that of the client the handle was taken from.
        EXPECT_TRUE(second[std::size_t(k)].withClient([&](RessourceClient& c) { reached = &c; }));
        EXPECT_EQ(reached, clients[std::size_t(k)].get());
    }
    // Destroys one client while two handles to it remain. Both must then return false without
    // running the callable, and the handle of its neighbour must still work.
    clients[0].reset();
    EXPECT_FALSE(first[0].withClient([](RessourceClient&) { ADD_FAILURE() << "reached a client that is gone"; }));
    EXPECT_FALSE(second[0].withClient([](RessourceClient&) { ADD_FAILURE() << "reached a client that is gone"; }));
    EXPECT_TRUE(first[1].withClient([](RessourceClient&) {}));
    // A handle made on its own belongs to no client and reports that in the same way as one whose
    // client is gone.
    EXPECT_FALSE(RessourceClient::Handle().withClient([](RessourceClient&) {}));

    // A client dropped without ever being asked for a handle.
    auto plain = std::make_unique<RessourceClient>(RessourceClient::Vec4, [](const AnyValue&) {});
    plain.reset();
}
