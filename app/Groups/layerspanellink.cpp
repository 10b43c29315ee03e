#include "app/Groups/layerspanellink.h"

#include "src/geometry/maps/abstractgroupobject.h"

#include <atomic>

namespace OV2 {

namespace {
// Read by the groups off the GUI thread too; set on the GUI thread.
std::atomic<LayersPanelLink*> installedLink{nullptr};
} // namespace

LayersPanelLink* LayersPanelLink::installed() { return installedLink.load(std::memory_order_acquire); }

void LayersPanelLink::install(LayersPanelLink* link) { installedLink.store(link, std::memory_order_release); }

QString LayersPanelLink::objectTypeName(const AbstractGroupObject& object)
{
    if (object.isMask())
        return QStringLiteral("mask");
    if (object.kind() == 3)
        return QStringLiteral("player");
    return QStringLiteral("face");
}

} // namespace OV2
