/*
 * Owns the points and shapes of one map and keeps the selection lists, name counts and kind counts
 * that go with them. Loading, selecting, moving, tangents, insertion, deletion and transforms are
 * handed to helper objects built with a reference to the map, while spatial queries use a
 * temporary helper for each call. Naming, lookup, shape flags, the removal of a shape and the
 * final teardown are done here. Questions for the editor go through one process-wide set of
 * optional hooks, each with a fallback when it is not installed.
 */
#include "src/geometry/maps/mapping.h"

#include "src/geometry/maps/guithreadposter.h"

#include "src/core/base/ovcheck.h"
#include "src/core/glmanager.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/mappingblueprint.h"
#include "src/geometry/maps/mappingcheck.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingpointdeletion.h"
#include "src/geometry/maps/mappingpointinsertion.h"
#include "src/geometry/maps/mappingpointmover.h"
#include "src/geometry/maps/mappingselector.h"
#include "src/geometry/maps/mappingshapeloader.h"
#include "src/geometry/maps/mappingspatialquery.h"
#include "src/geometry/maps/mappingtangenteditor.h"
#include "src/geometry/maps/mappingtransformer.h"
#include "src/core/base/uniquename.h"

#include <QMetaType>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace OV2 {

namespace {

#define MAPPING_UNIT "src/geometry/maps/mapping"
#define MAPPING_CHECK(text) OV_MAPPING_CHECK(MAPPING_UNIT, "Mapping", text)
// Takes a string literal only, since QStringLiteral does; a computed text goes through
// MAPPING_CHECK.
#define MAPPING_MSG(text) MAPPING_CHECK(QStringLiteral(text))

Mapping::EditorAccess& editor()
{
    // One set of hooks serves all maps. Being local to the function, it is constructed on first
    // use and so does not depend on the order in which static objects are initialised.
    static Mapping::EditorAccess e;
    return e;
}

} // namespace

