// Frame cost of scene rendering at 1920x1080: 64 and 256 render groups, each
// one shape with a plain look, drawn 4x multisampled, then one master
// post-shader and the final pass with FXAA; and 64 warp grids with a texture
// look, single-sampled, the arrangement of a mapping show. Groups at full
// opacity share one layer; at 90 % each is composed on its own. Beside each
// scene runs its raw-GL baseline: the same triangles into the same kind of
// target with the same resolves and full-screen passes (a compose per layer,
// over the pixels the layer covers; the master post-shader; FXAA), by plain
// GL calls with one program per kind of draw. The run ends with the ratio of
// each scene to its baseline. A bare full-screen pass on the same context
// gives the fill-rate floor. A few untimed frames come first, so that the
// rasteriser's first-use shader compilation is not counted. Each frame ends
// with glFinish so the median is the GPU-side cost too; nothing is read back.
// Repetitions come from --benchmark_repetitions; the ratios use the medians
// when there are some. Two more runs of the pipeline's own scenes show what
// the look batch and the gathered layers save: the players with each look
// drawn alone, the composed groups one layer at a time.
//
// Last, the render thread as the application runs it: a GL manager with its
// "Graphics Thread" and frame pacing shows a scene of 64 shapes, first at
// rest (rendering on, nothing moving, no output), then with every shape's
// colour animated from the sample clock, as an LFO does, and one output
// drawn from the scene's image at the output period. Each reports the mean
// CPU time of a frame and the CPU use of the whole process over a few
// seconds; beside them, the raw-GL floor draws the same triangles and the
// same output blit at the same period on the benchmark's own context, and
// the ratios close the run.
//
// Even-odd shapes: 1,000 concave shapes in 20 groups at full opacity, each
// with a plain colour look, which fills its shape through the stencil; the
// shapes share no pixel. Its baseline is the same frame by plain GL calls
// where the shapes' triangles go in one batched even-odd fill: one draw
// inverting the stencil, one draw of colour where it is set (by maximum, as
// the pipeline puts a look down on an empty layer), giving the same pixels,
// with the same resolve, compose, master post-shader and FXAA. A third run
// draws the pipeline's frame with each look drawn on its own.
#include "bench/benchcontext.h"
#include "src/appearance/blankappearance.h"
#include "src/appearance/plaincolorappearance.h"
#include "src/appearance/textureappearance.h"
#include "src/core/coreresources.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/glrenderer.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glrendertexture.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/renderpipeline.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/geoobject.h"
#include "src/ressource/sampleclock.h"

#include <benchmark/benchmark.h>

#include <glm/vec4.hpp>

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int W = 1920;
constexpr int H = 1080;
// Canvas units are half the frame height.
constexpr float kHalf = 0.5f * float(H);
constexpr float kAspect = float(W) / float(H);

// A mesh given whole through setTessellation, with no outline.
class FixedMesh : public OV2::GeoObject
{
public:
    const std::vector<OV2::Coordinates>& outline() const override { return m_none; }
    const std::vector<OV2::Coordinates>& outlineNormals() const override { return m_none; }
    const std::vector<OV2::Coordinates>& textureCoordinates() const override { return m_none; }

private:
    std::vector<OV2::Coordinates> m_none;
};

