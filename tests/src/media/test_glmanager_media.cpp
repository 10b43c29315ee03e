// The GL manager's media commands with a real render thread (and the same
// tests single-threaded): creation under requested and reserved identifiers
// with the texture registered as a ressource, playlists, removal of a
// playlist with its members, durations, loop modes, text, previews made into
// pixmaps on the GUI thread, deferred display, export mode, commands for
// media that are gone or of another kind, every setting through the one
// door, and every playback and playlist command, the table's and one of the
// test's own, through the commands' door.

#include "src/core/base/beats.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/mediacommands.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/media/media.h"
#include "src/media/mediabin.h"
#include "src/media/playlistmedia.h"
#include "src/media/textmedia.h"
#include "src/media/timedmedia.h"
#include "src/media/videomedia.h"
#include "src/ressource/ressourcemanager.h"

#include "support/testsupport.h"
#include "support/glmanagerfixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace OV2;
using test::Reply;

namespace {

// The upper 32 bits hold the media's identifier and the lower 32 its texture's: 0x000001F400000007
// is media 500 with texture 7.
MediaID mediaOf(OpaqueMediaID opaque)
{
    return MediaID(quint32(opaque >> 32));
}

RessourceID textureOf(OpaqueMediaID opaque)
{
    return RessourceID(quint32(opaque & 0xffffffffu));
}

// Runs each test in both thread modes. The helpers create media through the manager's callbacks
// and read their state through onRender, so a test compares copied values and does not touch a
// media from its own thread.
class GLManagerMedia : public test::GLManagerTest
{
protected:
    GLManagerMedia() : GLManagerTest(Options::withRenderer()) {}

    void SetUp() override
    {
        // What the sequencer hands in; beat durations need a tempo.
        Beats::setTempoProvider([] { return 120; });
        // The provider is set before the manager exists and cleared after it is gone, so a tempo
        // is available during the manager's whole life.
        GLManagerTest::SetUp();
    }
    void TearDown() override
    {
        GLManagerTest::TearDown();
        Beats::setTempoProvider({});
    }

    using Create = std::function<void(GLManager::MediaCallback)>;
    // Turns an asynchronous creation into a blocking one: make hands the reply's callback to the
    // manager, and the wait ends when it has been called. It also checks that the callback ran on
    // the thread the fixture calls render. These are expectations, not assertions, so after a
    // timeout the test goes on with whatever value the reply holds.
    OpaqueMediaID create(const Create& make)
    {
        Reply<OpaqueMediaID> reply;
        make(reply.fn());
        EXPECT_TRUE(reply.wait());
        EXPECT_EQ(reply.thread.load(), render);
        return reply.value;
    }
    // The default null identifier asks for none in particular and leaves the choice to the
    // manager.
    OpaqueMediaID text(MediaID requested = MediaID())
    {
        return create([&](GLManager::MediaCallback cb) { manager->addTextMedia(std::move(cb), requested); });
    }
    // The file does not exist, so the media is created but does not finish loading by itself; the
    // display test depends on that.
    OpaqueMediaID video(MediaID requested = MediaID())
    {
        return create(
            [&](GLManager::MediaCallback cb) { manager->addVideoMedia(std::move(cb), "/no/such/clip.mp4", requested); });
    }
    MediaBin& bin() { return *manager->mediaBin(); }
    // The cast is unchecked, so the identifier must name an existing playlist. The lambda writes
    // to a local, which is why onRender has to finish before the return.
    std::vector<MediaID> members(MediaID playlist)
    {
        std::vector<MediaID> ids;
        onRender([&] { ids = static_cast<PlaylistMedia*>(bin().media(playlist))->memberIds(); });
        return ids;
    }
    // Answers a null identifier while the playlist has no current member, as happens before a
    // member has loaded. The same precondition as for members holds.
    MediaID current(MediaID playlist)
    {
        MediaID id;
        onRender([&] { id = static_cast<PlaylistMedia*>(bin().media(playlist))->currentMemberId(); });
        return id;
    }    // What a text media holds, read on the render thread.
    struct TextState
    {
        QString text;
        QString family;
        int size = 0;
        int alignment = 0;
        float durationMs = 0.0f;
        QSize resolution;
    };
    // Copies everything in one visit to the render thread, so the values belong together. The
    // identifier must name an existing text media, as the cast is unchecked.
    TextState textState(MediaID id)
    {
        TextState state;
        onRender([&] {
            auto* t = static_cast<TextMedia*>(bin().media(id));
            state.text = t->text();
            state.family = t->font().family();
            state.size = t->font().pointSize();
            state.alignment = t->alignment();
            state.durationMs = t->storedDurationMs();
            state.resolution = t->size();
        });
        return state;
    }
};

} // namespace

