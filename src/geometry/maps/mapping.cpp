#include "src/geometry/maps/mapping.h"

#include "src/core/glmanager.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/mappingblueprint.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/ressource/animableparameterclientwrapper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaType>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <unordered_set>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cfloat>
#include <cmath>
#include <utility>

namespace OV2 {

namespace {

#define MAPPING_UNIT "src/geometry/maps/mapping"
#define MAPPING_MSG(text) OV_CHECK_MSG(MAPPING_UNIT, QStringLiteral(text))

Mapping::EditorAccess& editor()
{
    static Mapping::EditorAccess e;
    return e;
}

// A tangent within this distance of its vertex is inactive (a polygon corner).
constexpr float activeTangentDistance = 1e-4f;
// Points closer than this are welded after a load.
constexpr float weldDistance = 0.001f;
// Bézier quarter-circle constant.
constexpr float ellipseConstant = 0.5522848f;

float distance(Coordinates a, Coordinates b)
{
    const Coordinates d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

bool isOnGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QString normalisedName(const QString& name)
{
    QString n = name.toLower();
    n.remove(QLatin1Char(' '));
    return n;
}

} // namespace

// The settings of a record applied once its shape exists.
struct Mapping::BlueprintSettings
{
    std::optional<bool> clipped;
    bool locked = false;
    bool mask = false;
    std::optional<bool> usesFastRendering;
    QString name;
    std::optional<Coordinates> customCenter;
    std::optional<AnimableParameterBlueprint> centerX;
    std::optional<AnimableParameterBlueprint> centerY;
    std::optional<std::vector<qint32>> tangentSymmetries;
    std::function<void(MappingGeoObjectID)> onCreated;
};

void Mapping::setEditorAccess(EditorAccess access)
{
    editor() = std::move(access);
}

const Mapping::EditorAccess& Mapping::editorAccess()
{
    return editor();
}

GLManager* Mapping::glManager()
{
    return mappingGLManager();
}

Mapping::Mapping()
    : m_alive(std::make_shared<bool>(true))
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        qRegisterMetaType<std::function<void()>>("std::function<void()>");
        qRegisterMetaType<std::function<void(OV2::GeoObjectID)>>("std::function<void(OV2::GeoObjectID)>");
        qRegisterMetaType<std::function<void(OV2::HandleID, OV2::HandleID, OV2::HandleID)>>(
            "std::function<void(OV2::HandleID,OV2::HandleID,OV2::HandleID)>");
    }
}

Mapping::~Mapping()
{
    *m_alive = false;
    std::vector<GeoObjectID> geometries;
    for (MappingGeoObject* shape : m_mappingGeoObjects) {
        shape->onSoonDeleted();
        geometries.push_back(shape->geoObjectId());
    }
    m_selectedMappingPoints.clear();
    m_selectedMappingGeoObjects.clear();
    // Points stop being views of their handles while the geometries still
    // exist; a geometry removed first would keep dangling views. Tangents
    // go before the vertices they hang on.
    std::vector<MappingPoint*> tangents, others;
    for (MappingPoint* p : m_mappingPoints)
        (p->kind() == MappingPointKind::Tangent ? tangents : others).push_back(p);
    m_mappingPoints.clear();
    for (MappingPoint* p : tangents)
        delete p;
    for (MappingPoint* p : others)
        delete p;
    for (MappingGeoObject* shape : m_mappingGeoObjects)
        delete shape;
    m_mappingGeoObjects.clear();
    if (GLManager* manager = glManager())
        for (GeoObjectID geo : geometries)
            if (!geo.isNull())
                manager->removeGeoObject(geo);
}

void Mapping::postToGui(std::function<void()> fun)
{
    if (editor().postToGuiThread) {
        editor().postToGuiThread(std::move(fun));
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!ov_verify(app != nullptr, MAPPING_MSG("No application object to run a function on")))
        return;
    QMetaObject::invokeMethod(app, std::move(fun), Qt::QueuedConnection);
}

// ---- identity

void Mapping::setName(const QString& name)
{
    m_name = name;
    emit mappingNameChanged();
}

void Mapping::setMappingID(MappingID id)
{
    ov_assert(m_mappingID.isNull(), OV_CHECK_MSG("src/geometry/maps/mapping.h", QStringLiteral("Should be set once and only")));
    m_mappingID = id;
}

MappingGeoObject* Mapping::mappingGeoObject(MappingGeoObjectID id) const
{
    return m_mappingGeoObjects.contains(id) ? m_mappingGeoObjects.at(id) : nullptr;
}

MappingPoint* Mapping::mappingPoint(HandleID id) const
{
    return m_mappingPoints.contains(id) ? m_mappingPoints.at(id) : nullptr;
}

int Mapping::shapeCount(MappingGeoObjectKind kind) const
{
    int n = 0;
    for (const MappingGeoObject* s : m_mappingGeoObjects)
        if (s->kind() == kind)
            ++n;
    return n;
}

HandleID Mapping::generateHandleID()
{
    return m_mappingPoints.takeNextId();
}

MappingBlueprint Mapping::createBlueprint(bool withIds) const
{
    MappingBlueprint blueprint;
    blueprint.name = m_name;
    if (withIds)
        blueprint.id = m_mappingID;
    for (const MappingGeoObject* shape : m_mappingGeoObjects)
        blueprint.mappingGeoObjects.push_back(shape->createBlueprint(withIds, nullptr, false));
    return blueprint;
}

// ---- names

QString Mapping::makeUniqueName(const QString& candidate, MappingGeoObjectID excluded, const QString& pattern) const
{
    auto taken = [&](const QString& name) {
        for (const MappingGeoObject* s : m_mappingGeoObjects)
            if (s->id() != excluded && s->name() == name)
                return true;
        return false;
    };
    if (!taken(candidate))
        return candidate;
    // Only the suffix pattern is a regular expression; the name is literal.
    const QStringList parts = pattern.split(QStringLiteral("%1"));
    QStringList escaped;
    for (const QString& part : parts)
        escaped << QRegularExpression::escape(part);
    const QRegularExpression suffix(escaped.join(QStringLiteral("\\d+")) + QStringLiteral("$"));
    QString stem = candidate;
    stem.remove(suffix);
    if (!taken(stem))
        return stem;
    for (quint64 i = 1;; ++i) {
        const QString name = stem + pattern.arg(i);
        if (!taken(name))
            return name;
    }
}

QString Mapping::defaultObjectName(MappingGeoObjectKind kind) const
{
    const QString base = kind == MappingGeoObjectKind::Player ? QStringLiteral("Player") : QStringLiteral("Face");
    return base + QStringLiteral(" %1").arg(shapeCount(kind));
}

void Mapping::renameMappingGeoObject(MappingGeoObjectID id, const QString& name)
{
    MappingGeoObject* shape = m_mappingGeoObjects.at(id);
    shape->setName(makeUniqueName(name, id));
}

// ---- creation

void Mapping::addObjectsFromBlueprints(BatchCallback callback,
                                       const std::vector<std::unique_ptr<MappingGeoObjectBlueprint>>& blueprints)
{
    std::vector<const MappingGeoObjectBlueprint*> list;
    list.reserve(blueprints.size());
    for (const auto& b : blueprints)
        list.push_back(b.get());
    addObjectsFromBlueprints(std::move(callback), list);
}

