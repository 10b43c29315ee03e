#include "app/globalaccessors.h"

#include "app/stats/ov_stats.h"
#include "app/windowservices.h"
#include "src/core/base/ovcheck.h"

#include <QMainWindow>

namespace OV2 {

QWidget* mainWindowWidget()
{
    WindowServices* window = WindowServices::existing();
    return window ? window->widget() : nullptr;
}

GLManager* glManager()
{
    return WindowServices::instance()->glManager();
}

ProjectManager* projectManager()
{
    return WindowServices::instance()->projectManager();
}

ProjectionManager* projectionManager()
{
    return WindowServices::instance()->projectionManager();
}

OV_Stats* stats()
{
    OV_Stats* current = OV_Stats::current();
    ov_assert(current != nullptr, QStringLiteral("MainWindow does not have an instance yet !"));
    return current;
}

} // namespace OV2
