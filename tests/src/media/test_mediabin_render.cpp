// The media bin inside a running GL manager, with and without a render
// thread: media made by render-side tasks get the shared context, a shader
// media draws through the renderer, and shutting the manager down with media
// still in the bin (the shader-effect manager goes before the bin) ends
// cleanly.
#include "src/core/base/glcontextguard.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glshadereffect.h"
#include "src/core/renderpipeline.h"
#include "src/media/mediabin.h"
#include "src/media/shadermedia.h"
#include "support/testsupport.h"
#include "support_media.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>

using namespace OV2;

namespace {

class MediaBinInManager : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        QSettings().setValue(QStringLiteral("singleThreaded"), GetParam());
        OV2::test::useRenderPipeline();
        ASSERT_TRUE(dir.isValid());
        shaderPath = dir.filePath(QStringLiteral("green.frag"));
        OV2::test::writeAll(shaderPath, "#version 330 core\nout vec4 fragColor;\n"
                                        "void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
        OV2::test::writeAll(GLShaderEffect::descriptorPathFor(shaderPath), "<SHADER></SHADER>\n");
    }
    void TearDown() override { QSettings().remove(QStringLiteral("singleThreaded")); }

    QTemporaryDir dir;
    QString shaderPath;
};

TEST_P(MediaBinInManager, MediaRenderOnTheSharedContextAndOutliveTheEffectsAtShutdown)
{
    bool valid = false;
    std::uint64_t renders = 0;
    QColor centre;
    {
        GLManager manager;
        std::atomic<bool> ready{false};
        ASSERT_TRUE(manager.initializeGL([&] { ready = true; }));
        ASSERT_TRUE(OV2::test::spinUntil([&] { return ready.load(); }));
        manager.post([&] {
            MediaBin* bin = manager.mediaBin();
            bin->setRenderer(manager.renderer());
            const MediaID shader = bin->addShaderMedia(shaderPath.toStdString(), nullptr);
            const MediaID list = bin->addPlaylistMedia(nullptr);
            bin->addTextMediaToPlaylist(list, nullptr, -1);
            bin->startMediaDisplay(shader);
            bin->startMediaDisplay(list);
            bin->updateFrame();
            auto* media = dynamic_cast<ShaderMedia*>(bin->media(shader));
            valid = media->isShaderValid();
            renders = media->renderCount();
            GLContextGuard guard(manager.context(), manager.surface());
            centre = GLRenderer::textureToImage(media->textureId(), guard.functions()).pixelColor(640, 360);
        }, true);
        // The manager goes with its media still filed.
    }
    EXPECT_TRUE(valid);
    EXPECT_EQ(renders, 1u);
    EXPECT_EQ(centre, QColor(0, 255, 0));
}

INSTANTIATE_TEST_SUITE_P(Threads, MediaBinInManager, ::testing::Values(false, true));

} // namespace