void Mapping::addObjectsFromBlueprints(BatchCallback callback,
                                       const std::vector<const MappingGeoObjectBlueprint*>& blueprints)
{
    auto result = std::make_shared<std::vector<MappingGeoObjectID>>();
    if (blueprints.empty()) {
        callback(result, [] {});
        return;
    }
    // A later record's point identifiers must not be taken by an earlier shape.
    for (const MappingGeoObjectBlueprint* b : blueprints) {
        if (!b->requestedMpids)
            continue;
        for (HandleID id : *b->requestedMpids)
            if (!id.isNull() && !m_mappingPoints.contains(id) && !m_mappingPoints.isReserved(id))
                m_mappingPoints.reserve(id);
    }
    struct Batch
    {
        std::vector<std::pair<std::size_t, MappingGeoObjectID>> done;
        std::size_t total = 0;
    };
    auto batch = std::make_shared<Batch>();
    batch->total = blueprints.size();
    const std::weak_ptr<bool> alive = m_alive;
    for (std::size_t n = 0; n < blueprints.size(); ++n) {
        addObjectFromBlueprint(
            [this, batch, n, result, callback, alive](MappingGeoObjectID id) {
                batch->done.emplace_back(n, id);
                if (batch->done.size() != batch->total)
                    return;
                std::sort(batch->done.begin(), batch->done.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
                for (const auto& entry : batch->done)
                    if (!entry.second.isNull())
                        result->push_back(entry.second);
                callback(result, [this, result, alive] {
                    if (auto a = alive.lock(); a && *a)
                        selectNewShapes(*result);
                });
            },
            *blueprints[n]);
    }
}

void Mapping::addObjectFromBlueprint(std::function<void(MappingGeoObjectID)> onCreated,
                                     const MappingGeoObjectBlueprint& blueprint)
{
    // A malformed record (from a file) builds nothing and still completes.
    const QString error = blueprint.loadingError();
    if (!ov_verify(error.isEmpty(), OV_CHECK_MSG(MAPPING_UNIT, QStringLiteral("Cannot build shape: ") + error))) {
        onCreated(MappingGeoObjectID());
        return;
    }
    auto settings = std::make_shared<BlueprintSettings>();
    settings->clipped = blueprint.clipped;
    settings->locked = blueprint.locked;
    settings->mask = blueprint.mask;
    settings->usesFastRendering = blueprint.usesFastRendering;
    settings->name = blueprint.name;
    settings->customCenter = blueprint.customCenter;
    settings->centerX = blueprint.customCenterXAnimableParameter;
    settings->centerY = blueprint.customCenterYAnimableParameter;
    settings->tangentSymmetries = blueprint.tangentSymmetries;
    settings->onCreated = std::move(onCreated);
    auto finished = [this, settings](MappingGeoObjectID id) {
        if (id.isNull()) {
            settings->onCreated(id);
            return;
        }
        applyBlueprintProperties(id, settings);
    };

    std::optional<MappingGeoObjectID> requested;
    if (!blueprint.id.isNull())
        requested = blueprint.id;
    const std::vector<HandleID> handleIds =
        blueprint.requestedHandleIds ? *blueprint.requestedHandleIds : std::vector<HandleID>();
    const auto& pts = blueprint.pointsCoordinates;

    switch (blueprint.type) {
    case MappingGeoObjectBlueprint::CurveFromVertices:
        addCurveGeoObject(finished, new Curve(pts, handleIds), requested, blueprint.requestedMpids);
        return;
    case MappingGeoObjectBlueprint::EllipseFromPoints: {
        const Coordinates centre = (pts[0] + pts[1] + pts[2] + pts[3]) * 0.25f;
        // Conjugate half-axes from the first two points: the curve is right
        // for any axis lengths and directions, not only for circles.
        const Coordinates a = pts[0] - centre;
        const Coordinates b = pts[1] - centre;
        const float k = ellipseConstant;
        const Coordinates p0 = centre + a, p1 = centre + b, p2 = centre - a, p3 = centre - b;
        const std::vector<Coordinates> raw{p0, p0 + k * b, p1 + k * a, p1, p1 - k * a, p2 + k * b,
                                           p2, p2 - k * b, p3 - k * a, p3, p3 + k * a, p0 - k * b};
        std::unique_ptr<Curve> curve = Curve::fromRawBezierPoints(raw, centre);
        addCurveGeoObject(finished, curve.release(), requested, blueprint.requestedMpids);
        return;
    }
    case MappingGeoObjectBlueprint::CurveFromBezierPoints: {
        QString why;
        std::unique_ptr<Curve> curve = Curve::fromRawBezierPoints(pts, blueprint.customCenter, handleIds, &why);
        if (!curve) {
            finished(MappingGeoObjectID());
            return;
        }
        addCurveGeoObject(finished, curve.release(), requested, blueprint.requestedMpids);
        return;
    }
    case MappingGeoObjectBlueprint::PlayerFromCorners:
        addPlayer(finished, pts, blueprint.warping, requested, blueprint.requestedMpids);
        return;
    default:
        break;
    }
    finished(MappingGeoObjectID());
}

void Mapping::registerGeoObject(GeoObject* geometry, Continuation continuation, GeoObjectID requested,
                                std::function<void()> abandoned)
{
    GLManager* manager = glManager();
    if (!ov_verify(manager != nullptr, MAPPING_MSG("No GL manager to register a geometry with"))) {
        delete geometry;
        continuation(GeoObjectID());
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    manager->addGeoObject(
        [alive, continuation, abandoned](GeoObjectID id) {
            postToGui([alive, continuation, abandoned, id] {
                if (auto a = alive.lock(); a && *a) {
                    continuation(id);
                    return;
                }
                // The map went away meanwhile: nothing holds the geometry,
                // and the caller's chain still ends.
                if (GLManager* m = mappingGLManager(); m && !id.isNull())
                    m->removeGeoObject(id);
                abandoned();
            });
        },
        geometry, requested);
}

MappingGeoObject* Mapping::insertShape(GeoObjectID geo, MappingGeoObjectKind kind,
                                       std::optional<MappingGeoObjectID> requested)
{
    GLManager* manager = glManager();
    if (geo.isNull() || !manager)
        return nullptr;
    MappingGeoObject* shape = nullptr;
    {
        ThreadAwareLocker guard;
        GeoObject* object = manager->geoObject(geo, guard);
        if (!ov_verify(object != nullptr, MAPPING_MSG("Registered geometry is missing")))
            return nullptr;
        shape = new MappingGeoObject(m_mappingID, object, geo, kind);
    }
    MappingGeoObjectID id;
    {
        ThreadAwareLocker guard(m_mutex);
        if (requested && !requested->isNull() && !m_mappingGeoObjects.contains(*requested)) {
            m_mappingGeoObjects.insert(*requested, shape);
            id = *requested;
        } else {
            id = m_mappingGeoObjects.add(shape);
        }
    }
    shape->setId(id);
    renameMappingGeoObject(id, makeUniqueName(defaultObjectName(kind), id));
    return shape;
}

void Mapping::addCurveGeoObject(std::function<void(MappingGeoObjectID)> onCreated, GeoObject* curve,
                                std::optional<MappingGeoObjectID> requested,
                                std::optional<std::vector<HandleID>> requestedMpids)
{
    ov_assert(!requested || !requested->isNull(), MAPPING_MSG("Invalid requested mgoid"));
    GeoObjectID requestedGeo;
    if (requested) {
        const auto it = m_removedGeoObjectIDs.find(*requested);
        if (it != m_removedGeoObjectIDs.end()) {
            requestedGeo = it->second;
            m_removedGeoObjectIDs.erase(it);
        }
    }
    registerGeoObject(
        curve,
        [this, onCreated, requested, requestedMpids](GeoObjectID geo) {
            MappingGeoObject* shape = insertShape(geo, MappingGeoObjectKind::Curve, requested);
            if (!shape) {
                onCreated(MappingGeoObjectID());
                return;
            }
            createCurvePoints(shape->id(), requestedMpids);
            onCreated(shape->id());
            updateSelectedPointsBox();
            emit mappingStateChanged();
        },
        requestedGeo, [onCreated] { onCreated(MappingGeoObjectID()); });
}

void Mapping::addPlayer(std::function<void(MappingGeoObjectID)> onCreated, const std::vector<Coordinates>& c,
                        std::optional<PlayerWarpBlueprint> warping, std::optional<MappingGeoObjectID> requested,
                        std::optional<std::vector<HandleID>> requestedMpids)
{
    const unsigned columns = warping ? warping->nbHandlesX : 5;
    const unsigned rows = warping ? warping->nbHandlesY : 5;
    // Ring order top-left, top-right, bottom-right, bottom-left.
    auto* patch = new BilinearPatch(c[0], c[1], c[3], c[2], columns, rows, 64);
    if (requested)
        m_removedGeoObjectIDs.erase(*requested);
    registerGeoObject(
        patch,
        [this, onCreated, requested, requestedMpids, warping](GeoObjectID geo) {
            MappingGeoObject* shape = insertShape(geo, MappingGeoObjectKind::Player, requested);
            if (!shape) {
                onCreated(MappingGeoObjectID());
                return;
            }
            createPlayerPoints(shape->id(), warping, requestedMpids);
            const MappingGeoObjectID id = shape->id();
            auto finish = [this, onCreated, id] {
                onCreated(id);
                updateSelectedPointsBox();
                emit mappingStateChanged();
            };
            if (warping) {
                const std::weak_ptr<bool> alive = m_alive;
                shape->setCropArea(warping->displayedTextureArea, [alive, finish] {
                    if (auto a = alive.lock(); a && *a)
                        finish();
                });
            } else {
                finish();
            }
        },
        GeoObjectID(), [onCreated] { onCreated(MappingGeoObjectID()); });
}

void Mapping::applyBlueprintProperties(MappingGeoObjectID id, const std::shared_ptr<BlueprintSettings>& s)
{
    MappingGeoObject* shape = mappingGeoObject(id);
    if (!shape) {
        s->onCreated(MappingGeoObjectID());
        return;
    }
    if (s->clipped) {
        shape->setClipped(*s->clipped);
        updateSelectedPointsBox();
        emit selectionChanged();
    }
    shape->setLocked(s->locked);
    for (MappingPoint* p : shape->points())
        p->locked = s->locked;
    if (shape->hasCustomCenter()) {
        MappingPoint* centre = shape->customCenter();
        if (s->locked)
            centre->locked = true;
        else if (displayAllCenters() || shape->selected())
            centre->locked = false;
    }
    for (MappingPoint* p : std::vector<MappingPoint*>(shape->points()))
        lockOrUnlockTangentsFromMappingPointSelectedState(p);
    updateSelectedPointsBox();
    emit selectionChanged();

    shape->setMask(s->mask, [] {});
    if (s->usesFastRendering)
        shape->setAccurateRendering(!*s->usesFastRendering);
    if (!s->name.isEmpty())
        renameMappingGeoObject(id, makeUniqueName(s->name, id));
    if (s->customCenter && shape->isCurve() && shape->hasCustomCenter()) {
        MappingPoint* centre = shape->customCenter();
        if (m_mappingPoints.contains(centre->handleId)) {
            moveMappingPoint(centre, *s->customCenter, true, {}, [] {});
            if (s->centerX)
                centre->applyAnimation(0, *s->centerX, [] {});
            if (s->centerY)
                centre->applyAnimation(1, *s->centerY, [] {});
        }
    }
    const std::vector<MappingPoint*> points = shape->points();
    std::vector<std::pair<MappingPoint*, int>> modes;
    if (s->tangentSymmetries && !s->tangentSymmetries->empty()) {
        // A record read from a file was checked before; a mismatch here is
        // only reported and the modes are left as they are.
        if (ov_verify(s->tangentSymmetries->size() == points.size(),
                      MAPPING_MSG("Tangent symmetries & Mapping points differ"))) {
            for (std::size_t i = 0; i < points.size(); ++i) {
                MappingPoint* p = points[i];
                if (p->kind() == MappingPointKind::Tangent && p->isActive())
                    modes.emplace_back(p, (*s->tangentSymmetries)[i]);
            }
        }
    }
    GLManager* manager = glManager();
    if (modes.empty() || !manager) {
        s->onCreated(id);
        return;
    }
    // The counter holds every piece before the first is posted, so a piece
    // that completes at once cannot finish the chain early.
    auto pending = std::make_shared<int>(int(modes.size()));
    auto pieceDone = [pending, s, id] {
        if (--*pending == 0)
            s->onCreated(id);
    };
    for (const auto& [tangent, mode] : modes) {
        tangent->setTangentSymmetryMode(mode);
        // The curve gives the mode to the anchor and both its tangents.
        if (MappingPoint* vertex = tangent->anchor()) {
            vertex->setTangentSymmetryMode(mode);
            for (MappingPoint* sibling : tangent->tangentsOfSameShape())
                sibling->setTangentSymmetryMode(mode);
        }
        if (tangent->handles().empty()) {
            pieceDone();
            continue;
        }
        const MappingHandle& h = tangent->handles().front();
        manager->setTangentMode(h.geoObjectId, h.geoHandleId, TangentSymmetryMode(mode), [pieceDone] {
            if (isOnGuiThread())
                pieceDone();
            else
                postToGui(pieceDone);
        });
    }
}

void Mapping::selectNewShapes(const std::vector<MappingGeoObjectID>& ids)
{
    for (MappingGeoObjectID id : ids) {
        MappingGeoObject* shape = mappingGeoObject(id);
        if (!shape)
            continue;
        shape->setSelected(true);
        for (MappingPoint* p : std::vector<MappingPoint*>(shape->points()))
            if (p->kind() != MappingPointKind::Tangent)
                setMappingPointSelected(p, true, false, [](MappingPoint*) { return true; });
        if (shape->isCurve() && shape->hasCustomCenter())
            setMappingPointSelected(shape->customCenter(), true, false, [](MappingPoint*) { return true; });
        if (std::find(m_selectedMappingGeoObjects.begin(), m_selectedMappingGeoObjects.end(), shape)
            == m_selectedMappingGeoObjects.end())
            m_selectedMappingGeoObjects.push_back(shape);
    }
    updateSelectedPointsBox();
    updateSelectionFrame();
    emit mappingStateChanged();
    emit selectionChanged();
}

// ---- points of new shapes

MappingPoint* Mapping::createMappingPoint(MappingGeoObject* shape, HandleID geoHandle, int position,
                                          MappingPointKind kind, HandleID requested)
{
    Coordinates where(0.0f, 0.0f);
    {
        ThreadAwareLocker guard;
        GeoObject* object = shape->lockedGeoObject(guard);
        if (object && object->hasHandle(geoHandle))
            where = object->handleCoordinatesRef(geoHandle);
    }
    auto* point = new MappingPoint(this, where, kind);
    HandleID id;
    if (!requested.isNull() && !m_mappingPoints.contains(requested)) {
        m_mappingPoints.insert(requested, point);
        id = requested;
    } else {
        id = m_mappingPoints.add(point);
    }
    ov_assert(!id.isNull(), MAPPING_MSG("Null id"));
    point->handleId = id;
    MappingHandle handle;
    handle.geoObjectId = shape->geoObjectId();
    handle.geoHandleId = geoHandle;
    handle.mappingGeoObjectId = shape->id();
    handle.kind = kind;
    handle.pointId = id;
    point->addHandle(handle);
    if (position < 0)
        shape->addPoint(point, kind);
    else
        shape->insertPoint(point, position, kind);
    return point;
}

namespace {

// Hands out requested identifiers in creation order.
struct RequestedIds
{
    const std::optional<std::vector<HandleID>>& list;
    std::size_t index = 0;
    bool warn = true;

    HandleID next()
    {
        if (!list)
            return HandleID();
        if (index >= list->size()) {
            if (warn)
                qWarning() << "Out of bounds! requestedMpids->size() == " << list->size() << " vs index == " << index;
            ++index;
            return HandleID();
        }
        return (*list)[index++];
    }
};

} // namespace

void Mapping::createCurvePoints(MappingGeoObjectID shapeId, const std::optional<std::vector<HandleID>>& requestedMpids)
{
    MappingGeoObject* shape = m_mappingGeoObjects.at(shapeId);
    ov_assert(shape->isCurve(), MAPPING_MSG("This function is meant to work with curves only"));
    std::vector<Curve::CubicBezierPoint> raw;
    HandleID centreHandle;
    {
        ThreadAwareLocker guard;
        auto* curve = dynamic_cast<Curve*>(shape->lockedGeoObject(guard));
        if (curve) {
            raw.assign(curve->cubicBezierPoints().begin(), curve->cubicBezierPoints().end());
            centreHandle = curve->centerHandle();
        }
    }
    ov_assert(!raw.empty(), MAPPING_MSG("No handles in list"));
    RequestedIds ids{requestedMpids};
    std::vector<std::pair<HandleID, HandleID>> joins;
    // Raw order is the shape's order: V0, T0+, T1-, V1, ..., T0-.
    std::vector<MappingPoint*> created;
    created.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const bool vertex = i % 3 == 0;
        ov_assert(raw[i].isTangent != vertex, vertex ? MAPPING_MSG("Should not be a tangent") : MAPPING_MSG("Should be a tangent"));
        const HandleID requested = ids.next();
        MappingPoint* p = createMappingPoint(shape, raw[i].handleId, -1,
                                             vertex ? MappingPointKind::Vertex : MappingPointKind::Tangent, requested);
        if (vertex && !requested.isNull() && requested != p->handleId)
            joins.emplace_back(requested, p->handleId);
        created.push_back(p);
    }
    const std::size_t n = created.size();
    for (std::size_t i = 0; i < n; i += 3) {
        MappingPoint* v = created[i];
        MappingPoint* in = created[(i + n - 1) % n];
        MappingPoint* out = created[i + 1];
        for (MappingPoint* t : {in, out})
            if (distance(t->coordinates(), v->coordinates()) < activeTangentDistance)
                t->setActive(false);
        v->addTangent(in);
        v->addTangent(out);
        v->setTangentSymmetryMode(raw[i].tangentSymmetryMode);
        in->setTangentSymmetryMode(raw[i].tangentSymmetryMode);
        out->setTangentSymmetryMode(raw[i].tangentSymmetryMode);
    }
    if (!centreHandle.isNull()) {
        const HandleID requested = ids.next();
        MappingPoint* centre = createMappingPoint(shape, centreHandle, -1, MappingPointKind::Center, requested);
        centre->locked = !displayAllCenters();
        if (!requested.isNull() && requested != centre->handleId)
            joins.emplace_back(requested, centre->handleId);
    }
    for (const auto& j : joins)
        connectMappingPoints(j.first, j.second);
}

void Mapping::createPlayerPoints(MappingGeoObjectID shapeId, const std::optional<PlayerWarpBlueprint>& warping,
                                 const std::optional<std::vector<HandleID>>& requestedMpids)
{
    MappingGeoObject* shape = m_mappingGeoObjects.at(shapeId);
    std::array<HandleID, 4> corners{};
    std::vector<HandleID> grid;
    bool foldFree = true;
    {
        ThreadAwareLocker guard;
        auto* patch = dynamic_cast<BilinearPatch*>(shape->lockedGeoObject(guard));
        if (!ov_verify(patch != nullptr, MAPPING_MSG("Object should be a player")))
            return;
        const auto& c = patch->cornerHandles();
        // Top-left, top-right, bottom-right, bottom-left.
        corners = {c[0], c[1], c[3], c[2]};
        grid.reserve(patch->controlPoints().size());
        for (const auto& cp : patch->controlPoints())
            grid.push_back(cp.id);
        foldFree = patch->foldFree();
    }
    RequestedIds ids{requestedMpids};
    ids.warn = false;
    std::vector<std::pair<HandleID, HandleID>> joins;
    for (HandleID corner : corners) {
        const HandleID requested = ids.next();
        MappingPoint* p = createMappingPoint(shape, corner, -1, MappingPointKind::Vertex, requested);
        if (!requested.isNull() && requested != p->handleId)
            joins.emplace_back(requested, p->handleId);
    }
    if (warping)
        shape->setWarpingShown(warping->show);
    std::optional<std::vector<HandleID>> gridIds;
    if (warping && warping->requestedMpids)
        gridIds = warping->requestedMpids;
    RequestedIds gridRequested{gridIds};
    gridRequested.warn = false;
    std::size_t saved = 0;
    GLManager* manager = glManager();
    for (HandleID handle : grid) {
        MappingPoint* p = createMappingPoint(shape, handle, -1, MappingPointKind::WarpHandle, gridRequested.next());
        if (warping && saved < warping->coordinates.size()) {
            const Coordinates position = warping->coordinates[saved++];
            if (manager)
                manager->setHandleCoordinates(shape->geoObjectId(), handle, position, [] {});
            p->pushCoordinatesToParameters(position);
        }
        p->locked = true;
    }
    if (saved == 0 && !foldFree && manager)
        manager->resetWarping(shape->geoObjectId());
    for (const auto& j : joins)
        connectMappingPoints(j.first, j.second);
}

void Mapping::weldCoincidentPoints()
{
    // The nearest joinable point of each point, as closestMappingPoint finds
    // it, but looked for only in the grid cells that can hold a point closer
    // than the weld distance: a loaded show has tens of thousands of points.
    std::vector<MappingPoint*> points;
    points.reserve(m_mappingPoints.size());
    for (MappingPoint* p : m_mappingPoints)
        points.push_back(p);
    const auto cellOf = [](Coordinates c, qint64& cx, qint64& cy) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || std::abs(c.x) > 1e9f || std::abs(c.y) > 1e9f)
            return false;
        // Cells twice the weld distance wide: rounding never hides a close pair.
        cx = qint64(std::floor(c.x / (2.0f * weldDistance)));
        cy = qint64(std::floor(c.y / (2.0f * weldDistance)));
        return true;
    };
    const auto key = [](qint64 cx, qint64 cy) { return (quint64(cx) * 0x9E3779B97F4A7C15ull) ^ quint64(cy); };
    std::unordered_map<quint64, std::vector<std::size_t>> grid;
    for (std::size_t i = 0; i < points.size(); ++i) {
        MappingPoint* q = points[i];
        qint64 cx = 0, cy = 0;
        if (q->kind() == MappingPointKind::Tangent || isExcluded(*q, 0) || !cellOf(q->coordinates(), cx, cy))
            continue;
        grid[key(cx, cy)].push_back(i);
    }
    std::vector<std::pair<HandleID, HandleID>> pairs;
    for (MappingPoint* p : points) {
        if (p->kind() == MappingPointKind::Tangent)
            continue;
        qint64 cx = 0, cy = 0;
        if (!cellOf(p->coordinates(), cx, cy))
            continue;
        MappingPoint* nearest = nullptr;
        std::size_t nearestIndex = 0;
        float bestSquared = 0.0f;
        for (qint64 dx = -1; dx <= 1; ++dx)
            for (qint64 dy = -1; dy <= 1; ++dy) {
                const auto cell = grid.find(key(cx + dx, cy + dy));
                if (cell == grid.end())
                    continue;
                for (std::size_t i : cell->second) {
                    MappingPoint* q = points[i];
                    if (q == p || !q->canMergeWith(*p))
                        continue;
                    const Coordinates d = q->coordinates() - p->coordinates();
                    const float sq = d.x * d.x + d.y * d.y;
                    // Ties go to the earlier point of the list, as in a full search.
                    if (!nearest || sq < bestSquared || (sq == bestSquared && i < nearestIndex)) {
                        nearest = q;
                        nearestIndex = i;
                        bestSquared = sq;
                    }
                }
            }
        if (nearest && std::sqrt(bestSquared) < weldDistance)
            pairs.emplace_back(p->handleId, nearest->handleId);
    }
    for (const auto& pair : pairs) {
        // Each point of a pair also names the other: the second join finds
        // its point gone.
        if (!m_mappingPoints.contains(pair.first) || !m_mappingPoints.contains(pair.second))
            continue;
        connectMappingPoints(pair.first, pair.second);
    }
}

