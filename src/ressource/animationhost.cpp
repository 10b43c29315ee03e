/*
 * Keeps the process-wide animation host behind a mutex and the three band identifiers in atomics,
 * so that threads can read and replace them without further locking.
 */
#include "src/ressource/animationhost.h"

#include <array>
#include <atomic>
#include <mutex>

namespace OV2 {

namespace {

std::mutex g_hostMutex;
std::shared_ptr<AnimationHost> g_host;
std::array<std::atomic<quint32>, 3> g_bands{};

} // namespace

std::shared_ptr<AnimationHost> animationHost()
{
    std::lock_guard<std::mutex> guard(g_hostMutex);
    // Copied under the lock: the caller's share keeps the host alive even if another replaces it
    // right afterwards.
    return g_host;
}

void setAnimationHost(std::shared_ptr<AnimationHost> host)
{
    std::lock_guard<std::mutex> guard(g_hostMutex);
    g_host = std::move(host);
}

void resetAnimationHost(const AnimationHost* host)
{
    std::lock_guard<std::mutex> guard(g_hostMutex);
    // An old host that ends late must not clear its successor.
    if (g_host.get() == host)
        g_host.reset();
}

RessourceID audioBandRessource(int band)
{
    if (band < 0 || band >= int(g_bands.size()))
        return RessourceID();
    return RessourceID(g_bands[std::size_t(band)].load());
}

void setAudioBandRessource(int band, RessourceID id)
{
    if (band >= 0 && band < int(g_bands.size()))
        g_bands[std::size_t(band)] = id.value();
}

} // namespace OV2
