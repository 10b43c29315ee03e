// Playlist order and advance with timed members on the manual media clock:
// selection and its wrap-around, reordering, follow-next at each member's
// end, the playlist's own end, removal of the current member, peer
// selections, and the texture the playlist shows.
#include "src/media/mediatimer.h"
#include "src/media/playlistmedia.h"
#include "support/testsupport.h"
#include "support_media.h"

#include <QSignalSpy>

using namespace OV2;
using OV2::test::ProbeMedia;
using OV2::test::TextureProbe;

namespace {

class PlaylistTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MediaTimer::setManualClock(true);
        playlist.setMediaId(MediaID(1));
        playlist.onIdAssigned();
        ProbeMedia* members[] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            members[i]->setMediaId(MediaID(quint32(i + 2)));
            members[i]->onIdAssigned();
            members[i]->setDurationMs(1000);
            playlist.addMember(members[i]);
        }
        playlist.addClient(&probe.client);
    }
    void TearDown() override
    {
        playlist.removeClient(&probe.client);
        for (MediaID id : playlist.memberIds())
            playlist.removeMember(id);
        MediaTimer::setManualClock(false);
    }
    static void advance(int ms) { MediaTimer::advanceManualClock(ms); }
    static std::vector<quint32> raw(const std::vector<MediaID>& ids)
    {
        std::vector<quint32> out;
        for (MediaID id : ids)
            out.push_back(id.value());
        return out;
    }

    PlaylistMedia playlist;
    ProbeMedia a{11};
    ProbeMedia b{12};
    ProbeMedia c{13};
    TextureProbe probe;
};

TEST_F(PlaylistTest, SelectionWrapsAndMembersReorder)
{
    // The first member loaded is current; members follow each other.
    EXPECT_EQ(playlist.currentMemberId(), MediaID(2));
    EXPECT_EQ(a.loopMode(), MediaLoopMode::FollowNext);
    playlist.startDisplay();
    EXPECT_TRUE(a.isDisplaying());
    EXPECT_EQ(probe.last(), 11);

    struct Step { void (PlaylistMedia::*op)(); quint32 current; long long texture; };
    const Step steps[] = {
        {&PlaylistMedia::selectNext, 3, 12},
        {&PlaylistMedia::selectNext, 4, 13},
        {&PlaylistMedia::selectNext, 2, 11},     // past the last: the first
        {&PlaylistMedia::selectPrevious, 4, 13}, // before the first: the last
        {&PlaylistMedia::selectFirst, 2, 11},
    };
    for (const Step& s : steps) {
        (playlist.*s.op)();
        EXPECT_EQ(playlist.currentMemberId().value(), s.current);
        EXPECT_EQ(probe.last(), s.texture);
    }
    // Only the current member is displayed.
    EXPECT_TRUE(a.isDisplaying());
    EXPECT_FALSE(b.isDisplaying());
    EXPECT_FALSE(c.isDisplaying());

    playlist.moveMember(MediaID(2), -1); // negative: last
    EXPECT_EQ(raw(playlist.memberIds()), (std::vector<quint32>{3, 4, 2}));
    playlist.moveMember(MediaID(4), 0);
    EXPECT_EQ(raw(playlist.memberIds()), (std::vector<quint32>{4, 3, 2}));
    playlist.moveMember(MediaID(4), 99); // beyond the end: last
    EXPECT_EQ(raw(playlist.memberIds()), (std::vector<quint32>{3, 2, 4}));
    playlist.selectNext(); // order follows the new list: after 2 comes 4
    EXPECT_EQ(playlist.currentMemberId(), MediaID(4));
}

TEST_F(PlaylistTest, MembersFollowEachOtherAndTheLastEndIsThePlaylistsEnd)
{
    QSignalSpy ends(&playlist, &Media::mediaReachedEnd);
    EXPECT_EQ(playlist.durationMs(), 3000);
    playlist.startDisplay();
    advance(999);
    EXPECT_EQ(playlist.currentMemberId(), MediaID(2));
    advance(1);
    EXPECT_EQ(playlist.currentMemberId(), MediaID(3));
    EXPECT_EQ(probe.last(), 12);
    advance(600); // b's progress has ticked once, at 499 ms
    EXPECT_EQ(playlist.positionMs(), 1000 + 499);
    EXPECT_EQ(playlist.currentMemberPositionMs(), 499);
    advance(400);
    EXPECT_EQ(playlist.currentMemberId(), MediaID(4));
    EXPECT_EQ(ends.count(), 0);
    advance(1000);
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(playlist.currentMemberId(), MediaID(2));
    EXPECT_TRUE(a.isDisplaying());
}