// ---- visibility hooks

bool Mapping::isVisible(const MappingPoint& point) const
{
    return editor().isPointVisible ? editor().isPointVisible(point) : true;
}

bool Mapping::isVisible(const MappingGeoObject& shape) const
{
    return editor().isShapeVisible ? editor().isShapeVisible(shape) : true;
}

bool Mapping::displayAllCenters() const
{
    return editor().displayAllCenters ? editor().displayAllCenters() : false;
}

// ---- queries

bool Mapping::isExcluded(const MappingPoint& p, quint8 exclusion) const
{
    const MappingPointKind k = p.kind();
    if ((exclusion & ExcludeVertices) && k == MappingPointKind::Vertex)
        return true;
    if ((exclusion & ExcludeSelected) && p.selected)
        return true;
    if ((exclusion & ExcludeLocked) && p.locked)
        return true;
    if ((exclusion & ExcludeWarpHandles) && k == MappingPointKind::WarpHandle)
        return true;
    if ((exclusion & ExcludeAnimated) && p.isAnimated())
        return true;
    if ((exclusion & ExcludeTangents) && k == MappingPointKind::Tangent)
        return true;
    if (!p.isActive())
        return true;
    if (!isVisible(p))
        return true;
    if ((exclusion & ExcludeCenters) && k == MappingPointKind::Center)
        return true;
    return false;
}

MappingPoint* Mapping::closestMappingPoint(Coordinates position, float& dist, const MappingPoint* joinableWith,
                                           quint8 exclusion) const
{
    if (m_mappingPoints.empty())
        return nullptr;
    if ((exclusion & ExcludeAnimated) && joinableWith && joinableWith->isAnimated())
        return nullptr;
    MappingPoint* best = nullptr;
    float bestSquared = 0.0f;
    for (MappingPoint* p : m_mappingPoints) {
        if (p == joinableWith || isExcluded(*p, exclusion))
            continue;
        if (joinableWith && !p->canMergeWith(*joinableWith))
            continue;
        const Coordinates d = p->coordinates() - position;
        const float sq = d.x * d.x + d.y * d.y;
        if (!best || sq < bestSquared) {
            best = p;
            bestSquared = sq;
        }
    }
    if (best)
        dist = std::sqrt(bestSquared);
    return best;
}

bool Mapping::mappingGeoObjectContains(Coordinates position, MappingGeoObjectID id) const
{
    const MappingGeoObject* shape = mappingGeoObject(id);
    if (!shape)
        return false;
    ThreadAwareLocker guard;
    GeoObject* object = shape->lockedGeoObject(guard);
    return object && object->contains(position);
}

Coordinates Mapping::closestOutlinePoint(Coordinates position, float& dist, const ShapeFilter& filter) const
{
    float best = FLT_MAX;
    Coordinates result(FLT_MAX, FLT_MAX);
    for (const MappingGeoObject* shape : m_mappingGeoObjects) {
        if (!shape->isCurve() || shape->locked())
            continue;
        const auto& pts = shape->points();
        if (std::none_of(pts.begin(), pts.end(), [](const MappingPoint* p) { return p->selected; }))
            continue;
        if (filter && !filter(*shape))
            continue;
        ThreadAwareLocker guard;
        const GeoObject* object = shape->lockedGeoObject(guard);
        if (!object)
            continue;
        // A curve whose box is already farther than the best sample is skipped.
        if (const BoundingBox* box = object->boundingBox()) {
            const Coordinates nearest(std::clamp(position.x, box->min.x, box->max.x),
                                      std::clamp(position.y, box->min.y, box->max.y));
            const Coordinates d = nearest - position;
            if (d.x * d.x + d.y * d.y >= best)
                continue;
        }
        for (const Coordinates& c : object->outline()) {
            if (!std::isfinite(c.x) || !std::isfinite(c.y))
                continue;
            const Coordinates d = c - position;
            const float sq = d.x * d.x + d.y * d.y;
            if (sq < best) {
                best = sq;
                result = c;
            }
        }
    }
    dist = std::sqrt(best);
    return result;
}

float Mapping::smallestCurveSize() const
{
    float smallest = 1000000.0f;
    for (const MappingGeoObject* shape : m_mappingGeoObjects) {
        if (!shape->isCurve() || shape->mask())
            continue;
        ThreadAwareLocker guard;
        const GeoObject* object = shape->lockedGeoObject(guard);
        const BoundingBox* box = object ? object->boundingBox() : nullptr;
        if (!box)
            continue;
        const Coordinates a = box->corners[1] - box->corners[0];
        const Coordinates b = box->corners[3] - box->corners[0];
        smallest = std::min(smallest, a.x * a.x + a.y * a.y + b.x * b.x + b.y * b.y);
    }
    return std::sqrt(smallest);
}

std::vector<MappingGeoObjectID> Mapping::mappingGeoObjectsAt(Coordinates position, const ShapeFilter& filter) const
{
    std::vector<MappingGeoObjectID> ids;
    for (const MappingGeoObject* shape : m_mappingGeoObjects) {
        bool inside = false;
        {
            ThreadAwareLocker guard;
            GeoObject* object = shape->lockedGeoObject(guard);
            inside = object && object->contains(position);
        }
        if (inside && (!filter || filter(*shape)))
            ids.push_back(shape->id());
    }
    return ids;
}

MappingGeoObject* Mapping::findMappingGeoObjectByName(const QString& name) const
{
    const QString wanted = normalisedName(name);
    for (MappingGeoObject* shape : m_mappingGeoObjects)
        if (normalisedName(shape->name()) == wanted)
            return shape;
    return nullptr;
}

std::vector<MappingGeoObjectID> Mapping::selectedMappingGeoObjectIDs() const
{
    std::vector<MappingGeoObjectID> ids;
    for (const MappingGeoObject* shape : m_selectedMappingGeoObjects)
        if (!shape->locked() && isVisible(*shape))
            ids.push_back(shape->id());
    return ids;
}

void Mapping::appendSelectedShapesVertices(std::vector<Coordinates>& out) const
{
    std::vector<const MappingGeoObject*> shapes;
    for (const MappingGeoObject* shape : m_selectedMappingGeoObjects)
        if (!shape->locked() && isVisible(*shape))
            shapes.push_back(shape);
    std::size_t total = out.size();
    for (const MappingGeoObject* shape : shapes)
        total += shape->points().size();
    out.reserve(total);
    for (const MappingGeoObject* shape : shapes)
        for (const MappingPoint* p : shape->points())
            if (p->kind() == MappingPointKind::Vertex)
                out.push_back(p->coordinates());
}

bool Mapping::canConnectSelectedPoints() const
{
    std::vector<const MappingPoint*> points;
    for (const MappingPoint* p : m_selectedMappingPoints)
        if (!p->locked)
            points.push_back(p);
    if (points.size() < 2)
        return false;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            bool common = false;
            for (const MappingHandle& h : points[i]->handles())
                if (points[j]->hasHandleForMappingGeoObject(h.mappingGeoObjectId))
                    common = true;
            if (!common)
                return true;
        }
    return false;
}

QRectF Mapping::playerCropArea(MappingGeoObjectID id) const
{
    const MappingGeoObject* shape = mappingGeoObject(id);
    if (!ov_verify(shape != nullptr, MAPPING_MSG("No such mappingGeoObject")))
        return QRectF(0.0, 0.0, 1.0, 1.0);
    if (!ov_verify(shape->isPlayer(), MAPPING_MSG("Object should be a player")))
        return QRectF(0.0, 0.0, 1.0, 1.0);
    return shape->cropArea();
}

bool Mapping::isSingleUnlockedCenterPointSelected() const
{
    return m_selectedMappingPoints.size() == 1 && m_selectedMappingPoints.front()->kind() == MappingPointKind::Center
           && !m_selectedMappingPoints.front()->locked;
}

bool Mapping::isSingleSelectedShapeInCurrentGroup() const
{
    if (m_selectedMappingGeoObjects.size() != 1 || !editor().isInCurrentGroup)
        return false;
    const MappingGeoObject* shape = m_selectedMappingGeoObjects.front();
    return shape->isCurve() && editor().isInCurrentGroup(*shape);
}

