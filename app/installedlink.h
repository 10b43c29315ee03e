#pragma once

// The one object of a kind that the code below it reaches: the part above
// that implements it installs it while it lives and takes it out as it goes;
// the parts below read it, from any thread.

#include <atomic>

namespace OV2 {

template<class T>
class InstalledLink
{
public:
    // The installed object, or null. install(nullptr) takes it out.
    static T* installed() { return s_installed.load(std::memory_order_acquire); }
    static void install(T* link) { s_installed.store(link, std::memory_order_release); }

private:
    static inline std::atomic<T*> s_installed{nullptr};
};

} // namespace OV2
