// The programs of a context shared by the users of the same shader texts:
// one build for any number of users, keyed by the texts (not the file
// names), counted by the handles and deleted with the last one, a context's
// programs never handed to another context, and sources that do not build
// reported once for all their users.

#include "src/core/glprogramcache.h"

#include "support/testsupport.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace OV2;

namespace {

// The shaders only have to compile and link, as nothing is drawn with them. Red and Green differ
// in their text alone and both use level, so the uniform stays active and has a location to ask
// for.
const char* const Vertex = "#version 330 core\nvoid main(){ gl_Position = vec4(0.0); }\n";
const char* const Red = "#version 330 core\nout vec4 c;\nuniform float level;\nvoid main(){ c = vec4(level, 0.0, 0.0, 1.0); }\n";
const char* const Green = "#version 330 core\nout vec4 c;\nuniform float level;\nvoid main(){ c = vec4(0.0, level, 0.0, 1.0); }\n";

struct Gl
{
    // Declared before the context because members are destroyed in reverse order: the context goes
    // first, while its surface still exists.
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    Gl() { f = makeOffscreenContext(context, surface); }
};

// The context has to be current on the calling thread. The last argument is the prefix that the
// cache puts before its messages, which the test of broken sources looks for.
std::shared_ptr<SharedGLProgram> fromSources(const char* vertex, const char* fragment, Gl& gl)
{
    return GLProgramCache::acquire(ShaderInput::Source, QString::fromLatin1(vertex), QString::fromLatin1(fragment),
                                   gl.f, "tests/glprogramcache");
}

} // namespace

TEST(GLProgramCache, UsersOfTheSameTextsShareOneProgramDeletedWithTheLast)
{
    Gl gl;
    ASSERT_NE(gl.f, nullptr);
    // The counter is not reset between tests, so each test compares differences and not absolute
    // values.
    const std::size_t before = GLProgramCache::builds();
    std::vector<std::shared_ptr<SharedGLProgram>> reds;
    for (int k = 0; k < 100; ++k)
        reds.push_back(fromSources(Vertex, Red, gl));
    const std::shared_ptr<SharedGLProgram> green = fromSources(Vertex, Green, gl);
    // 101 requests, but only two different pairs of texts.
    EXPECT_EQ(GLProgramCache::builds() - before, 2u);
    EXPECT_EQ(GLProgramCache::programCount(&gl.context), 2u);
    ASSERT_NE(reds.front()->program(), nullptr);
    EXPECT_TRUE(reds.front()->program()->isLinked());
    for (const auto& red : reds)
        EXPECT_EQ(red.get(), reds.front().get());
    EXPECT_NE(green->program(), reds.front()->program());
    // The location is GL's, asked once per name.
    EXPECT_EQ(reds.front()->uniformLocation("level"), reds.front()->program()->uniformLocation("level"));
    EXPECT_EQ(reds.front()->uniformLocation("noSuchUniform"), -1);

    // Drops 99 of the 100 handles; the program has to survive until the last one goes.
    reds.resize(1);
    EXPECT_EQ(GLProgramCache::programCount(&gl.context), 2u) << "one user still holds the red program";
    reds.clear();
    EXPECT_EQ(GLProgramCache::programCount(&gl.context), 1u);
    // Asked again after its last user went: built anew.
    const std::shared_ptr<SharedGLProgram> again = fromSources(Vertex, Red, gl);
    // The two builds from before and one more: a program is not kept once its last handle is gone.
    EXPECT_EQ(GLProgramCache::builds() - before, 3u);
    EXPECT_EQ(GLProgramCache::programCount(&gl.context), 2u);
    EXPECT_EQ(gl.f->glGetError(), 0u);
}

