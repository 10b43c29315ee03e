// Partial vertex updates of the looks after handle moves must leave the CPU
// copy and the GPU buffer exactly as a full rebuild from the edited shape
// would; the ring looks' range rules (wrapping, whole rings, the sample
// before the range) are where they go wrong. Also the border's band drawn
// where its formula puts it, and its loops' thread-count independence.

#include "src/appearance/borderappearance.h"
#include "src/appearance/cornersappearance.h"
#include "src/appearance/elasticappearance.h"
#include "src/appearance/linesappearance.h"
#include "src/appearance/origamiappearance.h"
#include "src/appearance/stairshypnoappearances.h"
#include "src/appearance/fillpatternappearances.h"
#include "src/appearance/flatfillbackend.h"
#include "src/appearance/insideoutsideappearances.h"
#include "src/appearance/mosaicappearance.h"
#include "src/appearance/slidingbandappearances.h"
#include "src/appearance/structureappearances.h"
#include "src/core/coreresources.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/curve.h"
#include "support/offscreencontexttest.h"
#include "support/testsupport.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <glm/vec4.hpp>

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace OV2;

namespace {

// The fixture owns both the curves and the scene objects built on them. Tests receive raw
// pointers, which stay valid until the owning vector is cleared, in a test or in TearDown.
class LookRanges : public test::OffscreenContextTest
{
protected:
    void TearDown() override
    {
        // The scene objects were built on raw pointers into geos, so they go first, then the
        // curves, and both before the base class tears down.
        objects.clear();
        geos.clear();
        OffscreenContextTest::TearDown();
    }

    Curve* addCurve(std::unique_ptr<Curve> curve)
    {
        // The counter is static, so ids run on from one test to the next in the same process,
        // starting at 9001, and no two curves added here share one.
        static quint32 nextId = 9000;
        curve->setId(GeoObjectID(++nextId));
        geos.push_back(std::move(curve));
        // The pointer survives later additions: when geos grows it moves the unique_ptrs, not the
        // curves they own.
        return geos.back().get();
    }

    // A random closed curve round the origin: 3 to 7 anchors, polygon or
    // with random tangents.
    Curve* randomCurve(std::mt19937& rng, bool polygon, int anchorCount = 0)
    {
        std::uniform_int_distribution<int> count(3, 7);
        std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
        // A positive anchorCount replaces the random count and draws nothing for it from rng, so
        // the same seed gives different jitter with and without it.
        const int n = anchorCount > 0 ? anchorCount : count(rng);
        std::vector<Coordinates> anchors;
        for (int i = 0; i < n; ++i) {
            // Anchors are spread evenly on a circle of radius 0.6 and then jittered by at most
            // 0.15 on each axis, so none goes past 0.75. With n = 4, anchor 1 sits at about (0,
            // 0.6) before its jitter.
            const float a = 6.2831853f * float(i) / float(n);
            anchors.emplace_back(0.6f * std::cos(a) + jitter(rng), 0.6f * std::sin(a) + jitter(rng));
        }
        if (polygon)
            return addCurve(std::make_unique<Curve>(anchors));
        // Three points per segment: the anchor and the segment's two control points. The end
        // anchor is left to the next segment, and the modulo closes the last one on anchor 0, so 4
        // anchors give 12 points.
        std::vector<Coordinates> raw;
        for (int i = 0; i < n; ++i) {
            const Coordinates& p = anchors[i];
            const Coordinates& q = anchors[(i + 1) % n];
            raw.push_back(p);
            // At 0.33 and 0.66 of the chord the controls alone would give a straight segment; the
            // jitter is what bends it.
            raw.push_back(p + (q - p) * 0.33f + Coordinates(jitter(rng), jitter(rng)));
            raw.push_back(p + (q - p) * 0.66f + Coordinates(jitter(rng), jitter(rng)));
        }
        std::unique_ptr<Curve> curve = Curve::fromRawBezierPoints(raw);
        EXPECT_NE(curve, nullptr);
        return addCurve(std::move(curve));
    }

