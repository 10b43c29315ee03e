/*
 * Holds the one process-wide sink factory and calls it under its mutex, so a factory must not call
 * either function here; an empty one gives null.
 */
#include "src/media/audiosink.h"

#include <mutex>

namespace OV2 {

namespace {
std::mutex g_factoryMutex;
AudioSinkFactory& factory()
{
    static AudioSinkFactory f;
    return f;
}
} // namespace

void setAudioSinkFactory(AudioSinkFactory f)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    factory() = std::move(f);
}

std::shared_ptr<AudioSink> makeAudioSink()
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    return factory() ? factory()() : nullptr;
}

} // namespace OV2
