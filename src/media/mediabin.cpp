/*
 * Owns the media of a project by identifier and drives them on the render thread. A new media is
 * made by its kind, then admit lists it and brings it to the bin's present GL and export state,
 * and only then is it started and joined to a playlist. Commands and settings are generated from
 * row lists and resolve their identifier through find and findKind before calling a member. The
 * loops over the list take no lock, which holds only while the list changes on the thread that
 * runs them.
 */
#include "src/media/mediabin.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/core/shadereffectstack.h"
#include "src/media/ndimedia.h"
#include "src/media/playlistmedia.h"
#include "src/media/renderable.h"
#include "src/media/spoutsyphonmedia.h"
#include "src/media/streammedia.h"
#include "src/media/textmedia.h"
#include "src/media/timedmedia.h"
#include "src/media/videomedia.h"

#include <QtDebug>

#include <algorithm>
#include <optional>
#include <tuple>
#include <type_traits>

namespace OV2 {

// GL is freed while every media is still listed. The loop then asks for the identifiers afresh
// each round, because removing a playlist drops several entries at once.
MediaBin::~MediaBin()
{
    releaseAllGL();
    // Through removeMedia, so that a playlist lets go of its members before
    // anything is deleted.
    while (!m_medias.empty())
        removeMedia(m_medias.ids().front());
}

GLShaderEffectManager* MediaBin::shaderEffects() const
{
    // Asked at each creation, so a manager set later reaches only the media made after it.
    return m_effects ? m_effects : ShaderEffectStack::shaderEffectManager();
}

void MediaBin::initGL(QOpenGLContext* context, QSurface* surface)
{
    // A second call is ignored, even with another context: releaseAllGL has to come first.
    if (m_glInitialized)
        return;
    m_context = context;
    m_surface = surface;
    // Media made before this call get their GL here; later ones get it in admit, which tests the
    // same flag.
    for (Media* media : m_medias)
        media->initGL(context, surface);
    m_glInitialized = true;
}

void MediaBin::releaseAllGL()
{
    if (!m_glInitialized)
        return;
    for (Media* media : m_medias)
        media->freeGL();
    // With the flag down, updateFrame renders nothing and admit leaves new media without GL until
    // the next initGL.
    m_glInitialized = false;
    m_context = nullptr;
    m_surface = nullptr;
}

void MediaBin::updateFrame()
{
    // Media upload and draw their frames: the render context must be current.
    std::optional<GLContextGuard> guard;
    if (m_glInitialized) {
        // The guard sits in an optional declared outside this block, so it is still held while the
        // updaters run.
        guard.emplace(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/media/mediabin", __LINE__);
        for (Renderable* renderable : m_renderables)
            renderable->render();
    }
    for (auto& u : m_updaters)
        u(0.0);
    // Frames count even without GL, when nothing was rendered.
    ++m_frames;
}

void MediaBin::advanceFixedStep(double stepMs)
{
    // A plain sum: three steps of 40 ms add 120. setExportMode does not set it back.
    m_fixedTimeMs += stepMs;
    // Only media that play: an ended one would end again on every step. A
    // playlist hands the step to its current member itself.
    std::vector<Media*> stepped;
    for (Media* media : m_medias)
        if (media->isDisplaying() && !media->isInPlaylist() && !media->isStoppedAtEnd() && !media->isPausedAtEnd())
            stepped.push_back(media);
    // The choice above is complete before any media advances, so a step that starts or stops
    // another media does not change who is stepped this time. The pointers are raw: no step may
    // delete a media.
    for (Media* media : stepped)
        media->advanceTime(stepMs);
    for (auto& u : m_updaters)
        u(stepMs);
}

bool MediaBin::hasMovingMedia() const
{
    // Playlist members count here, unlike in advanceFixedStep, since no step is handed out and
    // only the answer matters.
    for (const Media* media : m_medias)
        if (media->isDisplaying() && !media->isStoppedAtEnd() && !media->isPausedAtEnd()
            && dynamic_cast<const Renderable*>(media))
            return true;
    return false;
}

void MediaBin::setExportMode(bool on)
{
    m_exportMode = on;
    // A copy of the pointers, so the walk does not depend on the list while the media run their
    // own code.
    std::vector<Media*> all(m_medias.begin(), m_medias.end());
    for (Media* media : all) {
        // The display ends before playback is reset and before the time source changes, so no
        // shown media jumps. Nothing here starts a display again.
        media->endDisplay();
        media->resetPlayback();
        media->setOfflineMode(on);
        media->setContinueAtEnd(on);
    }
}

// ---- Creation.

MediaID MediaBin::admit(Media* media, MediaID requested, Ressource** texture)
{
    MediaID id;
    bool taken = false;
    {
        std::lock_guard<std::mutex> guard(m_indexMutex);
        // Requesting 7 while no media has it gives 7. Requesting 7 while it is in use gives a new
        // identifier and the message below. Requesting 0 gives a new one silently.
        if (!requested.isNull() && !m_medias.contains(requested)) {
            m_medias.insert(requested, media);
            id = requested;
        } else {
            taken = !requested.isNull();
            id = m_medias.add(media);
        }
    }
    // Written after the lock is released, so lookups from other threads do not wait for the
    // output.
    if (taken)
        qDebug().noquote() << "Could not emplace media with specified ID !";
    // Ressource is not the first base of Media, so the address can differ from media's: the
    // conversion must go through the typed pointer.
    if (texture)
        *texture = static_cast<Ressource*>(media);
    // Media that are not Renderable stay out of this list. updateFrame renders in the order of
    // admission.
    if (auto* renderable = dynamic_cast<Renderable*>(media))
        m_renderables.push_back(renderable);
    // The identifier is set before the hook and the GL set-up, so both can already read it.
    media->setMediaId(id);
    media->onIdAssigned();
    if (m_glInitialized)
        media->initGL(m_context, m_surface);
    // A media made during an export follows its fixed steps like the others.
    if (m_exportMode) {
        media->setOfflineMode(true);
        media->setContinueAtEnd(true);
    }
    // May differ from requested, so callers must go on with this one.
    return id;
}

MediaID MediaBin::createMedia(const MediaOrder& order, Ressource** texture)
{
    // Without a kind nothing is made: the answer is the null identifier and texture is left
    // untouched.
    if (!ov_verify(order.kind != nullptr,
                   OV_CHECK_MSG("src/media/mediabin", QStringLiteral("A media order names no kind of media"))))
        return MediaID();
    Media* media = order.kind->make(order, MediaMakers{shaderEffects(), m_renderer});
    const MediaID id = admit(media, order.requested, texture);
    // Started only after admit, so the media already has its identifier, its export mode and, when
    // the bin has a context, its GL.
    order.kind->start(*media, order);
    // Joins under id, not order.requested, which may belong to another media. When the join is
    // refused the media stays in the bin on its own and id is still answered.
    if (order.toPlaylist)
        addMediaToPlaylist(order.playlist, id, order.index);
    return id;
}

// ---- Registry.

Media* MediaBin::find(MediaID id, const char* where) const
{
    Media* media = nullptr;
    {
        // The lock covers the lookup only. The pointer stays good after it only as long as nobody
        // removes the media.
        std::lock_guard<std::mutex> guard(m_indexMutex);
        if (m_medias.contains(id))
            media = m_medias.at(id);
    }
    ov_verify(media != nullptr, QStringLiteral("%1 No media with id %2").arg(QLatin1String(where)).arg(id.value()));
    return media;
}

PlaylistMedia* MediaBin::findPlaylist(MediaID id, const char* where) const
{
    return findKind<PlaylistMedia>(id, where);
}

template<class Kind>
Kind* MediaBin::findKind(MediaID id, const char* where) const
{
    // A media of another kind ignores the command without a report.
    Media* media = find(id, where);
    // Null has two causes: an unknown identifier, which find reported, or another kind. The cast
    // asks the object itself, so Kind may also be a base that several kinds share.
    return media ? dynamic_cast<Kind*>(media) : nullptr;
}

void MediaBin::joinPlaylist(MediaID playlist, MediaID member, int index)
{
    // Both are looked up before either is tested, so two unknown identifiers give two reports.
    PlaylistMedia* list = findPlaylist(playlist, "MediaBin::addMediaToPlaylist");
    Media* media = find(member, "MediaBin::addMediaToPlaylist");
    if (!list || !media)
        return;
    // A playlist inside a playlist, or a media in two, would have two owners
    // of its display.
    if (!ov_verify(!dynamic_cast<PlaylistMedia*>(media) && !media->isInPlaylist(),
                   OV_CHECK_MSG("src/media/mediabin", QStringLiteral("Media %1 cannot join playlist %2")
                                                          .arg(member.value())
                                                          .arg(playlist.value()))))
        return;
    if (index < 0)
        list->addMember(media);
    else
        list->insertMember(media, index);
}

std::vector<RessourceID> MediaBin::ressourcesOf(MediaID id) const
{
    std::vector<RessourceID> ids;
    // Tested first because find would report an unknown identifier, while here an empty answer is
    // normal.
    if (!hasMedia(id))
        return ids;
    const Media* media = find(id, "MediaBin::ressourcesOf");
    ids.push_back(media->id());
    if (const auto* list = dynamic_cast<const PlaylistMedia*>(media))
        for (MediaID member : list->memberIds()) {
            // The recursion ends after one level, as joinPlaylist refuses a playlist as a member.
            // A playlist with members A and B answers playlist, A, B, the order removeMedia uses.
            const std::vector<RessourceID> more = ressourcesOf(member);
            ids.insert(ids.end(), more.begin(), more.end());
        }
    return ids;
}

std::vector<RessourceID> MediaBin::removeMedia(MediaID id, std::vector<std::unique_ptr<Media>>* taken)
{
    std::vector<RessourceID> removed;
    Media* media = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_indexMutex);
        // An unknown identifier is no error here and gives no report.
        if (!m_medias.contains(id))
            return removed;
        media = m_medias.at(id);
    }
    // Removed on its own, a member first leaves its playlist, which must not
    // keep pointing at it.
    if (media->isInPlaylist())
        media->playlist()->removeMember(id);
    // Must leave this list before it is deleted, or the next updateFrame would call render on a
    // dangling pointer.
    if (auto* renderable = dynamic_cast<Renderable*>(media))
        m_renderables.erase(std::remove(m_renderables.begin(), m_renderables.end(), renderable),
                            m_renderables.end());
    media->endDisplay();
    removed.push_back(media->id());
    if (auto* list = dynamic_cast<PlaylistMedia*>(media)) {
        // A copy of the identifiers, because removeMember changes the playlist during the loop.
        const std::vector<MediaID> members = list->memberIds();
        for (MediaID member : members) {
            list->removeMember(member);
            // For a playlist with members A and B the answer reads playlist, A, B, but the media
            // go in the order A, B, playlist, since the playlist itself is let go only after this
            // loop.
            const std::vector<RessourceID> more = removeMedia(member, taken);
            removed.insert(removed.end(), more.begin(), more.end());
        }
    }
    {
        // The entry goes before the object, so a lookup from another thread cannot find a media
        // that is already deleted.
        std::lock_guard<std::mutex> guard(m_indexMutex);
        m_medias.remove(id);
    }
    // Ownership passes to the caller here; from now on the bin holds no pointer to the media.
    if (taken)
        taken->emplace_back(media);
    else
        delete media;
    return removed;
}

