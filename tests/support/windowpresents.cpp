/*
 * Counts window presentations by defining the two presenting functions itself, then forwarding
 * each call to the next definition the dynamic linker finds. Both counters sit behind one mutex,
 * which the query functions also take.
 */
#include "support/windowpresents.h"

#include <QBackingStore>
#include <QPoint>
#include <QRegion>

#include <dlfcn.h>

#include <mutex>
#include <unordered_map>

namespace {

struct Presents
{
    std::mutex lock;
    std::unordered_map<unsigned long, int> swaps;
    std::unordered_map<const QWindow*, int> flushes;
};

Presents& presents()
{
    static Presents counted;
    return counted;
}

} // namespace

extern "C" void glXSwapBuffers(void* display, unsigned long drawable)
{
    using Swap = void (*)(void*, unsigned long);
    // Looked up once, on the first call; RTLD_NEXT skips this definition, which would otherwise
    // call itself.
    static const auto driver = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    {
        // The lock ends before the forwarded call, so a swap that blocks does not hold up other
        // threads.
        std::lock_guard<std::mutex> hold(presents().lock);
        ++presents().swaps[drawable];
    }
    if (driver)
        driver(display, drawable);
}

void QBackingStore::flush(const QRegion& region, QWindow* window, const QPoint& offset)
{
    using Flush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
    // The mangled name must match flush's exact signature; the object is passed as the explicit
    // first argument.
    static const auto qt =
        reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"));
    {
        std::lock_guard<std::mutex> hold(presents().lock);
        ++presents().flushes[window ? window : this->window()];
    }
    if (qt)
        qt(this, region, window, offset);
}

namespace OV2::test {

int glSwapsOf(const QWindow* window)
{
    // winId() would create a missing native window, so handle() is checked first.
    if (!window || !window->handle())
        return 0;
    std::lock_guard<std::mutex> hold(presents().lock);
    const auto found = presents().swaps.find(static_cast<unsigned long>(window->winId()));
    return found == presents().swaps.end() ? 0 : found->second;
}

int rasterFlushesOf(const QWindow* window)
{
    std::lock_guard<std::mutex> hold(presents().lock);
    const auto found = presents().flushes.find(window);
    return found == presents().flushes.end() ? 0 : found->second;
}

} // namespace OV2::test