TEST_P(GLManagerMedia, EveryKindIsCreatedUnderAFreeRequestedIdWithItsTextureRegistered)
{
    struct Kind
    {
        const char* name;
        // One signature for all kinds: the file-based ones get their missing path inside the
        // lambda, so the loop below can treat every row alike.
        std::function<void(GLManager&, GLManager::MediaCallback, MediaID)> add;
    };
    // Kinds this build cannot play are created all the same and answer.
    const std::vector<Kind> kinds = {
        {"camera", [](GLManager& m, GLManager::MediaCallback cb, MediaID id) { m.addCameraMedia(cb, id); }},
        {"DeckLink", [](GLManager& m, GLManager::MediaCallback cb, MediaID id) { m.addDeckLinkMedia(cb, id); }},
        {"GIF", [](GLManager& m, GLManager::MediaCallback cb, MediaID id) { m.addGifMedia(cb, "/no/a.gif", id); }},
        {"image",
         [](GLManager& m, GLManager::MediaCallback cb, MediaID id) { m.addImageMedia(cb, "/no/a.png", id); }},
        {"NDI", [](GLManager& m, GLManager::MediaCallback cb, MediaID id) { m.addNDIMedia(cb, id); }},
        {"playlist", [](GLManager& m, GLManager::MediaCallback cb, MediaID id) { m.addPlaylistMedia(cb, id); }},
        {"Spout", [](GLManager& m, GLManager::MediaCallback cb, MediaID id) { m.addSpoutSyphonMedia(cb, id); }},
        {"text", [](GLManager& m, GLManager::MediaCallback cb, MediaID id) { m.addTextMedia(cb, id); }},
        {"video",
         [](GLManager& m, GLManager::MediaCallback cb, MediaID id) { m.addVideoMedia(cb, "/no/a.mp4", id); }},
    };
    // The nine kinds ask for 500 to 508 in turn. The substitute identifiers given to the repeated
    // requests have to stay out of that range, or a later kind would find its own taken.
    quint32 requested = 500;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const int marks = modified.load();
        const OpaqueMediaID made =
            create([&](GLManager::MediaCallback cb) { kind.add(*manager, std::move(cb), MediaID(requested)); });
        EXPECT_EQ(mediaOf(made), MediaID(requested));
        // A creation marks the project exactly once, and the mark is already counted when the
        // creation's callback has been waited for.
        EXPECT_EQ(modified.load(), marks + 1);
        ASSERT_TRUE(manager->hasMedia(mediaOf(made)));
        const RessourceID texture = textureOf(made);
        ASSERT_FALSE(texture.isNull());
        ASSERT_TRUE(manager->hasRessource(texture));
        // Two lookups need two guards, since both objects must stay alive until the pointers have
        // been compared.
        ThreadAwareLocker ressourceGuard, mediaGuard;
        Ressource* found = manager->ressource(texture, ressourceGuard);
        // The media is itself the registered ressource, so both lookups lead to one object. The
        // cast to the base makes the two pointers comparable.
        EXPECT_EQ(found, static_cast<Ressource*>(manager->media(mediaOf(made), mediaGuard)));

        // Taken: another identifier, and a debug line says so.
        test::MessageCapture capture;
        // The same request again, with the first media still alive, must succeed under another
        // identifier and another texture, not fail or replace the first.
        const OpaqueMediaID again =
            create([&](GLManager::MediaCallback cb) { kind.add(*manager, std::move(cb), MediaID(requested)); });
        EXPECT_NE(mediaOf(again), MediaID(requested));
        EXPECT_FALSE(mediaOf(again).isNull());
        EXPECT_NE(textureOf(again), texture);
        EXPECT_EQ(capture.count(QStringLiteral("Could not emplace media with specified ID !")), 1);
        // The next kind needs an identifier nobody has used, as the media of this round are not
        // removed.
        ++requested;
    }
    EXPECT_FALSE(manager->hasMedia(MediaID(4000)));
}

TEST_P(GLManagerMedia, AReservedIdIsNeverHandedOutUntilTheReservationsAreCleared)
{
    const MediaID used = mediaOf(text());
    MediaID next;
    // Asks which identifier would be handed out next, so that the reservation below blocks the
    // very one the following creations would otherwise receive.
    onRender([&] { next = bin().nextFreeMediaId(); });

    struct Case
    {
        MediaID id;
        bool reserved;
    };
    // The order matters: an identifier in use and a null one are refused, the free one is
    // reserved, and the same one is then refused because the reservation just made still stands.
    for (const Case& c : {Case{used, false}, Case{MediaID(), false}, Case{next, true}, Case{next, false}}) {
        Reply<bool> reply;
        // Preset to the opposite of the expected answer, so a callback that delivers no value
        // cannot pass.
        reply.value = !c.reserved;
        manager->reserveMediaId(c.id, reply.fn());
        ASSERT_TRUE(reply.wait());
        EXPECT_EQ(reply.value, c.reserved) << c.id.value();
        EXPECT_EQ(reply.thread.load(), render);
    }
    // The first creation alone would take the reserved identifier if reservations were ignored;
    // the further ones check that it is not handed out later either.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(mediaOf(text()), next);

    manager->clearReservedMediaIds();
    Reply<bool> again;
    manager->reserveMediaId(next, again.fn());
    ASSERT_TRUE(again.wait());
    EXPECT_TRUE(again.value) << "the cleared reservation can be made again";
    manager->clearReservedMediaIds();
    // Asked for by name, the identifier is free.
    EXPECT_EQ(mediaOf(text(next)), next);
}