std::vector<RessourceID> MediaBin::removeMediaFromPlaylist(MediaID member, MediaID playlist,
                                                           std::vector<std::unique_ptr<Media>>* taken)
{
    PlaylistMedia* list = findPlaylist(playlist, "MediaBin::removeMediaFromPlaylist");
    // A media that sits in another playlist, or in none, is not deleted by this call.
    if (!list || !list->hasMember(member))
        return {};
    list->removeMember(member);
    return removeMedia(member, taken);
}

bool MediaBin::reserveMediaId(MediaID id)
{
    std::lock_guard<std::mutex> guard(m_indexMutex);
    return m_medias.reserve(id);
}

MediaID MediaBin::takeNextMediaId()
{
    std::lock_guard<std::mutex> guard(m_indexMutex);
    return m_medias.takeNextId();
}

std::size_t MediaBin::mediaCount() const
{
    std::lock_guard<std::mutex> guard(m_indexMutex);
    return m_medias.size();
}

std::vector<MediaID> MediaBin::mediaIds() const
{
    std::lock_guard<std::mutex> guard(m_indexMutex);
    return m_medias.ids();
}

MediaID MediaBin::nextFreeMediaId() const
{
    std::lock_guard<std::mutex> guard(m_indexMutex);
    // Only looks at the counter: asking twice gives the same identifier, where takeNextMediaId
    // moves on.
    return m_medias.counter();
}

