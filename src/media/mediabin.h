#pragma once

// Render-side registry of every media of the running project. It creates the
// media of each kind under their MediaID, hands them the render context,
// drives them once per frame (rendering, fixed steps during video export),
// forwards the GL manager's per-media commands and deletes media, a
// playlist's members with it. Render thread only, except media()/hasMedia(),
// which the GL manager may call under its own lock while no task changes the
// list.
//
// Commands for a media of another kind do nothing; an identifier the bin does
// not hold is reported (ov_verify) and the command skipped.

#include "Quill/opaquelist.h"
#include "src/core/base/beats.h"
#include "src/core/glshadereffectid.h"
#include "src/core/base/ids.h"
#include "src/core/glworker.h"
#include "src/core/mediacommands.h"
#include "src/core/mediakinds.h"
#include "src/core/mediasettings.h"
#include "src/media/media.h"
#include "src/media/mediakind.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QOpenGLContext;
class QSurface;

namespace OV2 {

class GLRenderer;
class GLShaderEffectManager;
class PlaylistMedia;
class Renderable;
class Ressource;


class MediaBin : public MediaSettingDoors<MediaBin>
{
public:
    // Runs once per frame with the frame's time step in milliseconds (0 when
    // the frame follows the wall clock).
    using Updater = std::function<void(double stepMs)>;
    using PreviewCallback = Media::PreviewCallback;

    MediaBin() = default;
    // Frees the GL of every media when still initialised, then deletes them
    // (playlists through removeMedia, so no member is left behind).
    ~MediaBin();

    MediaBin(const MediaBin&) = delete;
    MediaBin& operator=(const MediaBin&) = delete;

    // What shader media use: the effects' owner and the renderer's effect
    // pass. Without a manager, the one of the running render pipeline.
    void setShaderEffectManager(GLShaderEffectManager* effects) { m_effects = effects; }
    void setRenderer(GLRenderer* renderer) { m_renderer = renderer; }

    // ---- GL life cycle and frames.
    // Once: keeps context and surface and initialises every media's GL.
    void initGL(QOpenGLContext* context, QSurface* surface);
    // Frees every media's GL and forgets the context.
    void releaseAllGL();
    bool isGLInitialized() const { return m_glInitialized; }
    // Per frame: the context current, every renderable media renders.
    void updateFrame();
    // Video export: every playing media outside a playlist (displayed, not
    // ended) advances by exactly this step.
    void advanceFixedStep(double stepMs);
    // Whether a media that renders every frame (video, shader, camera,
    // network input) is displayed and not held at its end: its next frame
    // may differ from the last.
    bool hasMovingMedia() const;
    // Every media ends its display, starts from the beginning, and from now
    // on follows (on) or leaves (off) the export's fixed steps.
    void setExportMode(bool on);
    bool exportMode() const { return m_exportMode; }

    void addUpdater(Updater updater) { m_updaters.push_back(std::move(updater)); }
    std::uint64_t frameCount() const { return m_frames; }
    double fixedTimeMs() const { return m_fixedTimeMs; }

    // ---- Creation. The one call makes the media the order asks for (its
    // kind's, under the requested identifier when it is not 0 and free, else
    // a new one), then, for an order to a playlist, it joins the playlist as
    // addMediaToPlaylist does. Answers the media's identifier and, through
    // texture when it is not null, the media's texture ressource for the
    // ressource manager.
    MediaID createMedia(const MediaOrder& order, Ressource** texture);

