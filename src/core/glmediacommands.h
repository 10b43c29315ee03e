#pragma once

// The GL manager's media commands: making and removing the media of the
// media bin, the playlists, and the media identifiers. GLManager derives
// from this family, and callers reach it as the manager's own commands; the
// bodies (src/media/mediacommands.cpp) post through the manager.

#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"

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
    void addCameraMedia(MediaCallback callback, MediaID requested = MediaID());
    void addCameraMediaToPlaylist(MediaCallback callback, MediaID playlist, int index, MediaID requested = MediaID());
    void addDeckLinkMedia(MediaCallback callback, MediaID requested = MediaID());
    void addDeckLinkMediaToPlaylist(MediaCallback callback, MediaID playlist, int index,
                                    MediaID requested = MediaID());
    void addGifMedia(MediaCallback callback, const std::string& path, MediaID requested = MediaID());
    void addGifMediaToPlaylist(MediaCallback callback, MediaID playlist, const std::string& path, int index,
                               MediaID requested = MediaID());
    void addImageMedia(MediaCallback callback, const std::string& path, MediaID requested = MediaID());
    void addImageMediaToPlaylist(MediaCallback callback, MediaID playlist, const std::string& path, int index,
                                 MediaID requested = MediaID());
    void addNDIMedia(MediaCallback callback, MediaID requested = MediaID());
    void addNDIMediaToPlaylist(MediaCallback callback, MediaID playlist, int index, MediaID requested = MediaID());
    void addPlaylistMedia(MediaCallback callback, MediaID requested = MediaID());
    // requestedEffect: the shader effect's identifier (0: any).
    void addShaderMedia(MediaCallback callback, const std::string& path, MediaID requested = MediaID(),
                        int requestedEffect = 0);
    void addShaderMediaToPlaylist(MediaCallback callback, MediaID playlist, const std::string& path, int index,
                                  MediaID requested = MediaID(), int requestedEffect = 0);
    void addSpoutSyphonMedia(MediaCallback callback, MediaID requested = MediaID());
    void addSpoutSyphonMediaToPlaylist(MediaCallback callback, MediaID playlist, int index,
                                       MediaID requested = MediaID());
    void addTextMedia(MediaCallback callback, MediaID requested = MediaID());
    void addTextMediaToPlaylist(MediaCallback callback, MediaID playlist, int index, MediaID requested = MediaID());
    void addVideoMedia(MediaCallback callback, const std::string& path, MediaID requested = MediaID());
    void addVideoMediaToPlaylist(MediaCallback callback, MediaID playlist, const std::string& path, int index,
                                 MediaID requested = MediaID());
    // Removes the media (a playlist with its members) and their texture
    // ressources.
    void removeMedia(MediaID id);
    void removeMediaFromPlaylist(MediaID member, MediaID playlist);
    // index -1: after the last member.
    void addMediaToPlaylist(MediaID playlist, MediaID member, int index);
    void movePlaylistMember(MediaID playlist, MediaID member, int index);
    void playPlaylistMember(MediaID playlist, MediaID member);
    void rewindPlaylist(MediaID playlist);
    void playNextPlaylistMember(MediaID playlist);
    void playPreviousPlaylistMember(MediaID playlist);
    // The callback gets whether the identifier is now reserved.
    void reserveMediaId(MediaID id, std::function<void(bool)> callback);
    void clearReservedMediaIds();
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
    void createMedia(MediaCallback callback, std::function<MediaID(MediaBin&, Ressource**)> create);
    void removeMediaRessources(const std::vector<RessourceID>& textures);
    void withMediaBin(std::function<void(MediaBin&)> op, bool modified);
};

} // namespace OV2
