#pragma once

// What the output set-up needs of the projections: create, open, close and
// delete them by id, read their warp grid and blending settings, and forward
// each edit. The main window installs the one over the projection manager;
// the set-up never talks to a projection directly.

#include "app/outputs/edgeside.h"
#include "src/core/base/ids.h"
#include "src/interface/projectionid.h"

#include <QColor>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

class QScreen;

namespace OV2 {

// A projection's id as the set-up keeps it (the projection manager's id value; 0 = none).
using OutputProjectionID = quint32;

// A projection's settings as the set-up reads them.
struct ProjectionState
{
    // Control points of the warp grid along x and y.
    int warpPointsAxis0 = 6;
    int warpPointsAxis1 = 6;
    // The grid's corner handles: top-left, top-right, bottom-left, bottom-right.
    std::array<HandleID, 4> cornerIds{};
    // The grid's handle list, row-major (longer than the grid when the grid
    // was made smaller).
    std::vector<HandleID> handleIds;
    bool warpingValid = false;
    bool edgeBlendingEnabled = false;
    EdgeSideMap<qint32> overlaps = edgeSideMap<qint32>(0);
    EdgeSideMap<bool> blendingDirections = edgeSideMap<bool>(true);
    EdgeSideMap<float> blendingCurves = edgeSideMap<float>(0.0f);
    int rotation = 0;
    QColor testGridColor = QColor(0, 0, 0, 255);
    float gammaCorrection = 0.0f;
    // The blitter's destination rectangle: x, y, w, h as viewport fractions.
    glm::vec4 destinationRect{0.0f, 0.0f, 1.0f, 1.0f};

    // From the output's -1..1 space into the blitter's local -1..1 space.
    glm::vec2 toLocalCoordinates(const glm::vec2& ndc) const
    {
        const float x = destinationRect.x, y = destinationRect.y, w = destinationRect.z, h = destinationRect.w;
        return glm::vec2((ndc.x + 1.0f - 2.0f * x - w) / w, (ndc.y + 1.0f - 2.0f * y - h) / h);
    }
};

class OutputProjections : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void()>;

    ~OutputProjections() override = default;

    // Life of projections. createProjection answers 0 when the type has no
    // projection kind; preferred is the id to keep when it is free (0: any).
    virtual OutputProjectionID createProjection(int destinationType, OutputProjectionID preferred) = 0;
    virtual void deleteProjection(OutputProjectionID id) = 0;
    virtual void deleteAllProjectionWindows() = 0;
    virtual void closeProjection(OutputProjectionID id) = 0;
    virtual void closeSingleOutputProjection() = 0;
    virtual void toggleWindowProjectionFullscreen(OutputProjectionID id, QScreen* screen) = 0;
    // Opens a display that the set-up opens by itself (applied, opened, its
    // screen come back): fullscreen on its screen, except where it would
    // cover the main window.
    virtual void showWindowProjectionOnScreen(OutputProjectionID id, QScreen* screen) = 0;
    virtual void toggleDeckLinkProjection(OutputProjectionID id, const QString& deviceId) = 0;

    // The settings of a projection, none for an id it does not hold.
    virtual std::optional<ProjectionState> state(OutputProjectionID id) const = 0;
    // A warp-grid handle's position in the output's -1..1 space.
    virtual glm::vec2 warpHandlePosition(OutputProjectionID id, HandleID handle) const = 0;

    // Forwarded edits. An unknown id logs "No such projection window : "
    // with the id; a completion is then called at once.
    virtual void setSourceRect(OutputProjectionID id, const QRect& rect) = 0;
    virtual void setOverlap(OutputProjectionID id, EdgeSide side, int pixels) = 0;
    virtual void setEdgeBlendingEnabled(OutputProjectionID id, bool on) = 0;
    virtual void setEdgeBlendingDirectionEnabled(OutputProjectionID id, EdgeSide side, bool on) = 0;
    virtual void setEdgeBlendingCurve(OutputProjectionID id, EdgeSide side, float curve) = 0;
    virtual void setGammaCorrection(OutputProjectionID id, float gamma) = 0;
    virtual void setRotation(OutputProjectionID id, int degrees) = 0;
    virtual void setTestGridColor(OutputProjectionID id, const QColor& color) = 0;
    // Points along x (axis 0) or y (axis 1); the completion on the GUI thread.
    virtual void setWarpingResolution(OutputProjectionID id, int axis, int points, Completion done) = 0;
    // position in the blitter's local -1..1 space.
    virtual void moveWarpHandle(OutputProjectionID id, HandleID handle, const glm::vec2& position, Completion done) = 0;
    virtual void recomputeWarping(OutputProjectionID id, Completion done) = 0;
    virtual void attachWarpHandleView(OutputProjectionID id, HandleID handle, QObject* view) = 0;

    // Settings of all projections.
    virtual bool showTestCard() const = 0;
    virtual void setShowTestCard(bool show) = 0;
    // The rendered canvas size the projections show.
    virtual QSize renderingSize() const = 0;
    // Whether a fullscreen projection window is visible on the screen.
    virtual bool hasFullscreenProjectionOnScreen(QScreen* screen) const = 0;

    // DeckLink cards that offer output, and the size of a card's display
    // mode (empty when the card or its mode is unknown). No card by default.
    virtual QStringList deckLinkOutputNames() const { return {}; }
    virtual QSize deckLinkDisplayModeSize(const QString& deviceName) const
    {
        Q_UNUSED(deviceName)
        return {};
    }

signals:
    // Before a projection goes (also when its window is closed and it is
    // re-created hidden under the same id).
    void projectionSoonDeleted(OV2::ProjectionID projectionID);
    // A projection was re-created under the same id after its window closed.
    void projectionRecreated(OV2::OutputProjectionID id);
    void showTestCardChanged(bool show);
    void projectionOpennedOrClosed();
    void deckLinkDevicesChanged();
};

} // namespace OV2