void Mapping::setEditorAccess(EditorAccess access)
{
    // The poster is copied out before the next line moves access away; in the other order an
    // emptied function could be installed.
    GuiThreadPoster::setPoster(access.postToGuiThread);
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
    , m_loader(std::make_unique<MappingShapeLoader>(*this))
    , m_selector(std::make_unique<MappingSelector>(*this))
    , m_mover(std::make_unique<MappingPointMover>(*this))
    , m_tangents(std::make_unique<MappingTangentEditor>(*this))
    , m_insertion(std::make_unique<MappingPointInsertion>(*this))
    , m_deletion(std::make_unique<MappingPointDeletion>(*this))
    , m_transformer(std::make_unique<MappingTransformer>(*this))
{
    // The flag is shared by all maps, so the registration runs once per process. Queued calls and
    // connections need these callback types registered before they can carry them as arguments.
    static bool registered = false;
    if (!registered) {
        registered = true;
        qRegisterMetaType<std::function<void()>>("std::function<void()>");
        qRegisterMetaType<std::function<void(OV2::GeoObjectID)>>("std::function<void(OV2::GeoObjectID)>");
        qRegisterMetaType<std::function<void(OV2::HandleID, OV2::HandleID, OV2::HandleID)>>(
            "std::function<void(OV2::HandleID,OV2::HandleID,OV2::HandleID)>");
    }
    // Comes last, when the helpers built in the initialiser list exist, so the hook receives a map
    // that can already load, select and move.
    if (editor().mapCreated)
        editor().mapCreated(*this);
}

// Takes the map apart in a fixed order: the alive flag falls, the shapes are warned, the selection
// is dropped, then tangents, other points, shapes and finally the geometries go. Each step relies
// on the later objects still existing, so a new kind of owned object has to be given its place in
// this order.
Mapping::~Mapping()
{
    *m_alive = false;
    // The geometry identifiers are collected now because the shapes that hold them are deleted
    // before the geometries are removed.
    std::vector<GeoObjectID> geometries;
    for (MappingGeoObject* shape : m_mappingGeoObjects) {
        shape->onSoonDeleted();
        geometries.push_back(shape->geoObjectId());
    }
    // Both lists hold plain pointers to objects deleted below, so they are emptied first.
    m_selectedMappingPoints.clear();
    m_selectedMappingGeoObjects.clear();
    // Points stop being views of their handles while the geometries still
    // exist; a geometry removed first would keep dangling views. Tangents
    // go before the vertices they hang on.
    std::vector<MappingPoint*> tangents, others;
    for (MappingPoint* p : m_mappingPoints)
        (p->kind() == MappingPointKind::Tangent ? tangents : others).push_back(p);
    // The container is emptied before the points are deleted, so that a lookup made during a
    // point's destruction finds nothing instead of a point already gone.
    m_mappingPoints.clear();
    for (MappingPoint* p : tangents)
        delete p;
    for (MappingPoint* p : others)
        delete p;
    for (MappingGeoObject* shape : m_mappingGeoObjects)
        delete shape;
    m_mappingGeoObjects.clear();
    m_nameUse.clear();
    m_kindCount = {};
    if (GLManager* manager = glManager())
        for (GeoObjectID geo : geometries)
            if (!geo.isNull())
                manager->removeGeoObject(geo);
}

// ---- identity

void Mapping::setName(const QString& name)
{
    m_name = name;
    emit mappingNameChanged();
}

void Mapping::setMappingID(MappingID id)
{
    // A map takes its identifier once; the check expects it to be still null here.
    ov_assert(m_mappingID.isNull(), MAPPING_MSG("Should be set once and only"));
    m_mappingID = id;
}

MappingGeoObject* Mapping::mappingGeoObject(MappingGeoObjectID id) const
{
    // The container answers with a pointer to its stored pointer, null for an unknown identifier,
    // hence the second dereference. An unknown identifier is not reported here; verifiedShape does
    // that.
    MappingGeoObject* const* shape = m_mappingGeoObjects.find(id);
    return shape ? *shape : nullptr;
}

MappingPoint* Mapping::mappingPoint(HandleID id) const
{
    MappingPoint* const* point = m_mappingPoints.find(id);
    return point ? *point : nullptr;
}

// The caller's function, not this one, is the check's name.
MappingGeoObject* Mapping::verifiedShape(MappingGeoObjectID id, const char* function) const
{
    MappingGeoObject* shape = mappingGeoObject(id);
    // The check reports but does not replace the result: null still goes back, and the caller has
    // to test for it.
    ov_verify(shape != nullptr,
              OV_CHECK_MSG(MAPPING_UNIT, QStringLiteral("Mapping::%1: No such mapping geo object (id: %2)")
                                             .arg(QLatin1String(function))
                                             .arg(id.value())));
    return shape;
}

MappingPoint* Mapping::verifiedPoint(HandleID id, const char* function) const
{
    MappingPoint* point = mappingPoint(id);
    ov_verify(point != nullptr, OV_CHECK_MSG(MAPPING_UNIT, QStringLiteral("Mapping::%1: No such mapping point (id: %2)")
                                                               .arg(QLatin1String(function))
                                                               .arg(id.value())));
    return point;
}

int Mapping::shapeCount(MappingGeoObjectKind kind) const
{
    // A kind beyond the counters reads as 0, just as countKind ignores it, so neither function
    // indexes past the array.
    const auto k = std::size_t(kind);
    return k < m_kindCount.size() ? m_kindCount[k] : 0;
}

void Mapping::countKind(MappingGeoObjectKind kind, int change)
{
    const auto k = std::size_t(kind);
    if (k < m_kindCount.size())
        m_kindCount[k] += change;
}

HandleID Mapping::generateHandleID()
{
    return m_mappingPoints.takeNextId();
}

MappingBlueprint Mapping::createBlueprint(bool withIds) const
{
    MappingBlueprint blueprint;
    blueprint.name = m_name;
    // Without identifiers the record keeps its default id, and the same flag is passed on to each
    // shape's record.
    if (withIds)
        blueprint.id = m_mappingID;
    for (const MappingGeoObject* shape : m_mappingGeoObjects)
        blueprint.mappingGeoObjects.push_back(shape->createBlueprint(withIds, nullptr, false));
    return blueprint;
}

// ---- names

QString Mapping::makeUniqueName(const QString& candidate, MappingGeoObjectID excluded, const QString& pattern) const
{
    // The excluded shape is the one being renamed; a null or unknown identifier means that no
    // shape gets special treatment.
    const MappingGeoObject* self = excluded.isNull() ? nullptr : mappingGeoObject(excluded);
    auto taken = [&](const QString& name) {
        const int uses = m_nameUse.value(name, 0);
        // The shape being renamed accounts for one use of its present name. If it alone is called
        // Face 1, that name has 1 use and counts as free for it; if a second shape has the name
        // too, there are 2 uses and the name is taken.
        return uses > (self && self->name() == name ? 1 : 0);
    };
    if (!taken(candidate))
        return candidate;
    // Only the suffix pattern is a regular expression; the name is literal.
    const QStringList parts = pattern.split(QStringLiteral("%1"));
    QStringList escaped;
    for (const QString& part : parts)
        escaped << QRegularExpression::escape(part);
    // Each part around %1 is escaped and the number becomes a run of digits at the end of the
    // name. A pattern of "_%1" gives _\d+$, which cuts Face_3 back to the stem Face.
    const QRegularExpression suffix(escaped.join(QStringLiteral("\\d+")) + QStringLiteral("$"));
    QString stem = candidate;
    stem.remove(suffix);
    // The bare stem is tried before any number, so a candidate Face_3 that is taken becomes Face
    // when nothing uses that name.
    if (!taken(stem))
        return stem;
    // With the pattern "_%1" and Face, Face_1 and Face_2 in use, the third round returns Face_3.
    // The pattern must contain %1: without it, each round builds the same name and the loop cannot
    // move past a taken one.
    for (quint64 i = 1;; ++i) {
        const QString name = stem + pattern.arg(i);
        if (!taken(name))
            return name;
    }
}

QString Mapping::defaultObjectName(MappingGeoObjectKind kind) const
{
    const QString base = kind == MappingGeoObjectKind::Player ? QStringLiteral("Player") : QStringLiteral("Face");
    // The number is the count of shapes of this kind at the time of the call, so 4 players give
    // Player 4. After a removal the same number can come up again; makeUniqueName is what keeps
    // names apart.
    return base + QStringLiteral(" %1").arg(shapeCount(kind));
}

void Mapping::renameMappingGeoObject(MappingGeoObjectID id, const QString& name)
{
    MappingGeoObject* shape = verifiedShape(id, "renameMappingGeoObject");
    if (!shape)
        return;
    // The old name is copied before setName replaces it, because countName needs both. The name
    // given can differ from the one asked for when that one is taken.
    const QString before = shape->name();
    shape->setName(makeUniqueName(name, id));
    countName(before, shape->name());
}

// Moves one use from the old name to the new one, which keeps m_nameUse equal to what
// makeUniqueName needs without a walk over the shapes. With two shapes called Face 1, renaming one
// to Sky leaves Face 1 at 1 and sets Sky to 1. An empty name is not counted on either side, so a
// removal passes an empty second name.
void Mapping::countName(const QString& from, const QString& to)
{
    if (from == to)
        return;
    if (!from.isEmpty()) {
        const auto it = m_nameUse.find(from);
        // An entry that falls to 0 is erased, so the table holds only names in use.
        if (it != m_nameUse.end() && --it.value() <= 0)
            m_nameUse.erase(it);
    }
    if (!to.isEmpty())
        ++m_nameUse[to];
}

// ---- creation

void Mapping::addObjectsFromBlueprints(BatchCallback callback,
                                       const std::vector<std::unique_ptr<MappingGeoObjectBlueprint>>& blueprints)
{
    // The list only borrows the records; the vector passed in stays their owner.
    std::vector<const MappingGeoObjectBlueprint*> list;
    list.reserve(blueprints.size());
    for (const auto& b : blueprints)
        list.push_back(b.get());
    addObjectsFromBlueprints(std::move(callback), list);
}

void Mapping::addObjectsFromBlueprints(BatchCallback callback,
                                       const std::vector<const MappingGeoObjectBlueprint*>& blueprints)
{
    m_loader->addObjectsFromBlueprints(std::move(callback), blueprints);
}

void Mapping::addObjectFromBlueprint(std::function<void(MappingGeoObjectID)> onCreated,
                                     const MappingGeoObjectBlueprint& blueprint)
{
    m_loader->addObjectFromBlueprint(std::move(onCreated), blueprint);
}

MappingPoint* Mapping::createMappingPoint(MappingGeoObject* shape, HandleID geoHandle, int position,
                                          MappingPointKind kind, HandleID requested)
{
    return m_loader->createMappingPoint(shape, geoHandle, position, kind, requested);
}

void Mapping::createCurvePoints(MappingGeoObjectID shape, const std::optional<std::vector<HandleID>>& requestedMpids)
{
    m_loader->createCurvePoints(shape, requestedMpids);
}

void Mapping::createPlayerPoints(MappingGeoObjectID shape, const std::optional<PlayerWarpBlueprint>& warping,
                                 const std::optional<std::vector<HandleID>>& requestedMpids)
{
    m_loader->createPlayerPoints(shape, warping, requestedMpids);
}

void Mapping::weldCoincidentPoints()
{
    m_loader->weldCoincidentPoints();
}

// ---- visibility hooks

bool Mapping::isVisible(const MappingPoint& point) const
{
    // Without the hook every point counts as visible, so a map with no editor still answers its
    // queries. The hook for all centres falls back the other way, to not shown.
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
    // The exclusion is a set of bits and one match is enough. ExcludeVertices with ExcludeLocked
    // rejects every vertex, and also a locked point of any other kind.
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
    // This test and the visibility test below do not depend on the mask: an exclusion of 0 still
    // leaves out inactive and hidden points.
    if (!p.isActive())
        return true;
    if (!isVisible(p))
        return true;
    if ((exclusion & ExcludeCenters) && k == MappingPointKind::Center)
        return true;
    return false;
}

MappingPoint* Mapping::closestMappingPoint(Coordinates position, float& distance, const MappingPoint* joinableWith,
                                           quint8 exclusion) const
{
    return MappingSpatialQuery(*this).closestMappingPoint(position, distance, joinableWith, exclusion);
}

bool Mapping::mappingGeoObjectContains(Coordinates position, MappingGeoObjectID id) const
{
    return MappingSpatialQuery(*this).mappingGeoObjectContains(position, id);
}

Coordinates Mapping::closestOutlinePoint(Coordinates position, float& distance, const ShapeFilter& filter) const
{
    return MappingSpatialQuery(*this).closestOutlinePoint(position, distance, filter);
}

float Mapping::smallestCurveSize() const
{
    return MappingSpatialQuery(*this).smallestCurveSize();
}

std::vector<MappingGeoObjectID> Mapping::mappingGeoObjectsAt(Coordinates position, const ShapeFilter& filter) const
{
    return MappingSpatialQuery(*this).mappingGeoObjectsAt(position, filter);
}

MappingGeoObject* Mapping::findMappingGeoObjectByName(const QString& name) const
{
    // Both names go through nameLookupKey, so names that differ but share a key count as equal.
    // The first match in the container's order wins, and no match gives null.
    const QString wanted = nameLookupKey(name);
    for (MappingGeoObject* shape : m_mappingGeoObjects)
        if (nameLookupKey(shape->name()) == wanted)
            return shape;
    return nullptr;
}

std::vector<MappingGeoObjectID> Mapping::selectedMappingGeoObjectIDs() const
{
    std::vector<MappingGeoObjectID> ids;
    // Locked and hidden shapes are left out although they are in the selection, so the result can
    // be shorter than the selection, or empty.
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
    // Results are appended to what the caller already has. The sum counts all points of the shapes
    // while only vertices are added, so it is an upper bound: 2 existing entries and shapes of 4
    // and 12 points reserve room for 18.
    std::size_t total = out.size();
    for (const MappingGeoObject* shape : shapes)
        total += shape->points().size();
    out.reserve(total);
    // A vertex shared by two of these shapes is added once for each of them.
    for (const MappingGeoObject* shape : shapes)
        for (const MappingPoint* p : shape->points())
            if (p->kind() == MappingPointKind::Vertex)
                out.push_back(p->coordinates());
}

// True as soon as one pair of unlocked selected points has no shape in common. With a point on
// shape 1, one on shapes 1 and 2 and one on shape 2, the first and last form such a pair. Points
// that all lie on one shape give false, as do fewer than two unlocked points.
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
    // An unknown identifier, like a shape that is not a player, is reported and answered with the
    // unit rectangle, so the caller always gets a usable area.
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
    // Without the hook no shape is known to be in the current group, so the answer is false. The
    // test also guards the call below, since an empty function must not be called.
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
    // A single selected tangent also answers true, and its lock is not looked at.
    if (p->kind() == MappingPointKind::Tangent)
        return true;
    // One handle means the point belongs to a single shape: a vertex that joins two shapes has two
    // handles and gives false even when it has tangents.
    return !p->tangents().empty() && p->handles().size() == 1 && !p->locked;
}

