/*
 * Derives an object's row type by testing the mask first, so a masking player's shape counts as
 * "mask".
 */
#include "app/Groups/layerspanellink.h"

#include "src/geometry/maps/abstractgroupobject.h"


namespace OV2 {

QString LayersPanelLink::objectTypeName(const AbstractGroupObject& object)
{
    if (object.isMask())
        return QStringLiteral("mask");
    if (object.kind() == 3)
        return QStringLiteral("player");
    return QStringLiteral("face");
}

} // namespace OV2
