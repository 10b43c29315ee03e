// ISF shaders as published, drawn by the shader effect and checked on the
// pixels read back: the inputs, the passes, imported images, the image
// functions and built-in names, the first version of the format, a vertex
// file beside the fragment file, and the shaders it refuses.

#include "src/core/base/crashdump.h"
#include "src/core/glcoordinates.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "support_shadereffectgl.h"

namespace test_glshadereffect_isf {

const QString DataDir = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/isf/");

void expectPixel(const Pixel& actual, const Pixel& expected, const std::string& what, int tolerance = 2)
{
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(actual[i] - expected[i]), tolerance)
            << what << " channel " << i << " got " << actual[i] << " wanted " << expected[i];
}

// Effects of the test data, drawn at 8 x 8, their passes sized from an 8 x 8
// rendering resolution.
class IsfEffectGL : public ShaderEffectGL
{
protected:
    void SetUp() override
    {
        ShaderEffectGL::SetUp();
        resolution.setRenderingResolution(Size, Size); // no context: only stored
        saved = GLShaderEffect::frameClock();
    }
    void TearDown() override
    {
        GLShaderEffect::setFrameClock(saved);
        resolution.setRenderingResolution(1920, 1080);
        ShaderEffectGL::TearDown();
    }
    std::unique_ptr<GLShaderEffect> load(const QString& name) { return loadFile(DataDir + name); }
    // Loaded with its imported images uploaded (they are decoded on a worker
    // and arrive through the event loop).
    std::unique_ptr<GLShaderEffect> loadFile(const QString& fragment)
    {
        auto effect = startLoading(fragment);
        EXPECT_TRUE(OV2::test::spinUntil([&] { return !effect->importedImagesPending(); }))
            << fragment.toStdString();
        return effect;
    }
    std::unique_ptr<GLShaderEffect> startLoading(const QString& fragment)
    {
        auto effect = std::make_unique<GLShaderEffect>(fragment, GLShaderEffectManager::vertexShaderPathFor(fragment));
        effect->initializeGL(&context, &surface);
        effect->setRenderSize(Size, Size);
        return effect;
    }
    // The size of the texture an imported image's sampler reads.
    QSize importedTextureSize(const GLShaderEffect& effect, const std::string& name)
    {
        const OV2::RessourceClient* client = effect.clients().client(name);
        if (!client)
            return {};
        const GLuint texture = OV2::anyCast<unsigned>(client->value());
        if (texture == 0)
            return {};
        GLint width = 0;
        GLint height = 0;
        f->glBindTexture(GL_TEXTURE_2D, texture);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        f->glBindTexture(GL_TEXTURE_2D, 0);
        return {width, height};
    }
    // Draws and reads the pixel at (x, y), y counted from the bottom.
    Pixel drawAt(GLShaderEffect& effect, int x, int y)
    {
        draw(effect);
        unsigned char px[4] = {};
        f->glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2], px[3]};
    }

    GLShaderEffectManager resolution;
    GLShaderEffect::FrameClock saved;
};

} // namespace test_glshadereffect_isf

using namespace test_glshadereffect_isf;

TEST_F(IsfEffectGL, EveryInputTypeReachesTheProgram)
{
    auto effect = load("inputs.fs");
    ASSERT_TRUE(effect->isSuccessfullyCompiled()) << effect->errorMessage().toStdString();
    // level 0.5 while on; mode 1 of 4; spot.x 0.25 times the tint's green 0.5; no flash.
    expectPixel(draw(*effect), {128, 64, 32, 128}, "defaults");

    auto& clients = effect->clients();
    clients.setValue("level", 1.0f);
    clients.setValue("mode", 2);
    clients.setValue("spot", glm::vec2(1.0f, 0.0f));
    clients.setValue("tint", glm::vec4(0.f, 1.f, 0.f, 1.f));
    clients.setValue("flash", true);
    expectPixel(draw(*effect), {255, 128, 255, 255}, "set, with the event's frame");
    expectPixel(draw(*effect), {255, 128, 255, 128}, "the event is over");
    clients.setValue("on", false);
    expectPixel(draw(*effect), {0, 128, 255, 128}, "off");
}