bool Mapping::isMappingPointInSelectedShape(HandleID id) const
{
    const MappingPoint* p = verifiedPoint(id, "isMappingPointInSelectedShape");
    if (!p)
        return false;
    for (const MappingGeoObject* shape : m_selectedMappingGeoObjects)
        if (p->hasHandleForMappingGeoObject(shape->id()))
            return true;
    return false;
}

// ---- selection

void Mapping::removeFromSelection(MappingPoint* point)
{
    // Only the list changes. The point's own selected flag stays as it is and no signal is sent,
    // which suits a point about to be deleted; an ordinary deselection goes through
    // setMappingPointSelected.
    m_selectedMappingPoints.remove(point);
}

bool Mapping::setMappingPointSelected(MappingPoint* point, bool select, bool propagate, const PointFilter& filter)
{
    return m_selector->setMappingPointSelected(point, select, propagate, filter);
}

void Mapping::setMappingGeoObjectSelected(MappingGeoObjectID id, bool select, bool cascade, bool skipWarpPoints)
{
    m_selector->setMappingGeoObjectSelected(id, select, cascade, skipWarpPoints);
}

bool Mapping::setAllSelected(bool select, bool skipWarpPoints)
{
    return m_selector->setAllSelected(select, skipWarpPoints);
}

void Mapping::selectMappingPointsInRectangle(const BoundingBox& rectangle, const PointFilter& filter, bool warpPoints)
{
    m_selector->selectMappingPointsInRectangle(rectangle, filter, warpPoints);
}