    void addLooks(GeoObject* geo, const std::vector<GLAppearance*>& looks)
    {
        // All the looks are added before the one initializeGL call, which therefore sets them up
        // together. Callers then find them through objects.back().
        objects.push_back(std::make_unique<SceneGLObject>(geo));
        for (GLAppearance* look : looks)
            objects.back()->addAppearance(look);
        objects.back()->initializeGL(&context, &surface);
    }

    // Reads back as many bytes as the CPU copy holds. Were the GPU buffer shorter,
    // glGetBufferSubData would raise an error and leave the result as zeros, so a comparison with
    // real vertex data fails instead of passing on a shorter length.
    std::vector<unsigned char> gpuBytes(GLAppearanceBackend* backend)
    {
        context.makeCurrent(&surface);
        backend->bindVertexArray(f);
        GLint buffer = 0;
        // The buffer's name is not asked of the backend but of attribute 0, which is state of the
        // vertex array; the query has to come while that array is bound.
        f->glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        f->glBindVertexArray(0);
        std::vector<unsigned char> out(backend->vertexData().size());
        f->glBindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
        f->glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(out.size()), out.data());
        f->glBindBuffer(GL_ARRAY_BUFFER, 0);
        return out;
    }

    // Declared before objects, so that the implicit destruction, which runs in reverse order, also
    // drops the scene objects before their curves.
    std::vector<std::unique_ptr<Curve>> geos;
    std::vector<std::unique_ptr<SceneGLObject>> objects;
};

// Fresh backends of each kind, built straight from the shape as it is now.
std::unique_ptr<GLAppearanceBackend> freshBackendLike(const GLAppearanceBackend* b, GeoObject* geo)
{
    // A dynamic_cast also succeeds for derived classes, so a backend class that derives from
    // another one in this chain has to be tested before its base.
    if (dynamic_cast<const BorderAppearanceBackend*>(b))
        return std::make_unique<BorderAppearanceBackend>(geo);
    if (dynamic_cast<const RadialGlowAppearanceBackend*>(b))
        return std::make_unique<RadialGlowAppearanceBackend>(geo);
    if (dynamic_cast<const RoundTripAppearanceBackend*>(b))
        return std::make_unique<RoundTripAppearanceBackend>(geo);
    if (dynamic_cast<const WireFrameAppearanceBackend*>(b))
        return std::make_unique<WireFrameAppearanceBackend>(geo);
    if (dynamic_cast<const StrokesAppearanceBackend*>(b))
        return std::make_unique<StrokesAppearanceBackend>(geo);
    if (dynamic_cast<const InsideAppearanceBackend*>(b))
        return std::make_unique<InsideAppearanceBackend>(geo);
    if (dynamic_cast<const OutsideAppearanceBackend*>(b))
        return std::make_unique<OutsideAppearanceBackend>(geo);
    if (dynamic_cast<const MosaicAppearanceBackend*>(b))
        return std::make_unique<MosaicAppearanceBackend>(geo);
    if (dynamic_cast<const HypnoAppearanceBackend*>(b))
        return std::make_unique<HypnoAppearanceBackend>(geo);
    if (dynamic_cast<const CornersAppearanceBackend*>(b))
        return std::make_unique<CornersAppearanceBackend>(geo);
    if (dynamic_cast<const LinesAppearanceBackend*>(b))
        return std::make_unique<LinesAppearanceBackend>(geo);
    if (dynamic_cast<const OrigamiAppearanceBackend*>(b))
        return std::make_unique<OrigamiAppearanceBackend>(geo);
    if (dynamic_cast<const ElasticAppearanceBackend*>(b))
        return std::make_unique<ElasticAppearanceBackend>(geo);
    // Any kind not matched above is rebuilt as a flat fill with the same type id. A new backend
    // with its own vertex layout needs its own branch, or it will be compared with the wrong
    // vertices.
    return std::make_unique<FlatFillBackend>(geo, b->typeId());
}

