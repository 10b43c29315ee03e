// Frame cost of the looks at 1920x1080: 64 curves with two looks each, per
// family of looks, drawn through the looks (dirty uniforms, textures,
// instances) and, in the same run, as a raw-GL baseline drawing the same
// vertex arrays with the same linked programs, each look's uniform values
// sent with plain calls, and nothing else. Also the
// radial glow at 50 strokes x 50 waves on one shape. Each frame ends with
// glFinish so the median is the GPU-side cost too.
#include "src/appearance/blankappearance.h"
#include "src/appearance/glappearancebackend.h"
#include "src/appearance/borderappearance.h"
#include "src/appearance/cornersappearance.h"
#include "src/appearance/elasticappearance.h"
#include "src/appearance/fillpatternappearances.h"
#include "src/appearance/insideoutsideappearances.h"
#include "src/appearance/linesappearance.h"
#include "src/appearance/mosaicappearance.h"
#include "src/appearance/origamiappearance.h"
#include "src/appearance/stairshypnoappearances.h"
#include "src/appearance/slidingbandappearances.h"
#include "src/appearance/structureappearances.h"
#include "bench/benchcontext.h"
#include "src/core/coreresources.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/curve.h"

#include <benchmark/benchmark.h>

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <glm/vec4.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Size of the framebuffer, of the viewport and of the resolution given to the looks; the three
// have to agree.
constexpr int W = 1920;
constexpr int H = 1080;

using Make = std::function<OV2::GLAppearance*()>;

// The position in this list is the benchmarks' argument and the number printed with the ratio, so
// a new pair goes at the end and the DenseRange calls below grow with it. BM_RadialGlow50x50 also
// counts on the radial glow standing in pair 4. Each entry is a function because build needs new
// looks for every shape.
const std::vector<std::pair<Make, Make>>& families()
{
    static const std::vector<std::pair<Make, Make>> list = {
        {[] { return new OV2::GradientAppearance(); }, [] { return new OV2::StripesAppearance(); }},
        {[] { return new OV2::SwipeAppearance(); }, [] { return new OV2::DoubleStripesAppearance(); }},
        {[] { return new OV2::BorderAppearance(); }, [] { return new OV2::MosaicAppearance(); }},
        {[] { return new OV2::InsideAppearance(); }, [] { return new OV2::OutsideAppearance(); }},
        {[] { return new OV2::RadialGlowAppearance(); }, [] { return new OV2::RoundTripAppearance(); }},
        {[] { return new OV2::WireFrameAppearance(); }, [] { return new OV2::StrokesAppearance(); }},
        {[] { return new OV2::LinesAppearance(); }, [] { return new OV2::CornersAppearance(); }},
        {[] { return new OV2::StairsAppearance(); }, [] { return new OV2::HypnoAppearance(); }},
        {[] { return new OV2::OrigamiAppearance(); }, [] { return new OV2::ElasticAppearance(); }},
    };
    return list;
}

// The context and the scene that all the benchmarks share. build comes first and replaces the
// former scene; drawLooks can follow directly, whereas drawRaw also needs uploadUniformsOnce after
// each build, since it pairs looks and rawUniforms by index.
struct Bench
{
    // Declared first so that it is destroyed last: the framebuffer and the scene objects below go
    // while the context object still exists.
    OV2::bench::GLBenchContext gl;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::vector<std::unique_ptr<OV2::Curve>> shapes;
    std::vector<std::unique_ptr<OV2::SceneGLObject>> objects;
    std::vector<OV2::GLAppearance*> looks;

    Bench()
    {
        OV2::initCoreResources();
        OV2::installDefaultSceneLook();
        if (!gl.create())
            return;
        f = gl.f;
        fbo = std::make_unique<QOpenGLFramebufferObject>(W, H);
    }

