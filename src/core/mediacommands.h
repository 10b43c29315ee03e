#pragma once

// The playback and playlist commands a media takes, one row each. The GL
// manager's door (GLManager::mediaCommand) posts a row's arguments to the
// render thread, where the row runs on the media bin: it calls the bin's
// member of the command's name with them (MediaBin::restartMedia for
// restartMedia). Each row is a type here (mediacommand::RestartMedia) that
// names it to the door; the GL manager's and the media bin's named commands
// are made from the rows.
//
// Columns: the command; its named command, which is also the media bin's
// member that carries it out; its parameters and the arguments they hand
// on; whether the GL manager's named command takes a completion, which runs
// on the render thread once the bin has run the command (Done), or not
// (NoDone); whether the command changes the project (Marks: it marks the
// project modified) or only the playback (Keeps).
//
// The members: startMediaDisplay shows the media once it has loaded,
// restartMedia pushes its texture again and starts from the beginning,
// reconnectStreamMedia attaches a stream again to its device with every
// other stream of that device; addMediaToPlaylist adds a media outside any
// playlist at index (appended when negative); the playlist's steps wrap
// around. A media of another kind ignores a command; an identifier the bin
// does not hold is reported.
#define OV2_MEDIA_COMMANDS(X)                                                                                    \
    X(StartMediaDisplay, startMediaDisplay, (MediaID id), (id), NoDone, Keeps)                                   \
    X(EndMediaDisplay, endMediaDisplay, (MediaID id), (id), NoDone, Keeps)                                       \
    X(RestartMedia, restartMedia, (MediaID id), (id), Done, Keeps)                                               \
    X(ReconnectStreamMedia, reconnectStreamMedia, (MediaID id), (id), Done, Keeps)                               \
    X(AddMediaToPlaylist, addMediaToPlaylist, (MediaID playlist, MediaID member, int index),                     \
      (playlist, member, index), NoDone, Marks)                                                                  \
    X(MovePlaylistMember, movePlaylistMember, (MediaID playlist, MediaID member, int index),                     \
      (playlist, member, index), NoDone, Marks)                                                                  \
    X(PlayPlaylistMember, playPlaylistMember, (MediaID playlist, MediaID member), (playlist, member), NoDone,     \
      Keeps)                                                                                                     \
    X(RewindPlaylist, rewindPlaylist, (MediaID playlist), (playlist), NoDone, Keeps)                             \
    X(PlayNextPlaylistMember, playNextPlaylistMember, (MediaID playlist), (playlist), NoDone, Keeps)             \
    X(PlayPreviousPlaylistMember, playPreviousPlaylistMember, (MediaID playlist), (playlist), NoDone, Keeps)     \
    X(ClearReservedMediaIds, clearReservedMediaIds, (), (), NoDone, Keeps)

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

#define OV2_MEDIA_COMMAND_ROW(Command, name, params, args, completion, project) \
    struct Command : Row<void params, Change::project>                          \
    {                                                                           \
        static void run(MediaBin& bin, const Args& arguments);                  \
    };
OV2_MEDIA_COMMANDS(OV2_MEDIA_COMMAND_ROW)
#undef OV2_MEDIA_COMMAND_ROW

} // namespace mediacommand

} // namespace OV2