QByteArray resource(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char* const kInvertSource =
    "#version 330 core\nin vec2 texCoords;\nout vec4 fragColor;\nuniform sampler2D processedImage;\n"
    "void main() { vec4 s = texture(processedImage, texCoords); fragColor = vec4(1.0 - s.rgb, s.a); }\n";

// One group of a scene as the baseline draws it: a range of indices, a
// colour, and the pixels it covers (the 2-pixel margin of the scene's
// scissors; the ring is one pixel more, for the compose's edge correction).
struct RawGroup
{
    GLsizei first = 0; // in indices
    GLsizei count = 0;
    float colour[4] = {1, 1, 1, 1};
    int rect[4] = {0, 0, 0, 0}; // x0, y0, x1, y1
    int ring[4] = {0, 0, 0, 0};
};

struct RawScene
{
    std::vector<float> vertices; // x, y in canvas units, u, v
    std::vector<GLuint> indices;
    std::vector<RawGroup> groups;

    void add(const std::vector<OV2::Coordinates>& points, const std::vector<OV2::Coordinates>& uv,
             const std::vector<std::uint32_t>& triangles, const QColor& colour)
    {
        RawGroup g;
        g.first = GLsizei(indices.size());
        g.count = GLsizei(triangles.size());
        g.colour[0] = float(colour.redF());
        g.colour[1] = float(colour.greenF());
        g.colour[2] = float(colour.blueF());
        g.colour[3] = float(colour.alphaF());
        const GLuint base = GLuint(vertices.size() / 4);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (std::size_t k = 0; k < points.size(); ++k) {
            vertices.insert(vertices.end(), {points[k].x, points[k].y, k < uv.size() ? uv[k].x : 0.f,
                                             k < uv.size() ? uv[k].y : 0.f});
            x0 = std::min(x0, points[k].x);
            x1 = std::max(x1, points[k].x);
            y0 = std::min(y0, points[k].y);
            y1 = std::max(y1, points[k].y);
        }
        for (std::uint32_t t : triangles)
            indices.push_back(base + t);
        const int px0 = int(std::floor(0.5f * W + x0 * kHalf - 2.f));
        const int py0 = int(std::floor(0.5f * H + y0 * kHalf - 2.f));
        const int px1 = int(std::ceil(0.5f * W + x1 * kHalf + 3.f));
        const int py1 = int(std::ceil(0.5f * H + y1 * kHalf + 3.f));
        const int r[4] = {std::max(0, px0), std::max(0, py0), std::min(W, px1), std::min(H, py1)};
        const int q[4] = {std::max(0, px0 - 1), std::max(0, py0 - 1), std::min(W, px1 + 1), std::min(H, py1 + 1)};
        std::copy(r, r + 4, g.rect);
        std::copy(q, q + 4, g.ring);
        groups.push_back(g);
    }
};

// Triangles of even-odd shapes for the baseline's batched fill: x, y in
// canvas units and the look's colour.
struct RawFillScene
{
    std::vector<float> vertices;
    std::vector<GLuint> indices;
};

// The baseline: plain GL objects of its own, the same shader code for the
// full-screen passes as the pipeline, one program per kind of scene draw.
struct RawGL
{
    QOpenGLFunctions_3_3_Core* f = nullptr;
    GLuint colourProgram = 0, textureProgram = 0, composeProgram = 0, invertProgram = 0, finalProgram = 0;
    // The output's draw: the frame's image copied into the output's target.
    GLuint copyProgram = 0;
    GLint colourUniform = -1, colourScale = -1, textureScale = -1;
    GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
    GLuint sceneVao = 0, sceneVbo = 0, sceneIbo = 0;
    GLuint fillProgram = 0;
    GLint fillScale = -1;
    GLuint fillVao = 0, fillVbo = 0, fillIbo = 0;
    GLsizei fillCount = 0;
    GLuint msFbo = 0, msColour = 0, msDepthStencil = 0;
    GLuint fbo = 0, depthStencil = 0;
    GLuint layer = 0, accumulation = 0, spare = 0;
    bool ok = false;

    GLuint compile(const QByteArray& vertex, const QByteArray& fragment)
    {
        auto stage = [&](GLenum type, const QByteArray& code) {
            const GLuint s = f->glCreateShader(type);
            const char* text = code.constData();
            f->glShaderSource(s, 1, &text, nullptr);
            f->glCompileShader(s);
            GLint done = 0;
            f->glGetShaderiv(s, GL_COMPILE_STATUS, &done);
            if (!done) {
                char log[2048] = {};
                f->glGetShaderInfoLog(s, sizeof log, nullptr, log);
                std::fprintf(stderr, "raw GL shader: %s\n", log);
            }
            return s;
        };
        const GLuint program = f->glCreateProgram();
        const GLuint v = stage(GL_VERTEX_SHADER, vertex);
        const GLuint g = stage(GL_FRAGMENT_SHADER, fragment);
        f->glAttachShader(program, v);
        f->glAttachShader(program, g);
        f->glLinkProgram(program);
        f->glDeleteShader(v);
        f->glDeleteShader(g);
        GLint linked = 0;
        f->glGetProgramiv(program, GL_LINK_STATUS, &linked);
        return linked ? program : 0;
    }

    void init(QOpenGLFunctions_3_3_Core* functions, int samples, GLuint (*makeTexture)(QOpenGLFunctions_3_3_Core*))
    {
        f = functions;
        const QByteArray pass = resource(":/shaders/postprocessing/core/passthrough.vert");
        const QByteArray sceneVertex = "#version 330 core\nlayout(location = 0) in vec2 position;\n"
                                       "layout(location = 1) in vec2 uv;\nuniform vec2 scale;\nout vec2 texCoords;\n"
                                       "void main() { texCoords = uv; gl_Position = vec4(position * scale, 0.0, 1.0); }\n";
        colourProgram = compile(sceneVertex, "#version 330 core\nuniform vec4 colour;\nout vec4 fragColor;\n"
                                             "void main() { fragColor = colour; }\n");
        textureProgram = compile(sceneVertex, "#version 330 core\nin vec2 texCoords;\nuniform sampler2D image;\n"
                                              "out vec4 fragColor;\n"
                                              "void main() { fragColor = texture(image, texCoords); }\n");
        composeProgram = compile(pass, resource(":/shaders/postprocessing/core/compose.frag"));
        finalProgram = compile(pass, resource(":/shaders/postprocessing/core/finalpostprocessing.frag"));
        invertProgram = compile(pass, kInvertSource);
        copyProgram = compile(pass, resource(":/shaders/postprocessing/core/passthrough.frag"));
        fillProgram = compile("#version 330 core\nlayout(location = 0) in vec2 position;\n"
                              "layout(location = 1) in vec4 colour;\nuniform vec2 scale;\nout vec4 c;\n"
                              "void main() { c = colour; gl_Position = vec4(position * scale, 0.0, 1.0); }\n",
                              "#version 330 core\nin vec4 c;\nout vec4 fragColor;\nvoid main() { fragColor = c; }\n");
        if (!colourProgram || !textureProgram || !composeProgram || !finalProgram || !invertProgram || !copyProgram
            || !fillProgram)
            return;
        fillScale = f->glGetUniformLocation(fillProgram, "scale");
        f->glUseProgram(fillProgram);
        f->glUniform2f(fillScale, kHalf / (0.5f * W), 1.f);
        colourUniform = f->glGetUniformLocation(colourProgram, "colour");
        colourScale = f->glGetUniformLocation(colourProgram, "scale");
        textureScale = f->glGetUniformLocation(textureProgram, "scale");
        f->glUseProgram(colourProgram);
        f->glUniform2f(colourScale, kHalf / (0.5f * W), 1.f);
        f->glUseProgram(textureProgram);
        f->glUniform2f(textureScale, kHalf / (0.5f * W), 1.f);
        f->glUniform1i(f->glGetUniformLocation(textureProgram, "image"), 0);
        f->glUseProgram(composeProgram);
        f->glUniform1i(f->glGetUniformLocation(composeProgram, "processedImage"), 0);
        f->glUniform1i(f->glGetUniformLocation(composeProgram, "backdropTexture"), 1);
        f->glUniform1i(f->glGetUniformLocation(composeProgram, "blendMode"), 0);
        f->glUniform1i(f->glGetUniformLocation(composeProgram, "msaaCorrection"), 0);
        f->glUniform2f(f->glGetUniformLocation(composeProgram, "resolution"), float(W), float(H));
        f->glUseProgram(finalProgram);
        f->glUniform1i(f->glGetUniformLocation(finalProgram, "processedImage"), 0);
        f->glUniform1i(f->glGetUniformLocation(finalProgram, "fxaa"), 1);
        f->glUniform1f(f->glGetUniformLocation(finalProgram, "masterOpacity"), 1.f);
        f->glUniform2f(f->glGetUniformLocation(finalProgram, "resolution"), float(W), float(H));
        f->glUseProgram(invertProgram);
        f->glUniform1i(f->glGetUniformLocation(invertProgram, "processedImage"), 0);
        f->glUseProgram(0);
        OV2::createFullscreenQuad(f, quadVao, quadVbo, quadIbo);

        layer = makeTexture(f);
        accumulation = makeTexture(f);
        spare = makeTexture(f);
        f->glGenRenderbuffers(1, &depthStencil);
        f->glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
        f->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, W, H);
        f->glGenFramebuffers(1, &fbo);
        f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer, 0);
        f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        f->glGenRenderbuffers(1, &msColour);
        f->glBindRenderbuffer(GL_RENDERBUFFER, msColour);
        f->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, W, H);
        f->glGenRenderbuffers(1, &msDepthStencil);
        f->glBindRenderbuffer(GL_RENDERBUFFER, msDepthStencil);
        f->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, W, H);
        f->glGenFramebuffers(1, &msFbo);
        f->glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColour);
        f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepthStencil);
        ok = f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        f->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }

    void upload(const RawScene& scene) { uploadMesh(sceneVao, sceneVbo, sceneIbo, scene.vertices, scene.indices, 2); }

    void uploadFill(const RawFillScene& scene)
    {
        uploadMesh(fillVao, fillVbo, fillIbo, scene.vertices, scene.indices, 4);
        fillCount = GLsizei(scene.indices.size());
    }

    // A vertex array over one buffer of vertices, each a position and a
    // second attribute of `second` floats, and one of indices; the
    // buffers are made on the first call and refilled on the next.
    void uploadMesh(GLuint& vao, GLuint& vbo, GLuint& ibo, const std::vector<float>& vertices,
                    const std::vector<GLuint>& indices, int second)
    {
        if (!vao) {
            f->glGenVertexArrays(1, &vao);
            f->glGenBuffers(1, &vbo);
            f->glGenBuffers(1, &ibo);
        }
        const GLsizei stride = GLsizei((2 + second) * sizeof(float));
        f->glBindVertexArray(vao);
        f->glBindBuffer(GL_ARRAY_BUFFER, vbo);
        f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
        f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(),
                        GL_STATIC_DRAW);
        f->glEnableVertexAttribArray(0);
        f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        f->glEnableVertexAttribArray(1);
        f->glVertexAttribPointer(1, second, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<const void*>(2 * sizeof(float)));
        f->glBindVertexArray(0);
    }

    // One frame of the even-odd shapes: every shape's triangles inverting
    // the stencil in one draw, then one draw of colour where it is set, in
    // one multisampled layer; the resolve, compose, master post-shader and
    // final pass as frame() does them.
    void fillFrame()
    {
        f->glDisable(GL_SCISSOR_TEST);
        f->glDisable(GL_DEPTH_TEST);
        f->glViewport(0, 0, W, H);
        attach(accumulation);
        f->glClear(GL_COLOR_BUFFER_BIT);
        f->glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        f->glUseProgram(fillProgram);
        f->glBindVertexArray(fillVao);
        f->glEnable(GL_STENCIL_TEST);
        f->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        f->glStencilMask(0xFF);
        f->glStencilFunc(GL_ALWAYS, 0, 0xFF);
        f->glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
        f->glDrawElements(GL_TRIANGLES, fillCount, GL_UNSIGNED_INT, nullptr);
        f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        f->glStencilFunc(GL_EQUAL, 128, 128);
        f->glEnable(GL_BLEND);
        f->glBlendEquation(GL_MAX);
        f->glDrawElements(GL_TRIANGLES, fillCount, GL_UNSIGNED_INT, nullptr);
        f->glBlendEquation(GL_FUNC_ADD);
        f->glDisable(GL_BLEND);
        f->glDisable(GL_STENCIL_TEST);
        const int whole[4] = {0, 0, W, H};
        resolveLayer(whole);
        compose(1.f);
        std::swap(accumulation, spare);
        finishFrame();
    }

    // The multisampled layer's pixels in r (x0, y0, x1, y1) resolved into
    // the layer texture, left attached for the compose.
    void resolveLayer(const int* r)
    {
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer, 0);
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
        f->glBlitFramebuffer(r[0], r[1], r[2], r[3], r[0], r[1], r[2], r[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
        f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }
    // The master post-shader and the final pass over the accumulated frame.
    void finishFrame()
    {
        fullscreen(invertProgram, accumulation, spare);
        fullscreen(finalProgram, spare, accumulation);
        f->glBindVertexArray(0);
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void attach(GLuint texture)
    {
        f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    void fullscreen(GLuint program, GLuint input, GLuint output)
    {
        attach(output);
        f->glUseProgram(program);
        f->glActiveTexture(GL_TEXTURE0);
        f->glBindTexture(GL_TEXTURE_2D, input);
        f->glBindVertexArray(quadVao);
        f->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    }
    void compose(float opacity)
    {
        f->glUseProgram(composeProgram);
        f->glUniform1f(f->glGetUniformLocation(composeProgram, "opacity"), opacity);
        f->glActiveTexture(GL_TEXTURE1);
        f->glBindTexture(GL_TEXTURE_2D, accumulation);
        fullscreen(composeProgram, layer, spare);
    }
    void drawGroup(const RawGroup& g)
    {
        f->glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT,
                          reinterpret_cast<const void*>(std::size_t(g.first) * sizeof(GLuint)));
    }

    // One frame: the groups (each composed on its own, or all in one layer),
    // the master post-shader and the final pass.
    void frame(const RawScene& scene, bool msaa, bool eachComposed, GLuint media, float opacity)
    {
        f->glDisable(GL_SCISSOR_TEST);
        f->glDisable(GL_STENCIL_TEST);
        f->glDisable(GL_DEPTH_TEST);
        f->glViewport(0, 0, W, H);
        attach(accumulation);
        f->glClear(GL_COLOR_BUFFER_BIT);
        const GLuint drawFb = msaa ? msFbo : fbo;
        const GLuint program = media ? textureProgram : colourProgram;
        auto bindDraw = [&] {
            if (!msaa)
                attach(layer);
            f->glBindFramebuffer(GL_FRAMEBUFFER, drawFb);
            f->glUseProgram(program);
            f->glBindVertexArray(sceneVao);
            f->glActiveTexture(GL_TEXTURE0);
            f->glBindTexture(GL_TEXTURE_2D, media);
            f->glEnable(GL_BLEND);
            f->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        };
        auto resolve = [&](const int* r) {
            if (msaa)
                resolveLayer(r);
        };
        if (!eachComposed) {
            bindDraw();
            f->glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            for (auto g = scene.groups.rbegin(); g != scene.groups.rend(); ++g) {
                if (!media)
                    f->glUniform4fv(colourUniform, 1, g->colour);
                drawGroup(*g);
            }
            f->glDisable(GL_BLEND);
            const int whole[4] = {0, 0, W, H};
            resolve(whole);
            compose(1.f);
            std::swap(accumulation, spare);
        } else {
            for (auto g = scene.groups.rbegin(); g != scene.groups.rend(); ++g) {
                if (g->rect[2] <= g->rect[0] || g->rect[3] <= g->rect[1])
                    continue;
                bindDraw();
                f->glEnable(GL_SCISSOR_TEST);
                f->glScissor(g->ring[0], g->ring[1], g->ring[2] - g->ring[0], g->ring[3] - g->ring[1]);
                f->glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                f->glDisable(GL_SCISSOR_TEST);
                if (!media)
                    f->glUniform4fv(colourUniform, 1, g->colour);
                drawGroup(*g);
                f->glDisable(GL_BLEND);
                resolve(g->ring);
                f->glEnable(GL_SCISSOR_TEST);
                f->glScissor(g->rect[0], g->rect[1], g->rect[2] - g->rect[0], g->rect[3] - g->rect[1]);
                compose(opacity);
                f->glDisable(GL_SCISSOR_TEST);
                f->glActiveTexture(GL_TEXTURE0);
                f->glBindTexture(GL_TEXTURE_2D, accumulation);
                f->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, g->rect[0], g->rect[1], g->rect[0], g->rect[1],
                                       g->rect[2] - g->rect[0], g->rect[3] - g->rect[1]);
            }
        }
        f->glDisable(GL_BLEND);
        finishFrame();
    }

    void release()
    {
        if (!f)
            return;
        for (GLuint p :
             {colourProgram, textureProgram, composeProgram, invertProgram, finalProgram, copyProgram, fillProgram})
            if (p)
                f->glDeleteProgram(p);
        const GLuint textures[3] = {layer, accumulation, spare};
        f->glDeleteTextures(3, textures);
        const GLuint buffers[6] = {quadVbo, quadIbo, sceneVbo, sceneIbo, fillVbo, fillIbo};
        f->glDeleteBuffers(6, buffers);
        const GLuint arrays[3] = {quadVao, sceneVao, fillVao};
        f->glDeleteVertexArrays(3, arrays);
        const GLuint renderbuffers[3] = {msColour, msDepthStencil, depthStencil};
        f->glDeleteRenderbuffers(3, renderbuffers);
        const GLuint framebuffers[2] = {fbo, msFbo};
        f->glDeleteFramebuffers(2, framebuffers);
        f = nullptr;
    }
};

