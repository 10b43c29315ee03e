/*
 * Keeps shapes as blueprints so that they can be removed from a map and rebuilt later, groups and
 * order included. Rebuilding has three stages: the map manager recreates the shapes, their group
 * objects are restored, and only then is the order inside the groups set. Shared counters link the
 * stages, since the callbacks may come at once or later. The order of the records matters, because
 * each index is read after the shapes removed earlier have left.
 */
#include "app/Actions/objecttodelete.h"

#define OBJECTTODELETE_UNIT "app/Actions/objecttodelete"

#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/abstractgroupobject.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

namespace OV2 {

namespace {

// Null stands for a missing manager, map or shape alike, so callers need one test only.
MappingGeoObject* findShape(MappingID mappingId, MappingGeoObjectID id)
{
    if (!MappingManager::exists())
        return nullptr;
    Mapping* map = MappingManager::instance()->mapping(mappingId);
    return map ? map->mappingGeoObject(id) : nullptr;
}
} // namespace

ObjectToDelete::ObjectToDelete(MappingID mappingId, MappingGeoObjectID shape)
    : m_mappingId(mappingId)
{
    MappingGeoObject* geo = findShape(mappingId, shape);
    if (!ov_verify(geo != nullptr, OV_CHECK_MSG(OBJECTTODELETE_UNIT, QStringLiteral("ID does not exist in map"))))
        return;
    // The group and index maps stay empty until refresh fills them at removal, so a record that
    // was never removed gives no places to restore.
    m_blueprint = geo->createBlueprint(true);
}

void ObjectToDelete::setShapeId(MappingGeoObjectID id)
{
    if (m_blueprint)
        m_blueprint->id = id;
}

bool ObjectToDelete::refresh(MappingID mappingId)
{
    MappingGeoObject* geo = findShape(mappingId, shapeId());
    if (!ov_verify(geo != nullptr, OV_CHECK_MSG(OBJECTTODELETE_UNIT, QStringLiteral("ID does not exist in map"))))
        return false;
    // Needed because emplace keeps an entry that is already there: without clearing, a second
    // removal would keep the groups and indexes of the first.
    m_groupOfSequence.clear();
    m_indexOfSequence.clear();
    for (MappingGeoObjectView* view : geo->views()) {
        const auto* object = dynamic_cast<const AbstractGroupObject*>(view);
        if (!ov_verify(object != nullptr,
                       OV_CHECK_MSG(OBJECTTODELETE_UNIT, QStringLiteral("Dynamic cast failed, view is not a GroupObject"))))
            continue;
        m_groupOfSequence.emplace(object->sceneID, object->groupID);
        m_indexOfSequence.emplace(object->sceneID, int(object->order));
    }
    m_blueprint = geo->createBlueprint(true);
    return true;
}

bool ObjectToDelete::removeObject(MappingID mappingId)
{
    // The refresh must come before the removal, as it reads the groups and order from the shape's
    // views. If it fails, the record has not been touched yet.
    if (!m_blueprint || !refresh(mappingId))
        return false;
    m_mappingId = mappingId;
    MappingManager::instance()->removeMappingGeoObject(mappingId, shapeId());
    return true;
}

} // namespace OV2

#include "app/Actions/sequencegroupedits.h"
#include "app/Actions/sequenceshapes.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace OV2 {

namespace {

// ids runs parallel to records and holds the identifiers the shapes have now, so a place names the
// rebuilt shape even if its identifier changed. Null marks a shape that was not rebuilt. Record
// order is kept, since restoreGroupPlaces needs the order of removal.
std::vector<GroupPlace> placesOf(const std::vector<ObjectToDelete*>& records, const std::vector<MappingGeoObjectID>& ids)
{
    std::vector<GroupPlace> places;
    for (std::size_t i = 0; i < records.size() && i < ids.size(); ++i) {
        if (ids[i].isNull())
            continue;
        const ObjectToDelete* r = records[i];
        for (const auto& [scene, group] : r->groupOfSequence()) {
            const auto index = r->indexOfSequence().find(scene);
            if (index != r->indexOfSequence().end())
                places.push_back({scene, group, ids[i], index->second});
        }
    }
    return places;
}
} // namespace

