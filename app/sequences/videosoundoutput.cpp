/*
 * Shares one mixer among the sinks its factory makes; destruction clears the factory before
 * closing the mixer, so the factory makes no sink on a closed one.
 */
#include "app/sequences/videosoundoutput.h"

namespace OV2 {

VideoSoundOutput::VideoSoundOutput(AudioEngine* engine) : m_mixer(std::make_shared<MixerAudioSink::Mixer>(engine))
{
    std::shared_ptr<MixerAudioSink::Mixer> mixer = m_mixer;
    setAudioSinkFactory([mixer]() -> std::shared_ptr<AudioSink> { return std::make_shared<MixerAudioSink>(mixer); });
}

VideoSoundOutput::~VideoSoundOutput()
{
    setAudioSinkFactory({});
    m_mixer->close();
}

std::shared_ptr<MixerAudioSink> VideoSoundOutput::makeSink() const
{
    return std::make_shared<MixerAudioSink>(m_mixer);
}

} // namespace OV2
