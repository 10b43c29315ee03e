#pragma once

// The projection, once for every kind of backend: the per-frame path on the
// "Graphics Thread" (the scene's texture through the blitter into the
// backend's frame, the canvas overlay on top), the queue of GL tasks run at
// the output's next frame, the 40 ms idle timer that clears an output with
// no scene, and the teardown that frees the GL objects on the thread of
// their context.
//
// Rendering follows the scene: every new render texture of the shown scene
// calls render() through the scene texture client. Settings are written on
// the GUI thread; the values the frame reads are atomics or copied under a
// small lock, and what reaches the blitter's shader is handed to the frame
// as a GL task.

#include "src/interface/abstractprojectionbase.h"
#include "src/core/base/threadawaremutex.h"

#include <QtGui/qopengl.h>

#include <QRect>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QSurface;
class QTimer;

namespace OV2 {

class GLManager;
class ProjectionOverlay;
class ProjectionOverlayPainter;
class TaskQueue;

// What every projection is given when it is made.
struct ProjectionSetup
{
    GLManager* glManager = nullptr;
    // The scene to show from the start (0: none yet).
    SceneID displayedScene;
    // Whether the displayed sequence is the edited one (read while drawing
    // the overlay, on the "Graphics Thread"); false when empty.
    std::function<bool()> editedSequenceDisplayed;
};

// Destination rectangle of a source of size (w, h) on an output of size
// (W, H): the whole output when stretched, else a centred letterbox; in
// fractions of the output from its left and bottom edges.
struct ProjectionPlacement
{
    float x = 0.0f;
    float y = 0.0f;
    float w = 1.0f;
    float h = 1.0f;
};
ProjectionPlacement placeSource(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight,
                                bool stretchToFill);

template<class Backend>
class ProjectionBase : public AbstractProjectionBase
{
public:
    explicit ProjectionBase(const ProjectionSetup& setup);
    ~ProjectionBase() override;

    // AbstractProjectionBase.
    void setProjectionId(ProjectionID id) override { m_projectionId = id; }
    BilinearPatch* warpGeometry() override;
    ProjectionBlitter* blitter() override { return m_blitter.get(); }
    void setResolution(int width, int height) override;
    void setSourceRect(QRect rect) override;
    void setOverlap(EdgeSide side, int pixels) override;
    void setEdgeBlendingDirectionEnabled(EdgeSide side, bool enabled) override;
    void setEdgeBlendingCurve(EdgeSide side, float curve) override;
    void setEdgeBlendingEnabled(bool enabled) override;
    void setTestCardEnabled(bool enabled) override;
    void setScene(SceneID id) override;
    void setWarpingResolutionAxis0(int count, Completion completion) override;
    void setWarpingResolutionAxis1(int count, Completion completion) override;
    void moveWarpHandle(HandleID handle, glm::vec2 position, Completion completion) override;
    void recomputeWarping(Completion completion) override;
    void setRotation(int degrees) override;
    void setTestGridColor(QColor color) override;
    void attachWarpHandleView(HandleID handle, QObject* view) override;
    void setAimEnabled(bool enabled) override;
    void setShowGeometry(bool show) override;
    void setHighlightSelection(bool highlight) override;
    const QColor& testGridColor() const override { return m_testGridColor; }
    void setGammaCorrection(float gamma) override;
    float gammaCorrection() const override { return m_gamma; }
    void detachScene() override { setScene(SceneID()); }
    RessourceClient* sceneTextureClient() override { return m_sceneTextureClient.get(); }
    const ProjectionID& projectionId() const override { return m_projectionId; }
    const EdgeSideMap<int>& overlaps() const override { return m_overlaps; }
    const EdgeSideMap<bool>& edgeBlendingDirections() const override { return m_directions; }
    const EdgeSideMap<float>& edgeBlendingCurves() const override { return m_curves; }
    bool isEdgeBlendingEnabled() const override { return m_edgeBlendingEnabled; }
    int rotation() const override;
    int outputWidth() const override;
    int outputHeight() const override;
    bool isOutputVisible() const override;
    bool isWarpingValid() const override;