bool Mapping::isSingleSelectedPlayerInCurrentGroup() const
{
    if (m_selectedMappingGeoObjects.size() != 1 || !editor().isInCurrentGroup)
        return false;
    const MappingGeoObject* shape = m_selectedMappingGeoObjects.front();
    return shape->isPlayer() && editor().isInCurrentGroup(*shape);
}

bool Mapping::isSingleVertexSelected() const
{
    if (m_selectedMappingPoints.size() != 1)
        return false;
    const MappingPoint* p = m_selectedMappingPoints.front();
    if (p->kind() == MappingPointKind::Tangent)
        return true;
    return !p->tangents().empty() && p->handles().size() == 1 && !p->locked;
}

bool Mapping::isMappingPointInSelectedShape(HandleID id) const
{
    const MappingPoint* p = m_mappingPoints.at(id);
    for (const MappingGeoObject* shape : m_selectedMappingGeoObjects)
        if (p->hasHandleForMappingGeoObject(shape->id()))
            return true;
    return false;
}

// ---- selection

void Mapping::removeFromSelection(MappingPoint* point)
{
    m_selectedMappingPoints.remove(point);
}

bool Mapping::setMappingPointSelected(MappingPoint* point, bool select, bool propagate, const PointFilter& filter)
{
    if (point->selected == select)
        return true;
    const MappingPointKind kind = point->kind();
    if ((kind == MappingPointKind::Tangent || kind == MappingPointKind::WarpHandle) && !point->isActive())
        return false;
    if (select) {
        if (filter && !filter(point))
            return false;
        point->selected = true;
        if (propagate) {
            for (const MappingGeoObjectID shapeId : point->mappingGeoObjectIDs()) {
                MappingGeoObject* shape = mappingGeoObject(shapeId);
                if (!shape)
                    continue;
                const auto& pts = shape->points();
                const bool all = std::all_of(pts.begin(), pts.end(), [](const MappingPoint* p) {
                    return p->selected || p->kind() == MappingPointKind::Tangent;
                });
                if (!all)
                    continue;
                if (shape->isCurve() && shape->hasCustomCenter())
                    setMappingPointSelected(shape->customCenter(), true, false, [](MappingPoint*) { return true; });
                setMappingGeoObjectSelected(shapeId, true, false, true);
            }
        }
    } else {
        point->selected = false;
        for (MappingGeoObject* shape : std::list<MappingGeoObject*>(m_selectedMappingGeoObjects))
            if (point->hasHandleForMappingGeoObject(shape->id()))
                setMappingGeoObjectSelected(shape->id(), false, false, true);
    }
    lockOrUnlockTangentsFromMappingPointSelectedState(point);
    if (kind == MappingPointKind::Center)
        updateCentreLock(point);
    const auto it = std::find(m_selectedMappingPoints.begin(), m_selectedMappingPoints.end(), point);
    if (select && it == m_selectedMappingPoints.end())
        m_selectedMappingPoints.push_back(point);
    else if (!select && it != m_selectedMappingPoints.end())
        m_selectedMappingPoints.erase(it);
    if (propagate)
        updateSelectedPointsBox();
    emit mappingStateChanged();
    emit selectionChanged();
    if (!select)
        for (MappingPoint* t : std::list<MappingPoint*>(point->tangents()))
            setMappingPointSelected(t, false, true, [](MappingPoint*) { return true; });
    return true;
}

void Mapping::setMappingGeoObjectSelected(MappingGeoObjectID id, bool select, bool cascade, bool skipWarpPoints)
{
    MappingGeoObject* shape = m_mappingGeoObjects.at(id);
    shape->setSelected(select);
    if (cascade) {
        const auto all = [](MappingPoint*) { return true; };
        for (MappingPoint* p : std::vector<MappingPoint*>(shape->points()))
            if (p->kind() != MappingPointKind::Tangent)
                setMappingPointSelected(p, select, false, all);
        if (!skipWarpPoints)
            for (MappingPoint* p : std::vector<MappingPoint*>(shape->warpHandles()))
                setMappingPointSelected(p, select, false, all);
        if (shape->isCurve() && shape->hasCustomCenter())
            setMappingPointSelected(shape->customCenter(), select, false, all);
    }
    const auto it = std::find(m_selectedMappingGeoObjects.begin(), m_selectedMappingGeoObjects.end(), shape);
    if (select && it == m_selectedMappingGeoObjects.end())
        m_selectedMappingGeoObjects.push_back(shape);
    else if (!select && it != m_selectedMappingGeoObjects.end())
        m_selectedMappingGeoObjects.erase(it);
    updateSelectedPointsBox();
    updateSelectionFrame();
    emit mappingStateChanged();
    emit selectionChanged();
}

bool Mapping::setAllSelected(bool select, bool skipWarpPoints)
{
    const bool everything = m_selectedMappingGeoObjects.size() == m_mappingGeoObjects.size()
                            && m_selectedMappingPoints.size() == m_mappingPoints.size();
    const bool nothing = m_selectedMappingGeoObjects.empty() && m_selectedMappingPoints.empty();
    if ((select && everything) || (!select && nothing))
        return false;
    m_selectedMappingGeoObjects.clear();
    for (MappingGeoObject* shape : m_mappingGeoObjects) {
        if (select)
            m_selectedMappingGeoObjects.push_back(shape);
        shape->setSelected(select);
    }
    m_selectedMappingPoints.clear();
    for (MappingPoint* p : m_mappingPoints) {
        if (skipWarpPoints && p->kind() == MappingPointKind::WarpHandle)
            continue;
        if (select && p->kind() == MappingPointKind::Tangent)
            continue;
        if (select)
            m_selectedMappingPoints.push_back(p);
        p->selected = select;
        if (p->kind() == MappingPointKind::Tangent)
            p->locked = true;
        else if (p->kind() == MappingPointKind::Center)
            updateCentreLock(p);
    }
    updateSelectedPointsBox();
    updateSelectionFrame();
    emit mappingStateChanged();
    emit selectionChanged();
    return true;
}

void Mapping::selectMappingPointsInRectangle(const BoundingBox& rectangle, const PointFilter& filter, bool warpPoints)
{
    const float x0 = std::min(rectangle.min.x, rectangle.max.x), x1 = std::max(rectangle.min.x, rectangle.max.x);
    const float y0 = std::min(rectangle.min.y, rectangle.max.y), y1 = std::max(rectangle.min.y, rectangle.max.y);
    std::vector<MappingPoint*> inside;
    for (MappingPoint* p : m_mappingPoints) {
        const Coordinates c = p->coordinates();
        if (c.x > x0 && c.x < x1 && c.y > y0 && c.y < y1
            && (p->kind() == MappingPointKind::WarpHandle) == warpPoints)
            inside.push_back(p);
    }
    const auto combined = [filter](MappingPoint* p) {
        const bool accepted = !filter || filter(p);
        return accepted && p->kind() != MappingPointKind::Tangent && !p->locked;
    };
    for (MappingPoint* p : inside)
        setMappingPointSelected(p, true, true, combined);
    if (!inside.empty()) {
        updateSelectedPointsBox();
        emit mappingStateChanged();
        emit selectionChanged();
    }
}

void Mapping::updateSelectedPointsBox()
{
    std::vector<Coordinates> range;
    for (const MappingPoint* p : m_selectedMappingPoints)
        if (p->kind() == MappingPointKind::Vertex && !p->locked && isVisible(*p))
            range.push_back(p->coordinates());
    appendSelectedShapesVertices(range);
    m_selectedPointsBox = range.empty() ? BoundingBox() : BoundingBox::fromCoordinates(range);
    emit mappingStateChanged();
}

void Mapping::updateSelectionFrame()
{
    std::vector<Coordinates> range;
    appendSelectedShapesVertices(range);
    const BoundingBox box = range.empty() ? BoundingBox() : BoundingBox::fromCoordinates(range);
    m_selectionFrame = box.corners;
    m_selectionCentre = (box.min + box.max) * 0.5f;
    emit mappingStateChanged();
}

// ---- tangent locks

void Mapping::lockOrUnlockTangentsFromMappingPointSelectedState(MappingPoint* point)
{
    if (point->kind() == MappingPointKind::Tangent && point->selected)
        unlockTangentIfShapeFree(point);
    for (const MappingGeoObjectID shapeId : point->mappingGeoObjectIDs()) {
        MappingGeoObject* shape = mappingGeoObject(shapeId);
        if (!ov_verify(shape != nullptr, OV_CHECK_MSG(MAPPING_UNIT, QStringLiteral("No such mapping geo object (id:")
                                                                + QString::number(shapeId.value()))))
            continue;
        if (!shape->isCurve())
            continue;
        const std::vector<MappingPoint*>& seq = shape->points();
        const std::size_t n = seq.size();
        ov_verify(n > 8, MAPPING_MSG("Object has less than 3 points + tangents"));
        if (n < 3)
            continue;
        std::vector<MappingPoint*> unlock;
        const bool shapeSelected = shape->selected();
        auto isTangent = [](const MappingPoint* p) { return p->kind() == MappingPointKind::Tangent; };
        for (std::size_t i = 0; i < n; i += 3) {
            MappingPoint* p2 = seq[(i + n - 2) % n];
            MappingPoint* p1 = seq[(i + n - 1) % n];
            MappingPoint* v = seq[i];
            MappingPoint* n1 = seq[(i + 1) % n];
            MappingPoint* n2 = seq[(i + 2) % n];
            const bool ok = isTangent(p2) && isTangent(p1) && !isTangent(v) && isTangent(n1) && isTangent(n2);
            ov_verify(ok, MAPPING_MSG("Iterators messed up in lockOrUnlockTangentsFromMappingPointSelectedState"));
            if (shapeSelected)
                continue;
            if (v->selected && !v->locked)
                unlock.insert(unlock.end(), {p2, p1, n1, n2});
            if (n1->selected && !n1->locked)
                unlock.insert(unlock.end(), {p1, n2});
            if (p1->selected && !p1->locked)
                unlock.insert(unlock.end(), {n1, p2});
        }
        for (MappingPoint* p : seq) {
            if (!isTangent(p))
                continue;
            if (p->selected) {
                MappingPoint* parent = p->anchor();
                p->locked = (parent && parent->locked) || shapeSelected;
            } else {
                p->locked = true;
            }
        }
        for (MappingPoint* p : unlock)
            if (isTangent(p))
                p->locked = false;
    }
}

void Mapping::unlockTangentIfShapeFree(MappingPoint* tangent)
{
    if (!ov_verify(tangent->kind() == MappingPointKind::Tangent,
                   MAPPING_MSG("This function is meant to be used with tangents only"))
        || !ov_verify(tangent->handles().size() == 1, MAPPING_MSG("Tangents should be shared by one object and only")))
        return;
    const MappingGeoObject* shape = mappingGeoObject(tangent->handles().front().mappingGeoObjectId);
    if (shape && !shape->locked() && !shape->selected())
        tangent->locked = false;
}

void Mapping::updateCentreLock(MappingPoint* point)
{
    if (point->kind() != MappingPointKind::Center)
        return;
    for (const MappingGeoObjectID shapeId : point->mappingGeoObjectIDs()) {
        const MappingGeoObject* shape = mappingGeoObject(shapeId);
        if (shape && shape->locked())
            return;
    }
    point->locked = !displayAllCenters() && !point->selected;
}

void Mapping::unlockShapeTangents(MappingGeoObjectID id)
{
    const MappingGeoObject* shape = mappingGeoObject(id);
    if (!ov_verify(shape != nullptr, OV_CHECK_MSG(MAPPING_UNIT, QStringLiteral("No such mapping geo object (id:")
                                                                    + QString::number(id.value()))))
        return;
    for (MappingPoint* p : shape->points())
        if (p->kind() == MappingPointKind::Tangent)
            p->locked = false;
}

void Mapping::onDisplayAllCentersChanged(bool display)
{
    for (MappingGeoObject* shape : m_mappingGeoObjects) {
        if (!shape->isCurve() || shape->locked() || !shape->hasCustomCenter())
            continue;
        MappingPoint* centre = shape->customCenter();
        centre->locked = !display && !centre->selected;
    }
}

// ---- shape flags

void Mapping::setMappingGeoObjectLocked(MappingGeoObjectID id, bool locked, bool skipWarpPoints)
{
    MappingGeoObject* shape = m_mappingGeoObjects.at(id);
    shape->setLocked(locked);
    for (MappingPoint* p : shape->points())
        p->locked = locked;
    if (!skipWarpPoints)
        for (MappingPoint* p : shape->warpHandles())
            p->locked = locked;
    if (shape->isCurve() && shape->hasCustomCenter()) {
        MappingPoint* centre = shape->customCenter();
        if (locked)
            centre->locked = true;
        else if (displayAllCenters() || shape->selected())
            centre->locked = false;
    }
    for (MappingPoint* p : std::vector<MappingPoint*>(shape->points()))
        lockOrUnlockTangentsFromMappingPointSelectedState(p);
    updateSelectedPointsBox();
    emit selectionChanged();
}

void Mapping::setMappingGeoObjectClipped(MappingGeoObjectID id, bool clipped)
{
    m_mappingGeoObjects.at(id)->setClipped(clipped);
    updateSelectedPointsBox();
    emit selectionChanged();
}

