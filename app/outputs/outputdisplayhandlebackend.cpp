/*
 * Carries a warp handle's position between pixels of the set-up's canvas and the -1..1 space of
 * the projection. An edit enters through setCoordinates, goes to OutputProjections and is
 * announced when the completion comes back. A position reported by the projection enters through
 * onSyncWithCoordinates, which stores and announces it without sending anything out.
 */
#include "app/outputs/outputdisplayhandlebackend.h"

#include "app/outputs/displaycoordinates.h"
#include "app/outputs/outputdisplaybackend.h"
#include "app/outputs/outputprojections.h"
#include "app/outputs/outputsetupbackend.h"

#include <QPointer>

namespace OV2 {

OutputDisplayHandleBackend::OutputDisplayHandleBackend(QObject* parent)
{
    setParent(parent);
}

OutputDisplayHandleBackend::~OutputDisplayHandleBackend() = default;

void OutputDisplayHandleBackend::setCoordinates(const QVector2D& pixels, bool force, std::function<void()> done)
{
    auto finish = [&done] {
        if (done)
            done();
    };
    if (OutputDisplayBackend::mainWindowClosing()) {
        finish();
        return;
    }
    // An unchanged position still ends the caller's chain; force sends it to the projection again.
    if (pixels.x() == m_coordinates.x() && pixels.y() == m_coordinates.y() && !force) {
        finish();
        return;
    }
    if (!m_display) {
        finish();
        return;
    }
    const bool wasValid = m_display->isValid();
    // The step is taken before m_coordinates changes, so the undo snapshot can still hold the old
    // position.
    if (m_recordsUndo && m_owner && !m_display->applyingBlueprint())
        m_owner->pushUndoState();
    m_coordinates = pixels;

    const QVector2D ndc = pixelToNormalized(pixels, m_display->geometry());
    QPointer<OutputDisplayHandleBackend> self(this);
    QPointer<OutputDisplayBackend> display(m_display);
    // The move may finish later, so the completion holds QPointers and compares validity with the
    // value read before the move.
    auto completion = [self, display, wasValid, done = std::move(done)] {
        // A handle or display deleted meanwhile is left alone; the chain
        // still goes on.
        if (self && display) {
            if (display->isValid() != wasValid)
                emit display->isValidChanged();
            emit self->coordinatesChanged();
        }
        if (done)
            done();
    };
    OutputProjections* projections = m_display->projections();
    if (!projections) {
        completion();
        return;
    }
    projections->moveWarpHandle(m_display->projectionID(), m_hid, glm::vec2(ndc.x(), ndc.y()), std::move(completion));
}

void OutputDisplayHandleBackend::setActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    emit isActiveChanged();
}

void OutputDisplayHandleBackend::onSyncWithCoordinates(OV2::Coordinates coord)
{
    if (!m_syncEnabled || !m_display)
        return;
    const std::optional<ProjectionState> state = m_display->projectionState();
    // Without a valid warp grid the reported point has no use here, and the last pixels stay.
    if (!state || !state->warpingValid)
        return;
    const glm::vec2 local = state->toLocalCoordinates(coord);
    m_coordinates = normalizedToPixel(QVector2D(local.x, local.y), m_display->geometry());
    emit coordinatesChanged();
}

} // namespace OV2
