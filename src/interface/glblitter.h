#pragma once

// Draws one texture into the bound framebuffer through a warp grid placed in
// a destination rectangle of the viewport. The grid is a warp patch with its
// own geometry identifier, drawn by a scene object with a texture look; the
// patch is never listed among the GL manager's geometric objects. The canvas
// shows the rendered image with this plain form; outputs use the projection
// form (projectionblitter.h).
//
// Constructed on the GUI thread; its GL work runs on the thread that owns
// the context it was initialised with.

#include "src/core/base/anyvalue.h"
#include "src/core/base/ids.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <QObject>
#include <QtGui/qopengl.h>

#include <memory>
#include <vector>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QSurface;

namespace OV2 {

class BilinearPatch;
class GLManager;
class SceneGLObject;
class TextureAppearance;

class GLBlitter : public QObject
{
    Q_OBJECT

public:
    struct Rect
    {
        float x = 0.0f;
        float y = 0.0f;
        float w = 1.0f;
        float h = 1.0f;
        bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    };

    // The manager hands out the patch's identifier; without one a
    // process-wide range no geometry uses is taken.
    explicit GLBlitter(GLManager* manager = nullptr);
    ~GLBlitter() override;

    // Builds the GL objects on that context. A context that cannot be made
    // current leaves the blitter uninitialised (the next call tries again).
    void initializeGL(QOpenGLContext* context, QSurface* surface);
    bool isGLInitialized() const { return m_glInitialized; }
    // Draws into the bound framebuffer; nothing before initializeGL.
    void draw(GLuint texture, bool clear, bool blend);
    // Places the patch: fractions of the viewport from its left and bottom
    // edges, and the viewport in device pixels.
    void setGeometry(float x, float y, float w, float h, int viewportWidth, int viewportHeight);
    void setTextureSize(int width, int height);
    // ndc -> the blitter's local -1..1 space across the destination rectangle.
    glm::vec2 toLocalCoordinates(glm::vec2 ndc) const;
    glm::vec2 toDeviceCoordinates(glm::vec2 local) const;
    // Handle edits: the thread of the context.
    void moveHandle(HandleID handle, glm::vec2 local);
    void attachWarpHandleView(HandleID handle, QObject* view);
    void recomputeWarping();
    void setWarpingResolutionAxis0(int count);
    void setWarpingResolutionAxis1(int count);
    BilinearPatch* warpGeometry() const { return m_warpPatch.get(); }

    const Rect& destinationRect() const { return m_destinationRect; }
    glm::ivec2 viewportSize() const { return m_viewportSize; }
    glm::ivec2 textureSize() const { return m_textureSize; }
    QOpenGLContext* context() const { return m_context; }
    TextureAppearance* appearance() const { return m_appearance; }

public slots:
    // Releases the GL objects; also when the context announces its end.
    void freeGL();

protected:
    // Pushes what the shader needs; the projection form pushes all its
    // values, then calls this.
    virtual void applyUniforms();
    virtual TextureAppearance* createAppearance();
    // Looks drawn in place of the first one on the same grid (each with a
    // program of its own), made with it; every uniform goes to all of them.
    virtual std::vector<TextureAppearance*> createAlternativeAppearances() { return {}; }
    // The look the next draw uses (the first one unless a form says otherwise).
    virtual TextureAppearance* drawnAppearance() const { return m_appearance; }
    virtual std::unique_ptr<BilinearPatch> createWarpPatch();
    virtual void onGLInitialized() {}
    // Just before a draw, context current: GL objects of a form's own that
    // follow its settings are brought up to date here.
    virtual void prepareDraw(QOpenGLFunctions_3_3_Core*) {}
    // Draws the look on the grid (context current, texture set); a form
    // with vertex data of its own draws that instead.
    virtual void drawLook(QOpenGLFunctions_3_3_Core* f, TextureAppearance* look);
    // Context current, before the looks' objects go.
    virtual void releaseOwnGL(QOpenGLFunctions_3_3_Core*) {}
    // Replaces the patch (the projection form, in its constructor).
    void replaceWarpPatch();
    // Sets a uniform of the look when its program uses it (GL initialised).
    void setUniform(const char* name, const AnyValue& value);

    GLManager* m_manager = nullptr;
    Rect m_destinationRect;
    glm::ivec2 m_viewportSize{2, 2};
    glm::ivec2 m_textureSize{2, 2};
    bool m_glInitialized = false;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    std::unique_ptr<BilinearPatch> m_warpPatch;
    std::unique_ptr<SceneGLObject> m_sceneObject;
    TextureAppearance* m_appearance = nullptr;
    // m_appearance first, then the alternatives.
    std::vector<TextureAppearance*> m_looks;
    GLAppearanceID m_appearanceId;
    QMetaObject::Connection m_contextConnection;
};

} // namespace OV2
