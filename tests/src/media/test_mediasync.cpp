// Media in a network session: the names each kind registers and drops, the
// next run a timed media takes from another computer, the position a video
// sends when it pauses and resumes from when it receives one, and playlist
// selections going out and coming back from the session's thread.
#include "src/media/mediatimer.h"
#include "src/media/playlistmedia.h"
#include "src/media/videomedia.h"
#include "support/testsupport.h"
#include "support_media.h"
#include "support_video.h"

#include <QSignalSpy>

#include <thread>

using namespace OV2;
using OV2::test::frameIndexOf;
using OV2::test::InstalledMediaSync;
using OV2::test::ProbeMedia;

namespace {

TEST(MediaSync, EachKindRegistersItsNameWithTheSessionAndDropsItWithTheMedia)
{
    InstalledMediaSync sync;
    MediaBin bin;
    struct Case
    {
        MediaID id;
        QString name; // empty: the kind registers nothing
    };
    const MediaID image = bin.addImageMedia("/nowhere/still.png", nullptr, MediaID(12));
    const MediaID video = bin.addVideoMedia("/nowhere/clip.mp4", nullptr, MediaID(13));
    const MediaID playlist = bin.addPlaylistMedia(nullptr, MediaID(14));
    const MediaID text = bin.addTextMedia(nullptr, MediaID(15));
    const MediaID camera = bin.addCameraMedia(nullptr, MediaID(16));
    const std::vector<Case> cases = {
        {image, QStringLiteral("setNextStartDurationForTimedMedia12")},
        {video, QStringLiteral("setNextStartPositionForVideo13")},
        {playlist, QStringLiteral("/selectDisplayedMediaInPlaylist14")},
        {camera, QStringLiteral("setNextStartDurationForTimedMedia16")},
        {text, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.value());
        if (c.name.isEmpty()) {
            for (const auto& r : sync->registrations)
                EXPECT_FALSE(r->name.endsWith(QString::number(c.id.value()))) << r->name.toStdString();
            continue;
        }
        auto* registration = sync->find(c.name);
        ASSERT_NE(registration, nullptr);
        // A session follows its leader's timing.
        EXPECT_TRUE(registration->leaderOnly);
    }
    EXPECT_EQ(sync->registrations.size(), 4u);
    for (const Case& c : cases) {
        bin.removeMedia(c.id);
        if (!c.name.isEmpty()) {
            EXPECT_EQ(sync->find(c.name), nullptr) << c.name.toStdString();
        }
    }
}

TEST(MediaSync, WithoutASessionMediaRegisterNothingAndStillWork)
{
    ASSERT_EQ(MediaSync::installed(), nullptr);
    MediaBin bin;
    const MediaID playlist = bin.addPlaylistMedia(nullptr);
    const MediaID first = bin.addTextMediaToPlaylist(playlist, nullptr, -1);
    const MediaID second = bin.addTextMediaToPlaylist(playlist, nullptr, -1);
    auto* list = dynamic_cast<PlaylistMedia*>(bin.media(playlist));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->hasSelectionFunction());
    EXPECT_EQ(list->currentMemberId(), first);
    bin.playNextPlaylistMember(playlist);
    EXPECT_EQ(list->currentMemberId(), second);
    const MediaID video = bin.addVideoMedia("/nowhere/clip.mp4", nullptr);
    EXPECT_FALSE(dynamic_cast<VideoMedia*>(bin.media(video))->hasStartPositionFunction());
}

TEST(MediaSync, ATimedMediasNextRunLastsWhatAnotherComputerSent)
{
    MediaTimer::setManualClock(true);
    {
        InstalledMediaSync sync;
        ProbeMedia media(7);
        media.setMediaId(MediaID(31));
        media.onIdAssigned();
        media.setLoopMode(MediaLoopMode::StopAtEnd);
        auto* registration = sync->find(QStringLiteral("setNextStartDurationForTimedMedia31"));
        ASSERT_NE(registration, nullptr);
        QSignalSpy ends(&media, &Media::mediaReachedEnd);
        // Wrong values change nothing; a float is the next run's length.
        registration->handler({std::int64_t(300)});
        registration->handler({});
        EXPECT_FLOAT_EQ(media.nextStartMs(), 5000.f);
        registration->handler({1500.f});
        media.startDisplay();
        MediaTimer::advanceManualClock(1499);
        EXPECT_EQ(ends.count(), 0);
        MediaTimer::advanceManualClock(1);
        EXPECT_EQ(ends.count(), 1);
    }
    MediaTimer::setManualClock(false);
}