    // Each kind's named creation, from its row of OV2_MEDIA_KINDS:
    // add<Kind>Media(own arguments, texture, requested) and
    // add<Kind>MediaToPlaylist(playlist, own arguments, texture, index,
    // requested); a shader's own arguments are its file path and, last, the
    // requested effect identifier, a file's its path. A text starts with the
    // text "Hello\nOrvane !".
#define OV2_MEDIABIN_ADD_Nothing(Kind)                                                                        \
    MediaID add##Kind##Media(Ressource** texture, MediaID requested = MediaID())                               \
    {                                                                                                          \
        return createMedia(MediaOrder{&mediakind::Kind, {}, requested}, texture);                               \
    }
#define OV2_MEDIABIN_ADD_File(Kind)                                                                           \
    MediaID add##Kind##Media(const std::string& path, Ressource** texture, MediaID requested = MediaID())      \
    {                                                                                                          \
        return createMedia(MediaOrder{&mediakind::Kind, path, requested}, texture);                             \
    }
#define OV2_MEDIABIN_ADD_ShaderFile(Kind)                                                                     \
    MediaID add##Kind##Media(const std::string& path, Ressource** texture, MediaID requested = MediaID(),      \
                             GLShaderEffectId requestedEffect = GLShaderEffectId())                           \
    {                                                                                                          \
        return createMedia(MediaOrder{&mediakind::Kind, path, requested, false, MediaID(), -1, requestedEffect}, \
                           texture);                                                                           \
    }
#define OV2_MEDIABIN_TO_PLAYLIST_Nothing(Kind)                                                                \
    MediaID add##Kind##MediaToPlaylist(MediaID playlist, Ressource** texture, int index,                       \
                                       MediaID requested = MediaID())                                          \
    {                                                                                                          \
        return createMedia(MediaOrder{&mediakind::Kind, {}, requested, true, playlist, index}, texture);        \
    }
#define OV2_MEDIABIN_TO_PLAYLIST_File(Kind)                                                                   \
    MediaID add##Kind##MediaToPlaylist(MediaID playlist, const std::string& path, Ressource** texture,         \
                                       int index, MediaID requested = MediaID())                               \
    {                                                                                                          \
        return createMedia(MediaOrder{&mediakind::Kind, path, requested, true, playlist, index}, texture);      \
    }
#define OV2_MEDIABIN_TO_PLAYLIST_ShaderFile(Kind)                                                             \
    MediaID add##Kind##MediaToPlaylist(MediaID playlist, const std::string& path, Ressource** texture,         \
                                       int index, MediaID requested = MediaID(),                               \
                                       GLShaderEffectId requestedEffect = GLShaderEffectId())                 \
    {                                                                                                          \
        return createMedia(MediaOrder{&mediakind::Kind, path, requested, true, playlist, index, requestedEffect}, \
                           texture);                                                                           \
    }
#define OV2_MEDIABIN_KIND(Kind, Class, madeFrom, playlistForm) \
    OV2_MEDIA_KIND_FORMS(OV2_MEDIABIN, Kind, madeFrom, playlistForm)
    OV2_MEDIA_KINDS(OV2_MEDIABIN_KIND)
#undef OV2_MEDIABIN_KIND
#undef OV2_MEDIABIN_TO_PLAYLIST_ShaderFile
#undef OV2_MEDIABIN_TO_PLAYLIST_File
#undef OV2_MEDIABIN_TO_PLAYLIST_Nothing
#undef OV2_MEDIABIN_ADD_ShaderFile
#undef OV2_MEDIABIN_ADD_File
#undef OV2_MEDIABIN_ADD_Nothing

    // ---- Playback and playlist commands: one for each row of
    // src/core/mediacommands.h (startMediaDisplay, restartMedia,
    // addMediaToPlaylist, playNextPlaylistMember, ...), which names the kind
    // of media each goes to and the member it calls there.
#define OV2_MEDIABIN_COMMAND(Command, name, params, args, Kind, member, completion, project) void name params;
    OV2_MEDIA_COMMANDS(OV2_MEDIABIN_COMMAND)
