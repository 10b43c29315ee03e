#pragma once

// The GL manager's media playback, playlists and media settings: the door of
// every playback and playlist command and of every media setting, previews,
// and the export mode. GLManager derives from this family, and callers reach
// it as the manager's own commands; the bodies (src/media/mediacommands.cpp)
// post through the manager.

#include "src/core/base/ids.h"
#include "src/core/mediacommands.h"
#include "src/core/mediasettings.h"

#include <atomic>
#include <functional>
#include <utility>

class QPixmap;

namespace OV2 {

class GLManager;
class MediaBin;

class GLPlaybackCommands
{
public:
    // Media settings: one door for every row of src/core/mediasettings.h.
    // The value reaches the media bin on the render thread, which hands it to
    // the media of the row's kind (a media of another kind ignores it); done
    // runs there once it has, also for a media of another kind or none. A
    // row whose change is the project's marks the project modified.
    template<class Setting>
    void setMediaSetting(MediaID id, mediasetting::Arg<typename Setting::Value> value,
                         std::function<void()> done = {});
    // A reply row's door (src/core/mediasettings.h): the callback gets, on
    // the render thread, whether the value changed and the media's value now
    // (no change and the value asked for, for an absent media).
    template<class Setting>
    void setMediaSettingWithReply(MediaID id, mediasetting::Arg<typename Setting::Value> value,
                                  std::function<void(bool, typename Setting::Value)> callback);
    // The rows' named setters (setVideoVolume, seekVideo, setMediaLoopMode,
    // ...; seekVideo's position: 0 start, 1 end) are MediaSettingDoors'.

    // Playback and playlist commands: one door for every row of
    // src/core/mediacommands.h. The arguments reach the media bin on the
    // render thread, where the row runs; done runs there once it has, also
    // for a media of another kind or none. A row whose change is the
    // project's marks the project modified.
    template<class Command>
    void mediaCommand(typename Command::Args args, std::function<void()> done = {})
    {
        postToMediaBin([args = std::move(args)](MediaBin& bin) { Command::run(bin, args); }, std::move(done),
                       Command::change == mediacommand::Change::Marks);
    }
    // The rows' named commands (startMediaDisplay(id), restartMedia(id,
    // done), movePlaylistMember(playlist, member, index), ...).
#define OV2_GLMEDIA_COMMAND_NoDone(Command, name, params, args)                                 \
    void name params { mediaCommand<mediacommand::Command>({OV2_MEDIA_COMMAND_LIST args}); }
#define OV2_GLMEDIA_COMMAND_Done(Command, name, params, args)                                   \
    void name(OV2_MEDIA_COMMAND_LIST params, std::function<void()> done = {})                   \
    {                                                                                           \
        mediaCommand<mediacommand::Command>({OV2_MEDIA_COMMAND_LIST args}, std::move(done));    \
    }
#define OV2_GLMEDIA_COMMAND(Command, name, params, args, Kind, member, completion, project)     \
    OV2_GLMEDIA_COMMAND_##completion(Command, name, params, args)
    OV2_MEDIA_COMMANDS(OV2_GLMEDIA_COMMAND)
#undef OV2_GLMEDIA_COMMAND
#undef OV2_GLMEDIA_COMMAND_Done
#undef OV2_GLMEDIA_COMMAND_NoDone

    // The render thread makes the picture; the pixmap is made from it on the
    // GUI thread, where the callback runs (through the installed GUI poster).
    // For an identifier that names no media the callback gets an empty
    // 100 x 100 pixmap, also on the GUI thread.
    void requestMediaPreview(MediaID id, std::function<void(QPixmap&&)> callback);
    // Every media restarts in (or leaves) export mode; frames advance by the
    // fixed frame step; the render clock starts again from 0.
    void setVideoExportMode(bool enabled);
    bool videoExportMode() const { return m_videoExportMode.load(); }

protected:
    GLPlaybackCommands() = default;
    ~GLPlaybackCommands() = default;

private:
    GLManager& self();
    // The one post of the commands and settings: op runs on the media bin
    // on the render thread, then done.
    void postToMediaBin(std::function<void(MediaBin&)> op, std::function<void()> done, bool modified);

    std::atomic<bool> m_videoExportMode{false};
};

} // namespace OV2
