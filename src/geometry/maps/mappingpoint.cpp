/*
 * Keeps a point's position in two forms, normalised coordinates and pixel-valued X and Y
 * parameters, and ties both to the handles that share the point. Changes come in from the geometry
 * through onSyncWithCoordinates, from a parameter through onParameterValue, and from editing
 * operations through the push and translate methods. Until the parameters are made, m_fixed stands
 * in for them, so the methods that write a value or a range have a branch for each case. A drag
 * step can leave its pixel writes pending; catchUpParameters must then run before a value or range
 * is read or written, and the accessors see to that.
 */
#include "src/geometry/maps/mappingpoint.h"

#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"

#include <algorithm>
#include <atomic>

namespace OV2 {

namespace {

// One set of callbacks shared by all points. A function-local static is built at its first use, so
// a caller that runs during static initialisation still finds it constructed.
MappingPoint::MapAccess& access()
{
    static MappingPoint::MapAccess a;
    return a;
}

MappingPoint::RenderedSizeConnector& sizeConnector()
{
    static MappingPoint::RenderedSizeConnector c;
    return c;
}

// Centre points start with an animation range of this many pixels either side.
constexpr float centerRangeHalfWidth = 100.0f;

// Counts resolution reads. Relaxed order is enough because the number guards no other data.
std::atomic<quint64> g_frameLookups{0};

float axisToGl(float value, int axis)
{
    return MappingPoint::PixelFrame::current().toGl(value, axis);
}

// The shared conversion takes a whole point, so the value fills both components and only the asked
// axis is read back. Unlike PixelFrame, this takes an explicit size, which a change from an old
// size to a new one needs.
float axisToPixel(float value, int axis, const QSize& size)
{
    const glm::vec2 p = glToPixel(glm::vec2(value, value), size.width(), size.height());
    return axis == 0 ? p.x : p.y;
}

float axisToGl(float value, int axis, const QSize& size)
{
    const glm::vec2 p = pixelToGl(glm::vec2(value, value), size.width(), size.height());
    return axis == 0 ? p.x : p.y;
}

} // namespace

MappingPoint::PixelFrame MappingPoint::PixelFrame::current()
{
    g_frameLookups.fetch_add(1, std::memory_order_relaxed);
    const QSize size = renderingResolution();
    return {size.width(), size.height()};
}

quint64 MappingPoint::PixelFrame::lookups()
{
    return g_frameLookups.load(std::memory_order_relaxed);
}

// The shorter side spans -1 to 1 and the longer side -r to r, where r is long over short; pixel Y
// runs downwards. At 1920x1080, x = 1 gives 1920 * (1 + 1.778) / 3.556 = 1500, and y = 0.5 gives
// 1080 * 0.25 = 270. A square output takes the second branch with r = 1.
float MappingPoint::PixelFrame::toPixel(float value, int axis) const
{
    // A size that is not positive is reported by the shared conversion.
    if (width <= 0 || height <= 0) {
        const glm::vec2 p = glToPixel(glm::vec2(value, value), width, height);
        return axis == 0 ? p.x : p.y;
    }
    const float fw = float(width), fh = float(height);
    if (height < width) {
        const float r = fw / fh;
        return axis == 0 ? fw * (value + r) / (2.f * r) : fh * (0.5f - 0.5f * value);
    }
    const float r = fh / fw;
    return axis == 0 ? fw * (value + 1.f) * 0.5f : fh * (r - value) / (2.f * r);
}

// Inverse of toPixel, with one scale of 2 / shorter side for both axes and a negative sign for Y.
// At 1920x1080, 1500 on X gives 540 * 2 / 1080 = 1, and 270 on Y gives -270 * -2 / 1080 = 0.5.
float MappingPoint::PixelFrame::toGl(float value, int axis) const
{
    if (width <= 0 || height <= 0) {
        const glm::vec2 p = pixelToGl(glm::vec2(value, value), width, height);
        return axis == 0 ? p.x : p.y;
    }
    const float fw = float(width), fh = float(height);
    const float m = std::min(fw, fh);
    return axis != 0 ? (value - fh / 2.f) * (-2.f / m) : (value - fw / 2.f) * 2.f / m;
}

void MappingPoint::setMapAccess(MapAccess a)
{
    access() = std::move(a);
}

const MappingPoint::MapAccess& MappingPoint::mapAccess()
{
    return access();
}

void MappingPoint::setRenderedSizeConnector(RenderedSizeConnector connector)
{
    sizeConnector() = std::move(connector);
}

// Returns an empty connection, which tests false, while no connector is installed. A point made
// before the connector is set therefore stays unconnected, as the constructor asks only once.
QMetaObject::Connection MappingPoint::connectRenderedSizeChanges(QObject* receiver,
                                                                 std::function<void(QSize, QSize)> slot)
{
    if (!sizeConnector())
        return {};
    return sizeConnector()(receiver, std::move(slot));
}

QSize MappingPoint::renderedTextureSize()
{
    return renderingResolution();
}

MappingPoint::MappingPoint(Mapping* mapping, Coordinates coordinates, MappingPointKind kind)
    : m_mapping(mapping)
    , m_coordinates(coordinates)
    , m_kind(kind)
{
    // One frame serves the whole constructor, so value and range refer to the same resolution. The
    // left ends keep their default of 0, giving a range of 0 to width and 0 to height.
    const PixelFrame frame = PixelFrame::current();
    const QSize size(frame.width, frame.height);
    const float px = frame.toPixel(coordinates.x, 0);
    const float py = frame.toPixel(coordinates.y, 1);
    m_fixed.value[0] = px;
    m_fixed.value[1] = py;
    m_fixed.right[0] = float(size.width());
    m_fixed.right[1] = float(size.height());

    if (kind == MappingPointKind::Center) {
        // The parameters must exist before their ends can be narrowed. At 1920x1080 a centre at
        // (0, 0) gets X = 960 with range 860 to 1060, and Y = 540 with range 440 to 640.
        makeParameters();
        m_xParameter->setMinValueIfReady(AnyValue(px - centerRangeHalfWidth));
        m_xParameter->setMaxValueIfReady(AnyValue(px + centerRangeHalfWidth));
        m_yParameter->setMinValueIfReady(AnyValue(py - centerRangeHalfWidth));
        m_yParameter->setMaxValueIfReady(AnyValue(py + centerRangeHalfWidth));
        m_yParameter->setPhase(0.25f);
        connectRenderedSizeChanges(this, [this](QSize o, QSize n) { onRenderedTextureSizeChanged(o, n); });
    }
}

MappingPoint::~MappingPoint()
{
    // Views are unregistered while the point is still whole, so no registered handle is left with
    // a view that is being destroyed.
    for (MappingHandle& h : m_handles)
        if (h.registered)
            h.unregisterView(this);

    // A point that is not an attached tangent clears the back pointers of the tangents it lists.
    // The test on m_anchor spares a tangent that has since been attached to another vertex.
    if (m_kind != MappingPointKind::Tangent || !m_anchor) {
        for (MappingPoint* t : m_tangents)
            if (t->m_anchor == this)
                t->m_anchor = nullptr;
    } else if (!m_anchor->m_tangents.empty()) {
        // An attached tangent takes itself off its vertex's list, which holds raw pointers and
        // would otherwise keep a dangling one.
        auto& list = m_anchor->m_tangents;
        const auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end())
            list.erase(it);
    }

