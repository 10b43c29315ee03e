// Every look the effects put on a shape is drawn inside the shape's outline,
// through the renderer as a scene draws it: on a concave Bezier curve, on
// the same outline as a polygon (fast and accurate) and at several moments
// of the looks' animations, no pixel of the bounding box outside the
// outline is coloured, while the inside is.

#include "src/appearance/blankappearance.h"
#include "src/appearance/borderappearance.h"
#include "src/appearance/effectappearance.h"
#include "src/appearance/glappearance.h"
#include "src/appearance/glappearancebackend.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/curve.h"
#include "support/offscreencontexttest.h"
#include "support/scenerenderfixture.h"
#include "support/testmesh.h"
#include "support_polygon.h"

#include <glm/vec4.hpp>

#include <QImage>
#include <QOpenGLFramebufferObject>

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

namespace {

// Shapes of one context, each with its looks, drawn one look at a time into
// a small frame buffer.
class SharedVertexArray : public test::OffscreenContextTest
{
protected:
    static constexpr int kSize = 32;

    void SetUp() override
    {
        OffscreenContextTest::SetUp();
        fbo = std::make_unique<QOpenGLFramebufferObject>(kSize, kSize);
    }
    void TearDown() override
    {
        objects.clear();
        shapes.clear();
        fbo.reset();
        OffscreenContextTest::TearDown();
    }

    // The shape's object, at index `slot` of `objects`, initialised.
    SceneGLObject* addObject(std::unique_ptr<GeoObject> shape, GLAppearance* look)
    {
        static quint32 nextId = 7000;
        shape->setId(GeoObjectID(++nextId));
        shapes.push_back(std::move(shape));
        objects.push_back(std::make_unique<SceneGLObject>(shapes.back().get()));
        objects.back()->addAppearance(look);
        objects.back()->initializeGL(&context, &surface);
        EXPECT_TRUE(look->isInitialized());
        return objects.back().get();
    }
    // A square of the frame, in canvas units ([-1, 1] both ways), in one colour.
    BlankAppearance* addSquare(float x0, float y0, float x1, float y1, const QColor& colour)
    {
        auto mesh = std::make_unique<TestMesh>();
        mesh->setTessellation({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {0, 1, 2, 0, 2, 3});
        auto* look = new BlankAppearance();
        look->setColor(colour);
        addObject(std::move(mesh), look);
        return look;
    }
    QImage drawAlone(GLAppearance* look)
    {
        context.makeCurrent(&surface);
        fbo->bind();
        f->glViewport(0, 0, kSize, kSize);
        f->glClearColor(0, 0, 0, 0);
        f->glClear(GL_COLOR_BUFFER_BIT);
        look->draw(f);
        f->glFinish();
        return fbo->toImage(); // top row first
    }

    // What a draw of the backend reads: the vertex array, its index
    // buffer and the buffer of attribute 0.
    struct Bound
    {
        GLint vertexArray = 0, indexBuffer = 0, vertexBuffer = 0;
    };
    Bound bound(GLAppearanceBackend* backend)
    {
        context.makeCurrent(&surface);
        backend->bindVertexArray(f);
        Bound b;
        f->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &b.vertexArray);
        f->glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &b.indexBuffer);
        f->glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &b.vertexBuffer);
        f->glBindVertexArray(0);
        return b;
    }

    std::vector<std::unique_ptr<GeoObject>> shapes;
    std::vector<std::unique_ptr<SceneGLObject>> objects;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

// Pixel (column, row) of the read-back, top row first, at the centre of the
// canvas square [x0, x1] x [y0, y1].
QColor centreOf(const QImage& image, float x0, float y0, float x1, float y1)
{
    const float x = 0.5f * (x0 + x1), y = 0.5f * (y0 + y1);
    return image.pixelColor(int((x + 1.0f) * 0.5f * float(image.width())),
                            int((1.0f - y) * 0.5f * float(image.height())));
}

} // namespace