TEST_F(IsfEffectGL, InputsWithoutDefaultStartAtTheFormatsDefault)
{
    auto effect = load("nodefault.fs");
    ASSERT_TRUE(effect->isSuccessfullyCompiled()) << effect->errorMessage().toStdString();
    // Zero, false, the first of the values (3 of 10).
    expectPixel(draw(*effect), {0, 0, 77, 255}, "start values");
}

TEST_F(IsfEffectGL, PassesDrawTheirTargetsAtTheirSizes)
{
    auto effect = load("passes.fs");
    ASSERT_TRUE(effect->isSuccessfullyCompiled()) << effect->errorMessage().toStdString();
    ASSERT_EQ(effect->passes().size(), 3u);
    EXPECT_EQ(effect->passes()[0].width, 4);
    EXPECT_EQ(effect->passes()[0].height, 4);
    // The half-size target sees its own size as RENDERSIZE; the persistent
    // one adds a quarter of blue each frame.
    expectPixel(draw(*effect), {64, 64, 64, 255}, "first frame");
    expectPixel(draw(*effect), {64, 64, 128, 255}, "second frame");
    expectPixel(draw(*effect), {64, 64, 191, 255}, "third frame");
    // Each pass draws with its own build of the program: the inputs reach it.
    effect->clients().setValue("level", 0.5f);
    expectPixel(draw(*effect), {32, 32, 255, 255}, "input of the last pass");
    GLint current = 0;
    f->glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), effect->program()->programId()) << "the caller's program is current again";
}

TEST_F(IsfEffectGL, APersistentLastPassIsTheOutput)
{
    auto effect = load("persistentlast.fs");
    ASSERT_TRUE(effect->isSuccessfullyCompiled()) << effect->errorMessage().toStdString();
    ASSERT_EQ(effect->passes().size(), 2u);
    EXPECT_TRUE(effect->passes()[1].description.persistent);
    EXPECT_TRUE(effect->passes()[1].description.isFinal);
    // No third pass draws red over it; the output is the accumulated target.
    expectPixel(draw(*effect), {64, 64, 64, 64}, "first frame");
    expectPixel(draw(*effect), {128, 128, 128, 128}, "second frame");
    expectPixel(draw(*effect), {191, 191, 191, 191}, "third frame");
    GLint viewport[4] = {};
    f->glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], Size) << "the caller's viewport is back";
}

TEST_F(IsfEffectGL, TargetSizesFollowMinMaxAndTheInputs)
{
    auto effect = load("sizes.fs");
    ASSERT_TRUE(effect->isSuccessfullyCompiled()) << effect->errorMessage().toStdString();
    // The divider reaches no uniform, only the size: it has a client all the same.
    ASSERT_NE(effect->clients().client("divider"), nullptr);
    // max(8 / 2, 1) by min(8, 2).
    expectPixel(draw(*effect), {64, 32, 0, 255}, "divider 2");
    EXPECT_EQ(effect->passes()[0].width, 4);
    EXPECT_EQ(effect->passes()[0].height, 2);
    effect->clients().setValue("divider", 8.0f);
    expectPixel(draw(*effect), {16, 32, 0, 255}, "divider 8");
    EXPECT_EQ(effect->passes()[0].width, 1);
    // A target read past its edge repeats the edge; it does not fade out.
    expectPixel(drawAt(*effect, 0, 0), {16, 32, 0, 255}, "corner of a one-texel-wide target", 1);
}

TEST_F(IsfEffectGL, ImportedImagesLoadFromBesideTheShader)
{
    for (const char* name : {"imported_object.fs", "imported_list.fs"}) {
        auto effect = load(name);
        ASSERT_TRUE(effect->isSuccessfullyCompiled()) << name << effect->errorMessage().toStdString();
        // The top left texel of the picture, upright.
        expectPixel(draw(*effect), {255, 0, 0, 255}, name);
    }
    OV2::test::MessageCapture capture;
    auto missing = load("imported_missing.fs");
    EXPECT_FALSE(missing->isSuccessfullyCompiled());
    const QString error = QStringLiteral("Could not open imported image \"") + DataDir + "nowhere.png\"";
    EXPECT_EQ(missing->errorMessage(), error);
    EXPECT_TRUE(capture.contains(QStringLiteral("Error while parsing ISF shader: ") + error));
}