    // The QML face was given raw pointers to both parameters, so it has to go before them.
    m_qmlBackend.reset();
    m_yParameter.reset();
    m_xParameter.reset();
}

// Makes both parameters together, which is why other methods test only m_xParameter to know
// whether the pair exists. They start from m_fixed, which is not updated after that. Their
// callbacks hold a raw pointer to this point, which owns them.
void MappingPoint::makeParameters() const
{
    if (m_xParameter)
        return;
    auto* self = const_cast<MappingPoint*>(this);
    m_xParameter = std::make_unique<AnimableParameterClientWrapper>(
        "X", 0, [self](const AnyValue& v) { self->onParameterValue(0, v); },
        [self](RessourceID r) { self->bindRessourceToHandles(0, r); }, AnyValue(m_fixed.value[0]),
        AnyValue(m_fixed.left[0]), AnyValue(m_fixed.right[0]));
    m_yParameter = std::make_unique<AnimableParameterClientWrapper>(
        "Y", 0, [self](const AnyValue& v) { self->onParameterValue(1, v); },
        [self](RessourceID r) { self->bindRessourceToHandles(1, r); }, AnyValue(m_fixed.value[1]),
        AnyValue(m_fixed.left[1]), AnyValue(m_fixed.right[1]));
}

MappingID MappingPoint::mappingId() const
{
    return access().mappingId ? access().mappingId(m_mapping) : MappingID();
}

