#pragma once

// Where the sound of a played file goes. The player decodes the file's first
// audio stream on its worker, resamples it to interleaved float stereo at
// 48 kHz, applies the volume and writes it here, ahead of the picture by at
// most the player's queue; the sink plays it (or records it, in the tests).
// Sound follows normal-speed forward playing only: other speeds, backward
// playing and export steps are silent.
//
// While sound plays, the sink's own clock leads: a sink that can tell which
// sample is being heard (heardMs) sets the pace of the picture, so a device
// whose clock drifts from the system's, or that starts late, keeps lips and
// beats in place. A sink that cannot tell leaves the picture on the
// system's clock, with the sound written by its time stamps.

#include <cstdint>
#include <functional>
#include <memory>

namespace OV2 {

class AudioSink
{
public:
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;

    virtual ~AudioSink() = default;
    // Worker thread: frames of Channels interleaved samples that start at
    // ptsMs of the file.
    virtual void write(const float* samples, int frames, double ptsMs) = 0;
    // Worker or render thread: a seek, a pause or the end; what is queued
    // and not yet heard is dropped.
    virtual void flush() = 0;
    // Render thread (under the player's lock: it must not call the player):
    // the time in ms of the file of the sound being heard now; negative
    // while the sink cannot tell (nothing heard since the last flush, or no
    // device clock).
    virtual double heardMs() const { return -1.0; }
    // Render or GUI thread (under the player's lock): the picture stopped or
    // started; a sink with a device holds what it has while paused, so the
    // sound of the shown frame comes back with the picture.
    virtual void setPaused(bool paused) { (void)paused; }
};

// The program has no sound output of its own: whoever owns one installs a
// factory, and every video made afterwards writes to a sink it makes. With
// none installed, sound is not decoded.
using AudioSinkFactory = std::function<std::shared_ptr<AudioSink>()>;
void setAudioSinkFactory(AudioSinkFactory factory);
std::shared_ptr<AudioSink> makeAudioSink();

} // namespace OV2