void Mapping::setMappingGeoObjectMask(MappingGeoObjectID id, bool mask, std::function<void()> completion)
{
    m_mappingGeoObjects.at(id)->setMask(mask, std::move(completion));
}

void Mapping::setAccurateRendering(MappingGeoObjectID id, bool accurate)
{
    m_mappingGeoObjects.at(id)->setAccurateRendering(accurate);
}

void Mapping::setWarpingResolution(MappingGeoObjectID id, int axis, int count)
{
    m_mappingGeoObjects.at(id)->setWarpingResolutionAlongAxis(axis, count);
    emit mappingStateChanged();
}

void Mapping::setWarpingShown(MappingGeoObjectID id, bool shown)
{
    m_mappingGeoObjects.at(id)->setWarpingShown(shown);
    updateSelectedPointsBox();
    emit mappingStateChanged();
}

void Mapping::setPlayerCropArea(MappingGeoObjectID id, const QRectF& area, std::function<void()> completion)
{
    MappingGeoObject* shape = mappingGeoObject(id);
    if (!ov_verify(shape != nullptr, MAPPING_MSG("No such mappingGeoObject"))
        || !ov_verify(shape->isPlayer(), MAPPING_MSG("Object should be a player"))) {
        // The caller's chain still ends.
        completion();
        return;
    }
    shape->setCropArea(area, std::move(completion));
}

// ---- point animation

#define MAPPING_POINT_OR_RETURN(op, ...)                                                                  \
    MappingPoint* p = mappingPoint(point);                                                                \
    if (!ov_verify(p != nullptr, MAPPING_MSG("Mapping::" op ": No such mapping point"))) {                \
        __VA_ARGS__;                                                                                      \
        return;                                                                                           \
    }

void Mapping::setMappingPointAnimType(HandleID point, int axis, int type, std::function<void()> completion)
{
    MAPPING_POINT_OR_RETURN("setMappingPointAnimType", completion())
    p->setAnimType(axis == 0 ? 0 : 1, type, std::move(completion));
}

void Mapping::setMappingPointLeftAnimValue(HandleID point, int axis, float value)
{
    MAPPING_POINT_OR_RETURN("setMappingPointLeftAnimValue")
    p->setLeftAnimValue(axis == 0 ? 0 : 1, value);
}

void Mapping::setMappingPointRightAnimValue(HandleID point, int axis, float value)
{
    MAPPING_POINT_OR_RETURN("setMappingPointRightAnimValue")
    p->setRightAnimValue(axis == 0 ? 0 : 1, value);
}

void Mapping::setMappingPointAnimTimeMode(HandleID point, int axis, int mode)
{
    MAPPING_POINT_OR_RETURN("setMappingPointAnimTimeMode")
    p->setAnimTimeMode(axis == 0 ? 0 : 1, mode);
}

void Mapping::setMappingPointAnimTempoMultiplier(HandleID point, int axis, float value)
{
    MAPPING_POINT_OR_RETURN("setMappingPointAnimTempoMultiplier")
    p->setAnimTempoMultiplier(axis == 0 ? 0 : 1, value);
}

void Mapping::setMappingPointAnimSpeed(HandleID point, int axis, float value)
{
    MAPPING_POINT_OR_RETURN("setMappingPointAnimSpeed")
    p->setAnimSpeed(axis == 0 ? 0 : 1, value);
}

void Mapping::setMappingPointAnimPhase(HandleID point, int axis, float value)
{
    MAPPING_POINT_OR_RETURN("setMappingPointAnimPhase")
    p->setAnimPhase(axis == 0 ? 0 : 1, value);
}

void Mapping::toggleMappingPointAnimInvert(HandleID point, int axis, bool invert)
{
    MAPPING_POINT_OR_RETURN("toggleMappingPointAnimInvert")
    p->setAnimInvert(axis == 0 ? 0 : 1, invert);
}

// ---- moves, joins, splits

bool Mapping::moveMappingPoint(MappingPoint* point, Coordinates position, bool force, const MoveFilter& filter,
                               std::function<void()> completion)
{
    if (!force && (point->locked || (filter && !filter(point, position, force)))) {
        completion();
        return false;
    }
    point->pushCoordinatesToParameters(position);

    struct Countdown
    {
        int pending = 0;
        std::function<void()> completion;
    };
    auto countdown = std::make_shared<Countdown>();
    countdown->completion = std::move(completion);
    const std::weak_ptr<bool> alive = m_alive;
    const HandleID pointId = point->handleId;
    const quint64 generation = ++m_nextMoveGeneration;
    point->moveGeneration = generation;
    auto pieceDone = [this, countdown, alive, pointId, generation, position] {
        if (auto a = alive.lock(); !a || !*a) {
            // The map is gone: the caller's chain still ends once.
            if (--countdown->pending == 0)
                countdown->completion();
            return;
        }
        if (--countdown->pending != 0)
            return;
        MappingPoint* p = mappingPoint(pointId);
        if (p && p->moveGeneration == generation) {
            p->moveGeneration = 0;
            if (p->coordinates() != position)
                p->pushCoordinatesToParameters(position);
        }
        updateSelectedPointsBox();
        countdown->completion();
    };
    GLManager* manager = glManager();
    std::vector<MappingHandle> targets;
    if (manager && m_mappingPoints.contains(point->handleId))
        for (const MappingHandle& h : point->handles())
            if (m_mappingGeoObjects.contains(h.mappingGeoObjectId))
                targets.push_back(h);
    // Counts only what is posted, so the completion always runs.
    countdown->pending = int(targets.size()) + 1;
    for (const MappingHandle& h : targets)
        manager->setHandleCoordinates(h.geoObjectId, h.geoHandleId, position, [pieceDone] {
            if (isOnGuiThread())
                pieceDone();
            else
                postToGui(pieceDone);
        });
    emit mappingStateChanged();
    pieceDone();
    return true;
}

void Mapping::connectMappingPoints(HandleID survivorId, HandleID absorbedId)
{
    MappingPoint* survivor = mappingPoint(survivorId);
    MappingPoint* absorbed = mappingPoint(absorbedId);
    if (!survivor || !absorbed) {
        qWarning() << "Point to magnet does not exist";
        return;
    }
    if (survivor == absorbed || !absorbed->canMergeWith(*survivor)) {
        qWarning() << "Points are not connectibles !";
        return;
    }
    const std::vector<MappingHandle> survivorOwn(survivor->handles().begin(), survivor->handles().end());
    if (absorbed->kind() == MappingPointKind::Center)
        for (MappingGeoObject* shape : m_mappingGeoObjects)
            if (absorbed->hasHandleForMappingGeoObject(shape->id()))
                shape->replacePoint(absorbed, survivor);
    for (const MappingHandle& h : std::vector<MappingHandle>(absorbed->handles().begin(), absorbed->handles().end())) {
        absorbed->removeHandle(h);
        MappingHandle moved = h;
        moved.registered = false;
        moved.pointId = survivor->handleId;
        survivor->addHandle(moved);
    }
    for (MappingPoint* t : std::vector<MappingPoint*>(absorbed->tangents().begin(), absorbed->tangents().end())) {
        absorbed->removeTangent(t);
        survivor->addTangent(t);
    }
    const Coordinates where = absorbed->coordinates();
    // A move of either point still under way no longer decides where the
    // survivor ends.
    survivor->moveGeneration = 0;
    absorbed->moveGeneration = 0;
    survivor->pushCoordinatesToParameters(where);
    survivor->locked = absorbed->locked;
    // The survivor's own handles must follow it to the absorbed place.
    if (GLManager* manager = glManager())
        for (const MappingHandle& h : survivorOwn)
            if (m_mappingGeoObjects.contains(h.mappingGeoObjectId))
                manager->setHandleCoordinates(h.geoObjectId, h.geoHandleId, where, [] {});
    if (absorbed->kind() != MappingPointKind::Center)
        for (MappingGeoObject* shape : m_mappingGeoObjects)
            shape->replacePoint(absorbed, survivor);
    deletePoint(absorbed);
    lockOrUnlockTangentsFromMappingPointSelectedState(survivor);
}

void Mapping::deletePoint(MappingPoint* point)
{
    removeFromSelection(point);
    m_mappingPoints.remove(point->handleId);
    delete point;
}

MappingPoint* Mapping::splitMappingPoint(MappingPoint* point,
                                         const std::optional<std::vector<MappingGeoObjectID>>& movedShapes,
                                         HandleID newId)
{
    if (point->handles().size() < 2 || point->kind() == MappingPointKind::Tangent)
        return nullptr;
    std::vector<MappingHandle> stay;
    std::vector<MappingHandle> move;
    for (const MappingHandle& h : point->handles()) {
        const MappingGeoObject* shape = m_mappingGeoObjects.at(h.mappingGeoObjectId);
        bool staysBehind = shape->locked();
        if (movedShapes)
            staysBehind = staysBehind || movedShapes->empty()
                          || std::find(movedShapes->begin(), movedShapes->end(), h.mappingGeoObjectId)
                                 == movedShapes->end();
        else
            staysBehind = staysBehind || !shape->selected();
        (staysBehind ? stay : move).push_back(h);
    }
    if (stay.empty() || move.empty())
        return nullptr;
    auto* fresh = new MappingPoint(this, point->coordinates(), point->kind());
    HandleID id;
    if (!newId.isNull() && !m_mappingPoints.contains(newId)) {
        m_mappingPoints.insert(newId, fresh);
        id = newId;
    } else {
        id = m_mappingPoints.add(fresh);
    }
    ov_assert(!id.isNull(), MAPPING_MSG("Null id"));
    fresh->handleId = id;
    for (const MappingHandle& h : stay) {
        point->removeHandle(h);
        MappingHandle moved = h;
        moved.registered = false;
        moved.pointId = id;
        fresh->addHandle(moved);
        m_mappingGeoObjects.at(h.mappingGeoObjectId)->replacePoint(point, fresh);
    }
    const auto all = [](MappingPoint*) { return true; };
    setMappingPointSelected(point, true, false, all);
    setMappingPointSelected(fresh, false, false, all);
    for (MappingPoint* t : std::vector<MappingPoint*>(point->tangents().begin(), point->tangents().end())) {
        ov_assert(t->handles().size() == 1, MAPPING_MSG("Tangents should have one handle only"));
        const GeoObjectID geo = t->handles().front().geoObjectId;
        for (const MappingHandle& h : fresh->handles())
            if (h.geoObjectId == geo) {
                point->removeTangent(t);
                fresh->addTangent(t);
                break;
            }
    }
    for (MappingPoint* p : {fresh, point})
        if (p->tangents().size() == 2)
            p->setTangentSymmetryMode(p->tangents().front()->tangentSymmetryMode());
    fresh->locked = point->locked;
    point->locked = false;
    if (point->kind() == MappingPointKind::Center)
        for (int axis = 0; axis < 2; ++axis)
            fresh->copyAnimationFrom(*point->parameter(axis), axis, [] {});
    updateSelectedPointsBox();
    emit mappingStateChanged();
    emit selectionChanged();
    return fresh;
}

void Mapping::setPositionAndFineMagnetListOfPointsIfNotLocked(
    const std::vector<MovedPointDesc>& moves, const std::optional<std::vector<MappingGeoObjectID>>& movedShapes,
    std::function<void()> completion, const MoveFilter& filter)
{
    for (const MovedPointDesc& m : moves)
        if (!m.splitID.isNull())
            splitMappingPoint(m_mappingPoints.at(m.point), movedShapes, m.splitID);
    if (moves.empty()) {
        completion();
        return;
    }
    auto pending = std::make_shared<int>(int(moves.size()));
    const std::weak_ptr<bool> alive = m_alive;
    auto done = [this, pending, completion, alive] {
        if (--*pending != 0)
            return;
        if (auto a = alive.lock(); a && *a) {
            updateSelectedPointsBox();
            updateSelectionFrame();
        }
        completion();
    };
    bool anyMagnet = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (const MovedPointDesc& m : moves) {
            MappingPoint* p = mappingPoint(m.point);
            const bool tangent = p && p->kind() == MappingPointKind::Tangent;
            if (p && (pass == 0) == tangent)
                continue;
            if (!p) {
                if (pass == 0) {
                    ov_verify(false, MAPPING_MSG("Mapping::setPositionAndFineMagnetListOfPointsIfNotLocked : Mapping "
                                                 "point does not exist !"));
                    done();
                }
                continue;
            }
            p->setAnimationRange(m.animationLeft, m.animationRight);
            moveMappingPoint(p, m.position, true, filter, done);
            if (!m.magnetTarget.isNull()) {
                anyMagnet = true;
                connectMappingPoints(m.point, m.magnetTarget);
            }
        }
    }
    emit mappingStateChanged();
    if (anyMagnet)
        emit selectionChanged();
}

// ---- tangents

Mapping::TangentScope Mapping::tangentScope(HandleID id) const
{
    TangentScope scope;
    MappingPoint* named = mappingPoint(id);
    if (!ov_verify(named != nullptr, OV_CHECK_MSG(MAPPING_UNIT, QStringLiteral("No such mapping point (id:")
                                                                    + QString::number(id.value()) + QLatin1Char(')'))))
        return scope;
    scope.named = named;
    if (named->kind() != MappingPointKind::Tangent) {
        scope.vertex = named;
        return scope;
    }
    if (!ov_verify(named->anchor() != nullptr && !named->handles().empty(),
                   OV_CHECK_MSG("src/geometry/maps/mappingpoint", QStringLiteral("Should not be nullptr"))))
        return scope;
    scope.vertex = named->anchor();
    scope.shape = named->handles().front().mappingGeoObjectId;
    return scope;
}