void MappingPoint::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    // A tangent tells its vertex by a call: a map of 1,000 polygons holds
    // 8,000 tangents, and a connection costs each its connection lists.
    if (m_anchor)
        emit m_anchor->tangentsActiveChanged();
}

void MappingPoint::setTangentSymmetryMode(int mode)
{
    if (mode == m_tangentSymmetryMode)
        return;
    m_tangentSymmetryMode = mode;
    emit tangentSymmetryModeChanged();
}

// ---- Handles

void MappingPoint::addHandle(const MappingHandle& handle)
{
    // The view is registered on the list's own copy, not on the caller's handle; removeHandle and
    // the destructor unregister that same copy.
    m_handles.push_back(handle);
    m_handles.back().registerView(this);

    // Must be set before qmlBackend is called, which makes nothing without it. It stays set after
    // the last handle is removed.
    m_hadHandle = true;
    if (m_kind == MappingPointKind::Center)
        qmlBackend();

    // The new handle's curve must follow an animation that already runs.
    if (!m_xParameter)
        return;
    if (m_xParameter->isAnimated())
        bindRessourceToHandles(0, m_xParameter->animatingRessource());
    if (m_yParameter->isAnimated())
        bindRessourceToHandles(1, m_yParameter->animatingRessource());
}

MappingPointQmlBackend* MappingPoint::qmlBackend() const
{
    // The parameters come first because the face receives their addresses. Later calls return the
    // same face.
    if (!m_qmlBackend && m_hadHandle) {
        auto* self = const_cast<MappingPoint*>(this);
        makeParameters();
        m_qmlBackend = std::make_unique<MappingPointQmlBackend>(self, m_xParameter.get(), m_yParameter.get());
    }
    return m_qmlBackend.get();
}

// Matches on the geometric handle and the shape together, and returns false when no entry has
// both. The argument may refer to the very entry that is erased, so it must not be read after the
// erase.
bool MappingPoint::removeHandle(const MappingHandle& handle)
{
    const auto it = std::find_if(m_handles.begin(), m_handles.end(), [&](const MappingHandle& h) {
        return h.geoHandleId == handle.geoHandleId && h.mappingGeoObjectId == handle.mappingGeoObjectId;
    });
    if (it == m_handles.end())
        return false;
    // A point without parameters cannot be animated, so there is no binding to undo. The unbinding
    // needs the entry's geoObjectId and therefore runs before the erase.
    GLManager* manager = m_xParameter ? mappingGLManager() : nullptr;
    if (manager) {
        if (m_xParameter->isAnimated())
            manager->unbindCurveCenterFromRessource(it->geoObjectId, 0);
        if (m_yParameter->isAnimated())
            manager->unbindCurveCenterFromRessource(it->geoObjectId, 1);
    }
    if (it->registered)
        it->unregisterView(this);
    m_handles.erase(it);
    return true;
}

bool MappingPoint::hasHandleForMappingGeoObject(MappingGeoObjectID shape) const
{
    return std::any_of(m_handles.begin(), m_handles.end(),
                       [&](const MappingHandle& h) { return h.mappingGeoObjectId == shape; });
}

// Call this only when hasHandleForMappingGeoObject is true for the shape. The reference points
// into a std::list, so it stays valid when other handles are added or removed.
MappingHandle& MappingPoint::handleForMappingGeoObject(MappingGeoObjectID shape)
{
    for (MappingHandle& h : m_handles)
        if (h.mappingGeoObjectId == shape)
            return h;
    ov_assert(false, OV_CHECK_MSG("src/geometry/maps/mappingpoint",
                                  QStringLiteral("Has no handle that belongs to MappingGeoObject")));
    // Not reached: the check above ends the program.
    static MappingHandle none;
    none = MappingHandle();
    return none;
}

