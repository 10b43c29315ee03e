#pragma once

// The settings a media takes, one row each. The GL manager's door
// (GLManager::setMediaSetting) posts a row's value to the render thread, where
// the media bin's door (MediaBin::setMediaSetting) hands it to the member of
// the row's media kind; a media of another kind ignores it. Each row is a
// type here (mediasetting::VideoVolume) that names it to the doors, and
// MediaSettingDoors gives both classes each row's named setter.
//
// Columns: the setting; its named setter; the value it carries; the media
// kind that takes it and the member called with the value; whether the GL
// manager's named setter takes a completion (Done) or not (NoDone); whether
// the change is the project's (Marks: it marks the project modified) or only
// the playback's (Keeps).
#define OV2_MEDIA_SETTINGS(X)                                                                                    \
    X(VideoPosition, seekVideo, float, VideoMedia, seekToRatio, Done, Keeps)                                    \
    X(VideoPlaybackSpeed, setVideoPlaybackSpeed, float, VideoMedia, setPlaybackSpeed, NoDone, Marks)            \
    X(VideoPlaybackDirection, setVideoPlaybackDirection, OV2::VideoPlaybackDirection, VideoMedia,               \
      setPlaybackDirection, NoDone, Marks)                                                                       \
    X(VideoVolume, setVideoVolume, float, VideoMedia, setVolume, NoDone, Marks)                                 \
    X(VideoStartPosition, setVideoStartPosition, std::int64_t, VideoMedia, setStartPosition, NoDone, Marks)     \
    X(VideoEndPosition, setVideoEndPosition, std::int64_t, VideoMedia, setEndPosition, NoDone, Marks)           \
    X(VideoHardwareAcceleration, setVideoHardwareAcceleration, bool, VideoMedia, setHardwareAcceleration, Done, \
      Keeps)                                                                                                     \
    X(MediaDuration, setMediaDuration, int, TimedMedia, setDurationMs, NoDone, Marks)                           \
    X(MediaBeatDuration, setMediaBeatDuration, OV2::Beats, TimedMedia, setDurationBeats, NoDone, Marks)          \
    X(MediaUsesBeatDuration, setMediaUsesBeatDuration, bool, TimedMedia, setUsesBeats, NoDone, Marks)           \
    X(MediaResolution, setMediaResolution, QSize, Media, setSize, Done, Marks)                                   \
    X(Text, setText, QString, TextMedia, setText, NoDone, Marks)                                                 \
    X(TextFontFamily, setTextFontFamily, QString, TextMedia, setFontFamily, NoDone, Marks)                       \
    X(TextFontSize, setTextFontSize, int, TextMedia, setFontSize, NoDone, Marks)                                 \
    X(TextHorizontalAlignment, setTextHorizontalAlignment, Qt::AlignmentFlag, TextMedia, setAlignment, NoDone,  \
      Marks)                                                                                                     \
    X(StreamDevice, setStreamDevice, QString, StreamMedia, setDeviceName, Done, Marks)                           \
    X(NDISender, setNDISender, QString, NDIMedia, setSenderName, Done, Marks)                                    \
    X(SpoutSyphonSender, setSpoutSyphonSender, QString, SpoutSyphonMedia, setSenderName, Done, Marks)

// Settings whose door reports back whether the media took the value and the
// media's value now (a media may refuse the value asked for: following the
// next member needs a playlist). Columns: the setting; its named setter; the
// value it carries; the media kind, its member that takes the value (and
// returns whether it changed) and the member that reads it; Marks or Keeps.
#define OV2_MEDIA_REPLY_SETTINGS(X)                                                                              \
    X(LoopMode, setMediaLoopMode, OV2::MediaLoopMode, Media, setLoopMode, loopMode, Marks)

#include "src/core/base/beats.h"

#include <QSize>
#include <QString>
#include <QtGlobal>

#include "src/core/base/ids.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace OV2 {

enum class MediaLoopMode : std::int32_t;
enum class VideoPlaybackDirection : std::int32_t;

namespace mediasetting {

enum class Change { Marks, Keeps };

// How a door takes a row's value: a class by reference, anything else by value.
template<class Value>
using Arg = std::conditional_t<std::is_class<Value>::value, const Value&, Value>;

#define OV2_MEDIA_SETTING_ROW(Setting, setter, Type, Kind, member, completion, project) \
    struct Setting                                                                      \
    {                                                                                   \
        using Value = Type;                                                             \
        static constexpr Change change = Change::project;                               \
    };
OV2_MEDIA_SETTINGS(OV2_MEDIA_SETTING_ROW)
#undef OV2_MEDIA_SETTING_ROW

#define OV2_MEDIA_REPLY_SETTING_ROW(Setting, setter, Type, Kind, member, getter, project) \
    struct Setting                                                                        \
    {                                                                                     \
        using Value = Type;                                                               \
        static constexpr Change change = Change::project;                                 \
    };
OV2_MEDIA_REPLY_SETTINGS(OV2_MEDIA_REPLY_SETTING_ROW)
#undef OV2_MEDIA_REPLY_SETTING_ROW

} // namespace mediasetting

// The rows' named setters, in a class with the rows' one door
// setMediaSetting<Setting>(id, value[, done]): setVideoVolume(id, volume) is
// setMediaSetting<mediasetting::VideoVolume>(id, volume). A row marked Done
// hands its completion on to a family whose door takes one (the GL
// manager's: it runs once the media has the value).
template<class Family>
class MediaSettingDoors
{
public:
#define OV2_MEDIA_SETTING_DOOR_Done(Setting, setter, Type)                                                     \
    template<class... Done>                                                                                    \
    void setter(MediaID id, mediasetting::Arg<Type> value, Done&&... done)                                     \
    {                                                                                                          \
        family().template setMediaSetting<mediasetting::Setting>(id, value, std::forward<Done>(done)...);       \
    }
#define OV2_MEDIA_SETTING_DOOR_NoDone(Setting, setter, Type)                                                   \
    void setter(MediaID id, mediasetting::Arg<Type> value)                                                     \
    {                                                                                                          \
        family().template setMediaSetting<mediasetting::Setting>(id, value);                                   \
    }
#define OV2_MEDIA_SETTING_DOOR(Setting, setter, Type, Kind, member, completion, project)                       \
    OV2_MEDIA_SETTING_DOOR_##completion(Setting, setter, Type)
    OV2_MEDIA_SETTINGS(OV2_MEDIA_SETTING_DOOR)
#undef OV2_MEDIA_SETTING_DOOR
#undef OV2_MEDIA_SETTING_DOOR_NoDone
#undef OV2_MEDIA_SETTING_DOOR_Done
    // A reply row's setter hands on what takes the reply: the GL manager's
    // callback (whether the value changed, the media's value now), or where
    // the bin writes the value now.
#define OV2_MEDIA_REPLY_SETTING_DOOR(Setting, setter, Type, Kind, member, getter, project)                     \
    template<class... Reply>                                                                                   \
    decltype(auto) setter(MediaID id, mediasetting::Arg<Type> value, Reply&&... reply)                         \
    {                                                                                                          \
        return family().template setMediaSettingWithReply<mediasetting::Setting>(id, value,                    \
                                                                                 std::forward<Reply>(reply)...); \
    }
    OV2_MEDIA_REPLY_SETTINGS(OV2_MEDIA_REPLY_SETTING_DOOR)
#undef OV2_MEDIA_REPLY_SETTING_DOOR

protected:
    MediaSettingDoors() = default;
    ~MediaSettingDoors() = default;

private:
    Family& family() { return static_cast<Family&>(*this); }
};

} // namespace OV2