TEST_F(IsfEffectGL, ImportedImagesAreDecodedAwayFromTheDrawingThread)
{
    auto effect = startLoading(DataDir + "imported_object.fs");
    ASSERT_TRUE(effect->isSuccessfullyCompiled()) << effect->errorMessage().toStdString();
    // The picture comes back through the event loop of the context's
    // thread: before that turn the sampler reads no texture.
    EXPECT_TRUE(effect->importedImagesPending());
    EXPECT_FALSE(importedTextureSize(*effect, "picture").isValid());
    EXPECT_EQ(draw(*effect)[0], 0) << "no picture before it arrives";
    ASSERT_TRUE(OV2::test::spinUntil([&] { return !effect->importedImagesPending(); }));
    EXPECT_EQ(importedTextureSize(*effect, "picture"), QSize(4, 2));
    expectPixel(draw(*effect), {255, 0, 0, 255}, "once it is uploaded");

    // Released while its picture is on the way: nothing arrives, and a
    // new build decodes it again.
    auto released = startLoading(DataDir + "imported_object.fs");
    released->releaseGL();
    EXPECT_FALSE(released->importedImagesPending());
    released->initializeGL(&context, &surface);
    EXPECT_TRUE(released->importedImagesPending());
    ASSERT_TRUE(OV2::test::spinUntil([&] { return !released->importedImagesPending(); }));
    EXPECT_EQ(importedTextureSize(*released, "picture"), QSize(4, 2));
}

