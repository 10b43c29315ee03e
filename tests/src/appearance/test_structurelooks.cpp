// The structure looks drawn on a real context: each instance's copy of the
// outline band lies where the look's formula puts it, instances follow the
// strokes and waves (kept to 1..50), speed changes keep every copy's phase,
// and a warp grid, which has no outline normals, draws nothing.

#include "src/appearance/lookclock.h"
#include "src/appearance/structureappearances.h"
#include "src/core/coreresources.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/curve.h"
#include "support/testsupport.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <glm/vec4.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

constexpr int kSize = 64;
constexpr float kPi = 3.14159265f;

class StructureLooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initCoreResources();
        f = test::makeOffscreenContext(context, surface);
        ASSERT_NE(f, nullptr);
        fbo = std::make_unique<QOpenGLFramebufferObject>(kSize, kSize);
        setRenderClockTime(0.0);
        curve = std::make_unique<Curve>(
            std::vector<Coordinates>{{-0.8f, -0.8f}, {0.8f, -0.8f}, {0.8f, 0.8f}, {-0.8f, 0.8f}});
        curve->setId(GeoObjectID(8101));
    }
    void TearDown() override
    {
        objects.clear();
        curve.reset();
        grid.reset();
        fbo.reset();
        context.doneCurrent();
    }

    GLAppearance* addLook(GeoObject* geo, GLAppearance* look)
    {
        objects.push_back(std::make_unique<SceneGLObject>(geo));
        objects.back()->addAppearance(look);
        objects.back()->initializeGL(&context, &surface);
        return look;
    }

    QImage draw(GLAppearance* look, float time)
    {
        context.makeCurrent(&surface);
        fbo->bind();
        f->glViewport(0, 0, kSize, kSize);
        f->glClearColor(0, 0, 0, 0);
        f->glClear(GL_COLOR_BUFFER_BIT);
        f->glDisable(GL_BLEND);
        look->program()->bind();
        look->program()->setUniformValue("time", time);
        look->draw(f);
        return fbo->toImage(false);
    }

    static int alphaAt(const QImage& image, Coordinates p)
    {
        const int px = int((p.x + 1.0f) * 0.5f * kSize);
        const int py = int((1.0f - (p.y + 1.0f) * 0.5f) * kSize);
        if (px < 0 || py < 0 || px >= kSize || py >= kSize)
            return -1;
        return qAlpha(image.pixel(px, py));
    }

    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::unique_ptr<Curve> curve;
    std::unique_ptr<BilinearPatch> grid;
    std::vector<std::unique_ptr<SceneGLObject>> objects;
};

Coordinates rotateCcw(Coordinates v, float a)
{
    return Coordinates(v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a));
}

// Where a copy puts an outline sample and its pushed twin: the formula of
// each look turned into a map of the sample and of its normal offset.
struct CopyCase
{
    const char* name;
    std::function<GLAppearance*()> make;
    std::vector<std::pair<std::string, AnyValue>> params;
    std::function<Coordinates(Coordinates)> place;  // sample -> copy
    std::function<Coordinates(Coordinates)> offset; // normal x thickness -> push
    float thickness;
    int alpha;
};

} // namespace

TEST_F(StructureLooks, CopiesLieWhereTheFormulaPutsThem)
{
    const float t = 0.1f;
    const Coordinates c(0.0f, 0.0f);
    const std::vector<CopyCase> cases = {
        {"radial glow at phase 0.5: the half-radius ring", [] { return new RadialGlowAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.5f)}},
         [=](Coordinates p) { return c + (p - c) * 0.5f; }, [](Coordinates n) { return n; }, t, 255},
        {"radial glow at phase 0.8", [] { return new RadialGlowAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.8f)}},
         [=](Coordinates p) { return c + (p - c) * 0.8f; }, [](Coordinates n) { return n; }, t, 255},
        {"round trip at i = 0: the outline scaled by the depth", [] { return new RoundTripAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.0f)}, {"depth", AnyValue(0.8f)}},
         [=](Coordinates p) { return c + (p - c) * 0.8f; }, [](Coordinates n) { return n; }, t, 255},
        {"round trip at i = 0.5: mirrored in x and tilted 30 degrees", [] { return new RoundTripAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.25f)}, {"depth", AnyValue(0.8f)}},
         [=](Coordinates p) {
             Coordinates v = (p - c) * 0.4f;
             v.x = -v.x;
             return c + rotateCcw(v, kPi / 6.0f);
         },
         [](Coordinates n) { return rotateCcw(Coordinates(-n.x, n.y), kPi / 6.0f); }, t, 255},
        {"round trip on the other path tilts the other way", [] { return new RoundTripAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.25f)}, {"depth", AnyValue(0.8f)}, {"path", AnyValue(1)}},
         [=](Coordinates p) {
             Coordinates v = (p - c) * 0.4f;
             v.x = -v.x;
             return c + rotateCcw(v, -kPi / 6.0f);
         },
         [](Coordinates n) { return rotateCcw(Coordinates(-n.x, n.y), -kPi / 6.0f); }, t, 255},
    };
    const std::vector<Coordinates>& samples = curve->polygonVertices();
    const std::vector<Coordinates>& normals = curve->polygonNormals();
    for (const CopyCase& k : cases) {
        SCOPED_TRACE(k.name);
        GLAppearance* look = addLook(curve.get(), k.make());
        look->clients().setValue("color", AnyValue(glm::vec4(1, 1, 1, 1)));
        look->clients().setValue("thickness", AnyValue(k.thickness));
        for (const auto& p : k.params)
            look->clients().setValue(p.first, p.second);
        const QImage image = draw(look, 0.0f);
        // The middle samples of the four sides, where the normal is
        // perpendicular to the band (sinth 1).
        for (size_t s = 1; s < samples.size(); s += 2) {
            SCOPED_TRACE(::testing::Message() << "sample " << s);
            const Coordinates base = k.place(samples[s]);
            const Coordinates push = k.offset(normals[s] * k.thickness);
            EXPECT_EQ(alphaAt(image, base + push * 0.5f), k.alpha) << "inside the band";
            EXPECT_EQ(alphaAt(image, base + push * 2.0f), 0) << "beyond the thickness";
            EXPECT_EQ(alphaAt(image, base - push * 0.8f), 0) << "on the other side";
        }
        objects.clear();
    }
}

