#include "src/appearance/glappearance.h"

#include "src/appearance/appearancebackendregistry.h"
#include "src/appearance/glappearancebackend.h"
#include "src/core/base/glutils.h"
#include "src/core/base/ovcheck.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"

#include <QOpenGLFunctions_3_3_Core>

#include <glm/gtc/type_ptr.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <any>
#include <type_traits>

namespace OV2 {

namespace {

// A client's current value as its typed form: the last value it was given,
// or else the descriptor default the collection stored for upload.
AnyValue clientValue(const RessourceClientsCollection& clients, const std::string& name)
{
    const RessourceClientsCollection::Entry* e = clients.entry(name);
    if (!e)
        return {};
    if (e->client && e->client->value().has_value())
        return e->client->value();
    switch (e->type) {
    case RessourceClient::Float:
        return AnyValue(e->f[0]);
    case RessourceClient::Vec2:
        return AnyValue(glm::vec2(e->f[0], e->f[1]));
    case RessourceClient::Int:
        return AnyValue(e->i[0]);
    case RessourceClient::Bool:
    case RessourceClient::Event:
        return AnyValue(e->i[0] != 0);
    default:
        return {};
    }
}

} // namespace


GLAppearance::GLAppearance() = default;

AnyValue GLAppearance::clientCurrentValue(const std::string& name) const
{
    return clientValue(m_clients, name);
}

GLAppearance::~GLAppearance()
{
    // Subclasses are gone by now, so freeGL cannot reach their overrides;
    // the GL objects are plain names and are released here.
    if (m_initialized) {
        GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/appearance/glappearance", __LINE__);
        releaseBackend();
        m_program.reset();
        // Clients bound to ressources leave them as they are destroyed.
        m_clients.clear();
    }
}

GeoObjectID GLAppearance::geoObjectID() const
{
    GeoObject* geo = geometry();
    return geo ? geo->id() : GeoObjectID();
}

bool GLAppearance::isCompatibleBackend(const GLAppearanceBackend* backend) const
{
    return backend && backend->geometry() == geometry() && backend->typeId() == typeId();
}

void GLAppearance::onBackendReinitialized()
{
    updateCentroid();
    updateCurveResolution();
    if (m_program) {
        GLContextGuard g(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/appearance/glappearance", __LINE__);
        m_program->bind();
        updateGeometryUniforms();
        m_program->release();
    }
}

void GLAppearance::releaseBackend()
{
    if (!m_backend)
        return;
    disconnect(m_backend, nullptr, this, nullptr);
    releaseAppearanceBackend(this);
    m_backend = nullptr;
}

GeoObject* GLAppearance::geometry() const
{
    // Every scene object of a look is built on one of the meshes.
    return m_sceneObject ? dynamic_cast<GeoObject*>(m_sceneObject->geometry()) : nullptr;
}

void GLAppearance::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    if (m_initialized)
        return;
    m_context = context;
    m_surface = surface;
    GLContextGuard guard(context, surface, GLContextGuard::OnFailure::Fatal, "src/appearance/glappearance", __LINE__);
    QOpenGLFunctions_3_3_Core* f = guard.functions();

    m_program = std::make_unique<QOpenGLShaderProgram>();
    // A look that does not build (reported with the compiler's log) stays
    // without program and is not drawn.
    if (!buildShaderProgram(m_program.get(), ShaderInput::File, vertexShaderPath(), fragmentShaderPath(), f,
                            "src/appearance/glappearance"))
        m_program.reset();

    m_backendKey = geoObjectID();
    m_backend = acquireAppearanceBackend(this, context, surface);
    if (m_backend) {
        connect(m_backend, &GLAppearanceBackend::reinitialized, this, &GLAppearance::onBackendReinitialized);
        emit backendInitialized();
    }
    initializeGLResources(f);
    // The descriptor's defaults become the clients' first values, all dirty,
    // so the first draw uploads them.
    const std::string descriptor = descriptorPath();
    if (m_program && !descriptor.empty())
        m_clients.initFromXml(context, surface, m_program.get(), descriptor);
    if (m_program) {
        m_instanceIDLocation = m_program->uniformLocation("instanceID");
        m_instancesNumberLocation = m_program->uniformLocation("instancesNumber");
    }
    // Each hook follows the client's own store, so the value is uploaded
    // and the look's CPU state kept from the same value; the descriptor
    // default reaches the hook once here.
    for (ParameterSetter& hook : parameterSetters()) {
        RessourceClient* client = m_clients.client(hook.first);
        if (!client)
            continue;
        RessourceClient::Setter store = client->setter();
        auto look = std::move(hook.second);
        client->setSetter([store, look](const AnyValue& v) {
            if (store)
                store(v);
            look(v);
        });
        look(clientValue(m_clients, hook.first));
    }
    findTimeRates();
    // A look added to a curve already in place starts from the curve's
    // custom centre: the curve sends it again only when it moves.
    if (const auto* curve = dynamic_cast<const Curve*>(geometry()))
        m_customCenter = QVector2D(curve->customCenterRef().x, curve->customCenterRef().y);
    if (m_clients.hasClient("customCenter"))
        m_clients.setValue("customCenter", AnyValue(glm::vec2(m_customCenter.x(), m_customCenter.y())));
    m_initialized = true;
    uploadStandardUniforms();
}

void GLAppearance::freeGL()
{
    if (!m_initialized)
        return;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/appearance/glappearance", __LINE__);
    releaseGLResources(guard.functions());
    m_program.reset();
    m_timeRates.clear();
    m_clients.clear();
    releaseBackend();
    m_initialized = false;
}

void GLAppearance::findTimeRates()
{
    m_timeRates.clear();
    for (const int type : {int(RessourceClient::Float), int(RessourceClient::Int)}) {
        for (const RessourceClientsCollection::Entry* e : m_clients.list(type)) {
            const RessourceClientDescriptor& d = e->client->descriptor();
            if (!d.movesWithTime)
                continue;
            TimeRate rate;
            rate.rate = e;
            for (const std::string& name : d.movesWhenAnyOf)
                if (const RessourceClientsCollection::Entry* gate = m_clients.entry(name))
                    rate.anyOf.push_back(gate);
            // Switches named but none in the program: it never applies the
            // rate.
            if (d.movesWhenAnyOf.empty() || !rate.anyOf.empty())
                m_timeRates.push_back(std::move(rate));
        }
    }
}

bool GLAppearance::movesWithTime() const
{
    // The entries hold the values as GL takes them, set with every store.
    for (const TimeRate& r : m_timeRates) {
        const bool running = r.rate->type == RessourceClient::Float ? r.rate->f[0] != 0.0f : r.rate->i[0] != 0;
        if (!running)
            continue;
        if (r.anyOf.empty())
            return true;
        for (const RessourceClientsCollection::Entry* gate : r.anyOf)
            if (gate->i[0] != 0)
                return true;
    }
    return false;
}

void GLAppearance::uploadStandardUniforms()
{
    if (!m_program)
        return;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/appearance/glappearance", __LINE__);
    m_program->bind();
    m_program->setUniformValue("P", toQMatrix(m_projection));
    m_program->setUniformValue("resolution", QVector2D(float(m_resolution.width()), float(m_resolution.height())));
    m_program->setUniformValue("customCenter", m_customCenter);
    if (GeoObject* geo = geometry()) {
        const glm::vec2 c = geo->centroid();
        m_program->setUniformValue("centroidPos", QVector2D(c.x, c.y));
    }
    if (m_backend)
        m_program->setUniformValue("curveResolution", m_backend->curveResolution());
    m_program->setUniformValue("instancesNumber", m_instancesNumber);
    uploadUniforms();
    updateGeometryUniforms();
    m_program->release();
}

void GLAppearance::setCustomCenter(const QVector2D& center)
{
    m_customCenter = center;
    // A look that describes the centre takes it as a client value, so the
    // client's own upload cannot send an older one over it.
    if (m_clients.hasClient("customCenter"))
        m_clients.setValue("customCenter", AnyValue(glm::vec2(center.x(), center.y())));
    else
        setUniform("customCenter", center);
}

void GLAppearance::setResolution(int width, int height)
{
    m_resolution = QSize(width, height);
    setUniform("resolution", QVector2D(float(width), float(height)));
}

void GLAppearance::updateCentroid()
{
    if (GeoObject* geo = geometry()) {
        const glm::vec2 c = geo->centroid();
        setUniform("centroidPos", QVector2D(c.x, c.y));
    }
}

void GLAppearance::updateCurveResolution()
{
    if (m_backend)
        setUniform("curveResolution", m_backend->curveResolution());
}

void GLAppearance::setProjection(const glm::mat4& projection)
{
    m_projection = projection;
    setUniform("P", toQMatrix(projection));
}

void GLAppearance::setInstancesNumber(int count)
{
    m_instancesNumber = std::max(0, count);
    if (m_initialized && m_program && m_instancesNumberLocation >= 0) {
        GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/appearance/glappearance", __LINE__);
        m_program->bind();
        m_program->setUniformValue(m_instancesNumberLocation, m_instancesNumber);
        m_program->release();
    }
}

namespace {
// One uniform set by name on the look's own context, outside a draw.
template <typename Value>
void uploadByName(QOpenGLShaderProgram* program, QOpenGLContext* context, QSurface* surface, const char* name,
                  Value value)
{
    if (!program)
        return;
    GLContextGuard guard(context, surface, GLContextGuard::OnFailure::Fatal, "src/appearance/glappearance", __LINE__);
    program->bind();
    program->setUniformValue(name, value);
    program->release();
}
} // namespace

void GLAppearance::uploadFloat(const char* name, float value)
{
    uploadByName(m_program.get(), m_context, m_surface, name, value);
}

void GLAppearance::setUniformInt(const char* name, int value)
{
    uploadByName(m_program.get(), m_context, m_surface, name, value);
}

RotationSettings GLAppearance::rotationSettings() const
{
    RotationSettings r;
    if (!m_clients.hasClient("usesCustomRotationCenter"))
        return r;
    auto read = [this](const char* name, auto& out) {
        if (m_clients.hasClient(name))
            out = std::any_cast<std::decay_t<decltype(out)>>(clientValue(m_clients, name));
    };
    read("usesCustomRotationCenter", r.usesCustomRotationCenter);
    read("rotationFrequency", r.rotationFrequency);
    read("rotationPhaseOffset", r.rotationPhaseOffset);
    read("rotationXActive", r.rotationXActive);
    read("rotationYActive", r.rotationYActive);
    read("rotationZActive", r.rotationZActive);
    return r;
}

void GLAppearance::applyRotationSettings(const RotationSettings& r)
{
    m_clients.setValue("usesCustomRotationCenter", AnyValue(r.usesCustomRotationCenter));
    m_clients.setValue("rotationFrequency", AnyValue(r.rotationFrequency));
    m_clients.setValue("rotationPhaseOffset", AnyValue(r.rotationPhaseOffset));
    m_clients.setValue("rotationXActive", AnyValue(r.rotationXActive));
    m_clients.setValue("rotationYActive", AnyValue(r.rotationYActive));
    m_clients.setValue("rotationZActive", AnyValue(r.rotationZActive));
}

QMatrix4x4 GLAppearance::toQMatrix(const glm::mat4& m)
{
    // glm stores columns, QMatrix4x4 takes rows.
    return QMatrix4x4(glm::value_ptr(m)).transposed();
}

unsigned GLAppearance::vertexArray() const
{
    return m_backend ? m_backend->vertexArray() : 0;
}

int GLAppearance::indexCount() const
{
    return m_backend ? m_backend->indexCount() : 0;
}

bool GLAppearance::usesStencilFill() const
{
    return m_backend && m_backend->usesStencilFill();
}

unsigned GLAppearance::primitiveType() const
{
    return m_backend ? m_backend->primitiveType() : GL_TRIANGLES;
}

void GLAppearance::draw(QOpenGLFunctions_3_3_Core* f)
{
    if (!m_program || !m_backend || m_backend->indexCount() == 0)
        return;
    m_program->bind();
    m_clients.uploadDirtyUniforms(f);
    m_clients.bindTextures(f);
    f->glBindVertexArray(m_backend->vertexArray());
    if (drawsInstanced()) {
        if (m_instancesNumber > 0)
            f->glDrawElementsInstanced(m_backend->primitiveType(), m_backend->indexCount(), GL_UNSIGNED_INT, nullptr,
                                       m_instancesNumber);
        f->glBindVertexArray(0);
        m_program->release();
        return;
    }
    // One draw per instance; the shader tells them apart by "instanceID".
    for (int i = 0; i < m_instancesNumber; ++i) {
        if (m_instanceIDLocation >= 0)
            f->glUniform1i(m_instanceIDLocation, i);
        f->glDrawElements(m_backend->primitiveType(), m_backend->indexCount(), GL_UNSIGNED_INT, nullptr);
    }
    f->glBindVertexArray(0);
    m_program->release();
}

} // namespace OV2
