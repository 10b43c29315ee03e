#pragma once

// The renderer's full-screen pass: a program and a small cache of its scalar
// uniforms, with the uniform indices of the renderer's three passes and the
// stencil test of the passes limited to the scene's clip shapes. Shared by
// the renderer's own files only.

#include "src/core/glrenderer.h"
#include "src/core/passthroughshader.h"
#include "src/core/base/glutils.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QString>

#include <array>
#include <utility>
#include <vector>

namespace OV2 {

namespace glrendererpass {

// Uniform indices of the passes.
enum ComposeUniform { ComposeBlendMode, ComposeOpacity, ComposeMsaa, ComposeResolution };
enum ComposeNormalUniform { ComposeNormalOpacity };
enum ComposeSamplesUniform { ComposeSamplesOpacity, ComposeSamplesCount };
enum FinalUniform { FinalFxaa, FinalMasterOpacity, FinalResolution };
enum PassThroughUniform { PassHFlip, PassVFlip, PassRectangle };

// Inside any clip shape of the scene (bit 3): where clipped scene, master
// and transition effects draw.
constexpr GLRenderer::StencilTest kMasterClip{8, 8};

} // namespace glrendererpass

// One full-screen pass: its program and a small cache of its scalar uniforms,
// uploaded only when they changed. A uniform the program does not use keeps
// the location -1 and is never uploaded.
struct GLRenderer::Pass
{
    struct Uniform
    {
        const char* name = nullptr;
        bool isInt = false;
        int components = 1;
        std::array<float, 2> value{};
        GLint location = -1;
        bool dirty = true;
    };

    QString fragmentFile;
    std::vector<Uniform> uniforms;
    std::vector<std::pair<const char*, int>> samplers; // name, texture unit
    QOpenGLShaderProgram* program = nullptr;
    bool compiled = false;

    Pass(QString frag, std::vector<Uniform> u, std::vector<std::pair<const char*, int>> s)
        : fragmentFile(std::move(frag))
        , uniforms(std::move(u))
        , samplers(std::move(s))
    {
    }
    ~Pass() { delete program; }

    void set(int index, float a, float b = 0.f)
    {
        Uniform& u = uniforms[std::size_t(index)];
        if (u.value[0] == a && u.value[1] == b)
            return;
        u.value = {a, b};
        u.dirty = true;
    }

    void initializeGL(Functions* f)
    {
        if (program)
            return;
        program = new QOpenGLShaderProgram;
        compiled = buildShaderProgram(program, ShaderInput::File, QString::fromLatin1(passthroughVertexShaderPath), fragmentFile, f,
                                      "src/core/glrenderer");
        if (!compiled)
            return;
        program->bind();
        for (Uniform& u : uniforms) {
            u.location = program->uniformLocation(u.name);
            u.dirty = true;
        }
        for (const auto& s : samplers) {
            const GLint location = program->uniformLocation(s.first);
            if (location >= 0)
                program->setUniformValue(location, s.second);
        }
        program->release();
    }

    void releaseGL()
    {
        delete program;
        program = nullptr;
        compiled = false;
        for (Uniform& u : uniforms)
            u.location = -1;
    }

    void uploadDirty(Functions* f)
    {
        for (Uniform& u : uniforms) {
            if (!u.dirty || u.location < 0)
                continue;
            if (u.isInt)
                f->glUniform1i(u.location, int(u.value[0]));
            else if (u.components == 2)
                f->glUniform2f(u.location, u.value[0], u.value[1]);
            else
                f->glUniform1f(u.location, u.value[0]);
            u.dirty = false;
        }
    }
};

} // namespace OV2
