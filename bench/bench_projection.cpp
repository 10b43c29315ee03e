// Frame cost of four outputs at 1920 x 1080, each drawing the rendered
// image through its warp grid (5 x 5 control points, the centre one moved,
// the outputs' lattice) with soft edges on two sides, into its own
// 1920 x 1080 target (what a window's framebuffer is to the output). Beside
// it, in the same run: the floor, one plain full-screen textured pass per
// output by raw GL (a two-triangle quad, a pass-through shader), which is
// what each output should cost at most; the warp grid's own draw with the
// plain texture shader, the canvas's cost for the same mesh; and the same
// raw pass over each output's own warped mesh, what the warp alone costs
// (a rasteriser blits an axis-aligned pass faster than a warped one). The same
// outputs on a lattice of 16 and of 1 (two triangles a cell) split the
// cost between the mesh and the pixels; the outputs with a corner pulled
// in as well (the perspective bends every cell) give the mesh's worst
// case, and the outputs without soft edges show what the fade adds (the
// bands' pieces carry their fade as cubics; see projectionmesh.h). The
// run ends with the ratios. Each frame ends with glFinish; nothing is read
// back.
#include "bench/benchcontext.h"
#include "src/appearance/blankappearance.h"
#include "src/geometry/bilinearpatch.h"
#include "src/interface/glblitter.h"
#include "src/interface/projectionblitter.h"

#include <benchmark/benchmark.h>

#include <QOpenGLShaderProgram>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int W = 1920;
constexpr int H = 1080;
constexpr int Outputs = 4;

struct Bench
{
    OV2::bench::GLBenchContext gl;
    GLuint image = 0;
    std::vector<GLuint> targets;
    std::vector<GLuint> framebuffers;
    // By lattice size; the outputs' own first.
    std::map<unsigned, std::vector<std::unique_ptr<OV2::ProjectionBlitter>>> outputs;
    // The outputs' own subdivisions and warp, soft edges off.
    std::vector<std::unique_ptr<OV2::ProjectionBlitter>> unblended;
    // The outputs with their top-right corner pulled in as well.
    std::vector<std::unique_ptr<OV2::ProjectionBlitter>> perspective;
    // The outputs' warp with a band on each of the four sides: the corners
    // fade as the bands do.
    std::vector<std::unique_ptr<OV2::ProjectionBlitter>> fourSides;
    std::unique_ptr<OV2::GLBlitter> plain;
    QOpenGLShaderProgram pass;
    // The same pass over each output's own warped mesh (its vertices and
    // triangles, soft edges off): what the warp alone costs a rasteriser.
    QOpenGLShaderProgram warpedPass;
    GLuint quad = 0;
    GLuint quadBuffer = 0;
    bool ok = false;

