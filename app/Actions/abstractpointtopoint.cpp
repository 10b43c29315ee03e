/*
 * Turns presses, moves and releases into edits of one flat list of Bezier control positions. A
 * press closes the path, grabs an existing triple or returns an action whose redo inserts a new
 * point. Moves then reshape whatever m_state says is being dragged, and the release ends the drag.
 * The point exists only once the caller has run the press's redo, so that must happen before the
 * following moves and release. One mutex guards the path, and it is let go around doAction and
 * before repaint.
 */
#include "app/Actions/abstractpointtopoint.h"

#define ABSTRACTPOINTTOPOINT_UNIT "app/Actions/abstractpointtopoint"

#include "src/core/base/ovcheck.h"

#include <QDebug>

#include <glm/geometric.hpp>

namespace OV2 {

namespace {

// Point reflection of q through about: q (7, 6) about (5, 5) gives (3, 4), which keeps both
// tangents of a point equally long and opposite.
Coordinates mirror(Coordinates q, Coordinates about)
{
    return 2.0f * about - q;
}
} // namespace

// An empty toScreen becomes the identity, so grab distances are then measured in canvas units.
AbstractPointToPoint::AbstractPointToPoint(ToScreen toScreen, float grabDistance)
    : m_toScreen(toScreen ? std::move(toScreen) : [](const Coordinates& c) { return c; })
    , m_grabDistance(grabDistance)
    , m_now([] { return Clock::now(); })
{
}

AbstractPointToPoint::~AbstractPointToPoint()
{
    *m_alive = false;
}

void AbstractPointToPoint::setClock(std::function<Clock::time_point()> now)
{
    m_now = now ? std::move(now) : [] { return Clock::now(); };
}

// Takes no lock, so it can be called with the mutex held. The comparison is strict: a distance
// equal to the grab radius is not near.
bool AbstractPointToPoint::isNear(Coordinates a, Coordinates b) const
{
    return glm::distance(m_toScreen(a), m_toScreen(b)) < m_grabDistance;
}

// With 6 entries (two points) the result is 2, the in-tangent of P1; with 3 entries it is also 2,
// the closing entry. The path must not be empty, or n - 1 wraps round.
std::size_t AbstractPointToPoint::lastInTangent() const
{
    const std::size_t n = m_bezierPoints.size();
    return n > 3 ? n - 4 : n - 1;
}

// Expects the mutex to be held. Backups, the active flag and the cursor survive.
void AbstractPointToPoint::reset()
{
    m_bezierPoints.clear();
    m_state = Idle;
    m_willClose = false;
    m_grabbedInTangent = m_grabbedPoint = m_grabbedOutTangent = -1;
}

void AbstractPointToPoint::finishPathLocked(std::unique_lock<std::mutex>& lock)
{
    // The copy and the reset come before unlocking, so anyone reading the tool during doAction
    // finds an empty, idle path. The mutex is not recursive: calling doAction under it would
    // deadlock an override that uses the locking accessors. An empty path is handed over too.
    const std::vector<Coordinates> path = m_bezierPoints;
    reset();
    lock.unlock();
    doAction(path);
    lock.lock();
}

void AbstractPointToPoint::finishPath()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    finishPathLocked(lock);
}

