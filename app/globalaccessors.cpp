#include "app/globalaccessors.h"

#include "app/mainwindow.h"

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

} // namespace OV2