    // 64 smooth curves in an 8 x 8 grid, each with the family's two looks.
    void build(int family, int shapesCount)
    {
        // The objects go before the shapes, because each was built on a plain pointer to its
        // curve. looks holds plain pointers too, which this struct never deletes.
        objects.clear();
        looks.clear();
        shapes.clear();
        // Smallest square grid that holds all the shapes: 64 give 8 a side, 1 gives a single cell
        // over the whole frame.
        const int side = int(std::ceil(std::sqrt(float(shapesCount))));
        for (int i = 0; i < shapesCount; ++i) {
            // Centre of the shape's cell in the -1 to 1 range. With 8 a side, shape 10 is in
            // column 2 of row 1, so cx = -1 + 2.5 * 2 / 8 = -0.375 and cy = -1 + 1.5 * 2 / 8 =
            // -0.625. The radius is then 0.1 in a cell 0.25 wide, so neighbours do not touch.
            const float cx = -1.0f + (float(i % side) + 0.5f) * 2.0f / float(side);
            const float cy = -1.0f + (float(i / side) + 0.5f) * 2.0f / float(side);
            const float r = 0.8f / float(side);
            std::vector<OV2::Coordinates> raw;
            for (int k = 0; k < 4; ++k) {
                // Each quarter turn adds three points: the anchor, the control point leaving it
                // and the control point arriving at the next anchor. Four turns make 12 points,
                // and the last anchor is not repeated. A control length of 0.55 times the radius
                // brings a cubic Bezier close to a quarter circle.
                const float a = 1.5707964f * float(k);
                const OV2::Coordinates p(cx + r * std::cos(a), cy + r * std::sin(a));
                const OV2::Coordinates t(-std::sin(a) * r * 0.55f, std::cos(a) * r * 0.55f);
                raw.push_back(p);
                raw.push_back(p + t);
                const float b = a + 1.5707964f;
                // The tangent at the next anchor is subtracted, as this control point lies before
                // it. For k = 0 the next anchor is (cx, cy + r) and the point is (cx + 0.55 r, cy
                // + r).
                raw.push_back(OV2::Coordinates(cx + r * std::cos(b), cy + r * std::sin(b))
                              - OV2::Coordinates(-std::sin(b) * r * 0.55f, std::cos(b) * r * 0.55f));
            }
            shapes.push_back(OV2::Curve::fromRawBezierPoints(raw));
            shapes.back()->setId(OV2::GeoObjectID(quint32(100 + i)));
            objects.push_back(std::make_unique<OV2::SceneGLObject>(shapes.back().get()));
            for (const Make& make : {families()[family].first, families()[family].second}) {
                OV2::GLAppearance* look = make();
                objects.back()->addAppearance(look);
                looks.push_back(look);
            }
            objects.back()->initializeGL(&gl.context, &gl.surface);
        }
        for (OV2::GLAppearance* look : looks) {
            look->setResolution(W, H);
            // One list serves all the families: hasClient passes over the names a look does not
            // have.
            for (const char* colour : {"color", "plainColor", "inColor", "borderColor", "mosaicColor", "insideColor",
                                       "outsideColor", "swipeColor", "gradientColor1", "gradientColor2", "linesColor",
                                       "cornersColor", "stairsColor"})
                if (look->clients().hasClient(colour))
                    look->clients().setValue(colour, OV2::AnyValue(glm::vec4(1, 0.5f, 0.25f, 1)));
        }
    }

    // Both kinds of frame start here, so target, viewport, clearing and blending are the same for
    // the two and cannot account for a difference in time.
    void begin()
    {
        fbo->bind();
        f->glViewport(0, 0, W, H);
        f->glClearColor(0, 0, 0, 0);
        f->glClear(GL_COLOR_BUFFER_BIT);
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    void drawLooks(float time)
    {
        begin();
        for (OV2::GLAppearance* look : looks) {
            // The program has to be bound before setUniformValue, which writes to the current
            // program. Looks of one kind share it, so time is sent again for each look.
            look->program()->bind();
            look->program()->setUniformValue("time", time);
            look->draw(f);
        }
        f->glFinish();
    }

    // One uniform's values as a look leaves them in its program.
    struct RawUniform
    {
        GLint location = -1;
        GLenum type = 0;
        // Only one of the two vectors is filled, as floatsOf decides from the type; sendRaw
        // chooses by the same type which one to read.
        std::vector<GLfloat> floats;
        std::vector<GLint> ints;
    };

    // Each look's uniforms as the look itself sent them (programs are shared
    // by the looks of one kind, so each look's own values are read back
    // after its own upload): the raw frames send them with plain calls, as a
    // mapper holding those values would, and draw what the looks draw.
    std::vector<std::vector<RawUniform>> rawUniforms;

    void uploadUniformsOnce()
    {
        rawUniforms.clear();
        for (OV2::GLAppearance* look : looks) {
            // Uniform values belong to the program object, so they are read back before the next
            // look of the same kind overwrites them.
            look->useProgram(f);
            rawUniforms.push_back(readUniforms(look->program()->programId()));
        }
        f->glUseProgram(0);
    }

    std::vector<RawUniform> readUniforms(GLuint program)
    {
        // Asks GL for the active uniforms of the linked program, so no list of names has to be
        // kept in step with the shaders. An array is reported as one uniform with a size and
        // becomes one entry per element.
        std::vector<RawUniform> read;
        GLint count = 0;
        f->glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        for (GLint u = 0; u < count; ++u) {
            char name[256];
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            f->glGetActiveUniform(program, GLuint(u), sizeof name, &length, &size, &type, name);
            std::string base(name, size_t(length));
            // GL reports an array under the name of its first element. "v[0]" with size 3 becomes
            // "v", from which the loop builds "v[0]", "v[1]" and "v[2]"; with size 1 plain "v" is
            // looked up, which names the same location.
            if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0)
                base.resize(base.size() - 3);
            for (GLint element = 0; element < size; ++element) {
                const std::string full = size > 1 ? base + "[" + std::to_string(element) + "]" : base;
                RawUniform uniform;
                uniform.location = f->glGetUniformLocation(program, full.c_str());
                uniform.type = type;
                // An active uniform may have no location of its own, such as a built-in one or a
                // member of a uniform block; plain uniform calls cannot set it.
                if (uniform.location < 0)
                    continue;
                if (floatsOf(type) > 0) {
                    // Room for the largest type read here, a 4 x 4 matrix. A smaller type fills
                    // only the front: a vec3 uses 3 of the 16, and sendRaw sends just those.
                    uniform.floats.resize(16);
                    f->glGetUniformfv(program, uniform.location, uniform.floats.data());
                } else {
                    uniform.ints.resize(4);
                    f->glGetUniformiv(program, uniform.location, uniform.ints.data());
                }
                read.push_back(std::move(uniform));
            }
        }
        return read;
    }

