#pragma once

// Base of every GUI-side object that shows one handle of a geometric object
// (a map point, an output's warping handle). The geometric object emits
// syncWithCoordinates with the handle's position; the automatic connection
// made here delivers it on the view's own thread: at once when emitted
// there, queued (with a copy of the position) from the "Graphics Thread".

#include "src/core/base/coordinates.h"

#include <QObject>

namespace OV2 {

class HandleView : public QObject
{
    Q_OBJECT

public:
    HandleView();
    ~HandleView() override;

signals:
    void syncWithCoordinates(OV2::Coordinates coord);

private slots:
    // Takes the position as the view's own.
    virtual void onSyncWithCoordinates(OV2::Coordinates coord) = 0;
};

} // namespace OV2
