// What one frame of a three-pass ISF effect costs at 1920 x 1080: a shape
// drawn into a target, a persistent FLOAT trail that keeps a fading copy of
// it from frame to frame, and the output reading the trail. The shader
// effect parses the file, compiles the generated programs and draws its
// passes as in the application; the baseline, in the same run, draws the
// same three passes with hand-written GL (three programs, two textures for
// the trail swapped every frame). Each frame ends with glFinish. The run
// ends with the ratio of the medians (goal: 1.2 or less).

#include "bench/benchcontext.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QOpenGLShaderProgram>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using namespace OV2;

constexpr int Width = 1920;
constexpr int Height = 1080;

const char* const IsfShader = R"(/*{
    "DESCRIPTION": "A moving disc leaving a fading trail",
    "INPUTS": [{"NAME": "fade", "TYPE": "float", "DEFAULT": 0.9}],
    "PASSES": [
        {"TARGET": "shape"},
        {"TARGET": "trail", "PERSISTENT": true, "FLOAT": true},
        {}
    ]
}*/

void main()
{
    if (PASSINDEX == 0) {
        float d = length(isf_FragNormCoord - vec2(0.5 + 0.3 * sin(TIME), 0.5));
        gl_FragColor = vec4(vec3(smoothstep(0.2, 0.19, d)), 1.0);
    } else if (PASSINDEX == 1) {
        gl_FragColor = max(IMG_THIS_PIXEL(shape), IMG_THIS_PIXEL(trail) * fade);
    } else {
        gl_FragColor = vec4(IMG_THIS_PIXEL(trail).rgb, 1.0);
    }
}
)";

// The same passes as they would be written by hand.
const char* const RawVertex = R"(#version 330 core
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 textureCoordinates;
out vec2 uv;
void main() { uv = textureCoordinates; gl_Position = vec4(vertexPosition, 0.0, 1.0); }
)";
const char* const RawShape = R"(#version 330 core
in vec2 uv;
out vec4 colour;
uniform float seconds;
void main()
{
    float d = length(uv - vec2(0.5 + 0.3 * sin(seconds), 0.5));
    colour = vec4(vec3(smoothstep(0.2, 0.19, d)), 1.0);
}
)";
const char* const RawTrail = R"(#version 330 core
in vec2 uv;
out vec4 colour;
uniform sampler2D shape;
uniform sampler2D previous;
uniform float fade;
void main() { colour = max(texture(shape, uv), texture(previous, uv) * fade); }
)";
const char* const RawOutput = R"(#version 330 core
in vec2 uv;
out vec4 colour;
uniform sampler2D trail;
void main() { colour = vec4(texture(trail, uv).rgb, 1.0); }
)";

struct Bench
{
    bench::GLBenchContext gl;
    QTemporaryDir dir;
    std::unique_ptr<GLShaderEffectManager> manager;
    GLShaderEffect* effect = nullptr;
    GLuint output = 0;
    GLuint outputFbo = 0;
    GLuint quadVao = 0;
    GLuint quadBuffer = 0;
    std::unique_ptr<QOpenGLShaderProgram> shape, trail, out;
    GLuint shapeTexture = 0, shapeFbo = 0;
    GLuint trailTextures[2] = {0, 0};
    GLuint trailFbos[2] = {0, 0};
    int current = 0;
    float seconds = 0.f;
    bool ok = false;