void Mapping::updateSelectedPointsBox()
{
    m_selector->updateSelectedPointsBox();
}

void Mapping::updateSelectionFrame()
{
    m_selector->updateSelectionFrame();
}

void Mapping::lockOrUnlockTangentsFromMappingPointSelectedState(MappingPoint* point)
{
    m_selector->lockOrUnlockTangentsFromMappingPointSelectedState(point);
}

void Mapping::lockOrUnlockTangentsFromSelectedStates(const std::vector<MappingPoint*>& points)
{
    m_selector->lockOrUnlockTangentsFromSelectedStates(points);
}

void Mapping::unlockTangentIfShapeFree(MappingPoint* tangent)
{
    m_selector->unlockTangentIfShapeFree(tangent);
}

void Mapping::updateCentreLock(MappingPoint* point)
{
    m_selector->updateCentreLock(point);
}

void Mapping::unlockShapeTangents(MappingGeoObjectID id)
{
    m_selector->unlockShapeTangents(id);
}

void Mapping::onDisplayAllCentersChanged(bool display)
{
    for (MappingGeoObject* shape : m_mappingGeoObjects) {
        // A locked shape is passed over so that showing all centres does not unlock the centre of
        // a shape the user has locked.
        if (!shape->isCurve() || shape->locked() || !shape->hasCustomCenter())
            continue;
        MappingPoint* centre = shape->customCenter();
        // When centres are no longer shown, one that is not selected is locked; a selected one
        // stays free. When they are shown, each centre reached here is unlocked.
        centre->locked = !display && !centre->selected;
    }
}

