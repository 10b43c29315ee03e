#include "src/geometry/maps/mappingtransformer.h"

#include "src/core/base/ovcheck.h"
#include "src/core/glmanager.h"
#include "src/geometry/boundingbox.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/guithreadposter.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmeasures.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/piececountdown.h"
#include "src/geometry/maps/placedpoints.h"
#include "src/ressource/animableparameterbase.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace OV2 {

MappingTransformer::MappingTransformer(Mapping& map)
    : m_map(map)
{
}

std::shared_ptr<PieceCountdown> MappingTransformer::countdownFor(const std::shared_ptr<PlacedPoints>& placed,
                                                                            std::function<void()> completion)
{
    const std::weak_ptr<bool> alive = m_map.m_alive;
    return PieceCountdown::create([this, alive, placed, completion] {
        if (auto a = alive.lock(); a && *a) {
            // The operation itself left the box right; only a point put
            // back changes it.
            if (placed->putBack([this](HandleID id) { return m_map.mappingPoint(id); }))
                m_map.updateSelectedPointsBox();
        }
        if (completion)
            completion();
    });
}

std::function<void()> MappingTransformer::geometryPiece(const std::shared_ptr<PieceCountdown>& countdown)
{
    const std::weak_ptr<bool> alive = m_map.m_alive;
    return [this, countdown, alive] {
        GuiThreadPoster::deliver([this, countdown, alive] {
            if (auto a = alive.lock(); a && *a)
                emit m_map.mappingStateChanged();
            countdown->done();
        });
    };
}

void MappingTransformer::notePlaced(PlacedPoints& placed, MappingPoint* point, Coordinates to)
{
    placed.note(point, to);
}

void MappingTransformer::transformMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids,
                                                    const Mapping::PointTransform& pointTransform,
                                                    const Mapping::GeometryTransform& geometryTransform,
                                                    std::function<void()> completion)
{
    auto placed = std::make_shared<PlacedPoints>(++m_map.m_nextMoveGeneration);
    const auto countdown = countdownFor(placed, std::move(completion));
    const auto piece = geometryPiece(countdown);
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
    const quint64 pass = ++m_map.m_visitPass;
    shapes.reserve(ids.size());
    for (MappingGeoObjectID id : ids) {
        MappingGeoObject* shape = m_map.verifiedShape(id, "transformMappingGeoObjects");
        if (!shape)
            continue;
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
                    const MappingGeoObject* holder = m_map.mappingGeoObject(h.mappingGeoObjectId);
                    if (!holder || holder->visitMark != pass)
                        onlyTransformed = false;
                }
            targets.push_back({p, pointTransform(p->coordinates()), !onlyTransformed});
        }
        for (MappingPoint* w : shape->warpHandles())
            targets.push_back({w, pointTransform(w->coordinates()), false});
        // The grid's records without a point follow as plain values.
        shape->forEachPlainWarpRecord(
            [&](MappingGeoObject::WarpRecord& r) { r.coordinates = pointTransform(r.coordinates); });
    }
    for (MappingGeoObject* shape : shapes) {
        countdown->add();
        geometryTransform(*shape, piece);
    }
    const MappingPoint::PixelFrame frame = MappingPoint::PixelFrame::current();
    placed->reserve(targets.size());
    for (const Target& t : targets) {
        if (t.viaMove) {
            countdown->add();
            m_map.moveMappingPoint(t.point, t.to, true, accept, PieceCountdown::piece(countdown));
        } else {
            t.point->pushCoordinatesToParameters(t.to, frame);
            notePlaced(*placed, t.point, t.to);
        }
    }
    m_map.m_selectionFrame.transform(pointTransform);
    m_map.updateSelectedPointsBox();
    emit m_map.mappingStateChanged();
    countdown->done();
}

