// The asset manager under threads: assets belong to its thread, and the
// copier's worker records copies while the interface asks for the paths to
// save.
#include "app/SaveLoad/filecopier.h"
#include "support_assetfixture.h"

#include <thread>
#include <vector>

using namespace OV2;
using namespace OV2::test;

namespace {
using AssetThreads = AssetFixture;
} // namespace

// The walk asks each asset for its path: an object still being made or
// already being destroyed on another thread could not answer, so only the
// manager's thread registers assets.
TEST_F(AssetThreads, AnAssetMadeOnAnotherThreadIsNotRegistered)
{
    const QString clip = file("media/clip.mp4", 100);
    MessageCapture capture;
    std::thread([&] {
        FileAsset elsewhere(clip, VideoAssetKind);
        EXPECT_TRUE(elsewhere.assetId().isNull());
    }).join();
    EXPECT_EQ(capture.messages().filter("made on another thread").size(), 1);
    FileAsset here(clip, VideoAssetKind);
    EXPECT_FALSE(here.assetId().isNull());
    EXPECT_EQ(manager->collectableAssetPaths(), std::set<QString>{clip});
}

TEST_F(AssetThreads, TheWorkerRecordsCopiesWhileTheInterfaceReadsThem)
{
    std::vector<std::unique_ptr<FileAsset>> sources;
    for (int i = 0; i < 40; ++i)
        sources.push_back(std::make_unique<FileAsset>(
            file(QStringLiteral("media/clip%1.mp4").arg(i), FileCopier::BufferSize / 4), VideoAssetKind));
    bool finished = false;
    manager->collectAssets(dir.filePath("project/show.ov"), [&](bool ok) { finished = ok; });
    int seen = 0;
    while (!finished) {
        seen = 0;
        for (const auto& s : sources)
            seen += AssetManager::pathToSave(s->path()) != s->path();
        QCoreApplication::processEvents();
    }
    seen = 0;
    for (const auto& s : sources)
        seen += AssetManager::pathToSave(s->path()) != s->path();
    EXPECT_EQ(seen, 40);
}
