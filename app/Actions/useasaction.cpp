/*
 * Switches a fixed set of shapes between shape and mask, and back again. The constructor gathers
 * the selected shapes whose kind matches m_asShape; redo notes their group places and sets the
 * opposite kind, and undo sets the old kind first and restores those places afterwards. Both go
 * through setMask, which reports completion once for the whole set.
 */
#include "app/Actions/useasaction.h"

#include "app/Actions/objecttodelete.h"

#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

#include <memory>

namespace OV2 {

UseAsAction::UseAsAction(MappingID mappingId, bool asShape)
    : MappingAction(mappingId)
    , m_asShape(asShape)
{
    if (!MappingManager::exists())
        return;
    MappingManager::instance()->applyToMapping(mappingId, [this](Mapping& map) {
        for (const MappingGeoObject* shape : map.selectedMappingGeoObjects())
            if (shape->mask() == m_asShape)
                m_shapes.push_back(shape->id());
    });
}

void UseAsAction::setMask(bool mask, const Completion& done) const
{
    if (m_shapes.empty() || !MappingManager::exists()) {
        done();
        return;
    }
    // Shared by the callbacks: with three shapes it goes 3, 2, 1, 0, and the last callback alone
    // runs done.
    auto left = std::make_shared<std::size_t>(m_shapes.size());
    for (MappingGeoObjectID id : m_shapes)
        MappingManager::instance()->setMappingGeoObjectMask(m_mappingId, id, mask, [left, done] {
            if (--*left == 0)
                done();
        });
}

void UseAsAction::doRedo(const Completion& done)
{
    // A shape changing kind changes sublist: its undo puts it back where
    // it was in the sublist it leaves now.
    m_places = groupPlacesOf(m_mappingId, m_shapes);
    setMask(!m_asShape, done);
}

void UseAsAction::doUndo(const Completion& done)
{
    auto places = std::make_shared<std::vector<GroupPlace>>(m_places);
    setMask(m_asShape, [places, done] {
        restoreGroupPlaces(*places);
        done();
    });
}

} // namespace OV2
