#include "src/geometry/curve.h"

#include "src/core/base/anyvalue.h"
#include "src/core/glcoordinates.h"
#include "src/core/base/ovcheck.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/cubicbeziersegment.h"
#include "src/geometry/handleview.h"
#include "src/geometry/meshlistener.h"
#include "src/ressource/animableparameterbase.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/ressourceclient.h"
#include "src/tools/triangulator.h"

#include <QDebug>
#include <QTimer>
#include <QVector2D>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <map>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace OV2 {

static_assert(Curve::maxAnchors == Triangulator::maxPoints / 2, "a curve's outline is triangulated whole");

namespace {

const char* const kCurveUnit = "src/geometry/curve";

// Below these many points (or probes, each a few edge tests through the
// outline index) a loop is done before a thread team would even have
// started; on a busy machine gathering a team can take milliseconds.
constexpr int parallelPoints = 1 << 16;
constexpr int parallelProbes = 1 << 14;

// 2^-23: below this distance a tangent gives no direction.
constexpr float directionEpsilon = 1.1920929e-07f;

QString message(int line, const QString& text)
{
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(kCurveUnit)).arg(line).arg(text);
}

bool isFiniteCurvePoint(const Coordinates& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A centre this close to the centroid (a hundredth of the output's half
// width) is taken as the centroid itself.
bool isOnCentroid(const Coordinates& centre, const Coordinates& centroid)
{
    const Coordinates d = centre - centroid;
    return glm::dot(d, d) < 1e-4f;
}

double cross(const Coordinates& a, const Coordinates& b)
{
    return double(a.x) * double(b.y) - double(b.x) * double(a.y);
}

Coordinates unitOrZero(const Coordinates& v)
{
    const float length = glm::length(v);
    return length > directionEpsilon ? v / length : Coordinates(0.0f, 0.0f);
}

Coordinates normalOf(const Coordinates& direction)
{
    const double length = double(glm::length(direction));
    if (length > 1e-5)
        return Coordinates(float(direction.y / length), float(-direction.x / length));
    return Coordinates(1.0f, 0.0f);
}

// Only the buffers that build from a polygon curve's reduced samples; an
// object the GL manager has not taken in has none of those yet.
void reinitializeCurveSampleBackends(const GeoObject& curve)
{
    MeshListener* listener = meshListener();
    if (listener && !curve.id().isNull())
        listener->polygonSamplesRebuilt(curve);
}

} // namespace

// --- construction -----------------------------------------------------------------

Curve::Curve() : GeoObject(nullptr)
{
    createCenterClients();
}

Curve::Curve(const std::vector<Coordinates>& points, const std::vector<HandleID>& handleIds) : Curve()
{
    std::vector<Coordinates> anchors = points;
    if (!ov_verify(!anchors.empty(), message(__LINE__, QStringLiteral("A curve needs at least one point"))))
        anchors.emplace_back(0.0f, 0.0f);
    const std::size_t n = anchors.size();
    std::vector<Coordinates> raw(3 * n);
    for (std::size_t k = 0; k < n; ++k) {
        raw[3 * k] = anchors[k];
        raw[3 * k + 1] = anchors[k];
        raw[3 * k + 2] = anchors[(k + 1) % n];
    }
    buildFromRawBezierPoints(raw, handleIds);
    recomputeBoundingBox();
    m_constructing = false;
}

bool Curve::isValidRawBezierData(const std::vector<Coordinates>& raw, QString* error)
{
    QString reason;
    if (raw.empty())
        reason = QStringLiteral("Empty raw bezier points data, cannot create curve");
    else if (raw.size() % 3 != 0)
        reason = QStringLiteral("Wrong raw bezier points data to create curve, nb points should be a multiple of 3 (got %1)")
                     .arg(raw.size());
    else if (raw.size() / 3 > maxAnchors)
        reason = QStringLiteral("Too many raw bezier points to create curve (%1 anchors)").arg(raw.size() / 3);
    if (error)
        *error = reason;
    return reason.isEmpty();
}

std::unique_ptr<Curve> Curve::fromRawBezierPoints(const std::vector<Coordinates>& raw,
                                                  std::optional<Coordinates> customCenter,
                                                  const std::vector<HandleID>& handleIds, QString* error)
{
    QString reason;
    const bool valid = isValidRawBezierData(raw, &reason);
    if (error)
        *error = reason;
    if (!ov_verify(valid, message(__LINE__, reason)))
        return nullptr;
    std::unique_ptr<Curve> curve(new Curve());
    curve->buildFromRawBezierPoints(raw, handleIds);
    if (customCenter) {
        curve->setCustomCenter(*customCenter);
        // A stored centre on the centroid is the following one that was saved.
        curve->m_centerFollowsCentroid = isOnCentroid(*customCenter, curve->m_centroid);
    }
    curve->recomputeBoundingBox();
    curve->m_constructing = false;
    return curve;
}

Curve::~Curve()
{
    emit soonDeleted();
    m_centerYClient.reset();
    m_centerXClient.reset();
}

void Curve::createCenterClients()
{
    const auto setter = [this](bool isY) {
        return [this, isY](const AnyValue& value) {
            const float pixels = anyCast<float>(value);
            ThreadAwareLocker guard(geometryMutex());
            Coordinates centre = m_customCenter;
            if (isY)
                centre.y = pixelToGl(pixels, true);
            else
                centre.x = pixelToGl(pixels, false);
            if (!isFiniteCurvePoint(centre))
                return;
            moveCustomCenter(centre, true);
            syncHandleViews(centerHandle());
            sendCustomCenter();
        };
    };
    m_centerXClient = std::make_unique<RessourceClient>(RessourceClient::Float, setter(false), true);
    m_centerYClient = std::make_unique<RessourceClient>(RessourceClient::Float, setter(true), true);
}

void Curve::buildFromRawBezierPoints(const std::vector<Coordinates>& raw, const std::vector<HandleID>& handleIds)
{
    // Identifiers: the given ones in request order; any request beyond the
    // list, or a given identifier that is null or repeated, takes the
    // smallest identifier not in use, so no two handles ever share one.
    std::unordered_set<HandleID> used;
    std::vector<bool> usable(handleIds.size(), false);
    bool reported = false;
    for (std::size_t i = 0; i < handleIds.size(); ++i) {
        if (!handleIds[i].isNull() && used.insert(handleIds[i]).second)
            usable[i] = true;
    }
    quint32 counter = 0;
    std::size_t request = 0;
    const auto nextIdentifier = [&]() {
        const std::size_t i = request++;
        if (i < handleIds.size()) {
            if (usable[i])
                return handleIds[i];
            if (!reported) {
                ov_verify(false, message(__LINE__, QStringLiteral("Null or repeated handle identifier in curve data")));
                reported = true;
            }
        }
        HandleID fresh;
        do {
            fresh = HandleID(++counter);
        } while (fresh.isNull() || used.count(fresh) != 0);
        used.insert(fresh);
        return fresh;
    };

    m_points.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        CubicBezierPoint point;
        point.coordinates = isFiniteCurvePoint(raw[i]) ? raw[i] : Coordinates(0.0f, 0.0f);
        point.handleId = nextIdentifier();
        point.isTangent = (i % 3) != 0;
        point.tangentSymmetryMode = MIRRORED;
        m_points.push_back(point);
    }
    m_nextHandleId = nextIdentifier();

    reindex();
    m_isClockwise = computeIsClockwise();
    updateIsPolygon();

    resizeSampleSets();
    std::fill(m_vertices.begin(), m_vertices.end(), Coordinates(0.0f, 0.0f));

    {
        // The box grows with each handle; it is published once at the end.
        HandleBatch batch(*this);
        for (CubicBezierPoint& point : m_points) {
            CubicBezierPoint* stored = &point;
            addHandle(point.handleId, [stored]() -> Coordinates& { return stored->coordinates; }, -1);
        }
        addHandle(m_nextHandleId, [this]() -> Coordinates& { return m_customCenter; }, -1);
    }
    advanceNextHandleId();

    tessellate(true);
    tessellate(false);
    updateSegmentMiddles();
    // A shape just read waits for its first hit test or edit: most of a
    // show's shapes are never hit-tested.
    dropOutlineIndex();

    if (isFiniteCurvePoint(m_centroid)) {
        moveCustomCenter(m_centroid);
        syncHandleViews(centerHandle());
        sendCustomCenter();
    }
}

