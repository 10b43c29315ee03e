// The media bin: identifiers (requested, taken, reserved), lookup, removal
// of playlists with their members, commands for absent media or media of
// another kind (every playback and playlist row among them), the kinds this build cannot play, export mode, and the GL
// life cycle of the media it holds.
#include "src/media/cameramedia.h"
#include "src/media/mediatimer.h"
#include "src/media/mediablueprint.h"
#include "src/media/playlistmedia.h"
#include "src/media/spoutsyphonmedia.h"
#include "src/media/streammedia.h"
#include "src/media/textmedia.h"
#include "src/media/videomedia.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/sampleclock.h"
#include "support/testsupport.h"
#include "support_media.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QSignalSpy>

#include <tuple>
#include <type_traits>
#include <vector>

using namespace OV2;
using OV2::test::MessageCapture;
using OV2::test::TextureProbe;

namespace {

const QString kTaken = QStringLiteral("Could not emplace media with specified ID !");

std::vector<quint32> raw(const std::vector<RessourceID>& ids)
{
    std::vector<quint32> out;
    for (RessourceID id : ids)
        out.push_back(id.value());
    return out;
}

TEST(MediaBin, UpdatesAndFixedStepsReachEveryMedia)
{
    OV2::MediaBin bin;
    std::vector<double> steps;
    bin.addUpdater([&](double ms) { steps.push_back(ms); });
    bin.updateFrame();
    bin.advanceFixedStep(1000.0 / 30.0);
    bin.advanceFixedStep(1000.0 / 30.0);
    EXPECT_EQ(bin.frameCount(), 1u);
    EXPECT_DOUBLE_EQ(bin.fixedTimeMs(), 2000.0 / 30.0);
    EXPECT_EQ(steps, (std::vector<double>{0.0, 1000.0 / 30.0, 1000.0 / 30.0}));
    EXPECT_FALSE(bin.isGLInitialized());
    bin.releaseAllGL(); // not initialised: nothing to do
    bin.setExportMode(true);
    EXPECT_TRUE(bin.exportMode());
}

TEST(MediaBin, RequestedTakenAndReservedIdentifiers)
{
    MessageCapture log;
    MediaBin bin;
    Ressource* texture = nullptr;
    EXPECT_EQ(bin.addTextMedia(&texture, MediaID(5)), MediaID(5));
    EXPECT_EQ(texture, static_cast<Ressource*>(bin.media(MediaID(5))));
    EXPECT_EQ(log.count(kTaken), 0);
    // Taken: a new identifier, and one debug line.
    EXPECT_EQ(bin.addTextMedia(&texture, MediaID(5)), MediaID(1));
    EXPECT_EQ(log.count(kTaken), 1);
    EXPECT_EQ(bin.addTextMedia(nullptr), MediaID(2));
    EXPECT_EQ(log.count(kTaken), 1);

    EXPECT_FALSE(bin.reserveMediaId(MediaID()));
    EXPECT_FALSE(bin.reserveMediaId(MediaID(2))); // in use
    EXPECT_TRUE(bin.reserveMediaId(MediaID(3)));  // the next one: skipped
    EXPECT_FALSE(bin.reserveMediaId(MediaID(3))); // already reserved
    EXPECT_EQ(bin.addTextMedia(nullptr), MediaID(4));
    // The reservation holder gets its identifier.
    EXPECT_EQ(bin.addTextMedia(nullptr, MediaID(3)), MediaID(3));
    EXPECT_TRUE(bin.reserveMediaId(MediaID(7)));
    const MediaID next = bin.nextFreeMediaId();
    bin.clearReservedMediaIds();
    EXPECT_EQ(bin.nextFreeMediaId(), next);
    EXPECT_EQ(bin.mediaIds(), (std::vector<MediaID>{MediaID(5), MediaID(1), MediaID(2), MediaID(4), MediaID(3)}));
    EXPECT_TRUE(bin.reserveMediaId(MediaID(7))); // free again after the clear
    EXPECT_EQ(bin.takeNextMediaId(), MediaID(6));
    EXPECT_EQ(bin.addTextMedia(nullptr), MediaID(8));
    EXPECT_EQ(log.count(kTaken), 1);
}

TEST(MediaBin, DestroyingTheBinLetsPlaylistsGoOfTheirMembersFirst)
{
    MessageCapture log;
    {
        MediaBin bin;
        // Playlists filed before and after their members.
        const MediaID first = bin.addPlaylistMedia(nullptr);
        bin.addTextMediaToPlaylist(first, nullptr, -1);
        const MediaID loose = bin.addTextMedia(nullptr);
        const MediaID second = bin.addPlaylistMedia(nullptr);
        bin.addMediaToPlaylist(second, loose, -1);
        bin.addTextMediaToPlaylist(second, nullptr, 0);
        ASSERT_EQ(dynamic_cast<PlaylistMedia*>(bin.media(second))->memberCount(), 2u);
    }
    for (const QString& line : log.messages())
        EXPECT_FALSE(line.contains(QStringLiteral("Playlist leak"))) << line.toStdString();
}

TEST(MediaBin, RemovingAPlaylistRemovesItsMembersAndAnswersEveryTexture)
{
    MediaBin bin;
    Ressource* texture = nullptr;
    const MediaID list = bin.addPlaylistMedia(&texture);
    texture->setId(RessourceID(100));
    std::vector<MediaID> members;
    for (quint32 k = 1; k <= 3; ++k) {
        members.push_back(bin.addTextMediaToPlaylist(list, &texture, -1));
        texture->setId(RessourceID(100 + k));
    }
    auto* playlist = dynamic_cast<PlaylistMedia*>(bin.media(list));
    ASSERT_NE(playlist, nullptr);
    EXPECT_EQ(playlist->memberIds(), members);

    // Out of the playlist and out of the bin.
    EXPECT_EQ(raw(bin.removeMediaFromPlaylist(members[2], list)), (std::vector<quint32>{103}));
    EXPECT_FALSE(bin.hasMedia(members[2]));
    // Not a playlist, or not its member: nothing happens.
    EXPECT_TRUE(bin.removeMediaFromPlaylist(members[0], members[1]).empty());
    EXPECT_TRUE(bin.hasMedia(members[0]));
    // Removed on its own, a member leaves its playlist too.
    const MediaID extra = bin.addTextMediaToPlaylist(list, &texture, 0);
    texture->setId(RessourceID(104));
    EXPECT_EQ(playlist->memberIds().front(), extra);
    EXPECT_EQ(raw(bin.removeMedia(extra)), (std::vector<quint32>{104}));
    EXPECT_FALSE(playlist->hasMember(extra));

    EXPECT_EQ(raw(bin.ressourcesOf(list)), (std::vector<quint32>{100, 101, 102}));
    EXPECT_EQ(raw(bin.removeMedia(list)), (std::vector<quint32>{100, 101, 102}));
    EXPECT_TRUE(bin.ressourcesOf(list).empty());
    EXPECT_EQ(bin.mediaCount(), 0u);
    EXPECT_TRUE(bin.removeMedia(list).empty());
}

TEST(MediaBin, TexturesReachPlayersThroughTheRessourceManagerUntilRemoved)
{
    MediaBin bin;
    RessourceManager ressources;
    Ressource* texture = nullptr;
    const MediaID list = bin.addPlaylistMedia(&texture);
    const RessourceID listTexture = ressources.addRessource(texture, false);
    const MediaID text = bin.addTextMediaToPlaylist(list, &texture, -1);
    ressources.addRessource(texture, false);
    // A player's texture uniform binds by identifier and hears the media.
    TextureProbe probe;
    ASSERT_NE(ressources.connect(listTexture, &probe.client, true), nullptr);
    EXPECT_EQ(probe.last(), 0); // nothing shown yet
    bin.media(text)->setPlaylistTexture(42); // the member on show changed its texture
    EXPECT_EQ(probe.last(), 42);
    // The manager forgets the textures while their media still exist.
    for (RessourceID id : bin.ressourcesOf(list))
        ressources.removeRessource(id);
    EXPECT_EQ(ressources.size(), 0u);
    EXPECT_EQ(bin.removeMedia(list).size(), 2u);
    EXPECT_TRUE(probe.client.ressources().empty());
}

TEST(MediaBin, PlaylistsRefusePlaylistsAndMediaOfOtherPlaylists)
{
    MessageCapture log;
    MediaBin bin;
    const MediaID first = bin.addPlaylistMedia(nullptr);
    const MediaID second = bin.addPlaylistMedia(nullptr);
    const MediaID text = bin.addTextMediaToPlaylist(first, nullptr, -1);
    bin.addMediaToPlaylist(second, text, -1);
    bin.addMediaToPlaylist(second, first, -1);
    auto* target = dynamic_cast<PlaylistMedia*>(bin.media(second));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->memberCount(), 0u);
    EXPECT_EQ(log.count(QStringLiteral("cannot join playlist")), 2);
    // Destroying the bin with a filled playlist loses nothing and reports no leak.
}

