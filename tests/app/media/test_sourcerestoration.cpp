// Sources made again from blueprints: the defaults of each kind, a missing
// file's placeholder that keeps its settings and is replaced once the file
// is found, and the "sources" element with its renumbering.

#include "app/media/sourcespanelconnection.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "src/ressource/qxmlputget.h"

#include "support_mediacontrollerfixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <set>

using namespace OV2;
using namespace OV2::test;

namespace {
// Runs a MediaController over stored blueprints, handed over one at a time or as a whole project
// document, and checks which sources come out. A blueprint passes through restore() or load(), and
// the tests then read the result from controller->sources(). Media work can finish later than the
// call that asked for it, so the tests spin on a flag or counter before looking. Several tests
// first occupy an identifier or leave a file unwritten, and that setup has to come before the
// restore it is meant to influence.
class SourceRestoration : public MediaControllerTest
{
protected:
    // The size check does not stop the test, so an empty list still needs its own answer: nullptr,
    // which callers assert against before using the source. With several sources the check fails
    // and the last one is returned.
    OV_Source* only()
    {
        EXPECT_EQ(controller->sources().size(), 1u);
        return controller->sources().empty() ? nullptr : controller->sources().back();
    }
    // True means only that the XML was parsed and handed on. Completion is counted through done,
    // possibly after this returns, so the caller's int must outlive the loading. Exceptions from
    // loadSources pass through to the caller.
    bool load(const char* xml, int* done)
    {
        XmlElement root;
        if (!XmlElement::parse(QByteArray(xml), root))
            return false;
        QXmlGet reader(root);
        reader.find(QStringLiteral("maps"));
        controller->loadSources(reader, [done] { ++*done; });
        return true;
    }
};

// Sets only the kind and the identifier. The other fields stay as a new blueprint has them, so a
// test sees the defaults for whatever it does not fill in itself.
SourceBlueprint blueprint(int type, quint32 id)
{
    SourceBlueprint bp;
    bp.type = type;
    bp.mediaID = MediaID(id);
    return bp;
}
} // namespace

TEST_P(SourceRestoration, AbsentFieldsTakeEachKindsDefaults)
{
    // Sequence 3 is the only one that exists here, so of the two players below the one in scene 99
    // is dropped.
    sequences = {3};
    SourceBlueprint text = blueprint(6, 20);
    text.connectedPlayers = {ConnectedPlayer{SceneID(3), RenderGroupID(1), SceneObjectID(2)},
                             ConnectedPlayer{SceneID(99), RenderGroupID(1), SceneObjectID(2)}};
    text.restartMode = 1;
    ASSERT_TRUE(restore(text));
    OV_Source* s = only();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mediaId(), MediaID(20));
    EXPECT_EQ(s->settings().text, QStringLiteral("none"));
    EXPECT_EQ(s->settings().fontFamily, QStringLiteral("none"));
    // No stored size: the text keeps its media's own size.
    EXPECT_EQ(s->settings().fontSize, 120);
    EXPECT_EQ(s->settings().horizontalAlignment, int(Qt::AlignLeft));
    EXPECT_EQ(s->settings().resolution, QSize(1024, 1024));
    EXPECT_EQ(s->settings().duration, 1000);
    EXPECT_EQ(s->restartMode(), SourceRestartMode::Restart);
    // Only the player whose sequence exists.
    ASSERT_EQ(s->connectedPlayers().size(), 1u);
    EXPECT_EQ(s->connectedPlayers()[0].player.sceneID, SceneID(3));

    // Kind 8 makes nothing and completes.
    ASSERT_TRUE(restore(blueprint(8, 22)));
    // Still the text source from above, so the second restore added nothing.
    EXPECT_EQ(controller->sources().size(), 1u);
}