// Compares as floats: a value rebuilt from the same inputs is bit-equal.
::testing::AssertionResult sameBytes(const std::vector<unsigned char>& got, const std::vector<unsigned char>& want)
{
    // The loop below reads want up to got's length, so differing sizes must end here.
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
    const auto* g = reinterpret_cast<const float*>(got.data());
    const auto* w = reinterpret_cast<const float*>(want.data());
    // Float comparison has two consequences: a NaN fails even when both sides hold it, and 0
    // equals -0 although their bits differ.
    for (size_t i = 0; i < got.size() / sizeof(float); ++i)
        if (g[i] != w[i])
            return ::testing::AssertionFailure() << "float " << i << ": " << g[i] << " instead of " << w[i];
    return ::testing::AssertionSuccess();
}

} // namespace

// All the looks share one curve, so a single handle move puts each look's own range rules to work.
// The comparison waits until the eight moves are done, and a vertex left stale by one move shows
// up unless a later move happens to rewrite it.
TEST_F(LookRanges, RandomHandleMovesMatchAFullRebuild)
{
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<float> step(-0.2f, 0.2f);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        // Rounds 0, 3, 6 and 9 use polygons, the other eight use curves with random tangents.
        Curve* curve = randomCurve(rng, round % 3 == 0);
        ASSERT_NE(curve, nullptr);
        addLooks(curve, {new BorderAppearance(), new GradientAppearance(), new StripesAppearance(),
                         new SwipeAppearance(), new MosaicAppearance(), new InsideAppearance(),
                         new OutsideAppearance(), new RadialGlowAppearance(), new RoundTripAppearance(),
                         new WireFrameAppearance(), new StrokesAppearance(), new StairsAppearance(),
                         new HypnoAppearance(), new CornersAppearance(), new LinesAppearance(),
                         new OrigamiAppearance(), new ElasticAppearance()});
        std::vector<HandleID> handles = curve->handleOrder();
        // The centre handle is taken out of the draw, so each move edits one of the shape's other
        // handles.
        handles.erase(std::remove(handles.begin(), handles.end(), curve->centerHandle()), handles.end());
        // With an empty list, size() - 1 in the next line would wrap round to the largest size_t.
        ASSERT_FALSE(handles.empty());
        std::uniform_int_distribution<size_t> pick(0, handles.size() - 1);
        for (int move = 0; move < 8; ++move) {
            const HandleID h = handles[pick(rng)];
            // The position is read anew for each move, since an earlier one may have shifted this
            // handle; the steps therefore add up.
            const Coordinates at = curve->coordsMap().at(h)();
            curve->setHandleCoordinates(h, at + Coordinates(step(rng), step(rng)));
        }
        for (SceneLook* entry : objects.back()->appearances()) {
            auto* look = static_cast<GLAppearance*>(entry);
            GLAppearanceBackend* backend = look->backend();
            ASSERT_NE(backend, nullptr);
            SCOPED_TRACE(::testing::Message() << "look type " << backend->typeId());
            // Built after the last move, so it sees the edited curve at once and has gone through
            // no partial update.
            std::unique_ptr<GLAppearanceBackend> fresh = freshBackendLike(backend, curve);
            fresh->initialize(&context, &surface);
            EXPECT_EQ(backend->vertexCount(), fresh->vertexCount());
            EXPECT_TRUE(sameBytes(backend->vertexData(), fresh->vertexData())) << "CPU copy";
            // The buffer is held against the fresh build, not against the backend's own copy. A
            // vertex computed rightly but not uploaded passes the check above and fails here.
            EXPECT_TRUE(sameBytes(gpuBytes(backend), fresh->vertexData())) << "GPU buffer";
            EXPECT_EQ(backend->indexCount(), fresh->indexCount());
        }
        objects.clear();
    }
}

