// The shared backend registry on a real context: one backend per look and
// shape, user counts, and geometry edits reaching the GPU copies.

#include "src/appearance/appearancebackendregistry.h"
#include "src/appearance/blankappearance.h"
#include "src/appearance/glappearancebackend.h"
#include "src/core/coreresources.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"
#include "support/offscreencontexttest.h"
#include "support/testsupport.h"
#include "support/testmesh.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

using namespace OV2;

namespace {

// A second flat look: same vertex format, another look type.
class OtherLook : public BlankAppearance
{
public:
    // Backends are shared by shape and look type, so this other type is enough to get a backend of
    // its own on a shape that a BlankAppearance already uses.
    int typeId() const override { return GLAppearanceBackend::PlainColor; }
};

// Records the ranges the registry hands over.
class RangeBackend : public GLAppearanceBackend
{
public:
    RangeBackend(GeoObject* geometry, int typeId, bool reduced) : GLAppearanceBackend(geometry, typeId), reduced(reduced) {}
    bool usesPolygonReduction() const override { return reduced; }
    void updateVertexRange(int first, int last) override
    {
        // Kept as given, before the base class does the real update, so the test sees the
        // registry's range and the buffers still follow the edit.
        ranges.emplace_back(first, last);
        GLAppearanceBackend::updateVertexRange(first, last);
    }
    bool reduced;
    std::vector<std::pair<int, int>> ranges;
};

// A look whose type and polygon reduction the test chooses. Two of them with different types on
// one shape get separate backends, which lets one edit be watched through both kinds of mesh.
class RangeLook : public BlankAppearance
{
public:
    RangeLook(int type, bool reduced) : m_type(type), m_reduced(reduced) {}
    int typeId() const override { return m_type; }

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override
    {
        // Backends of these looks are made here, which is what allows the test to cast backend()
        // to RangeBackend.
        return std::make_unique<RangeBackend>(geometry(), typeId(), m_reduced);
    }

private:
    int m_type;
    bool m_reduced;
};

// Gives the tests both copies of a backend's vertices. Comparing the two with the shape tells a
// wrong calculation, which shows in the CPU copy, from a missed upload, which shows in the GPU
// copy alone.
class Registry : public test::OffscreenContextTest
{
protected:
    // The vertex positions as the GPU holds them.
    std::vector<Coordinates> gpuVertices(GLAppearanceBackend* backend)
    {
        context.makeCurrent(&surface);
        backend->bindVertexArray(f);
        GLint buffer = 0;
        // The buffer's name is taken from attribute 0 of the backend's vertex array, so what is
        // read back is the buffer that a draw through that array would use.
        f->glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        f->glBindVertexArray(0);
        std::vector<Coordinates> out(backend->vertexCount());
        f->glBindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
        // Reads from offset 0 with no gaps, so it holds for vertex data made of nothing but packed
        // Coordinates.
        f->glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(out.size() * sizeof(Coordinates)), out.data());
        f->glBindBuffer(GL_ARRAY_BUFFER, 0);
        return out;
    }

    static std::vector<Coordinates> cpuVertices(GLAppearanceBackend* backend)
    {
        std::vector<Coordinates> out(backend->vertexCount());
        // The vertex data is a plain byte array; copying it out avoids reading those bytes through
        // a pointer of another type.
        std::memcpy(out.data(), backend->vertexData().data(), out.size() * sizeof(Coordinates));
        return out;
    }
};

void plainQuad(GeoObject& geo, quint32 id)
{
    // Two triangles share the diagonal from corner 0 to corner 2, which makes the six indices the
    // tests expect.
    geo.setId(GeoObjectID(id));
    geo.setTessellation({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {0, 1, 2, 0, 2, 3});
}

} // namespace