// ---- shape flags

void Mapping::setMappingGeoObjectLocked(MappingGeoObjectID id, bool locked, bool skipWarpPoints)
{
    MappingGeoObject* shape = verifiedShape(id, "setMappingGeoObjectLocked");
    if (!shape)
        return;
    shape->setLocked(locked);
    for (MappingPoint* p : shape->points())
        p->locked = locked;
    if (!skipWarpPoints) {
        for (MappingPoint* p : shape->warpHandles())
            p->locked = locked;
        // Warp positions kept as plain records have no MappingPoint in the loop above, so their
        // own lock flag has to follow separately.
        shape->forEachPlainWarpRecord([locked](MappingGeoObject::WarpRecord& r) { r.locked = locked; });
    }
    // Locking a shape always locks its centre. Unlocking frees the centre only if all centres are
    // displayed or the shape is selected; otherwise it keeps its present state, in line with
    // onDisplayAllCentersChanged.
    if (shape->isCurve() && shape->hasCustomCenter()) {
        MappingPoint* centre = shape->customCenter();
        if (locked)
            centre->locked = true;
        else if (displayAllCenters() || shape->selected())
            centre->locked = false;
    }
    // Has to follow the loop over the points, which gave tangents the same lock as vertices; here
    // their lock is settled again from what is selected. The list is passed as a copy, so it does
    // not depend on the shape's own list during the call.
    lockOrUnlockTangentsFromSelectedStates(std::vector<MappingPoint*>(shape->points()));
    updateSelectedPointsBox();
    // Sent although the set of selected objects has not changed, so that listeners read the
    // shape's flags again.
    emit selectionChanged();
}

