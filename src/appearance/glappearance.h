#pragma once

// Base of every look drawn on a scene object: a shader program (shared with
// every look built from the same shader texts on the context, through
// GLProgramCache; the look's own values are sent again whenever another
// look sent its own since), the vertex data of its backend, the look's
// uniform clients (built from its uniform descriptor; parameters and
// ressources set values through them, and only dirty values are uploaded,
// at the next draw), and the standard uniforms
// every look receives ("P", "resolution", "customCenter", "centroidPos",
// "curveResolution"). Values of the standard uniforms set before the GL
// state exists are kept and uploaded at initialisation. Used on the thread
// of the shared context only.

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ids.h"
#include "src/core/gluniformrecord.h"
#include "src/core/scenelook.h"
#include "src/ressource/ressourceclientscollection.h"

#include <QMatrix4x4>
#include <QOpenGLShaderProgram>

#include <glm/mat4x4.hpp>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector2D>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QOpenGLShaderProgram;
class QSurface;

namespace OV2 {

class GLAppearanceBackend;
class GeoObject;
class SceneGLObject;
class SharedGLProgram;

// The common rotation of the looks, read from and applied to their clients;
// the renderer copies the first look's settings onto the stencil's look.
struct RotationSettings
{
    bool usesCustomRotationCenter = false;
    float rotationFrequency = 0.0f;
    float rotationPhaseOffset = 0.0f;
    bool rotationXActive = false;
    bool rotationYActive = false;
    bool rotationZActive = false;
};

// One look parameter with CPU-side effects: the uniform it hooks and what
// runs after each value the uniform's client receives.
using ParameterSetter = std::pair<std::string, std::function<void(const AnyValue&)>>;

class GLAppearance : public QObject, public SceneLook
{
    Q_OBJECT

public:
    GLAppearance();
    ~GLAppearance() override;

    // Look type number of the backend class (1 Lines ... 21 Blank).
    int typeId() const override = 0;

    void setSceneObject(SceneGLObject* object) override { m_sceneObject = object; }
    SceneGLObject* sceneObject() const { return m_sceneObject; }
    GeoObject* geometry() const;
    // The shape's identifier, the key of its backends in the registry.
    GeoObjectID geoObjectID() const;
    // Whether this look can draw with an existing backend: same shape and
    // same look type.
    virtual bool isCompatibleBackend(const GLAppearanceBackend* backend) const;

    void initializeGL(QOpenGLContext* context, QSurface* surface) override;
    void freeGL() override;
    bool isInitialized() const override { return m_initialized; }

    // One client per uniform of the descriptor that the program declares;
    // empty until initialised and again after freeGL.
    RessourceClientsCollection& clients() { return m_clients; }
    const RessourceClientsCollection& clients() const { return m_clients; }
    // The value a client holds now: the last one it was given, else its
    // descriptor default; empty for a name the look does not have.
    AnyValue clientCurrentValue(const std::string& name) const;
    // Resource path of the look's uniform descriptor; empty for a look
    // without one.
    virtual std::string descriptorPath() const { return {}; }

    void setCustomCenter(const QVector2D& center) override;
    void setResolution(int width, int height) override;
    void updateCentroid() override;
    void updateCurveResolution() override;
    void setProjection(const glm::mat4& projection) override;

    const glm::mat4& projection() const { return m_projection; }
    QSize resolution() const { return m_resolution; }
    QVector2D customCenter() const { return m_customCenter; }
    QOpenGLShaderProgram* program() const override;
    // Binds the program holding this look's values: all of them sent again
    // when another look sent its own since, else the dirty client values;
    // the sampler clients' textures bound. Null, with nothing bound, for a
    // look without program. Context current.
    QOpenGLShaderProgram* useProgram(QOpenGLFunctions_3_3_Core* f);
    // The backend shared through the registry (not owned), null until
    // initialised.
    GLAppearanceBackend* backend() const { return m_backend; }
    // The registry key the backend was acquired under.
    GeoObjectID backendKey() const { return m_backendKey; }
    // The backend's vertex buffer, 0 while it has none.
    unsigned vertexBuffer() const;
    int indexCount() const;
    unsigned primitiveType() const;

