#include "src/media/mediasync.h"

#include <mutex>

namespace OV2 {

namespace {

std::mutex& syncInstallMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<MediaSync>& installedSync()
{
    static std::shared_ptr<MediaSync> sync;
    return sync;
}

} // namespace

std::shared_ptr<MediaSync> MediaSync::installed()
{
    std::lock_guard<std::mutex> lock(syncInstallMutex());
    return installedSync();
}

std::shared_ptr<MediaSync> MediaSync::install(std::shared_ptr<MediaSync> sync)
{
    std::lock_guard<std::mutex> lock(syncInstallMutex());
    std::swap(installedSync(), sync);
    return sync;
}

std::unique_ptr<MediaSync::Function> MediaSync::registerFunction(const QString& name, Handler handler)
{
    const std::shared_ptr<MediaSync> sync = installed();
    // Every media function is sent by the session's leader only, so that a
    // session follows one computer's timing.
    return sync ? sync->registerDistributedFunction(name, true, std::move(handler)) : nullptr;
}

} // namespace OV2
