#pragma once

// The GL manager's media playback and media settings: showing, restarting
// and previewing the media of the media bin, each media setting's door, and
// the export mode. GLManager derives from this family, and callers reach it
// as the manager's own commands; the bodies (src/media/mediacommands.cpp)
// post through the manager.

#include "src/core/base/ids.h"
#include "src/core/mediasettings.h"

#include <atomic>
#include <functional>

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

    // Playback. Completions run on the render thread once the
    // media has applied the change, also when the media is of another kind.
    void startMediaDisplay(MediaID id);
    void endMediaDisplay(MediaID id);
    void restartMedia(MediaID id, std::function<void()> done = {});
    // The render thread makes the picture; the pixmap is made from it on the
    // GUI thread, where the callback runs (through the installed GUI poster).
    // For an identifier that names no media the callback gets an empty
    // 100 x 100 pixmap, also on the GUI thread.
    void requestMediaPreview(MediaID id, std::function<void(QPixmap&&)> callback);
    void reconnectStreamMedia(MediaID id, std::function<void()> done = {});
    // Every media restarts in (or leaves) export mode; frames advance by the
    // fixed frame step; the render clock starts again from 0.
    void setVideoExportMode(bool enabled);
    bool videoExportMode() const { return m_videoExportMode.load(); }

protected:
    GLPlaybackCommands() = default;
    ~GLPlaybackCommands() = default;

private:
    GLManager& self();
    void withMedia(std::function<void(MediaBin&)> op, std::function<void()> done, bool modified);

    std::atomic<bool> m_videoExportMode{false};
};

} // namespace OV2
