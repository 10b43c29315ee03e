// Every look the effects put on a shape is drawn inside the shape's outline,
// through the renderer as a scene draws it: on a concave Bezier curve, on
// the same outline as a polygon (fast and accurate) and at several moments
// of the looks' animations, no pixel of the bounding box outside the
// outline is coloured, while the inside is.

#include "src/appearance/blankappearance.h"
#include "src/appearance/effectappearance.h"
#include "src/appearance/glappearance.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/curve.h"
#include "support/scenerenderfixture.h"
#include "support_polygon.h"

#include <glm/vec4.hpp>

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace OV2;
using OV2::test::insidePolygon;
using OV2::test::polygonEdgeDistance;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
// Canvas units are half the frame height.
constexpr float kPixelsPerUnit = 90.0f;

// A U whose notch reaches down to the middle: anchors in order.
const std::vector<Coordinates> kCup = {{-0.9f, -0.8f}, {0.9f, -0.8f}, {0.9f, 0.8f},   {0.4f, 0.8f},
                                       {0.4f, -0.2f},  {-0.4f, -0.2f}, {-0.4f, 0.8f}, {-0.9f, 0.8f}};

// The cup's outline as a Bezier curve: straight segments whose tangents lie
// on the chords, so the curve is not a polygon and keeps 32 samples a
// segment.
std::unique_ptr<Curve> bezierCup()
{
    std::vector<Coordinates> raw;
    for (std::size_t i = 0; i < kCup.size(); ++i) {
        const Coordinates p = kCup[i], q = kCup[(i + 1) % kCup.size()];
        raw.push_back(p);
        raw.push_back(p + (q - p) * 0.3f);
        raw.push_back(p + (q - p) * 0.7f);
    }
    return Curve::fromRawBezierPoints(raw);
}

// Canvas position of the centre of pixel (column, row) of the read-back
// (top row first).
Coordinates canvasAt(int column, int row)
{
    return Coordinates((float(column) + 0.5f - 0.5f * kWidth) / kPixelsPerUnit,
                       (0.5f * kHeight - float(row) - 0.5f) / kPixelsPerUnit);
}

// Where each pixel of the read-back lies: in the bounding box a pixel and
// a half or more inside or outside the outline, or elsewhere (the edge
// itself is left to antialiasing).
enum class Zone : signed char { Elsewhere, Inside, Outside };

std::vector<Zone> zones(const std::vector<Coordinates>& outline)
{
    std::vector<Zone> z(std::size_t(kWidth * kHeight), Zone::Elsewhere);
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column) {
            const Coordinates p = canvasAt(column, row);
            if (p.x < -0.9f || p.x > 0.9f || p.y < -0.8f || p.y > 0.8f)
                continue;
            if (polygonEdgeDistance(outline, p.x, p.y) * kPixelsPerUnit < 1.5f)
                continue;
            z[std::size_t(row * kWidth + column)] = insidePolygon(outline, p.x, p.y) ? Zone::Inside : Zone::Outside;
        }
    return z;
}

struct Coverage
{
    int inside = 0;
    int outside = 0;
    Coordinates firstOutside{0.0f, 0.0f};
};

// Adds the coloured pixels of the image to the counts of their zones.
void addCoverage(Coverage& c, const QImage& image, const std::vector<Zone>& zone)
{
    for (int row = 0; row < kHeight; ++row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (int column = 0; column < kWidth; ++column) {
            const Zone z = zone[std::size_t(row * kWidth + column)];
            if (z == Zone::Elsewhere || qAlpha(line[column]) == 0)
                continue;
            if (z == Zone::Inside)
                ++c.inside;
            else if (c.outside++ == 0)
                c.firstOutside = canvasAt(column, row);
        }
    }
}

