#include "src/geometry/maps/guithreadposter.h"

#include "src/core/base/ovcheck.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>
#include <utility>

namespace OV2 {

namespace {

// The editor's poster, installed on the GUI thread and read by whichever
// thread posts. A leaf lock: the poster is copied under it and called
// outside it.
struct InstalledPoster
{
    std::mutex mutex;
    GuiThreadPoster::Poster poster;
};

InstalledPoster& installed()
{
    static InstalledPoster p;
    return p;
}

GuiThreadPoster::Poster currentPoster()
{
    InstalledPoster& p = installed();
    std::lock_guard<std::mutex> lock(p.mutex);
    return p.poster;
}

} // namespace

void GuiThreadPoster::setPoster(Poster poster)
{
    InstalledPoster& p = installed();
    Poster old;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        old = std::exchange(p.poster, std::move(poster));
    }
    // The previous poster is destroyed outside the lock.
}

void GuiThreadPoster::post(std::function<void()> fun)
{
    if (const Poster poster = currentPoster()) {
        poster(std::move(fun));
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!ov_verify(app != nullptr, OV_CHECK_MSG("src/geometry/maps/guithreadposter",
                                                QStringLiteral("GuiThreadPoster::post: No application object to run a "
                                                               "function on"))))
        return;
    QMetaObject::invokeMethod(app, std::move(fun), Qt::QueuedConnection);
}

void GuiThreadPoster::deliver(const std::function<void()>& fun)
{
    if (onGuiThread())
        fun();
    else
        post(fun);
}

bool GuiThreadPoster::onGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace OV2