TEST_F(Registry, OneBackendPerLookAndShapeCountedByUsers)
{
    // Shapes come first, then scene objects, then looks. Locals are destroyed in reverse, so no
    // look or scene object outlives the shape it points to.
    TestMesh shape, other;
    plainQuad(shape, 601);
    plainQuad(other, 602);
    SceneGLObject onShape(&shape), alsoOnShape(&shape), onOther(&other);

    // a and b have the same type and shape and must share; c differs from them in shape and d in
    // type.
    BlankAppearance a, b, c;
    OtherLook d;
    a.setSceneObject(&onShape);
    b.setSceneObject(&alsoOnShape);
    c.setSceneObject(&onOther);
    d.setSceneObject(&onShape);
    a.initializeGL(&context, &surface);
    b.initializeGL(&context, &surface);
    c.initializeGL(&context, &surface);
    d.initializeGL(&context, &surface);

    ASSERT_NE(a.backend(), nullptr);
    EXPECT_EQ(a.backend(), b.backend());
    EXPECT_NE(a.backend(), c.backend());
    EXPECT_NE(a.backend(), d.backend());
    EXPECT_EQ(a.backend()->geometry(), &shape);
    EXPECT_EQ(a.backend()->indexCount(), 6);
    const auto listed = appearanceBackendsOf(GeoObjectID(601));
    ASSERT_EQ(listed.size(), 2u);
    // The list comes in the order the backends were made, with the number of looks using each: 2
    // for the one a and b share, 1 for d's.
    EXPECT_EQ(listed[0], std::make_pair(a.backend(), 2));
    EXPECT_EQ(listed[1], std::make_pair(d.backend(), 1));
    EXPECT_EQ(appearanceBackendsOf(GeoObjectID(602)).size(), 1u);

    GLAppearanceBackend* shared = a.backend();
    a.freeGL();
    EXPECT_EQ(a.backend(), nullptr);
    // One of two users is gone, so the same backend stays, still initialised, with a count of 1.
    // It leaves the list when b lets go as well.
    EXPECT_EQ(appearanceBackendsOf(GeoObjectID(601))[0], std::make_pair(shared, 1));
    EXPECT_TRUE(shared->isInitialized());
    b.freeGL();
    ASSERT_EQ(appearanceBackendsOf(GeoObjectID(601)).size(), 1u);
    EXPECT_EQ(appearanceBackendsOf(GeoObjectID(601))[0].first, d.backend());

    // The last user gone, a new acquire builds a fresh backend.
    a.initializeGL(&context, &surface);
    // The new pointer is not compared with shared: the old backend is gone, and its memory may be
    // handed out again at the same address.
    ASSERT_NE(a.backend(), nullptr);
    EXPECT_TRUE(a.backend()->isInitialized());
    EXPECT_EQ(appearanceBackendsOf(GeoObjectID(601)).size(), 2u);
    a.freeGL();
    c.freeGL();
    d.freeGL();
    EXPECT_TRUE(appearanceBackendsOf(GeoObjectID(601)).empty());
    EXPECT_TRUE(appearanceBackendsOf(GeoObjectID(602)).empty());
}

TEST_F(Registry, GeometryEditsReachEveryBackendOfTheShape)
{
    BilinearPatch patch({-1, 1}, {1, 1}, {-1, -1}, {1, -1}, 4, 4, 12);
    patch.setId(GeoObjectID(603));
    SceneGLObject object(&patch);
    BlankAppearance plain;
    OtherLook other;
    plain.setSceneObject(&object);
    other.setSceneObject(&object);
    plain.initializeGL(&context, &surface);
    other.initializeGL(&context, &surface);
    // These pointers are used to the end of the test, across the resolution change too: a rebuild
    // renews the buffers inside the same backend object.
    GLAppearanceBackend* backends[] = {plain.backend(), other.backend()};
    for (GLAppearanceBackend* backend : backends) {
        ASSERT_NE(backend, nullptr);
        EXPECT_EQ(gpuVertices(backend), patch.vertices());
    }

    // Three kinds of edit in a row. A moved handle refreshes a range of vertices from the shape,
    // while a backend has translate() and rotate() of its own that work on its copy, so any step
    // that drifts from the shape shows in the comparison below.
    patch.setHandleCoordinates(HandleID(6), {0.1f, 0.6f});
    patch.translate({0.25f, 0});
    patch.rotate({0, 0}, 0.3f);
    for (GLAppearanceBackend* backend : backends) {
        EXPECT_EQ(cpuVertices(backend), patch.vertices());
        EXPECT_EQ(gpuVertices(backend), patch.vertices());
    }

    // A resolution change rebuilds the buffers and tells the looks.
    int rebuilt = 0;
    QObject::connect(plain.backend(), &GLAppearanceBackend::reinitialized, [&] { ++rebuilt; });
    patch.setWarpingResolutionAlongAxis(1, 7);
    // The notice arrives during the edit itself, so the count can be read at once. One resolution
    // change must give one notice, not one per look on the shape.
    EXPECT_EQ(rebuilt, 1);
    for (GLAppearanceBackend* backend : backends) {
        EXPECT_EQ(backend->vertexCount(), patch.vertices().size());
        EXPECT_EQ(backend->indexCount(), int(patch.triangles().size()));
        EXPECT_EQ(gpuVertices(backend), patch.vertices());
    }
    plain.freeGL();
    other.freeGL();
    EXPECT_TRUE(appearanceBackendsOf(GeoObjectID(603)).empty());
}