// Follows the order of m_handles, as geoObjectIDs does, so equal indices in the two results belong
// to the same handle as long as the list is unchanged.
std::vector<MappingGeoObjectID> MappingPoint::mappingGeoObjectIDs() const
{
    std::vector<MappingGeoObjectID> ids;
    ids.reserve(m_handles.size());
    for (const MappingHandle& h : m_handles)
        ids.push_back(h.mappingGeoObjectId);
    return ids;
}

std::vector<GeoObjectID> MappingPoint::geoObjectIDs() const
{
    std::vector<GeoObjectID> ids;
    ids.reserve(m_handles.size());
    for (const MappingHandle& h : m_handles)
        ids.push_back(h.geoObjectId);
    return ids;
}

// ---- Tangents

void MappingPoint::addTangent(MappingPoint* tangent)
{
    // Both ends of the link are set together. The list does not own the tangent and is not
    // searched for duplicates, so the tangent must not be listed already: removeTangent takes out
    // a single entry.
    m_tangents.push_back(tangent);
    tangent->m_anchor = this;
}

bool MappingPoint::removeTangent(MappingPoint* tangent)
{
    const auto it = std::find(m_tangents.begin(), m_tangents.end(), tangent);
    if (it == m_tangents.end())
        return false;
    m_tangents.erase(it);
    // A tangent kept after leaving its vertex must not point at it any more:
    // the vertex only clears the anchors of the tangents it still lists.
    if (tangent->m_anchor == this)
        tangent->m_anchor = nullptr;
    return true;
}

MappingPoint* MappingPoint::anchorPoint() const
{
    ov_assert(m_anchor != nullptr, OV_CHECK_MSG("src/geometry/maps/mappingpoint.h", QStringLiteral("Should not be nullptr")));
    return m_anchor;
}

// A vertex returns all its tangents, whatever their shape. A tangent takes the shape of its first
// handle and returns its vertex's tangents in that shape, itself included; without a vertex or a
// handle the result is empty.
std::list<MappingPoint*> MappingPoint::tangentsOfSameShape() const
{
    if (m_kind != MappingPointKind::Tangent)
        return m_tangents;
    std::list<MappingPoint*> result;
    if (!m_anchor || m_handles.empty())
        return result;
    const MappingGeoObjectID shape = m_handles.front().mappingGeoObjectId;
    for (MappingPoint* t : m_anchor->m_tangents)
        if (t->hasHandleForMappingGeoObject(shape))
            result.push_back(t);
    return result;
}

// A tangent answers for its vertex, so the result is the same whichever of them is asked. With no
// tangents at all this is true, while isAnyTangentActive is false.
bool MappingPoint::areAllTangentsActive() const
{
    const MappingPoint* p = this;
    while (p->m_kind == MappingPointKind::Tangent && p->m_anchor)
        p = p->m_anchor;
    return std::all_of(p->m_tangents.begin(), p->m_tangents.end(), [](const MappingPoint* t) { return t->m_active; });
}

bool MappingPoint::isAnyTangentActive() const
{
    const MappingPoint* p = this;
    while (p->m_kind == MappingPointKind::Tangent && p->m_anchor)
        p = p->m_anchor;
    return std::any_of(p->m_tangents.begin(), p->m_tangents.end(), [](const MappingPoint* t) { return t->m_active; });
}

bool MappingPoint::canMergeWith(const MappingPoint& other) const
{
    // A locked point is never welded, whatever its kind.
    if (locked || other.locked)
        return false;
    const bool vertices = m_kind == MappingPointKind::Vertex && other.m_kind == MappingPointKind::Vertex;
    const bool centres = m_kind == MappingPointKind::Center && other.m_kind == MappingPointKind::Center;
    if (!vertices && !centres)
        return false;
    // One shared shape is enough to refuse: a vertex of shapes 3 and 5 cannot be welded onto one
    // of shapes 5 and 7. For the same reason a point with a handle never merges with itself.
    for (const MappingHandle& h : m_handles)
        if (other.hasHandleForMappingGeoObject(h.mappingGeoObjectId))
            return false;
    return true;
}

// ---- Coordinates

