// Media kinds: a kind declared here, outside the kinds' table, is made
// through the one creation call of the media bin and of the GL manager like
// any other (its media, its start step after the identifier, the requested
// identifier, the playlist and the index); each row of the table makes its
// own class; an order of no kind is refused with a message.
#include "src/core/glmanager.h"
#include "src/media/cameramedia.h"
#include "src/media/decklinkmedia.h"
#include "src/media/imagemedia.h"
#include "src/media/mediabin.h"
#include "src/media/mediakind.h"
#include "src/media/ndimedia.h"
#include "src/media/playlistmedia.h"
#include "src/media/spoutsyphonmedia.h"
#include "src/media/textmedia.h"
#include "src/ressource/ressourcemanager.h"

#include "support/glmanagerfixture.h"
#include "support/testsupport.h"
#include "support_media.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace OV2;

namespace {

// The fixture kind's media: what its kind's steps saw.
class FixtureMedia : public test::ProbeMedia
{
public:
    FixtureMedia() : ProbeMedia(7) {}

    int starts = 0;
    std::string startedWith;
    MediaID idAtStart;
    bool inBinAtStart = false;
    // Stays null until makeFixture copies it from the makers, so a non-null value shows that the
    // caller handed its shader-effect manager to the kind.
    GLShaderEffectManager* effects = nullptr;
};

// Whether the media bin holds the media when it starts, asked through the
// bin that makes it.
thread_local MediaBin* startingBin = nullptr;

// Runs before the media has an identifier or a place in the bin, so it records just what the
// makers offer and leaves the order to the start step. The order's parameter is unnamed because
// nothing here depends on it. The new media is returned as a raw pointer for the caller to take
// over.
Media* makeFixture(const MediaOrder&, const MediaMakers& makers)
{
    auto* media = new FixtureMedia();
    media->effects = makers.effects;
    return media;
}

void startFixture(Media& media, const MediaOrder& order)
{
    // The cast holds because fixtureKind pairs this step with makeFixture, which makes nothing but
    // a FixtureMedia. Used in a kind with another make step, it would be undefined behaviour.
    auto& fixture = static_cast<FixtureMedia&>(media);
    // Counted rather than flagged, so a start step run twice is caught as well as one not run.
    ++fixture.starts;
    fixture.startedWith = order.path;
    fixture.idAtStart = media.mediaId();
    // Looks the media up by its own identifier, so the flag turns true only if the identifier was
    // given and the media was entered in the bin before this step. It also stays false when
    // startingBin is null on the thread that runs the step.
    fixture.inBinAtStart = startingBin && startingBin->hasMedia(media.mediaId());
}

// Orders keep the address of this object, not a copy, so it lives at namespace scope and outlasts
// any order made in the tests.
const MediaKind fixtureKind{&makeFixture, &startFixture};

// Fills in the kind, path and requested identifier; toPlaylist, playlist and index keep their
// defaults, and callers that want a playlist set them afterwards.
MediaOrder fixtureOrder(const std::string& path, MediaID requested)
{
    MediaOrder order;
    order.kind = &fixtureKind;
    order.path = path;
    order.requested = requested;
    return order;
}

TEST(MediaKind, AKindOfItsOwnIsMadeThroughTheBinsOneCall)
{
    test::MessageCapture log;
    MediaBin bin;
    // Set on the test's own thread, since createMedia is called on it and runs the start step
    // there.
    startingBin = &bin;
    Ressource* texture = nullptr;
    const MediaID list = bin.addPlaylistMedia(nullptr, MediaID(50));
    const MediaID first = bin.addTextMediaToPlaylist(list, nullptr, -1);
    const MediaID second = bin.addTextMediaToPlaylist(list, nullptr, -1);
    const MediaID text = bin.addTextMedia(nullptr, MediaID(60));

    struct Case
    {
        const char* name;
        MediaID requested;
        bool toPlaylist;
        MediaID playlist;
        int index;
        // The identifier it gets (null: a new one), and its place among the
        // playlist's members afterwards (-1: in none).
        MediaID expected;
        int place;
    };
    // The rows share one bin and depend on their order. The second asks for 20 again, which the
    // first has just taken. The playlist starts as first, second; 21 goes to the end at place 2,
    // 22 goes in front, giving 22, first, second, 21, and 23 at index 2 then lands between first
    // and second.
    const std::vector<Case> cases = {
        {"in the bin, requested free", MediaID(20), false, MediaID(), -1, MediaID(20), -1},
        {"in the bin, requested taken", MediaID(20), false, MediaID(), -1, MediaID(), -1},
        {"at the playlist's end", MediaID(21), true, list, -1, MediaID(21), 2},
        {"at the playlist's start", MediaID(22), true, list, 0, MediaID(22), 0},
        {"between members", MediaID(23), true, list, 2, MediaID(23), 2},
        // Made all the same, outside any playlist.
        {"to a media that is no playlist", MediaID(24), true, text, -1, MediaID(24), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log gathers messages over all the rows, so the count before the call is kept and
        // just the difference is checked.
        const int taken = log.count(QStringLiteral("Could not emplace media with specified ID !"));
        MediaOrder order = fixtureOrder(std::string("/clips/") + c.name, c.requested);
        order.toPlaylist = c.toPlaylist;
        order.playlist = c.playlist;
        order.index = c.index;
        // Cleared for each row, so that a pointer left by the row before cannot pass for this
        // one's result.
        texture = nullptr;
        const MediaID id = bin.createMedia(order, &texture);
        ASSERT_FALSE(id.isNull());
        if (c.expected.isNull())
            EXPECT_NE(id, c.requested);
        else
            EXPECT_EQ(id, c.expected);
        // A taken identifier costs exactly one message and the media is still made under a new
        // one; a free identifier costs none.
        EXPECT_EQ(log.count(QStringLiteral("Could not emplace media with specified ID !")),
                  taken + (c.expected.isNull() ? 1 : 0));
        auto* media = dynamic_cast<FixtureMedia*>(bin.media(id));
        ASSERT_NE(media, nullptr);
        // The media is converted to its Ressource base before comparing, because the out parameter
        // has that type.
        EXPECT_EQ(texture, static_cast<Ressource*>(media));
        // Started once, in the bin under its identifier, with the order's path.
        EXPECT_EQ(media->starts, 1);
        EXPECT_EQ(media->idAtStart, id);
        EXPECT_TRUE(media->inBinAtStart);
        EXPECT_EQ(media->startedWith, order.path);
        // Read again after each creation: the list is a copy, and the earlier one lacks the new
        // member.
        const std::vector<MediaID> members = static_cast<PlaylistMedia*>(bin.media(list))->memberIds();
        const auto at = std::find(members.begin(), members.end(), id);
        // Turns the iterator into a place, with -1 for a media that is not a member, to match the
        // place column.
        EXPECT_EQ(at == members.end() ? -1 : int(at - members.begin()), c.place);
        EXPECT_EQ(media->isInPlaylist(), c.place >= 0);
    }
    // The places above were true when each row ran; later insertions shift them, so the final
    // order is checked as a whole. 21 entered at place 2 and ends at place 4.
    EXPECT_EQ(static_cast<PlaylistMedia*>(bin.media(list))->memberIds(),
              (std::vector<MediaID>{MediaID(22), first, MediaID(23), second, MediaID(21)}));
    // The bin is a local of this test, so the pointer must not outlive it.
    startingBin = nullptr;
}

TEST(MediaKind, EveryRowMakesItsOwnClass)
{
    MediaBin bin;
    struct Row
    {
        const char* name;
        const MediaKind* kind;
        std::string path;
        // Tests the dynamic type, since the bin hands out plain Media pointers whatever the kind.
        std::function<bool(Media*)> isItsClass;
    };
    const std::vector<Row> rows = {
        {"camera", &mediakind::Camera, "", [](Media* m) { return dynamic_cast<CameraMedia*>(m) != nullptr; }},
        {"DeckLink", &mediakind::DeckLink, "", [](Media* m) { return dynamic_cast<DeckLinkMedia*>(m) != nullptr; }},
        {"image", &mediakind::Image, "/no/a.png", [](Media* m) { return dynamic_cast<ImageMedia*>(m) != nullptr; }},
        {"NDI", &mediakind::NDI, "", [](Media* m) { return dynamic_cast<NDIMedia*>(m) != nullptr; }},
        {"playlist", &mediakind::Playlist, "", [](Media* m) { return dynamic_cast<PlaylistMedia*>(m) != nullptr; }},
        {"Spout", &mediakind::SpoutSyphon, "",
         [](Media* m) { return dynamic_cast<SpoutSyphonMedia*>(m) != nullptr; }},
        {"text", &mediakind::Text, "", [](Media* m) {
             auto* text = dynamic_cast<TextMedia*>(m);
             // Checks the starting text as well as the class; the null test comes first so that a
             // media of another class gives false instead of a crash.
             return text && text->text() == QStringLiteral("Hello\nOrvane !");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MediaOrder order;
        order.kind = row.kind;
        order.path = row.path;
        // Passes null for the texture, which a caller that does not want it may do. No identifier
        // is requested, so the bin picks one.
        const MediaID id = bin.createMedia(order, nullptr);
        ASSERT_TRUE(bin.hasMedia(id));
        EXPECT_TRUE(row.isItsClass(bin.media(id)));
    }
}

TEST(MediaKind, AnOrderOfNoKindIsRefusedWithAMessage)
{
    test::MessageCapture log;
    MediaBin bin;
    MediaOrder order;
    // A usable identifier is requested, so the refusal can come only from the kind that was left
    // unset.
    order.requested = MediaID(3);
    EXPECT_TRUE(bin.createMedia(order, nullptr).isNull());
    // The refusal must come before anything is entered in the bin.
    EXPECT_EQ(bin.mediaCount(), 0u);
    EXPECT_TRUE(log.contains(QStringLiteral("A media order names no kind of media")));
}

// The GL manager's one command with the same kind: the media is made on the
// render thread, its texture registered, the project marked modified.
class MediaKindInManager : public test::GLManagerTest
{
protected:
    MediaKindInManager() : GLManagerTest(Options::withRenderer()) {}
};

TEST_P(MediaKindInManager, AKindOfItsOwnIsMadeThroughTheManagersOneCommand)
{
    // startingBin is thread_local and the start step runs on the render thread, so it has to be
    // set there. Set on the test's thread, it would leave the render thread's copy null and
    // inBinAtStart false.
    onRender([&] { startingBin = manager->mediaBin(); });
    MediaID list;
    {
        test::Reply<OpaqueMediaID> made;
        manager->addPlaylistMedia(made.fn());
        ASSERT_TRUE(made.wait());
        // The reply packs two identifiers in 64 bits: the media's in the upper 32, the texture's
        // in the lower 32. For media 70 and texture 5 the value is 70 * 2^32 + 5; shifting right
        // by 32 gives 70, and the mask used further down gives 5.
        list = MediaID(quint32(made.value >> 32));
    }
    // Taken after the playlist is made, so marks from that command are not counted.
    const int marks = modified.load();
    MediaOrder order = fixtureOrder("/clips/own.kind", MediaID(70));
    order.toPlaylist = true;
    order.playlist = list;
    test::Reply<OpaqueMediaID> made;
    manager->createMedia(made.fn(), order);
    // Checked before waiting for the reply: the project is marked by the time the command returns,
    // not when the render thread gets to it.
    EXPECT_EQ(modified.load(), marks + 1);
    ASSERT_TRUE(made.wait());
    EXPECT_EQ(made.thread.load(), render);
    const MediaID id(quint32(made.value >> 32));
    const RessourceID texture(quint32(made.value & 0xffffffffu));
    EXPECT_EQ(id, MediaID(70));
    ASSERT_FALSE(texture.isNull());
    // The bin and its media are looked at on the thread that works on them. An ASSERT in here
    // leaves just the lambda, not the test.
    onRender([&] {
        auto* media = dynamic_cast<FixtureMedia*>(manager->mediaBin()->media(id));
        ASSERT_NE(media, nullptr);
        EXPECT_EQ(media->starts, 1);
        EXPECT_TRUE(media->inBinAtStart);
        EXPECT_EQ(media->startedWith, "/clips/own.kind");
        EXPECT_NE(media->effects, nullptr);
        EXPECT_EQ(static_cast<PlaylistMedia*>(manager->mediaBin()->media(list))->memberIds(),
                  std::vector<MediaID>{id});
        EXPECT_EQ(manager->ressourceManager()->ressource(texture), static_cast<Ressource*>(media));
        // Has to run on the render thread too, as it clears that thread's copy of the pointer.
        startingBin = nullptr;
    });
}

INSTANTIATE_TEST_SUITE_P(Threads, MediaKindInManager, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "RenderThread";
                         });

} // namespace