// The flat triangles a backend keeps for the batches: a warp grid's own
// shared list, which every grid of its size reads, rather than a copy per
// look; a curve, whose triangles change with its outline, keeps a copy.
TEST_F(Registry, BackendsOfWarpGridsReadTheGridsSharedTriangles)
{
    BilinearPatch first({-1, 1}, {1, 1}, {-1, -1}, {1, -1}, 5, 5, 64);
    // One corner differs from the first grid's, so the vertices differ while the triangles, which
    // depend on the grid's size alone, can be the same list.
    BilinearPatch second({-1, 0.5f}, {1, 1}, {-1, -1}, {1, -1}, 5, 5, 64);
    first.setId(GeoObjectID(611));
    second.setId(GeoObjectID(612));
    Curve curve({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.6f, 0.4f}, {0.0f, 0.7f}, {-0.6f, 0.4f}});
    curve.setId(GeoObjectID(613));
    SceneGLObject a(&first), b(&second), c(&curve);
    BlankAppearance onFirst, onSecond, onCurve;
    onFirst.setSceneObject(&a);
    onSecond.setSceneObject(&b);
    onCurve.setSceneObject(&c);
    for (BlankAppearance* look : {&onFirst, &onSecond, &onCurve})
        look->initializeGL(&context, &surface);
    ASSERT_NE(onFirst.backend(), nullptr);
    ASSERT_NE(onSecond.backend(), nullptr);
    ASSERT_NE(onCurve.backend(), nullptr);
    // Addresses are compared, not contents: a copy with equal triangles would pass a comparison by
    // value.
    EXPECT_EQ(&onFirst.backend()->flatTriangles(), &first.triangles()) << "a look copied its grid's triangles";
    EXPECT_EQ(&onSecond.backend()->flatTriangles(), &first.triangles());
    EXPECT_EQ(onFirst.backend()->indexCount(), int(first.triangles().size()));

    const GeoObject::Triangles& curveMesh = onCurve.backend()->flatTriangles();
    // The opposite of the grids: the address matches neither of the curve's lists, yet the
    // contents equal the polygon one.
    EXPECT_NE(&curveMesh, &curve.polygonTriangles());
    EXPECT_NE(&curveMesh, &curve.triangles());
    EXPECT_FALSE(curveMesh.empty());
    EXPECT_EQ(curveMesh, curve.polygonTriangles());

    // New counts: the rebuilt backend reads the list of the new size, the
    // other grid's keeps the old one.
    second.setWarpingResolutionAlongAxis(0, 9);
    EXPECT_EQ(&onSecond.backend()->flatTriangles(), &second.triangles());
    EXPECT_EQ(onSecond.backend()->flatTriangles().size(), second.triangles().size());
    // Shows that the new resolution did change the list's size; otherwise the checks on the second
    // grid could pass with the old list still in place.
    EXPECT_NE(second.triangles().size(), first.triangles().size());
    EXPECT_EQ(&onFirst.backend()->flatTriangles(), &first.triangles());
    for (BlankAppearance* look : {&onFirst, &onSecond, &onCurve})
        look->freeGL();
}