GLuint makeFrameTexture(QOpenGLFunctions_3_3_Core* f)
{
    GLuint t = 0;
    f->glGenTextures(1, &t);
    f->glBindTexture(GL_TEXTURE_2D, t);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return t;
}

// The master post-shader's file (an inversion of the image) with its
// descriptor, in `dir`; empty when it cannot be written.
QString writeInvertShader(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("invert.frag");
    QFile frag(path);
    QFile xml(OV2::GLShaderEffect::descriptorPathFor(path));
    if (!frag.open(QIODevice::WriteOnly) || !xml.open(QIODevice::WriteOnly))
        return QString();
    frag.write(kInvertSource);
    xml.write("<SHADER><UNIFORM name=\"processedImage\"><LABEL>Image</LABEL></UNIFORM></SHADER>\n");
    return path;
}

// A scene of `groups` render groups, each one small shape with a plain look,
// spread over the frame; `baseline` gets the same triangles, `shapes` keeps
// the meshes (they must outlive the scene), `looks` the looks when given.
OV2::Scene* makeShapesScene(OV2::SceneManager& scenes, int groups, float opacity, RawScene& baseline,
                            std::vector<std::unique_ptr<OV2::GeoObject>>& shapes,
                            std::vector<OV2::BlankAppearance*>* looks = nullptr)
{
    OV2::Scene* scene = scenes.scene(scenes.addScene(OV2::SceneID()));
    const int columns = int(std::ceil(std::sqrt(double(groups))));
    const float cell = 2.0f / float(columns);
    for (int g = 0; g < groups; ++g) {
        const OV2::RenderGroupID group = scene->addRenderGroup(OV2::RenderGroupID());
        scene->setRenderGroupOrder(group, g);
        scene->setRenderGroupOpacity(group, opacity);
        auto shape = std::make_unique<FixedMesh>();
        shape->setId(OV2::GeoObjectID(quint32(shapes.size() + 1)));
        const float x = -1.7f + 1.7f * cell * float(g % columns);
        const float y = -1.0f + cell * float(g / columns);
        const float s = cell * 1.4f; // neighbours overlap a little
        shape->setTessellation({{x, y}, {x + 1.7f * s, y}, {x + 1.7f * s, y + s}, {x, y + s}}, {0, 1, 2, 0, 2, 3});
        const OV2::SceneObjectID id =
            scene->addSceneObject(group, new OV2::SceneGLObject(shape.get()), -1, OV2::SceneObjectID());
        auto* look = new OV2::BlankAppearance();
        const QColor colour = QColor::fromHsv((g * 37) % 360, 200, 255, 220);
        look->setColor(colour);
        scene->addAppearance(group, id, look);
        if (looks)
            looks->push_back(look);
        baseline.add(shape->vertices(), {}, shape->triangles(), colour);
        shapes.push_back(std::move(shape));
    }
    return scene;
}