// Builds a playlist of five members, checks their order after each edit, then steps through it.
// The edits are posted without a completion; the reads through members and current run after them
// on the render thread, and that order is what makes each comparison valid.
TEST_P(GLManagerMedia, PlaylistsInsertAppendAndStepAroundBothEnds)
{
    const MediaID list = mediaOf(create([&](GLManager::MediaCallback cb) { manager->addPlaylistMedia(cb); }));
    const MediaID a =
        mediaOf(create([&](GLManager::MediaCallback cb) { manager->addTextMediaToPlaylist(cb, list, -1); }));
    const MediaID b =
        mediaOf(create([&](GLManager::MediaCallback cb) { manager->addTextMediaToPlaylist(cb, list, -1); }));
    // Position 0 inserts before the members already there, so the list becomes first, a, b,
    // although first was made last.
    const MediaID first =
        mediaOf(create([&](GLManager::MediaCallback cb) { manager->addTextMediaToPlaylist(cb, list, 0); }));
    EXPECT_EQ(members(list), (std::vector<MediaID>{first, a, b}));
    const MediaID last = mediaOf(
        create([&](GLManager::MediaCallback cb) { manager->addVideoMediaToPlaylist(cb, list, "/no/a.mp4", -1); }));
    EXPECT_EQ(members(list), (std::vector<MediaID>{first, a, b, last}));

    // A media made outside joins by command; -1 appends.
    const MediaID outside = mediaOf(text());
    // Taken after all the creations, so that only the join and the move below count towards the
    // two expected marks.
    const int marks = modified.load();
    manager->addMediaToPlaylist(list, outside, -1);
    EXPECT_EQ(members(list), (std::vector<MediaID>{first, a, b, last, outside}));
    // Moves the member from index 4 to index 1; those between shift back by one and keep their
    // order.
    manager->movePlaylistMember(list, outside, 1);
    EXPECT_EQ(members(list), (std::vector<MediaID>{first, outside, a, b, last}));
    EXPECT_EQ(modified.load(), marks + 2);

    // Stepping: the text members load at once; wait until the playlist has
    // heard of it.
    ASSERT_TRUE(test::spinUntil([&] { return !current(list).isNull(); }));
    // Puts the current member at a known place, as loading may already have chosen another one.
    manager->playPlaylistMember(list, b);
    EXPECT_EQ(current(list), b);
    // From b at index 3, the first step lands on last at index 4, even though its file does not
    // exist, and the second wraps round to index 0.
    manager->playNextPlaylistMember(list);
    manager->playNextPlaylistMember(list);
    EXPECT_EQ(current(list), first) << "after the last member comes the first";
    manager->playPreviousPlaylistMember(list);
    EXPECT_EQ(current(list), last) << "before the first member comes the last";
    manager->rewindPlaylist(list);
    EXPECT_EQ(current(list), first);
    EXPECT_EQ(modified.load(), marks + 2) << "stepping changes no saved state";

    // Playlist commands on a media that is no playlist do nothing.
    manager->playNextPlaylistMember(outside);
    manager->addMediaToPlaylist(outside, a, 0);
    EXPECT_EQ(members(list), (std::vector<MediaID>{first, outside, a, b, last}));
}