void MappingPoint::onSyncWithCoordinates(Coordinates coord)
{
    // Exact comparison, so a report that repeats the present place emits no coordinatesChanged.
    // The parameters are not written here.
    if (coord.x != m_coordinates.x || coord.y != m_coordinates.y) {
        m_coordinates = coord;
        emit coordinatesChanged(m_coordinates);
    }
    // A locked centre still follows the reported place, but the map is not told that its state
    // changed.
    if (m_kind == MappingPointKind::Center && locked)
        return;
    // Runs even when the coordinates were equal: an active point passes each report on to the map.
    if (m_active && access().emitMappingStateChanged)
        access().emitMappingStateChanged(m_mapping);
}

// Value callback of both parameters. It changes one axis and keeps the other: at 1920x1080 a value
// of 1500 on axis 0 sets x to 1 and leaves y alone. Outside a push it emits at once; during a push
// writePosition emits after both axes.
void MappingPoint::onParameterValue(int axis, const AnyValue& value)
{
    const float pixels = anyCast<float>(value);
    // A position pushed from the geometry keeps its exact value: the round
    // trip through pixels would leave the point an ulp away from its handles.
    const float converted = m_pushing ? (axis == 0 ? m_pushTarget.x : m_pushTarget.y) : axisToGl(pixels, axis);
    Coordinates c = m_coordinates;
    if (axis == 0)
        c.x = converted;
    else
        c.y = converted;
    if (c.x != m_coordinates.x || c.y != m_coordinates.y) {
        m_coordinates = c;
        if (!m_pushing)
            emit coordinatesChanged(m_coordinates);
    }
}

void MappingPoint::pushCoordinatesToParameters(Coordinates coordinates)
{
    pushCoordinatesToParameters(coordinates, PixelFrame::current());
}

void MappingPoint::pushCoordinatesToParameters(Coordinates coordinates, const PixelFrame& frame)
{
    // Pending writes go first. Left for later, the range shift would be followed by a rewrite of
    // this new position in the older pixel frame.
    catchUpParameters();
    writePosition(coordinates, frame);
}

void MappingPoint::writePosition(Coordinates coordinates, const PixelFrame& frame)
{
    // Clears the flag even if a conversion or a setValue throws. A flag left set would make later
    // parameter values resolve to the old push target.
    struct Pushing
    {
        MappingPoint* p;
        ~Pushing() { p->m_pushing = false; }
    } pushing{this};
    const Coordinates before = m_coordinates;
    if (!m_xParameter) {
        // What the parameters' value push would do: the exact position.
        m_fixed.value[0] = frame.toPixel(coordinates.x, 0);
        m_fixed.value[1] = frame.toPixel(coordinates.y, 1);
        m_pushing = false;
        m_coordinates = coordinates;
        if (m_coordinates != before)
            emit coordinatesChanged(m_coordinates);
        return;
    }
    m_pushing = true;
    // Must be set before the first setValue, since onParameterValue reads it in place of the pixel
    // value. That callback is also what moves m_coordinates on this path.
    m_pushTarget = coordinates;
    m_xParameter->setValue(AnyValue(frame.toPixel(coordinates.x, 0)));
    m_yParameter->setValue(AnyValue(frame.toPixel(coordinates.y, 1)));
    // Cleared here and not left to the guard, which runs only after the signal: a slot that
    // changes a parameter must have its pixels converted, not replaced by the push target.
    m_pushing = false;
    // One announcement with both axes: never a place half-way there.
    if (m_coordinates != before)
        emit coordinatesChanged(m_coordinates);
}

void MappingPoint::translateParameters(Coordinates delta)
{
    pushCoordinatesToParameters(m_coordinates + delta);
}

void MappingPoint::translateAnimationRange(Coordinates delta)
{
    translateAnimationRange(delta, PixelFrame::current());
}

void MappingPoint::translateAnimationRange(Coordinates delta, const PixelFrame& frame)
{
    catchUpParameters();
    writeRangeShift(delta, frame);
}

