#include "src/appearance/appearancebackendregistry.h"

#include "src/appearance/glappearance.h"
#include "src/appearance/glappearancebackend.h"
#include "src/geometry/curve.h"
#include "src/geometry/meshlistener.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

namespace OV2 {

namespace {

using Registry = std::unordered_map<GeoObjectID, std::vector<AppearanceBackendEntry>>;

// Created on first use, destroyed at program exit.
Registry& appearanceBackendRegistry()
{
    static Registry registry;
    return registry;
}

// An object the GL manager has not taken in yet has no identifier of its
// own: its backends share the key 0 with those of other such objects, so
// only the ones built on this object are told.
void forShapeBackends(const GeoObject& shape, const std::function<void(GLAppearanceBackend*)>& action)
{
    if (!shape.id().isNull()) {
        forEachAppearanceBackend(shape.id(), action);
        return;
    }
    forEachAppearanceBackend(GeoObjectID(), [&](GLAppearanceBackend* backend) {
        if (backend->geometry() == &shape)
            action(backend);
    });
}

// The meshes' edits reach the backends built on them through here.
class BackendMeshListener : public MeshListener
{
public:
    void verticesChanged(const GeoObject& shape, int first, int last) override
    {
        if (shape.id().isNull())
            forShapeBackends(shape, [&](GLAppearanceBackend* backend) { backend->updateVertexRange(first, last); });
        else
            updateBackendsVertexRange(shape.id(), first, last);
    }
    void meshRebuilt(const GeoObject& shape) override
    {
        forShapeBackends(shape, [](GLAppearanceBackend* backend) { backend->reinitialize(); });
    }
    void polygonSamplesRebuilt(const GeoObject& shape) override
    {
        forShapeBackends(shape, [](GLAppearanceBackend* backend) {
            if (backend->usesPolygonReduction())
                backend->reinitialize();
        });
    }
    void translated(const GeoObject& shape, const Coordinates& delta) override
    {
        forShapeBackends(shape, [&](GLAppearanceBackend* backend) { backend->translate(delta); });
    }
    void rotated(const GeoObject& shape, const Coordinates& centre, float angle) override
    {
        forShapeBackends(shape, [&](GLAppearanceBackend* backend) { backend->rotate(centre, angle); });
    }
    void scaled(const GeoObject& shape, const Coordinates& centre, float sx, float sy, float angle) override
    {
        forShapeBackends(shape, [&](GLAppearanceBackend* backend) { backend->scale(centre, sx, sy, angle); });
    }
};

} // namespace

void installBackendMeshListener()
{
    static BackendMeshListener listener;
    setMeshListener(&listener);
}

GLAppearanceBackend* acquireAppearanceBackend(GLAppearance* appearance, QOpenGLContext* context, QSurface* surface)
{
    // Only a shape with a backend has anyone to tell about its edits: the
    // first backend installs the listener.
    if (!meshListener())
        installBackendMeshListener();
    const GeoObjectID key = appearance->geoObjectID();
    std::vector<AppearanceBackendEntry>& list = appearanceBackendRegistry()[key];
    // Made first (cheap: no GL yet) so that sharing also requires the same
    // backend class: two looks of one type may build different buffers.
    std::unique_ptr<GLAppearanceBackend> backend = appearance->createBackend();
    if (!backend)
        return nullptr;
    const GLAppearanceBackend& made = *backend;
    for (AppearanceBackendEntry& entry : list) {
        const GLAppearanceBackend& kept = *entry.backend;
        if (typeid(kept) == typeid(made) && appearance->isCompatibleBackend(entry.backend.get())) {
            ++entry.users;
            return entry.backend.get();
        }
    }
    GLAppearanceBackend* raw = backend.get();
    raw->setGeoObject(appearance->geometry());
    // Listed before the build so that a notification during it reaches it.
    list.push_back(AppearanceBackendEntry{std::move(backend), 1});
    raw->initialize(context, surface,
                    appearance->buildsBuffersAtFirstDraw() ? GLAppearanceBackend::Buffers::OnFirstDraw
                                                           : GLAppearanceBackend::Buffers::Now);
    return raw;
}

void releaseAppearanceBackend(GLAppearance* appearance)
{
    Registry& registry = appearanceBackendRegistry();
    const auto it = registry.find(appearance->backendKey());
    if (it == registry.end())
        return;
    std::vector<AppearanceBackendEntry>& list = it->second;
    const auto entry = std::find_if(list.begin(), list.end(), [&](const AppearanceBackendEntry& e) {
        return e.backend.get() == appearance->backend();
    });
    if (entry == list.end())
        return;
    if (--entry->users > 0)
        return;
    // Out of the list first, so that its teardown cannot be notified.
    std::unique_ptr<GLAppearanceBackend> gone = std::move(entry->backend);
    list.erase(entry);
    gone.reset();
}

void forEachAppearanceBackend(GeoObjectID id, const std::function<void(GLAppearanceBackend*)>& action)
{
    Registry& registry = appearanceBackendRegistry();
    const auto it = registry.find(id);
    if (it == registry.end())
        return;
    // Index loop: an action may make a look acquire another backend.
    for (std::size_t i = 0; i < it->second.size(); ++i)
        action(it->second[i].backend.get());
}

void forEachAppearanceBackendIf(GeoObjectID id, const std::function<bool(GLAppearanceBackend*)>& predicate)
{
    forEachAppearanceBackend(id, [&](GLAppearanceBackend* backend) {
        if (predicate(backend))
            backend->reinitialize();
    });
}

void reinitializeBackends(GeoObjectID id)
{
    forEachAppearanceBackendIf(id, [](GLAppearanceBackend*) { return true; });
}

void reinitializePolygonReducedBackends(GeoObjectID id)
{
    forEachAppearanceBackendIf(id, [](GLAppearanceBackend* backend) { return backend->usesPolygonReduction(); });
}

void updateBackendsVertexRange(GeoObjectID id, int first, int last)
{
    forEachAppearanceBackend(id, [&](GLAppearanceBackend* backend) {
        // A polygon is always refreshed whole from its reduced samples.
        if (backend->usesPolygonReduction() && backend->isPolygonCurve()) {
            const auto* curve = static_cast<const Curve*>(backend->geometry());
            backend->updateVertexRange(0, int(curve->polygonSamples().size()));
            return;
        }
        backend->updateVertexRange(first, last);
    });
}

void translateBackends(GeoObjectID id, const Coordinates& delta)
{
    forEachAppearanceBackend(id, [&](GLAppearanceBackend* backend) { backend->translate(delta); });
}

void rotateBackends(GeoObjectID id, const Coordinates& centre, float angle)
{
    forEachAppearanceBackend(id, [&](GLAppearanceBackend* backend) { backend->rotate(centre, angle); });
}

void scaleBackends(GeoObjectID id, const Coordinates& centre, float scaleX, float scaleY, float angle)
{
    forEachAppearanceBackend(id, [&](GLAppearanceBackend* backend) { backend->scale(centre, scaleX, scaleY, angle); });
}

std::vector<std::pair<GLAppearanceBackend*, int>> appearanceBackendsOf(GeoObjectID id)
{
    std::vector<std::pair<GLAppearanceBackend*, int>> out;
    const Registry& registry = appearanceBackendRegistry();
    const auto it = registry.find(id);
    if (it == registry.end())
        return out;
    for (const AppearanceBackendEntry& entry : it->second)
        out.emplace_back(entry.backend.get(), entry.users);
    return out;
}

} // namespace OV2
