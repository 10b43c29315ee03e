#pragma once

// The world of the editing-action tests: the group tests' map (faces A, B, C
// and player P) with a fourth face D that shares its left edge with A's
// right edge and has a centre of its own; two sequences of that map, the
// first with groups 1 (A, B) and 2 (C, P), the second with group 1 (A, C).
// snapshot() writes down what an action may change and its undo must give
// back: every shape with its identifiers, flags, points, tangents and group
// objects, and every group of every sequence with its objects in order.

#include "app/Groups/support_groupfixture.h"

#include "app/Actions/sequenceormappingaction.h"
#include "src/core/base/threadawarelocker.h"
#include "src/geometry/curve.h"
#include "src/geometry/maps/abstractgroupobject.h"
#include "src/geometry/maps/mappingpoint.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace OV2::test {

class ActionsFixture : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        if (HasFatalFailure())
            return;
        auto d = polygon(square(-0.6f, 0.5f, 0.3f), QStringLiteral("D"));
        d->customCenter = Coordinates(-0.4f, 0.3f);
        bool done = false;
        map->addObjectsFromBlueprints(
            [&](SharedMGOIDVec ids, std::function<void()>) {
                D = ids->at(0);
                done = true;
            },
            {d.get()});
        ASSERT_TRUE(spinUntil([&] { return done; }));
        map->weldCoincidentPoints();
        settle();

        g1 = makeGroup(1);
        g2 = makeGroup(2);
        ASSERT_TRUE(g1 && g2);
        add(*g1, A);
        add(*g1, B);
        add(*g2, C);
        add(*g2, P);

        gl->post([&] { secondId = gl->sceneManager()->addScene(SceneID()); }, true);
        second = sequences->addSequence(secondId);
        ASSERT_NE(second, nullptr);
        second->setMappingId(mid);
        second->setInitialized(true);
        OV_GroupContent* other = nullptr;
        done = false;
        second->createGroupContent(1, QColor(Qt::blue), [&](OV_GroupContent* g) {
            other = g;
            done = true;
        });
        ASSERT_TRUE(spinUntil([&] { return done; }));
        settle();
        ASSERT_NE(other, nullptr);
        add(*other, A);
        add(*other, C);
        second->setCurrentGroup(1);
        sequences->setEditedSequence(sceneId);
        map->setAllSelected(false, false);
        settle();
    }

    // Every render task and the replies it queued have run, and no curve
    // still waits to put its centre back on its centroid: that re-centring
    // runs from the event loop after an edit of the outline and sends
    // render tasks of its own.
    void settle()
    {
        GroupFixture::settle();
        auto recentring = [this] {
            const Mapping* current = maps->mapping(mid);
            if (!current)
                return false;
            for (const MappingGeoObject* s : current->mappingGeoObjects()) {
                ThreadAwareLocker guard;
                if (const auto* curve = dynamic_cast<const Curve*>(s->lockedGeoObject(guard));
                    curve && curve->isRecenterPending())
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(spinUntil([&] { return !recentring(); }));
        GroupFixture::settle();
    }

    static std::string number(float v)
    {
        const long r = std::lround(double(v) * 1e4);
        return std::to_string(r == 0 ? 0 : r);
    }
    static std::string at(Coordinates c) { return "(" + number(c.x) + "," + number(c.y) + ")"; }

    std::string snapshot() const
    {
        std::ostringstream out;
        // Read through the manager: a map removed and rebuilt is a new object.
        const Mapping* current = maps->mapping(mid);
        std::vector<MappingGeoObject*> shapes;
        if (current)
            shapes.assign(current->mappingGeoObjects().begin(), current->mappingGeoObjects().end());
        else
            out << "no map " << mid.value() << "\n";
        out << "maps " << maps->mappingCount() << "\n";
        std::sort(shapes.begin(), shapes.end(),
                  [](const MappingGeoObject* a, const MappingGeoObject* b) { return a->id().value() < b->id().value(); });
        for (const MappingGeoObject* s : shapes) {
            out << "shape " << s->id().value() << " '" << s->name().toStdString() << "' kind " << int(s->kind())
                << (s->locked() ? " locked" : "") << (s->mask() ? " mask" : "") << (s->isEllipse() ? " ellipse" : "")
                << "\n";
            for (const MappingPoint* p : s->points())
                out << "  point " << p->handleId.value() << " kind " << int(p->kind()) << " " << at(p->coordinates())
                    << " symmetry " << p->tangentSymmetryMode() << " shared by " << p->mappingGeoObjectIDs().size()
                    << "\n";
            if (s->isPlayer()) {
                const PlayerWarpBlueprint warp = s->createPlayerBlueprint(false);
                out << "  warp " << warp.nbHandlesX << "x" << warp.nbHandlesY << "\n";
                for (const MappingPoint* h : s->warpHandles())
                    if (h->isActive())
                        out << "    handle " << h->handleId.value() << " " << at(h->coordinates()) << "\n";
            }
            if (const MappingPoint* c = s->hasCustomCenter() ? s->customCenter() : nullptr)
                out << "  centre " << c->handleId.value() << " " << at(c->coordinates()) << "\n";
            {
                // The curve's own centre, and whether it follows the centroid.
                ThreadAwareLocker guard;
                if (const auto* curve = dynamic_cast<const Curve*>(s->lockedGeoObject(guard)))
                    out << "  curve centre " << at(curve->customCenterRef())
                        << (curve->centerFollowsCentroid() ? " follows" : " fixed") << "\n";
            }
            std::vector<std::string> views;
            for (MappingGeoObjectView* v : s->views())
                if (const auto* o = dynamic_cast<const AbstractGroupObject*>(v))
                    views.push_back("  in " + std::to_string(o->sceneID.value()) + "/" + std::to_string(o->groupID)
                                    + (o->visible ? "" : " hidden"));
            std::sort(views.begin(), views.end());
            for (const std::string& v : views)
                out << v << "\n";
        }
        for (SceneID id : sequences->sequenceIds()) {
            const SequenceBackend* seq = sequences->sequence(id);
            out << "sequence " << id.value() << " map " << seq->mappingId().value() << "\n";
            // Membership, flags and the drawing order of each sublist, front
            // first, with the number each object holds.
            for (const OV_GroupContent* g : seq->groupContents()) {
                out << "  group " << g->groupId << ":";
                for (const auto* list : {&g->shapes, &g->masks}) {
                    for (const AbstractGroupObject* o : *list)
                        out << " " << o->shapeID().value() << (o->visible ? "" : "h") << "#" << o->order;
                    out << " |";
                }
                out << "\n";
            }
        }
        return out.str();
    }

    void select(std::initializer_list<MappingGeoObjectID> ids)
    {
        map->setAllSelected(false, false);
        for (MappingGeoObjectID id : ids)
            maps->setMappingGeoObjectSelected(mid, id, true);
    }
    // The stack runs the action's first redo and waits for it.
    void push(std::unique_ptr<UndoRedoAction> action, bool alreadyDone = false)
    {
        undo->pushAction(std::move(action), alreadyDone);
        settle();
    }
    void undoOnce()
    {
        undo->undoLastDoneAction();
        settle();
    }
    void redoOnce()
    {
        undo->redoLastUndoneAction();
        settle();
    }
    MappingGeoObject& shape(MappingGeoObjectID id) const { return *map->mappingGeoObject(id); }
    // The vertex at a position shared by that many shapes.
    MappingPoint* vertexAt(Coordinates c, std::size_t holders) const
    {
        for (MappingPoint* p : map->mappingPoints())
            if (p->kind() == MappingPointKind::Vertex && std::abs(p->coordinates().x - c.x) < 1e-4f
                && std::abs(p->coordinates().y - c.y) < 1e-4f && p->mappingGeoObjectIDs().size() == holders)
                return p;
        return nullptr;
    }

    OV_GroupContent* g1 = nullptr;
    OV_GroupContent* g2 = nullptr;
    SceneID secondId;
    SequenceBackend* second = nullptr;
    MappingGeoObjectID D;
};

} // namespace OV2::test
