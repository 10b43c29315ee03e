/*
 * Forwards each call to the WindowServices object, looked up anew every time, so no pointer is
 * kept here.
 */
#include "app/globalaccessors.h"

#include "app/windowservices.h"

#include <QMainWindow>

namespace OV2 {

QWidget* mainWindowWidget()
{
    // existing() instead of instance(): a missing window gives null.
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

} // namespace OV2
