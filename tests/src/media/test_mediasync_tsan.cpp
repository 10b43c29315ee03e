// Calls of a network session arriving on its own thread while the media
// play, pause and choose members on theirs, and the session installed and
// replaced while media register.
#include "src/media/mediabin.h"
#include "src/media/playlistmedia.h"
#include "src/media/videomedia.h"
#include "support/testsupport.h"
#include "support_media.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace OV2;
using OV2::test::InstalledMediaSync;
using OV2::test::ProbeMedia;

namespace {

TEST(MediaSyncThreads, ReceivedCallsMeetTheMediasOwnWork)
{
    // Declared before the bin, so it is destroyed after it and the media can still drop their
    // names.
    InstalledMediaSync sync;
    MediaBin bin;
    const MediaID video = bin.addVideoMedia("/nowhere/clip.mp4", nullptr, MediaID(5));
    const MediaID playlist = bin.addPlaylistMedia(nullptr, MediaID(6));
    const MediaID first = bin.addTextMediaToPlaylist(playlist, nullptr, -1);
    const MediaID second = bin.addTextMediaToPlaylist(playlist, nullptr, -1);
    // Lives outside the bin, so the test gives it its identifier and calls onIdAssigned itself;
    // that call registers the name ending in 7.
    ProbeMedia timed(3);
    timed.setMediaId(MediaID(7));
    timed.onIdAssigned();
    auto* videoMedia = dynamic_cast<VideoMedia*>(bin.media(video));
    auto* list = dynamic_cast<PlaylistMedia*>(bin.media(playlist));
    ASSERT_NE(videoMedia, nullptr);
    ASSERT_NE(list, nullptr);
    auto* toVideo = sync->find(QStringLiteral("setNextStartPositionForVideo5"));
    auto* toList = sync->find(QStringLiteral("/selectDisplayedMediaInPlaylist6"));
    auto* toTimed = sync->find(QStringLiteral("setNextStartDurationForTimedMedia7"));
    ASSERT_TRUE(toVideo && toList && toTimed);

    std::atomic<int> sent{0};
    std::thread network([&] {
        for (int i = 0; i < 400; ++i) {
            toVideo->handler({std::int64_t(100 + i)});
            toTimed->handler({float(1000 + i)});
            // Odd rounds choose first and even ones second. The last round is i = 399, so first is
            // the selection that must win in the end.
            toList->handler({std::uint32_t((i % 2 ? first : second).value())});
            // Stored after the three handlers, so a count of 400 means that all the calls have
            // been made.
            sent = i + 1;
        }
    });
    // The media's own thread goes on with its work meanwhile.
    while (sent.load() < 400) {
        timed.play();
        timed.pause();
        videoMedia->play();
        videoMedia->pause();
        // -1 means that no position is waiting; a received one lies between 100 and 499.
        EXPECT_GE(videoMedia->pendingStartPositionMs(), -1);
        // Received selections are posted to this thread and take effect only when its events are
        // processed.
        QCoreApplication::processEvents();
    }
    network.join();
    EXPECT_TRUE(OV2::test::spinUntil([&] {
        QCoreApplication::processEvents();
        return list->currentMemberId() == first;
    }));
    // A pause sets the next run back to the full duration, replacing what the network thread sent;
    // a value received after it counts again.
    timed.pause();
    EXPECT_FLOAT_EQ(timed.nextStartMs(), timed.currentDurationMs());
    toTimed->handler({1399.f});
    EXPECT_FLOAT_EQ(timed.nextStartMs(), 1399.f);
}

TEST(MediaSyncThreads, ASessionReplacedWhileMediaRegisterIsEitherOneOrTheOther)
{
    InstalledMediaSync sync;
    // Holds a reference, so the first session stays alive while the other one is installed in its
    // place.
    const std::shared_ptr<MediaSync> first = MediaSync::installed();
    auto other = std::make_shared<OV2::test::RecordingMediaSync>();
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int i = 0; i < 200; ++i)
            MediaSync::install(i % 2 ? std::shared_ptr<MediaSync>(other) : first);
        done = true;
    });
    MediaBin bin;
    int made = 0;
    // Goes on for at least 20 media even if the other thread has finished its 200 installs before
    // this loop gets going.
    while (!done.load() || made < 20) {
        bin.removeMedia(bin.addImageMedia("/nowhere/still.png", nullptr));
        ++made;
    }
    gui.join();
    // A registration stays in its session's list after it is dropped, so the two lists together
    // count each media made once. A media that missed both sessions, or registered with both,
    // would break the sum.
    EXPECT_EQ(sync->registrations.size() + other->registrations.size(), std::size_t(made));
}

} // namespace
