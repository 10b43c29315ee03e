// The records of the files the models own: the kinds their suffixes name,
// and an asset and a controller listed with the installed registry while
// they live (an asset only when made on the registry's thread).
#include "app/assets.h"
#include "app/support_listingregistry.h"

#include <gtest/gtest.h>

#include <QThread>

#include <memory>
#include <vector>

using namespace OV2;
using OV2::test::ListingRegistry;

namespace {

class Assets : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(AssetRegistry::installed(), nullptr); }
    void TearDown() override { AssetRegistry::install(nullptr); }

    ListingRegistry registry;
};

} // namespace

// The kinds follow the suffix in any case; anything else is Invalid.
TEST(AssetKinds, KindsAndTheirFilters)
{
    const struct
    {
        const char* path;
        AssetKind kind;
    } cases[] = {
        {"/a/clip.mp4", VideoAssetKind}, {"/a/CLIP.MOV", VideoAssetKind}, {"/a/IMG.JPG", ImageAssetKind},
        {"/a/b.Png", ImageAssetKind},    {"/a/x.fs", ShaderAssetKind},    {"/a/x.VS", ShaderAssetKind},
        {"/a/loop.gif", GifAssetKind},   {"/a/song.WAV", AudioAssetKind}, {"/home/u/.ssh/id_rsa", InvalidAssetKind},
        {"/a/notes.txt", InvalidAssetKind}, {"", InvalidAssetKind},
    };
    for (const auto& c : cases)
        EXPECT_EQ(assetKindFromPath(QString::fromUtf8(c.path)), c.kind) << c.path;

    EXPECT_EQ(nameFilterForKinds({VideoAssetKind}),
              "*.mp4 *.m4v *.mpg *.mpeg *.avi *.flv *.mkv *.mov *.qt *.wmv *.ogv *.ogg");
    EXPECT_EQ(nameFilterForKinds({ShaderAssetKind, AudioAssetKind}), "*.fs *.mp3 *.wav");
    EXPECT_EQ(nameFilterForKinds({InvalidAssetKind}), "");
    // A missing "Intro.MP4" is still a video to locate; a shader offers "*.fs" only.
    EXPECT_EQ(fileDialogFilter(assetKindFromPath(QStringLiteral("C:/clips/Intro.MP4"))),
              "Video (*.mp4 *.m4v *.mpg *.mpeg *.avi *.flv *.mkv *.mov *.qt *.wmv *.ogv *.ogg)");
    EXPECT_EQ(fileDialogFilter(ShaderAssetKind), "Shader (*.fs)");
    EXPECT_EQ(assetKindName(ImageAssetKind), "Image");
    EXPECT_EQ(assetKindName(42), "Invalid");
}

TEST_F(Assets, AnAssetIsListedWhileItLivesOnlyWithARegistryOfItsThread)
{
    QThread other;
    const struct
    {
        const char* what;
        bool installed;
        bool sameThread;
        bool listed;
    } cases[] = {
        {"installed, on its thread", true, true, true},
        {"installed, on another thread", true, false, false},
        {"none installed", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        registry = ListingRegistry();
        registry.thread = c.sameThread ? QThread::currentThread() : &other;
        AssetRegistry::install(c.installed ? &registry : nullptr);
        auto asset = std::make_unique<PathAsset>(VideoAssetKind, [] { return QStringLiteral("/a/clip.mp4"); });
        const AssetID id = asset->assetId();
        EXPECT_EQ(!id.isNull(), c.listed);
        EXPECT_EQ(registry.assets, c.listed ? std::vector<Asset*>{asset.get()} : std::vector<Asset*>{});
        asset.reset();
        EXPECT_EQ(registry.leftAssets, c.listed ? std::vector<AssetID>{id} : std::vector<AssetID>{});
    }
}

TEST_F(Assets, AControllerIsListedWhileItLivesAndNotOnceTheRegistryIsTakenOut)
{
    AssetRegistry::install(&registry);
    EXPECT_EQ(AssetRegistry::installed(), &registry);
    auto controller = std::make_unique<AssetController>();
    const AssetControllerID id = controller->controllerId();
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(registry.controllers, std::vector<AssetController*>{controller.get()});
    controller.reset();
    EXPECT_EQ(registry.leftControllers, std::vector<AssetControllerID>{id});

    auto kept = std::make_unique<AssetController>();
    auto asset = std::make_unique<PathAsset>(ImageAssetKind, [] { return QStringLiteral("/a/b.png"); });
    AssetRegistry::install(nullptr);
    EXPECT_EQ(AssetRegistry::installed(), nullptr);
    kept.reset();
    asset.reset();
    EXPECT_EQ(registry.leftControllers.size(), 1u) << "a registry taken out is told of nothing";
    EXPECT_TRUE(registry.leftAssets.empty());
    EXPECT_TRUE(AssetController().controllerId().isNull());
}