void Mapping::setMappingGeoObjectClipped(MappingGeoObjectID id, bool clipped)
{
    MappingGeoObject* shape = verifiedShape(id, "setMappingGeoObjectClipped");
    if (!shape)
        return;
    shape->setClipped(clipped);
    updateSelectedPointsBox();
    emit selectionChanged();
}

void Mapping::setMappingGeoObjectMask(MappingGeoObjectID id, bool mask, std::function<void()> completion)
{
    MappingGeoObject* shape = verifiedShape(id, "setMappingGeoObjectMask");
    if (!shape) {
        // The caller's chain still ends.
        if (completion)
            completion();
        return;
    }
    shape->setMask(mask, std::move(completion));
}

void Mapping::setAccurateRendering(MappingGeoObjectID id, bool accurate)
{
    if (MappingGeoObject* shape = verifiedShape(id, "setAccurateRendering"))
        shape->setAccurateRendering(accurate);
}

void Mapping::setWarpingResolution(MappingGeoObjectID id, int axis, int count)
{
    MappingGeoObject* shape = verifiedShape(id, "setWarpingResolution");
    if (!shape)
        return;
    shape->setWarpingResolutionAlongAxis(axis, count);
    emit mappingStateChanged();
}

void Mapping::resetWarping(MappingGeoObjectID id, std::function<void()> completion)
{
    MappingGeoObject* shape = verifiedShape(id, "resetWarping");
    if (!shape) {
        if (completion)
            completion();
        return;
    }
    // The reset may finish after the map is gone. The guarded pointer then reads null and the
    // signal is skipped, but the caller's completion still runs, since it does not depend on the
    // map.
    const QPointer<Mapping> self(this);
    shape->resetWarping([self, completion] {
        if (self)
            emit self->mappingStateChanged();
        if (completion)
            completion();
    });
}

void Mapping::setWarpingShown(MappingGeoObjectID id, bool shown)
{
    MappingGeoObject* shape = verifiedShape(id, "setWarpingShown");
    if (!shape)
        return;
    shape->setWarpingShown(shown);
    updateSelectedPointsBox();
    emit mappingStateChanged();
}

void Mapping::setPlayerCropArea(MappingGeoObjectID id, const QRectF& area, std::function<void()> completion)
{
    MappingGeoObject* shape = mappingGeoObject(id);
    // The order of the two checks matters: the shape is asked whether it is a player only once it
    // is known to exist.
    if (!ov_verify(shape != nullptr, MAPPING_MSG("No such mappingGeoObject"))
        || !ov_verify(shape->isPlayer(), MAPPING_MSG("Object should be a player"))) {
        // The caller's chain still ends.
        completion();
        return;
    }
    shape->setCropArea(area, std::move(completion));
}

// ---- point animation

#define MAPPING_POINT_OR_RETURN(op, ...)     \
    MappingPoint* p = verifiedPoint(point, op); \
    if (!p) {                                   \
        __VA_ARGS__;                            \
        return;                                 \
    }

// The macro declares p for the rest of the body and returns when the point is missing. Its extra
// argument runs just before that return, here so that the caller's chain still ends; the setters
// below have no callback and leave it out. In all of them axis 0 is X and any other value is taken
// as 1.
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
    return m_mover->moveMappingPoint(point, position, force, filter, std::move(completion));
}

void Mapping::connectMappingPoints(HandleID survivor, HandleID absorbed)
{
    m_mover->connectMappingPoints(survivor, absorbed);
}