// A curve drawn whole (not a polygon) has the fan every curve of its size
// holds: its looks read that one list, as a warp grid's read the grid's.
TEST_F(Registry, BackendsOfCurvesReadTheFanTheCurvesShare)
{
    // Two round curves of four anchors, their tangents off the anchors.
    auto round = [](float r) {
        // Each quarter adds an anchor, the tangent leaving it and the tangent arriving at the next
        // anchor, 12 points in all. For r = 0.5 and k = 0 these are (0.5, 0), (0.5, 0.275) and
        // (0.275, 0.5). A tangent length of 0.55 r brings a cubic Bezier close to a quarter
        // circle.
        std::vector<Coordinates> raw;
        for (int k = 0; k < 4; ++k) {
            const float a = 1.5707963f * float(k), b = a + 1.5707963f, t = 0.55f * r;
            const Coordinates p(r * std::cos(a), r * std::sin(a)), q(r * std::cos(b), r * std::sin(b));
            raw.push_back(p);
            raw.push_back(p + Coordinates(-t * std::sin(a), t * std::cos(a)));
            raw.push_back(q - Coordinates(-t * std::sin(b), t * std::cos(b)));
        }
        return Curve::fromRawBezierPoints(raw);
    };
    std::unique_ptr<Curve> first = round(0.5f), second = round(0.3f);
    ASSERT_TRUE(first && second);
    // A polygon would be drawn from its reduced mesh, which a look copies, and the sharing checked
    // below would not apply.
    ASSERT_FALSE(first->isPolygon());
    first->setId(GeoObjectID(621));
    second->setId(GeoObjectID(622));
    SceneGLObject a(first.get()), b(second.get());
    BlankAppearance onFirst, onSecond;
    onFirst.setSceneObject(&a);
    onSecond.setSceneObject(&b);
    for (BlankAppearance* look : {&onFirst, &onSecond})
        look->initializeGL(&context, &surface);
    ASSERT_NE(onFirst.backend(), nullptr);
    ASSERT_NE(onSecond.backend(), nullptr);
    // The radii differ, so the curves have different vertices; the fan holds indices alone and can
    // serve both.
    EXPECT_EQ(&first->triangles(), &second->triangles()) << "each curve holds a fan of its own";
    EXPECT_EQ(&onFirst.backend()->flatTriangles(), &first->triangles()) << "a look copied its curve's fan";
    EXPECT_EQ(&onSecond.backend()->flatTriangles(), &first->triangles());
    EXPECT_EQ(onFirst.backend()->indexCount(), int(first->triangles().size()));
    for (BlankAppearance* look : {&onFirst, &onSecond})
        look->freeGL();
}

TEST_F(Registry, ShapesNotYetTakenInOnlyTellTheirOwnBackends)
{
    // Both still carry identifier 0, so their backends share one key.
    BilinearPatch first({-1, 1}, {1, 1}, {-1, -1}, {1, -1}, 2, 2, 2);
    // Made exactly like the first, so any difference found at the end comes from the edits to the
    // first one.
    BilinearPatch second({-1, 1}, {1, 1}, {-1, -1}, {1, -1}, 2, 2, 2);
    SceneGLObject a(&first), b(&second);
    BlankAppearance onFirst, onSecond;
    onFirst.setSceneObject(&a);
    onSecond.setSceneObject(&b);
    onFirst.initializeGL(&context, &surface);
    onSecond.initializeGL(&context, &surface);
    // The identifier and look type are the same for both, so the shape itself must keep the two
    // backends apart.
    ASSERT_NE(onFirst.backend(), onSecond.backend());

    int rebuiltSecond = 0;
    QObject::connect(onSecond.backend(), &GLAppearanceBackend::reinitialized, [&] { ++rebuiltSecond; });
    first.translate({0.5f, 0});
    first.resetWarping();
    EXPECT_EQ(gpuVertices(onFirst.backend()), first.vertices());
    EXPECT_EQ(gpuVertices(onSecond.backend()), second.vertices());
    // Without this the two comparisons above would prove nothing: had the edits left the first
    // grid as it was, wrongly crossed updates would look right.
    EXPECT_NE(first.vertices(), second.vertices());
    EXPECT_EQ(rebuiltSecond, 0);
    onFirst.freeGL();
    onSecond.freeGL();
}