void Curve::registerHandles()
{
    // A curve that already has its centre handle keeps it (a second centre
    // would take a fresh identifier and a second place in the order).
    const HandleID existingCentre = handleOrder().size() > m_points.size() ? centerHandle() : HandleID();
    HandleBatch batch(*this);
    for (CubicBezierPoint& point : m_points) {
        CubicBezierPoint* stored = &point;
        addHandle(point.handleId, [stored]() -> Coordinates& { return stored->coordinates; }, -1);
    }
    if (!existingCentre.isNull()) {
        addHandle(existingCentre, [this]() -> Coordinates& { return m_customCenter; }, -1);
        return;
    }
    addHandle(m_nextHandleId, [this]() -> Coordinates& { return m_customCenter; }, -1);
    advanceNextHandleId();
}

bool Curve::handleInUse(HandleID handle) const
{
    return handle.isNull() || coordsMap().count(handle) != 0;
}

void Curve::advanceNextHandleId()
{
    const quint32 start = m_nextHandleId.value();
    quint32 candidate = start;
    do {
        ++candidate;
        if (candidate == 0) // wrapped: 0 is never handed out
            candidate = 1;
        if (!handleInUse(HandleID(candidate))) {
            m_nextHandleId = HandleID(candidate);
            return;
        }
    } while (candidate != start);
}

HandleID Curve::centerHandle() const
{
    const std::vector<HandleID>& order = handleOrder();
    return order.empty() ? HandleID() : order.back();
}

// --- indexing -----------------------------------------------------------------------

void Curve::reindex()
{
    m_byIndex.clear();
    m_byIndex.reserve(m_points.size());
    m_indexOf.clear();
    m_indexOf.reserve(m_points.size());
    int i = 0;
    for (CubicBezierPoint& point : m_points) {
        m_byIndex.push_back(&point);
        m_indexOf[point.handleId] = i++;
    }
    const int n = anchorCount();
    m_clockwiseTerms.assign(std::size_t(n), 0.0);
    m_activeAnchors.assign(std::size_t(n), 0);
    m_activeAnchorCount = 0;
    for (int k = 0; k < n; ++k) {
        m_activeAnchors[std::size_t(k)] = anchorIsActive(k) ? 1 : 0;
        m_activeAnchorCount += m_activeAnchors[std::size_t(k)];
    }
}

Curve::Located Curve::locate(HandleID handle) const
{
    const auto it = m_indexOf.find(handle);
    if (it == m_indexOf.end())
        return {};
    return {it->second, m_byIndex[std::size_t(it->second)]};
}

const Coordinates& Curve::segmentPoint(int segment, int i) const
{
    const int size = int(m_byIndex.size());
    return at((3 * segment + i) % size).coordinates;
}

// --- queries ------------------------------------------------------------------------

bool Curve::isTangent(HandleID handle) const
{
    const Located found = locate(handle);
    if (!ov_verify(found.point != nullptr,
                   message(__LINE__, QStringLiteral("HandleID %1 does not exist in curve").arg(handle.value()))))
        return false;
    return found.point->isTangent;
}

HandleID Curve::pointOfTangent(HandleID handle) const
{
    const Located found = locate(handle);
    if (!ov_verify(found.point != nullptr,
                   message(__LINE__, QStringLiteral("tangent point handleid not in cubic bezier curve"))))
        return HandleID();
    const int size = int(m_byIndex.size());
    switch (found.index % 3) {
    case 0: return found.point->handleId;                   // an anchor
    case 1: return at(found.index - 1).handleId;             // outgoing tangent
    default: return at((found.index + 1) % size).handleId;  // incoming tangent
    }
}

std::array<HandleID, 4> Curve::surroundingTangents(HandleID anchor) const
{
    const Located found = locate(anchor);
    if (!ov_verify(found.point != nullptr && !found.point->isTangent,
                   message(__LINE__, QStringLiteral("HandleID %1 does not exist in curve or is a tangent")
                                         .arg(anchor.value()))))
        return {};
    const int size = int(m_byIndex.size());
    const int c = found.index;
    return {at((c - 2 + size) % size).handleId, at((c - 1 + size) % size).handleId, at((c + 1) % size).handleId,
            at((c + 2) % size).handleId};
}

int Curve::tangentsSymmetry(HandleID handle) const
{
    const Located found = locate(handle);
    if (!ov_verify(found.point != nullptr, message(__LINE__, QStringLiteral("Did not found specified point"))))
        return MIRRORED;
    return found.point->tangentSymmetryMode;
}

bool Curve::hasActiveTangents(int anchorNumber) const
{
    const int n = anchorCount();
    if (anchorNumber < 0 || anchorNumber >= n)
        return false;
    const Coordinates& p = segmentPoint(anchorNumber, 0);
    const Coordinates& out = segmentPoint(anchorNumber, 1);
    const Coordinates& in = at((3 * anchorNumber - 1 + 3 * n) % (3 * n)).coordinates;
    const Coordinates a = in - p;
    const Coordinates b = out - p;
    return glm::dot(a, a) > 1e-4f || glm::dot(b, b) > 1e-4f;
}

bool Curve::anchorIsActive(int anchor) const
{
    const int n = anchorCount();
    const Coordinates& p = segmentPoint(anchor, 0);
    const Coordinates& out = segmentPoint(anchor, 1);
    const Coordinates& in = at((3 * anchor - 1 + 3 * n) % (3 * n)).coordinates;
    return glm::length(in - p) > 1e-4f || glm::length(out - p) > 1e-4f;
}

void Curve::forEachCubicBezierPoint(
    const std::function<void(CubicBezierPoint&, CubicBezierPoint&, CubicBezierPoint&, bool&)>& action)
{
    if (!action)
        throw std::bad_function_call();
    const int n = anchorCount();
    const int size = 3 * n;
    bool stop = false;
    for (int k = 0; k < n && !stop; ++k) {
        CubicBezierPoint& in = at((3 * k - 1 + size) % size);
        CubicBezierPoint& anchor = at(3 * k);
        CubicBezierPoint& out = at(3 * k + 1);
        ov_assert(in.isTangent, message(__LINE__, QStringLiteral("CubicBezierPoints mess")));
        ov_assert(!anchor.isTangent, message(__LINE__, QStringLiteral("CubicBezierPoints mess")));
        ov_assert(out.isTangent, message(__LINE__, QStringLiteral("CubicBezierPoints mess")));
        action(in, anchor, out, stop);
    }
}