TEST_P(SourceRestoration, AMissingFileGivesAPlaceholderThatKeepsItsSettingsUntilTheFileIsFound)
{
    // The stored identifier is taken: the placeholder gets another one.
    std::atomic<bool> reserved{false};
    // The flag is atomic because the answer may arrive on the render thread. Waiting for it makes
    // sure 40 is taken before the blueprint asks for it.
    manager->reserveMediaId(MediaID(40), [&](bool ok) { reserved = ok; });
    manager->waitForPendingTasks();
    ASSERT_TRUE(spinUntil([&] { return reserved.load(); }));
    // Has to exist before the restore, or the message about the replaced identifier would go by
    // uncaught.
    MessageCapture capture;
    SourceBlueprint bp = blueprint(1, 40);
    bp.filePath = dir.filePath("later.png");
    bp.duration = 3000;
    bp.loopMode = 1;
    // The registry is shared beyond this test: emptied here so that only this restore's name is
    // found, and again after the check so that nothing is left for later tests.
    projectLoadingRegistry().clear();
    ASSERT_TRUE(restore(bp));
    // The project's bindings for the stored source wait for it by kind and
    // stored identifier.
    EXPECT_EQ(projectLoadingRegistry().sourceNames(), QStringList{QStringLiteral("Image 40")});
    projectLoadingRegistry().clear();
    OV_Source* placeholder = only();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isMissing());
    EXPECT_NE(placeholder->mediaId(), MediaID(40));
    EXPECT_TRUE(capture.contains(QStringLiteral("Missing media ID was replaced from 40 to %1")
                                     .arg(placeholder->mediaId().value())));
    ASSERT_TRUE(placeholder->missingBlueprint());
    EXPECT_EQ(placeholder->blueprint().duration, 3000);
    // The placeholder's blueprint carries its new identifier, not the stored 40.
    EXPECT_EQ(placeholder->blueprint().mediaID, placeholder->mediaId());
    ASSERT_EQ(controller->missingAssets().size(), 1u);

    // The file turns up elsewhere: the real source, under the stored identifier.
    const QString found = png("found.png");
    int relinked = 0;
    // The missing source is looked up by its old path. The placeholder pointer is not used after
    // this call, since the real source replaces it.
    ASSERT_TRUE(controller->relinkMissingSource(bp.filePath.value(), found, [&] { ++relinked; }));
    ASSERT_TRUE(spinUntil([&] { return relinked == 1; }));
    OV_Source* real = only();
    ASSERT_NE(real, nullptr);
    EXPECT_FALSE(real->isMissing());
    EXPECT_EQ(real->mediaId(), MediaID(40));
    EXPECT_EQ(real->settings().duration, 3000);
    EXPECT_EQ(real->settings().loopMode, 1);
    EXPECT_TRUE(controller->missingAssets().empty());
}

TEST_P(SourceRestoration, ARelinkedPlaylistMemberTakesThePlaceholdersPlace)
{
    OV_SourcePlaylist* playlist = addPlaylist();
    const MediaID list = playlist->mediaId();
    // One text before and one after put the placeholder at index 1 of three. A replacement
    // appended at the end would leave a text at index 1, and the file name check below would fail.
    addText(list);
    SourceBlueprint bp = blueprint(1, 0); // an image, stored without a usable identifier
    bp.playlistID = list;
    bp.filePath = dir.filePath("gone.png");
    ASSERT_TRUE(restore(bp));
    addText(list);
    ASSERT_EQ(playlist->members().size(), 3u);
    EXPECT_TRUE(playlist->members()[1]->isMissing());
    EXPECT_TRUE(playlist->members()[1]->isInPlaylist());
    int relinked = 0;
    ASSERT_TRUE(controller->relinkMissingSource(dir.filePath("gone.png"), png("here.png"), [&] { ++relinked; }));
    ASSERT_TRUE(spinUntil([&] { return relinked == 1; }));
    ASSERT_EQ(playlist->members().size(), 3u);
    EXPECT_FALSE(playlist->members()[1]->isMissing());
    EXPECT_EQ(QFileInfo(playlist->members()[1]->filePath()).fileName(), "here.png");
}

TEST_P(SourceRestoration, TheSourcesElementIsRestoredInOrderWithTakenIdentifiersRenumbered)
{
    // A media already holds 9: the stored playlist of that identifier moves.
    std::atomic<bool> made{false};
    // Made in the manager directly, so it occupies 9 without appearing among the controller's
    // sources.
    manager->addTextMedia([&](OpaqueMediaID) { made = true; }, MediaID(9));
    ASSERT_TRUE(spinUntil([&] { return made.load(); }));
    int done = 0;
    // The first 5 is kept, the second 5 and the 0 get new identifiers, and 12 is free and stays.
    // Both members name playlist 9, which is itself renumbered, so they must follow it to its new
    // identifier.
    ASSERT_TRUE(load("<project><maps/><sources>"
                     "<source><mediaID>5</mediaID><type>6</type><text>first</text></source>"
                     "<source><mediaID>5</mediaID><type>6</type><text>second</text></source>"
                     "<source><mediaID>0</mediaID><type>6</type><text>third</text></source>"
                     "<source><mediaID>9</mediaID><type>7</type><name>Loop</name><playlistSources>"
                     "<source><mediaID>10</mediaID><type>6</type><playlistID>9</playlistID><text>m1</text></source>"
                     "<source><mediaID>11</mediaID><type>6</type><playlistID>9</playlistID><text>m2</text></source>"
                     "</playlistSources></source>"
                     "<source><mediaID>12</mediaID><type>6</type><text>last</text></source>"
                     "</sources></project>",
                     &done));
    // One completion for the whole element, not one for each source.
    ASSERT_TRUE(spinUntil([&] { return done == 1; }));
    std::vector<QString> order;
    std::vector<OV_Source*> all(controller->sources().begin(), controller->sources().end());
    // A playlist is written as its name in brackets, so one list shows that it stands directly
    // before its members in the controller's flat order.
    for (OV_Source* s : all)
        order.push_back(s->kind() == SourceKind::Playlist ? QStringLiteral("[") + s->name() + "]" : s->settings().text);
    EXPECT_EQ(order, (std::vector<QString>{"first", "second", "third", "[Loop]", "m1", "m2", "last"}));
    EXPECT_EQ(all[0]->mediaId(), MediaID(5));
    EXPECT_NE(all[1]->mediaId(), MediaID(5));
    EXPECT_FALSE(all[2]->mediaId().isNull());
    EXPECT_NE(all[3]->mediaId(), MediaID(9));
    EXPECT_EQ(all[4]->playlist(), all[3]);
    EXPECT_EQ(all[5]->playlist(), all[3]);
    EXPECT_EQ(all[6]->mediaId(), MediaID(12));

    // An empty element completes at once; a project without one fails.
    controller->clear();
    int empty = 0;
    ASSERT_TRUE(load("<project><maps/><sources/></project>", &empty));
    // Checked without spinning: the completion has to come inside the call, with or without a
    // render thread.
    EXPECT_EQ(empty, 1);
    EXPECT_TRUE(controller->sources().empty());
    int never = 0;
    EXPECT_THROW(load("<project><maps/></project>", &never), std::runtime_error);
    EXPECT_EQ(never, 0);
}