MappingPoint* Mapping::splitMappingPoint(MappingPoint* point,
                                         const std::optional<std::vector<MappingGeoObjectID>>& movedShapes,
                                         HandleID newId)
{
    return m_mover->splitMappingPoint(point, movedShapes, newId);
}

void Mapping::setPositionAndFineMagnetListOfPointsIfNotLocked(
    const std::vector<MovedPointDesc>& moves, const std::optional<std::vector<MappingGeoObjectID>>& movedShapes,
    std::function<void()> completion, const MoveFilter& filter)
{
    m_mover->setPositionAndFineMagnetListOfPointsIfNotLocked(moves, movedShapes, std::move(completion), filter);
}

void Mapping::deletePoint(MappingPoint* point)
{
    // The point leaves the selection and the container while its identifier can still be read.
    // Handles, the lists of shapes and the link from a vertex to its tangents are not touched, so
    // the caller has to undo those first.
    removeFromSelection(point);
    m_mappingPoints.remove(point->handleId);
    delete point;
}

// ---- tangents

void Mapping::makeDefaultTangents(HandleID id)
{
    m_tangents->makeDefaultTangents(id);
}

void Mapping::removeTangents(HandleID id, std::vector<RemovedTangentRecord>& records)
{
    m_tangents->removeTangents(id, records);
}

void Mapping::setTangentPositions(const std::vector<RemovedTangentRecord>& records, std::function<void()> completion)
{
    m_tangents->setTangentPositions(records, std::move(completion));
}

bool Mapping::setTangentsSymmetry(HandleID id, int mode, bool activate, bool makeDefault,
                                  std::function<void()> completion)
{
    return m_tangents->setTangentsSymmetry(id, mode, activate, makeDefault, std::move(completion));
}

// ---- insertion, deletion and restoration

void Mapping::setInsertionWaitTimeout(std::chrono::milliseconds timeout)
{
    // Set on the class and not on this map's insertion helper, so it applies to the insertions of
    // all maps.
    MappingPointInsertion::setWaitTimeout(timeout);
}

bool Mapping::insertPoint(InsertedPoints& result, MappingGeoObjectID shape, HandleID previousVertex,
                          Coordinates position, const std::optional<HandleTriple>& requestedPointIds,
                          const std::optional<HandleTriple>& requestedGeoHandles)
{
    return m_insertion->insertPoint(result, shape, previousVertex, position, requestedPointIds, requestedGeoHandles);
}

void Mapping::collectPointsToDelete(std::vector<MappingHandle>& handles) const
{
    // For callers that need only the handles; the tangents found on the way are dropped.
    std::vector<RemovedTangentRecord> tangents;
    collectPointsToDelete(handles, tangents);
}

void Mapping::collectPointsToDelete(std::vector<MappingHandle>& handles,
                                    std::vector<RemovedTangentRecord>& tangents) const
{
    m_deletion->collectPointsToDelete(handles, tangents);
}

std::vector<MappingHandle> Mapping::deletePoints(const SharedDeletedPoints& records,
                                                 const std::vector<MappingHandle>& handles,
                                                 const std::vector<RemovedTangentRecord>& tangents)
{
    return m_deletion->deletePoints(records, handles, tangents);
}

void Mapping::restoreDeletedPoints(const SharedDeletedPoints& records,
                                   std::function<void(std::shared_ptr<std::vector<MappingPoint*>>)> completion)
{
    m_deletion->restoreDeletedPoints(records, std::move(completion));
}

// ---- transforms

void Mapping::transformMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids,
                                         const PointTransform& pointTransform,
                                         const GeometryTransform& geometryTransform, std::function<void()> completion)
{
    m_transformer->transformMappingGeoObjects(ids, pointTransform, geometryTransform, std::move(completion));
}

void Mapping::rotateMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids, Coordinates centre, float angle,
                                      std::function<void()> completion)
{
    m_transformer->rotateMappingGeoObjects(ids, centre, angle, std::move(completion));
}

void Mapping::scaleMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids, Coordinates centre, float sx,
                                     float sy, std::function<void()> completion)
{
    m_transformer->scaleMappingGeoObjects(ids, centre, sx, sy, std::move(completion));
}

void Mapping::scalePlayerToAspectRatio(MappingGeoObjectID id, float ratio, std::function<void()> completion)
{
    m_transformer->scalePlayerToAspectRatio(id, ratio, std::move(completion));
}

