#pragma once

// The editing core of the canvas's point-to-point drawing: the operator
// clicks points one after another (a click makes a corner, a click with a
// drag a curve point whose tangents follow the drag symmetrically), can grab
// and move points and the tangents of the last segments, and closes the path
// by clicking its first point again once it has three points. The path is a
// flat list of cubic control positions:
//   P0, T0out, T1in, P1, T1out, ..., Tk-1in, Pk-1, Tk-1out, T0in
// (entry j is a point when j % 3 == 0, an out-tangent when 1, an in-tangent
// when 2; the last entry is the closing segment's in-tangent of P0).
// Adding a point is undoable: the press and the release each hand back an
// action for the caller to push. The finished path goes to doAction.
// GUI thread; a mutex guards the state against the painter's reads.

#include "app/Actions/undoredoaction.h"
#include "src/core/base/coordinates.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace OV2 {

class AbstractPointToPoint
{
public:
    using ToScreen = std::function<Coordinates(const Coordinates&)>;
    using Clock = std::chrono::steady_clock;

    enum State { Idle = 0, DraggingNewTangents = 1, MovingPoint = 2, MovingOutTangent = 3, MovingInTangent = 4 };

    // toScreen: canvas coordinates to those grab distances are measured in;
    // grabDistance: the grab radius there.
    AbstractPointToPoint(ToScreen toScreen, float grabDistance);
    virtual ~AbstractPointToPoint();

    // Each may return an action that the caller pushes, not yet done.
    std::unique_ptr<UndoRedoAction> mousePressedAt(Coordinates position);
    void mouseMovedTo(Coordinates position);
    std::unique_ptr<UndoRedoAction> mouseReleasedAt(Coordinates position);
    void setActive(bool on);
    // Hands the path to doAction and starts a new one.
    void finishPath();
    void saveBackup(const std::vector<Coordinates>& path);
    // Replaces the path by the newest saved one; without one the path stays
    // empty (logged).
    void restoreBackup();

    bool isActive() const;
    int state() const;
    bool willClose() const;
    Coordinates cursorPosition() const;
    std::vector<Coordinates> bezierPoints() const;
    bool isNear(Coordinates a, Coordinates b) const;
    std::size_t backupCount() const;

    // For the tests and the tool's own clock.
    void setClock(std::function<Clock::time_point()> now);

protected:
    // The finished path, a copy; called without the tool's lock.
    virtual void doAction(const std::vector<Coordinates>& path) = 0;
    // What the canvas supplies: a repaint, the Shift constraint of a position
    // relative to the last point, and the end of that constraint.
    virtual void repaint() {}
    virtual bool isConstraintHeld() const { return false; }
    virtual Coordinates constrainPosition(Coordinates position, Coordinates /*from*/) const { return position; }
    virtual void releaseConstraint() {}

private:
    void reset();
    void finishPathLocked(std::unique_lock<std::mutex>& lock);
    // Index of the in-tangent of the last point: n-4, or the closing entry
    // when the path holds only P0.
    std::size_t lastInTangent() const;
    // An undo step that makes change to the path under its lock and then
    // repaints; once the tool is gone the step only completes.
    UndoRedoLambdaAction::Step pathStep(std::function<void()> change);

    int m_state = Idle;
    bool m_active = false;
    std::vector<Coordinates> m_bezierPoints;
    std::deque<std::vector<Coordinates>> m_backups;
    mutable std::mutex m_mutex;
    // Grabbed triple (in-tangent, point, out-tangent) as indices; -1 for none.
    long m_grabbedInTangent = -1;
    long m_grabbedPoint = -1;
    long m_grabbedOutTangent = -1;
    Clock::time_point m_pressTime {};
    bool m_willClose = false;
    Coordinates m_cursor {0.0f, 0.0f};
    ToScreen m_toScreen;
    float m_grabDistance;
    std::function<Clock::time_point()> m_now;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace OV2
