// Shader media: a generator shader drawn into the media's texture every
// frame while displayed, resizing, the end of a run stopping the drawing,
// drawing at a playlist's size into the playlist's texture, and a shader
// that does not build.
#include "src/core/glshadereffect.h"
#include "src/media/mediatimer.h"
#include "src/media/playlistmedia.h"
#include "src/core/shadereffectstack.h"
#include "src/media/shadermedia.h"
#include "support/testsupport.h"
#include "support_media.h"

#include <QSignalSpy>

#include <cstdlib>
#include <thread>

using namespace OV2;
using OV2::test::MessageCapture;
using OV2::test::TextureProbe;

namespace {

// One opaque colour for all pixels, so reading any single one tells whether the shader was drawn
// there.
const QByteArray kBlue = "#version 330 core\nout vec4 fragColor;\n"
                         "void main() { fragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n";

class ShaderMediaTest : public OV2::test::MediaGLTest
{
protected:
    // Writes the shader with a minimal descriptor beside it and returns the shader's path. The
    // descriptor's name comes from GLShaderEffect, so it sits where the effect looks for it; just
    // the file name is passed on, as writeFile places files in the test's own directory.
    std::string writeShader(const QString& name, const QByteArray& code)
    {
        const QString path = writeFile(name, code);
        writeFile(QFileInfo(GLShaderEffect::descriptorPathFor(path)).fileName(), "<SHADER></SHADER>\n");
        return path.toStdString();
    }
    static bool isBlue(const QColor& c)
    {
        // Leaves a few steps of the 0 to 255 range for rounding. Alpha is checked too, because a
        // texture that was not drawn is transparent.
        return c.blue() > 250 && c.red() < 5 && c.green() < 5 && c.alpha() > 250;
    }
};

TEST_F(ShaderMediaTest, DrawsEveryFrameWhileDisplayed)
{
    const MediaID id = bin->addShaderMedia(writeShader(QStringLiteral("blue.frag"), kBlue), nullptr);
    auto* shader = dynamic_cast<ShaderMedia*>(bin->media(id));
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->isShaderValid());
    EXPECT_EQ(shader->displayName(), QStringLiteral("blue.frag"));
    EXPECT_EQ(shader->fileBaseName(), QStringLiteral("blue"));
    EXPECT_EQ(bin->renderableCount(), 1u);

    bin->updateFrame(); // not displayed: nothing drawn
    EXPECT_EQ(shader->renderCount(), 0u);
    TextureProbe probe;
    shader->addClient(&probe.client);
    bin->startMediaDisplay(id);
    // The texture must exist before it is read back; display start is what creates it.
    ASSERT_NE(shader->textureId(), 0u);
    EXPECT_EQ(probe.last(), shader->textureId());
    // A new texture starts transparent, not with what the driver left.
    EXPECT_EQ(readTexture(shader->textureId()).pixelColor(10, 10).alpha(), 0);
    bin->updateFrame();
    bin->updateFrame();
    EXPECT_EQ(shader->renderCount(), 2u);
    // One notification for each of the two frames drawn; being handed the texture at display start
    // is not counted.
    EXPECT_EQ(probe.notifications, 2);
    const QImage shown = readTexture(shader->textureId());
    // The size a shader media has when no resolution was set.
    ASSERT_EQ(shown.size(), QSize(1280, 720));
    EXPECT_TRUE(isBlue(shown.pixelColor(640, 360)));

    QSignalSpy resized(shader, &Media::mediaSizeChanged);
    bin->setMediaResolution(id, QSize(800, 600));
    EXPECT_EQ(resized.count(), 1);
    // The effect has to follow the new size as well, not just the texture.
    EXPECT_EQ(effects->shaderEffectUnlocked(shader->shaderEffectId())->renderWidth(), 800);
    bin->updateFrame();
    // The identifier is asked for again, since a resize may have replaced the texture, and a frame
    // was drawn first to fill it.
    const QImage bigger = readTexture(shader->textureId());
    EXPECT_EQ(bigger.size(), QSize(800, 600));
    // The last pixel of an 800 x 600 image, which stays unpainted if the drawing does not cover
    // the full new size.
    EXPECT_TRUE(isBlue(bigger.pixelColor(799, 599)));
    // The probe is a local of the test, so its client is taken off while both it and the media
    // exist.
    shader->removeClient(&probe.client);

    // The effect goes with the media.
    const GLShaderEffectId effect = shader->shaderEffectId();
    // The effect's identifier was copied beforehand, because the shader pointer is no longer valid
    // after this call.
    bin->removeMedia(id);
    EXPECT_FALSE(effects->hasShaderEffect(effect));
    EXPECT_EQ(bin->renderableCount(), 0u);
}