    // Draws the backend's triangles with the look's program into whatever
    // frame buffer is bound (the context must be current). Dirty client
    // values are uploaded first and the sampler clients' textures bound.
    void draw(QOpenGLFunctions_3_3_Core* f) override;
    // How many times draw repeats the geometry, each time with "instanceID"
    // set to the repeat's index (or, for a look drawn instanced, in one draw
    // whose copies the shader tells apart by gl_InstanceID); also uploaded
    // as "instancesNumber".
    void setInstancesNumber(int count);
    int instancesNumber() const { return m_instancesNumber; }

    // Default record for a look without the rotation clients; a stored
    // value of another type throws the any-cast exception.
    RotationSettings rotationSettings() const;
    void applyRotationSettings(const RotationSettings& settings);
    // Whether the backend fills the shape through the stencil.
    bool usesStencilFill() const override;
    // From the clients the descriptor marks as rates of the clock: one that
    // is not zero, with one of the switches it names on.
    bool movesWithTime() const override;

    static QMatrix4x4 toQMatrix(const glm::mat4& m);

signals:
    // Emitted once the backend is acquired during initialisation, before the
    // program exists: looks that follow a backend value connect here.
    void backendInitialized();

protected:
    friend GLAppearanceBackend* acquireAppearanceBackend(GLAppearance*, QOpenGLContext*, QSurface*);

    // Whether draw hands all instances to one instanced draw call: for looks
    // with up to thousands of copies, where a draw per copy costs frames.
    virtual bool drawsInstanced() const { return false; }
    virtual QString vertexShaderPath() const = 0;
    virtual QString fragmentShaderPath() const = 0;
    virtual std::unique_ptr<GLAppearanceBackend> createBackend() = 0;
    // Whether a backend this look makes builds its buffers at its first
    // draw instead of at initialisation.
    virtual bool buildsBuffersAtFirstDraw() const { return false; }
    // Sets the look's own uniforms (through setUniform).
    virtual void uploadUniforms() {}
    // GL state of the look's own, made right after the program (context
    // current) and released first in freeGL. A look that overrides
    // releaseGLResources calls freeGL from its own destructor.
    virtual void initializeGLResources(QOpenGLFunctions_3_3_Core*) {}
    virtual void releaseGLResources(QOpenGLFunctions_3_3_Core*) {}
    // Uniforms that follow the backend's geometry (set through setUniform);
    // at the end of initialisation and after every backend rebuild.
    virtual void updateGeometryUniforms() {}
    // Hooks run after the client of the same name stored a value, also once
    // with the descriptor default while the clients are built.
    virtual std::vector<ParameterSetter> parameterSetters() { return {}; }
    // Sets one uniform of the program for the values only the look writes
    // (standard values, continuity offsets, geometry measures): kept with
    // the look's values and sent now (binding the program) while the
    // program holds them, else with all of them at the next draw. Nothing
    // while the look has no program.
    void setUniform(const char* name, float value);
    void setUniform(const char* name, int value);
    void setUniform(const char* name, bool value);
    void setUniform(const char* name, const QVector2D& value);
    void setUniform(const char* name, const QColor& value);
    void setUniform(const char* name, const QMatrix4x4& value);

    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;

private slots:
    // A rebuilt backend may have moved the shape: refreshes the centroid,
    // the curve resolution and the geometry uniforms.
    void onBackendReinitialized();

private:
    void uploadStandardUniforms();
    void releaseBackend();
    void releaseProgram();
    void findTimeRates();
    template<class T>
    void storeUniform(const char* name, const T& value);

    SceneGLObject* m_sceneObject = nullptr;
    std::shared_ptr<SharedGLProgram> m_program;
    // The values set through setUniform, sent again after another look's.
    GLUniformRecord m_uniforms;
    RessourceClientsCollection m_clients;
    // The clients that are rates of the clock, each with the bool clients of
    // which one must be on for it to count; found as the clients are made.
    struct TimeRate
    {
        const RessourceClientsCollection::Entry* rate = nullptr;
        std::vector<const RessourceClientsCollection::Entry*> anyOf;
    };
    std::vector<TimeRate> m_timeRates;
    GLAppearanceBackend* m_backend = nullptr;
    GeoObjectID m_backendKey;
    bool m_initialized = false;
    int m_instancesNumber = 1;
    int m_instanceIDLocation = -1;
    glm::mat4 m_projection{1.0f};
    QSize m_resolution{1920, 1080};
    QVector2D m_customCenter{0.0f, 0.0f};
};

} // namespace OV2
