#pragma once

// The playback and playlist commands a media takes, one row each. The GL
// manager's door (GLManager::mediaCommand) posts a row's arguments to the
// render thread, where the row runs on the media bin: the bin's named
// command (MediaBin::restartMedia for restartMedia) finds the media of the
// row's kind that the first identifier names and calls the row's member
// with the other arguments; a media of another kind ignores the command, an
// identifier the bin does not hold is reported. A row of kind MediaBin is
// the bin's own: its member, a member of the bin, takes every argument.
// Each row is a type here (mediacommand::RestartMedia) that names it to the
// door; the GL manager's and the media bin's named commands are made from
// the rows.
//
// Columns: the command; its named command; its parameters and the
// arguments they hand on; the kind it goes to and the member called there;
// whether the GL manager's named command takes a completion, which runs on
// the render thread once the bin has run the command (Done), or not
// (NoDone); whether the command changes the project (Marks: it marks the
// project modified) or only the playback (Keeps).
#define OV2_MEDIA_COMMANDS(X)                                                                                    \
    X(StartMediaDisplay, startMediaDisplay, (MediaID id), (id), Media, startDisplayWhenLoaded, NoDone, Keeps)    \
    X(EndMediaDisplay, endMediaDisplay, (MediaID id), (id), Media, endDisplay, NoDone, Keeps)                    \
    X(RestartMedia, restartMedia, (MediaID id), (id), Media, resetPlayback, Done, Keeps)                         \
    X(ReconnectStreamMedia, reconnectStreamMedia, (MediaID id), (id), StreamMedia, restartStream, Done, Keeps)   \
    X(AddMediaToPlaylist, addMediaToPlaylist, (MediaID playlist, MediaID member, int index),                     \
      (playlist, member, index), MediaBin, joinPlaylist, NoDone, Marks)                                          \
    X(MovePlaylistMember, movePlaylistMember, (MediaID playlist, MediaID member, int index),                     \
      (playlist, member, index), PlaylistMedia, moveMember, NoDone, Marks)                                       \
    X(PlayPlaylistMember, playPlaylistMember, (MediaID playlist, MediaID member), (playlist, member),            \
      PlaylistMedia, selectMedia, NoDone, Keeps)                                                                 \
    X(RewindPlaylist, rewindPlaylist, (MediaID playlist), (playlist), PlaylistMedia, selectFirst, NoDone, Keeps) \
    X(PlayNextPlaylistMember, playNextPlaylistMember, (MediaID playlist), (playlist), PlaylistMedia, selectNext, \
      NoDone, Keeps)                                                                                             \
    X(PlayPreviousPlaylistMember, playPreviousPlaylistMember, (MediaID playlist), (playlist), PlaylistMedia,     \
      selectPrevious, NoDone, Keeps)                                                                             \
    X(ClearReservedMediaIds, clearReservedMediaIds, (), (), MediaBin, forgetReservedMediaIds, NoDone, Keeps)

// A parenthesised list without its parentheses: a row's parameters inside a
// longer list, its arguments inside braces.
#define OV2_MEDIA_COMMAND_LIST(...) __VA_ARGS__

#include "src/core/base/ids.h"
#include "src/core/mediasettings.h"

#include <tuple>
#include <type_traits>

namespace OV2 {

class MediaBin;

namespace mediacommand {

using Change = mediasetting::Change;

// What every row has: its arguments, kept as the door posts them, and
// whether it marks the project. A row adds run(bin, args), what it does on
// the media bin on the render thread.
template<class Signature, Change project>
struct Row;

template<class... Params, Change project>
struct Row<void(Params...), project>
{
    using Args = std::tuple<std::decay_t<Params>...>;
    static constexpr Change change = project;
};

#define OV2_MEDIA_COMMAND_ROW(Command, name, params, args, Kind, member, completion, project) \
    struct Command : Row<void params, Change::project>                                          \
    {                                                                                           \
        static void run(MediaBin& bin, const Args& arguments);                                  \
    };
OV2_MEDIA_COMMANDS(OV2_MEDIA_COMMAND_ROW)
#undef OV2_MEDIA_COMMAND_ROW

} // namespace mediacommand

} // namespace OV2