class LooksInsideOutline : public test::SceneRenderFixture
{
protected:
    LooksInsideOutline() : SceneRenderFixture(kWidth, kHeight) {}
    void SetUp() override
    {
        installDefaultSceneLook();
        SceneRenderFixture::SetUp();
    }
    void releaseMeshes() override { shapes.clear(); }

    std::vector<std::unique_ptr<Curve>> shapes;
};

struct ShapeCase
{
    const char* name;
    bool polygon;
    bool accurate;
};

} // namespace

// The effects' looks by their number in a group's effect list; the
// texture look (2) is drawn on warp grids only, and the snake and rotation
// effects make none.
TEST_F(LooksInsideOutline, NoLookColoursTheBoundingBoxOutsideAConcaveOutline)
{
    struct LookCase
    {
        int effect;
        const char* name;
        // Float values that make the look wide enough to be seen.
        std::vector<std::pair<const char*, float>> settings;
    };
    const LookCase looks[] = {{0, "border", {{"borderThickness", 0.1f}}},
                              {1, "lines", {{"linesThickness", 0.1f}}},
                              {3, "plain colour", {}},
                              {4, "gradient", {}},
                              {6, "inside", {}},
                              {7, "outside", {}},
                              {8, "corners", {}},
                              {9, "swipe", {}},
                              {11, "stairs", {}},
                              {12, "hypno", {}},
                              {13, "stripes", {}},
                              {14, "double stripes", {}},
                              {15, "mosaic", {}},
                              {16, "radial glow", {}},
                              {17, "wireframe", {}},
                              {18, "round trip", {}},
                              {19, "strokes", {}},
                              {20, "origami", {}},
                              {21, "elastic", {}}};
    const ShapeCase shapeCases[] = {{"Bezier curve", false, false},
                                    {"fast polygon", true, false},
                                    {"accurate polygon", true, true}};
    // Moments of the animations, in render-clock milliseconds.
    const double moments[] = {0.0, 730.0, 1900.0, 4150.0};
    quint32 id = 95000;
    for (const ShapeCase& shapeCase : shapeCases) {
        const std::vector<Zone> zone = zones((shapeCase.polygon ? std::make_unique<Curve>(kCup) : bezierCup())->outline());
        for (const LookCase& lookCase : looks) {
            SCOPED_TRACE(std::string(lookCase.name) + " on a " + shapeCase.name);
            shapes.push_back(shapeCase.polygon ? std::make_unique<Curve>(kCup) : bezierCup());
            Curve* shape = shapes.back().get();
            shape->setId(GeoObjectID(++id));
            ASSERT_EQ(shape->isPolygon(), shapeCase.polygon);
            shape->setAccurateRendering(shapeCase.accurate);

            const RenderGroupID group = scene->addRenderGroup(RenderGroupID());
            auto* object = new SceneGLObject(shape);
            const SceneObjectID objectId = scene->addSceneObject(group, object, -1, SceneObjectID());
            GLAppearance* look = createEffectAppearance(lookCase.effect);
            ASSERT_NE(look, nullptr);
            scene->addAppearance(group, objectId, look);
            // Most looks' colours start transparent.
            for (const RessourceClientsCollection::Entry* colour : look->clients().list(RessourceClient::Vec4))
                look->clients().setValue(colour->name(), AnyValue(glm::vec4(1.0f, 0.6f, 0.2f, 1.0f)));
            for (const auto& [name, value] : lookCase.settings)
                look->clients().setValue(name, AnyValue(value));

            Coverage total;
            for (double moment : moments) {
                renderer.advanceClockFixedStep(moment - renderer.time());
                QImage image = render();
                ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
                addCoverage(total, image.convertToFormat(QImage::Format_ARGB32), zone);
            }
            EXPECT_GT(total.inside, 0) << "the look draws inside its shape";
            EXPECT_EQ(total.outside, 0) << "coloured outside the outline, first at " << total.firstOutside.x << ", "
                                        << total.firstOutside.y;
            scene->removeRenderGroup(group);
        }
    }
}
