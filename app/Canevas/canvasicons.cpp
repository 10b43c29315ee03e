/*
 * Registers the icon resource on the first call only; later calls do nothing.
 */
#include "app/Canevas/canvasicons.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must not expand inside a namespace.
static void registerCanvasIconResource()
{
    Q_INIT_RESOURCE(canvasicons);
}

namespace OV2 {

void initCanvasIcons()
{
    static const bool registered = [] {
        registerCanvasIconResource();
        return true;
    }();
    (void)registered;
}

} // namespace OV2
