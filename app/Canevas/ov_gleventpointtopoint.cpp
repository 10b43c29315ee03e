// The point-to-point tool of the canvas interaction: a face drawn point by
// point, created by one undoable step that gives the path back when undone.

#include "app/Canevas/ov_gleventpointtopoint.h"

#include "app/Actions/undoredoaction.h"
#include "app/Actions/undoredostack.h"
#include "app/canvasdrawdata.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QDebug>
#include <QGuiApplication>

#define OV_GLEVENTPOINTTOPOINT_UNIT "app/Canevas/ov_gleventpointtopoint"

using namespace OV2;

namespace {
// Set while an undo step changes the tool or the mode: the path that such a
// change finishes (an empty one) records nothing.
bool hookRunning = false;

// Clears the flag on every way out of the block. Scopes must not be nested, since the end of the
// inner one would clear the flag for the outer one as well.
struct HookScope
{
    HookScope() { hookRunning = true; }
    ~HookScope() { hookRunning = false; }
};
} // namespace

// The core gets a conversion to widget coordinates, so the pick distance counts in pixels whatever
// the zoom.
OV_GLEvent::PointToPoint::PointToPoint(OV_GLEvent* owner)
    : AbstractPointToPoint([owner](const Coordinates& c) { return owner->m_widget->canvasToWidget(c); }, pickPixels)
    , m_owner(owner)
{
}

OV_GLEvent::PointToPoint::~PointToPoint() { *m_alive = false; }

void OV_GLEvent::PointToPoint::repaint()
{
    CanvasPointToPointData data;
    data.path = bezierPoints();
    data.state = state();
    data.willClose = willClose();
    data.cursor = cursorPosition();
    data.grabDistance = pickPixels;
    m_owner->m_widget->setPointToPointPath(std::move(data));
}

bool OV_GLEvent::PointToPoint::isConstraintHeld() const
{
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}

Coordinates OV_GLEvent::PointToPoint::constrainPosition(Coordinates position, Coordinates from) const
{
    return m_owner->m_widget->constrainPosition(position, from);
}

void OV_GLEvent::PointToPoint::releaseConstraint() { m_owner->m_widget->releaseConstraint(); }

// Undo side of a path, the counterpart of takeAway. activeBefore has to be read before the mode is
// switched on below, or it would lose whether the user had left the tool.
void OV_GLEvent::PointToPoint::giveBack(PathFlags& flags)
{
    HookScope scope;
    flags.activeBefore = isActive();
    flags.reactivateRequested = true;
    restoreBackup();
    m_owner->m_widget->setModePointToPoint(true);
    repaint();
}

void OV_GLEvent::PointToPoint::takeAway(const std::vector<Coordinates>& path, PathFlags& flags)
{
    HookScope scope;
    // Saved before finishPath empties the tool, so that giveBack has a path to restore.
    saveBackup(path);
    // Finishing under the guard only empties the tool.
    finishPath();
    // False on the first run, which leaves the mode alone. After an undo it is true: if the user
    // had left the tool before that undo, activeBefore is false and the redo leaves it again.
    if (flags.reactivateRequested) {
        m_owner->m_widget->setModePointToPoint(flags.activeBefore);
        flags.reactivateRequested = false;
    }
    repaint();
}

// Turns a finished path into one undo step. Both branches use takeAway to do and giveBack to undo;
// the longer path also creates a face.
void OV_GLEvent::PointToPoint::doAction(const std::vector<Coordinates>& path)
{
    if (hookRunning || path.empty())
        return;
    // The steps on the undo stack can outlive the tool. The weak pointer expires with it, and the
    // callbacks then leave the tool alone.
    std::weak_ptr<bool> alive = m_alive;
    // Shared by the do and undo callbacks, so that what an undo notes is there for the next redo.
    auto flags = std::make_shared<PathFlags>();
    // Seven points are the least for a face, the same limit that closePointToPointPath checks.
    if (path.size() <= 6) {
        // Too short for a face: leaving it is still a step, so that undo
        // brings the path back.
        auto redo = [this, alive, path, flags](const UndoRedoAction::Completion& done) {
            if (!alive.expired())
                takeAway(path, *flags);
            // Called even when the tool is gone, since the step would otherwise not be reported as
            // complete.
            done();
        };
        auto undo = [this, alive, flags](const UndoRedoAction::Completion& done) {
            if (!alive.expired())
                giveBack(*flags);
            done();
        };
        m_owner->pushAction(std::make_unique<UndoRedoLambdaAction>(redo, undo), false);
        return;
    }
    if (!MappingManager::exists())
        return;
    MappingManager::instance()->applyToCurrentMapping([&](Mapping& map) {
        const CanvasEditActions& actions = CanvasEditActions::installed();
        if (m_owner->missingAction("point-to-point face", bool(actions.createFace)))
            return;
        const MappingID mid = map.mappingID();
        // The id is not known until the face has been created. onCreated writes it here for the
        // actionDone handler, and writes it again if a redo creates the face anew.
        auto created = std::make_shared<MappingGeoObjectID>();
        auto onCreated = [this, alive, path, flags, created](MappingGeoObjectID id) {
            *created = id;
            if (!alive.expired())
                takeAway(path, *flags);
        };
        auto onRemoved = [this, alive, flags] {
            if (!alive.expired())
                giveBack(*flags);
        };
        std::unique_ptr<UndoRedoAction> action = actions.createFace(
            mid, quint8(MappingGeoObjectBlueprint::CurveFromBezierPoints), path, groupMapFor(mid),
            MappingGeoObjectID(), onCreated, onRemoved);
        if (!action)
            return;
        // Connected before the action is handed over, because pushAction takes ownership and may
        // run it at once. The queued call comes after the signal's sender has returned, and checks
        // again that the manager and an id exist.
        QObject::connect(
            action.get(), &UndoRedoAction::actionDone, m_owner,
            [mid, created] {
                if (MappingManager::exists() && !created->isNull())
                    MappingManager::instance()->unlockTangentsOfMappingGeoObject(mid, *created);
            },
            Qt::QueuedConnection);
        m_owner->pushAction(std::move(action), false);
    });
}

// ---- OV_GLEvent's side --------------------------------------------------------

void OV_GLEvent::setPointToPointActive(bool on)
{
    m_pointToPoint->setActive(on);
    if (on)
        m_pointToPoint->repaint();
}

bool OV_GLEvent::isPointToPointActive() const { return m_pointToPoint->isActive(); }

std::vector<Coordinates> OV_GLEvent::pointToPointPath() const { return m_pointToPoint->bezierPoints(); }

// Finishes the path from outside the tool; finishPath leads on to doAction. Paths of six points or
// fewer are refused here, so this call does not record the step for short paths.
void OV_GLEvent::closePointToPointPath()
{
    if (!ov_verify(m_pointToPoint->bezierPoints().size() > 6,
                   OV_CHECK_MSG(OV_GLEVENTPOINTTOPOINT_UNIT, QStringLiteral("Should be valid bezier points data"))))
        return;
    m_pointToPoint->finishPath();
}
