/*
 * Keeps the one pointer through which the window's services are reached; install replaces it
 * without deleting the former one.
 */
#include "app/windowservices.h"

#include "src/core/base/ovcheck.h"

namespace OV2 {

WindowServices* WindowServices::s_installed = nullptr;

WindowServices::~WindowServices()
{
    // Services installed since then stay: only the installed object clears the pointer.
    if (s_installed == this)
        s_installed = nullptr;
}

WindowServices* WindowServices::instance()
{
    ov_assert(s_installed != nullptr, OV_CHECK_MSG("app/windowservices", "MainWindow does not have an instance yet !"));
    return s_installed;
}

WindowServices* WindowServices::existing()
{
    return s_installed;
}

void WindowServices::install(WindowServices* services)
{
    s_installed = services;
}

} // namespace OV2