bool Mapping::inScope(const TangentScope& scope, const MappingPoint& tangent)
{
    return !scope.shape || tangent.hasHandleForMappingGeoObject(*scope.shape);
}

void Mapping::makeDefaultTangents(HandleID id)
{
    const TangentScope scope = tangentScope(id);
    if (!scope.vertex)
        return;
    if (GLManager* manager = glManager())
        for (const MappingHandle& h : scope.vertex->handles()) {
            const MappingGeoObject* shape = mappingGeoObject(h.mappingGeoObjectId);
            if (!shape || !shape->isCurve() || (scope.shape && *scope.shape != h.mappingGeoObjectId))
                continue;
            manager->resetCurveTangents(shape->geoObjectId(), h.geoHandleId);
        }
    for (MappingPoint* t : scope.vertex->tangents())
        if (inScope(scope, *t))
            t->setActive(true);
    if (scope.vertex->selected || scope.named->selected) {
        updateSelectedPointsBox();
        emit selectionChanged();
    }
}

void Mapping::removeTangents(HandleID id, std::vector<RemovedTangentRecord>& records)
{
    records.clear();
    const TangentScope scope = tangentScope(id);
    if (!scope.vertex)
        return;
    MappingPoint* vertex = scope.vertex;
    std::vector<MappingPoint*> tangents;
    for (MappingPoint* t : vertex->tangents())
        if (inScope(scope, *t))
            tangents.push_back(t);
    // Every record is written first: folding one tangent may drag its
    // sibling along (mirrored tangents), which would spoil the sibling's.
    for (MappingPoint* t : tangents)
        records.push_back({t->handleId, t->tangentSymmetryMode(), t->coordinates()});
    const auto accept = [](MappingPoint*, Coordinates, bool) { return true; };
    const auto all = [](MappingPoint*) { return true; };
    for (MappingPoint* t : tangents) {
        moveMappingPoint(t, vertex->coordinates(), true, accept, [] {});
        setMappingPointSelected(t, false, false, all);
        t->setActive(false);
    }
    if (!vertex->selected)
        setMappingPointSelected(vertex, true, false, all);
    updateSelectedPointsBox();
    emit selectionChanged();
}

void Mapping::setTangentPositions(const std::vector<RemovedTangentRecord>& records, std::function<void()> completion)
{
    if (records.empty()) {
        if (completion)
            completion();
        return;
    }
    auto countdown = std::make_shared<int>(int(records.size()));
    auto recordDone = [countdown, completion] {
        if (--*countdown == 0 && completion)
            completion();
    };
    const std::weak_ptr<bool> alive = m_alive;
    const auto accept = [](MappingPoint*, Coordinates, bool) { return true; };
    for (const RemovedTangentRecord& r : records) {
        MappingPoint* tangent = mappingPoint(r.tangent);
        if (!ov_verify(tangent != nullptr && tangent->kind() == MappingPointKind::Tangent,
                       OV_CHECK_MSG(MAPPING_UNIT, QStringLiteral("No such tangent to put back (id:")
                                                      + QString::number(r.tangent.value()) + QLatin1Char(')')))
            || !ov_verify(tangent->anchor() != nullptr,
                          OV_CHECK_MSG("src/geometry/maps/mappingpoint", QStringLiteral("Should not be nullptr")))) {
            recordDone();
            continue;
        }
        tangent->setActive(distance(r.position, tangent->anchor()->coordinates()) > activeTangentDistance);
        // Free tangents first, so that placing one does not drag its sibling;
        // then the recorded symmetry.
        const HandleID id = r.tangent;
        const Coordinates position = r.position;
        const int mode = r.tangentSymmetryMode;
        auto restoreMode = [this, alive, id, mode, recordDone] {
            if (auto a = alive.lock(); !a || !*a || !mappingPoint(id)) {
                recordDone();
                return;
            }
            setTangentsSymmetry(id, mode, false, false, recordDone);
        };
        auto place = [this, alive, id, position, accept, restoreMode] {
            MappingPoint* t = nullptr;
            if (auto a = alive.lock(); a && *a)
                t = mappingPoint(id);
            if (!t) {
                restoreMode();
                return;
            }
            moveMappingPoint(t, position, true, accept, restoreMode);
        };
        setTangentsSymmetry(id, NO_TANGENT, false, false, place);
    }
}

bool Mapping::setTangentsSymmetry(HandleID id, int mode, bool activate, bool makeDefault,
                                  std::function<void()> completion)
{
    const auto complete = [&completion] {
        if (completion)
            completion();
    };
    if (!ov_verify(mode >= NO_TANGENT && mode <= DECORRELATED,
                   OV_CHECK_MSG(MAPPING_UNIT, QStringLiteral("Invalid tangent symmetry mode %1").arg(mode)))) {
        complete();
        return false;
    }
    const TangentScope scope = tangentScope(id);
    if (!scope.vertex) {
        complete();
        return false;
    }
    // Free tangents are stored as 0 whatever the panel calls them.
    const int stored = mode == DECORRELATED ? NO_TANGENT : mode;
    MappingPoint* vertex = scope.vertex;
    vertex->setTangentSymmetryMode(stored);
    bool activated = false;
    for (MappingPoint* t : vertex->tangents()) {
        if (!inScope(scope, *t))
            continue;
        if (activate && !t->isActive()) {
            t->setActive(true);
            activated = true;
        }
        t->setTangentSymmetryMode(stored);
    }
    if (activated && makeDefault)
        makeDefaultTangents(id);

    struct Target
    {
        GeoObjectID geo;
        HandleID handle;
    };
    std::vector<Target> targets;
    for (const MappingHandle& h : vertex->handles()) {
        const MappingGeoObject* shape = mappingGeoObject(h.mappingGeoObjectId);
        if (!ov_verify(shape != nullptr, OV_CHECK_MSG(MAPPING_UNIT, QStringLiteral("No such mapping geo object (id:")
                                                                        + QString::number(h.mappingGeoObjectId.value()))))
            continue;
        if (shape->isCurve() && (!scope.shape || *scope.shape == h.mappingGeoObjectId))
            targets.push_back({shape->geoObjectId(), h.geoHandleId});
    }
    const HandleID vertexId = vertex->handleId;
    const HandleID namedId = scope.named->handleId;
    const std::weak_ptr<bool> alive = m_alive;
    auto finish = [this, alive, vertexId, namedId, completion] {
        if (auto a = alive.lock(); a && *a) {
            const MappingPoint* v = mappingPoint(vertexId);
            const MappingPoint* n = mappingPoint(namedId);
            if ((v && v->selected) || (n && n->selected))
                emit selectionChanged();
            updateSelectedPointsBox();
            emit mappingStateChanged();
        }
        if (completion)
            completion();
    };
    GLManager* manager = glManager();
    if (targets.empty() || !manager) {
        qWarning() << "Tangent symmetry: no curve holds point" << id.value() << "- nothing to change";
        finish();
        return false;
    }
    // The count is complete before the first command is posted, and the lock
    // is never held while posting: a report may come back inside the post
    // (no render thread) on this very thread.
    struct Countdown
    {
        std::mutex mutex;
        int pending = 0;
    };
    auto countdown = std::make_shared<Countdown>();
    countdown->pending = int(targets.size());
    auto report = [countdown, finish] {
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(countdown->mutex);
            last = --countdown->pending == 0;
        }
        if (last)
            finish();
    };
    for (const Target& t : targets)
        manager->setTangentMode(t.geo, t.handle, TangentSymmetryMode(stored), [report] {
            if (isOnGuiThread())
                report();
            else
                postToGui(report);
        });
    return true;
}

// ---- insertion

namespace {

std::atomic<long long>& insertionTimeoutMs()
{
    static std::atomic<long long> ms{5000};
    return ms;
}

// Shared between the waiting GUI thread and the render-side answer.
struct InsertionWait
{
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    bool abandoned = false;
    HandleID in, vertex, out;
};

} // namespace

void Mapping::setInsertionWaitTimeout(std::chrono::milliseconds timeout)
{
    insertionTimeoutMs() = timeout.count();
}

bool Mapping::insertPoint(InsertedPoints& result, MappingGeoObjectID shapeId, HandleID previousVertex,
                          Coordinates position, const std::optional<HandleTriple>& requestedPointIds,
                          const std::optional<HandleTriple>& requestedGeoHandles)
{
    result = InsertedPoints();
    MappingGeoObject* shape = mappingGeoObject(shapeId);
    MappingPoint* previous = mappingPoint(previousVertex);
    if (!ov_verify(shape && shape->isCurve(), MAPPING_MSG("Can only insert a point into an existing curve"))
        || !ov_verify(previous != nullptr, MAPPING_MSG("Previous point not found"))
        || !ov_verify(previous->kind() != MappingPointKind::Tangent, MAPPING_MSG("Should not be a tangent")))
        return false;
    const std::vector<MappingPoint*>& sequence = shape->points();
    const auto at = std::find(sequence.begin(), sequence.end(), previous);
    if (!ov_verify(at != sequence.end(), MAPPING_MSG("Previous point not found"))
        || !ov_verify(previous->hasHandleForMappingGeoObject(shapeId), MAPPING_MSG("Previous HandleID not found")))
        return false;
    const HandleID previousGeoHandle = previous->handleForMappingGeoObject(shapeId).geoHandleId;
    GLManager* manager = glManager();
    if (!ov_verify(manager != nullptr, MAPPING_MSG("No GL manager to insert a point")))
        return false;

    RequestedPointIds requested;
    if (requestedGeoHandles) {
        requested.firstTangent = (*requestedGeoHandles)[0];
        requested.point = (*requestedGeoHandles)[1];
        requested.secondTangent = (*requestedGeoHandles)[2];
        requested.given = true;
    }
    // The answer touches only the wait record; a late answer (the GUI gave
    // up) takes its handles out of the curve again without waiting on anyone.
    auto wait = std::make_shared<InsertionWait>();
    const GeoObjectID geo = shape->geoObjectId();
    manager->insertCurvePoint(
        [wait, manager, geo](HandleID in, HandleID vertex, HandleID out) {
            bool abandoned = false;
            {
                std::lock_guard<std::mutex> lock(wait->mutex);
                wait->in = in;
                wait->vertex = vertex;
                wait->out = out;
                wait->done = true;
                abandoned = wait->abandoned;
            }
            wait->condition.notify_all();
            if (abandoned && !vertex.isNull())
                postToGui([manager, geo, vertex] {
                    if (Mapping::glManager() == manager)
                        manager->removeCurvePoint(geo, vertex);
                });
        },
        geo, previousGeoHandle, position, requested);
    bool answered = false;
    {
        std::unique_lock<std::mutex> lock(wait->mutex);
        answered = wait->condition.wait_for(lock, std::chrono::milliseconds(insertionTimeoutMs().load()),
                                            [&] { return wait->done; });
        if (!answered)
            wait->abandoned = true;
    }
    if (!ov_verify(answered, MAPPING_MSG("Timed out waiting for the curve to insert a point")))
        return false;
    if (wait->vertex.isNull() || wait->in.isNull() || wait->out.isNull()) {
        qWarning() << "The curve refused a point after vertex" << previousVertex.value();
        return false;
    }

    const int index = int(at - sequence.begin()) + 2;
    HandleID wantedIn, wantedVertex, wantedOut;
    if (requestedPointIds) {
        wantedIn = (*requestedPointIds)[0];
        wantedVertex = (*requestedPointIds)[1];
        wantedOut = (*requestedPointIds)[2];
    }
    const bool vertexIdInUse = !wantedVertex.isNull() && m_mappingPoints.contains(wantedVertex);
    MappingPoint* in = createMappingPoint(shape, wait->in, index, MappingPointKind::Tangent, wantedIn);
    MappingPoint* vertex = createMappingPoint(shape, wait->vertex, index + 1, MappingPointKind::Vertex,
                                              vertexIdInUse ? HandleID() : wantedVertex);
    MappingPoint* out = createMappingPoint(shape, wait->out, index + 2, MappingPointKind::Tangent, wantedOut);
    in->setActive(false);
    out->setActive(false);
    vertex->addTangent(in);
    vertex->addTangent(out);
    if (vertexIdInUse) {
        const HandleID absorbed = vertex->handleId;
        connectMappingPoints(wantedVertex, absorbed);
        if (!m_mappingPoints.contains(absorbed))
            vertex = m_mappingPoints.at(wantedVertex);
    }
    setMappingGeoObjectSelected(shapeId, false, true, true);
    if (!vertex->selected)
        setMappingPointSelected(vertex, true, false, [](MappingPoint*) { return true; });
    updateSelectedPointsBox();
    emit mappingStateChanged();
    result.incomingTangent = in;
    result.vertex = vertex;
    result.outgoingTangent = out;
    return true;
}

// ---- deletion and restoration