bool Curve::contains(const Coordinates& point) const
{
    ThreadAwareLocker geometry(const_cast<Curve*>(this)->geometryMutex());
    if (!m_outlineIndex && sampleBoxExcludes(point))
        return false;
    if (OutlineIndex* index = outlineIndexInStep())
        return index->contains(point);
    if (!m_outlineIndex)
        return const_cast<Curve*>(this)->rebuildOutlineIndex().contains(point);
    return m_outlineIndex->contains(point);
}

OutlineIndex* Curve::outlineIndexInStep() const
{
    if (m_outlineIndex)
        return m_outlineIndex->size() == m_samples.size() ? m_outlineIndex.get() : nullptr;
    if (m_droppedIndexSize != m_samples.size())
        return nullptr;
    return &const_cast<Curve*>(this)->rebuildOutlineIndex();
}

OutlineIndex& Curve::rebuildOutlineIndex()
{
    if (!m_outlineIndex)
        m_outlineIndex = std::make_unique<OutlineIndex>();
    m_outlineIndex->rebuild(m_samples);
    ++workCounters().outlinesIndexed;
    return *m_outlineIndex;
}

void Curve::dropOutlineIndex()
{
    m_outlineIndex.reset();
    m_droppedIndexSize = m_samples.size();
    SampleBox box;
    box.usable = !m_samples.empty();
    if (box.usable)
        box.min = box.max = m_samples.front();
    for (const Coordinates& p : m_samples) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            box.usable = false;
            break;
        }
        box.min = glm::min(box.min, p);
        box.max = glm::max(box.max, p);
    }
    if (box.usable) {
        // An edge crossing's abscissa is a few roundings of the edge's end
        // abscissas away from the exact one: far less than this.
        const float extent = std::max(std::fabs(box.min.x), std::fabs(box.max.x));
        box.margin = Coordinates(1e-5f * extent + 1e-30f, 0.0f);
    }
    m_sampleBox = box;
}

bool Curve::sampleBoxExcludes(const Coordinates& point) const
{
    // A NaN height crosses no edge; a held index answers the same.
    if (std::isnan(point.y))
        return true;
    const SampleBox& box = m_sampleBox;
    if (!box.usable)
        return false;
    // No edge spans a height at or above every sample's or below them all.
    if (point.y < box.min.y || point.y >= box.max.y)
        return true;
    // Past every sample on the right no edge lies ahead of the ray; past
    // them on the left every edge spanning the height does, an even number
    // on a closed outline.
    return point.x > box.max.x + box.margin.x || point.x < box.min.x - box.margin.x;
}

// --- orientation and polygon state -------------------------------------------------

double Curve::clockwiseTerm(int segment) const
{
    const Coordinates& p = segmentPoint(segment, 0);
    const Coordinates& a = segmentPoint(segment, 1);
    const Coordinates& c = segmentPoint(segment, 2);
    const Coordinates& q = segmentPoint(segment, 3);
    const Coordinates middle = p * 0.125f + a * 0.375f + c * 0.375f + q * 0.125f;
    return cross(p, middle) + cross(middle, q);
}

bool Curve::computeIsClockwise()
{
    const int n = anchorCount();
    m_clockwiseTerms.resize(std::size_t(n));
    m_clockwiseSum = 0.0;
    for (int k = 0; k < n; ++k) {
        m_clockwiseTerms[std::size_t(k)] = clockwiseTerm(k);
        m_clockwiseSum += m_clockwiseTerms[std::size_t(k)];
    }
    return m_clockwiseSum < 0.0;
}

bool Curve::updateIsPolygon(int anchor)
{
    const int n = anchorCount();
    if (anchor < 0) {
        m_activeAnchors.assign(std::size_t(n), 0);
        m_activeAnchorCount = 0;
        for (int k = 0; k < n; ++k) {
            m_activeAnchors[std::size_t(k)] = anchorIsActive(k) ? 1 : 0;
            m_activeAnchorCount += m_activeAnchors[std::size_t(k)];
        }
    } else if (anchor < n) {
        const char active = anchorIsActive(anchor) ? 1 : 0;
        m_activeAnchorCount += active - m_activeAnchors[std::size_t(anchor)];
        m_activeAnchors[std::size_t(anchor)] = active;
    }
    const bool polygon = m_activeAnchorCount == 0;
    if (polygon == m_isPolygon)
        return false;
    m_isPolygon = polygon;
    for (SceneGLObject* object : sceneObjects())
        object->updateCurveResolution();
    emit isPolygonChanged(m_isPolygon);
    return true;
}

// --- custom centre ------------------------------------------------------------------

void Curve::sendCustomCenter()
{
    const QVector2D centre(m_customCenter.x, m_customCenter.y);
    for (SceneGLObject* object : sceneObjects())
        object->setCustomCenter(centre);
}

void Curve::setCustomCenter(const Coordinates& centre)
{
    if (!isFiniteCurvePoint(centre))
        return;
    ThreadAwareLocker guard(geometryMutex());
    m_centerFollowsCentroid = false;
    moveCustomCenter(centre);
    syncHandleViews(centerHandle());
    sendCustomCenter();
}

void Curve::resetCenterToCentroid()
{
    ThreadAwareLocker guard(geometryMutex());
    m_centerFollowsCentroid = true;
    if (!isFiniteCurvePoint(m_centroid))
        return;
    moveCustomCenter(m_centroid);
    syncHandleViews(centerHandle());
    sendCustomCenter();
}

void Curve::moveCustomCenter(const Coordinates& centre, bool animationStep)
{
    const Coordinates from = m_customCenter;
    m_customCenter = centre;
    if (!hasHandle(centerHandle()))
        return;
    noteHandleMoved(from, centre);
    // The box with the extra points already covers an animated centre's
    // travel, and building it reads the centre point's animation settings.
    if (animationStep)
        refreshHandleBox();
    else
        refreshBoxes();
}

void Curve::moveControlPoint(CubicBezierPoint& point, const Coordinates& position)
{
    noteHandleMoved(point.coordinates, position);
    point.coordinates = position;
}

Coordinates Curve::outlineCentroid() const
{
    if (m_outlineIndex)
        return m_outlineIndex->size() == m_samples.size() ? m_outlineIndex->centroid() : GeoObject::outlineCentroid();
    if (m_droppedIndexSize != m_samples.size())
        return GeoObject::outlineCentroid();
    return OutlineIndex::centroidOf(m_samples);
}

void Curve::scheduleRecenter()
{
    // Only a following centre moves with the outline; a custom one stays,
    // even where an edit brings the centroid close to it.
    if (m_constructing || !m_centerFollowsCentroid)
        return;
    // One pending re-centring serves every request made before it runs: it
    // reads the centroid of that moment. The timer has the curve as
    // context, so it never runs once the curve is gone.
    if (m_recenterPending)
        return;
    m_recenterPending = true;
    QTimer::singleShot(0, this, [this]() {
        ThreadAwareLocker guard(geometryMutex());
        m_recenterPending = false;
        // A custom centre set meanwhile stays.
        if (m_centerFollowsCentroid)
            resetCenterToCentroid();
    });
}

void Curve::scheduleOrientationRefresh()
{
    // The outline turned over: every normal may now point outwards. The
    // re-orientation is deferred so that a drag back and forth across the
    // turning point does not pay for it on every move.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(200, this, [this]() {
        m_refreshPending = false;
        m_reorientedSinceMove = true;
        refreshSegments(true, false);
        refreshSegments(true, true);
    });
}

// --- editing ------------------------------------------------------------------------

