/*
 * Passes the set-up's calls on to a ProjectionManager, turning plain ids into the manager's id
 * type on the way. The manager may be missing from the start or destroyed later, so m_manager is
 * tested before use, and without it a call does nothing or answers with a neutral value. Writes go
 * straight through, while state() and warpHandlePosition() gather their answers from the
 * projection itself. Calls that take a completion run it even without a manager, because callers
 * chain further steps on it.
 */
#include "app/outputs/managedoutputprojections.h"

#include "src/core/base/threadawarelocker.h"
#include "src/geometry/bilinearpatch.h"
#include "src/interface/abstractprojectionbase.h"
#include "src/interface/projectionblitter.h"
#include "src/interface/projectionmanager.h"

#include <QDebug>

namespace OV2 {

namespace {

// The interface speaks in plain numbers, the manager in ProjectionID. An id of 0 is not filtered
// here, so a method for which 0 matters has to test it before converting.
ProjectionID pid(OutputProjectionID id)
{
    return ProjectionID(id);
}

} // namespace

// A null manager is accepted: the object then stays unconnected and its methods give their
// fallback answers.
ManagedOutputProjections::ManagedOutputProjections(ProjectionManager* manager) : m_manager(manager)
{
    if (!manager)
        return;
    // These pass the manager's notifications on through the base class, so that a listener such as
    // OutputDisplayBackend can connect to OutputProjections without knowing the manager.
    connect(manager, &ProjectionManager::projectionSoonDeleted, this, &OutputProjections::projectionSoonDeleted);
    connect(manager, &ProjectionManager::showTestCardChanged, this, &OutputProjections::showTestCardChanged);
    connect(manager, &ProjectionManager::projectionOpennedOrClosed, this, &OutputProjections::projectionOpennedOrClosed);
}

ManagedOutputProjections::~ManagedOutputProjections() = default;

// An id of 0 means "none" in both directions: as preferred it leaves the optional empty, and as
// the result it tells that there was no manager to ask. A preferred id of 7 is handed on as an
// optional holding ProjectionID(7).
OutputProjectionID ManagedOutputProjections::createProjection(int destinationType, OutputProjectionID preferred)
{
    if (!m_manager)
        return 0;
    std::optional<ProjectionID> wanted;
    if (preferred != 0)
        wanted = pid(preferred);
    return m_manager->createProjection(destinationType, wanted).value();
}

// An id of 0 stands for no projection, so it is dropped here and does not reach the manager.
void ManagedOutputProjections::deleteProjection(OutputProjectionID id)
{
    if (m_manager && id != 0)
        m_manager->deleteProjection(pid(id));
}

void ManagedOutputProjections::deleteAllProjectionWindows()
{
    if (m_manager)
        m_manager->deleteAllProjectionWindows();
}

void ManagedOutputProjections::closeProjection(OutputProjectionID id)
{
    if (m_manager)
        m_manager->closeProjection(pid(id));
}

void ManagedOutputProjections::closeSingleOutputProjection()
{
    if (m_manager)
        m_manager->closeSingleOutputProjection();
}

void ManagedOutputProjections::toggleWindowProjectionFullscreen(OutputProjectionID id, QScreen* screen)
{
    if (m_manager)
        m_manager->toggleWindowProjectionFullscreen(pid(id), screen);
}

void ManagedOutputProjections::showWindowProjectionOnScreen(OutputProjectionID id, QScreen* screen)
{
    if (m_manager)
        m_manager->showWindowProjectionOnScreen(pid(id), screen);
}

void ManagedOutputProjections::toggleDeckLinkProjection(OutputProjectionID id, const QString& deviceId)
{
    if (m_manager)
        m_manager->toggleDeckLinkProjection(pid(id), deviceId);
}

// Takes a snapshot by value, so later changes do not show in it and callers fetch it again after a
// write. The result is empty without a manager or when the manager gives no projection for the id.
// A projection lacking a blitter or a warp grid still yields a state, in which the fields
// concerned keep their defaults.
std::optional<ProjectionState> ManagedOutputProjections::state(OutputProjectionID id) const
{
    AbstractProjectionBase* projection = m_manager ? m_manager->projection(pid(id)) : nullptr;
    if (!projection)
        return std::nullopt;
    ProjectionState s;
    // What was set, not what the blitter has taken yet: its frame may not
    // have run since.
    s.edgeBlendingEnabled = projection->isEdgeBlendingEnabled();
    if (ProjectionBlitter* blitter = projection->blitter()) {
        // The last two components are a width and a height, not a second corner.
        const GLBlitter::Rect& r = blitter->destinationRect();
        s.destinationRect = glm::vec4(r.x, r.y, r.w, r.h);
    }
    s.overlaps = projection->overlaps();
    s.blendingDirections = projection->edgeBlendingDirections();
    s.blendingCurves = projection->edgeBlendingCurves();
    s.rotation = projection->rotation();
    s.testGridColor = projection->testGridColor();
    s.gammaCorrection = projection->gammaCorrection();
    if (BilinearPatch* patch = projection->warpGeometry()) {
        // Held to the end of the block, so that the point counts, corner ids and handle ids
        // describe one and the same grid. OutputDisplayBackend compares a handle's place in
        // handleIds with the product of the two counts, which makes sense only if they were read
        // together.
        ThreadAwareLocker guard = patch->lock();
        s.warpPointsAxis0 = int(patch->columns());
        s.warpPointsAxis1 = int(patch->rows());
        s.cornerIds = patch->cornerHandles();
        // The ids keep the order of the control points; callers depend on an id's place in this
        // list, so it must not be sorted.
        s.handleIds.clear();
        s.handleIds.reserve(patch->controlPoints().size());
        for (const BilinearPatch::ControlPoint& point : patch->controlPoints())
            s.handleIds.push_back(point.id);
        s.warpingValid = patch->isDisplayable();
    }
    return s;
}

// Reads one control point of the warp grid. A missing manager, projection, grid or handle gives
// (0, 0), which a caller cannot tell from a handle lying at the origin, so ask for ids taken from
// state().
glm::vec2 ManagedOutputProjections::warpHandlePosition(OutputProjectionID id, HandleID handle) const
{
    AbstractProjectionBase* projection = m_manager ? m_manager->projection(pid(id)) : nullptr;
    BilinearPatch* patch = projection ? projection->warpGeometry() : nullptr;
    if (!patch)
        return glm::vec2(0.0f);
    ThreadAwareLocker guard = patch->lock();
    // Tested under the same lock as the read below, so that the answer still holds when the
    // coordinates are fetched.
    if (!patch->hasHandle(handle))
        return glm::vec2(0.0f);
    return patch->handleCoordinates(handle);
}

void ManagedOutputProjections::setSourceRect(OutputProjectionID id, const QRect& rect)
{
    if (m_manager)
        m_manager->setSourceRect(pid(id), rect);
}

void ManagedOutputProjections::setOverlap(OutputProjectionID id, EdgeSide side, int pixels)
{
    if (m_manager)
        m_manager->setOverlap(pid(id), side, pixels);
}

void ManagedOutputProjections::setEdgeBlendingEnabled(OutputProjectionID id, bool on)
{
    if (m_manager)
        m_manager->setEdgeBlendingEnabled(pid(id), on);
}

void ManagedOutputProjections::setEdgeBlendingDirectionEnabled(OutputProjectionID id, EdgeSide side, bool on)
{
    if (m_manager)
        m_manager->setEdgeBlendingDirectionEnabled(pid(id), side, on);
}

void ManagedOutputProjections::setEdgeBlendingCurve(OutputProjectionID id, EdgeSide side, float curve)
{
    if (m_manager)
        m_manager->setEdgeBlendingCurve(pid(id), side, curve);
}

void ManagedOutputProjections::setGammaCorrection(OutputProjectionID id, float gamma)
{
    if (m_manager)
        m_manager->setGammaCorrection(pid(id), gamma);
}

void ManagedOutputProjections::setRotation(OutputProjectionID id, int degrees)
{
    if (m_manager)
        m_manager->setRotation(pid(id), degrees);
}

void ManagedOutputProjections::setTestGridColor(OutputProjectionID id, const QColor& color)
{
    if (m_manager)
        m_manager->setTestGridColor(pid(id), color);
}

// Takes the number of grid points, not of divisions: five divisions are asked for as 6 points.
// Axis 0 goes to the first call, and whatever else is passed as axis goes to the second.
void ManagedOutputProjections::setWarpingResolution(OutputProjectionID id, int axis, int points, Completion done)
{
    // Without a manager nobody would call back later, so the completion runs here, before the
    // method returns. A chain of steps waiting for it would otherwise stop halfway.
    if (!m_manager) {
        if (done)
            done();
        return;
    }
    if (axis == 0)
        m_manager->setWarpingResolutionAxis0(pid(id), points, std::move(done));
    else
        m_manager->setWarpingResolutionAxis1(pid(id), points, std::move(done));
}

void ManagedOutputProjections::moveWarpHandle(OutputProjectionID id, HandleID handle, const glm::vec2& position,
                                              Completion done)
{
    if (!m_manager) {
        if (done)
            done();
        return;
    }
    // The completion is moved into the call, so it must not be touched here afterwards.
    m_manager->moveWarpHandle(pid(id), handle, position, std::move(done));
}

void ManagedOutputProjections::recomputeWarping(OutputProjectionID id, Completion done)
{
    // Same rule as for the other calls with a completion: it is run at once when there is no
    // manager.
    if (!m_manager) {
        if (done)
            done();
        return;
    }
    m_manager->recomputeWarping(pid(id), std::move(done));
}

void ManagedOutputProjections::attachWarpHandleView(OutputProjectionID id, HandleID handle, QObject* view)
{
    if (m_manager)
        m_manager->attachWarpHandleView(pid(id), handle, view);
}

bool ManagedOutputProjections::showTestCard() const
{
    return m_manager && m_manager->showTestCard();
}

void ManagedOutputProjections::setShowTestCard(bool show)
{
    if (m_manager)
        m_manager->setShowTestCard(show);
}

// Without a manager there is no rendered texture to measure, and a fixed size of 1920 x 1080 is
// given instead of an empty one.
QSize ManagedOutputProjections::renderingSize() const
{
    return m_manager ? m_manager->renderedTextureSize() : QSize(1920, 1080);
}

bool ManagedOutputProjections::hasFullscreenProjectionOnScreen(QScreen* screen) const
{
    return m_manager && m_manager->hasFullscreenProjectionOnScreen(screen);
}

} // namespace OV2