    Bench()
    {
        if (!gl.create())
            return;
        QOpenGLFunctions_3_3_Core* f = gl.f;
        std::vector<unsigned char> pixels(std::size_t(W) * H * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned char>((i * 37) & 0xff);
        f->glGenTextures(1, &image);
        f->glBindTexture(GL_TEXTURE_2D, image);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        targets.resize(Outputs);
        framebuffers.resize(Outputs);
        for (int k = 0; k < Outputs; ++k) {
            f->glGenTextures(1, &targets[k]);
            f->glBindTexture(GL_TEXTURE_2D, targets[k]);
            f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            f->glGenFramebuffers(1, &framebuffers[k]);
            f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[k]);
            f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets[k], 0);
            for (unsigned subdivisions : {OV2::ProjectionBlitter::CellSubdivisions, 16u, 1u}) {
                auto blitter = std::make_unique<OV2::ProjectionBlitter>(nullptr, subdivisions);
                blitter->initializeGL(&gl.context, &gl.surface);
                blitter->setGeometry(0.0f, 0.0f, 1.0f, 1.0f, W, H);
                blitter->setTextureSize(W, H);
                blitter->moveHandle(OV2::HandleID(13), glm::vec2(0.1f, 0.05f));
                blitter->setOverlappingRatio(OV2::EdgeSide::Left, 0.1f);
                blitter->setOverlappingRatio(OV2::EdgeSide::Right, 0.1f);
                blitter->setEdgeBlendingCurve(OV2::EdgeSide::Left, 0.5f);
                blitter->setGammaCorrection(1.0f);
                blitter->setEdgeBlendingEnabled(true);
                outputs[subdivisions].push_back(std::move(blitter));
            }
            auto blitter = std::make_unique<OV2::ProjectionBlitter>();
            blitter->initializeGL(&gl.context, &gl.surface);
            blitter->setGeometry(0.0f, 0.0f, 1.0f, 1.0f, W, H);
            blitter->setTextureSize(W, H);
            blitter->moveHandle(OV2::HandleID(13), glm::vec2(0.1f, 0.05f));
            unblended.push_back(std::move(blitter));
            auto pulled = std::make_unique<OV2::ProjectionBlitter>();
            pulled->initializeGL(&gl.context, &gl.surface);
            pulled->setGeometry(0.0f, 0.0f, 1.0f, 1.0f, W, H);
            pulled->setTextureSize(W, H);
            pulled->moveHandle(OV2::HandleID(13), glm::vec2(0.1f, 0.05f));
            pulled->moveHandle(pulled->warpGeometry()->cornerHandles()[1], glm::vec2(0.85f, 0.9f));
            pulled->setOverlappingRatio(OV2::EdgeSide::Left, 0.1f);
            pulled->setOverlappingRatio(OV2::EdgeSide::Right, 0.1f);
            pulled->setEdgeBlendingCurve(OV2::EdgeSide::Left, 0.5f);
            pulled->setGammaCorrection(1.0f);
            pulled->setEdgeBlendingEnabled(true);
            perspective.push_back(std::move(pulled));
            auto framed = std::make_unique<OV2::ProjectionBlitter>();
            framed->initializeGL(&gl.context, &gl.surface);
            framed->setGeometry(0.0f, 0.0f, 1.0f, 1.0f, W, H);
            framed->setTextureSize(W, H);
            framed->moveHandle(OV2::HandleID(13), glm::vec2(0.1f, 0.05f));
            for (OV2::EdgeSide side : OV2::allEdgeSides)
                framed->setOverlappingRatio(side, 0.1f);
            framed->setEdgeBlendingCurve(OV2::EdgeSide::Left, 0.5f);
            framed->setGammaCorrection(1.0f);
            framed->setEdgeBlendingEnabled(true);
            fourSides.push_back(std::move(framed));
        }
        plain = std::make_unique<OV2::GLBlitter>();
        plain->initializeGL(&gl.context, &gl.surface);
        plain->setGeometry(0.0f, 0.0f, 1.0f, 1.0f, W, H);
        plain->setTextureSize(W, H);
        pass.addShaderFromSourceCode(QOpenGLShader::Vertex,
                                     "#version 330 core\nlayout(location = 0) in vec2 p;\nout vec2 uv;\n"
                                     "void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n");
        pass.addShaderFromSourceCode(QOpenGLShader::Fragment,
                                     "#version 330 core\nin vec2 uv;\nuniform sampler2D image;\nout vec4 c;\n"
                                     "void main() { c = texture(image, uv); }\n");
        if (!pass.link())
            return;
        warpedPass.addShaderFromSourceCode(QOpenGLShader::Vertex,
                                           "#version 330 core\nlayout(location = 0) in vec2 p;\n"
                                           "layout(location = 1) in vec2 t;\nout vec2 uv;\n"
                                           "void main() { uv = t; gl_Position = vec4(p, 1.0, 1.0); }\n");
        warpedPass.addShaderFromSourceCode(QOpenGLShader::Fragment,
                                           "#version 330 core\nin vec2 uv;\nuniform sampler2D image;\nout vec4 c;\n"
                                           "void main() { c = texture(image, uv); }\n");
        if (!warpedPass.link())
            return;
        const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        f->glGenVertexArrays(1, &quad);
        f->glBindVertexArray(quad);
        f->glGenBuffers(1, &quadBuffer);
        f->glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
        f->glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        f->glEnableVertexAttribArray(0);
        f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        f->glBindVertexArray(0);
        ok = outputs.at(1).back()->isGLInitialized() && plain->isGLInitialized();
        if (!ok)
            return;
        // One frame of each kind builds the meshes; their sizes go with the ratios.
        outputsFrame();
        frame(perspective);
        for (const auto* set : {&outputs.at(OV2::ProjectionBlitter::CellSubdivisions), &perspective}) {
            const OV2::ProjectionMesh& m = set->front()->mesh();
            std::fprintf(stderr,
                         "%s: %zu triangles (%zu outside the bands, %zu in them), %d of %d cells bent\n",
                         set == &perspective ? "mesh in perspective" : "mesh of the outputs", m.triangleCount(),
                         m.interiorIndexCount() / 3, m.rampIndexCount() / 3, m.bentCells(), m.cells());
        }
    }

    ~Bench()
    {
        if (!gl.f || !gl.makeCurrent())
            return;
        for (auto& [n, set] : outputs)
            for (auto& o : set)
                o->freeGL();
        for (auto& o : unblended)
            o->freeGL();
        for (auto& o : perspective)
            o->freeGL();
        for (auto& o : fourSides)
            o->freeGL();
        if (plain)
            plain->freeGL();
        QOpenGLFunctions_3_3_Core* f = gl.f;
        f->glDeleteVertexArrays(1, &quad);
        f->glDeleteBuffers(1, &quadBuffer);
        f->glDeleteFramebuffers(GLsizei(framebuffers.size()), framebuffers.data());
        f->glDeleteTextures(GLsizei(targets.size()), targets.data());
        f->glDeleteTextures(1, &image);
    }

    void outputsFrame(unsigned subdivisions = OV2::ProjectionBlitter::CellSubdivisions)
    {
        auto& set = outputs.at(subdivisions);
        for (int k = 0; k < Outputs; ++k) {
            gl.f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[k]);
            set[std::size_t(k)]->draw(image, true, false);
        }
        gl.f->glFinish();
    }

    void frame(std::vector<std::unique_ptr<OV2::ProjectionBlitter>>& set)
    {
        for (int k = 0; k < Outputs; ++k) {
            gl.f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[k]);
            set[std::size_t(k)]->draw(image, true, false);
        }
        gl.f->glFinish();
    }

    void plainGridFrame()
    {
        for (int k = 0; k < Outputs; ++k) {
            gl.f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[k]);
            plain->draw(image, true, false);
        }
        gl.f->glFinish();
    }

    // The raw passes: one program sampling the image, each output's target
    // cleared to black before its draw.
    void beginRawPass(QOpenGLShaderProgram& program)
    {
        program.bind();
        gl.f->glActiveTexture(GL_TEXTURE0);
        gl.f->glBindTexture(GL_TEXTURE_2D, image);
        program.setUniformValue("image", 0);
    }
    void clearOutput(int k)
    {
        gl.f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[k]);
        gl.f->glViewport(0, 0, W, H);
        gl.f->glClearColor(0, 0, 0, 1);
        gl.f->glClear(GL_COLOR_BUFFER_BIT);
    }

    // The unblended outputs' meshes, as their last draw built them.
    void rawWarpedFrame()
    {
        QOpenGLFunctions_3_3_Core* f = gl.f;
        beginRawPass(warpedPass);
        for (int k = 0; k < Outputs; ++k) {
            const OV2::ProjectionBlitter& o = *unblended[std::size_t(k)];
            clearOutput(k);
            f->glBindVertexArray(o.meshVertexArray());
            f->glDrawElements(GL_TRIANGLES, GLsizei(o.mesh().indices().size()), GL_UNSIGNED_INT, nullptr);
        }
        f->glBindVertexArray(0);
        warpedPass.release();
        f->glFinish();
    }

    void rawFrame()
    {
        QOpenGLFunctions_3_3_Core* f = gl.f;
        beginRawPass(pass);
        f->glBindVertexArray(quad);
        for (int k = 0; k < Outputs; ++k) {
            clearOutput(k);
            f->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        f->glBindVertexArray(0);
        pass.release();
        f->glFinish();
    }
};

