#pragma once

// The GL manager's media commands: making and removing the media of the
// media bin, and the media identifiers (a playlist's other commands are
// rows of src/core/mediacommands.h, in GLPlaybackCommands). GLManager derives
// from this family, and callers reach it as the manager's own commands; the
// bodies (src/media/mediacommands.cpp) post through the manager.

#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/mediakinds.h"

#include <functional>
#include <string>
#include <vector>

namespace OV2 {

class GLManager;
class Media;
class MediaBin;
class Ressource;

class GLMediaCommands
{
public:
    // Creation callbacks run on the render thread with the media's texture
    // RessourceID (low half) and its MediaID (high half); a requested
    // MediaID in use gives another one.
    using MediaCallback = std::function<void(OpaqueMediaID)>;
    // The one creation command: posts the order; on the render thread the
    // media bin makes the media (and, for an order to a playlist, adds it to
    // the playlist), the ressource manager registers its texture, not owned,
    // and the callback gets both identifiers. Marks the project modified.
    void createMedia(MediaCallback callback, MediaOrder order);
    // Each kind's named commands, from its row of OV2_MEDIA_KINDS
    // (src/core/mediakinds.h): add<Kind>Media(callback, own arguments,
    // requested) and add<Kind>MediaToPlaylist(callback, playlist, own
    // arguments, index, requested); a file's own argument is its path, a
    // shader's its path and, last, the requested effect identifier (0: any).
#define OV2_GLMEDIA_ADD_Nothing(Kind) void add##Kind##Media(MediaCallback callback, MediaID requested = MediaID());
#define OV2_GLMEDIA_ADD_File(Kind)                                                                            \
    void add##Kind##Media(MediaCallback callback, const std::string& path, MediaID requested = MediaID());
#define OV2_GLMEDIA_ADD_ShaderFile(Kind)                                                                      \
    void add##Kind##Media(MediaCallback callback, const std::string& path, MediaID requested = MediaID(),      \
                          int requestedEffect = 0);
#define OV2_GLMEDIA_TO_PLAYLIST_Nothing(Kind)                                                                 \
    void add##Kind##MediaToPlaylist(MediaCallback callback, MediaID playlist, int index,                       \
                                    MediaID requested = MediaID());
#define OV2_GLMEDIA_TO_PLAYLIST_File(Kind)                                                                    \
    void add##Kind##MediaToPlaylist(MediaCallback callback, MediaID playlist, const std::string& path, int index, \
                                    MediaID requested = MediaID());
#define OV2_GLMEDIA_TO_PLAYLIST_ShaderFile(Kind)                                                              \
    void add##Kind##MediaToPlaylist(MediaCallback callback, MediaID playlist, const std::string& path, int index, \
                                    MediaID requested = MediaID(), int requestedEffect = 0);
#define OV2_GLMEDIA_KIND(Kind, Class, madeFrom, playlistForm) \
    OV2_MEDIA_KIND_FORMS(OV2_GLMEDIA, Kind, madeFrom, playlistForm)
    OV2_MEDIA_KINDS(OV2_GLMEDIA_KIND)
#undef OV2_GLMEDIA_KIND
#undef OV2_GLMEDIA_TO_PLAYLIST_ShaderFile
#undef OV2_GLMEDIA_TO_PLAYLIST_File
#undef OV2_GLMEDIA_TO_PLAYLIST_Nothing
#undef OV2_GLMEDIA_ADD_ShaderFile
#undef OV2_GLMEDIA_ADD_File
#undef OV2_GLMEDIA_ADD_Nothing
    // Removes the media (a playlist with its members) and their texture
    // ressources.
    void removeMedia(MediaID id);
    void removeMediaFromPlaylist(MediaID member, MediaID playlist);
    // The callback gets whether the identifier is now reserved.
    void reserveMediaId(MediaID id, std::function<void(bool)> callback);
    // Synchronous, with this manager's lock moved into guard (the render
    // thread deletes media under it); null (reported), guard empty, for an
    // identifier not in use.
    Media* media(MediaID id, ThreadAwareLocker& guard);
    bool hasMedia(MediaID id);
    // A media identifier the bin hands out once.
    void generateMediaID(std::function<void(MediaID)> callback);
    // The media bin (the media commands' area, made on first use).
    MediaBin* mediaBin() const;

protected:
    GLMediaCommands() = default;
    ~GLMediaCommands() = default;

private:
    GLManager& self();
    void removeMediaRessources(const std::vector<RessourceID>& textures);
};

} // namespace OV2