// Ranges straight from the caller: negative starts, the end of the list,
// and spans of the whole ring or more all refresh what they cover and
// nothing outside the buffer. Each look names the vertices that carry a
// sample: its copies in every ring, and the vertices every fill rewrites.
TEST_F(LookRanges, RangesWrapRoundTheRings)
{
    // What a look's buffers should look like for an outline of P samples: verticesPerSample * P +
    // extraVertices vertices and indicesPerSample * P indices. The border keeps vertex pairs in
    // two rings, so with P = 100 sample 3 owns vertices 6, 7, 206 and 207.
    struct Case {
        const char* name;
        std::function<GLAppearance*()> make;
        // Vertices of outline sample s (of P), and those always refreshed.
        std::function<std::vector<int>(int s, int P)> vertices;
        std::function<std::vector<int>(int P)> always;
        int verticesPerSample, extraVertices, indicesPerSample;
    };
    auto none = [](int) { return std::vector<int>(); };
    const Case cases[] = {
        {"border", [] { return new BorderAppearance(); },
         [](int s, int P) { return std::vector<int>{2 * s, 2 * s + 1, 2 * P + 2 * s, 2 * P + 2 * s + 1}; }, none, 4, 0,
         12},
        {"inside", [] { return new InsideAppearance(); },
         [](int s, int) { return std::vector<int>{2 * s, 2 * s + 1}; },
         [](int P) { return std::vector<int>{2 * P}; }, 2, 1, 6},
        {"outside", [] { return new OutsideAppearance(); },
         [](int s, int P) { return std::vector<int>{2 * s, 2 * s + 1, 2 * P + 2 * s, 2 * P + 2 * s + 1}; }, none, 4, 0,
         12},
        {"hypno", [] { return new HypnoAppearance(); },
         [](int s, int P) {
             // One vertex per band, the bands lying P vertices apart; the single extra vertex
             // follows the last band at kBands * P.
             std::vector<int> v;
             for (int b = 0; b < HypnoAppearanceBackend::kBands; ++b)
                 v.push_back(b * P + s);
             return v;
         },
         [](int P) { return std::vector<int>{HypnoAppearanceBackend::kBands * P}; }, HypnoAppearanceBackend::kBands, 1,
         3 * 173},
        {"corners", [] { return new CornersAppearance(); },
         [](int s, int) { return std::vector<int>{s}; }, [](int P) { return std::vector<int>{P}; }, 1, 1, 3},
        {"lines", [] { return new LinesAppearance(); },
         [](int s, int P) {
             // Two rings with five consecutive vertices per sample. With P = 100, sample 3 owns 15
             // to 19 in the first ring and 515 to 519 in the second.
             std::vector<int> v;
             for (int r = 0; r < 2; ++r)
                 for (int j = 0; j < 5; ++j)
                     v.push_back(r * 5 * P + 5 * s + j);
             return v;
         },
         none, 10, 0, 30},
        {"origami", [] { return new OrigamiAppearance(); },
         [](int s, int) { return std::vector<int>{2 * s, 2 * s + 1}; }, none, 2, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reseeded for each case, so all the looks are tried on the same outline.
        std::mt19937 rng(7);
        Curve* curve = randomCurve(rng, false);
        ASSERT_NE(curve, nullptr);
        addLooks(curve, {c.make()});
        auto* look = static_cast<GLAppearance*>(*objects.back()->appearances().begin());
        GLAppearanceBackend* backend = look->backend();
        ASSERT_NE(backend, nullptr);
        const int P = int(curve->outline().size());
        EXPECT_EQ(int(backend->vertexCount()), c.verticesPerSample * P + c.extraVertices);
        EXPECT_EQ(backend->indexCount(), c.indicesPerSample * P);
        std::unique_ptr<GLAppearanceBackend> fresh = freshBackendLike(backend, curve);
        fresh->initialize(&context, &surface);
        ASSERT_EQ(backend->vertexData().size(), fresh->vertexData().size());
        // Bytes per vertex divided by the size of a float: 3200 bytes for 400 vertices would be 2
        // floats each. It turns vertex numbers into float positions below.
        const int floatsPerVertex = int(backend->vertexData().size() / backend->vertexCount() / sizeof(float));
        // Half-open sample ranges. With P = 100, {-1, 1} names samples 99 and 0, {-P, P} goes
        // round twice, and {-2 * P, 3} goes round twice and then takes three samples more.
        const std::pair<int, int> ranges[] = {{-34, 34}, {P - 5, P}, {0, P}, {-P, P}, {-2 * P, 3}, {-1, 1}, {5, 6}};
        for (const auto& r : ranges) {
            SCOPED_TRACE(::testing::Message() << "range " << r.first << ", " << r.second);
            // Zero the GPU copy, then refresh the range: every vertex of the
            // samples it names must be back, and nothing written elsewhere.
            context.makeCurrent(&surface);
            backend->bindVertexArray(f);
            GLint buffer = 0;
            f->glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
            f->glBindVertexArray(0);
            // Just the GPU buffer is zeroed. The CPU copy keeps its values, so whatever is
            // non-zero in the buffer afterwards was uploaded by the update under test.
            const std::vector<unsigned char> zeros(backend->vertexData().size(), 0);
            f->glBindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
            f->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(zeros.size()), zeros.data());
            f->glBindBuffer(GL_ARRAY_BUFFER, 0);
            // Made right before the update, so that the counts below concern this range. A bad
            // span is reported as a message and does not fail the test by itself.
            test::MessageCapture capture;
            backend->updateVertexRange(r.first, r.second);
            EXPECT_EQ(capture.count(QStringLiteral("GLAppearanceBackend::uploadRingSpan Bad offset")), 0);
            EXPECT_EQ(capture.count(QStringLiteral("GLAppearanceBackend::uploadRingSpan Bad size")), 0);
            // Read before gpuBytes makes its own GL calls. An upload past the end of the buffer
            // would leave GL_INVALID_VALUE here.
            EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR));
            const std::vector<unsigned char> gpu = gpuBytes(backend);
            const auto* want = reinterpret_cast<const float*>(fresh->vertexData().data());
            const auto* got = reinterpret_cast<const float*>(gpu.data());
            std::vector<int> refreshed = c.always(P);
            // In C++ the remainder of a negative number is negative or zero, hence the second
            // step: with P = 100, -34 gives -34, then 66, and -200 gives 0, then 100, then 0.
            // Ranges longer than the ring list some vertices more than once, which merely repeats
            // their check.
            for (int sample = r.first; sample < r.second; ++sample)
                for (int v : c.vertices(((sample % P) + P) % P, P))
                    refreshed.push_back(v);
            // A backend may upload more than was asked, as just the listed vertices are compared.
            // ASSERT ends the test at the first mismatch instead of reporting thousands of floats.
            for (int v : refreshed)
                for (int k = 0; k < floatsPerVertex; ++k)
                    ASSERT_EQ(got[v * floatsPerVertex + k], want[v * floatsPerVertex + k]) << "vertex " << v;
            // The whole CPU copy is compared, so a wrong value written outside the range is caught
            // too.
            EXPECT_TRUE(sameBytes(backend->vertexData(), fresh->vertexData())) << "CPU copy";
        }
        objects.clear();
    }
}

