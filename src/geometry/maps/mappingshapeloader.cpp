/*
 * Turns blueprint records into live shapes of a map through a chain of continuations. A record
 * becomes a curve or a patch, the GL manager registers it, and the answer, posted back through
 * GuiThreadPoster, inserts the shape, creates its points and only then applies the record's
 * settings. A step that cannot go on passes a null identifier down the chain, because a batch
 * counts the answers of its records and waits for the last one. The steps share the map's tables
 * of shapes and points, where identifiers asked for by a record are reserved before anything is
 * built. Two further passes work on points that already exist: one swaps warp points with plain
 * records as the grid shown changes, the other joins points that lie on each other.
 */
#include "src/geometry/maps/mappingshapeloader.h"

#include "src/core/base/ovcheck.h"
#include "src/core/glmanager.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/guithreadposter.h"
#include "src/geometry/maps/mappingcheck.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmeasures.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/piececountdown.h"

#include <QPointer>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace OV2 {

namespace {

#define MAPPING_UNIT "src/geometry/maps/mappingshapeloader"
#define MAPPING_CHECK(text) OV_MAPPING_CHECK(MAPPING_UNIT, "MappingShapeLoader", text)
// QStringLiteral takes a literal only, so a text put together at run time goes to MAPPING_CHECK
// directly.
#define MAPPING_MSG(text) MAPPING_CHECK(QStringLiteral(text))

// Bézier quarter-circle constant.
constexpr float ellipseConstant = 0.5522848f;

} // namespace

MappingShapeLoader::MappingShapeLoader(Mapping& map)
    : m_map(map)
{
}

// The settings of a record applied once its shape exists.
struct MappingShapeLoader::BlueprintSettings
{
    // Empty means the record says nothing and the shape keeps its own clipping; a stored false is
    // still applied.
    std::optional<bool> clipped;
    bool locked = false;
    bool mask = false;
    bool ellipse = false;
    // Applied inverted: true here becomes setAccurateRendering(false).
    std::optional<bool> usesFastRendering;
    QString name;
    // Used only for a curve that has a centre point, as are the two animations below.
    std::optional<Coordinates> customCenter;
    std::optional<AnimableParameterBlueprint> centerX;
    std::optional<AnimableParameterBlueprint> centerY;
    // Matched by index with the shape's points. Entries that stand for vertices or inactive
    // tangents hold a slot but are not read.
    std::optional<std::vector<qint32>> tangentSymmetries;
    // Gets a null identifier when no shape was made.
    std::function<void(MappingGeoObjectID)> onCreated;
};