void MediaBin::forgetReservedMediaIds()
{
    // The list forgets reservations only by being made again: same media,
    // same order, same counter.
    std::lock_guard<std::mutex> guard(m_indexMutex);
    // Example: media 1 and 3 in the list, 5 reserved, counter at 6. Afterwards 1 and 3 are kept, 5
    // is free again and the counter is still 6.
    const MediaID next = m_medias.counter();
    MediaList fresh;
    const std::vector<MediaID> ids = m_medias.ids();
    auto it = m_medias.begin();
    // Identifiers and media are walked side by side, which relies on ids() and the iterator having
    // the same order.
    for (std::size_t i = 0; i < ids.size(); ++i, ++it)
        fresh.insert(ids[i], *it);
    // Set after the inserts, so the counter ends at its old value whatever they did to it.
    fresh.setCounter(next.value());
    // Swapped under the lock, so another thread sees the old list or the finished new one. Only
    // pointers were copied; no media is touched.
    m_medias.swap(fresh);
}

Media* MediaBin::media(MediaID id) const
{
    return find(id, "MediaBin::media");
}

bool MediaBin::hasMedia(MediaID id) const
{
    std::lock_guard<std::mutex> guard(m_indexMutex);
    return m_medias.contains(id);
}

// ---- Playback and playlist commands.