// Outlines long enough for the vertex loops to run in parallel: the data
// must not depend on the number of threads.
TEST_F(LookRanges, BuildsAreTheSameOnAnyThreadCount)
{
    std::mt19937 rng(99);
    Curve* curve = randomCurve(rng, false, 1100);
    ASSERT_NE(curve, nullptr);
    // Guards the point of the test: on a shorter outline the loops could stay serial and the
    // builds would agree trivially.
    ASSERT_GT(int(curve->outline().size()), 2 * kParallelFrom);
    const int saved = omp_get_max_threads();
    // The backends are built straight on the curve, without a look or a scene object, and each
    // call makes a new one.
    const std::vector<std::function<std::unique_ptr<GLAppearanceBackend>()>> kinds = {
        [&] { return std::make_unique<BorderAppearanceBackend>(curve); },
        [&] { return std::make_unique<MosaicAppearanceBackend>(curve); },
        [&] { return std::make_unique<InsideAppearanceBackend>(curve); },
        [&] { return std::make_unique<OutsideAppearanceBackend>(curve); },
        [&] { return std::make_unique<RadialGlowAppearanceBackend>(curve); },
        [&] { return std::make_unique<WireFrameAppearanceBackend>(curve); },
        [&] { return std::make_unique<StrokesAppearanceBackend>(curve); },
        [&] { return std::make_unique<HypnoAppearanceBackend>(curve); },
        [&] { return std::make_unique<CornersAppearanceBackend>(curve); },
        [&] { return std::make_unique<LinesAppearanceBackend>(curve); },
        [&] { return std::make_unique<OrigamiAppearanceBackend>(curve); },
        [&] { return std::make_unique<ElasticAppearanceBackend>(curve); },
    };
    for (size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "backend " << k);
        std::vector<std::vector<unsigned char>> builds;
        // One thread comes first, so builds[0] is the serial result the other three are held
        // against.
        for (int threads : {1, 2, 3, 8}) {
            omp_set_num_threads(threads);
            std::unique_ptr<GLAppearanceBackend> backend = kinds[k]();
            backend->initialize(&context, &surface);
            // A range update long enough to run in parallel as well.
            backend->updateVertexRange(-700, 700);
            // Copied out, because the backend is destroyed at the end of this pass.
            builds.push_back(backend->vertexData());
        }
        // The thread count outlives the test, so it is put back after each kind. No ASSERT stands
        // between the change and this line that could skip it.
        omp_set_num_threads(saved);
        for (size_t i = 1; i < builds.size(); ++i)
            EXPECT_TRUE(sameBytes(builds[i], builds[0])) << "build " << i;
    }
}