void MappingTransformer::rotateMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids, Coordinates centre,
                                                 float angle, std::function<void()> completion)
{
    GLManager* manager = Mapping::glManager();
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

void MappingTransformer::scaleMappingGeoObjects(const std::vector<MappingGeoObjectID>& ids, Coordinates centre,
                                                float sx, float sy, std::function<void()> completion)
{
    GLManager* manager = Mapping::glManager();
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

void MappingTransformer::scalePlayerToAspectRatio(MappingGeoObjectID id, float ratio, std::function<void()> completion)
{
    MappingGeoObject* shape = m_map.mappingGeoObject(id);
    if (!shape) {
        if (completion)
            completion();
        return;
    }
    std::vector<Coordinates> positions;
    for (const MappingPoint* p : shape->points())
        positions.push_back(p->coordinates());
    const BoundingBox box = BoundingBox::fromCoordinates(positions);
    const float w = mappingmeasures::distance(box.corners[0], box.corners[1]);
    const float h = mappingmeasures::distance(box.corners[0], box.corners[3]);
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

std::vector<std::pair<HandleID, HandleID>> MappingTransformer::translateSelection(
    Coordinates delta, bool splitShared, const Mapping::ShapeFilter& shapeFilter,
    const Mapping::MoveFilter& pointValidator, std::function<void()> completion)
{
    std::vector<std::pair<HandleID, HandleID>> pairs;
    if (splitShared) {
        // Only a point that more than one shape holds can be split; the
        // others (nearly all of a drag's points) are passed over here, and
        // the split, which changes the selection, runs on a copy.
        std::vector<MappingPoint*> shared;
        for (MappingPoint* p : m_map.m_selectedMappingPoints)
            if (p->handles().size() > 1 && p->kind() != MappingPointKind::Tangent)
                shared.push_back(p);
        for (MappingPoint* p : shared)
            if (MappingPoint* fresh = m_map.splitMappingPoint(p, std::nullopt))
                pairs.emplace_back(p->handleId, fresh->handleId);
    }

    auto placed = std::make_shared<PlacedPoints>(++m_map.m_nextMoveGeneration);
    const auto countdown = countdownFor(placed, std::move(completion));
    const auto piece = geometryPiece(countdown);
    const auto pieceDone = PieceCountdown::piece(countdown);
    const auto accept = [](MappingPoint*, Coordinates, bool) { return true; };
    GLManager* manager = Mapping::glManager();

    // Marks instead of sets: a drag of a whole show visits every point.
    const quint64 pass = ++m_map.m_visitPass;
    std::vector<MappingGeoObject*> dragged;
    for (MappingGeoObject* shape : m_map.m_selectedMappingGeoObjects)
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
    std::size_t expected = m_map.m_selectedMappingPoints.size();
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
                const MappingGeoObject* holder = m_map.mappingGeoObject(h.mappingGeoObjectId);
                if (holder && holder->visitMark != pass)
                    sharedWithStill = true;
            }
        targets.push_back({p, p->coordinates() + delta, sharedWithStill, true});
    };
    // One read of the pixel space for the whole drag.
    const MappingPoint::PixelFrame frame = MappingPoint::PixelFrame::current();
    // A record without a point moves as its point would: the place, and
    // both ends of its range by the same step.
    const auto dragRecord = [&](MappingGeoObject::WarpRecord& r) {
        r.coordinates += delta;
        for (int axis = 0; axis < 2; ++axis) {
            const float d = axis == 0 ? delta.x : delta.y;
            r.rangeLeft[axis] = frame.toPixel(frame.toGl(r.rangeLeft[axis], axis) + d, axis);
            r.rangeRight[axis] = frame.toPixel(frame.toGl(r.rangeRight[axis], axis) + d, axis);
        }
    };
    for (MappingGeoObject* shape : dragged) {
        for (MappingPoint* p : shape->points())
            visit(p);
        // Inactive warp points too: the geometry moves every handle of the
        // grid, and a point left behind would be off once it shows again.
        for (MappingPoint* w : shape->warpHandles())
            visit(w);
        shape->forEachPlainWarpRecord([&](MappingGeoObject::WarpRecord& r) { dragRecord(r); });
        if (shape->hasCustomCenter())
            visit(shape->customCenter());
    }
    for (MappingPoint* p : m_map.m_selectedMappingPoints) {
        if (p->visitMark == pass)
            continue;
        // The selected flag and the selection list go together.
        if (p->kind() == MappingPointKind::Tangent && p->anchor() && p->anchor()->selected)
            continue;
        targets.push_back({p, p->coordinates() + delta, true, false});
    }
    // One render task, and one report back, for every dragged shape.
    if (!dragged.empty()) {
        countdown->add();
        if (manager) {
            std::vector<GeoObjectID> geometries;
            geometries.reserve(dragged.size());
            for (const MappingGeoObject* shape : dragged)
                geometries.push_back(shape->geoObjectId());
            manager->translateGeoObjects(std::move(geometries), delta, piece);
        } else {
            piece();
        }
    }
    placed->reserve(targets.size());
    for (const Target& t : targets) {
        if (t.viaMove) {
            t.point->translateAnimationRange(delta, frame);
            countdown->add();
            m_map.moveMappingPoint(t.point, t.to, t.force, t.force ? Mapping::MoveFilter(accept) : pointValidator,
                                   pieceDone);
        } else {
            // The step is announced once below, for the whole selection.
            t.point->translateWithRange(t.to, delta, frame);
            notePlaced(*placed, t.point, t.to);
        }
    }

    m_map.m_selectionFrame.translate(delta);
    m_map.m_selectedPointsBox.translate(delta);
    m_map.m_selectionCentre = m_map.m_selectionCentre + delta;
    // The centres written quietly, to the panels that show them.
    AnimableParameterBase::announceQuietWrites();
    emit m_map.mappingStateChanged();
    countdown->done();
    return pairs;
}

} // namespace OV2