    // Whether the image is flipped vertically for this backend; read when
    // the blitter is first initialised.
    virtual bool needsFlipY() const { return false; }

    // One frame ("Graphics Thread").
    void render();
    // Runs the task on the "Graphics Thread" at the output's next frame
    // while the output is up, else at once on the calling thread.
    void postGLTask(std::function<void()> task, bool wait);

    Backend* backend() const { return m_backend.get(); }
    SceneID sceneId() const { return SceneID(m_sceneId.load()); }
    GLuint sceneTexture() const { return m_sceneTexture.load(); }
    QSize resolution() const;
    QRect sourceRect() const;
    bool stretchToFill() const { return m_stretchToFill.load(); }
    void setStretchToFill(bool on);
    // The output's geometry changed: it is computed again at the output's
    // next frame, which this asks for.
    void markGeometryDirty();
    bool isGeometryDirty() const { return m_geometryDirty.load(); }
    bool hasIdleTimer() const { return m_idleTimer != nullptr; }
    bool isDestroyed() const { return m_destroyed->load(); }
    bool hasOverlayTarget() const { return m_overlayFramebuffer != 0; }
    GLManager* glManager() const { return m_glManager; }

protected:
    // Takes the backend (deleting any held before) and starts or stops the
    // idle timer.
    void setBackend(std::unique_ptr<Backend> backend);
    void updateIdleTimer();
    // The subclass's teardown; its destructor calls it first.
    void destroyProjection();

private:
    void updateGeometry();
    void createOverlayTarget(QOpenGLFunctions_3_3_Core* f);
    void deleteOverlayTarget(QOpenGLFunctions_3_3_Core* f);
    void createCanvasPainter(QOpenGLContext* context, QSurface* surface);
    void applyOverlayMode();
    void releaseGL();
    void drawOverlay(QOpenGLFunctions_3_3_Core* f, bool cursorOverlay, bool editedOverlay);
    // A warp task: its work at the frame, then the completion on the GUI
    // thread, exactly once.
    void postWarpTask(std::function<void()> work, Completion completion);

    GLManager* m_glManager = nullptr;
    std::unique_ptr<RessourceClient> m_sceneTextureClient;
    std::unique_ptr<Backend> m_backend;
    std::shared_ptr<ProjectionOverlay> m_overlay;
    std::function<bool()> m_editedSequenceDisplayed;
    GLuint m_overlayFramebuffer = 0;
    GLuint m_overlayTexture = 0;
    GLuint m_overlayRenderbuffer = 0;
    QSize m_overlaySize;
    std::unique_ptr<ProjectionOverlayPainter> m_canvasPainter;
    std::atomic<bool> m_aimEnabled{false};
    std::atomic<bool> m_showGeometry{false};
    std::atomic<bool> m_highlightSelection{false};
    std::unique_ptr<ProjectionBlitter> m_blitter;
    std::atomic<GLuint> m_sceneTexture{0};
    // Sizes the frame reads: resolution, source rectangle, overlaps.
    mutable std::mutex m_geometryMutex;
    QSize m_resolution{0, 0};
    QRect m_sourceRect;
    EdgeSideMap<int> m_overlaps = makeEdgeSideMap(0);
    // The soft-edge, gamma and grid values as last set (the blitter gets
    // them at the next frame).
    EdgeSideMap<bool> m_directions = makeEdgeSideMap(true);
    EdgeSideMap<float> m_curves = makeEdgeSideMap(0.0f);
    std::atomic<bool> m_edgeBlendingEnabled{false};
    float m_gamma = 0.0f;
    float m_rotationRad = 0.0f;
    QColor m_testGridColor{0, 0, 0};
    std::mutex m_taskMutex;
    std::unique_ptr<TaskQueue> m_taskQueue;
    std::atomic<quint32> m_sceneId{0};
    std::atomic<bool> m_stretchToFill{false};
    std::atomic<bool> m_geometryDirty{true};
    ProjectionID m_projectionId;
    std::shared_ptr<std::atomic<bool>> m_destroyed;
    QTimer* m_idleTimer = nullptr;
    ThreadAwareMutex m_lifeMutex{LockRank::ProjectionLife};
};

} // namespace OV2