TEST(MediaBin, CommandsForAbsentMediaOrAnotherKindDoNothing)
{
    MessageCapture log;
    MediaBin bin;
    const MediaID list = bin.addPlaylistMedia(nullptr);
    const MediaID text = bin.addTextMedia(nullptr);
    auto* textMedia = dynamic_cast<TextMedia*>(bin.media(text));
    ASSERT_NE(textMedia, nullptr);

    bin.setText(list, QStringLiteral("ignored"));     // a playlist has no text
    bin.setMediaDuration(list, 9000);                 // nor a duration of its own
    bin.setVideoVolume(text, 0.5f);                   // a text is no video
    bin.setMediaDuration(text, 3000);
    bin.setText(text, QStringLiteral("Shown"));
    EXPECT_EQ(textMedia->text(), QStringLiteral("Shown"));
    EXPECT_EQ(textMedia->durationMs(), 3000);
    MediaLoopMode current = MediaLoopMode::PauseAtEnd;
    EXPECT_FALSE(bin.setMediaLoopMode(text, MediaLoopMode::FollowNext, &current)); // not in a playlist
    EXPECT_EQ(current, MediaLoopMode::Loop);
    EXPECT_TRUE(bin.setMediaLoopMode(text, MediaLoopMode::StopAtEnd, &current));
    EXPECT_EQ(current, MediaLoopMode::StopAtEnd);
    EXPECT_EQ(bin.media(list)->durationMs(), 0);

    const MediaID absent(999);
    EXPECT_EQ(bin.media(absent), nullptr);
    bin.startMediaDisplay(absent);
    bin.setMediaResolution(absent, QSize(10, 10));
    EXPECT_FALSE(bin.setMediaLoopMode(absent, MediaLoopMode::StopAtEnd));
    EXPECT_GE(log.count(QStringLiteral("No media with id 999")), 4);
    // Each report names its command.
    for (const char* command : {"MediaBin::startMediaDisplay", "MediaBin::setMediaResolution", "MediaBin::setMediaLoopMode"})
        EXPECT_TRUE(log.contains(QLatin1String(command) + QStringLiteral(" No media with id 999"))) << command;

    // A preview of an absent media is a blank picture, at once.
    QImage preview;
    bin.requestMediaPreview(absent, [&](QImage image) { preview = std::move(image); });
    ASSERT_EQ(preview.size(), QSize(100, 100));
    EXPECT_EQ(preview.pixelColor(50, 50).alpha(), 0);
}