std::unique_ptr<Bench> g_bench;

Bench* bench(benchmark::State& state)
{
    if (!g_bench)
        g_bench = std::make_unique<Bench>();
    if (!g_bench->ok) {
        state.SkipWithError("no GL context");
        return nullptr;
    }
    g_bench->gl.makeCurrent();
    return g_bench.get();
}

// Frames of one set of outputs, after three to warm up.
void framesOf(benchmark::State& state, std::vector<std::unique_ptr<OV2::ProjectionBlitter>> Bench::*set)
{
    Bench* b = bench(state);
    if (!b)
        return;
    for (int i = 0; i < 3; ++i)
        b->frame(b->*set);
    for (auto _ : state)
        b->frame(b->*set);
}

void BM_FourOutputsWarpedSoftEdges(benchmark::State& state)
{
    Bench* b = bench(state);
    if (!b)
        return;
    for (int i = 0; i < 3; ++i)
        b->outputsFrame();
    for (auto _ : state)
        b->outputsFrame();
}
BENCHMARK(BM_FourOutputsWarpedSoftEdges)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FourOutputsBySubdivisions(benchmark::State& state)
{
    Bench* b = bench(state);
    if (!b)
        return;
    const auto n = unsigned(state.range(0));
    for (int i = 0; i < 3; ++i)
        b->outputsFrame(n);
    for (auto _ : state)
        b->outputsFrame(n);
}
BENCHMARK(BM_FourOutputsBySubdivisions)->Arg(16)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FourOutputsWarpedWithoutSoftEdges(benchmark::State& state)
{
    framesOf(state, &Bench::unblended);
}
BENCHMARK(BM_FourOutputsWarpedWithoutSoftEdges)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FourOutputsInPerspective(benchmark::State& state)
{
    framesOf(state, &Bench::perspective);
}
BENCHMARK(BM_FourOutputsInPerspective)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FourOutputsSoftEdgesOnFourSides(benchmark::State& state)
{
    framesOf(state, &Bench::fourSides);
}
BENCHMARK(BM_FourOutputsSoftEdgesOnFourSides)->Unit(benchmark::kMillisecond)->UseRealTime();

