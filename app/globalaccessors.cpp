#include "app/globalaccessors.h"

#include "app/mainwindow.h"
#include "app/stats/ov_stats.h"
#include "src/core/base/ovcheck.h"

namespace OV2 {

QWidget* mainWindowWidget()
{
    return MainWindow::existing();
}

GLManager* glManager()
{
    return MainWindow::instance()->glManager();
}

ProjectManager* projectManager()
{
    return MainWindow::instance()->projectManager();
}

ProjectionManager* projectionManager()
{
    return MainWindow::instance()->projectionManager();
}

OV_Stats* stats()
{
    OV_Stats* current = OV_Stats::current();
    ov_assert(current != nullptr, QStringLiteral("MainWindow does not have an instance yet !"));
    return current;
}

} // namespace OV2