Curve::HandleTriple Curve::insertPoint(HandleID after, const Coordinates& position, std::optional<HandleTriple> handleIds)
{
    ThreadAwareLocker geometry(geometryMutex());
    ThreadAwareLocker handles(handleMutex());
    const Located found = locate(after);
    if (!ov_verify(found.point != nullptr && !found.point->isTangent,
                   message(__LINE__, QStringLiteral("Should not be a tangent"))))
        return {};
    if (!ov_verify(m_points.size() + 3 <= 3 * maxAnchors,
                   message(__LINE__, QStringLiteral("list too long"))))
        return {};
    const Coordinates p = isFiniteCurvePoint(position) ? position : Coordinates(0.0f, 0.0f);

    HandleTriple ids;
    if (handleIds) {
        ids = *handleIds;
        const bool distinct = ids.tangentIn != ids.point && ids.point != ids.tangentOut && ids.tangentIn != ids.tangentOut;
        if (!ov_verify(distinct && !handleInUse(ids.tangentIn) && !handleInUse(ids.point) && !handleInUse(ids.tangentOut),
                       message(__LINE__, QStringLiteral("Requested handle identifiers are already used"))))
            handleIds.reset();
    }
    if (!handleIds) {
        ids.tangentIn = m_nextHandleId;
        advanceNextHandleId();
        ids.point = m_nextHandleId;
        advanceNextHandleId();
        ids.tangentOut = m_nextHandleId;
        advanceNextHandleId();
    }

    // After the anchor's outgoing tangent, before the next incoming one.
    auto where = m_points.begin();
    std::advance(where, found.index + 2);
    const CubicBezierPoint in{p, ids.tangentIn, true, MIRRORED};
    const CubicBezierPoint anchor{p, ids.point, false, MIRRORED};
    const CubicBezierPoint out{p, ids.tangentOut, true, MIRRORED};
    const auto inIt = m_points.insert(where, in);
    const auto anchorIt = m_points.insert(std::next(inIt), anchor);
    const auto outIt = m_points.insert(std::next(anchorIt), out);

    // Handle order follows the list: right after the anchor's outgoing tangent.
    const HandleID outgoing = at(found.index + 1).handleId;
    const std::vector<HandleID>& order = handleOrder();
    const auto pos = std::find(order.begin(), order.end(), outgoing);
    int index = pos == order.end() ? int(order.size()) - 1 : int(pos - order.begin()) + 1;
    for (auto it : {inIt, anchorIt, outIt}) {
        CubicBezierPoint* stored = &*it;
        addHandle(stored->handleId, [stored]() -> Coordinates& { return stored->coordinates; }, index++);
    }
    if (handleInUse(m_nextHandleId))
        advanceNextHandleId();

    reindex();
    m_isClockwise = computeIsClockwise();
    updateIsPolygon();
    rebuildTessellation();
    return ids;
}

bool Curve::removePoint(HandleID anchorHandle)
{
    ThreadAwareLocker geometry(geometryMutex());
    ThreadAwareLocker handles(handleMutex());
    if (!ov_verify(m_points.size() >= 9,
                   message(__LINE__, QStringLiteral("Cannot remove handle, minimum has already been reached"))))
        return false;
    const Located found = locate(anchorHandle);
    if (!ov_verify(found.point != nullptr && !found.point->isTangent,
                   message(__LINE__, QStringLiteral("Should not be a tangent"))))
        return false;
    const int size = int(m_byIndex.size());
    const int c = found.index;
    const HandleID before = at((c - 1 + size) % size).handleId;
    const HandleID self = found.point->handleId;
    const HandleID afterId = at(c + 1).handleId;
    for (HandleID id : {before, self, afterId}) {
        removeHandle(id);
        m_points.remove_if([id](const CubicBezierPoint& point) { return point.handleId == id; });
    }
    if (c == 0) {
        // The list must start with an anchor again: the old P1's incoming
        // tangent moves to the end.
        m_points.splice(m_points.end(), m_points, m_points.begin());
    }
    reindex();
    m_isClockwise = computeIsClockwise();
    updateIsPolygon();
    rebuildTessellation();
    return true;
}

void Curve::makeDefaultTangents(HandleID anchorHandle)
{
    ThreadAwareLocker geometry(geometryMutex());
    const Located found = locate(anchorHandle);
    if (!ov_verify(found.point != nullptr && !found.point->isTangent,
                   message(__LINE__, QStringLiteral("HandleID %1 does not exist in curve").arg(anchorHandle.value()))))
        return;
    const int n = anchorCount();
    const int size = 3 * n;
    const int k = found.index / 3;
    const Coordinates& prev = segmentPoint((k - 1 + n) % n, 0);
    const Coordinates& next = segmentPoint((k + 1) % n, 0);
    const Coordinates p = found.point->coordinates;
    const Coordinates d = (next - prev) * 0.25f;
    CubicBezierPoint& in = at((found.index - 1 + size) % size);
    CubicBezierPoint& out = at(found.index + 1);
    moveControlPoint(in, p - d);
    moveControlPoint(out, p + d);
    syncHandleViews(in.handleId);
    syncHandleViews(out.handleId);
    refreshBoxes();
    for (int segment : {(k - 1 + n) % n, k}) {
        m_clockwiseSum -= m_clockwiseTerms[std::size_t(segment)];
        m_clockwiseTerms[std::size_t(segment)] = clockwiseTerm(segment);
        m_clockwiseSum += m_clockwiseTerms[std::size_t(segment)];
    }
    m_isClockwise = m_clockwiseSum < 0.0;
    if (updateIsPolygon(k))
        rebuildTessellation();
    retessellateAroundHandle(anchorHandle);
    updateBackends(anchorHandle);
}

void Curve::setTangentsSymmetry(HandleID handle, int mode)
{
    ThreadAwareLocker geometry(geometryMutex());
    if (!ov_verify(mode >= NO_TANGENT && mode <= COLINEAR,
                   message(__LINE__, QStringLiteral("Unknown tangent symmetry %1").arg(mode))))
        return;
    if (!ov_verify(locate(handle).point != nullptr,
                   message(__LINE__, QStringLiteral("HandleID %1 does not exist in curve").arg(handle.value()))))
        return;
    const HandleID anchorHandle = pointOfTangent(handle);
    const Located found = locate(anchorHandle);
    const int n = anchorCount();
    const int size = 3 * n;
    const int k = found.index / 3;
    CubicBezierPoint& anchor = *found.point;
    CubicBezierPoint& in = at((found.index - 1 + size) % size);
    CubicBezierPoint& out = at(found.index + 1);
    in.tangentSymmetryMode = mode;
    anchor.tangentSymmetryMode = mode;
    out.tangentSymmetryMode = mode;

    if (mode != NO_TANGENT) {
        if (mode == COLINEAR) {
            const Coordinates d = unitOrZero(anchor.coordinates - in.coordinates);
            const float l = glm::dot(out.coordinates - anchor.coordinates, d);
            moveControlPoint(out, anchor.coordinates + l * d);
        } else {
            moveControlPoint(out, 2.0f * anchor.coordinates - in.coordinates);
        }
        refreshBoxes();
        m_clockwiseSum -= m_clockwiseTerms[std::size_t(k)];
        m_clockwiseTerms[std::size_t(k)] = clockwiseTerm(k);
        m_clockwiseSum += m_clockwiseTerms[std::size_t(k)];
        m_isClockwise = m_clockwiseSum < 0.0;
        if (updateIsPolygon(k))
            rebuildTessellation();
        retessellateAroundHandle(anchorHandle);
        updateBackends(anchorHandle);
    }
    syncHandleViews(out.handleId);
}

