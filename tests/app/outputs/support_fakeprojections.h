#pragma once

// Projections without GL for the output set-up tests: each keeps the
// settings a real projection holds and a plain warp grid (corners apart,
// control points on a regular grid). Graphics-thread work completes later,
// from the event loop, as the real ones do.

#include "app/outputs/outputprojections.h"

#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QStringList>

#include <map>

namespace OV2::test {

class FakeProjections : public OutputProjections
{
    Q_OBJECT
public:
    struct Projection
    {
        ProjectionState state;
        std::map<quint32, glm::vec2> positions;
        std::vector<HandleID> everUsed;
        QRect sourceRect;
        int type = 3;
        QPointer<QScreen> fullscreenOn;
        QString deckLinkDevice;
        std::map<quint32, std::vector<QObject*>> views;
    };

    FakeProjections();

    OutputProjectionID createProjection(int destinationType, OutputProjectionID preferred) override;
    void deleteProjection(OutputProjectionID id) override;
    void deleteAllProjectionWindows() override;
    void closeProjection(OutputProjectionID id) override;
    void closeSingleOutputProjection() override { calls << QStringLiteral("closeSingleOutputProjection"); }
    void toggleWindowProjectionFullscreen(OutputProjectionID id, QScreen* screen) override;
    // No main window here: fullscreen on its screen, as the operator's toggle.
    void showWindowProjectionOnScreen(OutputProjectionID id, QScreen* screen) override
    {
        toggleWindowProjectionFullscreen(id, screen);
    }
    void toggleDeckLinkProjection(OutputProjectionID id, const QString& deviceId) override;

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
    void setWarpingResolution(OutputProjectionID id, int axis, int points, Completion done) override;
    void moveWarpHandle(OutputProjectionID id, HandleID handle, const glm::vec2& position, Completion done) override;
    void recomputeWarping(OutputProjectionID id, Completion done) override;
    void attachWarpHandleView(OutputProjectionID id, HandleID handle, QObject* view) override;

    bool showTestCard() const override { return m_showTestCard; }
    void setShowTestCard(bool show) override;
    QSize renderingSize() const override { return renderSize; }
    bool hasFullscreenProjectionOnScreen(QScreen* screen) const override;
    QStringList deckLinkOutputNames() const override { return deckLinkCards.keys(); }
    QSize deckLinkDisplayModeSize(const QString& name) const override { return deckLinkCards.value(name); }

    Projection* projection(OutputProjectionID id);
    int count() const { return int(m_projections.size()); }
    // Graphics-thread completions still to come.
    int pending() const { return m_pending; }

    QStringList calls;
    QSize renderSize{1920, 1080};
    QHash<QString, QSize> deckLinkCards;
    int attachCount = 0;
    // Views attached again to a handle that already had them (the grid
    // reports these as errors).
    int doubleAttachCount = 0;

private:
    void later(Completion done);
    Projection fresh(int type) const;
    void rebuildGrid(Projection& p, int pointsX, int pointsY) const;
    bool warnUnknown(OutputProjectionID id, const char* operation);

    std::map<OutputProjectionID, Projection> m_projections;
    OutputProjectionID m_nextId = 1;
    bool m_showTestCard = false;
    int m_pending = 0;
};

} // namespace OV2::test