constexpr int kFillShapes = 1000;
constexpr int kFillGroups = 20;

// `shapes` concave shapes (an L of six corners, fanned from a corner, so
// that two of its triangles reach outside it and only the even-odd fill
// gives its outline) in columns of 40 over the frame, none touching
// another, in `groups` groups of consecutive shapes at full opacity, each
// with a plain colour look of its own colour; `baseline` gets the same
// triangles with their colours.
OV2::Scene* makeFillScene(OV2::SceneManager& scenes, int shapeCount, int groups, RawFillScene& baseline,
                          std::vector<std::unique_ptr<OV2::GeoObject>>& shapes)
{
    OV2::Scene* scene = scenes.scene(scenes.addScene(OV2::SceneID()));
    constexpr int columns = 40;
    const int rows = (shapeCount + columns - 1) / columns;
    const float cw = 2.f * kAspect / float(columns);
    const float ch = 2.f / float(rows);
    const int perGroup = (shapeCount + groups - 1) / groups;
    OV2::RenderGroupID group;
    for (int k = 0; k < shapeCount; ++k) {
        if (k % perGroup == 0) {
            group = scene->addRenderGroup(OV2::RenderGroupID());
            scene->setRenderGroupOrder(group, k / perGroup);
        }
        const float x = -kAspect + cw * (float(k % columns) + 0.1f);
        const float y = -1.f + ch * (float(k / columns) + 0.1f);
        const float w = 0.8f * cw, h = 0.8f * ch;
        const std::vector<OV2::Coordinates> corners = {{x, y},           {x + w, y},           {x + w, y + 0.4f * h},
                                                       {x + 0.4f * w, y + 0.4f * h}, {x + 0.4f * w, y + h}, {x, y + h}};
        const std::vector<std::uint32_t> fan = {1, 2, 3, 1, 3, 4, 1, 4, 5, 1, 5, 0};
        auto shape = std::make_unique<FixedMesh>();
        shape->setId(OV2::GeoObjectID(quint32(shapes.size() + 1)));
        shape->setTessellation(corners, fan);
        const OV2::SceneObjectID id =
            scene->addSceneObject(group, new OV2::SceneGLObject(shape.get()), -1, OV2::SceneObjectID());
        auto* look = new OV2::PlainColorAppearance();
        scene->addAppearance(group, id, look);
        const QColor c = QColor::fromHsv((k * 37) % 360, 200, 255, 220);
        const glm::vec4 colour(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
        look->clients().setValue("plainColor", OV2::AnyValue(colour));
        const GLuint base = GLuint(baseline.vertices.size() / 6);
        for (const OV2::Coordinates& p : corners)
            baseline.vertices.insert(baseline.vertices.end(), {p.x, p.y, colour.r, colour.g, colour.b, colour.a});
        for (std::uint32_t t : fan)
            baseline.indices.push_back(base + t);
        shapes.push_back(std::move(shape));
    }
    return scene;
}

struct Bench
{
    OV2::bench::GLBenchContext gl;
    QOffscreenSurface& surface = gl.surface;
    QOpenGLContext& context = gl.context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<OV2::GLShaderEffectManager> effects;
    std::unique_ptr<OV2::GLRenderer> renderer;
    std::unique_ptr<OV2::SceneManager> scenes;
    std::vector<std::unique_ptr<OV2::GeoObject>> shapes;
    std::vector<OV2::GLShaderEffect*> master;
    RawGL raw;
    GLuint fbo = 0;
    GLuint source = 0;
    GLuint output = 0;
    GLuint media = 0;
    bool ok = false;

    Bench()
    {
        OV2::initCoreResources();
        if (!gl.create(true))
            return;
        f = gl.f;
        effects = std::make_unique<OV2::GLShaderEffectManager>();
        effects->setRenderingResolution(W, H);
        effects->initializeGL(&context, &surface);
        OV2::ShaderEffectStack::setShaderEffectManager(effects.get());
        renderer = std::make_unique<OV2::GLRenderer>();
        renderer->initializeGL(&context, &surface);
        renderer->setRenderingResolution(W, H);
        renderer->setMultisampling(true);
        renderer->setFxaaEnabled(true);
        scenes = std::make_unique<OV2::SceneManager>();
        scenes->initializeGL(&context, &surface);
        scenes->setRenderingResolution(W, H);

        // The master post-shader: an inversion of the image.
        const QString path = writeInvertShader(dir);
        if (path.isEmpty())
            return;
        scenes->addMasterShaderEffect(effects->createShaderEffect(path));
        scenes->collectMasterShaderEffects(master);

        f->glGenFramebuffers(1, &fbo);
        source = makeFrameTexture(f);
        output = makeFrameTexture(f);
        // The players' media: a 1080p picture of bands.
        std::vector<unsigned char> pixels(std::size_t(W) * H * 4);
        for (std::size_t k = 0; k < pixels.size(); ++k)
            pixels[k] = (unsigned char)((k * 7 / 4 + k / (W * 4) * 3) & 0xFF);
        media = makeFrameTexture(f);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        f->glBindTexture(GL_TEXTURE_2D, 0);

        // The pipeline's sample count, from a scene's multisampled twin
        // (made when a frame first asks for it).
        OV2::Scene* probe = scenes->scene(scenes->addScene(OV2::SceneID()));
        OV2::GLRenderFramebuffer* probed =
            probe && probe->mainRenderTexture() ? probe->mainRenderTexture()->framebuffer() : nullptr;
        if (probed)
            probed->prepareMultisampled(f);
        const int samples = probed ? probed->samples() : 0;
        if (probe)
            scenes->removeScene(probe->id());
        raw.init(f, std::max(samples, 1), makeFrameTexture);
        ok = renderer->isInitialised() && master.size() == 1 && raw.ok && samples > 0;
        if (!ok)
            std::fprintf(stderr, "set-up failed: renderer %d, master %zu, raw GL %d, samples %d\n",
                         int(renderer->isInitialised()), master.size(), int(raw.ok), samples);
    }

    OV2::Scene* makeScene(int groups, float opacity, RawScene& baseline)
    {
        return makeShapesScene(*scenes, groups, opacity, baseline, shapes);
    }

    // `players` warp grids in columns of 8 over the frame, each a group of
    // its own at full opacity with a texture look showing the media; the
    // corners lean a little, as in a mapping show.
    OV2::Scene* makePlayers(int players, RawScene& baseline, std::vector<OV2::TextureAppearance*>& looks)
    {
        OV2::Scene* scene = scenes->scene(scenes->addScene(OV2::SceneID()));
        constexpr int columns = 8;
        const int rows = (players + columns - 1) / columns;
        const float cw = 2.f * kAspect / float(columns);
        const float ch = 2.f / float(rows);
        for (int p = 0; p < players; ++p) {
            const float x = -kAspect + cw * float(p % columns);
            const float y = -1.f + ch * float(p / columns);
            const float lean = 0.08f * cw * float((p * 5) % 3 - 1);
            auto grid = std::make_unique<OV2::BilinearPatch>(
                OV2::Coordinates(x + lean, y + ch), OV2::Coordinates(x + cw + lean, y + ch), OV2::Coordinates(x, y),
                OV2::Coordinates(x + cw, y), 4, 4, 8);
            grid->setId(OV2::GeoObjectID(quint32(shapes.size() + 1)));
            const OV2::RenderGroupID group = scene->addRenderGroup(OV2::RenderGroupID());
            scene->setRenderGroupOrder(group, p);
            const OV2::SceneObjectID id =
                scene->addSceneObject(group, new OV2::SceneGLObject(grid.get()), -1, OV2::SceneObjectID());
            auto* look = new OV2::TextureAppearance();
            scene->addAppearance(group, id, look);
            look->setTexture(media);
            looks.push_back(look);
            baseline.add(grid->vertices(), grid->textureCoordinates(), grid->triangles(), QColor(Qt::white));
            shapes.push_back(std::move(grid));
        }
        return scene;
    }

    ~Bench()
    {
        if (!f)
            return;
        context.makeCurrent(&surface);
        scenes.reset();
        shapes.clear();
        OV2::ShaderEffectStack::setShaderEffectManager(nullptr);
        if (effects)
            effects->releaseGL();
        raw.release();
        f->glDeleteTextures(1, &source);
        f->glDeleteTextures(1, &output);
        f->glDeleteTextures(1, &media);
        f->glDeleteFramebuffers(1, &fbo);
        renderer.reset();
        context.doneCurrent();
    }
};

std::unique_ptr<Bench> g_bench;

// Frames drawn before the timed loop: the software rasteriser compiles each
// program for each state it meets on first use, which is set-up, not frame
// cost (a show meets it once).
constexpr int kWarmUpFrames = 3;

Bench* bench(benchmark::State& state)
{
    if (!g_bench)
        g_bench = std::make_unique<Bench>();
    if (!g_bench->ok) {
        state.SkipWithError("no OpenGL 3.3 context");
        return nullptr;
    }
    return g_bench.get();
}

// Draws `frame` for the warm-up frames, then once a timed iteration, the GL
// work of each finished before the next.
template<class Frame>
void timeFrames(benchmark::State& state, Bench* b, Frame&& frame)
{
    for (int k = 0; k < kWarmUpFrames; ++k)
        frame();
    b->f->glFinish();
    for (auto _ : state) {
        frame();
        b->f->glFinish();
    }
}

// Times whole frames of `scene` through the renderer.
void timeSceneFrames(benchmark::State& state, Bench* b, OV2::Scene* scene)
{
    timeFrames(state, b, [b, scene] {
        b->scenes->collectMasterShaderEffects(b->master);
        b->renderer->renderScene(scene, b->master);
    });
}

void BM_BareFullscreenPass(benchmark::State& state)
{
    Bench* b = bench(state);
    if (!b)
        return;
    for (auto _ : state) {
        b->renderer->passThrough(b->f, b->fbo, b->source, b->output, W, H);
        b->f->glFinish();
    }
}

void renderFrames(benchmark::State& state, float opacity)
{
    Bench* b = bench(state);
    if (!b)
        return;
    RawScene unused;
    b->renderer->setMultisampling(true);
    OV2::Scene* scene = b->makeScene(int(state.range(0)), opacity, unused);
    timeSceneFrames(state, b, scene);
    b->scenes->removeScene(scene->id());
}

void rawFrames(benchmark::State& state, float opacity)
{
    Bench* b = bench(state);
    if (!b)
        return;
    RawScene baseline;
    OV2::Scene* scene = b->makeScene(int(state.range(0)), opacity, baseline);
    b->scenes->removeScene(scene->id());
    b->context.makeCurrent(&b->surface);
    b->raw.upload(baseline);
    const bool eachComposed = opacity < 99.5f;
    timeFrames(state, b, [&] { b->raw.frame(baseline, true, eachComposed, 0, opacity * 0.01f); });
}

void BM_SceneFrameSharedLayer(benchmark::State& state)
{
    renderFrames(state, 100.0f);
}

void BM_RawSharedLayer(benchmark::State& state)
{
    rawFrames(state, 100.0f);
}

void BM_SceneFrameComposedGroups(benchmark::State& state)
{
    renderFrames(state, 90.0f);
}

void BM_RawComposedGroups(benchmark::State& state)
{
    rawFrames(state, 90.0f);
}

void texturedPlayerFrames(benchmark::State& state, bool batching);

void BM_SceneFrameTexturedPlayers(benchmark::State& state)
{
    texturedPlayerFrames(state, true);
}

// The same frames with each look drawn on its own.
void BM_SceneFrameTexturedPlayersLooksAlone(benchmark::State& state)
{
    texturedPlayerFrames(state, false);
}

// The composed groups with their layers drawn one after the other.
void BM_SceneFrameComposedGroupsOneAtATime(benchmark::State& state)
{
    Bench* b = bench(state);
    if (!b)
        return;
    b->renderer->setLayerGathering(false);
    renderFrames(state, 90.0f);
    b->renderer->setLayerGathering(true);
}

void texturedPlayerFrames(benchmark::State& state, bool batching)
{
    Bench* b = bench(state);
    if (!b)
        return;
    RawScene unused;
    std::vector<OV2::TextureAppearance*> looks;
    OV2::Scene* scene = b->makePlayers(int(state.range(0)), unused, looks);
    b->renderer->setMultisampling(false);
    b->renderer->setLookBatching(batching);
    b->scenes->collectMasterShaderEffects(b->master);
    b->renderer->renderScene(scene, b->master);
    for (OV2::TextureAppearance* look : looks) {
        // Looks made before their GL state keep no texture: set it again.
        if (look->texture() != b->media)
            look->setTexture(b->media);
        if (!OV2::GLRenderer::isTextureLook(look) || OV2::GLRenderer::textureOfLook(look) != b->media) {
            state.SkipWithError("a texture look without its media");
            b->scenes->removeScene(scene->id());
            b->renderer->setMultisampling(true);
            b->renderer->setLookBatching(true);
            return;
        }
    }
    timeSceneFrames(state, b, scene);
    // What the last frame drew: stencil marks, look batches, gathered layers.
    state.counters["marks"] = double(b->renderer->stencilMarks());
    state.counters["batches"] = double(b->renderer->lookBatches());
    state.counters["gathered"] = double(b->renderer->gatheredLayers());
    b->scenes->removeScene(scene->id());
    b->renderer->setMultisampling(true);
    b->renderer->setLookBatching(true);
}

void BM_RawTexturedPlayers(benchmark::State& state)
{
    Bench* b = bench(state);
    if (!b)
        return;
    RawScene baseline;
    std::vector<OV2::TextureAppearance*> looks;
    OV2::Scene* scene = b->makePlayers(int(state.range(0)), baseline, looks);
    b->scenes->removeScene(scene->id());
    b->context.makeCurrent(&b->surface);
    b->raw.upload(baseline);
    timeFrames(state, b, [&] { b->raw.frame(baseline, false, false, b->media, 1.f); });
}

// The even-odd shapes through the pipeline, their looks batched or each
// drawn on its own.
void evenOddShapeFrames(benchmark::State& state, bool batching)
{
    Bench* b = bench(state);
    if (!b)
        return;
    RawFillScene unused;
    b->renderer->setMultisampling(true);
    b->renderer->setLookBatching(batching);
    OV2::Scene* scene = makeFillScene(*b->scenes, int(state.range(0)), kFillGroups, unused, b->shapes);
    timeSceneFrames(state, b, scene);
    state.counters["fills_batched"] = double(b->renderer->batchedFills());
    state.counters["fill_batches"] = double(b->renderer->fillBatches());
    b->scenes->removeScene(scene->id());
    b->renderer->setLookBatching(true);
}

void BM_SceneFrameEvenOddShapes(benchmark::State& state)
{
    evenOddShapeFrames(state, true);
}

void BM_SceneFrameEvenOddShapesLooksAlone(benchmark::State& state)
{
    evenOddShapeFrames(state, false);
}

void BM_RawEvenOddShapes(benchmark::State& state)
{
    Bench* b = bench(state);
    if (!b)
        return;
    RawFillScene baseline;
    OV2::Scene* scene = makeFillScene(*b->scenes, int(state.range(0)), kFillGroups, baseline, b->shapes);
    b->scenes->removeScene(scene->id());
    b->context.makeCurrent(&b->surface);
    b->raw.uploadFill(baseline);
    timeFrames(state, b, [&] { b->raw.fillFrame(); });
}

// ---- The render thread as the application runs it.

// What one live run measured over its window.
struct LiveFigures
{
    double cpuPercent = 0.0; // process CPU time over wall time, in % of one core
    double frameMs = 0.0;    // mean CPU time of a frame
    double fps = 0.0;
    bool ran = false;
};
std::map<std::string, LiveFigures> g_live;

constexpr int kLiveWindowMs = 3000;
constexpr int kLiveShapes = 64;
constexpr double kOutputPeriodMs = 16.666666;

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double wallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the GUI thread's event loop for `ms` without spinning: the window of
// a live measurement.
void restFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The output the animated run shows: the displayed scene's image copied
// into a target of its own after each frame, as an output window draws it.
struct LiveOutput
{
    std::atomic<bool> on{false};
    GLuint framebuffer = 0;
    GLuint texture = 0;
};
LiveOutput g_liveOutput;

// The pipeline's steps, with the output's draw after the scenes.
void installLivePipeline()
{
    OV2::installRenderPipeline();
    OV2::GLWorker::RenderSteps steps = OV2::GLWorker::renderSteps();
    auto renderScenes = steps.renderScenes;
    steps.renderScenes = [renderScenes](OV2::GLManager& manager) {
        renderScenes(manager);
        OV2::Scene* displayed = manager.displayedScene();
        if (!g_liveOutput.on.load() || !displayed || !displayed->mainRenderTexture() || !manager.renderer())
            return;
        auto* f = manager.context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
        manager.renderer()->passThrough(f, g_liveOutput.framebuffer, displayed->mainRenderTexture()->mainTexture(),
                                        g_liveOutput.texture, W, H);
        f->glFlush();
    };
    OV2::GLWorker::setRenderSteps(steps);
}

// A GL manager with its render thread showing 64 shapes with the master
// post-shader; animated, the sample clock turns every shape's colour each
// frame and one output is shown (the output period, its draw per frame).
void liveFrames(benchmark::State& state, bool animated)
{
    // One renderer per process: the benchmark's own goes first.
    g_bench.reset();
    OV2::initCoreResources();
    installLivePipeline();
    QTemporaryDir dir;
    const QString invert = writeInvertShader(dir);
    std::vector<std::unique_ptr<OV2::GeoObject>> shapes;
    std::vector<OV2::BlankAppearance*> looks;
    auto manager = std::make_unique<OV2::GLManager>(false);
    std::atomic<bool> ready{false};
    if (invert.isEmpty() || !manager->initializeGL([&ready] { ready = true; })
        || !OV2::bench::spinUntil([&] { return ready.load(); })) {
        state.SkipWithError("no OpenGL context for the GL manager");
        return;
    }
    OV2::SceneID shown;
    manager->post([&] {
        OV2::SceneManager* scenes = manager->sceneManager();
        OV2::ThreadAwareLocker guard = scenes->lock();
        RawScene unused;
        shown = makeShapesScene(*scenes, kLiveShapes, 100.0f, unused, shapes, &looks)->id();
        scenes->addMasterShaderEffect(manager->shaderEffectManager()->createShaderEffect(invert));
        if (!animated)
            return;
        OV2::GLContextGuard gl(manager->context(), manager->surface());
        QOpenGLFunctions_3_3_Core* f = gl.functions();
        f->glGenFramebuffers(1, &g_liveOutput.framebuffer);
        g_liveOutput.texture = makeFrameTexture(f);
        g_liveOutput.on = true;
        // The clock runs copies of its samplers: the count lives outside.
        auto tick = std::make_shared<int>(0);
        manager->sampleClock()->add([&looks, tick] {
            ++*tick;
            for (std::size_t k = 0; k < looks.size(); ++k)
                looks[k]->setColor(QColor::fromHsv(int((k * 37 + std::size_t(*tick) * 3) % 360), 200, 255, 220));
        });
    }, true);
    manager->setDisplayedScene(shown);
    if (animated)
        manager->worker()->setSlowMode(false);
    std::mutex lock;
    double cpuSum = 0.0;
    int frames = 0;
    OV2::GLWorker::setSampleSink([&](const char* key, float value) {
        if (std::string(key) != "cpu_time_msec")
            return;
        std::lock_guard<std::mutex> guard(lock);
        cpuSum += double(value);
        ++frames;
    });
    manager->setRenderingEnabled(true);
    // The first frames compile the rasteriser's programs; at rest the frames
    // asked for at the start end, animated the frames follow their period.
    restFor(500);
    for (int k = 0; k < 20; ++k) {
        const std::uint64_t before = manager->worker()->renderedFrames();
        restFor(400);
        if (animated || manager->worker()->renderedFrames() == before)
            break;
    }
    LiveFigures figures;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> guard(lock);
            cpuSum = 0.0;
            frames = 0;
        }
        const double cpu0 = processCpuMs();
        const double wall0 = wallMs();
        restFor(kLiveWindowMs);
        const double wall = wallMs() - wall0;
        const double cpu = processCpuMs() - cpu0;
        state.SetIterationTime(wall / 1000.0);
        std::lock_guard<std::mutex> guard(lock);
        figures.cpuPercent = 100.0 * cpu / wall;
        figures.frameMs = frames > 0 ? cpuSum / frames : 0.0;
        figures.fps = 1000.0 * frames / wall;
        figures.ran = true;
    }
    OV2::GLWorker::setSampleSink({});
    manager->setRenderingEnabled(false);
    manager->post([&] {
        g_liveOutput.on = false;
        if (!g_liveOutput.framebuffer)
            return;
        OV2::GLContextGuard gl(manager->context(), manager->surface());
        gl.functions()->glDeleteFramebuffers(1, &g_liveOutput.framebuffer);
        gl.functions()->glDeleteTextures(1, &g_liveOutput.texture);
        g_liveOutput.framebuffer = g_liveOutput.texture = 0;
    }, true);
    manager->stop();
    manager.reset();
    shapes.clear();
    OV2::installRenderPipeline();
    state.counters["cpu_%"] = figures.cpuPercent;
    state.counters["frame_ms"] = figures.frameMs;
    state.counters["fps"] = figures.fps;
    g_live[animated ? "animated" : "rest"] = figures;
}

