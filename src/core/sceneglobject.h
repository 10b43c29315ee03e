#pragma once

// The renderable form of one geometry inside one render group of one scene:
// its looks (kept ordered by look type, largest first), a default plain
// look made by the installed factory, and the flags that decide how it takes part in
// masking and clipping. No lock of its own: callers hold the scene
// manager's lock, all calls come from the thread of the shared context.

#include "Quill/opaquelist.h"
#include "src/core/base/ids.h"

#include <glm/mat4x4.hpp>
#include <QObject>
#include <QVector2D>

#include <atomic>
#include <memory>

class QOpenGLContext;
class QSurface;

namespace OV2 {

class SceneGeometry;
class SceneLook;

// When a look or scene object added to an initialised tree gets its GL state
// (its programs, compiled in milliseconds each). Later leaves it to the
// tree's buildPendingGL, which the caller runs once it has released the
// locks other threads wait for.
enum class BuildGL { Now, Later };

class SceneGLObject : public QObject
{
    Q_OBJECT

public:
    using Appearances = Quill::OpaqueList<GLAppearanceID, SceneLook*>;

    explicit SceneGLObject(SceneGeometry* geometry);
    ~SceneGLObject() override;

    // On an initialised object, builds the looks added with BuildGL::Later.
    void initializeGL(QOpenGLContext* context, QSurface* surface);
    void freeGL();
    bool isInitialized() const { return m_initialized; }

    GLAppearanceID addAppearance(SceneLook* appearance, BuildGL build = BuildGL::Now);
    void removeAppearance(GLAppearanceID id);

    SceneGeometry* geometry() const { return m_geometry; }
    const Appearances& appearances() const { return m_appearances; }
    // Null when no factory was installed.
    SceneLook* defaultAppearance() const { return m_defaultAppearance.get(); }

    void setCustomCenter(const QVector2D& center);
    void setResolution(int width, int height);
    void updateCentroid();
    void updateCurveResolution();
    void setProjection(const glm::mat4& projection);
    void resetTime();

    // Returns the geometry when it is a warp grid, else null.
    SceneGeometry* setHidden(bool hidden);
    void setClipShape(bool on);
    void setClipped(bool on);
    void setMask(bool on);
    void resetClipping();

    bool hidden() const { return m_hidden.load(); }
    bool clipShape() const { return m_clipShape.load(); }
    bool clipped() const { return m_clipped.load(); }
    bool mask() const { return m_mask.load(); }

    // True when the only look is a texture look without a processed image
    // (texture looks as the renderer knows them, GLRenderer::TextureLooks).
    bool hasOnlyUnprocessedTexture() const;

    SceneObjectID id() const { return m_id; }
    SceneID sceneID() const { return m_sceneID; }
    RenderGroupID renderGroupID() const { return m_renderGroupID; }
    void setId(SceneObjectID id) { m_id = id; }
    void setSceneID(SceneID id) { m_sceneID = id; }
    void setRenderGroupID(RenderGroupID id) { m_renderGroupID = id; }

private:
    bool isWarpGrid() const;
    void sortAppearances();

    bool m_initialized = false;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    SceneGeometry* m_geometry = nullptr;
    Appearances m_appearances;
    std::unique_ptr<SceneLook> m_defaultAppearance;
    // The renderer reads the flags during a frame.
    std::atomic<bool> m_hidden{false};
    std::atomic<bool> m_clipShape{false};
    std::atomic<bool> m_clipped{false};
    std::atomic<bool> m_mask{false};
    SceneObjectID m_id;
    SceneID m_sceneID;
    RenderGroupID m_renderGroupID;
};

} // namespace OV2