TEST_F(IsfEffectGL, ImportedImagesTakeTheSizeTheyAreShownAtAndABadOneIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 400 x 200 over an 8 x 8 canvas: 16 x 8 covers it.
    const QSize canvas = OV2::renderingResolution();
    OV2::setRenderingResolution(QSize(Size, Size));
    struct Restore
    {
        QSize canvas;
        ~Restore() { OV2::setRenderingResolution(canvas); }
    } restore{canvas};
    QImage big(400, 200, QImage::Format_RGB32);
    big.fill(Qt::green);
    ASSERT_TRUE(big.save(dir.filePath("big.png")));
    // A picture whose header reads but whose pixels are cut off.
    QFile whole(dir.filePath("big.png"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    OV2::test::writeAll(dir.filePath("broken.png"), whole.read(64));
    const QString shader = dir.filePath("two.fs");
    OV2::test::writeAll(shader, QByteArray(R"(/*{
    "ISFVSN": "2",
    "IMPORTED": {"big": {"PATH": "big.png"}, "broken": {"PATH": "broken.png"}}
}*/
void main()
{
    gl_FragColor = IMG_NORM_PIXEL(big, isf_FragNormCoord) + IMG_NORM_PIXEL(broken, isf_FragNormCoord) * 0.0;
}
)"));
    OV2::test::MessageCapture capture;
    auto effect = loadFile(shader);
    ASSERT_TRUE(effect->isSuccessfullyCompiled()) << effect->errorMessage().toStdString();
    EXPECT_EQ(importedTextureSize(*effect, "big"), QSize(16, 8));
    EXPECT_FALSE(importedTextureSize(*effect, "broken").isValid());
    const QString reported = QStringLiteral("Imported image \"broken\" of the shader ") + shader +
                             QStringLiteral(" could not be read: ");
    bool found = false;
    for (const QString& message : capture.messages())
        found = found || (message.startsWith(reported) && message.size() > reported.size());
    EXPECT_TRUE(found) << capture.messages().join(QLatin1Char('\n')).toStdString();
    // The shader draws on with the picture it has.
    expectPixel(draw(*effect), {0, 255, 0, 255}, "the good picture");
}

TEST_F(IsfEffectGL, ImageFunctionsReadTheImageAtItsOwnSize)
{
    auto effect = load("pixels.fs");
    ASSERT_TRUE(effect->isSuccessfullyCompiled()) << effect->errorMessage().toStdString();
    // Red at the normalised top left; cyan's green and white's blue by pixel
    // coordinates of the 4 x 2 picture (by the 8 x 8 render size both would
    // fall on yellow); IMG_SIZE 4 x 2.
    expectPixel(draw(*effect), {255, 255, 128, 64}, "image functions");

    auto stretched = load("thispixel.fs");
    ASSERT_TRUE(stretched->isSuccessfullyCompiled()) << stretched->errorMessage().toStdString();
    // Linear filtering between neighbouring texels, clamped at the edges.
    expectPixel(drawAt(*stretched, 1, 7), {191, 64, 0, 255}, "IMG_THIS_PIXEL, red into green, top row", 3);
    expectPixel(drawAt(*stretched, 6, 0), {191, 64, 255, 255}, "IMG_THIS_NORM_PIXEL, magenta into cyan, bottom row",
               3);
}

TEST_F(IsfEffectGL, BuiltInNamesAndTheClock)
{
    auto effect = load("builtins.fs");
    ASSERT_TRUE(effect->isSuccessfullyCompiled()) << effect->errorMessage().toStdString();
    expectPixel(drawAt(*effect, 1, 6), {48, 207, 128, 64}, "isf_FragNormCoord, RENDERSIZE");

    auto clockEffect = load("clock.fs");
    ASSERT_TRUE(clockEffect->isSuccessfullyCompiled()) << clockEffect->errorMessage().toStdString();
    GLShaderEffect::FrameClock clock;
    clock.time = 1000.f;     // milliseconds: TIME is 1 s
    clock.timeDelta = 125.f; // TIMEDELTA 0.125 s
    clock.frameIndex = 10;
    clock.date = glm::vec4(2026.f, 12.f, 17.f, 43200.f);
    GLShaderEffect::setFrameClock(clock);
    expectPixel(draw(*clockEffect), {64, 128, 10, 128}, "TIME, TIMEDELTA, FRAMEINDEX, DATE");
}

TEST_F(IsfEffectGL, FirstVersionFilesAreConverted)
{
    auto effect = load("version1.fs");
    ASSERT_EQ(effect->vertexPath(), DataDir + "version1.vs");
    ASSERT_TRUE(effect->isSuccessfullyCompiled()) << effect->errorMessage().toStdString();
    ASSERT_EQ(effect->passes().size(), 2u);
    EXPECT_TRUE(effect->passes()[0].description.persistent) << "listed in PERSISTENT_BUFFERS";
    // The buffer grows by a quarter each frame; the varying from vv_vertShaderInit's stage.
    expectPixel(drawAt(*effect, 1, 6), {64, 24, 104, 255}, "first frame");
    expectPixel(drawAt(*effect, 1, 6), {128, 24, 104, 255}, "second frame");

    auto image = load("imagerect.fs");
    ASSERT_TRUE(image->isSuccessfullyCompiled()) << image->errorMessage().toStdString();
    GLuint green = 0;
    const unsigned char texel[4] = {0, 255, 0, 255};
    f->glGenTextures(1, &green);
    f->glBindTexture(GL_TEXTURE_2D, green);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    image->clients().setValue("processedImage", static_cast<unsigned>(green));
    // The image rectangle covers the texture; vv_FragNormCoord is the coordinate.
    expectPixel(draw(*image), {0, 255, 0, 255}, "image rectangle");
    f->glDeleteTextures(1, &green);
}

TEST_F(IsfEffectGL, AVertexFileBesideTheShaderIsItsVertexStage)
{
    auto effect = load("withvertex.fs");
    ASSERT_EQ(effect->vertexPath(), DataDir + "withvertex.vs");
    ASSERT_TRUE(effect->isSuccessfullyCompiled()) << effect->errorMessage().toStdString();
    expectPixel(drawAt(*effect, 1, 6), {207, 48, 0, 255}, "flipped in the vertex stage");
}

TEST_F(IsfEffectGL, ShadertoyCodeRuns)
{
    auto effect = load("shadertoy.fs");
    ASSERT_TRUE(effect->isSuccessfullyCompiled()) << effect->errorMessage().toStdString();
    GLShaderEffect::FrameClock clock;
    clock.time = 500.f;
    GLShaderEffect::setFrameClock(clock);
    // Its own iTime and iResolution are removed: the render's are used.
    expectPixel(drawAt(*effect, 1, 6), {48, 207, 128, 255}, "fragCoord / iResolution, iTime");
}

// A shader that does not compile is the operator's mistake: the message
// gives the compiler's words at the line of the operator's own file (not of
// the longer generated program), the log keeps it, and no dump is written,
// as one is for a fault of the program.
TEST_F(IsfEffectGL, CompileErrorsNameTheLineOfTheOperatorsFileAndWriteNoDump)
{
    struct Case
    {
        const char* what;
        const char* fragment;
        const char* vertex; // null: the built-in one
        const char* told;
        const char* word;
    };
    const Case cases[] = {
        {"ISF", "/*{\n    \"INPUTS\": [{\"NAME\": \"gain\", \"TYPE\": \"float\"}]\n}*/\nvoid main()\n{\n"
                "    gl_FragColor = vec4(gain * undeclaredName);\n}\n",
         nullptr, "isf.fs, line 6: ", "undeclaredName"},
        {"ISF with a vertex file", "/*{}*/\nvoid main() { gl_FragColor = vec4(1.0); }\n",
         "void main()\n{\n    vv_vertShaderInit();\n    gl_Position = missingInVertex;\n}\n", "withvs.vs, line 4: ",
         "missingInVertex"},
        {"Shadertoy", "/* from the web */\nvoid mainImage(out vec4 fragColor, in vec2 fragCoord)\n{\n"
                      "    vec2 uv = fragCoord / iResolution.xy;\n    fragColor = vec4(uv, notDeclared, 1.0);\n}\n",
         nullptr, "toy.fs, line 5: ", "notDeclared"},
    };
    QTemporaryDir files;
    QTemporaryDir dumps;
    ASSERT_TRUE(OV2::crashdump::install(dumps.path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.told).section(QLatin1Char(','), 0, 0);
        const QString base = files.filePath(QFileInfo(name).completeBaseName());
        OV2::test::writeAll(base + ".fs", c.fragment);
        if (c.vertex)
            OV2::test::writeAll(base + ".vs", c.vertex);
        OV2::test::MessageCapture capture;
        auto effect = loadFile(base + ".fs");
        EXPECT_FALSE(effect->isSuccessfullyCompiled());
        const QString message = effect->errorMessage();
        EXPECT_TRUE(message.contains(QLatin1String(c.told))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.word))) << "the compiler's own words: " << message.toStdString();
        EXPECT_TRUE(GLShaderEffect::shaderErrorText(*effect).endsWith(message)) << "the error box tells it";
        EXPECT_TRUE(capture.contains("Shader did not compile : "));
        EXPECT_FALSE(capture.contains("ov_verify failed"));
    }
    EXPECT_TRUE(QDir(dumps.path()).entryList(QDir::Files).isEmpty()) << "no dump for the operator's mistakes";

    // A shader of the program's own (not ISF) that does not compile is a
    // fault: it is dumped.
    OV2::test::writeAll(files.filePath("own.frag"), "#version 330 core\nout vec4 c; void main() { c = 1 }\n");
    OV2::test::writeAll(files.filePath("own.vert"), PlainVertex);
    GLShaderEffect own(files.filePath("own.frag"), files.filePath("own.vert"));
    own.initializeGL(&context, &surface);
    EXPECT_FALSE(own.isSuccessfullyCompiled());
    EXPECT_EQ(QDir(dumps.path()).entryList(QDir::Files).size(), 1);
    own.releaseGL();
    OV2::crashdump::uninstall();
}

