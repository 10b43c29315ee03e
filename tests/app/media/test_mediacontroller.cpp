// The media controller on a real render side: files added one after
// another (an unknown kind skipped), playlists and their bin, lookups,
// deletions, a playlist made from a selection, and a huge picture added and
// shown in bounded memory.

#include "support_mediacontrollerfixture.h"

#include "src/core/glcoordinates.h"
#include "support/picturefiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

using namespace OV2;
using namespace OV2::test;

namespace {
class MediaControllerAdding : public MediaControllerTest
{
};

std::vector<QString> paths(const std::list<OV_Source*>& sources)
{
    std::vector<QString> out;
    for (const OV_Source* s : sources)
        out.push_back(QFileInfo(s->filePath()).fileName());
    return out;
}
} // namespace

TEST_P(MediaControllerAdding, FilesAreAddedInOrderAndAnUnknownKindIsSkippedWithAWarning)
{
    MessageCapture capture;
    QSignalSpy loaded(controller.get(), &MediaController::mediaLoaded);
    controller->addFileSources({png("a.png"), dir.filePath("b.txt"), png("c.png")}, MediaID());
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 2; }));
    EXPECT_EQ(paths(controller->sources()), (std::vector<QString>{"a.png", "c.png"}));
    EXPECT_TRUE(capture.contains(QStringLiteral("unsupported file skipped")));
    for (const OV_Source* s : controller->sources()) {
        EXPECT_FALSE(s->isMissing());
        EXPECT_EQ(s->kind(), SourceKind::Image);
        EXPECT_TRUE(manager->hasMedia(s->mediaId()));
    }
    EXPECT_EQ(loaded.at(0).at(0).value<MediaID>(), controller->sources().front()->mediaId());
    EXPECT_EQ(panel->bin().tileCount(), 2u);
    // An unknown kind at the end, and a list of only unknown kinds, end the chain.
    controller->addFileSources({dir.filePath("x.doc")}, MediaID());
    controller->addFileSources({}, MediaID());
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->sources().size(), 2u);
}

