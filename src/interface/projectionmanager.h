#pragma once

// Owns every projection (output) of the program, keyed by ProjectionID, and
// is the one entry point through which outputs are opened, closed and
// configured. The output set-up keeps one display per projection; the main
// menu and the projection windows use the single-output projection, which
// the quick commands turn into a fullscreen window, a windowed one or a
// DeckLink output. Holds the settings shared by all outputs and renders the
// test-card picture. GUI thread.

#include "src/core/base/ids.h"
#include "src/interface/edgeside.h"
#include "src/interface/projectionid.h"
#include "src/interface/projectionwindowbase.h"

#include "Quill/opaquelist.h"

#include <glm/vec2.hpp>

#include <QColor>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPixmap;
class QScreen;

namespace OV2 {

class AbstractProjectionBase;
class GLManager;
class ProjectionBlitter;

class ProjectionManager : public QObject
{
    Q_OBJECT

public:
    // Destination types, the numbers of the output set-up's destinations.
    enum DestinationType : int { Screen = 0, SpoutSyphon = 1, NDI = 2, NoDisplay = 3, DeckLink = 4 };

    // What the manager asks of the parts above it (output set-up, sequencer,
    // timeline, statistics). Every function may be empty.
    struct Hooks
    {
        // The display holding that projection re-applies its settings.
        std::function<void(ProjectionID)> projectionRecreated;
        // The output set-up removes all its displays (at shutdown).
        std::function<void()> clearDisplays;
        // A fullscreen output was opened on a screen other than the primary.
        std::function<void()> secondaryScreenUsed;
        // Whether the timeline holds the master opacity (paused with its
        // override on): the renderer then keeps its own.
        std::function<bool()> masterOpacityOverridden;
        // The scene of the displayed sequence (0 when none).
        std::function<SceneID()> displayedScene;
        // Whether the displayed sequence is the edited one (any thread: the
        // outputs read it while drawing their overlay).
        std::function<bool()> editedSequenceDisplayed;
        // A fullscreen output was shown on that screen (the main window
        // minimises itself when it is its own).
        std::function<void(QScreen*)> fullscreenOutputShown;
        // A fullscreen output was raised over that screen, or took the
        // keyboard there when first exposed (windows that must stay
        // reachable there come back above it, with the keyboard).
        std::function<void(QScreen*)> fullscreenOutputRaised;
        // An output window was mapped or raised, on top of every window
        // where no window manager keeps some in front: the windows that
        // must be answered come back above it.
        std::function<void()> outputStacked;
        // Whether the main window is on that screen, where an output that
        // opens by itself would cover it.
        std::function<bool(QScreen*)> screenHoldsMainWindow;
        // An output was shown, hidden or removed (from updateRenderingMode).
        std::function<void()> outputVisibilityChanged;
    };

    using Completion = std::function<void()>;

    explicit ProjectionManager(GLManager* glManager);
    ~ProjectionManager() override;

    void setHooks(Hooks hooks);
    const Hooks& hooks() const { return m_hooks; }
    GLManager* glManager() const { return m_glManager; }

    // ---- Creation, closing and deletion.
    // 0 on failure (types 1 and 2 make no projection). With an identifier the
    // list already holds, that identifier is returned and nothing is made.
    ProjectionID createProjection(int destinationType, std::optional<ProjectionID> id = std::nullopt);
    void createSingleOutputProjection(int destinationType);
    void closeSingleOutputProjection();
    // Replaces the projection by a fresh one of the same kind and identifier,
    // whose window is closed; a window projection whose window never showed
    // is one already and stays.
    void recreateProjection(int destinationType, ProjectionID id);
    void deleteProjection(ProjectionID id);
    void clearAllProjections();
    // 0 window, 4 DeckLink, 3 otherwise (also an identifier not in the list).
    int projectionType(ProjectionID id) const;
    bool hasProjection(ProjectionID id) const;
    AbstractProjectionBase* projection(ProjectionID id) const;
    // Null when id is not a window projection.
    ProjectionWindowBase* projectionWindow(ProjectionID id) const;
    std::vector<ProjectionID> projectionIds() const;
    ProjectionID singleOutputId() const { return m_singleOutputId; }

    // ---- Quick output commands (the single-output projection).
    void toggleWindowProjectionFullscreen(QScreen* screen);
    void toggleWindowProjectionFullscreen(ProjectionID id, QScreen* screen);
    void toggleProjectionWindowed(QScreen* screen, std::optional<QRect> geometry = std::nullopt);
    void toggleProjectionWindowed(ProjectionID id, QScreen* screen, std::optional<QRect> geometry = std::nullopt);
    // An output the program opens by itself (a set-up applied or opened, a
    // screen come back), not at the operator's word: fullscreen on its
    // screen, but on the main window's screen a window shown aside there,
    // which the operator's F11 takes full screen. An output already shown
    // on that screen stays as it is.
    void showWindowProjectionOnScreen(ProjectionID id, QScreen* screen);
    void toggleDeckLinkProjection(const QString& deviceId);
    void toggleDeckLinkProjection(ProjectionID id, const QString& deviceId);

