/*
 * Keeps one process-wide callback in a function-local static, created on first use; while it is
 * empty, setBusy does nothing.
 */
#include "app/busyindicator.h"

#include <utility>

namespace OV2 {

namespace {
std::function<void(bool)>& indicator()
{
    static std::function<void(bool)> show;
    return show;
}
} // namespace

void setBusyIndicator(std::function<void(bool busy)> show) { indicator() = std::move(show); }

void setBusy(bool busy)
{
    if (indicator())
        indicator()(busy);
}

} // namespace OV2
