/*
 * Keeps projection windows as plain records in a map keyed by id, so output code can run without
 * real windows. Changes to a record take effect at once, and creating, closing or deleting one
 * also writes to the calls log. Warp operations on a known id report completion later through the
 * event loop, and a pending counter lets a test wait for that. Operations that change an existing
 * projection check the id first and mostly go through one shared warning helper.
 */
#include "support_fakeprojections.h"

#include "src/geometry/handleview.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>

namespace OV2::test {

FakeProjections::FakeProjections() = default;

// Builds the default record: corner handles 1 to 4 at top left, top right, bottom left and bottom
// right, with y pointing up, plus a regular 6 by 6 warp grid.
FakeProjections::Projection FakeProjections::fresh(int type) const
{
    Projection p;
    p.type = type;
    for (int k = 0; k < 4; ++k)
        p.state.cornerIds[std::size_t(k)] = HandleID(quint32(k + 1));
    p.positions[1] = glm::vec2(-1.0f, 1.0f);
    p.positions[2] = glm::vec2(1.0f, 1.0f);
    p.positions[3] = glm::vec2(-1.0f, -1.0f);
    p.positions[4] = glm::vec2(1.0f, -1.0f);
    p.state.warpingValid = true;
    rebuildGrid(p, 6, 6);
    return p;
}

// Lays the grid out evenly again, so handles moved earlier lose their position if their place is
// in the new grid; the corner handles are untouched.
void FakeProjections::rebuildGrid(Projection& p, int pointsX, int pointsY) const
{
    // At least 2 points keep the divisors below from being zero; at most 16 keep ids unique, as
    // each row takes 16 numbers.
    pointsX = std::clamp(pointsX, 2, 16);
    pointsY = std::clamp(pointsY, 2, 16);
    p.state.warpPointsAxis0 = pointsX;
    p.state.warpPointsAxis1 = pointsY;
    // One id per grid place, kept across resizes; ids of places outside the
    // current grid stay listed after the current ones.
    std::vector<HandleID> ids;
    for (int j = 0; j < pointsY; ++j) {
        for (int i = 0; i < pointsX; ++i) {
            // Column 2 of row 1 gets id 100 + 16 + 2 = 118; in a 6 by 6 grid it lies at (-0.2,
            // 0.6).
            const HandleID id(quint32(100 + j * 16 + i));
            ids.push_back(id);
            p.positions[id.value()] =
                glm::vec2(-1.0f + 2.0f * float(i) / float(pointsX - 1), 1.0f - 2.0f * float(j) / float(pointsY - 1));
        }
    }
    // Going from 6 by 6 to 2 by 2 lists 100, 101, 116 and 117 first and then the 32 former ids,
    // whose old positions remain readable.
    for (HandleID old : p.everUsed) {
        if (std::find(ids.begin(), ids.end(), old) == ids.end())
            ids.push_back(old);
    }
    p.everUsed = ids;
    p.state.handleIds = ids;
}

// Returns true when the id is unknown, which tells the caller to stop. The attempt is logged, for
// example as "close unknown 7".
bool FakeProjections::warnUnknown(OutputProjectionID id, const char* operation)
{
    if (m_projections.count(id))
        return false;
    qWarning().noquote() << QStringLiteral("No such projection window : %1").arg(id);
    calls << QStringLiteral("%1 unknown %2").arg(QLatin1String(operation)).arg(id);
    return true;
}

// Queues the completion, so it never runs inside the call that asked for it. An empty one is
// queued too, to bring the counter down again. With this object as context, Qt drops the call if
// the fake is destroyed first.
void FakeProjections::later(Completion done)
{
    ++m_pending;
    QMetaObject::invokeMethod(
        this,
        [this, done = std::move(done)] {
            // Lowered before the callback runs, so a callback that starts further work sees a
            // count without itself.
            --m_pending;
            if (done)
                done();
        },
        Qt::QueuedConnection);
}

// The pointer leads into the map and is valid until that projection is deleted; closing overwrites
// the record in place.
FakeProjections::Projection* FakeProjections::projection(OutputProjectionID id)
{
    auto it = m_projections.find(id);
    return it == m_projections.end() ? nullptr : &it->second;
}

OutputProjectionID FakeProjections::createProjection(int destinationType, OutputProjectionID preferred)
{
    // These two types are refused with id 0, which therefore never names a projection.
    if (destinationType == 1 || destinationType == 2) {
        qWarning().noquote() << QStringLiteral("Projection not implemented (%1)").arg(destinationType);
        return 0;
    }
    OutputProjectionID id = preferred;
    // A preferred id is used if it is nonzero and free. Otherwise the counter skips ids in use:
    // with 1 and 2 taken and the counter at 1, the result is 3 and the counter becomes 4.
    if (id == 0 || m_projections.count(id)) {
        while (m_projections.count(m_nextId))
            ++m_nextId;
        id = m_nextId++;
    }
    m_projections[id] = fresh(destinationType == 4 ? 4 : 0);
    calls << QStringLiteral("create %1").arg(id);
    return id;
}

void FakeProjections::deleteProjection(OutputProjectionID id)
{
    if (!m_projections.count(id))
        return;
    // Emitted before the erase, so directly connected receivers can still read the record. An
    // unknown id is ignored without a warning.
    emit projectionSoonDeleted(ProjectionID(id));
    m_projections.erase(id);
    calls << QStringLiteral("delete %1").arg(id);
}

void FakeProjections::deleteAllProjectionWindows()
{
    // The ids are copied first because deleteProjection() erases from the map that would otherwise
    // be iterated.
    std::vector<OutputProjectionID> ids;
    for (const auto& entry : m_projections)
        ids.push_back(entry.first);
    for (OutputProjectionID id : ids)
        deleteProjection(id);
    m_nextId = 1;
    calls << QStringLiteral("deleteAll");
}

void FakeProjections::closeProjection(OutputProjectionID id)
{
    if (warnUnknown(id, "close"))
        return;
    calls << QStringLiteral("close %1").arg(id);
    // Closing re-creates the projection hidden under the same id.
    emit projectionSoonDeleted(ProjectionID(id));
    // Everything in the old record is lost, including attached views, full screen and warping, and
    // the type becomes 0. Receivers of the next signal already find the new record.
    m_projections[id] = fresh(0);
    emit projectionRecreated(id);
    emit projectionOpennedOrClosed();
}

void FakeProjections::toggleWindowProjectionFullscreen(OutputProjectionID id, QScreen* screen)
{
    if (warnUnknown(id, "fullscreen"))
        return;
    // Sets the given screen outright; a repeated call with the same screen does not switch full
    // screen off.
    m_projections[id].fullscreenOn = screen;
    calls << QStringLiteral("fullscreen %1").arg(id);
    emit projectionOpennedOrClosed();
}

void FakeProjections::toggleDeckLinkProjection(OutputProjectionID id, const QString& deviceId)
{
    if (warnUnknown(id, "decklink"))
        return;
    m_projections[id].deckLinkDevice = deviceId;
    calls << QStringLiteral("decklink %1 %2").arg(id).arg(deviceId);
}

std::optional<ProjectionState> FakeProjections::state(OutputProjectionID id) const
{
    auto it = m_projections.find(id);
    if (it == m_projections.end())
        return std::nullopt;
    return it->second.state;
}

// An unknown projection gives (0, 0), but an unknown handle of a known projection throws from
// at().
glm::vec2 FakeProjections::warpHandlePosition(OutputProjectionID id, HandleID handle) const
{
    auto it = m_projections.find(id);
    if (it == m_projections.end())
        return glm::vec2(0.0f);
    return it->second.positions.at(handle.value());
}

void FakeProjections::setSourceRect(OutputProjectionID id, const QRect& rect)
{
    if (!warnUnknown(id, "setSourceRect"))
        m_projections[id].sourceRect = rect;
}

void FakeProjections::setOverlap(OutputProjectionID id, EdgeSide side, int pixels)
{
    if (!warnUnknown(id, "setOverlap"))
        m_projections[id].state.overlaps.at(side) = pixels;
}

void FakeProjections::setEdgeBlendingEnabled(OutputProjectionID id, bool on)
{
    if (!warnUnknown(id, "setEdgeBlendingEnabled"))
        m_projections[id].state.edgeBlendingEnabled = on;
}

void FakeProjections::setEdgeBlendingDirectionEnabled(OutputProjectionID id, EdgeSide side, bool on)
{
    if (!warnUnknown(id, "setEdgeBlendingDirectionEnabled"))
        m_projections[id].state.blendingDirections.at(side) = on;
}

void FakeProjections::setEdgeBlendingCurve(OutputProjectionID id, EdgeSide side, float curve)
{
    if (!warnUnknown(id, "setEdgeBlendingCurve"))
        m_projections[id].state.blendingCurves.at(side) = curve;
}

void FakeProjections::setGammaCorrection(OutputProjectionID id, float gamma)
{
    if (!warnUnknown(id, "setGammaCorrection"))
        m_projections[id].state.gammaCorrection = gamma;
}

void FakeProjections::setRotation(OutputProjectionID id, int degrees)
{
    if (!warnUnknown(id, "setRotation")) {
        m_projections[id].state.rotation = degrees;
        calls << QStringLiteral("rotation %1 %2").arg(id).arg(degrees);
    }
}

void FakeProjections::setTestGridColor(OutputProjectionID id, const QColor& color)
{
    if (!warnUnknown(id, "setTestGridColor"))
        m_projections[id].state.testGridColor = color;
}

void FakeProjections::setWarpingResolution(OutputProjectionID id, int axis, int points, Completion done)
{
    // For an unknown id the callback runs before this returns and is not counted as pending, so a
    // waiting caller is still released.
    if (warnUnknown(id, "setWarpingResolution")) {
        if (done)
            done();
        return;
    }
    Projection& p = m_projections[id];
    if (axis == 0)
        rebuildGrid(p, points, p.state.warpPointsAxis1);
    else
        rebuildGrid(p, p.state.warpPointsAxis0, points);
    later(std::move(done));
}

void FakeProjections::moveWarpHandle(OutputProjectionID id, HandleID handle, const glm::vec2& position,
                                     Completion done)
{
    if (warnUnknown(id, "moveWarpHandle")) {
        if (done)
            done();
        return;
    }
    Projection& p = m_projections[id];
    const glm::vec4 r = p.state.destinationRect;
    // Maps a position within the destination rectangle to the whole output. With x = 0.5 and width
    // 0.5, -1 becomes 0 and 1 stays 1; a rectangle of (0, 0, 1, 1) changes nothing.
    p.positions[handle.value()] =
        glm::vec2(r.z * position.x + r.z - 1.0f + 2.0f * r.x, r.w * position.y + r.w - 1.0f + 2.0f * r.y);
    calls << QStringLiteral("move %1 %2").arg(id).arg(handle.value());
    later(std::move(done));
}

void FakeProjections::recomputeWarping(OutputProjectionID id, Completion done)
{
    if (warnUnknown(id, "recomputeWarping")) {
        if (done)
            done();
        return;
    }
    // No state changes here; the log entry and the delayed completion are the whole effect.
    calls << QStringLiteral("recompute %1").arg(id);
    later(std::move(done));
}

void FakeProjections::attachWarpHandleView(OutputProjectionID id, HandleID handle, QObject* view)
{
    if (warnUnknown(id, "attachWarpHandleView"))
        return;
    // Counts every attachment to a known projection, while a view already listed for the handle
    // raises the second counter and is not listed twice.
    ++attachCount;
    std::vector<QObject*>& views = m_projections[id].views[handle.value()];
    if (std::find(views.begin(), views.end(), view) != views.end())
        ++doubleAttachCount;
    else
        views.push_back(view);
    // The view gets the current position right away, on a repeated attachment too.
    if (auto* v = qobject_cast<HandleView*>(view))
        v->takeCoordinates(m_projections[id].positions.at(handle.value()));
}

void FakeProjections::setShowTestCard(bool show)
{
    // Setting the same value again emits nothing, so a receiver that writes the value back does
    // not start a loop.
    if (show == m_showTestCard)
        return;
    m_showTestCard = show;
    emit showTestCardChanged(show);
}

bool FakeProjections::hasFullscreenProjectionOnScreen(QScreen* screen) const
{
    // A projection closed since then no longer matches, because closing replaced its record.
    for (const auto& entry : m_projections) {
        if (entry.second.fullscreenOn == screen)
            return true;
    }
    return false;
}

} // namespace OV2::test
