// The uniform clients of a look on a real context: built from the look's
// descriptor at initialisation, emptied by freeGL, and values set through
// them reaching the screen at the next draw and not before. A look moves with
// time only while a rate it draws with runs: a still look lets the renderer
// rest.

#include "src/appearance/borderappearance.h"
#include "src/appearance/plaincolorappearance.h"
#include "src/core/coreresources.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/geoobject.h"
#include "support/offscreencontexttest.h"
#include "support/testsupport.h"
#include "support/testmesh.h"

#include <QColor>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace OV2;

namespace {

// Each test drives one fixture: a quad filling a small framebuffer, a scene object drawing it, and
// a plain colour look attached to that object. Values are set on the look's clients by uniform
// name, marked dirty, and sent to the program by the next draw. A test must call initializeGL
// before drawing or reading a uniform, since the fixture leaves that to it. Results are checked at
// both ends: the pixel read back from the framebuffer and the uniform read back from the program.
constexpr int kClientsSize = 16;

class LookClients : public test::OffscreenContextTest
{
protected:
    void SetUp() override
    {
        OffscreenContextTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the framebuffer would be created with no usable context.
        if (HasFatalFailure())
            return;
        fbo = std::make_unique<QOpenGLFramebufferObject>(kClientsSize, kClientsSize);
        // The whole frame: the identity projection maps [-1, 1] to it.
        geo.setTessellation({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {0, 1, 2, 0, 2, 3});
        // The object is given the address of geo, which is declared before it and so outlives it.
        object = std::make_unique<SceneGLObject>(&geo);
        look = new PlainColorAppearance();
        object->addAppearance(look);
    }
    void TearDown() override
    {
        // The object and the framebuffer go before the base tears down, while the context their GL
        // resources belong to still exists.
        object.reset();
        fbo.reset();
        OffscreenContextTest::TearDown();
    }

    // Draws the look alone into a cleared framebuffer and returns the middle pixel. It makes the
    // context current itself, so a test can call it straight after initializeGL.
    QColor drawCentre()
    {
        context.makeCurrent(&surface);
        fbo->bind();
        f->glViewport(0, 0, kClientsSize, kClientsSize);
        f->glClearColor(0, 0, 0, 0);
        f->glClear(GL_COLOR_BUFFER_BIT);
        // With blending off the framebuffer keeps the shader's own colour and alpha; blending
        // would mix them with the cleared background.
        f->glDisable(GL_BLEND);
        look->draw(f);
        // Raw bytes: an image would take them as premultiplied.
        unsigned char rgba[4] = {0, 0, 0, 0};
        f->glReadPixels(kClientsSize / 2, kClientsSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return QColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    // The value the program holds now, read back from GL.
    float uploadedFloat(const char* name)
    {
        context.makeCurrent(&surface);
        // GL leaves this untouched when the name has no location, so -1 in a failed expectation
        // points to a missing uniform rather than a wrong value.
        float value = -1.0f;
        const GLuint program = look->program()->programId();
        f->glGetUniformfv(program, f->glGetUniformLocation(program, name), &value);
        return value;
    }

    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    TestMesh geo;
    std::unique_ptr<SceneGLObject> object;
    // Not owning: TearDown resets only the object and the framebuffer.
    PlainColorAppearance* look = nullptr;
};

} // namespace

TEST_F(LookClients, DescriptorClientsLiveBetweenInitialiseAndFreeGL)
{
    EXPECT_EQ(look->clients().size(), 0u) << "no clients before the program exists";
    object->initializeGL(&context, &surface);
    ASSERT_TRUE(look->isInitialized());
    ASSERT_NE(look->program(), nullptr);
    ASSERT_TRUE(look->program()->isLinked());
    for (const char* name : {"plainColor", "mainOpacity", "rotationFrequency", "customCenter"}) {
        SCOPED_TRACE(name);
        // Fatal, because the next line dereferences the client.
        ASSERT_NE(look->clients().client(name), nullptr);
        EXPECT_TRUE(look->clients().client(name)->isDirty()) << "defaults go out with the first draw";
    }
    // Descriptor defaults: transparent black, full opacity.
    EXPECT_EQ(drawCentre().alpha(), 0);
    EXPECT_FLOAT_EQ(uploadedFloat("mainOpacity"), 1.0f);
    EXPECT_FALSE(look->clients().client("plainColor")->isDirty());

    object->freeGL();
    // freeGL empties the set, so a client has to be looked up again after the next initialise, not
    // kept across it.
    EXPECT_EQ(look->clients().size(), 0u);
    object->initializeGL(&context, &surface);
    EXPECT_NE(look->clients().client("plainColor"), nullptr) << "a second initialise builds them again";
}

TEST_F(LookClients, ASetValueIsUploadedAtTheNextDrawOnly)
{
    object->initializeGL(&context, &surface);
    drawCentre(); // defaults out, nothing dirty
    // 0.25 never reaches the program: the first case below replaces it before any draw, and the
    // uniform still reads 1.0 until then.
    look->clients().setValue("mainOpacity", AnyValue(0.25f));
    RessourceClient* opacity = look->clients().client("mainOpacity");
    ASSERT_NE(opacity, nullptr);
    EXPECT_TRUE(opacity->isDirty());
    EXPECT_FLOAT_EQ(uploadedFloat("mainOpacity"), 1.0f) << "nothing is sent before the draw";

    struct Case {
        const char* name;
        glm::vec4 colour;
        float opacity;
        QColor expected;
    };
    // The expected alpha is colour alpha times opacity times 255: 1 * 0.5 gives 127.5 and 0.5 *
    // 0.5 gives 63.75. Green stays 255 at half opacity because the colour is not premultiplied.
    const Case cases[] = {
        {"opaque red", {1, 0, 0, 1}, 1.0f, QColor(255, 0, 0, 255)},
        {"opacity scales alpha only", {0, 1, 0, 1}, 0.5f, QColor(0, 255, 0, 128)},
        {"colour alpha times opacity", {0, 0, 1, 0.5f}, 0.5f, QColor(0, 0, 255, 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        look->clients().setValue("plainColor", AnyValue(c.colour));
        look->clients().setValue("mainOpacity", AnyValue(c.opacity));
        const QColor got = drawCentre();
        EXPECT_EQ(got.red(), c.expected.red());
        EXPECT_EQ(got.green(), c.expected.green());
        EXPECT_EQ(got.blue(), c.expected.blue());
        // 127.5 may be stored as 127 or 128, hence the tolerance of one; the colour channels are
        // exactly 0 or 1 and need none.
        EXPECT_NEAR(got.alpha(), c.expected.alpha(), 1);
        EXPECT_FALSE(look->clients().client("plainColor")->isDirty());
        EXPECT_FLOAT_EQ(uploadedFloat("mainOpacity"), c.opacity);
    }
}

TEST_F(LookClients, RefusedValuesLeaveTheLookAsItWas)
{
    object->initializeGL(&context, &surface);
    look->clients().setValue("plainColor", AnyValue(glm::vec4(1, 0, 0, 1)));
    // Sets the baseline that every refused value is compared with; the comparison includes alpha,
    // here 255.
    ASSERT_EQ(drawCentre(), QColor(255, 0, 0));

    struct Case {
        const char* name;
        std::string uniform;
        AnyValue value;
        QString message;
    };
    const Case cases[] = {
        {"unknown uniform", "noSuchUniform", AnyValue(1.0f),
         QStringLiteral("No such ressource name (noSuchUniform) for wich to set a value !")},
        {"text for a colour", "plainColor", AnyValue(std::string("green")),
         QStringLiteral("Wrong value type for uniform plainColor")},
        {"a point for a float", "mainOpacity", AnyValue(glm::vec2(0.0f, 0.0f)),
         QStringLiteral("Wrong value type for uniform mainOpacity")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before setValue, so the count covers this case's messages
        // only.
        test::MessageCapture capture;
        look->clients().setValue(c.uniform, c.value);
        EXPECT_EQ(capture.count(c.message), 1);
        EXPECT_EQ(drawCentre(), QColor(255, 0, 0));
        EXPECT_FLOAT_EQ(uploadedFloat("mainOpacity"), 1.0f);
    }
}

TEST_F(LookClients, CustomCentreGoesThroughItsClient)
{
    look->setCustomCenter(QVector2D(0.5f, -0.25f)); // before initialise: kept
    object->initializeGL(&context, &surface);
    RessourceClient* centre = look->clients().client("customCenter");
    ASSERT_NE(centre, nullptr);
    // This form of any_cast throws if the client holds another type, so the check covers the type
    // as well as the value.
    EXPECT_EQ(std::any_cast<glm::vec2>(centre->value()), glm::vec2(0.5f, -0.25f))
        << "the descriptor default must not replace the centre the look was given";
    // Goes through the scene object this time, and must reach the same client of the look.
    object->setCustomCenter(QVector2D(-1.0f, 1.0f));
    EXPECT_TRUE(centre->isDirty());
    drawCentre();
    // A vec2 uniform writes two floats, so uploadedFloat, with room for one, cannot be used here.
    float uploaded[2] = {0, 0};
    const GLuint program = look->program()->programId();
    f->glGetUniformfv(program, f->glGetUniformLocation(program, "customCenter"), uploaded);
    EXPECT_FLOAT_EQ(uploaded[0], -1.0f);
    EXPECT_FLOAT_EQ(uploaded[1], 1.0f);
}

TEST_F(LookClients, ALookMovesWithTimeOnlyWhileARateItDrawsWithRuns)
{
    // A full border ignores its side-switch frequency, which is not zero by
    // default: a group with a plain border must not keep the render loop
    // going.
    auto* border = new BorderAppearance();
    // Added before initializeGL, so that one call initialises both looks.
    object->addAppearance(border);
    object->initializeGL(&context, &surface);
    ASSERT_TRUE(border->isInitialized());
    struct Case
    {
        const char* name;
        GLAppearance* look;
        // Applied in order on top of what earlier cases set; an empty list tests the look as it
        // stands.
        std::vector<std::pair<const char*, AnyValue>> values;
        bool moves;
    };
    // The order matters, as values carry over. The rotation speed of 1 set in the second case is
    // still there when the third turns on an axis, and only then does the look move. The last case
    // returns to mode 0 with the frequency still at 0.5, showing that a full border ignores a
    // running rate.
    const Case cases[] = {
        {"plain colour at rest", look, {}, false},
        {"plain colour: a rotation speed and no axis", look, {{"rotationFrequency", AnyValue(1.0f)}}, false},
        {"plain colour: a rotation speed and an axis", look, {{"rotationXActive", AnyValue(true)}}, true},
        {"full border at its defaults", border, {}, false},
        {"half border", border, {{"borderMode", AnyValue(1)}}, true},
        {"half border that does not switch", border, {{"borderSwitchFrequency", AnyValue(0.0f)}}, false},
        {"blinking border", border, {{"borderMode", AnyValue(3)}, {"borderSwitchFrequency", AnyValue(0.5f)}}, true},
        {"full border again", border, {{"borderMode", AnyValue(0)}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, value] : c.values)
            c.look->clients().setValue(name, value);
        // Asked without a draw in between, so the answer must follow the values set on the
        // clients, not those already uploaded.
        EXPECT_EQ(c.look->movesWithTime(), c.moves);
    }
}
