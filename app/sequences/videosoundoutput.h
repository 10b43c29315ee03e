#pragma once

// While it lives, every video made plays its sound through the audio
// engine: it installs the media's sink factory, and on its way out removes
// it and detaches the sinks still alive, before the engine goes.

#include "app/sequences/mixeraudiosink.h"

#include <memory>

namespace OV2 {

class AudioEngine;

class VideoSoundOutput
{
public:
    explicit VideoSoundOutput(AudioEngine* engine);
    ~VideoSoundOutput();
    VideoSoundOutput(const VideoSoundOutput&) = delete;
    VideoSoundOutput& operator=(const VideoSoundOutput&) = delete;

    std::shared_ptr<MixerAudioSink> makeSink() const;

private:
    std::shared_ptr<MixerAudioSink::Mixer> m_mixer;
};

} // namespace OV2
