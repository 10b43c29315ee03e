/*
 * Keeps the one overlay the whole program shares, with install and lookup taking the same mutex. A
 * later install replaces the earlier overlay.
 */
#include "src/interface/projectionoverlay.h"

namespace OV2 {

namespace {

std::mutex& overlayMutex()
{
    // Built on the first call, so static initialisation order does not matter.
    static std::mutex m;
    return m;
}

std::shared_ptr<ProjectionOverlay>& installedOverlay()
{
    static std::shared_ptr<ProjectionOverlay> overlay;
    return overlay;
}

} // namespace

void ProjectionOverlay::install(std::shared_ptr<ProjectionOverlay> overlay)
{
    std::lock_guard<std::mutex> guard(overlayMutex());
    installedOverlay() = std::move(overlay);
}

std::shared_ptr<ProjectionOverlay> ProjectionOverlay::installed()
{
    std::lock_guard<std::mutex> guard(overlayMutex());
    return installedOverlay();
}

} // namespace OV2