TEST(MediaBin, EveryCommandRowReportsAnAbsentMediaByItsNameAndIgnoresAnotherKind)
{
    MessageCapture log;
    MediaBin bin;
    const MediaID text = bin.addTextMedia(nullptr);
    int walked = 0;
    auto walk = [&](const char* name, auto command, auto kind) {
        using Command = decltype(command);
        using Kind = typename decltype(kind)::type;
        // The bin's own rows (kind MediaBin) are not sent to a media.
        if constexpr (!std::is_same<Kind, MediaBin>::value) {
            SCOPED_TRACE(name);
            ++walked;
            typename Command::Args args{};
            std::get<0>(args) = MediaID(999);
            Command::run(bin, args);
            EXPECT_TRUE(log.contains(QStringLiteral("MediaBin::%1 No media with id 999").arg(QLatin1String(name))));
            // A text is of none of the kinds below Media: the command passes
            // it by without a report.
            if (!std::is_same<Kind, Media>::value) {
                const int reports = log.count(QStringLiteral("No media with id"));
                std::get<0>(args) = text;
                Command::run(bin, args);
                EXPECT_EQ(log.count(QStringLiteral("No media with id")), reports);
            }
        }
    };
#define OV2_WALK_MEDIA_COMMAND(Command, name, params, args, Kind, member, completion, project) \
    walk(#name, mediacommand::Command{}, std::common_type<Kind>{});
    OV2_MEDIA_COMMANDS(OV2_WALK_MEDIA_COMMAND)
#undef OV2_WALK_MEDIA_COMMAND
    EXPECT_EQ(walked, 9);
    EXPECT_TRUE(bin.hasMedia(text));
}

TEST(MediaBin, SpoutLoadsEmptyKeepingItsSenderAndVideoSettingsAreKept)
{
    MessageCapture log;
    MediaBin bin;
    const MediaID spout = bin.addSpoutSyphonMedia(nullptr);
    EXPECT_EQ(log.count(QStringLiteral("Spout sources are not available")), 1);
    bin.startMediaDisplay(spout);
    Media* media = bin.media(spout);
    EXPECT_FALSE(media->isDisplaying());
    // Choosing a sender loads it (no sender exists here): the waiting
    // display starts, showing nothing, and the name is kept for the project.
    QSignalSpy loaded(media, &Media::mediaLoaded);
    bin.setSpoutSyphonSender(spout, QStringLiteral("Resolume"));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_TRUE(media->isLoaded());
    EXPECT_TRUE(media->isDisplaying());
    EXPECT_EQ(media->textureId(), 0u);
    EXPECT_EQ(media->displayName(), QStringLiteral("Resolume"));
    MediaBlueprint bp;
    media->fillBlueprint(bp);
    EXPECT_EQ(bp.streamOrDeviceName, QStringLiteral("Resolume"));
    // Names up to 511 bytes fit; a longer one is refused.
    const QString longest(SpoutSyphonMedia::maximumSenderNameBytes, QLatin1Char('a'));
    bin.setSpoutSyphonSender(spout, longest);
    EXPECT_EQ(media->displayName(), longest);
    bin.setSpoutSyphonSender(spout, longest + QStringLiteral("a"));
    EXPECT_EQ(media->displayName(), longest);
    EXPECT_TRUE(SpoutSyphonMedia::senderNames().isEmpty());

    // Video settings are kept before the file is read.
    const MediaID clip = bin.addVideoMedia("/videos/clip.mp4", nullptr);
    auto* video = dynamic_cast<VideoMedia*>(bin.media(clip));
    ASSERT_NE(video, nullptr);
    bin.setVideoVolume(clip, -2.f);
    EXPECT_EQ(video->volume(), 0.f);
    QSignalSpy duration(video, &Media::durationChanged);
    bin.setVideoEndPosition(clip, 100);
    EXPECT_EQ(video->endPositionMs(), 500);
    EXPECT_EQ(duration.count(), 1);
}

TEST(MediaBin, ExportModeRestartsEveryMediaOnFixedSteps)
{
    MediaTimer::setManualClock(true);
    MediaBin bin;
    const MediaID text = bin.addTextMedia(nullptr);
    const MediaID list = bin.addPlaylistMedia(nullptr);
    const MediaID member = bin.addTextMediaToPlaylist(list, nullptr, -1);
    QCoreApplication::processEvents(); // the member's load reaches the playlist
    bin.setMediaDuration(text, 1000);
    bin.setMediaDuration(member, 1000);
    bin.startMediaDisplay(text);
    bin.startMediaDisplay(list);
    Media* media = bin.media(text);
    ASSERT_TRUE(media->isDisplaying());
    bin.setExportMode(true);
    EXPECT_FALSE(media->isDisplaying());
    EXPECT_TRUE(media->isOfflineMode());
    bin.startMediaDisplay(text);
    bin.startMediaDisplay(list);
    QSignalSpy textEnds(media, &Media::mediaReachedEnd);
    QSignalSpy memberEnds(bin.media(member), &Media::mediaReachedEnd);
    MediaTimer::advanceManualClock(5000); // wall time plays no part now
    EXPECT_EQ(textEnds.count(), 0);
    for (int i = 0; i < 3; ++i)
        bin.advanceFixedStep(400);
    EXPECT_EQ(textEnds.count(), 1);
    // The playlist's member got its steps once each, through the playlist.
    EXPECT_EQ(memberEnds.count(), 1);
    // Ended in stop-at-end mode, a media takes no more steps.
    ASSERT_TRUE(bin.setMediaLoopMode(text, MediaLoopMode::StopAtEnd));
    bin.advanceFixedStep(400);
    EXPECT_EQ(textEnds.count(), 2);
    EXPECT_TRUE(media->isStoppedAtEnd());
    bin.advanceFixedStep(400);
    bin.advanceFixedStep(400);
    EXPECT_EQ(textEnds.count(), 2);
    bin.setExportMode(false);
    EXPECT_FALSE(media->isOfflineMode());
    MediaTimer::setManualClock(false);
}

class MediaBinGL : public OV2::test::MediaGLTest
{
};

TEST_F(MediaBinGL, MediaGetTheirGLWhenTheBinHasItAndLoseItWithTheBin)
{
    // Made before the bin's GL: initialised by initGL.
    MediaBin early;
    const MediaID before = early.addTextMedia(nullptr);
    EXPECT_FALSE(early.media(before)->isGLInitialized());
    early.initGL(&context, &surface);
    EXPECT_TRUE(early.media(before)->isGLInitialized());
    early.initGL(nullptr, nullptr); // once only
    EXPECT_EQ(early.media(before)->glContext(), &context);
    const MediaID after = early.addTextMedia(nullptr);
    EXPECT_TRUE(early.media(after)->isGLInitialized());

    TextureProbe probe;
    early.media(after)->addClient(&probe.client);
    early.startMediaDisplay(after);
    ASSERT_GT(probe.last(), 0);
    const GLuint shown = early.media(after)->textureId();
    EXPECT_TRUE(f->glIsTexture(shown));
    early.releaseAllGL();
    EXPECT_FALSE(early.media(after)->isGLInitialized());
    EXPECT_FALSE(early.media(after)->isDisplaying());
    EXPECT_EQ(probe.last(), 0);
    ASSERT_TRUE(context.makeCurrent(&surface));
    EXPECT_FALSE(f->glIsTexture(shown));
    early.media(after)->removeClient(&probe.client);
}

} // namespace

TEST(SampleClock, TickAdvancesEverySamplerAndSurvivesChangesDuringTheTick)
{
    OV2::SampleClock clock;
    std::vector<int> order;
    std::uint64_t second = 0;
    clock.add([&] {
        order.push_back(1);
        // Removing a later sampler and adding one mid-tick.
        clock.remove(second);
        clock.add([&] { order.push_back(3); });
    });
    second = clock.add([&] { order.push_back(2); });
    clock.tick();
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_EQ(clock.size(), 2u);
    order.clear();
    clock.tick();
    // The first sampler adds another one on every tick; it joins afterwards.
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(clock.tickCount(), 2u);
    EXPECT_FALSE(clock.remove(second));
    EXPECT_FALSE(clock.remove(9999));
}