TEST_F(IsfEffectGL, ProgramsTakeTheContextsHighestVersion)
{
    const int version = GLShaderEffect::glslVersion(f);
    EXPECT_GE(version, 330);
    auto effect = load("builtins.fs");
    ASSERT_TRUE(effect->isSuccessfullyCompiled());
    const QString line = QStringLiteral("#version %1 core\n").arg(version);
    for (QOpenGLShader* shader : effect->program()->shaders())
        EXPECT_TRUE(shader->sourceCode().startsWith(line.toLatin1())) << shader->sourceCode().left(40).toStdString();
    // A name a later version reserves: the program falls back to its own version.
    auto older = load("laterkeyword.fs");
    ASSERT_TRUE(older->isSuccessfullyCompiled()) << older->errorMessage().toStdString();
    expectPixel(draw(*older), {64, 128, 191, 255}, "sample as a name");
    if (version < 400)
        GTEST_SKIP() << "the context has no GLSL 4";
    auto later = load("version4.fs");
    ASSERT_TRUE(later->isSuccessfullyCompiled()) << later->errorMessage().toStdString();
    expectPixel(draw(*later), {128, 0, 0, 255}, "fma");
}

TEST_F(IsfEffectGL, RefusedAndFloatShadersAreReported)
{
    struct Case
    {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"audio.fs", "Input type is not yet supported : audio"},
        {"audiofft.fs", "Input type is not yet supported : audioFFT"},
    };
    for (const Case& c : cases) {
        OV2::test::MessageCapture capture;
        auto effect = load(c.name);
        EXPECT_FALSE(effect->isSuccessfullyCompiled()) << c.name;
        EXPECT_EQ(effect->errorMessage(), QString(c.error)) << c.name;
        EXPECT_TRUE(capture.contains(QStringLiteral("Error while parsing ISF shader: ") + c.error)) << c.name;
        EXPECT_FALSE(capture.contains("ov_verify failed")) << c.name << ": refused, not a fault of the program";
        clearOutput(0.f, 0.f, 1.f, 1.f);
        expectPixel(draw(*effect), {0, 0, 255, 255}, std::string(c.name) + " draws nothing");
    }
    // A FLOAT pass draws at the usual precision and says so.
    OV2::test::MessageCapture capture;
    auto precise = load("floatpass.fs");
    ASSERT_TRUE(precise->isSuccessfullyCompiled()) << precise->errorMessage().toStdString();
    EXPECT_TRUE(capture.contains("Float precision shader passes are not supported yet"));
    expectPixel(draw(*precise), {128, 64, 191, 255}, "float pass");
}

