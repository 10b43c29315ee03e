/*
 * Registers the compiled-in images on the first call; later calls do nothing.
 */
#include "app/Interface/ov_widgets/toolicons.h"

// Kept outside the namespace, because Q_INIT_RESOURCE cannot be used inside one.
static void registerToolIcons() { Q_INIT_RESOURCE(toolicons); }

namespace OV2 {

void initToolIcons()
{
    static const bool registered = (registerToolIcons(), true);
    (void)registered;
}

} // namespace OV2
