#include "src/geometry/handleview.h"

#include <QThread>

namespace OV2 {

HandleView::HandleView() : QObject(nullptr) {}

HandleView::~HandleView() = default;

void HandleView::takeCoordinates(Coordinates coord)
{
    if (QThread::currentThread() != thread()) {
        // Posted to the view itself: a view deleted before its event loop
        // runs takes the pending delivery with it.
        QMetaObject::invokeMethod(
            this, [this, coord] { takeCoordinates(coord); }, Qt::QueuedConnection);
        return;
    }
    onSyncWithCoordinates(coord);
    emit syncWithCoordinates(coord);
}

} // namespace OV2