TEST_F(ShaderMediaTest, AnEndedRunStopsDrawing)
{
    const MediaID id = bin->addShaderMedia(writeShader(QStringLiteral("blue.frag"), kBlue), nullptr);
    auto* shader = dynamic_cast<ShaderMedia*>(bin->media(id));
    ASSERT_TRUE(bin->setMediaLoopMode(id, MediaLoopMode::StopAtEnd));
    bin->setMediaDuration(id, 1000);
    TextureProbe probe;
    shader->addClient(&probe.client);
    bin->startMediaDisplay(id);
    bin->updateFrame();
    // The clock is moved by hand, so the 1000 ms run ends exactly here, with one frame drawn.
    MediaTimer::advanceManualClock(1000);
    EXPECT_TRUE(shader->isStoppedAtEnd());
    // Clients are given texture 0, meaning nothing to show, although the media keeps its own
    // texture.
    EXPECT_EQ(probe.last(), 0);
    bin->updateFrame();
    // Still the single frame from before the end: the update after it added none.
    EXPECT_EQ(shader->renderCount(), 1u);
    // The last frame stays in the texture.
    EXPECT_TRUE(isBlue(readTexture(shader->textureId()).pixelColor(5, 5)));
    shader->removeClient(&probe.client);
}

TEST_F(ShaderMediaTest, InAPlaylistItDrawsIntoThePlaylistsTextureAtItsSize)
{
    const MediaID list = bin->addPlaylistMedia(nullptr);
    const MediaID id =
        bin->addShaderMediaToPlaylist(list, writeShader(QStringLiteral("blue.frag"), kBlue), nullptr, -1);
    // Set before the playlist learns of the loaded member, whose size it then takes over.
    bin->setMediaResolution(id, QSize(320, 200));
    QCoreApplication::processEvents(); // the member's load reaches the playlist
    auto* playlist = dynamic_cast<PlaylistMedia*>(bin->media(list));
    auto* shader = dynamic_cast<ShaderMedia*>(bin->media(id));
    ASSERT_TRUE(playlist && shader);
    EXPECT_EQ(playlist->currentMemberId(), id);
    EXPECT_EQ(playlist->size(), QSize(320, 200));

    TextureProbe probe;
    playlist->addClient(&probe.client);
    bin->updateFrame(); // the playlist is not displayed: its member does not draw
    EXPECT_EQ(shader->renderCount(), 0u);
    bin->startMediaDisplay(list);
    ASSERT_NE(playlist->ownTexture(), 0u);
    // A member draws straight into the playlist's texture, so there is one texture for both and no
    // copy between them.
    EXPECT_EQ(shader->textureId(), playlist->ownTexture());
    EXPECT_FALSE(shader->ownsFboAndTexture());
    EXPECT_EQ(probe.last(), playlist->ownTexture());
    bin->updateFrame();
    EXPECT_EQ(shader->renderCount(), 1u);
    EXPECT_GE(probe.notifications, 1);
    const QImage shown = readTexture(playlist->ownTexture());
    EXPECT_EQ(shown.size(), QSize(320, 200));
    // The far corner of the 320 x 200 texture, to show that the drawing fills the playlist's size.
    EXPECT_TRUE(isBlue(shown.pixelColor(319, 199)));
    playlist->removeClient(&probe.client);
}

TEST_F(ShaderMediaTest, AShaderThatDoesNotBuildIsReportedAndDrawsNothing)
{
    MessageCapture log;
    const MediaID id = bin->addShaderMedia(
        writeShader(QStringLiteral("broken.frag"), "#version 330 core\nvoid main() { this is not glsl }\n"),
        nullptr);
    auto* shader = dynamic_cast<ShaderMedia*>(bin->media(id));
    // A shader that fails to build still gives a media in the bin; it is marked invalid instead of
    // being refused.
    ASSERT_NE(shader, nullptr);
    EXPECT_FALSE(shader->isShaderValid());
    EXPECT_TRUE(log.contains(QStringLiteral("Shader media could not build")));
    bin->startMediaDisplay(id);
    bin->updateFrame();
    ASSERT_NE(shader->textureId(), 0u);
    // The texture is made and cleared at display start even without a working shader, so it reads
    // as transparent.
    EXPECT_EQ(readTexture(shader->textureId()).pixelColor(100, 100).alpha(), 0);

    // A file that does not exist is no better, and no worse.
    const MediaID missing = bin->addShaderMedia(dir.filePath(QStringLiteral("nowhere.frag")).toStdString(), nullptr);
    EXPECT_FALSE(dynamic_cast<ShaderMedia*>(bin->media(missing))->isShaderValid());
    bin->startMediaDisplay(missing);
    // There is nothing to compare here; the point is that displaying and updating a media without
    // a file goes through.
    bin->updateFrame();
}