// The floor of the same: at rest, a process that draws nothing; animated,
// the same triangles, master post-shader, final pass and output copy by
// plain GL calls on the benchmark's context, one frame each output period,
// each colour turning as in the pipeline's run.
void rawLiveFrames(benchmark::State& state, bool animated)
{
    Bench* b = bench(state);
    if (!b)
        return;
    RawScene baseline;
    OV2::Scene* scene = b->makeScene(kLiveShapes, 100.0f, baseline);
    b->scenes->removeScene(scene->id());
    b->context.makeCurrent(&b->surface);
    b->raw.upload(baseline);
    for (int k = 0; k < kWarmUpFrames; ++k)
        b->raw.frame(baseline, true, false, 0, 1.f);
    b->f->glFinish();
    LiveFigures figures;
    for (auto _ : state) {
        const double cpu0 = processCpuMs();
        const double wall0 = wallMs();
        double frameSum = 0.0;
        int frames = 0;
        if (!animated) {
            restFor(kLiveWindowMs);
        } else {
            for (int tick = 1; wallMs() - wall0 < kLiveWindowMs; ++tick) {
                const double start = wallMs();
                for (std::size_t k = 0; k < baseline.groups.size(); ++k) {
                    const QColor c = QColor::fromHsv(int((k * 37 + std::size_t(tick) * 3) % 360), 200, 255, 220);
                    baseline.groups[k].colour[0] = float(c.redF());
                    baseline.groups[k].colour[1] = float(c.greenF());
                    baseline.groups[k].colour[2] = float(c.blueF());
                }
                b->raw.frame(baseline, true, false, 0, 1.f);
                b->raw.fullscreen(b->raw.copyProgram, b->raw.accumulation, b->raw.spare);
                b->f->glFinish();
                const double end = wallMs();
                frameSum += end - start;
                ++frames;
                const double next = wall0 + double(tick) * kOutputPeriodMs;
                if (next > end)
                    QThread::usleep(static_cast<unsigned long>((next - end) * 1000.0));
            }
        }
        const double wall = wallMs() - wall0;
        const double cpu = processCpuMs() - cpu0;
        state.SetIterationTime(wall / 1000.0);
        figures.cpuPercent = 100.0 * cpu / wall;
        figures.frameMs = frames > 0 ? frameSum / frames : 0.0;
        figures.fps = 1000.0 * frames / wall;
        figures.ran = true;
    }
    state.counters["cpu_%"] = figures.cpuPercent;
    state.counters["frame_ms"] = figures.frameMs;
    state.counters["fps"] = figures.fps;
    g_live[animated ? "raw animated" : "raw rest"] = figures;
}