namespace {

// The shape's two tangents of a vertex, incoming first.
std::pair<MappingPoint*, MappingPoint*> tangentsInShape(const MappingPoint& vertex, MappingGeoObjectID shape)
{
    MappingPoint* found[2] = {nullptr, nullptr};
    int n = 0;
    for (MappingPoint* t : vertex.tangents())
        if (n < 2 && t->handles().size() == 1 && t->handles().front().mappingGeoObjectId == shape)
            found[n++] = t;
    return {found[0], found[1]};
}

// A curve keeps at least three vertices and its centre.
constexpr int minimumCurveHandles = 10;

} // namespace

void Mapping::collectPointsToDelete(std::vector<MappingHandle>& handles) const
{
    std::vector<RemovedTangentRecord> tangents;
    collectPointsToDelete(handles, tangents);
}

void Mapping::collectPointsToDelete(std::vector<MappingHandle>& handles,
                                    std::vector<RemovedTangentRecord>& tangents) const
{
    // Tables keyed by shape, in the order shapes are first met.
    std::vector<std::pair<MappingGeoObjectID, std::vector<MappingHandle>>> candidates;
    std::vector<std::pair<MappingGeoObjectID, std::vector<HandleID>>> tangentCandidates;
    const auto candidatesOf = [&candidates](MappingGeoObjectID id) -> std::vector<MappingHandle>& {
        for (auto& entry : candidates)
            if (entry.first == id)
                return entry.second;
        candidates.emplace_back(id, std::vector<MappingHandle>());
        return candidates.back().second;
    };
    const auto tangentCandidatesOf = [&tangentCandidates](MappingGeoObjectID id) -> std::vector<HandleID>& {
        for (auto& entry : tangentCandidates)
            if (entry.first == id)
                return entry.second;
        tangentCandidates.emplace_back(id, std::vector<HandleID>());
        return tangentCandidates.back().second;
    };
    for (MappingPoint* p : m_selectedMappingPoints) {
        if (p->kind() == MappingPointKind::Tangent) {
            for (const MappingHandle& h : p->handles()) {
                std::vector<HandleID>& list = tangentCandidatesOf(h.mappingGeoObjectId);
                const MappingGeoObject* s = mappingGeoObject(h.mappingGeoObjectId);
                if (s && s->isCurve() && !s->locked())
                    list.push_back(p->handleId);
            }
            continue;
        }
        if (p->kind() != MappingPointKind::Vertex)
            continue;
        bool inSelectedShape = false;
        for (const MappingHandle& h : p->handles())
            if (const MappingGeoObject* s = mappingGeoObject(h.mappingGeoObjectId); s && s->selected() && !s->locked())
                inSelectedShape = true;
        for (const MappingHandle& h : p->handles()) {
            const MappingGeoObject* s = mappingGeoObject(h.mappingGeoObjectId);
            if (!s || !s->isCurve() || (inSelectedShape && !s->selected()))
                continue;
            const auto [in, out] = tangentsInShape(*p, s->id());
            if (!in || !out)
                continue;
            std::vector<MappingHandle>& list = candidatesOf(s->id());
            list.push_back(in->handles().front());
            list.push_back(h);
            list.push_back(out->handles().front());
        }
    }
    for (const auto& [id, list] : candidates) {
        const MappingGeoObject* s = mappingGeoObject(id);
        if (s->selected())
            continue;
        int count = 0;
        {
            ThreadAwareLocker guard;
            if (GeoObject* geo = s->lockedGeoObject(guard))
                count = int(geo->handleOrder().size());
        }
        if (count - int(list.size()) < minimumCurveHandles - 1)
            continue;
        std::vector<HandleID>& folded = tangentCandidatesOf(id);
        for (const MappingHandle& h : list) {
            if (!ov_verify(!h.geoHandleId.isNull(), MAPPING_MSG("Null HID")))
                continue;
            handles.push_back(h);
            // A tangent that goes with its vertex is not folded back.
            folded.erase(std::remove(folded.begin(), folded.end(), h.pointId), folded.end());
        }
    }
    for (const auto& [id, list] : tangentCandidates) {
        const MappingGeoObject* s = mappingGeoObject(id);
        if (!s || s->selected())
            continue;
        for (HandleID tangentId : list) {
            const MappingPoint* t = mappingPoint(tangentId);
            if (!t || t->handles().empty())
                continue;
            const HandleID handle = t->handles().front().geoHandleId;
            ThreadAwareLocker guard;
            auto* curve = dynamic_cast<Curve*>(s->lockedGeoObject(guard));
            if (!ov_verify(curve != nullptr && curve->hasHandle(handle), MAPPING_MSG("Did not found specified point")))
                continue;
            tangents.push_back({tangentId, curve->tangentsSymmetry(handle), curve->handleCoordinatesRef(handle)});
        }
    }
}

void Mapping::linkDeletedPointRecords(std::vector<DeletedPointDesc>& records, HandleID vertex) const
{
    int latest = -1;
    for (int i = int(records.size()) - 1; i >= 0; --i)
        if (!records[std::size_t(i)].tangentRecord) {
            latest = i;
            break;
        }
    if (latest < 0)
        return;
    for (int i = 0; i < int(records.size()); ++i)
        if (i != latest && records[std::size_t(i)].previousVertex == vertex)
            records[std::size_t(i)].link = latest;
}

std::vector<MappingHandle> Mapping::deletePoints(const SharedDeletedPoints& records,
                                                 const std::vector<MappingHandle>& handles,
                                                 const std::vector<RemovedTangentRecord>& tangents)
{
    records->clear();
    std::vector<MappingHandle> removed;
    GLManager* manager = glManager();
    struct VertexRemoval
    {
        MappingHandle handle;
        MappingPoint* point;
        MappingGeoObject* shape;
        MappingPoint* in;
        MappingPoint* out;
    };
    std::vector<VertexRemoval> vertices;
    for (const MappingHandle& h : handles) {
        MappingPoint* point = mappingPoint(h.pointId);
        MappingGeoObject* shape = mappingGeoObject(h.mappingGeoObjectId);
        if (!ov_verify(point && shape, MAPPING_MSG("Point or shape to delete not found")))
            continue;
        DeletedPointDesc record;
        record.shape = shape->id();
        record.handle = h.geoHandleId;
        record.position = point->coordinates();
        record.tangentSymmetryMode = point->tangentSymmetryMode();
        if (point->kind() == MappingPointKind::Tangent) {
            record.tangentRecord = true;
            records->push_back(record);
            continue;
        }
        const auto [in, out] = tangentsInShape(*point, shape->id());
        if (!ov_verify(in && out, MAPPING_MSG("Could not find tangent")))
            continue;
        record.pointIds = std::array<HandleID, 3>{in->handleId, point->handleId, out->handleId};
        record.geoHandles =
            std::array<HandleID, 3>{in->handles().front().geoHandleId, h.geoHandleId, out->handles().front().geoHandleId};
        record.incomingTangentPosition = in->coordinates();
        record.outgoingTangentPosition = out->coordinates();
        record.previousVertex = shape->previousVertexId(point->handleId);
        if (!records->empty())
            linkDeletedPointRecords(*records, point->handleId);
        records->push_back(record);
        vertices.push_back({h, point, shape, in, out});
    }
    // Every record is written before anything leaves, so the records see the
    // shapes as they were.
    for (const VertexRemoval& v : vertices) {
        MappingPoint* point = v.point;
        MappingGeoObject* shape = v.shape;
        const std::list<MappingHandle> taken = shape->removePoint(point->handleId, false, v.handle);
        removed.insert(removed.end(), taken.begin(), taken.end());
        for (MappingPoint* t : {v.in, v.out}) {
            point->removeTangent(t);
            removeFromSelection(t);
            m_mappingPoints.remove(t->handleId);
            delete t;
        }
        MappingHandle own = v.handle;
        ov_verify(point->removeHandle(own), MAPPING_MSG("Could not find specified handle for this point"));
        if (point->handles().empty())
            deletePoint(point);
        else
            lockOrUnlockTangentsFromMappingPointSelectedState(point);
        // The views are gone first: the geometry may drop the handles at once.
        if (manager)
            manager->removeCurvePoint(shape->geoObjectId(), v.handle.geoHandleId);
    }
    // Selected tangents of curves that keep their vertex fold back onto it.
    const auto accept = [](MappingPoint*, Coordinates, bool) { return true; };
    const auto all = [](MappingPoint*) { return true; };
    for (const RemovedTangentRecord& r : tangents) {
        MappingPoint* tangent = mappingPoint(r.tangent);
        if (!ov_verify(tangent != nullptr && tangent->kind() == MappingPointKind::Tangent, MAPPING_MSG("Not a tangent"))
            || !ov_verify(tangent->anchor() != nullptr && !tangent->handles().empty(),
                          MAPPING_MSG("Tangent is not linked to its point")))
            continue;
        MappingPoint* vertex = tangent->anchor();
        const GeoObjectID geo = tangent->handles().front().geoObjectId;
        if (manager)
            for (const MappingHandle& h : vertex->handles()) {
                const MappingGeoObject* shape = mappingGeoObject(h.mappingGeoObjectId);
                if (h.geoObjectId == geo && shape && shape->isCurve())
                    manager->setTangentMode(geo, h.geoHandleId, NO_TANGENT, [] {});
            }
        moveMappingPoint(tangent, vertex->coordinates(), true, accept, [] {});
        setMappingPointSelected(tangent, false, false, all);
        setMappingPointSelected(vertex, true, false, all);
        tangent->setActive(false);
        setTangentsSymmetry(tangent->handleId, NO_TANGENT, false, false, [] {});
    }
    updateSelectedPointsBox();
    emit selectionChanged();
    emit mappingStateChanged();
    return removed;
}

void Mapping::restoreDeletedPoints(const SharedDeletedPoints& records,
                                   std::function<void(std::shared_ptr<std::vector<MappingPoint*>>)> completion)
{
    auto made = std::make_shared<std::vector<MappingPoint*>>();
    struct Pending
    {
        int count = 1;
        std::function<void()> finish;
        void done()
        {
            if (--count == 0)
                finish();
        }
    };
    auto pending = std::make_shared<Pending>();
    const std::weak_ptr<bool> alive = m_alive;
    pending->finish = [this, alive, made, completion] {
        if (auto a = alive.lock(); a && *a) {
            updateSelectedPointsBox();
            emit mappingStateChanged();
        }
        if (completion)
            completion(made);
    };
    for (DeletedPointDesc& r : *records)
        r.restored = false;
    const auto accept = [](MappingPoint*, Coordinates, bool) { return true; };
    const auto restorable = [this](const DeletedPointDesc& r) {
        if (r.tangentRecord || r.restored || !r.pointIds)
            return false;
        const MappingPoint* previous = mappingPoint(r.previousVertex);
        return previous && previous->hasHandleForMappingGeoObject(r.shape);
    };
    for (;;) {
        const auto it = std::find_if(records->begin(), records->end(), restorable);
        if (it == records->end())
            break;
        DeletedPointDesc& r = *it;
        r.restored = true;
        InsertedPoints points;
        if (!insertPoint(points, r.shape, r.previousVertex, r.position, *r.pointIds, r.geoHandles))
            continue;
        MappingPoint* tangents[2] = {points.incomingTangent, points.outgoingTangent};
        const Coordinates targets[2] = {r.incomingTangentPosition, r.outgoingTangentPosition};
        for (int i = 0; i < 2; ++i)
            tangents[i]->setActive(distance(targets[i], r.position) > activeTangentDistance);
        made->insert(made->end(), {points.incomingTangent, points.vertex, points.outgoingTangent});
        const HandleID tangentIds[2] = {points.incomingTangent->handleId, points.outgoingTangent->handleId};
        const int mode = r.tangentSymmetryMode;
        ++pending->count;
        // Named by its incoming tangent, the symmetry stays within the
        // record's shape even when the vertex came back into a shared point.
        // Free tangents first, so that placing one does not drag the other;
        // then the recorded symmetry.
        auto restoreMode = [this, alive, tangentIds, mode, pending] {
            if (auto a = alive.lock(); !a || !*a || !mappingPoint(tangentIds[0])) {
                pending->done();
                return;
            }
            setTangentsSymmetry(tangentIds[0], mode, false, false, [pending] { pending->done(); });
        };
        auto moveTangents = [this, alive, tangentIds, targets0 = targets[0], targets1 = targets[1], accept,
                             restoreMode] {
            if (auto a = alive.lock(); !a || !*a) {
                restoreMode();
                return;
            }
            auto second = [this, alive, tangentIds, targets1, accept, restoreMode] {
                MappingPoint* t = nullptr;
                if (auto a = alive.lock(); a && *a)
                    t = mappingPoint(tangentIds[1]);
                if (t)
                    moveMappingPoint(t, targets1, true, accept, restoreMode);
                else
                    restoreMode();
            };
            if (MappingPoint* t = mappingPoint(tangentIds[0]))
                moveMappingPoint(t, targets0, true, accept, second);
            else
                second();
        };
        setTangentsSymmetry(tangentIds[0], NO_TANGENT, false, false, moveTangents);
    }
    int lost = 0;
    for (const DeletedPointDesc& r : *records)
        if (!r.tangentRecord && !r.restored)
            ++lost;
    if (lost > 0)
        qWarning() << "Could not restore" << lost << "deleted point(s): their previous point is missing";
    pending->done();
}

