#pragma once

// The canvas's point-to-point tool: the path-drawing core with the canvas's
// repaint and Shift constraint, which turns a finished path into a face (or
// drops a path too short for one) as one undoable step. Owned by OV_GLEvent.
// GUI thread.

#include "app/Actions/abstractpointtopoint.h"
#include "app/Canevas/ov_glevent.h"

#include <memory>

class OV_GLEvent::PointToPoint : public OV2::AbstractPointToPoint
{
public:
    static constexpr float pickPixels = 10.0f;

    explicit PointToPoint(OV_GLEvent* owner);
    ~PointToPoint() override;

    // Shows the path on the canvas.
    void repaint() override;

protected:
    void doAction(const std::vector<OV2::Coordinates>& path) override;
    bool isConstraintHeld() const override;
    OV2::Coordinates constrainPosition(OV2::Coordinates position, OV2::Coordinates from) const override;
    void releaseConstraint() override;

private:
    // What the undo steps of one path share: whether the tool was active
    // when an undo gave the path back, and whether a redo must restore that.
    struct PathFlags
    {
        bool activeBefore = true;
        bool reactivateRequested = false;
    };
    // Back in the tool after an undo: the path returns and the canvas
    // enters point-to-point mode.
    void giveBack(PathFlags& flags);
    // Done or redone: the path leaves the tool (kept for the next undo).
    void takeAway(const std::vector<OV2::Coordinates>& path, PathFlags& flags);

    OV_GLEvent* m_owner;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