void Curve::refreshSegments(bool reinitialiseBackends, bool curveSet)
{
    ThreadAwareLocker geometry(geometryMutex());
    scheduleRecenter();
    if (curveSet) {
        const int n = anchorCount();
        for (int k = 0; k < n; ++k)
            orientSegmentNormals(k, false, true);
        // An anchor's normal is the mean of its neighbours': made again from
        // them now that all face out, as a full tessellation makes it. One
        // smoothed beside samples oriented for another outline (a move that
        // turned it over, then back) would keep a wrong direction.
        smoothPointNormals();
    }
    // Once for all segments: each re-initialisation rebuilds every buffer.
    if (reinitialiseBackends)
        reinitializeBackends();
}

// --- handle moves -----------------------------------------------------------------

void Curve::onHandleMoved(const HandleID& handle, const Coordinates& delta)
{
    if (handle == centerHandle()) {
        // Moved by hand: onto the centroid it follows it again (a reset is
        // such a move), anywhere else it is a centre of its own.
        m_centerFollowsCentroid = isOnCentroid(m_customCenter, m_centroid);
        sendCustomCenter();
        return;
    }
    const Located found = locate(handle);
    if (!found.point)
        return;
    const int n = anchorCount();
    const int size = 3 * n;
    const int role = found.index % 3; // 0 anchor, 1 outgoing, 2 incoming tangent
    const int anchorIndex = role == 0 ? found.index : role == 1 ? found.index - 1 : (found.index + 1) % size;
    const int k = anchorIndex / 3;
    CubicBezierPoint& anchor = at(anchorIndex);
    CubicBezierPoint& in = at((anchorIndex - 1 + size) % size);
    CubicBezierPoint& out = at(anchorIndex + 1);

    const auto follow = [&](CubicBezierPoint& moved, CubicBezierPoint& opposite) {
        switch (moved.tangentSymmetryMode) {
        case MIRRORED:
            moveControlPoint(opposite, opposite.coordinates - delta);
            syncHandleViews(opposite.handleId);
            break;
        case COLINEAR: {
            const Coordinates u = unitOrZero(anchor.coordinates - moved.coordinates);
            moveControlPoint(opposite,
                             anchor.coordinates + u * glm::length(opposite.coordinates - anchor.coordinates));
            syncHandleViews(opposite.handleId);
            break;
        }
        default: break;
        }
    };
    if (role == 0) {
        moveControlPoint(in, in.coordinates + delta);
        moveControlPoint(out, out.coordinates + delta);
        syncHandleViews(in.handleId);
        syncHandleViews(out.handleId);
    } else if (role == 2) {
        follow(in, out);
    } else {
        follow(out, in);
    }

    // Only the two segments around the anchor changed their share.
    for (int segment : {(k - 1 + n) % n, k}) {
        m_clockwiseSum -= m_clockwiseTerms[std::size_t(segment)];
        m_clockwiseTerms[std::size_t(segment)] = clockwiseTerm(segment);
        m_clockwiseSum += m_clockwiseTerms[std::size_t(segment)];
    }
    const bool clockwise = m_clockwiseSum < 0.0;
    // A re-orientation that ran since the previous move oriented every
    // normal for that outline, which this move may have undone without
    // turning the outline back: orient them again for this one.
    if (clockwise != m_isClockwise || m_reorientedSinceMove) {
        m_isClockwise = clockwise;
        m_reorientedSinceMove = false;
        scheduleOrientationRefresh();
    }
    if (role != 0 && updateIsPolygon(k))
        rebuildPolygonSet();
}

void Curve::onHandleViewAdded(HandleID handle, HandleView* view)
{
    if (handle != centerHandle())
        return;
    if (!view)
        return;
    // The box covers the whole travel of an animated centre: follow the
    // animation settings of both axes. The box is rebuilt on the curve's
    // thread, under the geometry lock that the readers of the box take.
    for (AnimableParameterBase* parameter : {static_cast<AnimableParameterBase*>(view->xParameter()),
                                             static_cast<AnimableParameterBase*>(view->yParameter())}) {
        if (!parameter)
            continue;
        const auto rebuild = [this]() {
            ThreadAwareLocker geometry(geometryMutex());
            recomputeBoundingBox();
        };
        connect(parameter, &AnimableParameterBase::animationModeChanged, this, rebuild);
        // A fixed centre's box ignores its range: a drag, which shifts the
        // range of every centre it moves, sends nothing then. The check runs
        // on the parameter's thread, the rebuild on the curve's.
        const auto rebuildIfAnimated = [this, parameter]() {
            if (parameter->isAnimated())
                QMetaObject::invokeMethod(this, [this]() {
                    ThreadAwareLocker geometry(geometryMutex());
                    recomputeBoundingBox();
                }, Qt::AutoConnection);
        };
        connect(parameter, &AnimableParameterBase::minValueChanged, this, rebuildIfAnimated, Qt::DirectConnection);
        connect(parameter, &AnimableParameterBase::maxValueChanged, this, rebuildIfAnimated, Qt::DirectConnection);
    }
}

bool Curve::isHandleDriven(HandleID handle) const
{
    if (handle != centerHandle())
        return false;
    return (m_centerXClient && !m_centerXClient->ressources().empty())
        || (m_centerYClient && !m_centerYClient->ressources().empty());
}

std::vector<Coordinates> Curve::extraBoundingPoints() const
{
    std::vector<Coordinates> points;
    const auto views = viewsMap().find(centerHandle());
    if (views == viewsMap().end())
        return points;
    for (HandleView* view : views->second) {
        if (!view || (!view->xParameter() && !view->yParameter()))
            continue;
        // Per axis the two ends of the centre's travel: the animation range
        // in pixels when animated, else the centre's own position twice. The
        // position is the curve's own (the point mirrors it on the GUI
        // thread, which may be writing it right now).
        const Coordinates centre = m_customCenter;
        const auto range = [&centre](const AnimableParameterBase* parameter, bool isY) {
            const float own = isY ? centre.y : centre.x;
            float left = 0.0f;
            float right = 0.0f;
            // The GUI thread may be changing the range: read it as one copy.
            if (!parameter || !parameter->animatedFloatRange(left, right))
                return std::make_pair(own, own);
            return std::make_pair(pixelToGl(left, isY), pixelToGl(right, isY));
        };
        const std::pair<float, float> x = range(view->xParameter(), false);
        const std::pair<float, float> y = range(view->yParameter(), true);
        points.emplace_back(x.first, y.first);
        points.emplace_back(x.first, y.second);
        points.emplace_back(x.second, y.first);
        points.emplace_back(x.second, y.second);
    }
    return points;
}

void Curve::destroy()
{
    ThreadAwareLocker geometry(geometryMutex());
    deleteLater();
}

void Curve::updateBackends(const HandleID& handle)
{
    if (handle == centerHandle() || id().isNull())
        return;
    MeshListener* listener = meshListener();
    if (!listener)
        return;
    const std::pair<std::int32_t, std::int32_t> range = vertexRange(handle);
    listener->verticesChanged(*this, range.first, range.second);
}

const std::vector<Coordinates>& Curve::textureCoordinates() const
{
    static const std::vector<Coordinates> none;
    return none;
}