// The shift is normalised while the ends are pixels, so each end is converted, moved and converted
// back. At 1920x1080 a delta of 0.1 is 54 pixels: an X range of 860 to 1060 becomes 914 to 1114,
// and a Y range of 440 to 640 becomes 386 to 586, as pixel Y runs downwards.
void MappingPoint::writeRangeShift(Coordinates delta, const PixelFrame& frame)
{
    // Both ends of an axis in one write: a drag moves every range of the
    // selection on each mouse move.
    for (int axis = 0; axis < 2; ++axis) {
        AnimableParameterClientWrapper* p = axis == 0 ? m_xParameter.get() : m_yParameter.get();
        const float d = axis == 0 ? delta.x : delta.y;
        if (!p) {
            m_fixed.left[axis] = frame.toPixel(frame.toGl(m_fixed.left[axis], axis) + d, axis);
            m_fixed.right[axis] = frame.toPixel(frame.toGl(m_fixed.right[axis], axis) + d, axis);
            continue;
        }
        const float left = frame.toPixel(frame.toGl(p->leftValue<float>(), axis) + d, axis);
        const float right = frame.toPixel(frame.toGl(p->rightValue<float>(), axis) + d, axis);
        p->setRange(AnyValue(left), AnyValue(right));
    }
}

void MappingPoint::translateWithRange(Coordinates to, Coordinates delta, const PixelFrame& frame)
{
    // Whether both parameters are fixed, known from an earlier step while no
    // accessor handed them out since (every change of animation starts from
    // an accessor): a drag then reads nothing of them.
    // Centres write at once and keep none of this state: the render side
    // reads their parameters from its own thread, the panels and the
    // controller actions without an accessor of the point.
    if (m_kind == MappingPointKind::Center) {
        writeCentreStep(to, delta, frame);
        return;
    }
    // A source change in progress counts as not fixed, because the parameter may be animated once
    // it ends. Points without parameters are fixed by definition.
    if (!m_knownFixed)
        m_knownFixed = !m_xParameter || (!m_xParameter->isAnimated() && !m_yParameter->isAnimated()
            && !m_xParameter->isChangingSource() && !m_yParameter->isChangingSource());
    if (!m_knownFixed) {
        translateAnimationRange(delta, frame);
        pushCoordinatesToParameters(to, frame);
        return;
    }
    // The shift left behind is in the pixel space it was asked in.
    if (m_parametersBehind && (m_frameBehind.width != frame.width || m_frameBehind.height != frame.height))
        writeParametersBehind();
    // Also entered right after the flush above, which cleared the flag, so the new frame starts
    // with a shift of zero.
    if (!m_parametersBehind) {
        m_parametersBehind = true;
        m_rangeShiftBehind = Coordinates(0.0f, 0.0f);
        m_frameBehind = frame;
    }
    // Shifts add up while only the latest position counts: three steps of 0.1 end in one range
    // write of 0.3 and one position write.
    m_rangeShiftBehind += delta;
    m_coordinates = to;
}

// A centre never qualifies, as its constructor makes the parameters. A point with no handle or
// with several fails too.
bool MappingPoint::holdsOnlyItsPlace() const
{
    return !m_xParameter && !m_qmlBackend && !selected && m_handles.size() == 1 && m_tangents.empty() && !m_anchor;
}

// Meaningful only while the parameters are not made; after that the ends live in them and m_fixed
// keeps its old numbers.
void MappingPoint::fixedRange(float left[2], float right[2]) const
{
    catchUpParameters();
    for (int axis = 0; axis < 2; ++axis) {
        left[axis] = m_fixed.left[axis];
        right[axis] = m_fixed.right[axis];
    }
}

// Writes m_fixed alone, so it has an effect only before the parameters are made from it. No shift
// may be pending, or the next catch-up would add it to these ends.
void MappingPoint::setFixedRange(const float left[2], const float right[2])
{
    for (int axis = 0; axis < 2; ++axis) {
        m_fixed.left[axis] = left[axis];
        m_fixed.right[axis] = right[axis];
    }
}