void BM_LiveAtRest(benchmark::State& state)
{
    liveFrames(state, false);
}

void BM_RawLiveAtRest(benchmark::State& state)
{
    rawLiveFrames(state, false);
}

void BM_LiveAnimatedOneOutput(benchmark::State& state)
{
    liveFrames(state, true);
}

void BM_RawLiveAnimatedOneOutput(benchmark::State& state)
{
    rawLiveFrames(state, true);
}

// The console output, and at the end each scene's median against its
// baseline's.
class RatioReporter : public OV2::bench::MedianReporter
{
public:
    void printRatios()
    {
        struct Pair
        {
            const char* what;
            std::string pipeline;
            std::string baseline;
        };
        const Pair pairs[] = {
            {"shared layer, 64 groups, to raw GL", "BM_SceneFrameSharedLayer/64", "BM_RawSharedLayer/64"},
            {"shared layer, 256 groups, to raw GL", "BM_SceneFrameSharedLayer/256", "BM_RawSharedLayer/256"},
            {"composed groups, 64, to raw GL", "BM_SceneFrameComposedGroups/64", "BM_RawComposedGroups/64"},
            {"composed groups, 256, to raw GL", "BM_SceneFrameComposedGroups/256", "BM_RawComposedGroups/256"},
            {"64 textured players to raw GL", "BM_SceneFrameTexturedPlayers/64", "BM_RawTexturedPlayers/64"},
            {"64 players batched to looks alone", "BM_SceneFrameTexturedPlayers/64",
             "BM_SceneFrameTexturedPlayersLooksAlone/64"},
            {"composed 64, gathered to one at a time", "BM_SceneFrameComposedGroups/64",
             "BM_SceneFrameComposedGroupsOneAtATime/64"},
            {"composed groups to shared layer, 64", "BM_SceneFrameComposedGroups/64", "BM_SceneFrameSharedLayer/64"},
            {"1000 even-odd shapes, 20 groups, to raw", "BM_SceneFrameEvenOddShapes/1000",
             "BM_RawEvenOddShapes/1000"},
            {"1000 even-odd shapes batched to alone", "BM_SceneFrameEvenOddShapes/1000",
             "BM_SceneFrameEvenOddShapesLooksAlone/1000"},
            {"composed groups to shared layer, 256", "BM_SceneFrameComposedGroups/256",
             "BM_SceneFrameSharedLayer/256"},
        };
        std::printf("\nRatios of medians (real time):\n");
        for (const Pair& p : pairs) {
            const double a = median(p.pipeline);
            const double b = median(p.baseline);
            if (a <= 0.0 || b <= 0.0)
                continue;
            std::printf("  %-40s %9.2f ms / %9.2f ms = %6.2f\n", p.what, a, b, a / b);
        }
        printLiveRatios();
        std::fflush(stdout);
    }