std::pair<std::int32_t, std::int32_t> Curve::vertexRange(HandleID handle) const
{
    const std::int32_t total = std::int32_t(m_samples.size());
    const std::pair<std::int32_t, std::int32_t> whole{0, total};
    if (handle.isNull())
        return whole;
    const Located found = locate(handle);
    if (!found.point)
        return whole;
    const int size = int(m_byIndex.size());
    const int role = found.index % 3;
    const int anchorIndex = role == 0 ? found.index : role == 1 ? found.index - 1 : (found.index + 1) % size;
    // The anchor's own sample is the first of its outgoing segment; when it
    // is not on the anchor (samples not yet rebuilt) send everything.
    const std::int32_t j = std::int32_t(anchorIndex / 3 * samplesPerSegment);
    if (j >= total)
        return whole;
    const Coordinates d = m_samples[std::size_t(j)] - at(anchorIndex).coordinates;
    if (!(glm::dot(d, d) < 1e-7f))
        return whole;
    return {j - 34, std::min(total, j + 34)};
}

// --- transforms ---------------------------------------------------------------------

void Curve::translateShape(const Coordinates& delta)
{
    for (CubicBezierPoint& point : m_points)
        point.coordinates += delta;
    const auto shift = [&delta](std::vector<Coordinates>& list) {
        const int count = int(list.size());
        Coordinates* data = list.data();
        // Only a long outline goes to the thread team: starting one costs
        // more than moving a few hundred points, and a drag moves hundreds
        // of curves.
        if (count > parallelPoints) {
#pragma omp parallel for schedule(static)
            for (int i = 0; i < count; ++i)
                data[i] += delta;
        } else {
            for (int i = 0; i < count; ++i)
                data[i] += delta;
        }
    };
    shift(m_samples);
    shift(m_polygonSamples);
    shift(m_polygonVertices);
    m_customCenter += delta;
    sendCustomCenter();
    // The winding terms follow the anchors; the hit-test bands move along.
    computeIsClockwise();
    // A dropped index stays so: made again from the moved samples, it is
    // the one a translation of the held one would give.
    if (!m_outlineIndex)
        dropOutlineIndex();
    else if (m_outlineIndex->size() == m_samples.size())
        m_outlineIndex->translate(delta);
    else
        m_outlineIndex->rebuild(m_samples);
}

void Curve::rotateShape(const Coordinates& centre, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const auto turn = [&](std::vector<Coordinates>& list, const Coordinates& about) {
        const int count = int(list.size());
        Coordinates* data = list.data();
#pragma omp parallel for schedule(static) if (count > parallelPoints)
        for (int i = 0; i < count; ++i) {
            const Coordinates d = data[i] - about;
            data[i] = Coordinates(about.x + c * d.x + s * d.y, about.y - s * d.x + c * d.y);
        }
    };
    for (CubicBezierPoint& point : m_points) {
        const Coordinates d = point.coordinates - centre;
        point.coordinates = Coordinates(centre.x + c * d.x + s * d.y, centre.y - s * d.x + c * d.y);
    }
    turn(m_samples, centre);
    turn(m_polygonSamples, centre);
    turn(m_polygonVertices, centre);
    turn(m_sampleNormals, Coordinates(0.0f, 0.0f));
    turn(m_polygonNormals, Coordinates(0.0f, 0.0f));
    computeIsClockwise();
    dropOutlineIndex();
    scheduleRecenter();
}

void Curve::scaleShape(const Coordinates& centre, float sx, float sy, float angle)
{
    const auto scaleList = [&](std::vector<Coordinates>& list) {
        const int count = int(list.size());
        Coordinates* data = list.data();
#pragma omp parallel for schedule(static) if (count > parallelPoints)
        for (int i = 0; i < count; ++i)
            data[i] = scalePoint(data[i], centre, sx, sy, angle);
    };
    for (CubicBezierPoint& point : m_points)
        point.coordinates = scalePoint(point.coordinates, centre, sx, sy, angle);
    scaleList(m_samples);
    scaleList(m_polygonSamples);
    scaleList(m_polygonVertices);
    // A mirroring scale turns the outline over: the orientation follows, and
    // the normals are re-oriented like after a drag that turned it.
    const bool clockwise = computeIsClockwise();
    dropOutlineIndex();
    if (clockwise != m_isClockwise) {
        m_isClockwise = clockwise;
        scheduleOrientationRefresh();
    }
    scheduleRecenter();
}

// --- tessellation -------------------------------------------------------------------

void Curve::resizeSampleSets()
{
    const std::size_t n = std::size_t(anchorCount());
    m_samples.resize(n * samplesPerSegment);
    m_sampleNormals.resize(n * samplesPerSegment);
    m_vertices.resize(n * samplesPerSegment + 1);
    m_polygonSamples.resize(n * polygonSamplesPerSegment);
    m_polygonNormals.resize(n * polygonSamplesPerSegment);
    m_polygonVertices.resize(n * polygonSamplesPerSegment);
}

void Curve::sampleSegment(int segment, bool curveMode)
{
    const bool known = segment >= 0 && segment < anchorCount();
    // A dropped index is made from the samples before they change.
    OutlineIndex* index = curveMode && known ? outlineIndexInStep() : nullptr;
    sampleSegmentPoints(segment, curveMode);
    if (known)
        workCounters().samplesWritten += curveMode ? samplesPerSegment : polygonSamplesPerSegment;
    // Keep the hit tests and probes in step with the new samples.
    if (index)
        index->update(m_samples, segment * samplesPerSegment, samplesPerSegment);
}

void Curve::sampleSegmentPoints(int segment, bool curveMode)
{
    const int n = anchorCount();
    if (segment < 0 || segment >= n)
        return;
    const CubicBezierSegment s{segmentPoint(segment, 0), segmentPoint(segment, 1), segmentPoint(segment, 2),
                               segmentPoint(segment, 3)};
    if (curveMode) {
        const int base = segment * samplesPerSegment;
        for (int i = 0; i < samplesPerSegment; ++i) {
            const float t = float(i) / float(samplesPerSegment);
            const Coordinates position = s.pointAt(t);
            const std::size_t j = std::size_t(base + i);
            m_vertices[j] = position;
            m_samples[j] = position;
            m_sampleNormals[j] = normalOf(s.derivativeAt(t));
        }
        return;
    }
    const Coordinates& previous = segmentPoint((segment - 1 + n) % n, 0);
    const float side = m_isClockwise ? 1.0f : -1.0f;
    const int base = segment * polygonSamplesPerSegment;
    for (int i = 0; i < polygonSamplesPerSegment; ++i) {
        const float t = float(i) / float(polygonSamplesPerSegment);
        const Coordinates position = (1.0f - t) * s.p0 + t * s.p3;
        Coordinates e = s.p3 - s.p0;
        if (i == 0)
            e = (s.p3 - s.p0) / glm::length(s.p3 - s.p0) - (previous - s.p0) / glm::length(previous - s.p0);
        Coordinates normal(1.0f, 0.0f);
        const double length = double(glm::length(e));
        if (length > 1e-5)
            normal = Coordinates(float(e.y / length), float(-e.x / length));
        const std::size_t j = std::size_t(base + i);
        m_polygonVertices[j] = position;
        m_polygonSamples[j] = position;
        m_polygonNormals[j] = normal * side;
    }
}

bool Curve::probeOutside(int sample, std::uint64_t& edgesTested) const
{
    const Coordinates probe = m_samples[std::size_t(sample)] + 1e-6f * m_sampleNormals[std::size_t(sample)];
    return !m_outlineIndex->contains(probe, edgesTested);
}