// Compares the counts in the bin and the effect manager before and after one removal, then looks
// up each identifier. The counts show that nothing extra went, the lookups that the right ones
// did.
TEST_P(GLManagerMedia, RemovingAPlaylistRemovesItsMembersAndTheirTextures)
{
    const OpaqueMediaID list = create([&](GLManager::MediaCallback cb) { manager->addPlaylistMedia(cb); });
    const MediaID listId = mediaOf(list);
    const OpaqueMediaID one =
        create([&](GLManager::MediaCallback cb) { manager->addTextMediaToPlaylist(cb, listId, -1); });
    const OpaqueMediaID two = create(
        [&](GLManager::MediaCallback cb) { manager->addImageMediaToPlaylist(cb, listId, "/no/a.png", -1); });
    // A shader's deletion releases its effect in the shader-effect manager,
    // whose lock ranks before the GL manager's.
    const OpaqueMediaID three = create(
        [&](GLManager::MediaCallback cb) { manager->addShaderMediaToPlaylist(cb, listId, "/no/a.frag", -1); });
    // Belongs to no playlist and so has to survive; without it, a removal that emptied the whole
    // bin would be harder to tell apart.
    const OpaqueMediaID kept = text();
    std::size_t before = 0;
    std::size_t effectsBefore = 0;
    onRender([&] {
        before = bin().mediaCount();
        effectsBefore = manager->shaderEffectManager()->count();
    });

    const int marks = modified.load();
    manager->removeMedia(listId);
    std::size_t after = 0;
    std::size_t effectsAfter = 0;
    // Queued behind the removal, so the counts are read once it has run.
    onRender([&] {
        after = bin().mediaCount();
        effectsAfter = manager->shaderEffectManager()->count();
    });
    // Four media go: the playlist and its text, image and shader members. Only the shader holds an
    // effect, hence the single one below.
    EXPECT_EQ(before - after, 4u);
    EXPECT_EQ(effectsBefore - effectsAfter, 1u);
    // One command gives one mark, however many members go with the playlist.
    EXPECT_EQ(modified.load(), marks + 1);
    for (OpaqueMediaID gone : {list, one, two, three}) {
        EXPECT_FALSE(manager->hasMedia(mediaOf(gone)));
        EXPECT_FALSE(manager->hasRessource(textureOf(gone)));
    }
    EXPECT_TRUE(manager->hasMedia(mediaOf(kept)));
    EXPECT_TRUE(manager->hasRessource(textureOf(kept)));

    // One member at a time.
    const MediaID second = mediaOf(create([&](GLManager::MediaCallback cb) { manager->addPlaylistMedia(cb); }));
    const OpaqueMediaID member = create(
        [&](GLManager::MediaCallback cb) { manager->addShaderMediaToPlaylist(cb, second, "/no/b.frag", -1); });
    // The member comes first and the playlist second, the reverse of addMediaToPlaylist. Both are
    // MediaID, so the compiler would not notice a swap.
    manager->removeMediaFromPlaylist(mediaOf(member), second);
    manager->waitForPendingTasks();
    EXPECT_FALSE(manager->hasMedia(mediaOf(member)));
    EXPECT_FALSE(manager->hasRessource(textureOf(member)));
    EXPECT_TRUE(members(second).empty());

    // Removing what is not there again harms nothing.
    manager->removeMedia(listId);
    // This media is not a member of that playlist, so the command must leave it in the bin.
    manager->removeMediaFromPlaylist(mediaOf(kept), second);
    manager->waitForPendingTasks();
    EXPECT_TRUE(manager->hasMedia(mediaOf(kept)));
}

