#include "src/geometry/maps/guithreadposter.h"

#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mapping.h"

#include <QCoreApplication>
#include <QThread>

namespace OV2 {

void GuiThreadPoster::post(std::function<void()> fun)
{
    if (const auto& poster = Mapping::editorAccess().postToGuiThread) {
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
