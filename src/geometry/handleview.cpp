#include "src/geometry/handleview.h"

namespace OV2 {

HandleView::HandleView() : QObject(nullptr)
{
    // Queued deliveries carry the position through the meta-type system.
    static const int registered = qRegisterMetaType<OV2::Coordinates>("OV2::Coordinates");
    Q_UNUSED(registered);
    connect(this, &HandleView::syncWithCoordinates, this, &HandleView::onSyncWithCoordinates, Qt::AutoConnection);
}

HandleView::~HandleView() = default;

} // namespace OV2