TEST_P(GLManagerMedia, DurationsLoopModesAndTextReachOnlyTheirKind)
{
    const MediaID shown = mediaOf(text());
    const MediaID clip = mediaOf(video());
    // Usable for the text media only: the cast is unchecked and the video is not a timed media.
    auto timed = [&](MediaID id) {
        float ms = 0.0f;
        onRender([&] { ms = static_cast<TimedMedia*>(bin().media(id))->storedDurationMs(); });
        return ms;
    };
    int marks = modified.load();
    // A duration of 250 ms is stored as 1000, while 2500 below is kept as it is: short values are
    // raised to a lower limit.
    manager->setMediaDuration(shown, 250);
    EXPECT_FLOAT_EQ(timed(shown), 1000.0f);
    manager->setMediaDuration(shown, 2500);
    EXPECT_FLOAT_EQ(timed(shown), 2500.0f);
    manager->setMediaDuration(clip, 2500); // no timed media: nothing
    manager->setMediaUsesBeatDuration(shown, true);
    manager->setMediaBeatDuration(shown, Beats{8, 1});
    bool usesBeats = false;
    onRender([&] { usesBeats = static_cast<TimedMedia*>(bin().media(shown))->usesBeats(); });
    EXPECT_TRUE(usesBeats);
    // Three durations, the beat switch and the beat length make five marks; the duration sent to
    // the video counts although it changed nothing there.
    EXPECT_EQ(modified.load(), marks + 5);

    struct LoopCase
    {
        MediaLoopMode asked;
        bool changed;
        MediaLoopMode now;
    };
    // Each case starts from the mode the previous one left, so the order matters: the repeated
    // StopAtEnd reports no change, and the refused FollowNext reports the mode still in force.
    for (const LoopCase& c : {LoopCase{MediaLoopMode::StopAtEnd, true, MediaLoopMode::StopAtEnd},
                              LoopCase{MediaLoopMode::StopAtEnd, false, MediaLoopMode::StopAtEnd},
                              // Only playlist members can follow the next one.
                              LoopCase{MediaLoopMode::FollowNext, false, MediaLoopMode::StopAtEnd},
                              LoopCase{MediaLoopMode::Loop, true, MediaLoopMode::Loop}}) {
        std::atomic<int> calls{0};
        // Both start with values that the case does not expect, so a callback that never ran would
        // fail the checks.
        bool changed = !c.changed;
        MediaLoopMode now = MediaLoopMode::PauseAtEnd;
        manager->setMediaLoopMode(shown, c.asked, [&](bool ch, MediaLoopMode mode) {
            changed = ch;
            now = mode;
            ++calls;
        });
        // The callback writes to locals of this iteration and must have run before they go out of
        // scope.
        manager->waitForPendingTasks();
        EXPECT_EQ(calls.load(), 1);
        EXPECT_EQ(changed, c.changed) << int(c.asked);
        EXPECT_EQ(now, c.now) << int(c.asked);
    }

    marks = modified.load();
    manager->setText(clip, QStringLiteral("not for a video"));
    manager->setText(shown, QStringLiteral("Line"));
    manager->setTextFontFamily(shown, QStringLiteral("DejaVu Sans"));
    manager->setTextFontSize(shown, 31);
    manager->setTextHorizontalAlignment(shown, Qt::AlignLeft);
    EXPECT_EQ(modified.load(), marks + 5) << "a refused change still marks the project";
    const TextState state = textState(shown);
    EXPECT_EQ(state.text, QStringLiteral("Line"));
    EXPECT_EQ(state.family, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(state.size, 31);
    // The alignment may also carry vertical bits, so only the horizontal part is compared.
    EXPECT_EQ(state.alignment & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
}

TEST_P(GLManagerMedia, PreviewsBecomePixmapsOnTheGuiThread)
{
    QThread* gui = QCoreApplication::instance()->thread();
    struct Seen
    {
        // The callbacks write size and thread first and raise calls last, so whoever sees a count
        // of one can read the other fields.
        std::atomic<int> calls{0};
        std::atomic<QThread*> thread{nullptr};
        QSize size;
    };
    Seen absent, shown;
    // No such media exists, yet the request is answered, with a pixmap of 100 by 100.
    manager->requestMediaPreview(MediaID(3999), [&](QPixmap&& pixmap) {
        absent.size = pixmap.size();
        absent.thread = QThread::currentThread();
        ++absent.calls;
    });
    const MediaID id = mediaOf(text());
    // Sets the proportions the preview must keep: 320 by 200 scaled by 0.4 gives the 128 by 80
    // expected below.
    manager->setMediaResolution(id, QSize(320, 200));
    manager->requestMediaPreview(id, [&](QPixmap&& pixmap) {
        shown.size = pixmap.size();
        shown.thread = QThread::currentThread();
        ++shown.calls;
    });
    ASSERT_TRUE(test::spinUntil([&] { return absent.calls.load() == 1 && shown.calls.load() == 1; }));
    EXPECT_EQ(absent.size, QSize(100, 100));
    EXPECT_EQ(absent.thread.load(), gui);
    // A text's preview is its picture drawn small, with its proportions.
    EXPECT_EQ(shown.size, QSize(128, 80));
    EXPECT_EQ(shown.thread.load(), gui);
    // One more turn of the event loop, so that a second delivery still waiting there would show up
    // in the counts.
    QCoreApplication::processEvents();
    EXPECT_EQ(absent.calls.load(), 1);
    EXPECT_EQ(shown.calls.load(), 1);
}

TEST_P(GLManagerMedia, DisplayStartsOnceTheMediaHasLoaded)
{
    const MediaID clip = mediaOf(video());
    const MediaID shown = mediaOf(text());
    manager->startMediaDisplay(clip);
    manager->startMediaDisplay(shown);
    // Both start as the opposite of what is expected, so the checks depend on the lambda having
    // run.
    bool clipShown = true, textShown = false;
    onRender([&] {
        clipShown = bin().media(clip)->isDisplaying();
        textShown = bin().media(shown)->isDisplaying();
    });
    EXPECT_FALSE(clipShown) << "a media still loading waits";
    EXPECT_TRUE(textShown);
    onRender([&] {
        // Takes the place of the loader, which cannot finish for a missing file. The display
        // requested earlier has to start within this call, as the next line already reads it.
        bin().media(clip)->setLoaded(clip);
        clipShown = bin().media(clip)->isDisplaying();
    });
    EXPECT_TRUE(clipShown);
    manager->endMediaDisplay(shown);
    onRender([&] { textShown = bin().media(shown)->isDisplaying(); });
    EXPECT_FALSE(textShown);
    // Starting and ending a display leaves the saved project alone.
    EXPECT_EQ(modified.load(), 2) << "only the two creations";
}

// First moves the render clock and starts two displays, so that each thing export mode resets has
// something to lose, then checks the way in and the way out.
TEST_P(GLManagerMedia, ExportModeRestartsEveryMediaAndTheRenderClock)
{
    const MediaID shown = mediaOf(text());
    const MediaID other = mediaOf(text());
    manager->startMediaDisplay(shown);
    manager->startMediaDisplay(other);
    double before = 0.0;
    onRender([&] {
        GLRenderer* renderer = manager->renderer();
        // Moves the time and the frame index away from zero; otherwise the later checks for zero
        // would pass without any reset.
        renderer->advanceClockFixedStep(500.0);
        renderer->countFrame();
        before = renderer->time();
    });
    ASSERT_GT(before, 0.0);

    manager->setVideoExportMode(true);
    manager->waitForPendingTasks();
    EXPECT_TRUE(manager->videoExportMode());
    EXPECT_TRUE(manager->fixedStepMode());
    // Values a reset would not produce, so that zero can only come from the renderer.
    double time = -1.0;
    int frame = -1;
    bool exporting = false;
    std::vector<bool> displaying, offline;
    onRender([&] {
        time = manager->renderer()->time();
        frame = manager->renderer()->frameIndex();
        exporting = bin().exportMode();
        for (MediaID id : {shown, other}) {
            displaying.push_back(bin().media(id)->isDisplaying());
            offline.push_back(bin().media(id)->isOfflineMode());
        }
    });
    EXPECT_DOUBLE_EQ(time, 0.0);
    EXPECT_EQ(frame, 0);
    EXPECT_TRUE(exporting);
    // Entering export mode ends the displays that were running, for both media and not just the
    // first.
    EXPECT_EQ(displaying, (std::vector<bool>{false, false}));
    EXPECT_EQ(offline, (std::vector<bool>{true, true}));

    manager->setVideoExportMode(false);
    manager->waitForPendingTasks();
    EXPECT_FALSE(manager->videoExportMode());
    // Starts as true so that only a value read from the media can make the check below pass.
    bool stillOffline = true;
    onRender([&] { stillOffline = bin().media(shown)->isOfflineMode(); });
    EXPECT_FALSE(stillOffline);
}

// Sends the same commands to a removed media and to a text media, which is the wrong kind for most
// of them. Callers wait for completions, so each one must run even when the command finds nothing
// to act on.
TEST_P(GLManagerMedia, CommandsForMediaThatAreGoneOrOfAnotherKindStillComplete)
{
    const MediaID gone = mediaOf(text());
    const MediaID shown = mediaOf(text());
    manager->removeMedia(gone);
    std::atomic<int> done{0};
    std::atomic<int> onRenderThread{0};
    // Makes a fresh completion for each command. The inner lambda refers to the test's own
    // counters, so it stays valid after count has returned; the test must wait for it before those
    // counters go.
    auto count = [&] {
        return [&] {
            ++done;
            if (QThread::currentThread() == render)
                ++onRenderThread;
        };
    };
    for (MediaID id : {gone, shown}) {
        manager->startMediaDisplay(id);
        manager->restartMedia(id, count());
        manager->seekVideo(id, 0.5f, count());
        manager->setVideoHardwareAcceleration(id, true, count());
        manager->setMediaResolution(id, QSize(64, 64), count());
        manager->setStreamDevice(id, QStringLiteral("cam"), count());
        manager->reconnectStreamMedia(id, count());
        manager->setNDISender(id, QStringLiteral("sender"), count());
        manager->setSpoutSyphonSender(id, QStringLiteral("sender"), count());
        manager->setVideoPlaybackSpeed(id, 2.0f);
        manager->setVideoVolume(id, -1.0f);
        manager->setVideoStartPosition(id, 100);
        manager->setVideoEndPosition(id, 900);
        manager->setMediaDuration(id, 3000);
        manager->setText(id, QStringLiteral("x"));
        manager->endMediaDisplay(id);
        manager->playNextPlaylistMember(id);
    }
    manager->waitForPendingTasks();
    // Eight of the commands take a completion, and each is sent to two media: 8 * 2 = 16.
    EXPECT_EQ(done.load(), 16);
    EXPECT_EQ(onRenderThread.load(), 16);
    EXPECT_FALSE(manager->hasMedia(gone));
    EXPECT_TRUE(manager->hasMedia(shown));
}

namespace {

// A value of each type the media settings carry.
template<class Value>
Value sampleSetting();
// The general template has no body, so a setting with a value type not listed here fails to link
// and cannot slip past the walk.
template<>
float sampleSetting<float>() { return 0.5f; }
template<>
std::int64_t sampleSetting<std::int64_t>() { return 400; }
template<>
bool sampleSetting<bool>() { return true; }
// The test reads this number back twice, as the font size and as the duration in milliseconds, so
// it has to be acceptable as both.
template<>
int sampleSetting<int>() { return 3000; }
template<>
VideoPlaybackDirection sampleSetting<VideoPlaybackDirection>() { return VideoPlaybackDirection::Backward; }
template<>
Beats sampleSetting<Beats>() { return Beats{4, 1}; }
template<>
QSize sampleSetting<QSize>() { return QSize(64, 64); }
// Serves as the text and as the font family, and as the name for settings that take a device or
// sender.
template<>
QString sampleSetting<QString>() { return QStringLiteral("sample"); }
template<>
Qt::AlignmentFlag sampleSetting<Qt::AlignmentFlag>() { return Qt::AlignRight; }

} // namespace

// Expands the table of settings into one walk call per row, so a new row is tested without a
// change here. Each setting is sent to a text and to a video, which makes at least one of them the
// wrong kind for the settings that belong to a single kind.
TEST_P(GLManagerMedia, EverySettingCompletesOnTheRenderThreadAndOnlyPlaybackLeavesTheProjectUnmarked)
{
    // Seeking and the decoder's choice change no saved state; every other
    // setting is the project's.
    const std::vector<std::string> playbackOnly = {"seekVideo", "setVideoHardwareAcceleration"};
    const MediaID shown = mediaOf(text());
    const MediaID clip = mediaOf(video());
    // The second parameter is an empty tag whose only use is its type, from which the lambda gets
    // the setting and its value type.
    auto walk = [&](const char* setter, auto setting) {
        using Setting = decltype(setting);
        for (MediaID id : {shown, clip}) {
            SCOPED_TRACE(std::string(setter) + " on media " + std::to_string(id.value()));
            const int marks = modified.load();
            std::atomic<int> done{0};
            std::atomic<bool> onRenderThread{false};
            manager->setMediaSetting<Setting>(id, sampleSetting<typename Setting::Value>(), [&] {
                onRenderThread = QThread::currentThread() == render;
                ++done;
            });
            // The completion refers to locals of this iteration, so they may not go out of scope
            // before it has run.
            manager->waitForPendingTasks();
            EXPECT_EQ(done.load(), 1);
            EXPECT_TRUE(onRenderThread.load());
            // The elements are std::string, so the setter's name is compared by content and not by
            // pointer.
            const bool playback = std::find(playbackOnly.begin(), playbackOnly.end(), setter) != playbackOnly.end();
            EXPECT_EQ(modified.load(), marks + (playback ? 0 : 1));
        }
    };
// Only the name and the tag type are used; the other parameters are there to match the table's
// columns.
#define OV2_WALK_SETTING(Setting, setter, Type, Kind, member, completion, project) \
    walk(#setter, mediasetting::Setting{});
    OV2_MEDIA_SETTINGS(OV2_WALK_SETTING)
#undef OV2_WALK_SETTING

    // The rows' values arrived where the media keep them.
    const TextState state = textState(shown);
    EXPECT_EQ(state.text, QStringLiteral("sample"));
    EXPECT_EQ(state.family, QStringLiteral("sample"));
    EXPECT_EQ(state.size, 3000);
    EXPECT_EQ(state.alignment & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    EXPECT_FLOAT_EQ(state.durationMs, 3000.0f);
    EXPECT_EQ(state.resolution, QSize(64, 64));
}

// Does for the table of commands what the test above does for the settings, with one difference:
// the arguments vary from row to row, so they are built from each row's own tuple type.
TEST_P(GLManagerMedia, EveryCommandRowCompletesOnTheRenderThreadAndOnlyPlaylistEditsMarkTheProject)
{
    // Joining and moving a playlist's members change the saved project; the
    // playback and the stepping do not.
    const std::vector<std::string> marking = {"addMediaToPlaylist", "movePlaylistMember"};
    const MediaID list = mediaOf(create([&](GLManager::MediaCallback cb) { manager->addPlaylistMedia(cb); }));
    mediaOf(create([&](GLManager::MediaCallback cb) { manager->addTextMediaToPlaylist(cb, list, -1); }));
    // The rows' other identifiers are 0, which the bin reports.
    test::MessageCapture log;
    std::vector<std::string> walked;
    auto walk = [&](const char* name, auto command) {
        using Command = decltype(command);
        SCOPED_TRACE(name);
        walked.push_back(name);
        // Value-initialised, so numbers start at zero and identifiers as null before the first
        // argument is filled in.
        typename Command::Args args{};
        // Decided at compile time, because std::get<0> would not compile for a row without
        // arguments. A row with arguments must accept the playlist's identifier as its first one.
        if constexpr (std::tuple_size<typename Command::Args>::value > 0)
            std::get<0>(args) = list;
        const int marks = modified.load();
        std::atomic<int> done{0};
        std::atomic<bool> onRenderThread{false};
        manager->mediaCommand<Command>(args, [&] {
            onRenderThread = QThread::currentThread() == render;
            ++done;
        });
        const bool marksProject = std::find(marking.begin(), marking.end(), name) != marking.end();
        // Checked before the wait: the mark has to be there as soon as the call returns, whether
        // or not the command has already run.
        EXPECT_EQ(modified.load(), marks + (marksProject ? 1 : 0));
        manager->waitForPendingTasks();
        EXPECT_EQ(done.load(), 1);
        EXPECT_TRUE(onRenderThread.load());
    };
#define OV2_WALK_COMMAND(Command, name, params, args, Kind, member, completion, project) \
    walk(#name, mediacommand::Command{});
    // The names collected on the way are then compared with the marking list, so a row that was
    // renamed cannot leave an unused name behind in that list.
    OV2_MEDIA_COMMANDS(OV2_WALK_COMMAND)
#undef OV2_WALK_COMMAND
    for (const std::string& name : marking)
        EXPECT_NE(std::find(walked.begin(), walked.end(), name), walked.end()) << name << " is a row";
    EXPECT_TRUE(manager->hasMedia(list));
}

namespace {

// What a command of the test's own saw when it ran.
struct ProbeRun
{
    // The counter is raised after the other fields have been written, so a run that is counted has
    // left all its values.
    std::atomic<int> runs{0};
    std::atomic<QThread*> thread{nullptr};
    MediaBin* bin = nullptr;
    MediaID id;
    QString word;
};
// Global because a command's run is a static function, with no object or capture through which it
// could reach the test. Each case resets what it compares.
ProbeRun probeRun;

// A command row outside the table: it runs through the same door as the
// table's rows.
template<mediacommand::Change change>
using ProbeRow = mediacommand::Row<void(MediaID id, const QString& word), change>;

// The change is a template parameter, so the marking row and the keeping row are separate types
// with the same behaviour.
template<mediacommand::Change change>
struct ProbeCommand : ProbeRow<change>
{
    using Args = typename ProbeRow<change>::Args;
    // Receives the bin and the stored arguments on the render thread, and only notes them down
    // without looking up the media.
    static void run(MediaBin& bin, const Args& arguments)
    {
        probeRun.bin = &bin;
        probeRun.id = std::get<0>(arguments);
        probeRun.word = std::get<1>(arguments);
        probeRun.thread = QThread::currentThread();
        ++probeRun.runs;
    }
};

// Gives both instantiations the same plain function type, so the case table can hold them as
// pointers.
template<mediacommand::Change change>
void postProbe(GLManager& manager, MediaID id, const QString& word, std::function<void()> done)
{
    manager.mediaCommand<ProbeCommand<change>>({id, word}, std::move(done));
}

} // namespace

// Checks the door itself apart from the table: what it passes to the command, on which thread, in
// what order with the completion, and whether the mark follows the row's type.
TEST_P(GLManagerMedia, ACommandRowOfItsOwnRunsOnTheBinThroughTheDoorThenCompletes)
{
    struct Case
    {
        const char* name;
        void (*post)(GLManager&, MediaID, const QString&, std::function<void()>);
        bool marks;
    };
    const std::vector<Case> cases = {
        {"a row that marks the project", &postProbe<mediacommand::Change::Marks>, true},
        {"a row that keeps it", &postProbe<mediacommand::Change::Keeps>, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probeRun.runs = 0;
        probeRun.bin = nullptr;
        const int marks = modified.load();
        std::atomic<int> done{0};
        // Starts at -1, so a completion that never ran differs from one that ran before the
        // command, which would leave 0.
        std::atomic<int> runsAtDone{-1};
        std::atomic<QThread*> doneThread{nullptr};
        {
            // The word is gone before the command runs: the door keeps its own.
            const QString word = QString::fromLatin1(c.name);
            // No media 41 was made. The command runs all the same and receives the identifier
            // unchanged, so looking it up is left to the command.
            c.post(*manager, MediaID(41), word, [&] {
                runsAtDone = probeRun.runs.load();
                doneThread = QThread::currentThread();
                ++done;
            });
        }
        // As in the walk over the table, the mark is expected before the command has been waited
        // for.
        EXPECT_EQ(modified.load(), marks + (c.marks ? 1 : 0));
        manager->waitForPendingTasks();
        EXPECT_EQ(probeRun.runs.load(), 1);
        EXPECT_EQ(probeRun.thread.load(), render);
        // The command must get the manager's own bin, which the address shows.
        EXPECT_EQ(probeRun.bin, manager->mediaBin());
        EXPECT_EQ(probeRun.id, MediaID(41));
        EXPECT_EQ(probeRun.word, QString::fromLatin1(c.name));
        EXPECT_EQ(done.load(), 1);
        EXPECT_EQ(runsAtDone.load(), 1) << "the completion runs after the command";
        EXPECT_EQ(doneThread.load(), render);
    }
    // Without a completion it runs all the same.
    probeRun.runs = 0;
    // The completion may be left out. The new identifier, 42, tells this run from those of the
    // loop.
    manager->mediaCommand<ProbeCommand<mediacommand::Change::Keeps>>({MediaID(42), QStringLiteral("alone")});
    manager->waitForPendingTasks();
    EXPECT_EQ(probeRun.runs.load(), 1);
    EXPECT_EQ(probeRun.id, MediaID(42));
}

// Every test of the fixture runs twice, with false for a separate render thread and true for a
// single thread.
INSTANTIATE_TEST_SUITE_P(Threads, GLManagerMedia, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Becomes part of the test's name, where GoogleTest accepts only
                             // letters, digits and underscores.
                             return info.param ? "SingleThreaded" : "RenderThread";
                         });