// Builds the records independently and calls back once, when the last of them has answered. The
// records themselves are read before this returns; the later steps work on copies, so the pointers
// need not live longer than the call.
void MappingShapeLoader::addObjectsFromBlueprints(Mapping::BatchCallback callback,
                                                  const std::vector<const MappingGeoObjectBlueprint*>& blueprints)
{
    auto result = std::make_shared<std::vector<MappingGeoObjectID>>();
    // With no record nothing would ever answer, so the callback gets its empty list here, with a
    // selection function that does nothing.
    if (blueprints.empty()) {
        callback(result, [] {});
        return;
    }
    // A later record's point identifiers must not be taken by an earlier shape.
    for (const MappingGeoObjectBlueprint* b : blueprints) {
        if (!b->requestedMpids)
            continue;
        // An identifier some point already bears is left alone: a new vertex or centre asking for
        // it gets another one and is joined to that point afterwards.
        for (HandleID id : *b->requestedMpids)
            if (!id.isNull() && !m_map.m_mappingPoints.contains(id) && !m_map.m_mappingPoints.isReserved(id))
                m_map.m_mappingPoints.reserve(id);
    }
    struct Batch
    {
        // Index of the record and identifier of its shape, in the order the answers come in.
        // Failures are entered too, with a null identifier.
        std::vector<std::pair<std::size_t, MappingGeoObjectID>> done;
        std::size_t total = 0;
    };
    auto batch = std::make_shared<Batch>();
    // Set before the first record is started, because a malformed one answers inside the loop
    // below. A total that grew with the loop would match after one failure out of three.
    batch->total = blueprints.size();
    const std::weak_ptr<bool> alive = m_map.m_alive;
    for (std::size_t n = 0; n < blueprints.size(); ++n) {
        addObjectFromBlueprint(
            [this, batch, n, result, callback, alive](MappingGeoObjectID id) {
                // Up to the selection function this touches nothing of the map, so it can also run
                // as the answer of a chain whose map has gone.
                batch->done.emplace_back(n, id);
                if (batch->done.size() != batch->total)
                    return;
                // Answers may come in any order, and the list must follow the records. For example
                // (2, C), (0, A), (1, null) gives A, C: sorted by index, with the failure dropped,
                // so the list can be shorter than the batch.
                std::sort(batch->done.begin(), batch->done.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
                for (const auto& entry : batch->done)
                    if (!entry.second.isNull())
                        result->push_back(entry.second);
                // Selecting the new shapes is left to the callback, which may do it at any later
                // time. That is why the map is tested again inside this function.
                callback(result, [this, result, alive] {
                    if (auto a = alive.lock(); a && *a)
                        selectNewShapes(*result);
                });
            },
            *blueprints[n]);
    }
}

// Checks the record, copies the settings that must wait for the shape, and starts the building of
// the geometry. onCreated can run before this returns, when the record is malformed or gives no
// geometry.
void MappingShapeLoader::addObjectFromBlueprint(std::function<void(MappingGeoObjectID)> onCreated,
                                                const MappingGeoObjectBlueprint& blueprint)
{
    // A malformed record (from a file) builds nothing and still completes.
    const QString error = blueprint.loadingError();
    if (!ov_verify(error.isEmpty(), MAPPING_CHECK(QStringLiteral("Cannot build shape: ") + error))) {
        onCreated(MappingGeoObjectID());
        return;
    }
    // Shared because the settings must outlast the blueprint until the geometry is registered.
    auto settings = std::make_shared<BlueprintSettings>();
    settings->clipped = blueprint.clipped;
    settings->locked = blueprint.locked;
    settings->mask = blueprint.mask;
    settings->ellipse = blueprint.ellipse || blueprint.type == MappingGeoObjectBlueprint::EllipseFromPoints;
    settings->usesFastRendering = blueprint.usesFastRendering;
    settings->name = blueprint.name;
    settings->customCenter = blueprint.customCenter;
    settings->centerX = blueprint.customCenterXAnimableParameter;
    settings->centerY = blueprint.customCenterYAnimableParameter;
    settings->tangentSymmetries = blueprint.tangentSymmetries;
    // From here on the callback is reached only through the settings; the parameter has been moved
    // from.
    settings->onCreated = std::move(onCreated);
    // A failed shape reports at once. Otherwise the report is left to applyBlueprintProperties, so
    // the caller hears of the shape after its settings are in place.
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
        // Each vertex is followed by its outgoing tangent and the next vertex's incoming one, and
        // the last entry is the incoming tangent of p0. With the centre at (0, 0), a = (2, 0) and
        // b = (0, 1), the first quarter is (2, 0), (2, 0.552), (1.105, 1), (0, 1).
        const std::vector<Coordinates> raw{p0, p0 + k * b, p1 + k * a, p1, p1 - k * a, p2 + k * b,
                                           p2, p2 - k * b, p3 - k * a, p3, p3 + k * a, p0 - k * b};
        std::unique_ptr<Curve> curve = Curve::fromRawBezierPoints(raw, centre);
        addCurveGeoObject(finished, curve.release(), requested, blueprint.requestedMpids);
        return;
    }
    case MappingGeoObjectBlueprint::CurveFromBezierPoints: {
        QString why;
        std::unique_ptr<Curve> curve = Curve::fromRawBezierPoints(pts, blueprint.customCenter, handleIds, &why);
        // Points that make no curve still have to answer, or the batch would wait for this record
        // for good.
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
    // A type without a case above ends as a failed shape.
    finished(MappingGeoObjectID());
}

// Takes ownership of the geometry: it is deleted here when there is no manager, and handed to the
// manager otherwise. The manager's answer leads to the continuation while the map lives and to
// abandoned once it has gone. The continuation must accept a null identifier.
void MappingShapeLoader::registerGeoObject(GeoObject* geometry, Continuation continuation, GeoObjectID requested,
                                           std::function<void()> abandoned)
{
    GLManager* manager = Mapping::glManager();
    if (!ov_verify(manager != nullptr, MAPPING_MSG("No GL manager to register a geometry with"))) {
        delete geometry;
        // The null identifier makes insertShape return null, which the callers turn into a null
        // shape for their own callback.
        continuation(GeoObjectID());
        return;
    }
    const std::weak_ptr<bool> alive = m_map.m_alive;
    // The identifier is the giving manager's: a later manager hands out the
    // same ones again.
    const QPointer<GLManager> giver(manager);
    manager->addGeoObject(
        [alive, continuation, abandoned, giver](GeoObjectID id) {
            // The map is tested inside the posted function and not before posting, since it can go
            // away in between.
            GuiThreadPoster::post([alive, continuation, abandoned, giver, id] {
                if (auto a = alive.lock(); a && *a) {
                    continuation(id);
                    return;
                }
                // The map went away meanwhile: nothing holds the geometry,
                // and the caller's chain still ends.
                if (giver && !id.isNull())
                    giver->removeGeoObject(id);
                abandoned();
            });
        },
        geometry, requested);
}

// Wraps a registered geometry in a shape and enters it in the map's table with its count,
// identifier and default name. Returns null, with nothing entered, when the identifier is null,
// the manager is gone or the geometry cannot be found.
MappingGeoObject* MappingShapeLoader::insertShape(GeoObjectID geo, MappingGeoObjectKind kind,
                                                  std::optional<MappingGeoObjectID> requested)
{
    GLManager* manager = Mapping::glManager();
    if (geo.isNull() || !manager)
        return nullptr;
    MappingGeoObject* shape = nullptr;
    {
        // The geometry's pointer is used only under this guard. The block ends before the map's
        // own mutex is taken, so the two locks are not held together here.
        ThreadAwareLocker guard;
        GeoObject* object = manager->geoObject(geo, guard);
        if (!ov_verify(object != nullptr, MAPPING_MSG("Registered geometry is missing")))
            return nullptr;
        shape = new MappingGeoObject(m_map.m_mappingID, object, geo, kind);
    }
    // The player calls this to have its warp points made or put away again.
    if (kind == MappingGeoObjectKind::Player)
        shape->setWarpPointsKeeper([this](MappingGeoObject& player) { keepWarpPoints(player); });
    MappingGeoObjectID id;
    {
        ThreadAwareLocker guard(m_map.m_mutex);
        // A requested identifier that is already in use is not an error: the shape gets a new one.
        // Callers must therefore go on with shape->id() and not with the identifier they asked
        // for.
        if (requested && !requested->isNull() && !m_map.m_mappingGeoObjects.contains(*requested)) {
            m_map.m_mappingGeoObjects.insert(*requested, shape);
            id = *requested;
        } else {
            id = m_map.m_mappingGeoObjects.add(shape);
        }
        m_map.countKind(kind, 1);
    }
    // The table chooses the identifier, so it can be set only now, and the renaming below looks
    // the shape up by it. A name from the record replaces the default one later.
    shape->setId(id);
    m_map.renameMappingGeoObject(id, m_map.makeUniqueName(m_map.defaultObjectName(kind), id));
    return shape;
}

void MappingShapeLoader::addCurveGeoObject(std::function<void(MappingGeoObjectID)> onCreated, GeoObject* curve,
                                           std::optional<MappingGeoObjectID> requested,
                                           std::optional<std::vector<HandleID>> requestedMpids)
{
    ov_assert(!requested || !requested->isNull(), MAPPING_MSG("Invalid requested mgoid"));
    GeoObjectID requestedGeo;
    if (requested) {
        // A curve built again under the identifier of a removed shape asks for the geometry
        // identifier that shape had. The entry is erased on use, so it serves one rebuild.
        const auto it = m_map.m_removedGeoObjectIDs.find(*requested);
        if (it != m_map.m_removedGeoObjectIDs.end()) {
            requestedGeo = it->second;
            m_map.m_removedGeoObjectIDs.erase(it);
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
            // The points must exist before onCreated runs, since the settings applied from there
            // lock them, move the centre and match the tangent modes by index.
            createCurvePoints(shape->id(), requestedMpids);
            onCreated(shape->id());
            m_map.updateSelectedPointsBox();
            emit m_map.mappingStateChanged();
        },
        requestedGeo, [onCreated] { onCreated(MappingGeoObjectID()); });
}

// Builds the patch of a player from its four corners, with a grid of 5 by 5 handles unless the
// record gives another. The patch takes its corners row by row, so the last two of the ring change
// places: (0,0), (1,0), (1,1), (0,1) is passed as (0,0), (1,0), (0,1), (1,1).
void MappingShapeLoader::addPlayer(std::function<void(MappingGeoObjectID)> onCreated, const std::vector<Coordinates>& c,
                                   std::optional<PlayerWarpBlueprint> warping,
                                   std::optional<MappingGeoObjectID> requested,
                                   std::optional<std::vector<HandleID>> requestedMpids)
{
    const unsigned columns = warping ? warping->nbHandlesX : 5;
    const unsigned rows = warping ? warping->nbHandlesY : 5;
    // Ring order top-left, top-right, bottom-right, bottom-left.
    auto* patch = new BilinearPatch(c[0], c[1], c[3], c[2], columns, rows, 64);
    // Unlike a curve, a player does not take back its former geometry identifier: the entry is
    // dropped and a null one is passed below.
    if (requested)
        m_map.m_removedGeoObjectIDs.erase(*requested);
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
            // Kept as one function because it runs either at once or from the crop area's
            // callback.
            auto finish = [this, onCreated, id] {
                onCreated(id);
                m_map.updateSelectedPointsBox();
                emit m_map.mappingStateChanged();
            };
            if (warping) {
                // With a warp record the shape is reported only once its crop area is set. That
                // answer can come later, so the map is tested again before it is touched.
                const std::weak_ptr<bool> alive = m_map.m_alive;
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

// Applies the stored settings to a shape whose points exist, then reports it: at once if no
// tangent mode has to be sent, otherwise after the manager has answered for the last one.
void MappingShapeLoader::applyBlueprintProperties(MappingGeoObjectID id, const std::shared_ptr<BlueprintSettings>& s)
{
    MappingGeoObject* shape = m_map.mappingGeoObject(id);
    if (!shape) {
        s->onCreated(MappingGeoObjectID());
        return;
    }
    if (s->clipped) {
        shape->setClipped(*s->clipped);
        m_map.updateSelectedPointsBox();
        emit m_map.selectionChanged();
    }
    // The lock goes to the shape first and then to its points, because the tangent locks worked
    // out further down depend on whether the shape is free.
    shape->setLocked(s->locked);
    for (MappingPoint* p : shape->points())
        p->locked = s->locked;
    // A locked shape locks its centre, but a free one releases it only while the centre is shown.
    // Otherwise this block leaves the centre's lock as it is.
    if (shape->hasCustomCenter()) {
        MappingPoint* centre = shape->customCenter();
        if (s->locked)
            centre->locked = true;
        else if (m_map.displayAllCenters() || shape->selected())
            centre->locked = false;
    }
    // Has to follow the loop over the points: in a free shape that loop has unlocked the tangents
    // as well, and this locks again those whose selection does not allow dragging.
    m_map.lockOrUnlockTangentsFromSelectedStates(std::vector<MappingPoint*>(shape->points()));
    m_map.updateSelectedPointsBox();
    emit m_map.selectionChanged();

    shape->setMask(s->mask, [] {});
    // The mark is kept for curves only; on a player it is dropped.
    shape->setEllipse(s->ellipse && shape->isCurve());
    if (s->usesFastRendering)
        shape->setAccurateRendering(!*s->usesFastRendering);
    // An empty name leaves the default one given by insertShape.
    if (!s->name.isEmpty())
        m_map.renameMappingGeoObject(id, m_map.makeUniqueName(s->name, id));
    if (s->customCenter && shape->isCurve() && shape->hasCustomCenter()) {
        MappingPoint* centre = shape->customCenter();
        if (m_map.m_mappingPoints.contains(centre->handleId)) {
            // The fixed place is set first and the animations follow, axis 0 for X and axis 1 for
            // Y, each only if the record has one.
            m_map.moveMappingPoint(centre, *s->customCenter, true, {}, [] {});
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
            // In the order V0, T0+, T1-, V1 the entries 0 and 3 belong to vertices and are passed
            // over. Inactive tangents keep the mode createCurvePoints gave them.
            for (std::size_t i = 0; i < points.size(); ++i) {
                MappingPoint* p = points[i];
                if (p->kind() == MappingPointKind::Tangent && p->isActive())
                    modes.emplace_back(p, (*s->tangentSymmetries)[i]);
            }
        }
    }
    GLManager* manager = Mapping::glManager();
    // A countdown of zero pieces would have nothing to end it, so the shape is reported directly.
    if (modes.empty() || !manager) {
        s->onCreated(id);
        return;
    }
    // The counter holds every piece before the first is posted, so a piece
    // that completes at once cannot finish the chain early.
    const auto pieceDone =
        PieceCountdown::piece(PieceCountdown::create([s, id] { s->onCreated(id); }, int(modes.size())));
    // If two tangents of one vertex carry different modes, the later one in the list decides for
    // the vertex and its tangents here.
    for (const auto& [tangent, mode] : modes) {
        tangent->setTangentSymmetryMode(mode);
        // The curve gives the mode to the anchor and both its tangents.
        if (MappingPoint* vertex = tangent->anchor()) {
            vertex->setTangentSymmetryMode(mode);
            for (MappingPoint* sibling : tangent->tangentsOfSameShape())
                sibling->setTangentSymmetryMode(mode);
        }
        // No geometry stands behind this tangent and no answer will come, so its piece is counted
        // off now; otherwise the shape would never be reported.
        if (tangent->handles().empty()) {
            pieceDone();
            continue;
        }
        const MappingHandle& h = tangent->handles().front();
        manager->setTangentMode(h.geoObjectId, h.geoHandleId, TangentSymmetryMode(mode),
                                [pieceDone] { GuiThreadPoster::deliver(pieceDone); });
    }
}

// Selects the shapes with their vertices and centres but not their tangents. Shapes removed since
// they were built are skipped. The box, the frame and the signals come once, after the last shape.
void MappingShapeLoader::selectNewShapes(const std::vector<MappingGeoObjectID>& ids)
{
    for (MappingGeoObjectID id : ids) {
        MappingGeoObject* shape = m_map.mappingGeoObject(id);
        if (!shape)
            continue;
        shape->setSelected(true);
        for (MappingPoint* p : std::vector<MappingPoint*>(shape->points()))
            if (p->kind() != MappingPointKind::Tangent)
                m_map.setMappingPointSelected(p, true, false, [](MappingPoint*) { return true; });
        if (shape->isCurve() && shape->hasCustomCenter())
            m_map.setMappingPointSelected(shape->customCenter(), true, false, [](MappingPoint*) { return true; });
        // The list must name a shape once, so one already in it is not added again.
        if (std::find(m_map.m_selectedMappingGeoObjects.begin(), m_map.m_selectedMappingGeoObjects.end(), shape)
            == m_map.m_selectedMappingGeoObjects.end())
            m_map.m_selectedMappingGeoObjects.push_back(shape);
    }
    m_map.updateSelectedPointsBox();
    m_map.updateSelectionFrame();
    emit m_map.mappingStateChanged();
    emit m_map.selectionChanged();
}

// ---- points of new shapes

MappingPoint* MappingShapeLoader::createMappingPoint(MappingGeoObject* shape, HandleID geoHandle, int position,
                                                     MappingPointKind kind, HandleID requested)
{
    // The point stays at the origin if the geometry or its handle cannot be found. The coordinates
    // are copied while the lock is held.
    Coordinates where(0.0f, 0.0f);
    {
        ThreadAwareLocker guard;
        GeoObject* object = shape->lockedGeoObject(guard);
        if (object && object->hasHandle(geoHandle))
            where = object->handleCoordinatesRef(geoHandle);
    }
    auto* point = new MappingPoint(&m_map, where, kind);
    HandleID id;
    // A requested identifier that is null or taken is replaced by a new one without notice.
    // Callers that care compare their request with the point's handleId.
    if (!requested.isNull() && !m_map.m_mappingPoints.contains(requested)) {
        m_map.m_mappingPoints.insert(requested, point);
        id = requested;
    } else {
        id = m_map.m_mappingPoints.add(point);
    }
    ov_assert(!id.isNull(), MAPPING_MSG("Null id"));
    point->handleId = id;
    // Ties two sets of identifiers together: geoHandleId names the handle within the geometry,
    // pointId the point within the map.
    MappingHandle handle;
    handle.geoObjectId = shape->geoObjectId();
    handle.geoHandleId = geoHandle;
    handle.mappingGeoObjectId = shape->id();
    handle.kind = kind;
    handle.pointId = id;
    point->addHandle(handle);
    // A negative position appends.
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
    // A reference, so the list has to outlive this object; callers pass a parameter or a named
    // local.
    const std::optional<std::vector<HandleID>>& list;
    std::size_t index = 0;
    bool warn = true;

    // Gives a null identifier, meaning that any will do, when there is no list or it is used up.
    // With two entries the third call returns null and, if warn is set, reports index 2.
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

// Makes one point for each raw Bézier point, then ties the tangents to their vertices, adds the
// centre, and last joins the points whose identifiers were taken. Requested identifiers are
// consumed in that same order, tangents included, with the centre's at the end.
void MappingShapeLoader::createCurvePoints(MappingGeoObjectID shapeId,
                                                      const std::optional<std::vector<HandleID>>& requestedMpids)
{
    MappingGeoObject* shape = m_map.verifiedShape(shapeId, "createCurvePoints");
    if (!shape)
        return;
    ov_assert(shape->isCurve(), MAPPING_MSG("This function is meant to work with curves only"));
    std::vector<Curve::CubicBezierPoint> raw;
    HandleID centreHandle;
    {
        // The raw points are copied out so that the lock can be released: createMappingPoint takes
        // it again for each point.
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
        ov_assert(raw[i].isTangent != vertex,
                  vertex ? MAPPING_MSG("Should not be a tangent") : MAPPING_MSG("Should be a tangent"));
        const HandleID requested = ids.next();
        MappingPoint* p = createMappingPoint(shape, raw[i].handleId, -1,
                                             vertex ? MappingPointKind::Vertex : MappingPointKind::Tangent, requested);
        // Only vertices and the centre are joined to the point that bears their identifier. A
        // tangent in that position just keeps its new one.
        if (vertex && !requested.isNull() && requested != p->handleId)
            joins.emplace_back(requested, p->handleId);
        created.push_back(p);
    }
    const std::size_t n = created.size();
    // The incoming tangent lies just before its vertex, wrapping round at the start. With six
    // points, vertex 0 has tangents 5 and 1, and vertex 3 has 2 and 4.
    for (std::size_t i = 0; i < n; i += 3) {
        MappingPoint* v = created[i];
        MappingPoint* in = created[(i + n - 1) % n];
        MappingPoint* out = created[i + 1];
        // A tangent lying almost on its vertex is made inactive; one at exactly the limit stays
        // active.
        for (MappingPoint* t : {in, out})
            if (mappingmeasures::distance(t->coordinates(), v->coordinates()) < mappingmeasures::activeTangentDistance)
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
        // The centre can be dragged from the start only if the map shows all centres.
        centre->locked = !m_map.displayAllCenters();
        if (!requested.isNull() && requested != centre->handleId)
            joins.emplace_back(requested, centre->handleId);
    }
    // Joining can make a point disappear, so it waits until the pointers gathered above are no
    // longer used.
    for (const auto& j : joins)
        m_map.connectMappingPoints(j.first, j.second);
}

// Makes the four corner points and then goes through the warp grid: handles in the grid shown
// become points, the others plain records. Corner identifiers come from requestedMpids, those of
// the grid from the warp record.
void MappingShapeLoader::createPlayerPoints(MappingGeoObjectID shapeId,
                                            const std::optional<PlayerWarpBlueprint>& warping,
                                            const std::optional<std::vector<HandleID>>& requestedMpids)
{
    MappingGeoObject* shape = m_map.verifiedShape(shapeId, "createPlayerPoints");
    if (!shape)
        return;
    std::array<HandleID, 4> corners{};
    std::vector<HandleID> grid;
    std::vector<bool> shown;
    bool foldFree = true;
    {
        ThreadAwareLocker guard;
        auto* patch = dynamic_cast<BilinearPatch*>(shape->lockedGeoObject(guard));
        if (!ov_verify(patch != nullptr, MAPPING_MSG("Object should be a player")))
            return;
        // The same swap as in addPlayer, undone, so that the requested identifiers meet the
        // corners in ring order.
        const auto& c = patch->cornerHandles();
        // Top-left, top-right, bottom-right, bottom-left.
        corners = {c[0], c[1], c[3], c[2]};
        grid.reserve(patch->controlPoints().size());
        shown.reserve(patch->controlPoints().size());
        for (const auto& cp : patch->controlPoints()) {
            grid.push_back(cp.id);
            shown.push_back(patch->isControlPointActive(cp.id));
        }
        foldFree = patch->foldFree();
    }
    RequestedIds ids{requestedMpids};
    // A short list is accepted quietly here, and for the grid below; the remaining points get new
    // identifiers.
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
    // Counts the saved coordinates used. Zero after the loop means that the record placed no
    // handle.
    std::size_t saved = 0;
    GLManager* manager = Mapping::glManager();
    const MappingPoint::PixelFrame frame = MappingPoint::PixelFrame::current();
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const HandleID handle = grid[k];
        const HandleID requested = gridRequested.next();
        std::optional<Coordinates> position;
        // Saved places are dealt out in control point order, shown or not. With 25 handles and 10
        // places, handles 0 to 9 are moved and 10 to 24 stay where the patch has them.
        if (warping && saved < warping->coordinates.size()) {
            position = warping->coordinates[saved++];
            if (manager)
                manager->setHandleCoordinates(shape->geoObjectId(), handle, *position, [] {});
        }
        if (shown[k]) {
            // The point reads its place from the geometry, so the saved place is pushed into it as
            // well and does not depend on when the manager's change takes effect. Warp points
            // start locked.
            MappingPoint* p = createMappingPoint(shape, handle, -1, MappingPointKind::WarpHandle, requested);
            if (position)
                p->pushCoordinatesToParameters(*position);
            p->locked = true;
            continue;
        }
        // Outside the grid shown: a plain record, its identifier held back.
        MappingGeoObject::WarpRecord record;
        record.handle = handle;
        // A free requested identifier is used, and reserved unless the batch has done so already.
        // Otherwise a new one is drawn and reserved, so that no other point takes it while the
        // handle is hidden.
        if (!requested.isNull() && !m_map.m_mappingPoints.contains(requested)) {
            record.mpid = requested;
            if (!m_map.m_mappingPoints.isReserved(requested))
                m_map.m_mappingPoints.reserve(requested);
        } else {
            record.mpid = m_map.m_mappingPoints.takeNextId();
            m_map.m_mappingPoints.reserve(record.mpid);
        }
        if (position) {
            record.coordinates = *position;
        } else {
            ThreadAwareLocker guard;
            GeoObject* object = shape->lockedGeoObject(guard);
            if (object && object->hasHandle(handle))
                record.coordinates = object->handleCoordinatesRef(handle);
        }
        // A new point's range: the whole rendered output.
        record.rangeRight[0] = float(frame.width);
        record.rangeRight[1] = float(frame.height);
        shape->addWarpRecord(record);
    }
    // Only a patch that got no saved place and is not free of folds has its warping reset; saved
    // places are left as recorded.
    if (saved == 0 && !foldFree && manager)
        manager->resetWarping(shape->geoObjectId());
    for (const auto& j : joins)
        m_map.connectMappingPoints(j.first, j.second);
}

// Keeps points and records in step with the grid shown. A record whose handle has come into view
// gets a real point, and a point whose handle has left it goes back to a record; the rest are not
// touched.
void MappingShapeLoader::keepWarpPoints(MappingGeoObject& shape)
{
    const std::vector<MappingGeoObject::WarpRecord>& records = shape.warpRecords();
    std::vector<bool> shown(records.size(), false);
    {
        ThreadAwareLocker guard;
        if (auto* patch = dynamic_cast<BilinearPatch*>(shape.lockedGeoObject(guard)))
            for (std::size_t k = 0; k < records.size(); ++k)
                shown[k] = patch->isControlPointActive(records[k].handle);
    }
    for (std::size_t k = 0; k < records.size(); ++k) {
        // Works on a copy, which is written back with setWarpRecord only if something changed.
        MappingGeoObject::WarpRecord record = records[k];
        if (!record.point && shown[k]) {
            auto* point = new MappingPoint(&m_map, record.coordinates, MappingPointKind::WarpHandle);
            HandleID id = record.mpid;
            // The identifier was held back for this handle, so being reserved is no obstacle. Only
            // a null one, or one borne by another point, leads to a new one.
            if (id.isNull() || m_map.m_mappingPoints.contains(id))
                id = m_map.m_mappingPoints.add(point);
            else
                m_map.m_mappingPoints.insert(id, point);
            // The lock and range kept in the record go back to the point, so hiding and showing a
            // handle does not lose them.
            point->handleId = id;
            point->locked = record.locked;
            point->setFixedRange(record.rangeLeft, record.rangeRight);
            MappingHandle handle;
            handle.geoObjectId = shape.geoObjectId();
            handle.geoHandleId = record.handle;
            handle.mappingGeoObjectId = shape.id();
            handle.kind = MappingPointKind::WarpHandle;
            handle.pointId = id;
            point->addHandle(handle);
            record.point = point;
            record.mpid = id;
            shape.setWarpRecord(k, record);
        } else if (record.point && !shown[k] && !record.point->isActive() && record.point->holdsOnlyItsPlace()) {
            // Reached only by an inactive point that holds nothing but its place, since a record
            // could not keep more. Other points stay although their handle is hidden.
            MappingPoint* point = record.point;
            record.point = nullptr;
            record.mpid = point->handleId;
            record.coordinates = point->coordinates();
            record.locked = point->locked;
            point->fixedRange(record.rangeLeft, record.rangeRight);
            // The record lets go of the point before the point is deleted, and the identifier is
            // reserved only afterwards, since until then the point itself holds it.
            shape.setWarpRecord(k, record);
            m_map.deletePoint(point);
            m_map.m_mappingPoints.reserve(record.mpid);
        }
    }
}

void MappingShapeLoader::weldCoincidentPoints()
{
    // The nearest joinable point of each point, as closestMappingPoint finds
    // it, but looked for only in the grid cells that can hold a point closer
    // than the weld distance: a loaded show has tens of thousands of points.
    std::vector<MappingPoint*> points;
    points.reserve(m_map.m_mappingPoints.size());
    for (MappingPoint* p : m_map.m_mappingPoints)
        points.push_back(p);
    // Gives no cell for places that are not finite or are very large, which could not be turned
    // into a whole number reliably. Such points neither look for a partner nor are found as one.
    const auto cellOf = [](Coordinates c, qint64& cx, qint64& cy) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || std::abs(c.x) > 1e9f || std::abs(c.y) > 1e9f)
            return false;
        // Cells twice the weld distance wide: rounding never hides a close pair.
        cx = qint64(std::floor(c.x / (2.0f * mappingmeasures::weldDistance)));
        cy = qint64(std::floor(c.y / (2.0f * mappingmeasures::weldDistance)));
        return true;
    };
    // Two cells may share a key. That only adds candidates, which the distance test below turns
    // down.
    const auto key = [](qint64 cx, qint64 cy) { return (quint64(cx) * 0x9E3779B97F4A7C15ull) ^ quint64(cy); };
    std::unordered_map<quint64, std::vector<std::size_t>> grid;
    for (std::size_t i = 0; i < points.size(); ++i) {
        MappingPoint* q = points[i];
        qint64 cx = 0, cy = 0;
        // Tangents and excluded points stay out of the grid and so cannot be chosen as nearest. An
        // excluded point still looks for a partner in the loop below.
        if (q->kind() == MappingPointKind::Tangent || m_map.isExcluded(*q, 0) || !cellOf(q->coordinates(), cx, cy))
            continue;
        grid[key(cx, cy)].push_back(i);
    }
    // The pairs are gathered first, by identifier, because joining can remove points that the list
    // and the grid still refer to.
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
        // Two close points can lie on either side of a cell border, so the neighbouring cells are
        // searched too. With a weld distance d, points at 1.9d and 2.1d fall in cells 0 and 1
        // though they are 0.2d apart.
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
        // Squares are enough for the comparison, so the root is taken once per point. A distance
        // equal to the weld distance does not join.
        if (nearest && std::sqrt(bestSquared) < mappingmeasures::weldDistance)
            pairs.emplace_back(p->handleId, nearest->handleId);
    }
    for (const auto& pair : pairs) {
        // Each point of a pair also names the other: the second join finds
        // its point gone.
        if (!m_map.m_mappingPoints.contains(pair.first) || !m_map.m_mappingPoints.contains(pair.second))
            continue;
        m_map.connectMappingPoints(pair.first, pair.second);
    }
}

} // namespace OV2