// ---- transforms

namespace {

// Ends an operation made of posted pieces: the completion runs once, on the
// GUI thread, when the last piece has reported.
struct PieceCountdown
{
    int pending = 1;
    std::function<void()> completion;

    void done()
    {
        if (--pending == 0 && completion)
            completion();
    }
};

} // namespace

struct Mapping::PlacedPoint
{
    HandleID id;
    Coordinates to{0.0f, 0.0f};
    quint64 generation = 0;
};

std::shared_ptr<std::vector<Mapping::PlacedPoint>> Mapping::newPlacedPoints() const
{
    return std::make_shared<std::vector<PlacedPoint>>();
}

void Mapping::notePlaced(std::vector<PlacedPoint>& placed, MappingPoint* point, Coordinates to)
{
    const quint64 generation = ++m_nextMoveGeneration;
    point->moveGeneration = generation;
    placed.push_back({point->handleId, to, generation});
}

std::function<void()> Mapping::restorePlacedPoints(std::shared_ptr<std::vector<PlacedPoint>> placed,
                                                   std::function<void()> completion)
{
    const std::weak_ptr<bool> alive = m_alive;
    return [this, alive, placed, completion] {
        if (auto a = alive.lock(); a && *a) {
            bool moved = false;
            const MappingPoint::PixelFrame frame = MappingPoint::PixelFrame::current();
            for (const PlacedPoint& p : *placed) {
                MappingPoint* point = mappingPoint(p.id);
                // A later move of the point decides where it ends.
                if (!point || point->moveGeneration != p.generation)
                    continue;
                point->moveGeneration = 0;
                if (point->coordinates() != p.to) {
                    point->pushCoordinatesToParameters(p.to, frame);
                    moved = true;
                }
            }
            // The operation itself left the box right; only a point put
            // back changes it.
            if (moved)
                updateSelectedPointsBox();
        }
        if (completion)
            completion();
    };
}

void Mapping::transformMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids,
                                         const PointTransform& pointTransform,
                                         const GeometryTransform& geometryTransform, std::function<void()> completion)
{
    auto placed = newPlacedPoints();
    auto countdown = std::make_shared<PieceCountdown>();
    countdown->completion = restorePlacedPoints(placed, std::move(completion));
    const std::weak_ptr<bool> alive = m_alive;
    auto piece = [this, countdown, alive] {
        auto finish = [this, countdown, alive] {
            if (auto a = alive.lock(); a && *a)
                emit mappingStateChanged();
            countdown->done();
        };
        if (isOnGuiThread())
            finish();
        else
            postToGui(finish);
    };
    const auto accept = [](MappingPoint*, Coordinates, bool) { return true; };
    // Targets are taken before any geometry command: without a render
    // thread the geometry reports its new handle places at once.
    struct Target
    {
        MappingPoint* point;
        Coordinates to;
        bool viaMove;
    };
    std::vector<Target> targets;
    std::vector<MappingGeoObject*> shapes;
    // Marks instead of sets: a transform of a whole show visits every point.
    const quint64 pass = ++m_visitPass;
    shapes.reserve(ids.size());
    for (MappingGeoObjectID id : ids) {
        MappingGeoObject* shape = m_mappingGeoObjects.at(id);
        shape->visitMark = pass;
        shapes.push_back(shape);
    }
    for (MappingGeoObject* shape : shapes) {
        for (MappingPoint* p : shape->points()) {
            if (p->visitMark == pass)
                continue;
            p->visitMark = pass;
            bool onlyTransformed = true;
            // A point of one shape is held by this one only.
            if (p->handles().size() > 1)
                for (const MappingHandle& h : p->handles()) {
                    const MappingGeoObject* holder = mappingGeoObject(h.mappingGeoObjectId);
                    if (!holder || holder->visitMark != pass)
                        onlyTransformed = false;
                }
            targets.push_back({p, pointTransform(p->coordinates()), !onlyTransformed});
        }
        for (MappingPoint* w : shape->warpHandles())
            targets.push_back({w, pointTransform(w->coordinates()), false});
    }
    for (MappingGeoObject* shape : shapes) {
        ++countdown->pending;
        geometryTransform(*shape, piece);
    }
    const MappingPoint::PixelFrame frame = MappingPoint::PixelFrame::current();
    placed->reserve(targets.size());
    for (const Target& t : targets) {
        if (t.viaMove) {
            ++countdown->pending;
            moveMappingPoint(t.point, t.to, true, accept, [countdown] { countdown->done(); });
        } else {
            t.point->pushCoordinatesToParameters(t.to, frame);
            notePlaced(*placed, t.point, t.to);
        }
    }
    m_selectionFrame.transform(pointTransform);
    updateSelectedPointsBox();
    emit mappingStateChanged();
    countdown->done();
}

void Mapping::rotateMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids, Coordinates centre, float angle,
                                      std::function<void()> completion)
{
    GLManager* manager = glManager();
    transformMappingGeoObjects(
        ids, [centre, angle](const Coordinates& p) { return rotatePoint(p, centre, angle); },
        [manager, centre, angle](MappingGeoObject& shape, std::function<void()> pieceDone) {
            if (manager)
                manager->rotateGeoObject(shape.geoObjectId(), centre, angle, std::move(pieceDone));
            else
                pieceDone();
        },
        std::move(completion));
}

void Mapping::scaleMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids, Coordinates centre, float sx,
                                     float sy, std::function<void()> completion)
{
    GLManager* manager = glManager();
    transformMappingGeoObjects(
        ids, [centre, sx, sy](const Coordinates& p) { return scalePoint(p, centre, sx, sy, 0.0f); },
        [manager, centre, sx, sy](MappingGeoObject& shape, std::function<void()> pieceDone) {
            if (manager)
                manager->scaleGeoObject(shape.geoObjectId(), centre, sx, sy, 0.0f, std::move(pieceDone));
            else
                pieceDone();
        },
        std::move(completion));
}

void Mapping::scalePlayerToAspectRatio(MappingGeoObjectID id, float ratio, std::function<void()> completion)
{
    MappingGeoObject* shape = mappingGeoObject(id);
    if (!shape) {
        if (completion)
            completion();
        return;
    }
    std::vector<Coordinates> positions;
    for (const MappingPoint* p : shape->points())
        positions.push_back(p->coordinates());
    const BoundingBox box = BoundingBox::fromCoordinates(positions);
    const float w = distance(box.corners[0], box.corners[1]);
    const float h = distance(box.corners[0], box.corners[3]);
    const Coordinates c = (box.min + box.max) * 0.5f;
    if (!(ratio > 0.0f) || !(w > 0.0f) || !(h > 0.0f) || !std::isfinite(ratio)) {
        qWarning() << "Cannot fit the shape to the aspect ratio" << ratio << "from a box of" << w << "by" << h;
        if (completion)
            completion();
        return;
    }
    const float m = std::sqrt(w * h / ratio);
    scaleMappingGeoObjects({id}, c, h / m, m / h, std::move(completion));
}

std::vector<std::pair<HandleID, HandleID>> Mapping::translateSelection(Coordinates delta, bool splitShared,
                                                                       const ShapeFilter& shapeFilter,
                                                                       const MoveFilter& pointValidator,
                                                                       std::function<void()> completion)
{
    std::vector<std::pair<HandleID, HandleID>> pairs;
    if (splitShared)
        for (MappingPoint* p : std::vector<MappingPoint*>(m_selectedMappingPoints.begin(),
                                                          m_selectedMappingPoints.end()))
            if (MappingPoint* fresh = splitMappingPoint(p, std::nullopt))
                pairs.emplace_back(p->handleId, fresh->handleId);

    auto placed = newPlacedPoints();
    auto countdown = std::make_shared<PieceCountdown>();
    countdown->completion = restorePlacedPoints(placed, std::move(completion));
    const std::weak_ptr<bool> alive = m_alive;
    auto piece = [this, countdown, alive] {
        auto finish = [this, countdown, alive] {
            if (auto a = alive.lock(); a && *a)
                emit mappingStateChanged();
            countdown->done();
        };
        if (isOnGuiThread())
            finish();
        else
            postToGui(finish);
    };
    const auto pieceDone = [countdown] { countdown->done(); };
    const auto accept = [](MappingPoint*, Coordinates, bool) { return true; };
    GLManager* manager = glManager();

    // Marks instead of sets: a drag of a whole show visits every point.
    const quint64 pass = ++m_visitPass;
    std::vector<MappingGeoObject*> dragged;
    for (MappingGeoObject* shape : m_selectedMappingGeoObjects)
        if (!shape->locked() && (!shapeFilter || shapeFilter(*shape)) && shape->visitMark != pass) {
            shape->visitMark = pass;
            dragged.push_back(shape);
        }

    // Targets are taken before any geometry command: without a render
    // thread the geometry reports its new handle places at once.
    struct Target
    {
        MappingPoint* point;
        Coordinates to;
        bool viaMove;
        bool force;
    };
    std::vector<Target> targets;
    std::size_t expected = m_selectedMappingPoints.size();
    for (const MappingGeoObject* shape : dragged)
        expected += shape->points().size() + shape->warpHandles().size() + 1;
    targets.reserve(expected);
    const auto visit = [&](MappingPoint* p) {
        if (p->visitMark == pass)
            return;
        p->visitMark = pass;
        // A shape that stays must see its handle of the point move too.
        bool sharedWithStill = false;
        if (p->handles().size() > 1)
            for (const MappingHandle& h : p->handles()) {
                const MappingGeoObject* holder = mappingGeoObject(h.mappingGeoObjectId);
                if (holder && holder->visitMark != pass)
                    sharedWithStill = true;
            }
        targets.push_back({p, p->coordinates() + delta, sharedWithStill, true});
    };
    for (MappingGeoObject* shape : dragged) {
        for (MappingPoint* p : shape->points())
            visit(p);
        // Inactive warp points too: the geometry moves every handle of the
        // grid, and a point left behind would be off once it shows again.
        for (MappingPoint* w : shape->warpHandles())
            visit(w);
        if (shape->hasCustomCenter())
            visit(shape->customCenter());
    }
    for (MappingPoint* p : m_selectedMappingPoints) {
        if (p->visitMark == pass)
            continue;
        // The selected flag and the selection list go together.
        if (p->kind() == MappingPointKind::Tangent && p->anchor() && p->anchor()->selected)
            continue;
        targets.push_back({p, p->coordinates() + delta, true, false});
    }
    for (MappingGeoObject* shape : dragged) {
        ++countdown->pending;
        if (manager)
            manager->translateGeoObject(shape->geoObjectId(), delta, piece);
        else
            piece();
    }
    // One read of the pixel space for the whole drag.
    const MappingPoint::PixelFrame frame = MappingPoint::PixelFrame::current();
    placed->reserve(targets.size());
    for (const Target& t : targets) {
        t.point->translateAnimationRange(delta, frame);
        if (t.viaMove) {
            ++countdown->pending;
            moveMappingPoint(t.point, t.to, t.force, t.force ? MoveFilter(accept) : pointValidator, pieceDone);
        } else {
            t.point->pushCoordinatesToParameters(t.to, frame);
            notePlaced(*placed, t.point, t.to);
        }
    }

    m_selectionFrame.translate(delta);
    m_selectedPointsBox.translate(delta);
    m_selectionCentre = m_selectionCentre + delta;
    emit mappingStateChanged();
    countdown->done();
    return pairs;
}

// ---- removal

void Mapping::removeMappingGeoObject(MappingGeoObjectID id)
{
    MappingGeoObject* shape = m_mappingGeoObjects.at(id);
    shape->onSoonDeleted();
    m_selectedMappingGeoObjects.remove(shape);
    std::vector<MappingPoint*> points(shape->points());
    points.insert(points.end(), shape->warpHandles().begin(), shape->warpHandles().end());
    if (shape->hasCustomCenter())
        points.push_back(shape->customCenter());
    {
        ThreadAwareLocker guard(m_mutex);
        // Tangents first: they hang on their vertices.
        std::stable_partition(points.begin(), points.end(),
                              [](const MappingPoint* p) { return p->kind() == MappingPointKind::Tangent; });
        for (MappingPoint* p : points) {
            if (!m_mappingPoints.contains(p->handleId))
                continue;
            if (p->hasHandleForMappingGeoObject(id))
                p->removeHandle(p->handleForMappingGeoObject(id));
            if (p->kind() == MappingPointKind::Tangent) {
                if (MappingPoint* v = p->anchor())
                    v->removeTangent(p);
            }
            if (p->handles().empty())
                deletePoint(p);
        }
        m_mappingGeoObjects.remove(id);
    }
    const GeoObjectID geo = shape->geoObjectId();
    delete shape;
    if (GLManager* manager = glManager(); manager && !geo.isNull())
        manager->removeGeoObject(geo);
    m_removedGeoObjectIDs.emplace(id, geo);
    updateSelectedPointsBox();
    emit mappingStateChanged();
}

void Mapping::emitStateChangedFromPoint()
{
    emit mappingStateChanged();
}

} // namespace OV2
