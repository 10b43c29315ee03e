/*
 * Holds one function pointer in a function-local atomic, so a thread can call markCanvasDirty
 * while another replaces the marker.
 */
#include "app/canvasinvalidation.h"

#include <atomic>

namespace OV2 {

namespace {
std::atomic<void (*)()>& canvasDirtyMarker()
{
    static std::atomic<void (*)()> marker{nullptr};
    return marker;
}
} // namespace

void markCanvasDirty()
{
    if (void (*marker)() = canvasDirtyMarker().load())
        marker();
}

void setCanvasDirtyMarker(void (*marker)())
{
    canvasDirtyMarker().store(marker);
}

} // namespace OV2