TEST_F(Registry, PolygonCurvesAreDrawnFromTheirReducedMeshKeptWhole)
{
    Curve curve({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.6f, 0.4f}, {0.0f, 0.7f}, {-0.6f, 0.4f}});
    ASSERT_TRUE(curve.isPolygon());
    curve.setId(GeoObjectID(604));
    SceneGLObject object(&curve);
    BlankAppearance plain;
    plain.setSceneObject(&object);
    plain.initializeGL(&context, &surface);
    GLAppearanceBackend* backend = plain.backend();
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->curveResolution(), 2);
    EXPECT_EQ(cpuVertices(backend), curve.polygonVertices());
    EXPECT_EQ(backend->indexCount(), int(curve.polygonTriangles().size()));

    // A look on the full curve data and one on the reduced polygon data.
    RangeLook full(6, false), reduced(15, true);
    // The two type numbers differ, so the looks cannot end up on one backend although they sit on
    // the same shape.
    full.setSceneObject(&object);
    reduced.setSceneObject(&object);
    full.initializeGL(&context, &surface);
    reduced.initializeGL(&context, &surface);
    auto* fullBackend = static_cast<RangeBackend*>(full.backend());
    auto* reducedBackend = static_cast<RangeBackend*>(reduced.backend());

    // A moved anchor refreshes the whole polygon, whatever range it names.
    const HandleID anchor = curve.handleOrder()[3];
    // The handle must be an anchor, and the curve must still be a polygon after the move; a curve
    // that stopped being one would no longer use the reduced mesh this test is about.
    ASSERT_FALSE(curve.isTangent(anchor));
    curve.setHandleCoordinates(anchor, {0.9f, 0.1f});
    ASSERT_TRUE(curve.isPolygon());
    ASSERT_EQ(reducedBackend->ranges.size(), 1u);
    // The reduced mesh is refreshed from 0 to its full length, while the backend on the full data
    // gets just the range that the moved anchor touches.
    EXPECT_EQ(reducedBackend->ranges[0], std::make_pair(0, int(curve.polygonSamples().size())));
    ASSERT_EQ(fullBackend->ranges.size(), 1u);
    EXPECT_EQ(fullBackend->ranges[0], std::make_pair(int(curve.vertexRange(anchor).first), int(curve.vertexRange(anchor).second)));
    EXPECT_NE(fullBackend->ranges[0], reducedBackend->ranges[0]);
    // fullBackend and reducedBackend must not be used from here on, as their last user lets go.
    // The backend of plain has its own user and stays.
    full.freeGL();
    reduced.freeGL();
    EXPECT_EQ(cpuVertices(backend), curve.polygonVertices());
    EXPECT_EQ(gpuVertices(backend), curve.polygonVertices());
    EXPECT_EQ(backend->indexCount(), int(curve.polygonTriangles().size()));

    // A translated curve: the backend moves its own copy.
    const std::vector<Coordinates> before = cpuVertices(backend);
    curve.translate({0.1f, -0.2f});
    const std::vector<Coordinates> after = gpuVertices(backend);
    // The lengths are compared first because the loop indexes both lists by the same i.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Compared with a tolerance, as the expected value is worked out here in floats and may
        // round differently from the backend's own sum.
        EXPECT_NEAR(after[i].x, before[i].x + 0.1f, 1e-6f);
        EXPECT_NEAR(after[i].y, before[i].y - 0.2f, 1e-6f);
    }
    plain.freeGL();
}