TEST_F(IsfEffectGL, ReloadedFollowsThePublishedCompileResult)
{
    GLShaderEffectManager manager;
    const QString good = DataDir + "inputs.fs";
    const QString refused = DataDir + "audio.fs";
    // Made before the context: the compile result comes with the context.
    const GLShaderEffectId id = manager.createShaderEffect(good);
    std::vector<std::shared_ptr<const OV2::ShaderEffectSummary>> seen;
    QObject::connect(manager.shaderEffectUnlocked(id), &GLShaderEffect::reloaded,
                     [&] { seen.push_back(manager.summary(id)); });
    EXPECT_FALSE(manager.summary(id)->compiled);
    manager.initializeGL(&context, &surface);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0]->compiled);
    EXPECT_EQ(seen[0]->credits, QStringLiteral("Orvane tests"));
    EXPECT_EQ(seen[0]->description, QStringLiteral("Each input in one channel of the output"));
    EXPECT_TRUE(seen[0]->errorMessage.isEmpty());
    EXPECT_EQ(seen[0]->inputs.size(), 6u);

    manager.reloadShaderEffect(id, refused, GLShaderEffectManager::vertexShaderPathFor(refused));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1]->compiled);
    EXPECT_EQ(seen[1]->errorMessage, QStringLiteral("Input type is not yet supported : audio"));

    manager.reloadShaderEffect(id, good, GLShaderEffectManager::vertexShaderPathFor(good));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[2]->compiled);
    manager.deleteShaderEffect(id);
    manager.releaseGL();
}

TEST_F(IsfEffectGL, EveryShaderOfTheBuiltInLibraryCompiles)
{
    QDirIterator it(QStringLiteral(ORVANE_SOURCE_DIR "/data/Shaders"), {QStringLiteral("*.fs")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        auto effect = loadFile(path);
        EXPECT_TRUE(effect->isSuccessfullyCompiled()) << path.toStdString() << ": " << effect->errorMessage().toStdString();
        ++count;
    }
    EXPECT_GT(count, 0);
}

TEST_F(IsfEffectGL, TargetSizesPastWhatGLTakesAreClamped)
{
    OV2::test::MessageCapture capture;
    auto effect = loadFile(write("huge.fs", R"J(/*{"PASSES":[{"TARGET":"wide","WIDTH":"$WIDTH*1e9","HEIGHT":"0"},{}]}*/
        void main() { gl_FragColor = PASSINDEX == 0 ? vec4(0.5) : IMG_THIS_PIXEL(wide); })J"));
    ASSERT_TRUE(effect->isSuccessfullyCompiled()) << effect->errorMessage().toStdString();
    GLint maxSize = 0;
    f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    EXPECT_EQ(effect->passes()[0].width, maxSize);
    EXPECT_EQ(effect->passes()[0].height, 1);
    EXPECT_TRUE(capture.contains("Pass size out of range for target wide"));
    EXPECT_FALSE(capture.contains("ov_verify failed"));
    expectPixel(draw(*effect), {128, 128, 128, 128}, "drawn at the clamped size");
}
