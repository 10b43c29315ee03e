/*
 * Registers the icon resource once, through a function outside the namespace because
 * Q_INIT_RESOURCE cannot be used inside one.
 */
#include "app/widgeticons.h"

#include <QtCore/qglobal.h>

static void registerWidgetIconResource()
{
    Q_INIT_RESOURCE(widgeticons);
}

namespace OV2 {

void initWidgetIcons()
{
    static const bool registered = [] {
        registerWidgetIconResource();
        return true;
    }();
    (void)registered;
}

} // namespace OV2
