// The common rotation of the looks: turned about Z first, then Y, then X,
// about the custom centre when asked; and the accurate fill through the
// stencil, which stays exact on a concave shape and turns with the look.

#include "lookframe.h"

#include "src/appearance/blankappearance.h"
#include "src/appearance/fillpatternappearances.h"
#include "src/appearance/plaincolorappearance.h"
#include "src/core/glrenderer.h"
#include "src/core/glrendertexture.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "support/scenerenderfixture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

using namespace OV2;

namespace {

constexpr int kRotationSize = 96;

using Vec3 = std::array<float, 3>;

// The three turns of the common rotation by theta, on a column vector.
Vec3 turn(char axis, const Vec3& v, float theta)
{
    const float c = std::cos(theta), s = std::sin(theta);
    switch (axis) {
    case 'Z':
        return {v[0] * c - v[1] * s, v[0] * s + v[1] * c, 0.0f};
    case 'Y':
        return {v[0] * c - v[2] * s, v[1], v[0] * s + v[2] * c};
    default:
        return {v[0], v[1] * c + v[2] * s, -v[1] * s + v[2] * c};
    }
}

Coordinates turned(const std::string& order, Coordinates p, float theta)
{
    Vec3 v{p.x, p.y, 0.0f};
    for (char axis : order)
        v = turn(axis, v, theta);
    return Coordinates(v[0], v[1]);
}

class LookRotation : public test::LookFrame
{
protected:
    LookRotation() : LookFrame(kRotationSize) {}
};

} // namespace

// A small square off the rotation centre, turned a sixth of a turn: its
// middle lands where Z, then Y, then X put it, and not where another order
// of the same turns would.
TEST_F(LookRotation, TurnsAboutZThenYThenX)
{
    const Coordinates centre(-0.1f, 0.05f);
    const Coordinates middle(0.5f, 0.5f);
    const float half = 0.07f;
    const float theta = 6.2831853f / 6.0f;
    struct Case {
        bool x, y, z;
    };
    const Case cases[] = {{false, false, false}, {false, false, true}, {false, true, false}, {true, false, false},
                          {false, true, true},
                          {true, false, true},  {true, true, false},  {true, true, true}};
    for (const Case& c : cases) {
        std::string order;
        if (c.z)
            order += 'Z';
        if (c.y)
            order += 'Y';
        if (c.x)
            order += 'X';
        SCOPED_TRACE(order);
        GeoObject* shape = keep(std::make_unique<Curve>(std::vector<Coordinates>{
            middle + Coordinates(-half, -half), middle + Coordinates(half, -half), middle + Coordinates(half, half),
            middle + Coordinates(-half, half)}));
        GLAppearance* look = addLook(shape, new PlainColorAppearance());
        look->clients().setValue("plainColor", AnyValue(glm::vec4(1, 1, 1, 1)));
        look->clients().setValue("usesCustomRotationCenter", AnyValue(true));
        look->clients().setValue("customCenter", AnyValue(glm::vec2(centre.x, centre.y)));
        look->clients().setValue("rotationPhaseOffset", AnyValue(1.0f / 6.0f));
        look->clients().setValue("rotationXActive", AnyValue(c.x));
        look->clients().setValue("rotationYActive", AnyValue(c.y));
        look->clients().setValue("rotationZActive", AnyValue(c.z));
        const QImage image = drawImage(look, 0.0f);
        const Coordinates want = centre + turned(order, middle - centre, theta);
        EXPECT_EQ(alphaAt(image, want), 255) << "at " << want.x << ", " << want.y;
        std::string other = order;
        std::sort(other.begin(), other.end());
        int elsewhere = 0;
        do {
            const Coordinates p = centre + turned(other, middle - centre, theta);
            if (std::hypot(p.x - want.x, p.y - want.y) > 0.15f) {
                EXPECT_EQ(alphaAt(image, p), 0) << other << " would put it at " << p.x << ", " << p.y;
                ++elsewhere;
            }
        } while (std::next_permutation(other.begin(), other.end()));
        if (order.size() > 1) {
            EXPECT_GT(elsewhere, 0) << "another order lands elsewhere";
        }
        objects.clear();
    }
}

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// Canvas point to a pixel of the read-back (top row first).
QPoint pixel(Coordinates p)
{
    return QPoint(int(std::lround(160.f + p.x * 90.f)), int(std::lround(90.f - p.y * 90.f)));
}