std::vector<std::pair<HandleID, HandleID>> Mapping::translateSelection(Coordinates delta, bool splitShared,
                                                                       const ShapeFilter& shapeFilter,
                                                                       const MoveFilter& pointValidator,
                                                                       std::function<void()> completion)
{
    return m_transformer->translateSelection(delta, splitShared, shapeFilter, pointValidator, std::move(completion));
}

// ---- removal

void Mapping::removeMappingGeoObject(MappingGeoObjectID id)
{
    // Detaches the shape's points, deletes those no other shape uses, then the shape, then its
    // geometry. As in the destructor, points and shape are gone before the geometry they show is
    // removed.
    MappingGeoObject* shape = verifiedShape(id, "removeMappingGeoObject");
    if (!shape)
        return;
    // Compared with the same sum after the removal. Nothing is added to the selection in between,
    // so a different sum means that the shape or some of its points were selected.
    const std::size_t selectedBefore = m_selectedMappingGeoObjects.size() + m_selectedMappingPoints.size();
    shape->onSoonDeleted();
    m_selectedMappingGeoObjects.remove(shape);
    // A separate list, because it is reordered below and also takes in the warp handles and the
    // custom centre, which the shape keeps apart from its points.
    std::vector<MappingPoint*> points(shape->points());
    points.insert(points.end(), shape->warpHandles().begin(), shape->warpHandles().end());
    // The identifiers the grid's plain records held back go with the shape.
    shape->forEachPlainWarpRecord([this](MappingGeoObject::WarpRecord& r) { m_mappingPoints.release(r.mpid); });
    if (shape->hasCustomCenter())
        points.push_back(shape->customCenter());
    {
        // Held only while points and containers change; it is released before the shape is
        // deleted, the geometry removed and the signals sent.
        ThreadAwareLocker guard(m_mutex);
        // Tangents first: they hang on their vertices.
        std::stable_partition(points.begin(), points.end(),
                              [](const MappingPoint* p) { return p->kind() == MappingPointKind::Tangent; });
        for (MappingPoint* p : points) {
            if (!m_mappingPoints.contains(p->handleId))
                continue;
            // Only the handle for this shape goes, so the links of a shared point to other shapes
            // stay.
            if (p->hasHandleForMappingGeoObject(id))
                p->removeHandle(p->handleForMappingGeoObject(id));
            if (p->kind() == MappingPointKind::Tangent) {
                // The vertex must forget the tangent before the tangent is deleted below, since
                // the vertex may live on in another shape.
                if (MappingPoint* v = p->anchor())
                    v->removeTangent(p);
            }
            // A vertex joined to shapes 4 and 7 still has its handle for 7 after shape 4 is
            // removed, and stays. A point that belonged to this shape alone has none left and is
            // deleted.
            if (p->handles().empty())
                deletePoint(p);
        }
        m_mappingGeoObjects.remove(id);
        // The empty second name only gives up the old one, which makeUniqueName can then hand out
        // again.
        countName(shape->name(), QString());
        countKind(shape->kind(), -1);
    }
    // Read before the shape is deleted, because the geometry is removed only afterwards.
    const GeoObjectID geo = shape->geoObjectId();
    delete shape;
    if (GLManager* manager = glManager(); manager && !geo.isNull())
        manager->removeGeoObject(geo);
    // The pair is kept so that the geometry's identifier can still be found from that of the shape
    // once the shape no longer exists.
    m_removedGeoObjectIDs.emplace(id, geo);
    // The shape or some of its points were selected: the frame around the
    // selection is drawn again, and what shows the selection (the
    // properties panel, the selection menu) lets them go.
    const bool deselected = m_selectedMappingGeoObjects.size() + m_selectedMappingPoints.size() != selectedBefore;
    updateSelectedPointsBox();
    if (deselected)
        updateSelectionFrame();
    // A removal always announces a state change, but selectionChanged follows only when something
    // selected went away. Both come after the lock is released and the lists are settled, so a
    // listener that queries the map sees the shape gone.
    emit mappingStateChanged();
    if (deselected)
        emit selectionChanged();
}

void Mapping::emitStateChangedFromPoint()
{
    emit mappingStateChanged();
}

} // namespace OV2
