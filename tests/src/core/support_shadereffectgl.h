/*
 * Gives each test its own OpenGL 3.3 core context, draws an effect into an 8 x 8 texture and reads
 * the centre pixel back as four numbers. SetUp makes the framebuffer and the texture that the
 * helpers share through f, fbo and output. Clearing and reading attach the texture anew, so
 * neither depends on what an earlier draw left attached.
 */
#pragma once

// A small GL fixture for the shader-effect tests: a context on an offscreen
// surface, a target texture and the shaders the tests draw with.
#include "src/core/glshadereffect.h"
#include "src/core/glnonpersistentframebufferspool.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/base/threadawarelocker.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <glm/vec4.hpp>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

using OV2::GLShaderEffect;
using OV2::GLShaderEffectId;
using OV2::GLShaderEffectManager;

namespace {

// Positions are already clip coordinates, and the fixed locations 0 and 1 are where the vertex
// data must be supplied.
const char* const PlainVertex = R"(#version 330 core
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 textureCoordinates;
out vec2 uv;
void main() { uv = textureCoordinates; gl_Position = vec4(vertexPosition, 0.0, 1.0); }
)";

// With the descriptor's defaults the result is red times 0.5, which is (0.5, 0, 0, 0.5) or about
// 128, 0, 0, 128 in bytes. Nothing reads unusedOne, so the linker may drop it and leave it without
// a location.
const char* const SolidFragment = R"(#version 330 core
uniform vec4 color;
uniform float gain;
uniform float unusedOne;
out vec4 fragColor;
void main() { fragColor = color * gain; }
)";

// The defaults are written as C literals such as .5f, and gain alone has limits and an extra BOGUS
// element. The uniform names must match those in SolidFragment.
const char* const SolidDescriptor = R"(<SHADER name="solid">
  <UNIFORM name="color"><LABEL>Colour</LABEL><DEFAULT_VAL>{1.f, 0.f, 0.f, 1.f}</DEFAULT_VAL></UNIFORM>
  <UNIFORM name="gain"><LABEL>Gain</LABEL><DEFAULT_VAL>.5f</DEFAULT_VAL><MIN_VAL>0.f</MIN_VAL><MAX_VAL>1.f</MAX_VAL><BOGUS/></UNIFORM>
  <UNIFORM name="unusedOne"><LABEL>Unused</LABEL><DEFAULT_VAL>1.f</DEFAULT_VAL></UNIFORM>
</SHADER>
)";

using Pixel = std::array<int, 4>;

class ShaderEffectGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        context.setFormat(format);
        ASSERT_TRUE(context.create());
        // Takes the format the context really got, which may differ from the one requested, so
        // that the two are compatible.
        surface.setFormat(context.format());
        surface.create();
        ASSERT_TRUE(context.makeCurrent(&surface));
        // Still null when an earlier assertion ends SetUp, which is what TearDown goes by.
        f = GLShaderEffect::functions(&context);
        ASSERT_NE(f, nullptr);
        f->glGenFramebuffers(1, &fbo);
        f->glGenTextures(1, &output);
        f->glBindTexture(GL_TEXTURE_2D, output);
        // Storage only: the contents are undefined until a test clears or draws.
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Size, Size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // With blending off a draw replaces the pixel, so the value read does not depend on what
        // was there.
        f->glDisable(GL_BLEND);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed SetUp, when there may be no functions to
        // call and nothing to delete.
        if (!f)
            return;
        // Deleting acts on whichever context is current, and the test may have changed that.
        context.makeCurrent(&surface);
        f->glDeleteFramebuffers(1, &fbo);
        f->glDeleteTextures(1, &output);
        context.doneCurrent();
    }

    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        OV2::test::writeAll(path, text);
        return path;
    }
    std::unique_ptr<GLShaderEffect> solidEffect()
    {
        // The descriptor is not passed to the effect; it lies beside the shaders under the same
        // base name and is written before the effect is constructed.
        write("solid.xml", SolidDescriptor);
        auto effect = std::make_unique<GLShaderEffect>(write("solid.frag", SolidFragment),
                                                       write("solid.vert", PlainVertex));
        effect->initializeGL(&context, &surface);
        return effect;
    }
    void clearOutput(float r, float g, float b, float a)
    {
        f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output, 0);
        f->glClearColor(r, g, b, a);
        f->glClear(GL_COLOR_BUFFER_BIT);
        // The clear colour is context state, so it goes back to zero and does not colour a later
        // clear.
        f->glClearColor(0, 0, 0, 0);
    }
    // Draws the effect into the output the way the renderer does and reads
    // back the centre pixel.
    Pixel draw(GLShaderEffect& effect)
    {
        context.makeCurrent(&surface);
        f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        f->glViewport(0, 0, Size, Size);
        // An effect that failed to compile has no program to bind but still goes through
        // renderPasses, so a test can see what that leaves in the output.
        if (effect.isSuccessfullyCompiled())
            effect.program()->bind();
        effect.renderPasses(fbo, output, Size, Size, f, false);
        return readCentre();
    }
    Pixel readCentre()
    {
        f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output, 0);
        unsigned char px[4] = {};
        // Reads pixel (4, 4) of the 8 x 8 target. It is one RGBA pixel of four bytes, so row
        // alignment plays no part.
        f->glReadPixels(Size / 2, Size / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2], px[3]};
    }

    static constexpr int Size = 8;
    QTemporaryDir dir;
    QOpenGLContext context;
    QOffscreenSurface surface;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    GLuint fbo = 0;
    GLuint output = 0;
};

} // namespace