// Checks the transforms by hand-worked points. The probe reaches the protected vertex bytes
// directly, so neither a shape nor a GL context is involved.
TEST(BackendTransforms, CpuCopyTurnsAndScalesLikeTheGeometry)
{
    // Without a context: the CPU copy alone, through a shape-less backend.
    struct Probe : GLAppearanceBackend
    {
        void load(std::vector<Coordinates> points)
        {
            // The byte array and the vertex count are set together, as they describe the same
            // points.
            m_vertexData.resize(points.size() * sizeof(Coordinates));
            std::memcpy(m_vertexData.data(), points.data(), m_vertexData.size());
            m_vertexCount = std::uint32_t(points.size());
        }
        Coordinates at(int i) const
        {
            Coordinates c;
            std::memcpy(&c, m_vertexData.data() + i * sizeof(Coordinates), sizeof c);
            return c;
        }
    };
    Probe probe;
    probe.load({{1, 0}, {1, 1}});
    probe.rotate({0, 0}, 3.14159265f / 2);
    EXPECT_NEAR(probe.at(0).x, 0.0f, 1e-6f);
    // A quarter turn takes (1, 0) to (0, -1): with y pointing up, positive angles turn clockwise.
    EXPECT_NEAR(probe.at(0).y, -1.0f, 1e-6f);
    probe.load({{1, 1}});
    probe.scale({0, 0}, 2, 1, 0);
    // With no turn, the factor 2 acts along x: (1, 1) becomes (2, 1).
    EXPECT_NEAR(probe.at(0).x, 2.0f, 1e-6f);
    EXPECT_NEAR(probe.at(0).y, 1.0f, 1e-6f);
    probe.load({{1, 1}});
    probe.scale({0, 0}, 2, 1, 3.14159265f / 2);
    EXPECT_NEAR(probe.at(0).x, 1.0f, 1e-6f);
    // The last argument turns the axes of the scaling. After a quarter turn the factor 2 acts
    // along y, so (1, 1) becomes (1, 2) and not (2, 1).
    EXPECT_NEAR(probe.at(0).y, 2.0f, 1e-6f);
    probe.translate({0.5f, -0.5f});
    // Goes on from the scaled point, not from a fresh one: (1, 2) plus (0.5, -0.5) is (1.5, 1.5).
    EXPECT_NEAR(probe.at(0).x, 1.5f, 1e-6f);
    EXPECT_NEAR(probe.at(0).y, 1.5f, 1e-6f);

    EXPECT_EQ(wrapIndex(-1, 10), 9);
    EXPECT_EQ(wrapIndex(10, 10), 0);
    EXPECT_EQ(wrapIndex(25, 10), 5);
    // -3 is one below the start -2 and comes out as 9, one below the end 10. The range is
    // therefore the twelve values -2 to 9, not ten values counted from -2, which would give 7.
    EXPECT_EQ(wrapIndexFrom(-3, 10, -2), 9);
}

