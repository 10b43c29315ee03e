#pragma once

// What the scene tree and the renderer ask of a look drawn on a scene
// object: its GL life, the standard values every look receives, its program
// and its draw call. The looks themselves live above the render core and
// implement this. Used on the thread of the shared context only.

#include <glm/mat4x4.hpp>
#include <QVector2D>

#include <functional>
#include <memory>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QOpenGLShaderProgram;
class QSurface;

namespace OV2 {

class SceneGLObject;

class SceneLook
{
public:
    virtual ~SceneLook() = default;

    // Look type number; a scene object keeps its looks sorted by it,
    // largest first.
    virtual int typeId() const = 0;
    virtual void setSceneObject(SceneGLObject* object) = 0;

    virtual void initializeGL(QOpenGLContext* context, QSurface* surface) = 0;
    virtual void freeGL() = 0;
    virtual bool isInitialized() const = 0;

    virtual void setCustomCenter(const QVector2D& center) = 0;
    virtual void setResolution(int width, int height) = 0;
    virtual void updateCentroid() = 0;
    virtual void updateCurveResolution() = 0;
    virtual void setProjection(const glm::mat4& projection) = 0;
    // Looks with speed-driven uniforms restart their phase; others do nothing.
    virtual void resetContinuityOffsets() {}

    // Null while the look has no GL state or its program did not build.
    virtual QOpenGLShaderProgram* program() const = 0;
    // Draws the look's triangles with its program into the bound frame
    // buffer (context current).
    virtual void draw(QOpenGLFunctions_3_3_Core* f) = 0;
    // Whether the look fills its shape through the stencil (even-odd).
    virtual bool usesStencilFill() const = 0;
    // Whether the shape turns about its centre; the renderer turns it off
    // while it marks the stencil with the default look. A look that does
    // not turn ignores it.
    virtual void setDoRotation(bool on) {}
    virtual bool doRotation() const { return false; }
};

// Makes the default look every scene object draws its stencil and masks
// with. The looks' area installs it; without one a scene object has no
// default look.
using DefaultSceneLookFactory = std::function<std::unique_ptr<SceneLook>()>;
void setDefaultSceneLookFactory(DefaultSceneLookFactory factory);

} // namespace OV2