class AccurateFill : public OV2::test::SceneRenderFixture
{
protected:
    AccurateFill() : SceneRenderFixture(kWidth, kHeight) {}
    void SetUp() override
    {
        installDefaultSceneLook();
        SceneRenderFixture::SetUp();
    }
    void releaseMeshes() override { shapes.clear(); }

    std::vector<std::unique_ptr<Curve>> shapes;
};

// A U of straight Bezier segments (tangents on the chords, so the curve is
// filled by a fan from its centroid, which covers the notch).
std::unique_ptr<Curve> cup(quint32 id)
{
    const std::vector<Coordinates> anchors = {{-0.9f, -0.8f}, {0.9f, -0.8f}, {0.9f, 0.8f},  {0.4f, 0.8f},
                                              {0.4f, -0.3f},  {-0.4f, -0.3f}, {-0.4f, 0.8f}, {-0.9f, 0.8f}};
    std::vector<Coordinates> raw;
    for (size_t i = 0; i < anchors.size(); ++i) {
        const Coordinates p = anchors[i], q = anchors[(i + 1) % anchors.size()];
        raw.push_back(p);
        raw.push_back(p + (q - p) * 0.3f);
        raw.push_back(p + (q - p) * 0.7f);
    }
    std::unique_ptr<Curve> curve = Curve::fromRawBezierPoints(raw);
    curve->setId(GeoObjectID(id));
    return curve;
}

} // namespace

// The stencil filled by the scene object's blank look keeps the notch of a
// concave shape empty, and it turns with the look's rotation: a quarter
// turn about Z lays the U on its side, notch and all.
TEST_F(AccurateFill, ConcaveShapeIsFilledExactlyAndTheStencilTurnsWithTheLook)
{
    struct Case {
        const char* name;
        float phase; // of the Z rotation, in turns
        std::vector<Coordinates> inside, notch;
    };
    // Turned by a quarter (counter-clockwise): (x, y) goes to (-y, x).
    const Case cases[] = {
        {"upright", 0.0f, {{-0.65f, 0.3f}, {0.0f, -0.6f}, {0.65f, 0.5f}}, {{0.0f, 0.3f}, {0.15f, 0.1f}}},
        // The first two lie in the notch of the unturned shape.
        {"turned a quarter", 0.25f, {{0.35f, 0.5f}, {0.35f, -0.2f}, {0.6f, 0.0f}, {-0.5f, 0.65f}, {-0.5f, -0.65f}},
         {{-0.3f, 0.0f}, {-0.1f, 0.15f}}},
    };
    quint32 id = 93000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = manager->scene(manager->addScene(SceneID()));
        const RenderGroupID group = scene->addRenderGroup(RenderGroupID());
        shapes.push_back(cup(++id));
        Curve* shape = shapes.back().get();
        ASSERT_FALSE(shape->isPolygon());
        auto* object = new SceneGLObject(shape);
        const SceneObjectID objectId = scene->addSceneObject(group, object, -1, SceneObjectID());
        auto* look = new GradientAppearance();
        scene->addAppearance(group, objectId, look);
        ASSERT_TRUE(look->usesStencilFill());
        look->clients().setValue("gradientColor1", AnyValue(glm::vec4(1, 1, 0, 1)));
        look->clients().setValue("gradientColor2", AnyValue(glm::vec4(1, 1, 0, 1)));
        look->clients().setValue("rotationZActive", AnyValue(true));
        look->clients().setValue("rotationPhaseOffset", AnyValue(c.phase));
        const QImage image = render();
        for (const Coordinates& p : c.inside)
            EXPECT_GT(image.pixelColor(pixel(p)).alpha(), 200) << "inside at " << p.x << ", " << p.y;
        for (const Coordinates& p : c.notch)
            EXPECT_EQ(image.pixelColor(pixel(p)).alpha(), 0) << "in the notch at " << p.x << ", " << p.y;
    }
    context.makeCurrent(&surface);
    manager.reset();
}
