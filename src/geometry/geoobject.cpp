/*
 * Carries a handle edit or a whole-shape transform through everything derived from it. An edit
 * writes through the handle's accessor into the subclass's data, lets a hook react, then settles
 * boxes and centroid before scene objects and backends hear of it. Transforms run the same way,
 * with the hook first and the mesh vertices next. Box upkeep is lazy: moves either grow the handle
 * box or mark it stale, and refreshBoxes() later publishes or rebuilds it. The free functions at
 * the end do the polygon and point arithmetic that the class builds on.
 */
#include "src/geometry/geoobject.h"

#include "src/core/base/ovcheck.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/boundingbox.h"
#include "src/geometry/handleview.h"
#include "src/geometry/meshlistener.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

// Below this many points a loop is done before a thread team would even
// have started; on a busy machine gathering a team can take milliseconds.
constexpr int parallelThreshold = 1 << 16;

bool isFinitePoint(const Coordinates& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

GeoObject::GeoObject(QObject* parent) : QObject(parent) {}

GeoObject::~GeoObject()
{
    // Taken in the documented order, geometry before handles, so destruction cannot deadlock
    // against an edit that nests the two locks.
    ThreadAwareLocker geometry(m_geometryMutex);
    ThreadAwareLocker handles(m_handleMutex);
    // Views are neither told nor deleted: their owners remove them first.
    for (auto& entry : m_viewsMap)
        entry.second.clear();
}

void GeoObject::setTessellation(std::vector<Coordinates> vertices, Triangles triangles)
{
    // Filled under the lock and walked after its release, so updateCentroid() runs without this
    // call holding the geometry lock.
    std::vector<SceneGLObject*> objects;
    {
        ThreadAwareLocker guard(m_geometryMutex);
        m_vertices = std::move(vertices);
        m_triangles = std::move(triangles);
        // triangles() prefers the shared list, so leaving it set would hide the list just stored.
        m_sharedTriangles.reset();
        Coordinates sum(0.0f, 0.0f);
        for (const Coordinates& v : m_vertices)
            sum += v;
        // The empty case is split off because dividing by a size of zero would put NaN into the
        // centroid.
        m_centroid = m_vertices.empty() ? Coordinates(0.0f, 0.0f) : sum / static_cast<float>(m_vertices.size());
        objects = m_sceneObjects;
    }
    for (SceneGLObject* object : objects)
        object->updateCentroid();
}

// --- virtual interface ------------------------------------------------------

bool GeoObject::contains(const Coordinates& point) const
{
    return polygonContains(outline(), point);
}

// The base cannot tell which vertices follow a handle, so it reports a range as long as the
// outline, whichever handle is asked about.
std::pair<std::int32_t, std::int32_t> GeoObject::vertexRange(HandleID) const
{
    return {0, static_cast<std::int32_t>(outline().size())};
}

void GeoObject::destroy()
{
    deleteLater();
}

void GeoObject::updateBackends(const HandleID&)
{
    if (MeshListener* listener = meshListener())
        listener->verticesChanged(*this, 0, 0);
}

void GeoObject::translateShape(const Coordinates&) {}
void GeoObject::rotateShape(const Coordinates&, float) {}
void GeoObject::scaleShape(const Coordinates&, float, float, float) {}
void GeoObject::onHandleMoved(const HandleID&, const Coordinates&) {}
void GeoObject::onHandleViewAdded(HandleID, HandleView*) {}
void GeoObject::retessellateAroundHandle(const HandleID&) {}
void GeoObject::registerHandles() {}

bool GeoObject::isHandleDriven(HandleID) const
{
    return false;
}

void GeoObject::onSceneObjectAttached(SceneGLObject* object)
{
    if (isWarpGrid() && !isDisplayable())
        object->setHidden(true);
}

std::vector<Coordinates> GeoObject::extraBoundingPoints() const
{
    return {};
}

// Counts the points before summing them; m_work is mutable so that this const method can do so.
Coordinates GeoObject::outlineCentroid() const
{
    const std::vector<Coordinates>& points = outline();
    m_work.outlinePointsVisited += points.size();
    return polygonCentroid(points);
}

// --- handles ------------------------------------------------------------------

void GeoObject::addHandle(HandleID handle, HandleAccessor accessor, int index)
{
    // Both tables and the order list change under this one lock, which keeps the three in step: a
    // registered handle has one entry in each.
    ThreadAwareLocker guard(m_handleMutex);
    auto known = m_coordsMap.find(handle);
    if (known != m_coordsMap.end()) {
        // The old accessor may point at data that is gone: rebuild.
        known->second = std::move(accessor);
        m_handleBoxStale = true;
    } else {
        // With three handles, index 1 inserts before the second one, while -1, 3 or anything
        // larger appends.
        if (index < 0 || index >= static_cast<int>(m_handleOrder.size()))
            m_handleOrder.push_back(handle);
        else
            m_handleOrder.insert(m_handleOrder.begin() + index, handle);
        const auto added = m_coordsMap.emplace(handle, std::move(accessor)).first;
        m_viewsMap.emplace(handle, std::vector<HandleView*>());
        // A new handle can only grow the box.
        if (!m_handleBox || m_coordsMap.size() == 1)
            m_handleBox = std::make_unique<BoundingBox>(BoundingBox::startBox());
        // A stale box is going to be rebuilt over every handle, the new one included, so growing
        // it here would be wasted.
        if (!m_handleBoxStale)
            m_handleBox->extend(static_cast<const Coordinates&>(added->second()));
    }
    // Inside a HandleBatch the depth is above zero and the refresh waits for the batch's
    // destructor, so registering n handles does not refresh the boxes n times.
    if (m_handleBatchDepth == 0)
        refreshBoxes();
}

void GeoObject::removeHandle(HandleID handle)
{
    ThreadAwareLocker guard(m_handleMutex);
    const auto known = m_coordsMap.find(handle);
    // Must run before the erasures, while the accessor can still give the old position. NaN as the
    // target makes every comparison in noteHandleMoved() false, so a handle lying on an edge marks
    // the box stale.
    if (known != m_coordsMap.end())
        noteHandleMoved(known->second(), Coordinates(NAN, NAN));
    bool everywhere = true;
    const auto inOrder = std::find(m_handleOrder.begin(), m_handleOrder.end(), handle);
    if (inOrder != m_handleOrder.end())
        m_handleOrder.erase(inOrder);
    else
        everywhere = false;
    // The erase stands left of && so that it runs even when an earlier container lacked the
    // handle; swapped, the short circuit would skip it and leave an entry behind.
    everywhere = m_viewsMap.erase(handle) != 0 && everywhere;
    everywhere = m_coordsMap.erase(handle) != 0 && everywhere;
    if (!everywhere)
        qWarning() << "Could not erase given ID in at least one container";
    // Without handles no edge of the old box means anything, so the next refresh has to start over
    // from the empty map.
    if (m_coordsMap.empty())
        m_handleBoxStale = true;
    if (m_handleBatchDepth == 0)
        refreshBoxes();
}

Coordinates& GeoObject::handleCoordinates(HandleID handle)
{
    const auto it = m_coordsMap.find(handle);
    if (it == m_coordsMap.end()) {
        ov_assert(false, OV_CHECK_MSG("src/geometry/geoobject", QStringLiteral("No such HandleID in coords map")));
        // Static so that the returned reference stays valid after the call; all failed lookups
        // share this one object.
        static Coordinates nowhere(0.0f, 0.0f);
        return nowhere;
    }
    return it->second();
}

// Goes through the unchecked lookup, so the handle must be registered. The box is marked stale
// instead of compared with the old position, which makes a run of writes cost one rebuild.
void GeoObject::writeHandleCoordinates(HandleID handle, const Coordinates& position)
{
    handleCoordinatesRef(handle) = position;
    m_handleBoxStale = true;
}

// The pointers lead into the subclass's own storage and hold only as long as that storage is
// neither moved nor resized.
std::vector<Coordinates*> GeoObject::handleCoordinatesList()
{
    ThreadAwareLocker guard(m_geometryMutex);
    std::vector<Coordinates*> list;
    list.reserve(m_handleOrder.size());
    for (HandleID handle : m_handleOrder)
        list.push_back(&m_coordsMap.find(handle)->second());
    return list;
}

void GeoObject::setHandleCoordinates(HandleID handle, const Coordinates& position)
{
    ThreadAwareLocker guard(m_geometryMutex);
    const auto it = m_coordsMap.find(handle);
    if (!ov_verify(it != m_coordsMap.end(),
                   OV_CHECK_MSG("src/geometry/geoobject", QStringLiteral("HandleID %1 does not exist in geoObject coordsMap")
                                                              .arg(handle.value()))))
        return;
    // Non-finite input is dropped, as everywhere in the geometry.
    if (!std::isfinite(position.x) || !std::isfinite(position.y))
        return;
    // A reference into the subclass's data: the old position has to be copied out before the
    // assignment below overwrites it.
    Coordinates& stored = it->second();
    const Coordinates from = stored;
    const Coordinates delta = position - from;
    stored = position;
    noteHandleMoved(from, position);
    // The hook may move further handles and report them, so it runs before refreshBoxes();
    // otherwise the published boxes would miss those moves.
    onHandleMoved(handle, delta);
    refreshBoxes();
    // Set before the scene objects are notified, so that one reading centroid() in response gets
    // the new value.
    m_centroid = outlineCentroid();
    notifySceneObjects();
    retessellateAroundHandle(handle);
    updateBackends(handle);
}

// --- whole-shape transforms ---------------------------------------------------

void GeoObject::transformBackends(TransformKind kind, const Coordinates& a, float angle, float sx, float sy)
{
    // A curve's backends move their own copies; other shapes re-upload.
    if (inherits("OV2::Curve")) {
        MeshListener* listener = meshListener();
        if (!listener)
            return;
        switch (kind) {
        case TransformKind::Translate: listener->translated(*this, a); break;
        case TransformKind::Rotate: listener->rotated(*this, a, angle); break;
        case TransformKind::Scale: listener->scaled(*this, a, sx, sy, angle); break;
        }
        return;
    }
    // No single handle stands for a whole-shape change, hence the default-constructed ID.
    updateBackends(HandleID());
}

void GeoObject::translate(const Coordinates& delta)
{
    ThreadAwareLocker guard(m_geometryMutex);
    // The hook moves the subclass's own data, the base then moves m_vertices; a hook that also
    // shifted m_vertices would move them twice.
    translateShape(delta);
    const int n = static_cast<int>(m_vertices.size());
    Coordinates* v = m_vertices.data();
    // The thread team only for a long mesh (see Curve::translateShape).
    if (n > parallelThreshold) {
#pragma omp parallel for schedule(static)
        for (int i = 0; i < n; ++i)
            v[i] += delta;
    } else {
        for (int i = 0; i < n; ++i)
            v[i] += delta;
    }
    // A shift moves every edge by the same delta, so the boxes follow without visiting the
    // handles. A stale mark stays set and is honoured at the next refresh.
    if (m_handleBox)
        m_handleBox->translate(delta);
    if (m_boundingBox)
        m_boundingBox->translate(delta);
    m_centroid += delta;
    notifySceneObjects();
    transformBackends(TransformKind::Translate, delta, 0.0f, 1.0f, 1.0f);
}

void GeoObject::rotate(const Coordinates& centre, float angle)
{
    ThreadAwareLocker guard(m_geometryMutex);
    rotateShape(centre, angle);
    const int n = static_cast<int>(m_vertices.size());
    Coordinates* v = m_vertices.data();
#pragma omp parallel for schedule(static) if (n > parallelThreshold)
    // Each pass touches only its own vertex, so the iterations can be shared among threads without
    // locking.
    for (int i = 0; i < n; ++i)
        v[i] = rotatePoint(v[i], centre, angle);
    // Turning the old box would not give a tight one, so it is rebuilt from the handles;
    // rotateShape() must have moved them by now.
    recomputeBoundingBox();
    // Rotation maps the centroid of a shape onto the centroid of the turned shape, so the outline
    // need not be summed again. The same holds for scaling.
    m_centroid = rotatePoint(m_centroid, centre, angle);
    notifySceneObjects();
    transformBackends(TransformKind::Rotate, centre, angle, 1.0f, 1.0f);
}

void GeoObject::scale(const Coordinates& centre, float sx, float sy, float angle)
{
    ThreadAwareLocker guard(m_geometryMutex);
    scaleShape(centre, sx, sy, angle);
    const int n = static_cast<int>(m_vertices.size());
    Coordinates* v = m_vertices.data();
#pragma omp parallel for schedule(static) if (n > parallelThreshold)
    for (int i = 0; i < n; ++i)
        v[i] = scalePoint(v[i], centre, sx, sy, angle);
    recomputeBoundingBox();
    m_centroid = scalePoint(m_centroid, centre, sx, sy, angle);
    notifySceneObjects();
    transformBackends(TransformKind::Scale, centre, angle, sx, sy);
}

// --- boxes and backends -------------------------------------------------------

void GeoObject::noteHandleMoved(const Coordinates& from, const Coordinates& to)
{
    // Once a rebuild is due, further moves need no comparison. The flag is also set when there is
    // no box yet, so that the next refresh makes one.
    if (m_handleBoxStale || !m_handleBox) {
        m_handleBoxStale = true;
        return;
    }
    BoundingBox& box = *m_handleBox;
    // A handle on an edge that moves inwards may have been the only one
    // there: only a rebuild finds the new edge. Anything else keeps every
    // edge exact by growing the box.
    if (isFinitePoint(from)) {
        // With min.x at 0, a handle going from x = 0 to 2 leaves the edge and forces a rebuild,
        // while one going from 0 to -1 just pushes the edge out. The negated comparisons also
        // count a NaN target as leaving.
        const bool leavesEdge = (from.x == box.min.x && !(to.x <= box.min.x))
            || (from.x == box.max.x && !(to.x >= box.max.x)) || (from.y == box.min.y && !(to.y <= box.min.y))
            || (from.y == box.max.y && !(to.y >= box.max.y));
        if (leavesEdge) {
            m_handleBoxStale = true;
            return;
        }
    }
    box.extend(to);
}

// Both paths end with the two boxes matching the handles: a stale box is rebuilt, an exact one is
// published as it stands.
void GeoObject::refreshBoxes()
{
    if (m_handleBoxStale || !m_handleBox) {
        recomputeBoundingBox();
        return;
    }
    m_handleBox->updateCorners();
    if (!m_boundingBox)
        m_boundingBox = std::make_unique<BoundingBox>();
    *m_boundingBox = *m_handleBox;
    // The full box was just reset to the handle box, so extra points that have since moved inwards
    // leave no trace in it.
    const std::vector<Coordinates> extra = extraBoundingPoints();
    if (!extra.empty())
        m_boundingBox->extend(extra);
}

void GeoObject::refreshHandleBox()
{
    // While stale, the box is left alone and the flag stays set, so the pending rebuild is not
    // lost.
    if (!m_handleBoxStale && m_handleBox)
        m_handleBox->updateCorners();
}

void GeoObject::recomputeBoundingBox()
{
    m_work.handlesVisited += m_coordsMap.size();
    // Cleared before the boxes are built: should an accessor throw, the old boxes stay in place
    // but the flag is already down, which is why HandleBatch raises it again.
    m_handleBoxStale = false;
    auto handles = std::make_unique<BoundingBox>(BoundingBox::fromHandles(m_coordsMap));
    auto all = std::make_unique<BoundingBox>(*handles);
    const std::vector<Coordinates> extra = extraBoundingPoints();
    if (!extra.empty())
        all->extend(extra);
    // Swapped in only after both are complete. The old boxes are freed here, so a pointer from
    // handleBox() or boundingBox() does not survive a rebuild.
    m_handleBox = std::move(handles);
    m_boundingBox = std::move(all);
}

void GeoObject::reinitializeBackends()
{
    if (MeshListener* listener = meshListener())
        listener->meshRebuilt(*this);
}

// --- views --------------------------------------------------------------------

void GeoObject::addHandleView(HandleID handle, HandleView* view)
{
    ThreadAwareLocker guard(m_handleMutex);
    const auto it = m_viewsMap.find(handle);
    if (!ov_verify(it != m_viewsMap.end(),
                   OV_CHECK_MSG("src/geometry/geoobject", QStringLiteral("HandleID %1 does not exist in geoObject viewsMap")
                                                              .arg(handle.value()))))
        return;
    std::vector<HandleView*>& views = it->second;
    // A second registration is a caller's slip: reported, never doubled.
    if (!ov_verify(std::find(views.begin(), views.end(), view) == views.end(),
                   OV_CHECK_MSG("src/geometry/geoobject",
                                QStringLiteral("HandleView already registered for HandleID %1").arg(handle.value()))))
        return;
    views.push_back(view);
    // Gives the new view the current position at once, so it need not wait for the next sync.
    view->takeCoordinates(handleCoordinates(handle));
    onHandleViewAdded(handle, view);
}

void GeoObject::removeHandleView(HandleID handle, HandleView* view)
{
    ThreadAwareLocker guard(m_handleMutex);
    const auto it = m_viewsMap.find(handle);
    // The end() check comes first because it->second may be read only when the handle was found.
    const bool registered = it != m_viewsMap.end() && std::find(it->second.begin(), it->second.end(), view) != it->second.end();
    if (!ov_verify(registered, OV_CHECK_MSG("src/geometry/geoobject",
                                            QStringLiteral("HandleView not registered for HandleID %1").arg(handle.value()))))
        return;
    std::vector<HandleView*>& views = it->second;
    views.erase(std::find(views.begin(), views.end(), view));
}

void GeoObject::syncHandleViews(HandleID handle)
{
    ThreadAwareLocker guard(m_handleMutex);
    const auto it = m_viewsMap.find(handle);
    if (it == m_viewsMap.end()) {
        qDebug() << "No such HandleID in views map";
        return;
    }
    if (it->second.empty())
        return;
    // Copied once, so all views of the handle receive the same value.
    const Coordinates position = handleCoordinates(handle);
    for (HandleView* view : it->second)
        view->takeCoordinates(position);
}

void GeoObject::syncAllHandleViews()
{
    ThreadAwareLocker guard(m_handleMutex);
    // syncHandleViews() takes the handle lock again, which relies on the mutex being re-entrant
    // for the holding thread.
    for (HandleID handle : m_handleOrder)
        syncHandleViews(handle);
}

// --- scene objects --------------------------------------------------------------

void GeoObject::attachSceneObject(SceneGLObject* object)
{
    {
        // The inner scope releases this lock before the hook runs. Attaching does not look for
        // duplicates, so an object attached twice is notified twice and needs two detaches.
        ThreadAwareLocker guard(m_geometryMutex);
        m_sceneObjects.push_back(object);
    }
    onSceneObjectAttached(object);
}

void GeoObject::detachSceneObject(SceneGLObject* object)
{
    ThreadAwareLocker guard(m_geometryMutex);
    const auto it = std::find(m_sceneObjects.begin(), m_sceneObjects.end(), object);
    if (!ov_verify(it != m_sceneObjects.end(), OV_CHECK_MSG("src/geometry/geoobject", QStringLiteral("Attached scobj not found"))))
        return;
    m_sceneObjects.erase(it);
}

std::vector<SceneGLObject*> GeoObject::sceneObjects()
{
    ThreadAwareLocker guard(m_geometryMutex);
    // Returns a copy, so the caller can walk it without the lock while others attach or detach;
    // the objects themselves are not kept alive by it.
    return m_sceneObjects;
}

// Takes no lock itself; the edits above call it with the geometry lock held, which keeps
// m_sceneObjects from changing during the walk.
void GeoObject::notifySceneObjects()
{
    for (SceneGLObject* object : m_sceneObjects)
        object->updateCentroid();
}

void GeoObject::setAccurateRendering(bool accurate)
{
    ThreadAwareLocker guard(m_geometryMutex);
    m_accurateRendering = accurate;
}

// --- polygon helpers --------------------------------------------------------------

float polygonSignedArea(const std::vector<Coordinates>& polygon)
{
    const int n = static_cast<int>(polygon.size());
    float sum = 0.0f;
#pragma omp parallel for schedule(static) reduction(+ : sum) if (n > parallelThreshold)
    // The unit square (0,0), (1,0), (1,1), (0,1) adds 0, 1, 1 and 0, so the result is 0.5 * 2 = 1;
    // walked the other way round it is -1. An empty polygon never reaches the modulo by n.
    for (int i = 0; i < n; ++i) {
        const Coordinates& a = polygon[i];
        const Coordinates& b = polygon[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return 0.5f * sum;
}

Coordinates polygonCentroid(const std::vector<Coordinates>& polygon)
{
    const int n = static_cast<int>(polygon.size());
    if (n == 0)
        return {0.0f, 0.0f};
    float area2 = 0.0f;
    float cx = 0.0f;
    float cy = 0.0f;
#pragma omp parallel for schedule(static) reduction(+ : area2, cx, cy) if (n > parallelThreshold)
    for (int i = 0; i < n; ++i) {
        const Coordinates& a = polygon[i];
        const Coordinates& b = polygon[(i + 1) % n];
        const float k = a.x * b.y - b.x * a.y;
        area2 += k;
        // For the same unit square area2 is 2 and cx is 2 + 1 = 3, so x becomes 3 / 6 = 0.5. A
        // clockwise outline flips the sign of both, and the division cancels it.
        cx += (a.x + b.x) * k;
        cy += (a.y + b.y) * k;
    }
    const float area = 0.5f * area2;
    const Coordinates c(0.16666667f / area * cx, 0.16666667f / area * cy);
    // The division above runs even for a zero area; the infinity or NaN it yields is caught here,
    // as is one caused by a non-finite point.
    if (std::isfinite(c.x) && std::isfinite(c.y) && area != 0.0f)
        return c;
    // A zero-area outline (collinear or repeated points) has no area
    // centroid; its points' mean still says where the shape is.
    Coordinates sum(0.0f, 0.0f);
    // Only finite points enter the mean, and the divisor counts just those, so one NaN point does
    // not spoil the fallback.
    int finite = 0;
    for (const Coordinates& p : polygon) {
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            sum += p;
            ++finite;
        }
    }
    return finite == 0 ? Coordinates(0.0f, 0.0f) : sum / static_cast<float>(finite);
}

bool isClockwiseConvexPolygon(const std::vector<Coordinates>& polygon)
{
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Coordinates& a = polygon[i];
        const Coordinates& b = polygon[(i + 1) % n];
        const Coordinates& e = polygon[(i + 2) % n];
        // The negated cross product of two successive edges. Going up from (0,0) to (0,1) and then
        // right to (1,1) gives 1 * 1 - 0 * 0 = 1, a clockwise turn.
        const float t = (b.y - a.y) * (e.x - b.x) - (e.y - b.y) * (b.x - a.x);
        // Written as a negation so that NaN is rejected; t <= 0 would let it through.
        if (!(t > 0.0f))
            return false;
    }
    return true;
}

bool polygonContains(const std::vector<Coordinates>& polygon, const Coordinates& point)
{
    const std::size_t n = polygon.size();
    bool inside = false;
    // j trails i by one and starts at the last point, which closes the outline. For an empty
    // polygon n - 1 wraps around, but the loop body never runs.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Coordinates& pi = polygon[i];
        const Coordinates& pj = polygon[j];
        // Counts edges crossed to the right of the point. For (0.5, 0.5) in the unit square only
        // the edge at x = 1 counts, so the result flips once to inside. The strict test on both
        // ends makes a ray through a shared corner of two rising edges count once, and the
        // inequality of the y values protects the division.
        if ((point.y < pi.y) != (point.y < pj.y) && pi.y != pj.y
            && point.x < (pj.x - pi.x) * (point.y - pi.y) / (pj.y - pi.y) + pi.x)
            inside = !inside;
    }
    return inside;
}

Coordinates rotatePoint(const Coordinates& point, const Coordinates& centre, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const Coordinates d = point - centre;
    // With angle pi/2 about the origin, s is 1 and c about 0, so (1, 0) lands on (0, -1):
    // clockwise with y up.
    return {centre.x + c * d.x + s * d.y, centre.y - s * d.x + c * d.y};
}

Coordinates scalePoint(const Coordinates& point, const Coordinates& centre, float sx, float sy, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const Coordinates d = point - centre;
    // Turns the offset back into the tilted frame, scales it there, and the return line turns it
    // forward again. With angle pi/2, sx = 2 and sy = 1, (0, 1) gives u = -2 and w = 0 and ends at
    // (0, 2): the first axis now runs vertically.
    const float u = sx * (c * d.x - s * d.y);
    const float w = sy * (s * d.x + c * d.y);
    return {centre.x + c * u + s * w, centre.y - s * u + c * w};
}

} // namespace OV2