// Works on plain numbers and needs no GL context, hence TEST and not the fixture.
TEST(BorderGeometry, SinThetaStaysFinite)
{
    struct Case {
        const char* name;
        Coordinates p, next, normal;
        float want;
    };
    // The expected value is the sine of the angle between chord and normal, with two special
    // cases: a normal along the chord gives 1e-5 instead of 0, and a chord of no length gives 1.
    const Case cases[] = {
        {"perpendicular normal", {0, 0}, {1, 0}, {0, 1}, 1.0f},
        {"normal along the chord", {0, 0}, {1, 0}, {1, 0}, 1e-5f},
        {"samples on one point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, 1.0f},
        {"45 degrees", {0, 0}, {1, 1}, {0, 1}, std::sqrt(0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float s = outlineSinTheta(c.p, c.next, c.normal);
        EXPECT_TRUE(std::isfinite(1.0f / s));
        // The tolerance is a tenth of the 1e-5 floor, so a plain 0 would not pass for it.
        EXPECT_NEAR(s, c.want, 1e-6f);
    }
}

namespace {

// Side of the square framebuffer in pixels. The canvas is 2 wide, so a pixel covers 0.03125 and
// the band of 0.125 is four pixels thick.
constexpr int kRangeSize = 64;

} // namespace

// The band lies between the outline and the outline pushed along its
// normals by the thickness; half mode lights every second segment.
TEST_F(LookRanges, BorderBandWhereTheFormulaPutsIt)
{
    QOpenGLFramebufferObject fbo(kRangeSize, kRangeSize);
    Curve* curve = addCurve(std::make_unique<Curve>(
        std::vector<Coordinates>{{-0.6f, -0.6f}, {0.6f, -0.6f}, {0.6f, 0.6f}, {-0.6f, 0.6f}}));
    addLooks(curve, {new BorderAppearance()});
    auto* look = static_cast<GLAppearance*>(*objects.back()->appearances().begin());
    const float thickness = 0.125f;
    look->clients().setValue("borderColor", AnyValue(glm::vec4(1, 1, 0, 1)));
    look->clients().setValue("borderThickness", AnyValue(thickness));

    // Clears to transparent, so alpha 0 means nothing was drawn. The program must be bound before
    // the uniform is set, and the fixed time makes the frames repeatable.
    auto draw = [&] {
        context.makeCurrent(&surface);
        fbo.bind();
        f->glViewport(0, 0, kRangeSize, kRangeSize);
        f->glClearColor(0, 0, 0, 0);
        f->glClear(GL_COLOR_BUFFER_BIT);
        look->program()->bind();
        look->program()->setUniformValue("time", 0.0f);
        look->draw(f);
        return fbo.toImage(true);
    };
    // Canvas coordinates run from -1 to 1 with y up, while image row 0 is the top. The point
    // (0.6625, -0.3) falls on column 53, row 41. A coordinate of 1 in x would give column 64,
    // outside the image; the probes here stay within 0.85.
    auto alphaAt = [&](const QImage& image, Coordinates p) {
        const int px = int((p.x + 1.0f) * 0.5f * kRangeSize);
        const int py = int((1.0f - (p.y + 1.0f) * 0.5f) * kRangeSize);
        return qAlpha(image.pixel(px, py));
    };
    // Segment middles and their normals from the shape itself.
    const std::vector<Coordinates>& samples = curve->polygonVertices();
    const std::vector<Coordinates>& normals = curve->polygonNormals();
    // Two samples on each of the four sides. The half mode check below depends on it when it takes
    // sample 2 * seg as the start of a side.
    ASSERT_EQ(samples.size(), 8u);
    const QImage full = draw();
    for (size_t s = 0; s < samples.size(); ++s) {
        const Coordinates a = samples[s], b = samples[(s + 1) % samples.size()];
        const Coordinates middle = (a + b) * 0.5f;
        const Coordinates n = normals[s];
        SCOPED_TRACE(::testing::Message() << "sample " << s);
        // The three probes lie 0.0625 and 0.25 along the normal and 0.075 against it. Each is
        // about two pixels or more from the band's edges, so rounding to a pixel cannot change the
        // answer.
        EXPECT_EQ(alphaAt(full, middle + n * (thickness * 0.5f)), 255) << "inside the band";
        EXPECT_EQ(alphaAt(full, middle + n * (thickness * 2.0f)), 0) << "beyond the thickness";
        EXPECT_EQ(alphaAt(full, middle - n * (thickness * 0.6f)), 0) << "on the other side of the outline";
    }

    // Half mode at phase 0: segments whose index is even in steps of the
    // polygon's 2 samples per segment are lit, the others collapse.
    look->clients().setValue("borderMode", AnyValue(2));
    look->clients().setValue("borderSwitchFrequency", AnyValue(0.0f));
    const QImage half = draw();
    // The number of lit sides is checked, not which ones they are.
    int lit = 0;
    for (size_t seg = 0; seg < 4; ++seg) {
        // Runs from one corner to the next, two samples on; for the last side the modulo leads
        // from sample 6 back to sample 0.
        const Coordinates a = samples[2 * seg], b = samples[(2 * seg + 2) % samples.size()];
        const Coordinates probe = (a + b) * 0.5f + normals[2 * seg] * (thickness * 0.5f);
        if (alphaAt(half, probe) == 255)
            ++lit;
    }
    EXPECT_EQ(lit, 2) << "every second segment";
}

// The lines look leaves its stroke open at a sharp corner of a curve drawn
// in curve mode: the seven quads touching the corner's first ring vertices
// are skipped (their triangles left as zeros at the end, the count kept),
// for the turn the corner test takes; a smooth or polygon shape skips none.
TEST_F(LookRanges, LinesSkipTheQuadsOfSharpCurveCorners)
{
    // A teardrop: a corner on top, smooth tangents elsewhere.
    const std::vector<Coordinates> anchors = {{0.0f, 0.8f}, {0.6f, -0.2f}, {0.0f, -0.7f}, {-0.6f, -0.2f}};
    // Builds the closed curve through the four anchors. Reversing everything but the first keeps
    // the corner at index 0 and the outline in place, but runs round it the other way.
    auto teardrop = [&](bool reversed, bool sharp) {
        std::vector<Coordinates> points = anchors;
        if (reversed)
            std::reverse(points.begin() + 1, points.end());
        const size_t n = points.size();
        std::vector<Coordinates> tangentOut(n), tangentIn(n);
        for (size_t k = 0; k < n; ++k) {
            // A quarter of the way between the two neighbours: anchor 1 gets (0, -0.375), so its
            // handles are (0.6, -0.575) and (0.6, 0.175), in line with it, which makes it smooth.
            // Adding n before subtracting 1 keeps the unsigned index from wrapping at k = 0.
            const Coordinates d = (points[(k + 1) % n] - points[(k + n - 1) % n]) * 0.25f;
            // With both handles on the anchor, the curve arrives from one neighbour's handle and
            // leaves towards the other's, so the direction breaks there.
            const bool corner = sharp && k == 0;
            tangentOut[k] = corner ? points[k] : points[k] + d;
            tangentIn[k] = corner ? points[k] : points[k] - d;
        }
        std::vector<Coordinates> raw;
        for (size_t k = 0; k < n; ++k) {
            raw.push_back(points[k]);
            raw.push_back(tangentOut[k]);
            raw.push_back(tangentIn[(k + 1) % n]);
        }
        return addCurve(Curve::fromRawBezierPoints(raw));
    };
    // A skippedQuads of 0 or more is the exact number expected; -1 means that either 0 or 7 will
    // do, and sharpTurns settles the rest after the loop.
    struct Case {
        const char* name;
        std::function<Curve*()> make;
        int skippedQuads;
    };
    const Case cases[] = {
        {"sharp corner, one turn", [&] { return teardrop(false, true); }, -1},
        {"sharp corner, the other turn", [&] { return teardrop(true, true); }, -1},
        {"smooth everywhere", [&] { return teardrop(false, false); }, 0},
        {"polygon", [&] { return addCurve(std::make_unique<Curve>(anchors)); }, 0},
    };
    int sharpTurns = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curve* curve = c.make();
        ASSERT_NE(curve, nullptr);
        addLooks(curve, {new LinesAppearance()});
        auto* look = static_cast<GLAppearance*>(*objects.back()->appearances().begin());
        auto* backend = dynamic_cast<LinesAppearanceBackend*>(look->backend());
        ASSERT_NE(backend, nullptr);
        // S counts ring positions, one quad of six indices each. The range test expects 30 indices
        // per outline sample from this look, so S is five times the number of samples: 100 samples
        // give 500 positions and 3000 indices.
        const int S = backend->outlineSize();
        EXPECT_EQ(backend->indexCount(), 6 * S) << "the count stays whatever is skipped";
        const std::vector<std::uint32_t>& indices = backend->indexCopy();
        ASSERT_EQ(int(indices.size()), 6 * S);
        int zeros = 0;
        while (zeros < int(indices.size()) && indices[indices.size() - 1 - size_t(zeros)] == 0)
            ++zeros;
        // Whole division drops a remainder of up to five zeros, so a drawn quad whose last index
        // happens to be vertex 0 is not counted: 43 zeros still give 7, and a single one gives 0.
        const int skipped = zeros / 6;
        if (c.skippedQuads >= 0) {
            EXPECT_EQ(skipped, c.skippedQuads);
        } else {
            // One turn of the corner is taken: the quads of ring positions
            // S - 1 and 0 to 5.
            EXPECT_TRUE(skipped == 0 || skipped == 7) << skipped;
            sharpTurns += skipped == 7 ? 1 : 0;
        }
        objects.clear();
    }
    // The two sharp cases are the same shape run in opposite directions, so exactly one of them
    // must have lost its seven quads.
    EXPECT_EQ(sharpTurns, 1);
}