std::unique_ptr<UndoRedoAction> AbstractPointToPoint::mousePressedAt(Coordinates position)
{
    const Clock::time_point now = m_now();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_pressTime = now;
    const std::size_t n = m_bezierPoints.size();
    if (n != 0 && isNear(m_bezierPoints.front(), position)) {
        // More than 6 entries means at least three points. With fewer, a press on the first point
        // does nothing and adds no point.
        m_willClose = n > 6;
        if (m_willClose)
            finishPathLocked(lock);
        return nullptr;
    }
    m_willClose = false;
    // The first near entry settles the search. If it is a tangent that cannot be grabbed, the loop
    // ends and the press adds a point.
    for (std::size_t j = 0; j < n; ++j) {
        if (!isNear(m_bezierPoints[j], position))
            continue;
        long point = -1;
        int state = Idle;
        if (j % 3 == 0) {
            point = long(j);
            state = MovingPoint;
        } else if (j % 3 == 1) {
            // Out-tangents can be grabbed on the last point (n - 2) and the one before it (n - 5):
            // entries 4 and 1 when n is 6.
            if (j == n - 2 || (n >= 5 && j == n - 5)) {
                point = long(j) - 1;
                state = MovingOutTangent;
            }
        } else if (j == n - 1) {
            point = 0;
            state = MovingInTangent;
        } else if (n >= 4 && j == n - 4) {
            point = long(j) + 1;
            state = MovingInTangent;
        }
        if (point < 0)
            break;
        m_grabbedPoint = point;
        // The modulo joins the ends of the list: for P0 the in-tangent is the last entry, so point
        // 0 with n = 6 gives the triple 5, 0, 1.
        m_grabbedInTangent = (point + long(n) - 1) % long(n);
        m_grabbedOutTangent = (point + 1) % long(n);
        m_state = state;
        return nullptr;
    }

    // A new point at the press position.
    auto redo = pathStep([this, position] {
        if (m_state != Idle) {
            qDebug() << "AbstractPointToPoint::mousePressedAt doAction state machine weirdness";
            m_state = Idle;
        }
        // The first point fills all three entries of its triple. Later ones go before the closing
        // in-tangent, which must stay last: P0, T0out, T0in becomes P0, T0out, T1in, P1, T1out,
        // T0in.
        if (m_bezierPoints.empty())
            m_bezierPoints.insert(m_bezierPoints.end(), 3, position);
        else
            m_bezierPoints.insert(m_bezierPoints.end() - 1, 3, position);
        m_state = DraggingNewTangents;
    });
    // Removes the triple in front of the closing entry, the reverse of the insertion: with 6
    // entries, 2 to 4 go.
    auto undo = pathStep([this] {
        const std::size_t size = m_bezierPoints.size();
        if (size == 3)
            m_bezierPoints.clear();
        else if (size > 3)
            m_bezierPoints.erase(m_bezierPoints.begin() + long(size - 4), m_bezierPoints.begin() + long(size - 1));
        m_state = Idle;
    });
    return std::make_unique<UndoRedoLambdaAction>(redo, undo);
}

UndoRedoLambdaAction::Step AbstractPointToPoint::pathStep(std::function<void()> change)
{
    std::weak_ptr<bool> alive = m_alive;
    return [this, alive, change = std::move(change)](const UndoRedoAction::Completion& done) {
        // The weak pointer expires with the tool's members, so a step left on the undo stack never
        // touches a destroyed tool. done is called either way.
        if (!alive.expired()) {
            {
                // change runs with the mutex held and must not call the locking accessors. The
                // inner scope frees the mutex before repaint, which may lead to reads of the path.
                std::lock_guard<std::mutex> guard(m_mutex);
                change();
            }
            repaint();
        }
        done();
    };
}

void AbstractPointToPoint::mouseMovedTo(Coordinates position)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_active)
            return;
        const std::size_t n = m_bezierPoints.size();
        // The reference is the last point, n - 3, whichever entry is being dragged. Both hooks run
        // under the mutex, so overrides must not call the locking accessors.
        if (n > 2 && isConstraintHeld())
            position = constrainPosition(position, m_bezierPoints[n - 3]);
        switch (m_state) {
        case Idle:
            m_cursor = position;
            m_willClose = n != 0 && isNear(m_bezierPoints.front(), position) && n > 6;
            break;
        case DraggingNewTangents:
            if (n < 2) {
                qDebug() << "AbstractPointToPoint::mouseMovedTo : (m_bezierPoints.size() >= 2) test failed";
                break;
            }
            m_bezierPoints[n - 2] = position;
            m_bezierPoints[lastInTangent()] = mirror(position, m_bezierPoints[n - 3]);
            break;
        case MovingPoint: {
            // Taken before the point is overwritten. Adding the same shift to both tangents keeps
            // the curve's shape at the point.
            const Coordinates delta = position - m_bezierPoints[std::size_t(m_grabbedPoint)];
            m_bezierPoints[std::size_t(m_grabbedPoint)] = position;
            m_bezierPoints[std::size_t(m_grabbedInTangent)] += delta;
            m_bezierPoints[std::size_t(m_grabbedOutTangent)] += delta;
            break;
        }
        case MovingOutTangent:
            m_bezierPoints[std::size_t(m_grabbedOutTangent)] = position;
            m_bezierPoints[std::size_t(m_grabbedInTangent)] =
                mirror(position, m_bezierPoints[std::size_t(m_grabbedPoint)]);
            break;
        case MovingInTangent:
            m_bezierPoints[std::size_t(m_grabbedInTangent)] = position;
            m_bezierPoints[std::size_t(m_grabbedOutTangent)] =
                mirror(position, m_bezierPoints[std::size_t(m_grabbedPoint)]);
            break;
        default:
            qDebug() << "AbstractPointToPoint::mouseMovedTo : (m_bezierPoints.size() >= 2) test failed";
            break;
        }
    }
    repaint();
}