TEST_F(PlaylistTest, APausedMemberStartsAgainFromItsBeginning)
{
    playlist.startDisplay();
    advance(500);
    playlist.endDisplay();
    EXPECT_FALSE(a.isDisplaying());
    EXPECT_EQ(probe.last(), 0); // a paused playlist shows nothing
    EXPECT_FLOAT_EQ(a.nextStartMs(), 1000.f);
    playlist.startDisplay();
    advance(999);
    EXPECT_EQ(playlist.currentMemberId(), MediaID(2));
    advance(1);
    EXPECT_EQ(playlist.currentMemberId(), MediaID(3));
}

TEST_F(PlaylistTest, RemovingTheCurrentMemberShowsTheNextThenNothing)
{
    playlist.startDisplay();
    playlist.selectMedia(MediaID(4)); // the last: removal wraps to the first
    playlist.removeMember(MediaID(4));
    EXPECT_FALSE(c.isInPlaylist());
    EXPECT_EQ(playlist.currentMemberId(), MediaID(2));
    EXPECT_EQ(probe.last(), 11);
    playlist.removeMember(MediaID(3)); // not current: nothing changes on show
    EXPECT_EQ(playlist.currentMemberId(), MediaID(2));
    playlist.removeMember(MediaID(2));
    EXPECT_TRUE(playlist.currentMemberId().isNull());
    EXPECT_EQ(probe.last(), 0);
    EXPECT_EQ(playlist.memberCount(), 0u);
    // Nothing left to select.
    playlist.selectNext();
    EXPECT_TRUE(playlist.currentMemberId().isNull());
}

TEST_F(PlaylistTest, AMemberLoadedLaterBecomesCurrentOnceLoaded)
{
    PlaylistMedia empty;
    empty.setMediaId(MediaID(20));
    empty.onIdAssigned();
    ProbeMedia late(21, false);
    late.setMediaId(MediaID(21));
    late.onIdAssigned();
    empty.addMember(&late);
    EXPECT_TRUE(empty.currentMemberId().isNull());
    late.setLoaded(MediaID(21));
    // The news comes queued, on the playlist's thread.
    EXPECT_TRUE(empty.currentMemberId().isNull());
    EXPECT_TRUE(OV2::test::spinUntil([&] { return !empty.currentMemberId().isNull(); }));
    EXPECT_EQ(empty.currentMemberId(), MediaID(21));
    empty.removeMember(MediaID(21));
}

TEST_F(PlaylistTest, PeerSelectionsNeedAnUnsignedMemberId)
{
    const std::vector<MediaSync::Args> ignored = {
        {}, {std::int32_t(3)}, {netsync::ULong{3}}, {std::uint64_t(3)}, {std::uint32_t(77)}};
    for (const auto& arguments : ignored) {
        playlist.applySelection(arguments);
        EXPECT_EQ(playlist.currentMemberId(), MediaID(2));
    }
    playlist.applySelection({std::uint32_t(3)});
    EXPECT_EQ(playlist.currentMemberId(), MediaID(3));
}

TEST_F(PlaylistTest, AnEndedMemberDoesNotTakeOverTheShownTexture)
{
    // b, not on show, reports a texture change: the playlist keeps a's.
    playlist.startDisplay();
    b.setPlaylistTexture(99);
    EXPECT_EQ(playlist.textureId(), 11u);
    EXPECT_EQ(probe.last(), 11);
    // Members outside the framebuffer share keep the playlist at 2 x 2 once
    // its size is worked out again.
    playlist.removeMember(MediaID(4));
    EXPECT_EQ(playlist.size(), QSize(2, 2));
}

} // namespace