    GLuint texture()
    {
        GLuint t = 0;
        gl.f->glGenTextures(1, &t);
        gl.f->glBindTexture(GL_TEXTURE_2D, t);
        gl.f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        return t;
    }
    GLuint framebuffer(GLuint t)
    {
        GLuint fbo = 0;
        gl.f->glGenFramebuffers(1, &fbo);
        gl.f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t, 0);
        gl.f->glClear(GL_COLOR_BUFFER_BIT);
        return fbo;
    }
    std::unique_ptr<QOpenGLShaderProgram> program(const char* fragment)
    {
        auto p = std::make_unique<QOpenGLShaderProgram>();
        if (!p->addShaderFromSourceCode(QOpenGLShader::Vertex, RawVertex)
            || !p->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) || !p->link())
            return nullptr;
        return p;
    }

    bool setUp()
    {
        if (!gl.create())
            return false;
        const QString path = dir.filePath(QStringLiteral("trail.fs"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(IsfShader) < 0)
            return false;
        file.close();
        manager = std::make_unique<GLShaderEffectManager>();
        manager->setRenderingResolution(Width, Height);
        manager->initializeGL(&gl.context, &gl.surface);
        gl.makeCurrent();
        effect = manager->shaderEffectUnlocked(manager->createShaderEffect(path));
        if (!effect || !effect->isSuccessfullyCompiled())
            return false;
        effect->setRenderSize(Width, Height);
        gl.makeCurrent();
        output = texture();
        outputFbo = framebuffer(output);

        shape = program(RawShape);
        trail = program(RawTrail);
        out = program(RawOutput);
        if (!shape || !trail || !out)
            return false;
        shapeTexture = texture();
        shapeFbo = framebuffer(shapeTexture);
        for (int i = 0; i < 2; ++i) {
            trailTextures[i] = texture();
            trailFbos[i] = framebuffer(trailTextures[i]);
        }
        trail->bind();
        trail->setUniformValue("shape", 0);
        trail->setUniformValue("previous", 1);
        trail->setUniformValue("fade", 0.9f);
        out->bind();
        out->setUniformValue("trail", 0);
        out->release();
        static const GLfloat quad[] = {-1.f, -1.f, 0.f, 0.f, 1.f, -1.f, 1.f, 0.f,
                                       -1.f, 1.f,  0.f, 1.f, 1.f, 1.f,  1.f, 1.f};
        gl.f->glGenVertexArrays(1, &quadVao);
        gl.f->glGenBuffers(1, &quadBuffer);
        gl.f->glBindVertexArray(quadVao);
        gl.f->glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
        gl.f->glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        gl.f->glEnableVertexAttribArray(0);
        gl.f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), nullptr);
        gl.f->glEnableVertexAttribArray(1);
        gl.f->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat),
                                    reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
        gl.f->glBindVertexArray(0);
        gl.f->glDisable(GL_BLEND);
        return true;
    }

    void tick()
    {
        seconds += 1.f / 60.f;
        GLShaderEffect::FrameClock clock = GLShaderEffect::frameClock();
        clock.time = seconds * 1000.f;
        clock.timeDelta = 1000.f / 60.f;
        ++clock.frameIndex;
        GLShaderEffect::setFrameClock(clock);
    }

    void isfFrame()
    {
        tick();
        gl.f->glBindFramebuffer(GL_FRAMEBUFFER, outputFbo);
        gl.f->glViewport(0, 0, Width, Height);
        effect->program()->bind();
        effect->renderPasses(outputFbo, output, Width, Height, gl.f, false);
        gl.f->glFinish();
    }

    void rawFrame()
    {
        tick();
        gl.f->glBindVertexArray(quadVao);
        gl.f->glViewport(0, 0, Width, Height);
        gl.f->glBindFramebuffer(GL_FRAMEBUFFER, shapeFbo);
        shape->bind();
        shape->setUniformValue("seconds", seconds);
        gl.f->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

        const int next = 1 - current;
        gl.f->glBindFramebuffer(GL_FRAMEBUFFER, trailFbos[next]);
        trail->bind();
        gl.f->glActiveTexture(GL_TEXTURE0);
        gl.f->glBindTexture(GL_TEXTURE_2D, shapeTexture);
        gl.f->glActiveTexture(GL_TEXTURE1);
        gl.f->glBindTexture(GL_TEXTURE_2D, trailTextures[current]);
        gl.f->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        current = next;

        gl.f->glBindFramebuffer(GL_FRAMEBUFFER, outputFbo);
        out->bind();
        gl.f->glActiveTexture(GL_TEXTURE0);
        gl.f->glBindTexture(GL_TEXTURE_2D, trailTextures[current]);
        gl.f->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.f->glFinish();
    }

    void release()
    {
        if (!gl.f)
            return;
        gl.makeCurrent();
        shape.reset();
        trail.reset();
        out.reset();
        const GLuint textures[] = {output, shapeTexture, trailTextures[0], trailTextures[1]};
        const GLuint fbos[] = {outputFbo, shapeFbo, trailFbos[0], trailFbos[1]};
        gl.f->glDeleteTextures(4, textures);
        gl.f->glDeleteFramebuffers(4, fbos);
        gl.f->glDeleteVertexArrays(1, &quadVao);
        gl.f->glDeleteBuffers(1, &quadBuffer);
        manager.reset();
    }
};

std::unique_ptr<Bench> g_bench;

Bench* bench(benchmark::State& state)
{
    if (!g_bench) {
        g_bench = std::make_unique<Bench>();
        g_bench->ok = g_bench->setUp();
    }
    if (!g_bench->ok) {
        state.SkipWithError("GL set-up or the ISF effect failed");
        return nullptr;
    }
    g_bench->gl.makeCurrent();
    return g_bench.get();
}

void BM_IsfThreePassFrame(benchmark::State& state)
{
    Bench* b = bench(state);
    if (!b)
        return;
    for (auto _ : state)
        b->isfFrame();
}

void BM_RawThreePassFrame(benchmark::State& state)
{
    Bench* b = bench(state);
    if (!b)
        return;
    for (auto _ : state)
        b->rawFrame();
}

class RatioReporter : public bench::MedianReporter
{
public:
    void printRatio()
    {
        const double isf = median("BM_IsfThreePassFrame");
        const double raw = median("BM_RawThreePassFrame");
        if (isf <= 0.0 || raw <= 0.0)
            return;
        std::printf("\nThree-pass ISF effect at %d x %d to hand-written GL (median real time):\n", Width, Height);
        std::printf("  %9.3f ms / %9.3f ms = %6.2f (goal 1.20)\n", isf, raw, isf / raw);
        std::fflush(stdout);
    }
};

} // namespace

BENCHMARK(BM_IsfThreePassFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawThreePassFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return bench::runGLBenchmarks(argc, argv, [] { g_bench.reset(); }, &reporter,
                                  [&reporter] { reporter.printRatio(); });
}