template<class Kind, class Member, class Arguments>
void MediaBin::runCommand(const char* where, Member member, const Arguments& arguments)
{
    // Decided at compile time: for the bin's own commands there is no media to look up, and every
    // argument, identifiers included, goes to the member.
    if constexpr (std::is_same<Kind, MediaBin>::value) {
        std::apply([this, member](const auto&... each) { (this->*member)(each...); }, arguments);
    } else {
        // The first argument picks the media and the others are passed on: (4, x) calls member(x)
        // on media 4. When findKind answers null the command ends here.
        std::apply(
            [this, where, member](MediaID id, const auto&... rest) {
                if (Kind* media = findKind<Kind>(id, where))
                    (media->*member)(rest...);
            },
            arguments);
    }
}

// Turns a row into a public member that packs its parameters into the row's Args and calls
// runCommand. The stringised name makes the report read, for example, "MediaBin::restartMedia".
#define OV2_MEDIABIN_COMMAND(Command, name, params, args, Kind, member, completion, project)                  \
    void MediaBin::name params                                                                                 \
    {                                                                                                          \
        runCommand<Kind>("MediaBin::" #name, &Kind::member,                                                    \
                         mediacommand::Command::Args{OV2_MEDIA_COMMAND_LIST args});                            \
    }
// The class declares its commands from this same list, so declarations and definitions stay
// matched row by row.
OV2_MEDIA_COMMANDS(OV2_MEDIABIN_COMMAND)
#undef OV2_MEDIABIN_COMMAND

void MediaBin::requestMediaPreview(MediaID id, PreviewCallback callback)
{
    if (!ov_verify(bool(callback), OV_CHECK_MSG("src/media/mediabin", QStringLiteral("Preview without a callback"))))
        return;
    // hasMedia comes first because media() would report an unknown identifier, which a preview
    // request may well carry.
    if (hasMedia(id)) {
        media(id)->requestPreview(std::move(callback));
        return;
    }
    QImage blank(100, 100, QImage::Format_RGBA8888);
    // A new QImage has undefined pixels, so the fill is needed. The callback then runs inside this
    // call.
    blank.fill(Qt::transparent);
    callback(std::move(blank));
}

