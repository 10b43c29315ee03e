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

} // namespace OV2
