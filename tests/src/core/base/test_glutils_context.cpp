/*
 * Runs shader linking, shader building and the context guard against real GL contexts on offscreen
 * surfaces. Each test creates its own surface and context pairs, then makes one current itself or
 * leaves that to the guard. The link and build tests share the shader sources below and read
 * glGetError() after each table case, so an error left by one case cannot pass into the next.
 */
#include "src/core/base/glcontextguard.h"
#include "src/core/base/glutils.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QTemporaryDir>

#include <memory>

namespace {

// Created but not yet current. Members are destroyed in reverse order, so the context goes before
// the surface it may be current on.
struct Gl
{
    QOffscreenSurface surface;
    QOpenGLContext context;
    Gl()
    {
        // Formats count only when set before create(). Both use the same one because makeCurrent()
        // needs a surface compatible with the context.
        surface.setFormat(OV2::defaultSurfaceFormat());
        surface.create();
        context.setFormat(OV2::defaultSurfaceFormat());
        context.create();
    }
};

const char* const Vertex = "#version 330 core\nvoid main(){ gl_Position = vec4(0.0); }\n";
const char* const Fragment = "#version 330 core\nout vec4 c;\nvoid main(){ c = vec4(1.0); }\n";
// Compiles alone but cannot link: the function it calls is defined nowhere.
const char* const Unlinkable = "#version 330 core\nout vec4 c;\nvec4 missing();\nvoid main(){ c = missing(); }\n";

} // namespace

TEST(GlContext, LinkClearsOldErrorsAndReportsFailures)
{
    Gl gl;
    ASSERT_TRUE(gl.context.makeCurrent(&gl.surface));
    auto* f = OV2::gl33Functions(&gl.context);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(OV2::gl33Functions(nullptr), nullptr);

    struct Case
    {
        const char* fragment;
        bool pendingError;
        bool linked;
    };
    // The first case starts with an old error and must still link, so a stale error is not taken
    // for a link failure. The last one passes both compile checks below, so its false can come
    // only from the link.
    for (const Case& c : {Case{Fragment, true, true}, Case{Fragment, false, true}, Case{Unlinkable, false, false}}) {
        QOpenGLShaderProgram program;
        ASSERT_TRUE(program.addShaderFromSourceCode(QOpenGLShader::Vertex, Vertex));
        ASSERT_TRUE(program.addShaderFromSourceCode(QOpenGLShader::Fragment, c.fragment));
        if (c.pendingError) {
            // 0xFFFF is no GL capability, so the call changes no state and only sets the error
            // flag, which stays set until glGetError() reads it.
            f->glEnable(0xFFFF); // GL_INVALID_ENUM left pending from "earlier work"
        }
        EXPECT_EQ(OV2::linkShaderProgram(&program, f), c.linked) << c.fragment;
        EXPECT_EQ(f->glGetError(), 0u);
    }
    EXPECT_FALSE(OV2::linkShaderProgram(nullptr, f));
    gl.context.doneCurrent();
}

TEST(GlContext, GuardSwitchesOnlyWhenNeededAndPutsThePreviousBack)
{
    Gl a, b;
    // Nothing current: the target becomes current and stays so.
    a.context.doneCurrent();
    {
        OV2::GLContextGuard guard(&a.context, &a.surface);
        EXPECT_TRUE(guard.ok());
        // Tells that the guard changed the current context, even though here there is no previous
        // one to put back.
        EXPECT_TRUE(guard.switched());
        EXPECT_NE(guard.functions(), nullptr);
        EXPECT_EQ(QOpenGLContext::currentContext(), &a.context);
    }
    // The blocks build on each other: the context left current here is the starting state of the
    // next one.
    EXPECT_EQ(QOpenGLContext::currentContext(), &a.context);
    // Already current: nothing switches.
    {
        OV2::GLContextGuard guard(&a.context, &a.surface);
        EXPECT_TRUE(guard.ok());
        EXPECT_FALSE(guard.switched());
    }
    // A guard that did not switch must not release the context on its way out either.
    EXPECT_EQ(QOpenGLContext::currentContext(), &a.context);
    // Another one current: switch for the operation, then back.
    {
        OV2::GLContextGuard guard(&b.context, &b.surface);
        EXPECT_TRUE(guard.switched());
        EXPECT_EQ(QOpenGLContext::currentContext(), &b.context);
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), &a.context);
    // A missing context is reported, not fatal, where the caller asks so.
    {
        // Callers using Report must test ok() first, because functions() is null after a failure.
        // The context that was current stays so.
        OV2::GLContextGuard guard(nullptr, &a.surface, OV2::GLContextGuard::OnFailure::Report);
        EXPECT_FALSE(guard.ok());
        EXPECT_EQ(guard.functions(), nullptr);
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), &a.context);
    a.context.doneCurrent();
}

TEST(GlContext, BuildShaderProgramReportsEveryFailureWithItsLog)
{
    Gl gl;
    ASSERT_TRUE(gl.context.makeCurrent(&gl.surface));
    auto* f = OV2::gl33Functions(&gl.context);
    ASSERT_NE(f, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString vert = dir.filePath("a.vert");
    const QString frag = dir.filePath("a.frag");
    // The files hold the same text as the constants, so the File and Source cases must build
    // alike.
    OV2::test::writeAll(vert, Vertex);
    OV2::test::writeAll(frag, Fragment);
    using OV2::ShaderInput;
    struct Case
    {
        ShaderInput input;
        QString vertex, fragment;
        bool built;
        const char* reported; // text the report must hold, null when none
    };
    // Each failing case stops at a later stage than the one before: reading the file, compiling,
    // linking. The text looked for tells these stages apart.
    const Case cases[] = {
        {ShaderInput::File, vert, frag, true, nullptr},
        {ShaderInput::Source, Vertex, Fragment, true, nullptr},
        {ShaderInput::File, vert, dir.filePath("missing.frag"), false, "File cannot be read: "},
        {ShaderInput::Source, Vertex, "#version 330 core\nvoid main(){ nonsense }\n", false, "does not compile"},
        {ShaderInput::Source, Vertex, Unlinkable, false, "does not link"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message from an earlier failure cannot satisfy the
        // search.
        OV2::test::MessageCapture capture;
        QOpenGLShaderProgram program;
        EXPECT_EQ(OV2::buildShaderProgram(&program, c.input, c.vertex, c.fragment, f, "tests/unit"), c.built)
            << c.fragment.toStdString();
        EXPECT_EQ(program.isLinked(), c.built);
        if (c.reported) {
            EXPECT_TRUE(capture.contains(QString::fromLatin1(c.reported))) << capture.messages().join('\n').toStdString();
            // The label passed in by the caller must appear as well, so a report can be traced to
            // the program being built.
            EXPECT_TRUE(capture.contains(QStringLiteral("tests/unit")));
        } else {
            EXPECT_FALSE(capture.contains(QStringLiteral("ov_verify failed")));
        }
        EXPECT_EQ(f->glGetError(), 0u);
    }
    // The compiler's own words reach the report.
    OV2::test::MessageCapture capture;
    QOpenGLShaderProgram program;
    EXPECT_FALSE(OV2::buildShaderProgram(&program, ShaderInput::Source, Vertex,
                                         "#version 330 core\nvoid main(){ undeclaredThing = 1; }\n", f, "tests/unit"));
    EXPECT_TRUE(capture.contains(QStringLiteral("undeclaredThing"))) << capture.messages().join('\n').toStdString();
    gl.context.doneCurrent();
}
