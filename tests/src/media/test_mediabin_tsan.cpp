// The media bin asked from one thread while another files and drops media;
// a camera's resolution and a shader's file read while the render side
// changes them.
#include "src/core/glshadereffectmanager.h"
#include "src/media/cameramedia.h"
#include "src/media/mediabin.h"
#include "src/media/shadermedia.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

using namespace OV2;

namespace {

TEST(MediaBin, LookupsFromAnotherThreadSurviveCreationAndRemoval)
{
    MediaBin bin;
    std::atomic<bool> done{false}, sawMedia{false};
    // The last identifier handed out once its round has ended; the bin then
    // holds exactly the 40 identifiers up to it.
    std::atomic<quint32> issued{0};
    constexpr quint32 kept = 40;
    // The render side files and drops media while the GUI side asks.
    std::thread render([&] {
        std::vector<MediaID> ids;
        for (int i = 0; i < 3000; ++i) {
            ids.push_back(bin.addPlaylistMedia(nullptr));
            if (ids.size() > kept) {
                bin.removeMedia(ids.front());
                ids.erase(ids.begin());
            }
            issued = ids.back().value();
            // Once, until the other side has seen media in the bin.
            if (i == 100)
                OV2::test::waitFor([&] { return sawMedia.load(); });
        }
        for (MediaID id : ids)
            bin.removeMedia(id);
        done = true;
    });
    std::size_t tooMany = 0, wrongAnswers = 0, found = 0;
    while (!done) {
        const std::size_t count = bin.mediaCount();
        tooMany += count > kept + 1 ? 1 : 0;
        if (count > 0)
            sawMedia = true;
        for (quint32 raw = 1; raw < 3000; raw += 97) {
            const quint32 before = issued.load();
            if (!bin.hasMedia(MediaID(raw)))
                continue;
            ++found;
            // Found: handed out by now (the round under way adds one), and
            // not dropped before the question.
            if (raw > issued.load() + 1 || raw + kept <= before)
                ++wrongAnswers;
        }
    }
    render.join();
    EXPECT_TRUE(sawMedia.load());
    EXPECT_EQ(tooMany, 0u) << "the bin never holds more than the render side keeps";
    EXPECT_EQ(wrongAnswers, 0u) << "of " << found << " media found";
    EXPECT_EQ(bin.mediaCount(), 0u);
}

TEST(CameraMedia, ResolutionReadFromAnotherThreadIsAlwaysAWholeSize)
{
    CameraMedia camera;
    camera.setSize(QSize(2, 1));
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    // Every size set is (w, w / 2): a torn read shows another ratio.
    std::thread render([&] {
        for (int w = 2; w < 4000 || reads.load() < 100; w += 2)
            camera.setSize(QSize(w, w / 2));
        done = true;
    });
    int torn = 0;
    while (!done) {
        const QSize s = camera.resolution();
        torn += s.width() != 2 * s.height() ? 1 : 0;
        camera.supportedResolutions();
        ++reads;
    }
    render.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GE(reads.load(), 100);
}

TEST(ShaderMedia, PanelReadsFromAnotherThreadSeeWholeFilesWhileTheEffectReloads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first.frag"));
    const QString second = dir.filePath(QStringLiteral("second.frag"));
    for (const QString& path : {first, second})
        OV2::test::writeAll(path, "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    GLShaderEffectManager effects;
    ShaderMedia media(first.toStdString(), GLShaderEffectId(), &effects, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    // The render side reloads the effect from one file then the other and
    // refreshes the media each frame.
    std::thread render([&] {
        for (int i = 0; i < 400 || reads.load() < 100; ++i) {
            effects.reloadShaderEffect(media.shaderEffectId(), i % 2 ? second : first, QString());
            media.render();
        }
        done = true;
    });
    int strange = 0;
    while (!done) {
        const QString path = media.filePath();
        strange += path == first || path == second ? 0 : 1;
        media.isShaderValid();
        media.isfCredit();
        ++reads;
    }
    render.join();
    EXPECT_EQ(strange, 0);
    EXPECT_GE(reads.load(), 100);
}

} // namespace