void rebuildObjects(MappingID mappingId, const std::vector<ObjectToDelete*>& records,
                    std::function<void(MappingGeoObjectID, ObjectToDelete*)> onRestored,
                    std::function<void()> completion)
{
    std::vector<ObjectToDelete*> valid;
    std::vector<const MappingGeoObjectBlueprint*> blueprints;
    for (ObjectToDelete* r : records)
        if (r && r->isValid()) {
            // Both lists grow together, so blueprint i belongs to record i, and the identifiers
            // that come back are matched to records by that position.
            valid.push_back(r);
            blueprints.push_back(r->blueprint());
        }
    // On this path onRestored does not run for any record; only the completion does.
    if (valid.empty() || !MappingManager::exists()) {
        if (completion)
            completion();
        return;
    }
    auto restored = std::make_shared<std::function<void(MappingGeoObjectID, ObjectToDelete*)>>(std::move(onRestored));
    auto finish = std::make_shared<std::function<void()>>(std::move(completion));
    MappingManager::instance()->addObjectsFromBlueprints(
        [valid, restored, finish](SharedMGOIDVec ids, std::function<void()> select) {
            const std::size_t made = ids ? ids->size() : 0;
            ov_verify(made == valid.size(),
                      OV_CHECK_MSG(OBJECTTODELETE_UNIT, QStringLiteral("Should have as much mgoids created as objects deleted when "
                                                        "action was undone")));
            // Starts at the full count before the loop below, so records that finish at once
            // cannot bring it to zero while others are still to be started.
            auto left = std::make_shared<std::size_t>(valid.size());
            auto madeIds = std::make_shared<std::vector<MappingGeoObjectID>>();
            // Padded with null when fewer shapes were made: with 3 records and 2 shapes the third
            // gets null, skips its group objects and still counts down, so the completion is
            // reached.
            for (std::size_t i = 0; i < valid.size(); ++i)
                madeIds->push_back(i < made ? ids->at(i) : MappingGeoObjectID());
            auto countDown = [left, finish, select, valid, madeIds] {
                if (--*left != 0)
                    return;
                // The order inside a group can only be set when all its shapes are back, hence
                // after the last record and before the selection and the completion.
                restoreGroupPlaces(placesOf(valid, *madeIds));
                if (select)
                    select();
                if (*finish)
                    (*finish)();
            };
            for (std::size_t i = 0; i < valid.size(); ++i) {
                ObjectToDelete* record = valid[i];
                const MappingGeoObjectID id = i < made ? ids->at(i) : MappingGeoObjectID();
                const auto& objects = record->blueprint()->groupObjects;
                auto oneDone = [restored, record, id, countDown] {
                    if (*restored)
                        (*restored)(id, record);
                    countDown();
                };
                SequenceShapes* sequences = SequenceShapes::installed();
                // No group object will report back in these cases, so the record has to be counted
                // here.
                if (id.isNull() || objects.empty() || !sequences) {
                    oneDone();
                    continue;
                }
                auto objectsLeft = std::make_shared<std::size_t>(objects.size());
                for (const auto& object : objects) {
                    // A clone, because the record must keep its own blueprint for the next rebuild
                    // while this copy takes the identifier the shape has now.
                    std::shared_ptr<GroupObjectBlueprint> copy(object->clone());
                    copy->mappingGeoObjectID = id;
                    sequences->restoreGroupObject(id, copy->sceneID, copy->groupID, copy, [objectsLeft, oneDone] {
                        if (--*objectsLeft == 0)
                            oneDone();
                    });
                }
            }
        },
        mappingId, blueprints);
}

std::vector<GroupPlace> groupPlacesOf(MappingID mappingId, const std::vector<MappingGeoObjectID>& shapes)
{
    std::vector<GroupPlace> places;
    // A shape that is gone is skipped, and one shown in several groups gives one place for each.
    for (MappingGeoObjectID shape : shapes)
        if (const MappingGeoObject* geo = findShape(mappingId, shape))
            for (MappingGeoObjectView* view : geo->views())
                if (const auto* object = dynamic_cast<const AbstractGroupObject*>(view))
                    places.push_back({object->sceneID, object->groupID, shape, int(object->order)});
    // Taken all at once: the back one first leaves the places in front of
    // it as they were.
    std::stable_sort(places.begin(), places.end(),
                     [](const GroupPlace& a, const GroupPlace& b) { return a.index > b.index; });
    return places;
}

// Each shape is sent to the back of its sublist first, then, last taken
// first, to its place: each place is then put back into the sublist as it
// was when the place was taken, so every shape lands where it was.
void restoreGroupPlaces(std::vector<GroupPlace> places)
{
    SequenceGroupEdits* sequences = SequenceGroupEdits::installed();
    if (!sequences)
        return;
    for (const GroupPlace& p : places)
        sequences->changeObjectOrder(p.scene, p.group, p.shape, std::numeric_limits<int>::max());
    // Take A B C D with B removed at index 1, then D at index 2 of A C D. Sending both to the back
    // gives A C B D; D to 2 gives A C D B, and B to 1 gives A B C D. Going forwards instead would
    // use B's index while D is not yet in its place.
    for (auto p = places.rbegin(); p != places.rend(); ++p)
        sequences->changeObjectOrder(p->scene, p->group, p->shape, p->index);
}

} // namespace OV2