void Curve::orientSample(int sample, std::uint64_t& edgesTested)
{
    if (probeOutside(sample, edgesTested))
        m_sampleNormals[std::size_t(sample)] = -m_sampleNormals[std::size_t(sample)];
}

void Curve::refreshCentroid()
{
    m_centroid = m_outlineIndex ? m_outlineIndex->centroid() : OutlineIndex::centroidOf(m_samples);
    notifySceneObjects();
}

void Curve::orientSegmentNormals(int segment, bool reinitialiseBackends, bool curveMode)
{
    ThreadAwareLocker geometry(geometryMutex());
    scheduleRecenter();
    if (curveMode) {
        const int n = anchorCount();
        const int first = samplesPerSegment * segment;
        const int last = std::min(samplesPerSegment * n - 1, samplesPerSegment * segment + samplesPerSegment);
        if (!ov_assert(first >= 0 && last < int(m_samples.size()), message(__LINE__, QStringLiteral("Out of bounds !"))))
            return;
        if (!outlineIndexInStep())
            rebuildOutlineIndex();
        std::uint64_t tested = 0;
        for (int j = first; j <= last; ++j)
            orientSample(j, tested);
        if (segment == n - 1)
            orientSample(0, tested);
        workCounters().edgesTested += tested;
        refreshCentroid();
    }
    if (reinitialiseBackends)
        reinitializeBackends();
}

void Curve::smoothAnchorNormal(int anchor)
{
    const int total = int(m_sampleNormals.size());
    const int j = anchor * samplesPerSegment;
    // Samples made for another count of anchors have no such sample.
    if (j < 0 || j >= total)
        return;
    const Coordinates sum = m_sampleNormals[std::size_t((j + 1) % total)]
        + m_sampleNormals[std::size_t((j - 1 + total) % total)];
    const float length = glm::length(sum);
    // At a cusp the two sides cancel: keep the sample's own normal.
    if (length > 1e-12f)
        m_sampleNormals[std::size_t(j)] = sum / length;
}

void Curve::smoothPointNormals()
{
    const int n = anchorCount();
    for (int k = 0; k < n; ++k)
        smoothAnchorNormal(k);
}

void Curve::rebuildTriangles(bool curveMode)
{
    Triangles& target = curveMode ? m_triangles : m_polygonTriangles;
    if (curveMode) {
        const std::size_t v = m_vertices.size();
        // The fan depends only on the number of vertices: every curve with
        // as many holds the same list.
        if (v >= 2) {
            if (m_fanVertexCount != v || !m_sharedTriangles)
                m_sharedTriangles = fanTriangles(v);
            Triangles().swap(target);
            m_fanVertexCount = v;
            return;
        }
        m_sharedTriangles.reset();
        target.clear();
        m_fanVertexCount = 0;
    } else {
        target.clear();
        const std::vector<std::uint32_t> indices = Triangulator::triangulate(m_polygonVertices);
        target.assign(indices.begin(), indices.end());
    }
    if (target.empty()) {
        qWarning() << "Indices is empty !";
        target = {0, 0, 0};
        if (curveMode)
            m_fanVertexCount = 0;
    }
    if (!curveMode)
        indexPolygonTriangles();
}

std::shared_ptr<const GeoObject::Triangles> Curve::fanTriangles(std::size_t vertexCount)
{
    // Per thread, so no lock: the GUI thread builds the curves of a loaded
    // show, the render thread those that gain or lose points. A list no
    // curve holds any more is dropped at the next look-up.
    thread_local std::map<std::size_t, std::weak_ptr<const Triangles>> made;
    for (auto it = made.begin(); it != made.end();)
        it = it->second.expired() ? made.erase(it) : std::next(it);
    std::weak_ptr<const Triangles>& slot = made[vertexCount];
    if (std::shared_ptr<const Triangles> shared = slot.lock())
        return shared;
    auto triangles = std::make_shared<Triangles>();
    triangles->reserve(3 * (vertexCount - 1));
    const std::uint32_t ring = std::uint32_t(vertexCount - 1);
    for (std::uint32_t i = 0; i + 1 < vertexCount; ++i)
        triangles->insert(triangles->end(), {i, (i + 1) % ring, ring - 1});
    std::shared_ptr<const Triangles> shared = std::move(triangles);
    slot = shared;
    return shared;
}

void Curve::tessellate(bool curveMode)
{
    ThreadAwareLocker geometry(geometryMutex());
    const int n = anchorCount();
    // Segments are independent: each writes only its own samples.
#pragma omp parallel for schedule(static) if (n * (curveMode ? samplesPerSegment : 1) > parallelPoints)
    for (int k = 0; k < n; ++k)
        sampleSegmentPoints(k, curveMode);
    workCounters().samplesWritten += std::uint64_t(n) * (curveMode ? samplesPerSegment : polygonSamplesPerSegment);
    if (!curveMode)
        m_polygonNormalsClockwise = m_isClockwise;

    scheduleRecenter();
    if (curveMode) {
        rebuildOutlineIndex();
        // Segment by segment, an anchor's sample is probed twice (as the end
        // of one segment and the start of the next); doing both probes in
        // one iteration gives the same normals in any thread order.
        const int total = int(m_samples.size());
        std::uint64_t tested = 0;
#pragma omp parallel for schedule(static) reduction(+ : tested) if (total > parallelProbes)
        for (int j = 0; j < total; ++j) {
            orientSample(j, tested);
            if (j % samplesPerSegment == 0)
                orientSample(j, tested);
        }
        workCounters().edgesTested += tested;
        refreshCentroid();
        m_vertices.back() = m_centroid;
        smoothPointNormals();
    }
    rebuildTriangles(curveMode);
}

void Curve::updateSegmentMiddles()
{
    m_segmentMiddles.clear();
    for (std::size_t j = samplesPerSegment / 2; j < m_vertices.size(); j += samplesPerSegment)
        m_segmentMiddles.push_back(&m_vertices[j]);
}

void Curve::rebuildTessellation()
{
    ThreadAwareLocker geometry(geometryMutex());
    const std::size_t n = std::size_t(anchorCount());
    m_samples.resize(n * samplesPerSegment);
    m_sampleNormals.resize(n * samplesPerSegment);
    m_vertices.resize(n * samplesPerSegment + 1);
    tessellate(true);
    updateSegmentMiddles();
    reinitializeBackends();
    rebuildPolygonSet();
}

void Curve::rebuildPolygonSet()
{
    ThreadAwareLocker geometry(geometryMutex());
    const std::size_t n = std::size_t(anchorCount());
    m_polygonSamples.resize(n * polygonSamplesPerSegment);
    m_polygonNormals.resize(n * polygonSamplesPerSegment);
    m_polygonVertices.resize(n * polygonSamplesPerSegment);
    tessellate(false);
    reinitializeCurveSampleBackends(*this);
}