    // The live runs: CPU use of the process and frame time, each beside
    // its floor. A floor near zero (a process at rest) gives no ratio.
    static void printLiveRatios()
    {
        struct Pair
        {
            const char* what;
            const char* pipeline;
            const char* floor;
        };
        const Pair pairs[] = {
            {"at rest", "rest", "raw rest"},
            {"64 animated shapes, one output", "animated", "raw animated"},
        };
        std::printf("\nRender thread, %d shapes, to the raw-GL floor (CPU %% of one core; frame ms):\n", kLiveShapes);
        for (const Pair& p : pairs) {
            const LiveFigures& a = g_live[p.pipeline];
            const LiveFigures& b = g_live[p.floor];
            if (!a.ran || !b.ran)
                continue;
            std::printf("  %-32s cpu %7.2f %% / %7.2f %%", p.what, a.cpuPercent, b.cpuPercent);
            if (b.cpuPercent >= 0.5)
                std::printf(" = %6.2f", a.cpuPercent / b.cpuPercent);
            std::printf("; %5.1f / %5.1f fps", a.fps, b.fps);
            if (a.frameMs > 0.0 && b.frameMs > 0.0)
                std::printf("; frame %6.2f ms / %6.2f ms = %6.2f", a.frameMs, b.frameMs, a.frameMs / b.frameMs);
            std::printf("\n");
        }
    }
};

} // namespace

BENCHMARK(BM_BareFullscreenPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneFrameSharedLayer)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawSharedLayer)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneFrameComposedGroups)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawComposedGroups)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneFrameTexturedPlayers)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawTexturedPlayers)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneFrameTexturedPlayersLooksAlone)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneFrameComposedGroupsOneAtATime)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneFrameEvenOddShapes)->Arg(kFillShapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawEvenOddShapes)->Arg(kFillShapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneFrameEvenOddShapesLooksAlone)->Arg(kFillShapes)->Unit(benchmark::kMillisecond)->UseRealTime();
// Last: they replace the benchmark's renderer by a GL manager's for a while.
BENCHMARK(BM_LiveAtRest)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLiveAtRest)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveAnimatedOneOutput)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLiveAnimatedOneOutput)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Scene objects draw their masks with the plain look, as in the application.
    OV2::installDefaultSceneLook();
    RatioReporter reporter;
    // GL objects go while the application still exists.
    return OV2::bench::runGLBenchmarks(argc, argv, [] { g_bench.reset(); }, &reporter,
                                       [&reporter] { reporter.printRatios(); });
}