TEST_P(SourceRestoration, UndoingADeletedPlaylistBringsItBackWithItsMembers)
{
    // Without this sequence the restored playlist would lose its player and the last check would
    // find none.
    sequences = {1};
    OV_SourcePlaylist* playlist = addPlaylist();
    playlist->setName(QStringLiteral("Set"));
    const MediaID list = playlist->mediaId();
    addText(list)->setText(QStringLiteral("one"), false);
    addText(list)->setText(QStringLiteral("two"), false);
    playlist->assignToPlayer(ConnectedPlayer{SceneID(1), RenderGroupID(2), SceneObjectID(3)}, {});
    // Taken before the deletion, as the playlist pointer must not be used afterwards. The
    // blueprint holds the members, their texts and the player.
    const SourceBlueprint kept = playlist->blueprint();
    controller->deleteSources({list});
    ASSERT_TRUE(controller->sources().empty());
    // Lets the deletion finish in the manager first, because the playlist is expected back under
    // the same identifier.
    manager->waitForPendingTasks();
    ASSERT_TRUE(restore(kept));
    ASSERT_TRUE(controller->hasPlaylist(list));
    OV_SourcePlaylist* back = controller->playlist(list);
    ASSERT_EQ(back->members().size(), 2u);
    EXPECT_EQ(back->members()[0]->settings().text, QStringLiteral("one"));
    EXPECT_EQ(back->members()[1]->settings().text, QStringLiteral("two"));
    EXPECT_EQ(back->name(), QStringLiteral("Set"));
    EXPECT_EQ(back->connectedPlayers().size(), 1u);
}

// A source made from a file is one of the project's assets: collected when
// its media exists, not while it stands for a missing file; relocating the
// missing file through the asset manager makes the real source.
TEST_P(SourceRestoration, FileSourcesAreTheProjectsAssets)
{
    // The fixture's controller is replaced by one made while the asset manager exists. The new one
    // has to be connected to the panel again.
    controller.reset();
    AssetManager assets(nullptr);
    controller = std::make_unique<MediaController>(manager.get(), services);
    connectSourcesPanel(*panel, *controller);
    SourceBlueprint image = blueprint(1, 0);
    image.filePath = png("shown.png");
    ASSERT_TRUE(restore(image));
    SourceBlueprint gone = blueprint(1, 0);
    gone.filePath = dir.filePath("gone.png");
    ASSERT_TRUE(restore(gone));
    addText();
    // One path only: the missing image is not collected yet, and the text has no file.
    EXPECT_EQ(assets.collectableAssetPaths(), std::set<QString>{QFileInfo(*image.filePath).absoluteFilePath()});

    bool relocated = false;
    assets.relocateAsset(*gone.filePath, png("found.png"), [&] { relocated = true; });
    // Waits for the callback and for the second path, so it does not depend on which comes first.
    ASSERT_TRUE(spinUntil([&] { return relocated && assets.collectableAssetPaths().size() == 2; }));
    EXPECT_TRUE(controller->missingAssets().empty());
    // The asset manager is local and would be destroyed before the fixture's controller, so the
    // controller goes first. Its sources take their paths with them.
    controller.reset();
    EXPECT_TRUE(assets.collectableAssetPaths().empty());
}

// Each test runs twice: false with a render thread, true single-threaded.
INSTANTIATE_TEST_SUITE_P(Threads, SourceRestoration, ::testing::Bool());