    // Floats a uniform of `type` holds; 0 for the integer, boolean and
    // sampler types.
    static int floatsOf(GLenum type)
    {
        switch (type) {
        case GL_FLOAT: return 1;
        case GL_FLOAT_VEC2: return 2;
        case GL_FLOAT_VEC3: return 3;
        case GL_FLOAT_VEC4: return 4;
        case GL_FLOAT_MAT2: return 4;
        case GL_FLOAT_MAT3: return 9;
        case GL_FLOAT_MAT4: return 16;
        default: return 0;
        }
    }

    void sendRaw(const RawUniform& u)
    {
        const GLfloat* v = u.floats.data();
        const GLint* i = u.ints.data();
        switch (u.type) {
        case GL_FLOAT: f->glUniform1fv(u.location, 1, v); break;
        case GL_FLOAT_VEC2: f->glUniform2fv(u.location, 1, v); break;
        case GL_FLOAT_VEC3: f->glUniform3fv(u.location, 1, v); break;
        case GL_FLOAT_VEC4: f->glUniform4fv(u.location, 1, v); break;
        // Matrices are read back in column order, so they are sent without transposing.
        case GL_FLOAT_MAT2: f->glUniformMatrix2fv(u.location, 1, GL_FALSE, v); break;
        case GL_FLOAT_MAT3: f->glUniformMatrix3fv(u.location, 1, GL_FALSE, v); break;
        case GL_FLOAT_MAT4: f->glUniformMatrix4fv(u.location, 1, GL_FALSE, v); break;
        case GL_INT_VEC2:
        case GL_BOOL_VEC2: f->glUniform2iv(u.location, 1, i); break;
        case GL_INT_VEC3:
        case GL_BOOL_VEC3: f->glUniform3iv(u.location, 1, i); break;
        case GL_INT_VEC4:
        case GL_BOOL_VEC4: f->glUniform4iv(u.location, 1, i); break;
        // Single integers and booleans come here, and samplers too, whose value is the texture
        // unit they read from.
        default: f->glUniform1iv(u.location, 1, i); break;
        }
    }

    // The same programs (each look's uniform values, read once beforehand,
    // sent with plain calls), vertex arrays, textures and per-instance draws (one instanced draw for a
    // program without the instance uniform), and nothing else: the floor the
    // looks' own work is measured against.
    void drawRaw(float time)
    {
        begin();
        for (size_t l = 0; l < looks.size(); ++l) {
            OV2::GLAppearance* look = looks[l];
            const GLuint program = look->program()->programId();
            f->glUseProgram(program);
            for (const RawUniform& uniform : rawUniforms[l])
                sendRaw(uniform);
            // Sent after the recorded values, which contain the time of the moment they were read.
            // A program without this uniform gives location -1, which GL ignores.
            f->glUniform1f(f->glGetUniformLocation(program, "time"), time);
            look->clients().bindTextures(f);
            const GLint instance = f->glGetUniformLocation(program, "instanceID");
            look->backend()->bindVertexArray(f);
            // With an element buffer bound through the vertex array, GL takes this pointer as a
            // byte offset into that buffer, not as an address.
            const void* indices = reinterpret_cast<const void*>(std::uintptr_t(look->backend()->indexOffset()));
            // Without the uniform one call draws all the copies; with it each copy needs its own
            // value and so its own draw call. A look with 3 instances thus costs one draw or
            // three.
            if (instance < 0) {
                f->glDrawElementsInstanced(look->primitiveType(), look->indexCount(), GL_UNSIGNED_INT, indices,
                                           look->instancesNumber());
                continue;
            }
            for (int i = 0; i < look->instancesNumber(); ++i) {
                f->glUniform1i(instance, i);
                f->glDrawElements(look->primitiveType(), look->indexCount(), GL_UNSIGNED_INT, indices);
            }
        }
        f->glBindVertexArray(0);
        f->glUseProgram(0);
        f->glFinish();
    }