// A curve dragged on every output: each frame rebuilds the four meshes
// (the lines follow the curve) before drawing.
void BM_FourOutputsWhileACurveIsDragged(benchmark::State& state)
{
    Bench* b = bench(state);
    if (!b)
        return;
    float curve = 0.5f;
    for (auto _ : state) {
        curve = curve == 0.5f ? 0.55f : 0.5f;
        for (auto& o : b->outputs.at(OV2::ProjectionBlitter::CellSubdivisions))
            o->setEdgeBlendingCurve(OV2::EdgeSide::Left, curve);
        b->outputsFrame();
    }
    for (auto& o : b->outputs.at(OV2::ProjectionBlitter::CellSubdivisions))
        o->setEdgeBlendingCurve(OV2::EdgeSide::Left, 0.5f);
}
BENCHMARK(BM_FourOutputsWhileACurveIsDragged)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FourPlainWarpGrids(benchmark::State& state)
{
    Bench* b = bench(state);
    if (!b)
        return;
    for (int i = 0; i < 3; ++i)
        b->plainGridFrame();
    for (auto _ : state)
        b->plainGridFrame();
}
BENCHMARK(BM_FourPlainWarpGrids)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawFourFullScreenPasses(benchmark::State& state)
{
    Bench* b = bench(state);
    if (!b)
        return;
    for (int i = 0; i < 3; ++i)
        b->rawFrame();
    for (auto _ : state)
        b->rawFrame();
}
BENCHMARK(BM_RawFourFullScreenPasses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawFourPassesOverTheWarpedMeshes(benchmark::State& state)
{
    Bench* b = bench(state);
    if (!b)
        return;
    // The meshes exist once each output has drawn.
    b->frame(b->unblended);
    for (int i = 0; i < 3; ++i)
        b->rawWarpedFrame();
    for (auto _ : state)
        b->rawWarpedFrame();
}
BENCHMARK(BM_RawFourPassesOverTheWarpedMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public OV2::bench::MedianReporter
{
public:
    void printRatios()
    {
        const double outputs = median("BM_FourOutputsWarpedSoftEdges");
        const double plain = median("BM_FourPlainWarpGrids");
        const double raw = median("BM_RawFourFullScreenPasses");
        if (raw <= 0.0)
            return;
        std::printf("four outputs (warp grid + soft edges) to four raw full-screen passes: %.2f\n", outputs / raw);
        std::printf("four plain warp-grid draws to four raw full-screen passes: %.2f\n", plain / raw);
        if (plain > 0.0)
            std::printf("four outputs to four plain warp-grid draws: %.2f\n", outputs / plain);
        const double unblended = median("BM_FourOutputsWarpedWithoutSoftEdges");
        if (unblended > 0.0)
            std::printf("four outputs without soft edges to four raw full-screen passes: %.2f\n", unblended / raw);
        const double pulled = median("BM_FourOutputsInPerspective");
        if (pulled > 0.0)
            std::printf("four outputs with a corner pulled in (every cell bent) to four raw full-screen passes: %.2f\n",
                        pulled / raw);
        const double warped = median("BM_RawFourPassesOverTheWarpedMeshes");
        if (warped > 0.0) {
            std::printf("four raw passes over the outputs' warped meshes to four raw full-screen passes: %.2f\n",
                        warped / raw);
            std::printf("four outputs (warp grid + soft edges) to four raw passes over the same warped meshes: %.2f\n",
                        outputs / warped);
        }
        const double framed = median("BM_FourOutputsSoftEdgesOnFourSides");
        if (framed > 0.0)
            std::printf("four outputs with soft edges on all four sides to four raw full-screen passes: %.2f\n",
                        framed / raw);
        const double dragged = median("BM_FourOutputsWhileACurveIsDragged");
        if (dragged > 0.0 && outputs > 0.0)
            std::printf("four outputs rebuilding their meshes each frame (a curve dragged) to the same without: %.2f\n",
                        dragged / outputs);
        for (int n : {16, 1}) {
            const double by = median("BM_FourOutputsBySubdivisions/" + std::to_string(n));
            if (by > 0.0)
                std::printf("four outputs on a lattice of %d to four raw full-screen passes: %.2f\n", n,
                            by / raw);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Scene objects draw their masks with the plain look, as in the application.
    OV2::installDefaultSceneLook();
    RatioReporter reporter;
    return OV2::bench::runGLBenchmarks(argc, argv, [] { g_bench.reset(); }, &reporter,
                                       [&reporter] { reporter.printRatios(); });
}