TEST(GLProgramCache, FilesAreKeyedByTheirTextsAndContextsKeepTheirOwn)
{
    Gl gl;
    ASSERT_NE(gl.f, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // a.frag and copy.frag get the same text under different names, which separates a key made of
    // texts from one made of paths.
    const QString vert = dir.filePath("a.vert"), red = dir.filePath("a.frag"), copy = dir.filePath("copy.frag");
    test::writeAll(vert, Vertex);
    test::writeAll(red, Red);
    test::writeAll(copy, Red);
    const auto fromFile = [&vert](const QString& fragment, Gl& on) {
        return GLProgramCache::acquire(ShaderInput::File, vert, fragment, on.f, "tests/glprogramcache");
    };
    const std::size_t before = GLProgramCache::builds();
    const auto a = fromFile(red, gl);
    const auto b = fromFile(copy, gl);
    const auto c = fromSources(Vertex, Red, gl);
    ASSERT_NE(a->program(), nullptr);
    EXPECT_EQ(a.get(), b.get()) << "two files of the same text";
    EXPECT_EQ(a.get(), c.get()) << "a file and the same text given as source";
    EXPECT_EQ(GLProgramCache::builds() - before, 1u);

    // A second context builds its own, and its programs go with it.
    {
        // Creating this one makes its context current in place of the first, so the requests in
        // this block belong to it.
        Gl other;
        ASSERT_NE(other.f, nullptr);
        const auto d = fromFile(red, other);
        ASSERT_NE(d->program(), nullptr);
        EXPECT_NE(d.get(), a.get());
        EXPECT_EQ(GLProgramCache::programCount(&other.context), 1u);
        EXPECT_EQ(GLProgramCache::programCount(&gl.context), 1u);
    }
    // The inner context was current and has been destroyed, so the first one must be made current
    // again; without a current context acquire returns null.
    ASSERT_TRUE(gl.context.makeCurrent(&gl.surface));
    EXPECT_EQ(GLProgramCache::builds() - before, 2u);
    EXPECT_EQ(GLProgramCache::programCount(&gl.context), 1u);
    // The handle a still holds the program, so the request finds it again instead of building
    // another.
    EXPECT_EQ(fromFile(red, gl).get(), a.get());
}

TEST(GLProgramCache, SourcesThatDoNotBuildAreReportedOnceForAllTheirUsers)
{
    Gl gl;
    ASSERT_NE(gl.f, nullptr);
    const char* const broken = "#version 330 core\nvoid main(){ undeclaredThing = 1; }\n";
    test::MessageCapture capture;
    const std::size_t before = GLProgramCache::builds();
    std::vector<std::shared_ptr<SharedGLProgram>> users;
    // The handles are kept in users, so the failed result stays shared and later requests neither
    // compile nor report again.
    for (int k = 0; k < 20; ++k)
        users.push_back(fromSources(Vertex, broken, gl));
    EXPECT_EQ(GLProgramCache::builds() - before, 1u);
    for (const auto& user : users) {
        // A failed build still gives a handle; it is program() that is null. Users have to test
        // both, because the handle itself is null when no context is current.
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->program(), nullptr);
        EXPECT_EQ(user->uniformLocation("anything"), -1);
    }
    EXPECT_EQ(capture.count(QStringLiteral("tests/glprogramcache Shader does not compile")), 1) << capture.messages().join('\n').toStdString();

    // A file that cannot be read is reported for each user, unshared.
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.frag");
    const auto a = GLProgramCache::acquire(ShaderInput::File, missing, missing, gl.f, "tests/glprogramcache");
    const auto b = GLProgramCache::acquire(ShaderInput::File, missing, missing, gl.f, "tests/glprogramcache");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->program(), nullptr);
    // Without readable text there is no key to share under, so each request gets a handle of its
    // own.
    EXPECT_NE(a.get(), b.get());
    // Two requests give two messages, although each names the missing file for both stages: the
    // path is reported once per request.
    EXPECT_EQ(capture.count(QStringLiteral("File cannot be read: ") + missing), 2);

    gl.context.doneCurrent();
    EXPECT_EQ(fromSources(Vertex, Red, gl), nullptr) << "no context current";
}

// claim() answers whether the program already holds the caller's values and then marks the caller
// as holder. After a, a, b the answers are false, true, false, and a is no longer the holder. The
// null program is enough because only the mark is exercised, so no context is needed.
TEST(GLProgramCache, AProgramKnowsWhoseValuesItHolds)
{
    SharedGLProgram shared(nullptr);
    // Only the addresses count, as the identities of two users.
    int a = 0, b = 0;
    EXPECT_FALSE(shared.claim(&a)) << "the first user sends its values";
    EXPECT_TRUE(shared.claim(&a));
    EXPECT_FALSE(shared.claim(&b));
    EXPECT_FALSE(shared.holdsValuesOf(&a));
    // By now b is the holder, so this call must change nothing.
    shared.disown(&a);
    EXPECT_TRUE(shared.holdsValuesOf(&b)) << "only the holder lets go of the mark";
    shared.disown(&b);
    // A user made later at the address of one that went sends its own.
    EXPECT_FALSE(shared.claim(&b));
}