    // The fragments one frame of `draw` passes (GL_SAMPLES_PASSED).
    GLuint samplesPassed(const std::function<void()>& draw)
    {
        GLuint query = 0;
        f->glGenQueries(1, &query);
        f->glBeginQuery(GL_SAMPLES_PASSED, query);
        draw();
        f->glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        // Asking for the result waits until the GPU has it, so this stays out of the timed loops.
        f->glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        f->glDeleteQueries(1, &query);
        return samples;
    }
};

std::unique_ptr<Bench> g_bench;

// Made at the first call rather than as a global object, so that no GL context is created before
// main runs.
Bench& bench()
{
    if (!g_bench)
        g_bench = std::make_unique<Bench>();
    return *g_bench;
}

void BM_Looks(benchmark::State& state)
{
    Bench& b = bench();
    // The scene is built before the timed loop, so making shapes and compiling programs do not
    // count in the frame time.
    b.build(int(state.range(0)), 64);
    float time = 0.0f;
    for (auto _ : state) {
        b.drawLooks(time);
        // Gives successive frames different times (0, 16, 32, ...), so the time uniform changes
        // from frame to frame as it does in the raw benchmark.
        time += 16.0f;
    }
}

void BM_RawBaseline(benchmark::State& state)
{
    Bench& b = bench();
    b.build(int(state.range(0)), 64);
    b.uploadUniformsOnce();
    // A baseline that draws less than the looks measures nothing: both
    // frames must pass the same fragments.
    const GLuint raw = b.samplesPassed([&b] { b.drawRaw(0.0f); });
    const GLuint drawn = b.samplesPassed([&b] { b.drawLooks(0.0f); });
    // Equal counts are not enough: two empty frames would agree at 0, so at least one sample has
    // to pass.
    if (raw != drawn || drawn == 0) {
        const std::string message = "the raw frame passes " + std::to_string(raw) + " samples, the looks' "
                                    + std::to_string(drawn);
        state.SkipWithError(message.c_str());
        // SkipWithError only marks the run; the return is what keeps the loop from being timed.
        return;
    }
    float time = 0.0f;
    for (auto _ : state) {
        b.drawRaw(time);
        time += 16.0f;
    }
}

// One shape, 2500 copies, in one instanced draw.
void BM_RadialGlow50x50(benchmark::State& state)
{
    Bench& b = bench();
    // Pair 4 on a single shape: the radial glow gets the 50 x 50 values below, and the pair's
    // other look is drawn in the same frame with its own settings.
    b.build(4, 1);
    for (OV2::GLAppearance* look : b.looks)
        if (look->typeId() == OV2::GLAppearanceBackend::RadialGlow) {
            look->clients().setValue("strokes", OV2::AnyValue(50));
            look->clients().setValue("waves", OV2::AnyValue(50));
        }
    float time = 0.0f;
    for (auto _ : state) {
        b.drawLooks(time);
        time += 16.0f;
    }
}

} // namespace

// 0 to 8 are the indexes into families(), which are not checked there. Wall time is used because
// the thread may sleep in glFinish while the GPU works, which CPU time would miss. Three
// repetitions give the median that main reads.
BENCHMARK(BM_Looks)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawBaseline)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RadialGlow50x50)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    OV2::bench::MedianReporter reporter;
    // Divides the two medians of each family: 3 ms for the looks over 2 ms raw prints 1.50. Both
    // have to be above zero, so a family left out by a filter or skipped for unequal samples gets
    // the other message instead of a division by zero.
    const auto ratios = [&reporter] {
        for (int family = 0; family < int(families().size()); ++family) {
            const std::string arg = "/" + std::to_string(family);
            const double looks = reporter.median("BM_Looks" + arg);
            const double raw = reporter.median("BM_RawBaseline" + arg);
            if (looks > 0.0 && raw > 0.0)
                std::printf("family %d, looks to the raw baseline: %.2f\n", family, looks / raw);
            else
                std::printf("family %d: no ratio (a benchmark did not run)\n", family);
        }
    };
    // GL objects go while the application still exists.
    return OV2::bench::runGLBenchmarks(argc, argv, [] { g_bench.reset(); }, &reporter, ratios);
}
