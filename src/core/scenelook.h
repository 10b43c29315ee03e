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
    // Whether the look's image changes with the clock alone (a speed, a
    // frequency or a turn that is not zero): the renderer keeps frames
    // coming while it draws one.
    virtual bool movesWithTime() const { return false; }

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

// Draws several looks of one kind as one: their triangles gathered in one
// buffer, each look at a depth of its own, with one program and one draw
// call per pass. A look joins only when it would draw exactly what it draws
// alone, apart from its triangles (same kind, same values, same images).
// Made by the looks' area, owned and driven by the renderer on the thread
// of its context.
class SceneLookBatch
{
public:
    virtual ~SceneLookBatch() = default;

    // Forgets the looks taken (keeps the storage).
    virtual void clear() = 0;
    virtual bool empty() const = 0;
    // Takes the look's triangles at window depth `depth`; the ones that
    // reach `over` (canvas units: x0, y0, x1, y1; empty when x1 <= x0) are
    // drawn again by the second pass. False, with the batch unchanged, when
    // the look cannot join the looks already taken.
    virtual bool add(const SceneLook* look, float depth, const float over[4]) = 0;
    // Draws the triangles of every look taken (second: only the ones marked
    // for the second pass) into the bound frame buffer, under the state the
    // caller set (context current). The first call of a batch uploads.
    virtual void draw(QOpenGLFunctions_3_3_Core* f, bool second) = 0;
    // Gives back the GL objects (context current).
    virtual void releaseGL(QOpenGLFunctions_3_3_Core* f) = 0;
};

// Makes the renderer's batch; the looks' area installs it. Without one every
// look draws on its own.
using SceneLookBatchFactory = std::function<std::unique_ptr<SceneLookBatch>()>;
void setSceneLookBatchFactory(SceneLookBatchFactory factory);
std::unique_ptr<SceneLookBatch> makeSceneLookBatch();

// Draws the even-odd fills of several looks as one: looks whose shapes share
// no pixel, their triangles gathered in one buffer with each look's colour,
// one draw call per pass. A look joins only when its fill and its stencil
// are exactly the triangles it draws alone (one colour, no turn, the same
// projection as the others). Made by the looks' area, owned and driven by
// the renderer on the thread of its context.
class SceneFillBatch
{
public:
    virtual ~SceneFillBatch() = default;

    // What draw() puts down: every triangle (the stencil's inversion and the
    // colour where nothing lies yet), the ones that reach the areas given as
    // `over` (colour over earlier looks), the ones that reach `mark` (the
    // coverage mark read by later looks).
    enum class Pass { All, Over, Mark };

    virtual void clear() = 0;
    virtual bool empty() const = 0;
    // Whether the look is of a kind the batch draws at all, asked before
    // its areas are worked out (add may still refuse it).
    virtual bool takes(const SceneLook* look) const = 0;
    // Takes the look's triangles. `bounds` (canvas units: x0, y0, x1, y1)
    // holds every pixel the look may touch; `over` and `mark` as the
    // passes above (empty when x1 <= x0). False, with the batch unchanged,
    // when the look cannot join the looks already taken.
    virtual bool add(const SceneLook* look, const float bounds[4], const float over[4], const float mark[4]) = 0;
    // Draws the pass's triangles into the bound frame buffer under the
    // state the caller set (context current). The first call of a batch
    // uploads.
    virtual void draw(QOpenGLFunctions_3_3_Core* f, Pass pass) = 0;
    // Gives back the GL objects (context current).
    virtual void releaseGL(QOpenGLFunctions_3_3_Core* f) = 0;
};

// Makes the renderer's fill batch; the looks' area installs it. Without one
// every even-odd look draws on its own.
using SceneFillBatchFactory = std::function<std::unique_ptr<SceneFillBatch>()>;
void setSceneFillBatchFactory(SceneFillBatchFactory factory);
std::unique_ptr<SceneFillBatch> makeSceneFillBatch();

} // namespace OV2