#undef OV2_MEDIABIN_COMMAND

    // ---- Registry.
    // The texture ressource identifiers removeMedia(id) would answer.
    // The ressource manager looks at a ressource when it forgets it, so the
    // caller unregisters these before the media are deleted.
    std::vector<RessourceID> ressourcesOf(MediaID id) const;
    // Deletes the media, a playlist with its members. Answers the texture
    // ressource identifiers of every deleted media, the media's own first;
    // empty when the identifier is not in use. With taken, the media leave
    // the bin but are handed to the caller instead of deleted, members
    // before their playlist: a caller holding locks deletes them once it has
    // let go (a shader's deletion takes the shader-effect manager's lock).
    std::vector<RessourceID> removeMedia(MediaID id, std::vector<std::unique_ptr<Media>>* taken = nullptr);
    // When playlist names a playlist holding member: the member leaves it and
    // is removed as above. Otherwise nothing (empty answer).
    std::vector<RessourceID> removeMediaFromPlaylist(MediaID member, MediaID playlist,
                                                     std::vector<std::unique_ptr<Media>>* taken = nullptr);
    // False for 0, for an identifier already reserved and for one in use.
    bool reserveMediaId(MediaID id);
    // The media, or null (reported) when the identifier is not in use.
    Media* media(MediaID id) const;
    bool hasMedia(MediaID id) const;
    std::size_t mediaCount() const;
    std::vector<MediaID> mediaIds() const;
    // The identifier the next creation without a request gets.
    MediaID nextFreeMediaId() const;
    // Hands out that identifier for a media made later (the GL manager's
    // identifier generation): nothing is stored, the counter moves on.
    MediaID takeNextMediaId();
    std::size_t renderableCount() const { return m_renderables.size(); }

    // ---- Per-media settings: one door for every row of
    // src/core/mediasettings.h. The media of the row's kind takes the value;
    // a media of another kind ignores it.
    template<class Setting>
    void setMediaSetting(MediaID id, mediasetting::Arg<typename Setting::Value> value);
    // A reply row's door: whether the value changed; current, when given,
    // receives the media's value as it now is (untouched for an absent
    // media).
    template<class Setting>
    bool setMediaSettingWithReply(MediaID id, mediasetting::Arg<typename Setting::Value> value,
                                  typename Setting::Value* current = nullptr);
    // The rows' named setters are MediaSettingDoors'.

    // ---- Previews. For an identifier not in use the callback gets a
    // transparent 100 x 100 image at once.
    void requestMediaPreview(MediaID id, PreviewCallback callback);

private:
    // The creation steps every kind shares: the identifier, the
    // renderables, the start-up hook, the GL and the export mode.
    MediaID admit(Media* media, MediaID requested, Ressource** texture);
    // where: the command, named in the report of an unknown identifier.
    Media* find(MediaID id, const char* where) const;
    // A command row's work: member on the media of the row's kind that the
    // first argument names, with the others, or on the bin with all.
    template<class Kind, class Member, class Arguments>
    void runCommand(const char* where, Member member, const Arguments& arguments);
    // The bin's own commands (kind MediaBin in the rows). When playlist
    // names a playlist and member a media outside any playlist, the member
    // joins at index (appended when negative).
    void joinPlaylist(MediaID playlist, MediaID member, int index);
    // Every reserved identifier is free again.
    void forgetReservedMediaIds();
    PlaylistMedia* findPlaylist(MediaID id, const char* where) const;
    template<class Kind>
    Kind* findKind(MediaID id, const char* where) const;
    GLShaderEffectManager* shaderEffects() const;

    // The identifier list, which can also forget its reservations.
    struct MediaList : Quill::OpaqueList<MediaID, Media*>
    {
        using OpaqueList::setCounter;
    };

    bool m_glInitialized = false;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    MediaList m_medias;
    // Guards the index against the GL manager's lookups from other threads;
    // never held while a media runs.
    mutable std::mutex m_indexMutex;
    std::vector<Renderable*> m_renderables;
    bool m_exportMode = false;
    GLShaderEffectManager* m_effects = nullptr;
    GLRenderer* m_renderer = nullptr;
    std::vector<Updater> m_updaters;
    std::uint64_t m_frames = 0;
    double m_fixedTimeMs = 0.0;
};

} // namespace OV2