TEST_P(MediaControllerAdding, FilesAddedToAPlaylistJoinItsEndAndItsBin)
{
    OV_SourcePlaylist* playlist = addPlaylist();
    const MediaID list = playlist->mediaId();
    ASSERT_TRUE(controller->hasPlaylist(list));
    EXPECT_EQ(panel->openedPlaylist(), list);
    OV_Source* first = addText(list);
    controller->addFileSources({png("a.png"), png("b.png")}, list);
    ASSERT_TRUE(spinUntil([&] { return playlist->members().size() == 3; }));
    EXPECT_EQ(playlist->members()[0], first);
    EXPECT_EQ(QFileInfo(playlist->members()[1]->filePath()).fileName(), "a.png");
    EXPECT_EQ(QFileInfo(playlist->members()[2]->filePath()).fileName(), "b.png");
    EXPECT_EQ(panel->playlistBin(list)->bin().tileCount(), 3u);
    EXPECT_EQ(panel->bin().tileCount(), 1u); // the playlist's own tile

    // Lookups count only what the sources bin shows.
    EXPECT_EQ(controller->sourceByIndex(0), list);
    EXPECT_EQ(controller->sourceByIndex(1), MediaID());
    EXPECT_EQ(controller->sourceByIndex(-1), MediaID());
    EXPECT_EQ(controller->sourceIndexById(first->mediaId()), -1);
    EXPECT_EQ(controller->sourceIndexById(list), 0);
    playlist->setName(QStringLiteral("My Loop"));
    EXPECT_EQ(controller->playlistIdByName(QStringLiteral(" my   LOOP")), list);
    EXPECT_EQ(controller->playlistIdByName(QStringLiteral("other")), MediaID());
    EXPECT_EQ(controller->sourceById(first->mediaId()), first);
    bool ran = false;
    EXPECT_FALSE(controller->hasSource(MediaID(9999), [&](OV_Source&) { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST_P(MediaControllerAdding, DeletingAPlaylistDeletesItsMembersFirst)
{
    OV_SourcePlaylist* playlist = addPlaylist();
    const MediaID list = playlist->mediaId();
    const MediaID a = addText(list)->mediaId();
    const MediaID b = addText(list)->mediaId();
    const MediaID alone = addText()->mediaId();
    controller->deleteSources({a});
    ASSERT_EQ(playlist->members().size(), 1u);
    EXPECT_EQ(playlist->members()[0]->mediaId(), b);
    EXPECT_EQ(panel->playlistBin(list)->bin().tileCount(), 1u);
    controller->deleteSources({list, MediaID(4242)});
    EXPECT_FALSE(controller->hasPlaylist(list));
    EXPECT_EQ(controller->sources().size(), 1u);
    manager->waitForPendingTasks();
    EXPECT_FALSE(manager->hasMedia(a));
    EXPECT_FALSE(manager->hasMedia(b));
    EXPECT_FALSE(manager->hasMedia(list));
    EXPECT_TRUE(manager->hasMedia(alone));
    controller->clear();
    EXPECT_TRUE(controller->sources().empty());
    EXPECT_EQ(panel->bin().tileCount(), 0u);
}

TEST_P(MediaControllerAdding, APlaylistFromASelectionTakesTheSourcesInSelectionOrder)
{
    sequences = {1};
    OV_Source* a = addText();
    OV_Source* b = addText();
    a->assignToPlayer(ConnectedPlayer{SceneID(1), RenderGroupID(1), SceneObjectID(1)}, {});
    QSignalSpy loaded(controller.get(), &MediaController::mediaLoaded);
    ASSERT_TRUE(qobject_cast<OV_SourceMedia*>(a));
    QSignalSpy aJoined(qobject_cast<OV_SourceMedia*>(a), &OV_SourceMedia::isInPlaylistChanged);
    emit panel->createPlaylistFromSelectionRequested({b->mediaId(), a->mediaId()});
    ASSERT_TRUE(spinUntil([&] { return controller->sources().size() == 3; }));
    OV_SourcePlaylist* playlist = controller->playlist(controller->sources().back()->mediaId());
    ASSERT_TRUE(spinUntil([&] { return playlist->members().size() == 2; }));
    EXPECT_EQ(playlist->members()[0], b);
    EXPECT_EQ(playlist->members()[1], a);
    EXPECT_EQ(aJoined.count(), 1);
    EXPECT_TRUE(a->isInPlaylist());
    EXPECT_TRUE(a->connectedPlayers().empty());
    EXPECT_EQ(panel->bin().tileCount(), 1u);
    EXPECT_EQ(panel->playlistBin(playlist->mediaId())->bin().tileCount(), 2u);
    EXPECT_EQ(loaded.count(), 0); // no mediaLoaded for playlists
}

// 20000 x 20000 pixels, 1.6 GB decoded whole: added as a source and its
// tile's preview read, the process's peak memory stays within 300 MB of what
// it was, and the media is no larger than the canvas shows.
TEST_P(MediaControllerAdding, AHugePictureIsAddedAndShownInBoundedMemory)
{
    const QString file = dir.filePath(QStringLiteral("huge.png"));
    ASSERT_TRUE(writeQuadrantsPng(file, 20000, 20000, false));
    const long before = restartPeakResident();
    ASSERT_GT(before, 0);
    QSignalSpy loaded(controller.get(), &MediaController::mediaLoaded);
    // Each read goes through the whole file, seconds of one core; beside
    // three other test processes on two cores it takes several times that.
    constexpr int wholeFileMs = 120000;
    controller->addFileSources({file}, MediaID());
    ASSERT_TRUE(spinUntil([&] { return loaded.count() == 1; }, wholeFileMs));
    const MediaID id = controller->sources().front()->mediaId();
    QPixmap preview;
    manager->requestMediaPreview(id, [&](QPixmap&& p) { preview = std::move(p); });
    ASSERT_TRUE(spinUntil([&] { return !preview.isNull(); }, wholeFileMs));
    QSize size;
    withMedia(id, [&](Media* m) { size = m ? m->size() : QSize(); });
    const QSize canvas = renderingResolution();
    EXPECT_EQ(size.width(), size.height());
    EXPECT_LE(size.width(), std::max(canvas.width(), canvas.height()));
    const long grown = peakResidentKb() - before;
    EXPECT_LT(grown, 300 * 1024) << "peak memory grew by " << grown << " kB";
}

INSTANTIATE_TEST_SUITE_P(Threads, MediaControllerAdding, ::testing::Bool());
