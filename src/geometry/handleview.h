#pragma once

// Base of every GUI-side object that shows one handle of a geometric object
// (a map point, an output's warping handle). The geometric object hands the
// handle's position to takeCoordinates, which reaches the view on its own
// thread: at once when called there, queued (with a copy of the position)
// from the "Graphics Thread". The view then announces the position it took
// with syncWithCoordinates. The delivery is a call, not a signal the view
// connects to itself: a map holds thousands of views, and a connection costs
// each its own connection lists.
// A view may carry the parameters that animate its handle; a curve's box
// follows the travel of an animated centre through them.

#include "src/core/base/coordinates.h"

#include <QObject>

namespace OV2 {

class AnimableParameterClientWrapper;

class HandleView : public QObject
{
    Q_OBJECT

public:
    HandleView();
    ~HandleView() override;

    // The parameters that place the handle along x and y, null when the
    // view has none (the view keeps ownership, GUI thread).
    virtual AnimableParameterClientWrapper* xParameter() const { return nullptr; }
    virtual AnimableParameterClientWrapper* yParameter() const { return nullptr; }

    // Any thread: onSyncWithCoordinates, then syncWithCoordinates, on the
    // view's thread (see above).
    void takeCoordinates(OV2::Coordinates coord);

signals:
    // The position the view has just taken.
    void syncWithCoordinates(OV2::Coordinates coord);

private slots:
    // Takes the position as the view's own.
    virtual void onSyncWithCoordinates(OV2::Coordinates coord) = 0;
};

} // namespace OV2