// The looks of many shapes draw through one vertex array of their context,
// each pointed at its own buffers and attribute layout: every look, drawn
// in any order after looks of other layouts, draws its own vertices as it
// did first.
TEST_F(SharedVertexArray, TheLooksOfManyShapesDrawThroughOneVertexArrayEachItsOwnVertices)
{
    struct Square
    {
        float x0, y0, x1, y1;
        QColor colour;
    };
    const Square squares[] = {{-1.0f, 0.0f, 0.0f, 1.0f, Qt::red},
                              {0.0f, 0.0f, 1.0f, 1.0f, Qt::green},
                              {-1.0f, -1.0f, 0.0f, 0.0f, Qt::blue},
                              {0.0f, -1.0f, 1.0f, 0.0f, Qt::white}};
    std::vector<GLAppearance*> looks;
    for (const Square& q : squares)
        looks.push_back(addSquare(q.x0, q.y0, q.x1, q.y1, q.colour));
    // A border on a curve: another vertex format (four attributes) among
    // the plain looks' one.
    auto* border = new BorderAppearance();
    addObject(std::make_unique<Curve>(std::vector<Coordinates>{{-0.6f, -0.6f}, {0.6f, -0.6f}, {0.6f, 0.6f},
                                                                {-0.6f, 0.6f}}),
              border);
    border->clients().setValue("borderColor", AnyValue(glm::vec4(1, 1, 0, 1)));
    border->clients().setValue("borderThickness", AnyValue(0.125f));
    border->program()->bind();
    border->program()->setUniformValue("time", 0.0f);
    looks.insert(looks.begin() + 2, border);

    std::vector<QImage> first;
    for (GLAppearance* look : looks)
        first.push_back(drawAlone(look));
    for (std::size_t k = 0; k < 4; ++k) {
        const Square& q = squares[k];
        const QImage& image = first[k < 2 ? k : k + 1];
        EXPECT_EQ(centreOf(image, q.x0, q.y0, q.x1, q.y1), q.colour) << "square " << k;
        for (std::size_t other = 0; other < 4; ++other)
            if (other != k)
                EXPECT_EQ(centreOf(image, squares[other].x0, squares[other].y0, squares[other].x1, squares[other].y1)
                              .alpha(),
                          0)
                    << "square " << k << " drawn over square " << other;
    }
    EXPECT_GT(std::count_if(first[2].constBits(), first[2].constBits() + first[2].sizeInBytes(),
                            [](uchar b) { return b != 0; }),
              0)
        << "the border draws";

    const std::size_t orders[][5] = {{4, 3, 2, 1, 0}, {2, 0, 2, 4, 2}, {1, 1, 3, 2, 0}};
    for (const auto& order : orders)
        for (std::size_t k : order)
            EXPECT_EQ(drawAlone(looks[k]), first[k]) << "look " << k << " after the others";

    const Bound one = bound(looks[0]->backend());
    for (GLAppearance* look : looks) {
        const Bound b = bound(look->backend());
        EXPECT_EQ(b.vertexArray, one.vertexArray) << "one vertex array for every backend of the context";
        EXPECT_EQ(GLuint(b.vertexBuffer), look->backend()->vertexBuffer());
        EXPECT_EQ(GLuint(b.indexBuffer), look->backend()->vertexBuffer()) << "the indices follow the vertices";
    }
}

// A backend's vertices and indices lie in one GL buffer, the indices after
// the vertex data; an edit of the shape rewrites the vertices and leaves
// the indices whole, and the look draws the shape as it is now.
TEST_F(SharedVertexArray, VerticesAndIndicesShareOneBufferThroughAnEdit)
{
    auto mesh = std::make_unique<TestMesh>();
    TestMesh* square = mesh.get();
    const std::vector<GeoObject::Triangles::value_type> triangles = {0, 1, 2, 0, 2, 3};
    square->setTessellation({{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 1.0f}}, triangles);
    auto* look = new BlankAppearance();
    look->setColor(Qt::red);
    addObject(std::move(mesh), look);
    GLAppearanceBackend* backend = look->backend();
    ASSERT_NE(backend, nullptr);

    auto bufferHoldsTheBackend = [&](const char* when) {
        SCOPED_TRACE(when);
        context.makeCurrent(&surface);
        const std::vector<unsigned char>& vertices = backend->vertexData();
        ASSERT_FALSE(vertices.empty());
        EXPECT_GE(backend->indexOffset(), vertices.size());
        EXPECT_EQ(backend->indexOffset() % sizeof(std::uint32_t), 0u);
        GLint size = 0;
        f->glBindBuffer(GL_COPY_READ_BUFFER, backend->vertexBuffer());
        f->glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
        ASSERT_EQ(std::size_t(size), backend->indexOffset() + triangles.size() * sizeof(std::uint32_t));
        std::vector<unsigned char> gpuVertices(vertices.size());
        std::vector<std::uint32_t> gpuIndices(triangles.size());
        f->glGetBufferSubData(GL_COPY_READ_BUFFER, 0, GLsizeiptr(gpuVertices.size()), gpuVertices.data());
        f->glGetBufferSubData(GL_COPY_READ_BUFFER, GLintptr(backend->indexOffset()),
                              GLsizeiptr(gpuIndices.size() * sizeof(std::uint32_t)), gpuIndices.data());
        f->glBindBuffer(GL_COPY_READ_BUFFER, 0);
        EXPECT_EQ(gpuVertices, vertices);
        EXPECT_EQ(gpuIndices, triangles);
    };
    bufferHoldsTheBackend("built");
    EXPECT_EQ(centreOf(drawAlone(look), -1.0f, 0.0f, 0.0f, 1.0f), QColor(Qt::red));

    // The square moves to the lower right quarter: same vertex count.
    square->setTessellation({{0.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}}, triangles);
    backend->updateVertexRange(0, 4);
    bufferHoldsTheBackend("after the edit");
    const QImage moved = drawAlone(look);
    EXPECT_EQ(centreOf(moved, 0.0f, -1.0f, 1.0f, 0.0f), QColor(Qt::red));
    EXPECT_EQ(centreOf(moved, -1.0f, 0.0f, 0.0f, 1.0f).alpha(), 0);
}
