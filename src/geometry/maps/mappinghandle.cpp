/*
 * Holds the GL manager pointer shared by the GUI-side geometry and registers map points as views
 * of their handles through it. The registered flag changes even when no manager is installed, so
 * calls must still come in pairs.
 */
#include "src/geometry/maps/mappinghandle.h"

#include "src/core/glmanager.h"
#include "src/core/base/ovcheck.h"

#include <atomic>

namespace OV2 {

namespace {

std::atomic<GLManager*> g_manager{nullptr};

} // namespace

void setMappingGLManager(GLManager* manager)
{
    g_manager.store(manager);
}

GLManager* mappingGLManager()
{
    return g_manager.load();
}

void MappingHandle::registerView(HandleView* view)
{
    // Reported only: the registration goes on so that the view stays in step.
    ov_verify(!registered, OV_CHECK_MSG("src/geometry/maps/mappinghandle", QStringLiteral("Should not be registered")));
    registered = true;
    // Loaded once, so the test and the call use the same pointer.
    if (GLManager* manager = mappingGLManager())
        manager->registerHandleView(geoObjectId, geoHandleId, view);
}

void MappingHandle::unregisterView(HandleView* view)
{
    ov_verify(registered, OV_CHECK_MSG("src/geometry/maps/mappinghandle", QStringLiteral("Should be registered")));
    registered = false;
    if (GLManager* manager = mappingGLManager())
        manager->unregisterHandleView(geoObjectId, geoHandleId, view);
}

} // namespace OV2
