#include "app/globalaccessors.h"

#include "app/mainwindow.h"
#include "app/stats/ov_stats.h"

namespace OV2 {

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
    if (MainWindow* window = MainWindow::existing())
        if (OV_Stats* own = window->stats())
            return own;
    static OV_Stats* const detached = new OV_Stats();
    return detached;
}

} // namespace OV2