    // ---- Per-projection settings; an identifier not in the list is
    // reported ("No such projection window : ") and a completion runs at once.
    void setSourceRect(ProjectionID id, QRect rect);
    void setOverlap(ProjectionID id, EdgeSide side, int pixels);
    void setEdgeBlendingEnabled(ProjectionID id, bool enabled);
    void setEdgeBlendingDirectionEnabled(ProjectionID id, EdgeSide side, bool enabled);
    void setEdgeBlendingCurve(ProjectionID id, EdgeSide side, float curve);
    void setGammaCorrection(ProjectionID id, float gamma);
    void setRotation(ProjectionID id, int degrees);
    void setTestGridColor(ProjectionID id, QColor color);
    void setWarpingResolutionAxis0(ProjectionID id, int count, Completion completion);
    void setWarpingResolutionAxis1(ProjectionID id, int count, Completion completion);
    void moveWarpHandle(ProjectionID id, HandleID handle, glm::vec2 position, Completion completion);
    void recomputeWarping(ProjectionID id, Completion completion);
    void attachWarpHandleView(ProjectionID id, HandleID handle, QObject* view);
    // False for an identifier not in the list, without a message.
    bool isWarpingValid(ProjectionID id) const;

    // ---- Settings of all projections.
    void setRenderedTextureSize(int width, int height);
    QSize renderedTextureSize() const { return m_renderedTextureSize; }
    void setMasterOpacity(float opacity);
    float masterOpacity() const { return m_masterOpacity; }
    void setShowTestCard(bool show);
    bool showTestCard() const { return m_showTestCard; }
    void setHighlightSelection(bool on);
    bool highlightSelection() const { return m_highlightSelection; }
    void setShowGeometryInOutput(bool on);
    void setAimEnabled(bool on);
    void detachAllFromScene();
    SceneID displayedSceneId() const { return m_displayedSceneId; }
    // The test card as the outputs draw it at the rendered texture size,
    // rendered once on the "Graphics Thread" and cached until that size
    // changes; a null (invalid) pixmap when no GL context was usable.
    QPixmap* testCardPixmap();

    // ---- Queries.
    // Largest output width and height; -1 each without a projection.
    std::pair<int, int> maxOutputSize() const;
    bool hasVisibleProjection() const;
    // Any thread: the value hasVisibleProjection() had when an output was
    // last shown, hidden or removed.
    bool hasVisibleProjectionCached() const { return m_visibleProjection.load(); }
    bool hasVisibleProjectionOtherThanSingleOutput() const;
    // Some output shown in front (fullscreen, or a window that takes the
    // keyboard), not aside.
    bool hasProjectionInFront() const;
    bool hasFullscreenProjectionOnScreen(QScreen* screen) const;
    void raiseFullscreenWindowOnScreen(QScreen* screen);
    bool isSingleOutputFullscreenOnScreen(QScreen* screen) const;
    bool isSingleOutputWindowed() const;
    bool isSingleOutputDeckLinkOn(const QString& deviceId) const;

    // Recomputes the cached visibility and tells the GL manager, whose frame
    // rate follows the shown outputs.
    void updateRenderingMode();

public slots:
    void closeProjection(OV2::ProjectionID projectionID);
    void closeAllProjectionWindows();
    void deleteAllProjectionWindows();
    void onSingleOutputProjectionWindowFullscreenToggled();
    void onDisplayedSequenceChanged();

signals:
    void projectionOpennedOrClosed();
    void projectionSoonDeleted(OV2::ProjectionID projectionID);
    void showTestCardChanged(bool show);
    void highlightSelectionChanged();
    void renderedTextureSizeChanged(QSize oldRes, QSize newRes);
    void projectionWindowExposed();
    void masterOpacityChanged(float opacity);

private:
    using Projections = Quill::OpaqueList<ProjectionID, AbstractProjectionBase*>;

    AbstractProjectionBase* find(ProjectionID id, const char* where) const;
    AbstractProjectionBase* make(int destinationType);
    void removeAndDelete(ProjectionID id);
    void showWindowed(ProjectionID id, QScreen* screen, std::optional<QRect> geometry,
                      ProjectionWindowBase::Showing showing);
    void renderTestCard();

    GLManager* m_glManager = nullptr;
    Hooks m_hooks;
    bool m_cleared = false;
    Projections m_projections;
    QSize m_renderedTextureSize{1920, 1080};
    bool m_aimEnabled = false;
    bool m_showGeometryInOutput = false;
    bool m_highlightSelection = false;
    SceneID m_displayedSceneId;
    float m_masterOpacity = 1.0f;
    bool m_showTestCard = false;
    ProjectionID m_singleOutputId;
    std::unique_ptr<QPixmap> m_testCardPixmap;
    bool m_testCardPixmapValid = false;
    std::atomic<bool> m_visibleProjection{false};
};

} // namespace OV2