TEST_F(ShaderMediaTest, AMediaOutlivingTheEffectsNoLongerReachesThem)
{
    // At shutdown the shader-effect manager goes before the media bin.
    const MediaID id = bin->addShaderMedia(writeShader(QStringLiteral("blue.frag"), kBlue), nullptr);
    auto* shader = dynamic_cast<ShaderMedia*>(bin->media(id));
    ASSERT_TRUE(shader->isShaderValid());
    bin->startMediaDisplay(id);
    // The order matters: the shared pointer is cleared first so that nobody can fetch the manager
    // any more, then its GL objects are released, and only then is it destroyed.
    ShaderEffectStack::setShaderEffectManager(nullptr);
    effects->releaseGL();
    effects.reset();
    EXPECT_FALSE(shader->isShaderValid());
    EXPECT_EQ(shader->uniformClients(), nullptr);
    // The name does not depend on the effect, so it outlasts the manager.
    EXPECT_EQ(shader->displayName(), QStringLiteral("blue.frag"));
    bin->updateFrame(); // draws nothing, reaches nothing
    // Display was started, but no frame was updated while the manager existed, so the count is
    // still zero.
    EXPECT_EQ(shader->renderCount(), 0u);
    // Destroyed here on purpose, so that the media's own teardown also runs with the manager
    // already gone.
    bin.reset();
}

} // namespace

TEST_F(ShaderMediaTest, TheIsfHeaderIsReadableFromAnyThread)
{
    // An ISF shader carries its description as JSON in the leading comment. The three inputs cover
    // a ranged float, a colour and an event, which has no default value.
    const std::string isf = writeShader(QStringLiteral("gen.fs"), R"(/*{"CREDIT":"by the lighting desk",
        "DESCRIPTION":"a level and a tint",
        "INPUTS":[{"NAME":"level","TYPE":"float","DEFAULT":0.25,"MIN":0.0,"MAX":2.0},
                  {"NAME":"tint","TYPE":"color","DEFAULT":[1.0,0.5,0.0,1.0]},
                  {"NAME":"flash","TYPE":"event"}]}*/
        void main() { gl_FragColor = vec4(level * tint.rgb, 1.0); })");
    // The vertex shader that goes with gen.fs, found by the shared base name.
    writeFile(QStringLiteral("gen.vs"), "// plain pass-through\n");
    const MediaID isfId = bin->addShaderMedia(isf, nullptr);
    const MediaID glslId = bin->addShaderMedia(writeShader(QStringLiteral("blue.frag"), kBlue), nullptr);
    auto* shader = dynamic_cast<ShaderMedia*>(bin->media(isfId));
    auto* plain = dynamic_cast<ShaderMedia*>(bin->media(glslId));
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(shader->isShaderValid());

    // The sources panel reads them on the GUI thread while the render
    // thread draws.
    std::vector<ISFInput> inputs;
    QString credit;
    // Writes two variables of the test, which are not read here until the join; before that,
    // reading them would be a data race.
    std::thread reader([&] {
        inputs = shader->isfInputs();
        credit = shader->isfCredit();
    });
    // Runs while the reader may still be at work, so the getters meet real drawing.
    bin->startMediaDisplay(isfId);
    bin->updateFrame();
    reader.join();

    EXPECT_EQ(credit, QStringLiteral("by the lighting desk"));
    EXPECT_EQ(shader->isfDescription(), QStringLiteral("a level and a tint"));
    // Must stop the test if it fails, because the checks below index the vector. The inputs keep
    // the order of the header.
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].name, "level");
    EXPECT_EQ(inputs[0].type, ISFInputType::FLOAT);
    EXPECT_FLOAT_EQ(inputs[0].defaultValue.floatValue, 0.25f);
    EXPECT_FLOAT_EQ(inputs[0].max.floatValue, 2.0f);
    EXPECT_EQ(inputs[1].name, "tint");
    EXPECT_EQ(inputs[1].type, ISFInputType::COLOR);
    // Component 1 is green, 0.5 in the header's [1.0, 0.5, 0.0, 1.0].
    EXPECT_FLOAT_EQ(inputs[1].defaultValue.colorValue[1], 0.5f);
    EXPECT_EQ(inputs[2].type, ISFInputType::EVENT);
    EXPECT_TRUE(plain->isfInputs().empty()) << "plain GLSL declares no inputs";
}
