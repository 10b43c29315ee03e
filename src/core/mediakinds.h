#pragma once

// The kinds of media the media bin makes, one row each, and the order that
// asks for one. Both the media bin (MediaBin::createMedia) and the GL manager
// (GLManager::createMedia, which posts the order to the render thread) have
// one creation call taking an order; each kind's named commands
// (addVideoMedia, addVideoMediaToPlaylist, ...) are made from its row and
// call it. What a kind's media is made of and how it starts is its
// MediaKind (src/media/mediakind.h), mediakind::<Kind>.
//
// Columns: the kind (the named commands are add<Kind>Media and
// add<Kind>MediaToPlaylist); the Media class it makes; what its creation
// takes besides the requested identifier: Nothing, File (a file path) or
// ShaderFile (a shader file path, and last the identifier its shader effect
// is made under); whether it has a playlist form (Joins) or not (Alone: a
// playlist joins no playlist).
#define OV2_MEDIA_KINDS(X)                                 \
    X(Camera, CameraMedia, Nothing, Joins)                 \
    X(DeckLink, DeckLinkMedia, Nothing, Joins)             \
    X(Gif, GifMedia, File, Joins)                          \
    X(Image, ImageMedia, File, Joins)                      \
    X(NDI, NDIMedia, Nothing, Joins)                       \
    X(Playlist, PlaylistMedia, Nothing, Alone)             \
    X(Shader, ShaderMedia, ShaderFile, Joins)              \
    X(SpoutSyphon, SpoutSyphonMedia, Nothing, Joins)       \
    X(Text, TextMedia, Nothing, Joins)                     \
    X(Video, VideoMedia, File, Joins)

// A reader of the rows makes each kind's named calls with
// OV2_MEDIA_KIND_FORMS(Prefix, ...) from its own Prefix_ADD_<madeFrom>(Kind)
// and, for a kind with a playlist form, Prefix_TO_PLAYLIST_<madeFrom>(Kind).
#define OV2_MEDIA_KIND_FORMS(Prefix, Kind, madeFrom, playlistForm) \
    Prefix##_ADD_##madeFrom(Kind) OV2_MEDIA_PLAYLIST_FORM_##playlistForm(Prefix, Kind, madeFrom)
#define OV2_MEDIA_PLAYLIST_FORM_Joins(Prefix, Kind, madeFrom) Prefix##_TO_PLAYLIST_##madeFrom(Kind)
#define OV2_MEDIA_PLAYLIST_FORM_Alone(Prefix, Kind, madeFrom)

#include "src/core/base/ids.h"
#include "src/core/glshadereffectid.h"

#include <string>

namespace OV2 {

struct MediaKind;

// What a new media is and where it goes: the media of the kind, under the
// requested identifier (0: any; one in use gives another), in the bin and,
// with toPlaylist, then in the playlist at index (-1: after the last member).
// The media is made even when playlist names no playlist.
struct MediaOrder
{
    const MediaKind* kind = nullptr;
    // The file it shows, for a kind made from one.
    std::string path;
    MediaID requested;
    bool toPlaylist = false;
    MediaID playlist;
    int index = -1;
    // The identifier a shader's effect is made under (0: any).
    GLShaderEffectId requestedEffect;
};

} // namespace OV2
