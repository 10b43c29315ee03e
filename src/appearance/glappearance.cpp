#include "src/appearance/glappearance.h"

#include "src/appearance/appearancebackendregistry.h"
#include "src/appearance/glappearancebackend.h"
#include "src/core/base/glutils.h"
#include "src/core/base/ovcheck.h"
#include "src/core/glprogramcache.h"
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

constexpr const char* kAppearanceUnit = "src/appearance/glappearance";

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
        releaseProgram();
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
    // A rebuilt backend may have moved the shape: refresh what depends on it.
    updateCentroid();
    updateCurveResolution();
    updateGeometryUniforms();
}

QOpenGLShaderProgram* GLAppearance::program() const
{
    return m_program ? m_program->program() : nullptr;
}

void GLAppearance::releaseProgram()
{
    if (m_program)
        m_program->disown(this);
    m_program.reset();
    m_uniforms.clear();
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

    // A look that does not build (reported with the compiler's log, once
    // for all the looks of those files) stays without program and is not
    // drawn. The set-up below writes into the program: the look claims it.
    m_program = GLProgramCache::acquire(ShaderInput::File, vertexShaderPath(), fragmentShaderPath(), f, kAppearanceUnit);
    if (m_program)
        m_program->claim(this);
    QOpenGLShaderProgram* const built = program();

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
    if (built && !descriptor.empty()) {
        m_program->claim(this);
        m_clients.initFromXml(context, surface, built, descriptor);
    }
    if (built)
        m_instanceIDLocation = m_program->uniformLocation("instanceID");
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
    releaseProgram();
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
    if (!program())
        return;
    setUniform("P", toQMatrix(m_projection));
    setUniform("resolution", QVector2D(float(m_resolution.width()), float(m_resolution.height())));
    // A look that describes the centre holds it in its client.
    if (!m_clients.hasClient("customCenter"))
        setUniform("customCenter", m_customCenter);
    if (GeoObject* geo = geometry()) {
        const glm::vec2 c = geo->centroid();
        setUniform("centroidPos", QVector2D(c.x, c.y));
    }
    if (m_backend)
        setUniform("curveResolution", m_backend->curveResolution());
    setUniform("instancesNumber", m_instancesNumber);
    uploadUniforms();
    updateGeometryUniforms();
}

template<class T>
void GLAppearance::storeUniform(const char* name, const T& value)
{
    if (!program())
        return;
    const int index = m_uniforms.set(m_program->uniformLocation(name), value);
    if (index < 0 || !m_program->holdsValuesOf(this))
        return;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kAppearanceUnit, __LINE__);
    program()->bind();
    m_uniforms.sendOne(guard.functions(), index);
    program()->release();
}

void GLAppearance::setUniform(const char* name, float value) { storeUniform(name, value); }
void GLAppearance::setUniform(const char* name, int value) { storeUniform(name, value); }
void GLAppearance::setUniform(const char* name, bool value) { storeUniform(name, value ? 1 : 0); }
void GLAppearance::setUniform(const char* name, const QVector2D& value) { storeUniform(name, value); }
void GLAppearance::setUniform(const char* name, const QColor& value) { storeUniform(name, value); }
void GLAppearance::setUniform(const char* name, const QMatrix4x4& value) { storeUniform(name, value); }

QOpenGLShaderProgram* GLAppearance::useProgram(QOpenGLFunctions_3_3_Core* f)
{
    QOpenGLShaderProgram* p = program();
    if (!p)
        return nullptr;
    p->bind();
    if (m_program->claim(this)) {
        m_clients.uploadDirtyUniforms(f);
    } else {
        m_uniforms.sendAll(f);
        m_clients.uploadAllUniforms(f);
    }
    m_clients.bindTextures(f);
    return p;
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
    if (m_initialized)
        setUniform("instancesNumber", m_instancesNumber);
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

unsigned GLAppearance::vertexBuffer() const
{
    return m_backend ? m_backend->vertexBuffer() : 0;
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
    if (!program() || !m_backend)
        return;
    m_backend->prepareBuffers(f);
    if (m_backend->indexCount() == 0)
        return;
    QOpenGLShaderProgram* const p = useProgram(f);
    m_backend->bindVertexArray(f);
    const void* const indices = reinterpret_cast<const void*>(std::uintptr_t(m_backend->indexOffset()));
    if (drawsInstanced()) {
        if (m_instancesNumber > 0)
            f->glDrawElementsInstanced(m_backend->primitiveType(), m_backend->indexCount(), GL_UNSIGNED_INT, indices,
                                       m_instancesNumber);
        f->glBindVertexArray(0);
        p->release();
        return;
    }
    // One draw per instance; the shader tells them apart by "instanceID".
    for (int i = 0; i < m_instancesNumber; ++i) {
        if (m_instanceIDLocation >= 0)
            f->glUniform1i(m_instanceIDLocation, i);
        f->glDrawElements(m_backend->primitiveType(), m_backend->indexCount(), GL_UNSIGNED_INT, indices);
    }
    f->glBindVertexArray(0);
    p->release();
}

} // namespace OV2