// ---- Per-media settings.

namespace {

// What each row sets: its media kind, the member the value goes to and the
// command named in the report of an unknown identifier.
template<class Setting>
struct SettingTarget;

// One specialisation for each row. The primary template has no body, so a setting without a row
// fails to compile instead of doing nothing.
#define OV2_MEDIABIN_TARGET(Setting, setter, Type, MediaKind, member, completion, project)                      \
    template<>                                                                                                 \
    struct SettingTarget<mediasetting::Setting>                                                                \
    {                                                                                                          \
        using Kind = MediaKind;                                                                                \
        static constexpr auto member_ = &MediaKind::member;                                                   \
        static constexpr const char* where = "MediaBin::" #setter;                                             \
    };
OV2_MEDIA_SETTINGS(OV2_MEDIABIN_TARGET)
#undef OV2_MEDIABIN_TARGET

// The member takes the row's value as its own parameter type (an enum's
// number, a float as a double).
template<class Kind, class Owner, class Param, class Value>
void applySetting(Kind& media, void (Owner::*member)(Param), const Value& value)
{
    (media.*member)(static_cast<Param>(value));
}

// What each reply row sets and reads.
template<class Setting>
struct ReplySettingTarget;

// Like the table above, with the getter that reads the value back.
#define OV2_MEDIABIN_REPLY_TARGET(Setting, setter, Type, MediaKind, member, getter, project)                   \
    template<>                                                                                                 \
    struct ReplySettingTarget<mediasetting::Setting>                                                           \
    {                                                                                                          \
        using Kind = MediaKind;                                                                                \
        static constexpr auto member_ = &MediaKind::member;                                                   \
        static constexpr auto getter_ = &MediaKind::getter;                                                   \
        static constexpr const char* where = "MediaBin::" #setter;                                             \
    };
OV2_MEDIA_REPLY_SETTINGS(OV2_MEDIABIN_REPLY_TARGET)
#undef OV2_MEDIABIN_REPLY_TARGET

} // namespace

template<class Setting>
bool MediaBin::setMediaSettingWithReply(MediaID id, mediasetting::Arg<typename Setting::Value> value,
                                        typename Setting::Value* current)
{
    using Target = ReplySettingTarget<Setting>;
    auto* media = findKind<typename Target::Kind>(id, Target::where);
    if (!media)
        return false;
    // The value is passed without the cast applySetting makes, so the member must accept the row's
    // type itself and answer whether it changed.
    const bool changed = (media->*Target::member_)(value);
    // Read back after the call, also when nothing changed: if the member refuses a value, current
    // receives the one the media kept. A false answer alone does not tell this from an absent
    // media.
    if (current)
        *current = (media->*Target::getter_)();
    return changed;
}

// The template's body is visible only here, so each row is instantiated explicitly; callers
// elsewhere link against these.
#define OV2_MEDIABIN_REPLY_SETTING(Setting, setter, Type, Kind, member, getter, project)                      \
    template bool MediaBin::setMediaSettingWithReply<mediasetting::Setting>(MediaID, mediasetting::Arg<Type>,    \
                                                                            Type*);
OV2_MEDIA_REPLY_SETTINGS(OV2_MEDIABIN_REPLY_SETTING)
#undef OV2_MEDIABIN_REPLY_SETTING

template<class Setting>
void MediaBin::setMediaSetting(MediaID id, mediasetting::Arg<typename Setting::Value> value)
{
    using Target = SettingTarget<Setting>;
    // An absent media or one of another kind drops the value, and the caller is not told.
    if (auto* media = findKind<typename Target::Kind>(id, Target::where))
        applySetting(*media, Target::member_, value);
}

#define OV2_MEDIABIN_SETTING(Setting, setter, Type, Kind, member, completion, project)                        \
    template void MediaBin::setMediaSetting<mediasetting::Setting>(MediaID, mediasetting::Arg<Type>);
// As for the reply rows, a setting missing from this list would compile at the caller but fail to
// link.
OV2_MEDIA_SETTINGS(OV2_MEDIABIN_SETTING)
#undef OV2_MEDIABIN_SETTING

} // namespace OV2