void Curve::retessellateAroundHandle(const HandleID& handle)
{
    ThreadAwareLocker geometry(geometryMutex());
    // The centre handle is part of no segment: nothing to rebuild.
    if (!handle.isNull() && handle == centerHandle())
        return;
    if (handle.isNull()) {
        tessellate(true);
    } else {
        const Located found = locate(handle);
        if (found.point) {
            const int n = anchorCount();
            const int size = 3 * n;
            const int role = found.index % 3;
            const int anchorIndex = role == 0 ? found.index : role == 1 ? found.index - 1 : (found.index + 1) % size;
            const int q = anchorIndex / 3;
            const int p = (q - 1 + n) % n;
            // A dropped index is made from the samples before they change.
            OutlineIndex* index = outlineIndexInStep();
            sampleSegmentPoints(p, true);
            sampleSegmentPoints(q, true);
            workCounters().samplesWritten += (p == q ? 1 : 2) * samplesPerSegment;
            if (index)
                index->update(m_samples, p * samplesPerSegment, std::min(n, 2) * samplesPerSegment);
            orientSegmentNormals(p, false, true);
            orientSegmentNormals(q, false, true);
            smoothAnchorNormal(p);
            smoothAnchorNormal(q);
            smoothAnchorNormal((q + 1) % n);
            rebuildTriangles(true);
            if (m_isPolygon && resamplePolygonAround(q))
                return;
        }
    }
    if (m_isPolygon)
        rebuildPolygonSet();
}

namespace {

// Twice the signed area of the triangle a, b, c.
double polygonTwiceArea(const Coordinates& a, const Coordinates& b, const Coordinates& c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Whether the segments ab and cd cross or touch (shared end points excepted
// by the caller).
bool polygonEdgesMeet(const Coordinates& a, const Coordinates& b, const Coordinates& c, const Coordinates& d)
{
    const double d1 = polygonTwiceArea(a, b, c);
    const double d2 = polygonTwiceArea(a, b, d);
    const double d3 = polygonTwiceArea(c, d, a);
    const double d4 = polygonTwiceArea(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    const auto onSegment = [](const Coordinates& p, const Coordinates& q, const Coordinates& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y
            && r.y <= std::max(p.y, q.y);
    };
    return (d1 == 0 && onSegment(a, b, c)) || (d2 == 0 && onSegment(a, b, d)) || (d3 == 0 && onSegment(c, d, a))
        || (d4 == 0 && onSegment(c, d, b));
}

} // namespace

void Curve::indexPolygonTriangles()
{
    const std::size_t count = m_polygonVertices.size();
    const std::size_t triangles = m_polygonTriangles.size() / 3;
    m_polygonTriangleOffsets.assign(count + 1, 0);
    m_polygonTrianglesAround.clear();
    double area = 0.0;
    for (std::size_t t = 0; t < triangles; ++t) {
        for (int corner = 0; corner < 3; ++corner) {
            const std::uint32_t vertex = m_polygonTriangles[3 * t + std::size_t(corner)];
            if (vertex >= count) {
                m_polygonTriangleOffsets.clear();
                return;
            }
            ++m_polygonTriangleOffsets[vertex + 1];
        }
        area += polygonTwiceArea(m_polygonVertices[m_polygonTriangles[3 * t]],
                                 m_polygonVertices[m_polygonTriangles[3 * t + 1]],
                                 m_polygonVertices[m_polygonTriangles[3 * t + 2]]);
    }
    // A polygon cut into nothing (the fallback triangle) is always cut again.
    if (!(std::abs(area) > 0.0)) {
        m_polygonTriangleOffsets.clear();
        return;
    }
    m_polygonTriangleSide = area < 0.0 ? -1.0 : 1.0;
    for (std::size_t i = 0; i < count; ++i)
        m_polygonTriangleOffsets[i + 1] += m_polygonTriangleOffsets[i];
    m_polygonTrianglesAround.resize(m_polygonTriangleOffsets[count]);
    std::vector<std::uint32_t> filled(m_polygonTriangleOffsets.begin(), m_polygonTriangleOffsets.end() - 1);
    for (std::size_t t = 0; t < triangles; ++t)
        for (int corner = 0; corner < 3; ++corner)
            m_polygonTrianglesAround[filled[m_polygonTriangles[3 * t + std::size_t(corner)]]++] = std::uint32_t(t);
}

bool Curve::resamplePolygonAround(int anchor)
{
    const int n = anchorCount();
    const int count = n * polygonSamplesPerSegment;
    if (n < 4 || int(m_polygonVertices.size()) != count || m_polygonTriangles.size() < 3)
        return false;
    // Resampling three segments gives their normals the present side; once
    // the outline has turned over, the other segments' normals face the old
    // one and every segment is sampled again.
    if (m_isClockwise != m_polygonNormalsClockwise)
        return false;
    // The anchor's two segments moved; the next segment's first normal
    // looks back at the anchor.
    const int before = (anchor - 1 + n) % n;
    for (int segment : {before, anchor, (anchor + 1) % n})
        sampleSegmentPoints(segment, false);
    workCounters().samplesWritten += 3 * polygonSamplesPerSegment;
    scheduleRecenter();

    // The triangles stay a triangulation of the moved polygon when none of
    // them turned over (each point is then covered as many times as the
    // outline winds around it) and the outline still crosses itself nowhere
    // (so that is once inside, never outside). Otherwise the polygon is cut
    // again from scratch.
    const std::vector<Coordinates>& v = m_polygonVertices;
    if (m_polygonTriangleOffsets.size() != std::size_t(count) + 1)
        return false;
    // Only the triangles around the resampled vertices can have turned; the
    // side is the one all triangles had when the polygon was cut.
    const int first = before * polygonSamplesPerSegment;
    const int resampled = 3 * polygonSamplesPerSegment;
    for (int e = 0; e < resampled; ++e) {
        const std::size_t vertex = std::size_t((first + e) % count);
        for (std::uint32_t k = m_polygonTriangleOffsets[vertex]; k < m_polygonTriangleOffsets[vertex + 1]; ++k) {
            const std::size_t t = 3 * std::size_t(m_polygonTrianglesAround[k]);
            const Coordinates& a = v[m_polygonTriangles[t]];
            const Coordinates& b = v[m_polygonTriangles[t + 1]];
            const Coordinates& c = v[m_polygonTriangles[t + 2]];
            // A flat triangle (a segment's middle sample lies on its chord)
            // covers nothing either way: its area is then only the rounding
            // of the coordinates, a few units of their last place times its
            // size.
            const float size = std::max({glm::length(b - a), glm::length(c - a), glm::length(c - b)});
            const float magnitude = std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y),
                                              std::abs(c.x), std::abs(c.y), 1e-3f});
            if (m_polygonTriangleSide * polygonTwiceArea(a, b, c)
                < -8.0 * double(FLT_EPSILON) * double(magnitude) * double(size))
                return false;
        }
    }
    // The edges that moved, and the box around them: an edge outside the
    // box meets none of them.
    const int movedEdges = 2 * polygonSamplesPerSegment + 1;
    Coordinates low = v[std::size_t((first - 1 + count) % count)];
    Coordinates high = low;
    for (int e = 0; e < movedEdges; ++e) {
        const Coordinates& p = v[std::size_t((first + e) % count)];
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    for (int j = 0; j < count; ++j) {
        const int j1 = (j + 1) % count;
        const Coordinates& c = v[std::size_t(j)];
        const Coordinates& d = v[std::size_t(j1)];
        if (std::max(c.x, d.x) < low.x || std::min(c.x, d.x) > high.x || std::max(c.y, d.y) < low.y
            || std::min(c.y, d.y) > high.y)
            continue;
        for (int e = 0; e < movedEdges; ++e) {
            const int i = (first - 1 + e + count) % count;
            const int i1 = (i + 1) % count;
            if (j == i || j == i1 || j1 == i)
                continue;
            if (polygonEdgesMeet(v[std::size_t(i)], v[std::size_t(i1)], c, d))
                return false;
        }
    }
    return true;
}

} // namespace OV2