// Needs both parameters, which a centre has from its constructor on. All six numbers are computed
// before the first write, so the fallback starts with both axes untouched. At 1920x1080 a centre
// dragged from x = 0 to 0.1 with range 860 to 1060 gets value 1014 and range 914 to 1114.
void MappingPoint::writeCentreStep(Coordinates to, Coordinates delta, const PixelFrame& frame)
{
    // The panels, the controller actions and the render side read a
    // centre's parameters directly: they are written now, without a signal
    // each (the map announces the step once, and the parameters tell the
    // panels that show them).
    float written[2][3]; // [axis][value, left, right]
    for (int axis = 0; axis < 2; ++axis) {
        const AnimableParameterClientWrapper& p = axis == 0 ? *m_xParameter : *m_yParameter;
        const float d = axis == 0 ? delta.x : delta.y;
        // The pointer form of any_cast yields null for another type instead of throwing, which
        // lets the step choose the fallback.
        const float* left = std::any_cast<float>(&p.minValue());
        const float* right = std::any_cast<float>(&p.maxValue());
        if (!left || !right) {
            // Not a range of floats: the checked writes report it.
            translateAnimationRange(delta, frame);
            pushCoordinatesToParameters(to, frame);
            return;
        }
        written[axis][0] = frame.toPixel(axis == 0 ? to.x : to.y, axis);
        written[axis][1] = frame.toPixel(frame.toGl(*left, axis) + d, axis);
        written[axis][2] = frame.toPixel(frame.toGl(*right, axis) + d, axis);
    }
    m_xParameter->writeFloatQuietly(written[0][0], written[0][1], written[0][2]);
    m_yParameter->writeFloatQuietly(written[1][0], written[1][1], written[1][2]);
    m_coordinates = to;
}

void MappingPoint::writeParametersBehind()
{
    // Cleared first, so that a callback of these writes that reaches an accessor does not start
    // the catch-up again.
    m_parametersBehind = false;
    if (m_rangeShiftBehind.x != 0.0f || m_rangeShiftBehind.y != 0.0f)
        writeRangeShift(m_rangeShiftBehind, m_frameBehind);
    m_rangeShiftBehind = Coordinates(0.0f, 0.0f);
    // m_coordinates already holds the final place, so writePosition finds no difference and emits
    // nothing. The frame is the one the drag used, not the current one.
    writePosition(m_coordinates, m_frameBehind);
}

// The push converts with the current resolution, so that must already be the new size when this
// runs. The range ends go from old pixels to normalised to new pixels: from 1920x1080 to 1280x720,
// an end at 1500 is 1.0 and becomes 1000.
void MappingPoint::onRenderedTextureSizeChanged(QSize oldSize, QSize newSize)
{
    catchUpParameters();
    pushCoordinatesToParameters(m_coordinates);
    float converted[2][2]; // [axis][left, right]
    for (int axis = 0; axis < 2; ++axis) {
        AnimableParameterClientWrapper* p = parameter(axis);
        const float right = p->rightValue<float>();
        const float left = p->leftValue<float>();
        converted[axis][1] = axisToPixel(axisToGl(right, axis, oldSize), axis, newSize);
        converted[axis][0] = axisToPixel(axisToGl(left, axis, oldSize), axis, newSize);
    }
    // Written only after the ends of both axes were read and converted, so no conversion starts
    // from a value already in new pixels.
    m_xParameter->setMinValueIfReady(AnyValue(converted[0][0]));
    m_xParameter->setMaxValueIfReady(AnyValue(converted[0][1]));
    m_yParameter->setMinValueIfReady(AnyValue(converted[1][0]));
    m_yParameter->setMaxValueIfReady(AnyValue(converted[1][1]));
}

// ---- Animation

// The render side reads a centre's parameters through these too, from its
// own thread: a centre never leaves writes behind nor keeps the fixed mark,
// so for a centre they only read.
AnimableParameterClientWrapper* MappingPoint::xParameter() const
{
    forgetKnownFixed();
    return m_xParameter.get();
}

AnimableParameterClientWrapper* MappingPoint::yParameter() const
{
    forgetKnownFixed();
    return m_yParameter.get();
}

// An axis other than 0 or 1 gives null, though the parameters are made all the same. The setters
// below rely on that null and ignore such an axis.
AnimableParameterClientWrapper* MappingPoint::parameter(int axis) const
{
    forgetKnownFixed();
    if (axis == 0)
        return m_xParameter.get();
    if (axis == 1)
        return m_yParameter.get();
    return nullptr;
}

