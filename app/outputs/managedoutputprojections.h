/*
 * Declares an OutputProjections that keeps no settings of its own: its one data member is a
 * guarded pointer to the manager, and the answers are fetched from there on demand. It may outlive
 * the manager, after which calls turn into no-ops or give fallback values.
 */
#pragma once

// The output set-up's door to the projection manager: every call looks the
// projection up by id and forwards; reads copy the projection's settings and
// its warp grid under the grid's lock.

#include "app/outputs/outputprojections.h"

#include "src/interface/projectionmanager.h"

#include <QPointer>

namespace OV2 {

class ProjectionManager;

class ManagedOutputProjections : public OutputProjections
{
    Q_OBJECT
public:
    // Does not take ownership of the manager, and accepts null.
    explicit ManagedOutputProjections(ProjectionManager* manager);
    ~ManagedOutputProjections() override;

    // Null once the manager has been destroyed, so test the result before using it.
    ProjectionManager* manager() const { return m_manager; }

    // Returns 0 without a manager; a preferred id of 0 asks for no particular one.
    OutputProjectionID createProjection(int destinationType, OutputProjectionID preferred) override;
    void deleteProjection(OutputProjectionID id) override;
    void deleteAllProjectionWindows() override;
    void closeProjection(OutputProjectionID id) override;
    void closeSingleOutputProjection() override;
    void toggleWindowProjectionFullscreen(OutputProjectionID id, QScreen* screen) override;
    void showWindowProjectionOnScreen(OutputProjectionID id, QScreen* screen) override;
    void toggleDeckLinkProjection(OutputProjectionID id, const QString& deviceId) override;

    // Empty when there is no such projection.
    std::optional<ProjectionState> state(OutputProjectionID id) const override;
    glm::vec2 warpHandlePosition(OutputProjectionID id, HandleID handle) const override;

    void setSourceRect(OutputProjectionID id, const QRect& rect) override;
    void setOverlap(OutputProjectionID id, EdgeSide side, int pixels) override;
    void setEdgeBlendingEnabled(OutputProjectionID id, bool on) override;
    void setEdgeBlendingDirectionEnabled(OutputProjectionID id, EdgeSide side, bool on) override;
    void setEdgeBlendingCurve(OutputProjectionID id, EdgeSide side, float curve) override;
    void setGammaCorrection(OutputProjectionID id, float gamma) override;
    void setRotation(OutputProjectionID id, int degrees) override;
    void setTestGridColor(OutputProjectionID id, const QColor& color) override;
    // The completion may run before this returns, so whatever it relies on must be in place before
    // the call.
    void setWarpingResolution(OutputProjectionID id, int axis, int points, Completion done) override;
    void moveWarpHandle(OutputProjectionID id, HandleID handle, const glm::vec2& position, Completion done) override;
    void recomputeWarping(OutputProjectionID id, Completion done) override;
    void attachWarpHandleView(OutputProjectionID id, HandleID handle, QObject* view) override;

    bool showTestCard() const override;
    void setShowTestCard(bool show) override;
    QSize renderingSize() const override;
    bool hasFullscreenProjectionOnScreen(QScreen* screen) const override;

    // Called by the manager once it re-created a projection under its id.
    void announceRecreated(OutputProjectionID id) { emit projectionRecreated(id); }

private:
    // QPointer turns null by itself when the manager is destroyed, which is what the tests before
    // the calls rely on; a raw pointer would dangle there.
    QPointer<ProjectionManager> m_manager;
};

} // namespace OV2
