#include "app/Actions/objecttodelete.h"

#define OBJECTTODELETE_UNIT "app/Actions/objecttodelete"

#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/abstractgroupobject.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

namespace OV2 {

namespace {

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
    m_groupOfSequence.clear();
    for (MappingGeoObjectView* view : geo->views()) {
        const auto* object = dynamic_cast<const AbstractGroupObject*>(view);
        if (!ov_verify(object != nullptr,
                       OV_CHECK_MSG(OBJECTTODELETE_UNIT, QStringLiteral("Dynamic cast failed, view is not a GroupObject"))))
            continue;
        m_groupOfSequence.emplace(object->sceneID, object->groupID);
    }
    m_blueprint = geo->createBlueprint(true);
    return true;
}

bool ObjectToDelete::removeObject(MappingID mappingId)
{
    if (!m_blueprint || !refresh(mappingId))
        return false;
    m_mappingId = mappingId;
    MappingManager::instance()->removeMappingGeoObject(mappingId, shapeId());
    return true;
}

} // namespace OV2

#include "app/sequences/sequencemanager.h"

#include <memory>

namespace OV2 {

void rebuildObjects(MappingID mappingId, const std::vector<ObjectToDelete*>& records,
                    std::function<void(MappingGeoObjectID, ObjectToDelete*)> onRestored,
                    std::function<void()> completion)
{
    std::vector<ObjectToDelete*> valid;
    std::vector<const MappingGeoObjectBlueprint*> blueprints;
    for (ObjectToDelete* r : records)
        if (r && r->isValid()) {
            valid.push_back(r);
            blueprints.push_back(r->blueprint());
        }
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
            auto left = std::make_shared<std::size_t>(valid.size());
            auto countDown = [left, finish, select] {
                if (--*left != 0)
                    return;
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
                if (id.isNull() || objects.empty() || !SequenceManager::exists()) {
                    oneDone();
                    continue;
                }
                auto objectsLeft = std::make_shared<std::size_t>(objects.size());
                for (const auto& object : objects) {
                    std::shared_ptr<GroupObjectBlueprint> copy(object->clone());
                    copy->mappingGeoObjectID = id;
                    SequenceManager::instance()->restoreGroupObject(id, copy->sceneID, copy->groupID, copy,
                                                                    [objectsLeft, oneDone] {
                                                                        if (--*objectsLeft == 0)
                                                                            oneDone();
                                                                    });
                }
            }
        },
        mappingId, blueprints);
}

} // namespace OV2