class VideoSyncTest : public OV2::test::MediaGLTest
{
protected:
    void SetUp() override
    {
        MediaGLTest::SetUp();
        clip = OV2::test::colourClip(dir.path());
        ASSERT_FALSE(clip.isEmpty());
    }
    // Updates until the next frame is uploaded; its index in the clip.
    // Streamed frames show one upload late.
    int nextShownIndex(PlayerMedia* video)
    {
        const int uploads = video->uploadCount();
        if (!OV2::test::spinUntil([&] {
                bin->updateFrame();
                return video->uploadCount() >= uploads + 2;
            }))
            return -1;
        return frameIndexOf(readTexture(video->textureId()).pixelColor(32, 24));
    }

    InstalledMediaSync sync; // outlives the bin
    QString clip;
};

TEST_F(VideoSyncTest, APauseSendsTheShownPositionAndAReceivedOneIsWhereTheNextPlayResumes)
{
    const MediaID id = bin->addVideoMedia(clip.toStdString(), nullptr, MediaID(12));
    auto* video = dynamic_cast<VideoMedia*>(bin->media(id));
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        bin->updateFrame();
        return video->isLoaded();
    }));
    auto* registration = sync->find(QStringLiteral("setNextStartPositionForVideo12"));
    ASSERT_NE(registration, nullptr);
    bin->startMediaDisplay(id);
    ASSERT_GE(nextShownIndex(video), 0);
    ASSERT_GE(nextShownIndex(video), 0);
    sync->clearCalls();
    bin->endMediaDisplay(id);
    // One call, one 64-bit integer: the shown frame's time.
    ASSERT_EQ(sync->calls().size(), 1u);
    EXPECT_EQ(sync->calls()[0].first, QStringLiteral("setNextStartPositionForVideo12"));
    ASSERT_EQ(sync->calls()[0].second.size(), 1u);
    const std::int64_t* sent = std::get_if<std::int64_t>(&sync->calls()[0].second[0]);
    ASSERT_NE(sent, nullptr);
    EXPECT_NEAR(double(*sent), video->player().position(), 1.0);

    // Values of another type are refused; the leader's position is taken.
    for (const MediaSync::Args& wrong : {MediaSync::Args{}, MediaSync::Args{std::int32_t(1200)},
                                         MediaSync::Args{1200.0}})
        registration->handler(wrong);
    EXPECT_EQ(video->pendingStartPositionMs(), *sent);
    registration->handler({std::int64_t(1200)});
    EXPECT_EQ(video->pendingStartPositionMs(), 1200);
    bin->startMediaDisplay(id);
    // Frame n of the 25 fps clip starts at 40 n ms.
    const int resumed = nextShownIndex(video);
    EXPECT_GE(resumed, 30);
    EXPECT_LE(resumed, 33);
    EXPECT_EQ(video->pendingStartPositionMs(), -1);

    // A restart wins over a position received before it.
    bin->endMediaDisplay(id);
    registration->handler({std::int64_t(1600)});
    video->restart();
    bin->startMediaDisplay(id);
    EXPECT_LE(nextShownIndex(video), 3);
}

TEST(MediaSync, PlaylistSelectionsGoThroughTheSessionAndReceivedOnesRunOnThePlaylistsThread)
{
    InstalledMediaSync sync;
    MediaBin bin;
    const MediaID playlist = bin.addPlaylistMedia(nullptr, MediaID(40));
    const MediaID first = bin.addTextMediaToPlaylist(playlist, nullptr, -1);
    const MediaID second = bin.addTextMediaToPlaylist(playlist, nullptr, -1);
    auto* list = dynamic_cast<PlaylistMedia*>(bin.media(playlist));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->currentMemberId(), first);
    sync->clearCalls();
    bin.playNextPlaylistMember(playlist);
    ASSERT_EQ(sync->calls().size(), 1u);
    EXPECT_EQ(sync->calls()[0].first, QStringLiteral("/selectDisplayedMediaInPlaylist40"));
    EXPECT_EQ(sync->calls()[0].second, MediaSync::Args{std::uint32_t(second.value())});
    EXPECT_EQ(list->currentMemberId(), second);

    // The session's network thread only posts the choice.
    auto* registration = sync->find(QStringLiteral("/selectDisplayedMediaInPlaylist40"));
    ASSERT_NE(registration, nullptr);
    std::thread network([&] { registration->handler({std::uint32_t(first.value())}); });
    network.join();
    EXPECT_EQ(list->currentMemberId(), second);
    EXPECT_TRUE(OV2::test::spinUntil([&] { return list->currentMemberId() == first; }));

    // Removing the shown member moves on here alone: nothing is sent.
    sync->clearCalls();
    bin.removeMediaFromPlaylist(first, playlist);
    EXPECT_EQ(list->currentMemberId(), second);
    EXPECT_TRUE(sync->calls().empty());
}

} // namespace