std::unique_ptr<UndoRedoAction> AbstractPointToPoint::mouseReleasedAt(Coordinates position)
{
    const Clock::time_point now = m_now();
    std::unique_lock<std::mutex> lock(m_mutex);
    std::unique_ptr<UndoRedoAction> result;
    // Ending a grab yields no action, so such edits are not undoable by themselves.
    if (m_state == MovingPoint || m_state == MovingOutTangent || m_state == MovingInTangent) {
        m_state = Idle;
        m_grabbedInTangent = m_grabbedPoint = m_grabbedOutTangent = -1;
    } else if (m_state == DraggingNewTangents && m_bezierPoints.size() >= 3) {
        const std::size_t n = m_bezierPoints.size();
        const Coordinates point = m_bezierPoints[n - 3];
        const Coordinates drag = m_toScreen(m_bezierPoints[n - 2]) - m_toScreen(point);
        const double elapsedMs = std::chrono::duration<double, std::milli>(now - m_pressTime).count();
        // A drag of at most 5 screen units, or a press of at most 150 ms, counts as a click. A
        // drag of (3, 4) squares to 25 and is a corner; (6, 0) gives 36 and is a curve if held for
        // 200 ms.
        const bool corner = glm::dot(drag, drag) <= 25.0f || elapsedMs <= 150.0;
        if (corner) {
            m_bezierPoints[n - 2] = point;
            m_bezierPoints[lastInTangent()] = point;
        }
        auto redo = pathStep([this, corner, position] {
            const std::size_t size = m_bezierPoints.size();
            // A corner needs no tangent work here, since the press's redo inserts three equal
            // positions.
            if (size >= 3 && !corner) {
                m_bezierPoints[size - 2] = position;
                m_bezierPoints[lastInTangent()] = mirror(position, m_bezierPoints[size - 3]);
            }
            m_state = Idle;
        });
        // Returns to the state the press's redo left, so that the press's undo can follow and
        // remove the point.
        auto undo = pathStep([this] { m_state = DraggingNewTangents; });
        result = std::make_unique<UndoRedoLambdaAction>(redo, undo);
        // Joined with the press's action: one undo takes the point away.
        result->setStandsAlone(false);
    }
    releaseConstraint();
    return result;
}

void AbstractPointToPoint::setActive(bool on)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_active = on;
    m_state = Idle;
    // Switching off finishes the path, even an empty one; switching on keeps the path and only
    // ends a drag.
    if (!on)
        finishPathLocked(lock);
}

void AbstractPointToPoint::saveBackup(const std::vector<Coordinates>& path)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_backups.push_front(path);
}

void AbstractPointToPoint::restoreBackup()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    reset();
    if (!ov_verify(!m_backups.empty(), OV_CHECK_MSG(ABSTRACTPOINTTOPOINT_UNIT, QStringLiteral("No available backup"))))
        return;
    // Backups form a stack: saveBackup pushes at the front, and restoring consumes the entry.
    m_bezierPoints = std::move(m_backups.front());
    m_backups.pop_front();
}

bool AbstractPointToPoint::isActive() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_active;
}

int AbstractPointToPoint::state() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state;
}

bool AbstractPointToPoint::willClose() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_willClose;
}

Coordinates AbstractPointToPoint::cursorPosition() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_cursor;
}

// Returns a copy made under the lock, so a painter can walk it while the path changes.
std::vector<Coordinates> AbstractPointToPoint::bezierPoints() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_bezierPoints;
}

std::size_t AbstractPointToPoint::backupCount() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_backups.size();
}

} // namespace OV2