// Reads the members directly: asking neither makes the parameters nor drops the fixed mark that a
// drag relies on.
bool MappingPoint::isAnimated() const
{
    return m_xParameter && (m_xParameter->isAnimated() || m_yParameter->isAnimated());
}

// Called by a parameter when it reports a ressource, and by addHandle for a curve that joins late.
// An identifier of 0 is no ressource and binds nothing; existing bindings are not removed here.
void MappingPoint::bindRessourceToHandles(int axis, RessourceID ressource)
{
    GLManager* manager = mappingGLManager();
    if (!manager || ressource.value() == 0)
        return;
    for (const MappingHandle& h : m_handles)
        manager->bindCurveCenterToRessource(ressource, h.geoObjectId, axis);
}

void MappingPoint::setAnimPhase(int axis, float phase)
{
    if (auto* p = parameter(axis))
        p->setPhase(phase);
}

void MappingPoint::setAnimSpeed(int axis, float speed)
{
    if (auto* p = parameter(axis))
        p->setFrequency(speed);
}

void MappingPoint::setAnimTempoMultiplier(int axis, float multiplier)
{
    if (auto* p = parameter(axis))
        p->setTempoMultiplier(multiplier);
}

void MappingPoint::setAnimTimeMode(int axis, int mode)
{
    if (auto* p = parameter(axis))
        p->setTimeMode(mode);
}

// The completion runs even when the axis has no parameter, so a caller waiting for it is not left
// hanging.
void MappingPoint::setAnimType(int axis, int type, std::function<void()> completion)
{
    if (auto* p = parameter(axis))
        p->setAnimationMode(type, std::move(completion));
    else if (completion)
        completion();
}

void MappingPoint::setLeftAnimValue(int axis, float pixels)
{
    if (auto* p = parameter(axis))
        p->setMinValueIfReady(AnyValue(pixels));
}

void MappingPoint::setRightAnimValue(int axis, float pixels)
{
    if (auto* p = parameter(axis))
        p->setMaxValueIfReady(AnyValue(pixels));
}

void MappingPoint::setAnimInvert(int axis, bool invert)
{
    if (auto* p = parameter(axis))
        p->setInvert(invert);
}

// A parameter that is not ready keeps its old range, and the caller is not told.
void MappingPoint::setAxisRange(AnimableParameterBase& p, float left, float right)
{
    // Both ends in one write: the minimum never passes the maximum on the way.
    if (p.isReady())
        p.setRange(AnyValue(left), AnyValue(right));
}

// The two arguments hold pixels, not normalised coordinates: left (860, 440) with right (1060,
// 640) sets X to 860..1060 and Y to 440..640.
void MappingPoint::setAnimationRange(Coordinates left, Coordinates right)
{
    // A shift left by a drag must land on the old range; applied afterwards, it would move the new
    // one.
    catchUpParameters();
    makeParameters();
    setAxisRange(*m_xParameter, left.x, right.x);
    setAxisRange(*m_yParameter, left.y, right.y);
}

void MappingPoint::applyAnimation(int axis, const AnimableParameterBlueprint& blueprint,
                                  std::function<void()> completion)
{
    AnimableParameterClientWrapper* p = parameter(axis);
    if (!p) {
        if (completion)
            completion();
        return;
    }
    // Both ends of the blueprint must hold floats, in pixels.
    const float left = anyCast<float>(blueprint.min);
    const float right = anyCast<float>(blueprint.max);
    setAxisRange(*p, left, right);
    p->setPhase(blueprint.phase);
    p->setFrequency(blueprint.frequency);
    p->setTempoMultiplier(blueprint.tempoMultiplier);
    p->setTimeMode(blueprint.speedOrTempo);
    // The mode comes last, so an animation it starts finds its range, phase and speed in place. It
    // also takes over the completion.
    p->setAnimationMode(blueprint.animType, std::move(completion));
}

// Transfers range, phase, frequency, tempo multiplier, time mode and animation type by way of the
// blueprint. The source may belong to either axis; the axis given is the one written.
void MappingPoint::copyAnimationFrom(const AnimableParameterBase& source, int axis, std::function<void()> completion)
{
    applyAnimation(axis, source.blueprint(), std::move(completion));
}

} // namespace OV2