TEST_F(StructureLooks, StrokesAndWavesMakeTheInstances)
{
    struct Case {
        int strokes, waves, instances;
    };
    const Case cases[] = {{3, 2, 6}, {1, 1, 1}, {50, 50, 2500}, {80, 2, 100}, {0, 3, 3}, {-4, -4, 1}, {7, 51, 350}};
    for (bool roundTrip : {false, true}) {
        GLAppearance* look = addLook(curve.get(), roundTrip ? static_cast<GLAppearance*>(new RoundTripAppearance())
                                                            : new RadialGlowAppearance());
        EXPECT_EQ(look->instancesNumber(), 1) << "descriptor defaults: one stroke, one wave";
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.strokes << " strokes, " << c.waves << " waves");
            look->clients().setValue("strokes", AnyValue(c.strokes));
            look->clients().setValue("waves", AnyValue(c.waves));
            EXPECT_EQ(look->instancesNumber(), c.instances);
        }
        objects.clear();
    }
}

// Two strokes of one wave: offsets -0.25 and 0 put the copies at 0.25 and
// 0.5 of the way out, with alphas 0.75 and 1; both are drawn.
TEST_F(StructureLooks, EveryInstanceIsDrawnWithItsOwnId)
{
    GLAppearance* look = addLook(curve.get(), new RadialGlowAppearance());
    look->clients().setValue("color", AnyValue(glm::vec4(1, 1, 1, 1)));
    look->clients().setValue("thickness", AnyValue(0.06f));
    look->clients().setValue("speed", AnyValue(0.0f));
    look->clients().setValue("phaseOffset", AnyValue(0.5f));
    look->clients().setValue("strokes", AnyValue(2));
    const QImage image = draw(look, 0.0f);
    const Coordinates n = curve->polygonNormals()[1];
    const Coordinates side = curve->polygonVertices()[1];
    EXPECT_NEAR(alphaAt(image, side * 0.25f + n * 0.03f), 191, 1) << "stroke 0";
    EXPECT_EQ(alphaAt(image, side * 0.5f + n * 0.03f), 255) << "stroke 1";
    EXPECT_EQ(alphaAt(image, side * 0.75f + n * 0.03f), 0);
}

TEST_F(StructureLooks, SpeedChangesKeepEveryCopyInPlace)
{
    for (bool roundTrip : {false, true}) {
        SCOPED_TRACE(roundTrip ? "round trip" : "radial glow");
        auto* look = static_cast<WaveStrokeLook*>(addLook(
            curve.get(), roundTrip ? static_cast<GLAppearance*>(new RoundTripAppearance()) : new RadialGlowAppearance()));
        look->clients().setValue("color", AnyValue(glm::vec4(1, 1, 1, 1)));
        look->clients().setValue("thickness", AnyValue(0.08f));
        look->clients().setValue("strokes", AnyValue(3));
        look->clients().setValue("phaseOffset", AnyValue(0.125f));
        const double T = 1.0e6;
        setRenderClockTime(T);
        for (float speed : {0.5f, 1.5f, 0.0f, 2.0f}) {
            const QImage before = draw(look, float(T));
            look->clients().setValue("speed", AnyValue(speed));
            const QImage after = draw(look, float(T));
            EXPECT_EQ(before, after) << "speed " << speed;
        }
        EXPECT_FLOAT_EQ(look->scaledSpeed(), 0.002f);
        EXPECT_NE(draw(look, float(T)), draw(look, float(T + 150.0))) << "the copies move at the new speed";
        // A clock reset restarts the continuity; the speed stays.
        look->resetContinuityOffsets();
        EXPECT_EQ(look->continuityOffset(), 0.0f);
        EXPECT_FLOAT_EQ(look->scaledSpeed(), 0.002f);
        objects.clear();
    }
}

TEST_F(StructureLooks, AWarpGridDrawsNothingAndIsReportedOnce)
{
    grid = std::make_unique<BilinearPatch>(Coordinates(-0.8f, 0.8f), Coordinates(0.8f, 0.8f),
                                           Coordinates(-0.8f, -0.8f), Coordinates(0.8f, -0.8f), 3, 3, 4);
    grid->setId(GeoObjectID(8102));
    test::MessageCapture capture;
    for (bool roundTrip : {false, true}) {
        GLAppearance* look = addLook(grid.get(), roundTrip ? static_cast<GLAppearance*>(new RoundTripAppearance())
                                                           : new RadialGlowAppearance());
        ASSERT_TRUE(look->isInitialized());
        EXPECT_EQ(look->indexCount(), 0);
        look->clients().setValue("color", AnyValue(glm::vec4(1, 1, 1, 1)));
        const QImage image = draw(look, 0.0f);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
        grid->translate({0.05f, 0.0f});
    }
    EXPECT_EQ(capture.count(QStringLiteral("RingBandBackend::initializeBuffers Not a curve: the look draws nothing")), 2)
        << "once per look";
}