// The default look of a warp grid (drawn only for a mask, or a clip its
// looks need) builds its vertex data and buffers at its first draw. Edits
// made before reach neither; the first draw reads the grid as it is then
// and draws what a look built at once draws. Any other shape's default look
// builds at once.
TEST_F(Registry, AWarpGridsDefaultLookBuildsItsBuffersAtItsFirstDraw)
{
    installDefaultSceneLook();
    constexpr int kFrame = 64;
    QOpenGLFramebufferObject target(kFrame, kFrame);
    // Each draw starts from a cleared, fully transparent frame with blending off, so two images
    // differ only where the looks themselves draw differently.
    const auto draw = [&](GLAppearance& look) {
        context.makeCurrent(&surface);
        target.bind();
        f->glViewport(0, 0, kFrame, kFrame);
        f->glClearColor(0, 0, 0, 0);
        f->glClear(GL_COLOR_BUFFER_BIT);
        f->glDisable(GL_BLEND);
        look.draw(f);
        target.release();
        return target.toImage();
    };
    // Counts the pixels that are not fully transparent. The frame is cleared to alpha 0, so these
    // are the ones the look has drawn.
    const auto covered = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        return n;
    };

    struct Case
    {
        const char* name;
        std::function<void(BilinearPatch&)> edit;
        // Rebuild notices the looks get before the first draw.
        int rebuilds;
    };
    // A rebuild notice is expected for the new resolution alone. The other edits change positions
    // but not the number of vertices.
    const Case cases[] = {
        {"no edit", [](BilinearPatch&) {}, 0},
        {"a grid point moved", [](BilinearPatch& p) { p.setHandleCoordinates(HandleID(6), {0.1f, 0.3f}); }, 0},
        {"moved, turned and scaled",
         [](BilinearPatch& p) {
             p.translate({0.2f, -0.1f});
             p.rotate({0, 0}, 0.3f);
             p.scale({0, 0}, 0.8f, 1.2f, 0.f);
         },
         0},
        {"a new grid resolution", [](BilinearPatch& p) { p.setWarpingResolutionAlongAxis(1, 7); }, 1},
    };
    // Counts up through all cases, 720 to 727 for the four pairs of grids and 728 for the curve,
    // so no two shapes here share an identifier.
    quint32 id = 720;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Twin grids with the same corners and sizes get the same edits, so the look that builds
        // at once on one serves as the reference for the waiting look on the other.
        BilinearPatch lazyGrid({-0.5f, 0.5f}, {0.6f, 0.4f}, {-0.4f, -0.6f}, {0.5f, -0.5f}, 4, 4, 12);
        BilinearPatch eagerGrid({-0.5f, 0.5f}, {0.6f, 0.4f}, {-0.4f, -0.6f}, {0.5f, -0.5f}, 4, 4, 12);
        lazyGrid.setId(GeoObjectID(id++));
        eagerGrid.setId(GeoObjectID(id++));
        SceneGLObject lazyObject(&lazyGrid), eagerObject(&eagerGrid);
        auto* byDefault = dynamic_cast<BlankAppearance*>(lazyObject.defaultAppearance());
        ASSERT_NE(byDefault, nullptr);
        BlankAppearance added;
        added.setSceneObject(&eagerObject);
        byDefault->initializeGL(&context, &surface);
        added.initializeGL(&context, &surface);
        GLAppearanceBackend* lazy = byDefault->backend();
        ASSERT_NE(lazy, nullptr);
        ASSERT_NE(added.backend(), nullptr);
        // Being initialised and having buffers are separate states: the waiting backend already
        // reports the first, with no vertex bytes and with buffer name 0, which GL never gives to
        // a real buffer.
        EXPECT_TRUE(lazy->isInitialized());
        EXPECT_FALSE(lazy->hasBuffers());
        EXPECT_TRUE(lazy->vertexData().empty());
        EXPECT_EQ(lazy->vertexBuffer(), 0u);
        EXPECT_TRUE(added.backend()->hasBuffers()) << "a look added to the grid waits for its draw";

        int rebuilt = 0;
        QObject::connect(lazy, &GLAppearanceBackend::reinitialized, [&] { ++rebuilt; });
        c.edit(lazyGrid);
        c.edit(eagerGrid);
        // The notice is sent even though there are no buffers to rebuild yet, so listeners hear of
        // a new resolution before the first draw as well.
        EXPECT_EQ(rebuilt, c.rebuilds);
        EXPECT_FALSE(lazy->hasBuffers()) << "an edit built the buffers";
        EXPECT_TRUE(lazy->vertexData().empty());

        // This draw is what builds the waiting backend's data, so the checks that it is empty have
        // to come before it and the checks of its contents after it.
        const QImage drawn = draw(*byDefault);
        const QImage wanted = draw(added);
        EXPECT_TRUE(lazy->hasBuffers());
        EXPECT_EQ(cpuVertices(lazy), lazyGrid.vertices());
        EXPECT_EQ(gpuVertices(lazy), lazyGrid.vertices());
        EXPECT_EQ(lazy->indexCount(), int(lazyGrid.triangles().size()));
        // More than 512 and fewer than 4096 of the 64 x 64 pixels must be drawn. Two empty or two
        // completely filled images would be equal whatever the grid looked like.
        EXPECT_GT(covered(wanted), kFrame * kFrame / 8);
        EXPECT_LT(covered(wanted), kFrame * kFrame);
        EXPECT_EQ(drawn, wanted) << "the first draw differs from a look built at once";

        // Built, the buffers follow the grid's edits as any look's do.
        lazyGrid.translate({-0.1f, 0.05f});
        EXPECT_EQ(gpuVertices(lazy), lazyGrid.vertices());
        // GL keeps an error until it is asked for, so this also covers the builds and draws
        // earlier in the round.
        EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR));
        // Both looks let go while their grids and scene objects still exist, since those are
        // locals of this round.
        byDefault->freeGL();
        added.freeGL();
    }

    Curve curve({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.6f, 0.4f}, {0.0f, 0.7f}, {-0.6f, 0.4f}});
    curve.setId(GeoObjectID(id++));
    SceneGLObject onCurve(&curve);
    ASSERT_NE(onCurve.defaultAppearance(), nullptr);
    onCurve.defaultAppearance()->initializeGL(&context, &surface);
    const GLAppearanceBackend* curveBackend = static_cast<GLAppearance*>(onCurve.defaultAppearance())->backend();
    ASSERT_NE(curveBackend, nullptr);
    // Checked before anything is drawn, so the buffers can only have come from initializeGL().
    EXPECT_TRUE(curveBackend->hasBuffers()) << "a curve's default look, which its fills draw, waited";
    EXPECT_FALSE(curveBackend->vertexData().empty());
    onCurve.defaultAppearance()->freeGL();
}
