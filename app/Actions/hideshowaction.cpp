/*
 * Sets the visibility of the objects that a list of shapes has in one sequence's groups, and gives
 * each its earlier state back on undo. The same scan of the map serves the constructor, which
 * takes the distinct groups from it, and redo, which keeps it for undo. Changes go through
 * SequenceShapes by identifier, so no pointer into the map is held between runs.
 */
#include "app/Actions/hideshowaction.h"

#include "app/canvasinvalidation.h"
#include "app/Actions/sequenceshapes.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/abstractgroupobject.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

#include <algorithm>

namespace OV2 {

HideShowAction::HideShowAction(MappingID mappingId, SceneID sceneId, bool visible,
                               std::list<MappingGeoObjectID> shapes)
    : MappingAction(mappingId)
    , m_visibilitySceneId(sceneId)
    , m_visible(visible)
    , m_shapeIds(std::move(shapes))
{
    // Each group is listed once: three shapes in group 7 give a single entry. The list is made
    // here and reused by every redo.
    for (const Former& f : collect())
        if (std::find(m_groupIds.begin(), m_groupIds.end(), f.group) == m_groupIds.end())
            m_groupIds.push_back(f.group);
}

std::vector<HideShowAction::Former> HideShowAction::collect() const
{
    std::vector<Former> out;
    if (!MappingManager::exists())
        return out;
    const Mapping* map = MappingManager::instance()->mapping(m_mappingId);
    if (!ov_verify(map != nullptr, OV_CHECK_MSG("app/Actions/hideshowaction", QStringLiteral("No such mapping ID"))))
        return out;
    for (MappingGeoObjectID id : m_shapeIds) {
        const MappingGeoObject* shape = map->mappingGeoObject(id);
        if (!ov_verify(shape != nullptr,
                       OV_CHECK_MSG("app/Actions/hideshowaction", QStringLiteral("ID does not exist in map"))))
            continue;
        for (MappingGeoObjectView* view : shape->views()) {
            const auto* object = dynamic_cast<const AbstractGroupObject*>(view);
            if (!ov_verify(object != nullptr, OV_CHECK_MSG("app/Actions/hideshowaction",
                                                           QStringLiteral("Not an AbstractGroupObject, change design ?"))))
                continue;
            // A shape's views may belong to several sequences; those of other sequences are
            // neither recorded nor used to find groups.
            if (object->sceneID == m_visibilitySceneId)
                out.push_back({object->groupID, id, object->visible});
        }
    }
    return out;
}

void HideShowAction::doRedo(const Completion& done)
{
    // Must come before the changes below, or undo would restore the new state.
    m_former = collect();
    if (SequenceShapes* sequences = SequenceShapes::installed()) {
        const std::vector<MappingGeoObjectID> shapes(m_shapeIds.begin(), m_shapeIds.end());
        for (quint32 group : m_groupIds)
            sequences->setGroupObjectsVisible(m_visibilitySceneId, group, shapes, m_visible);
    }
    markCanvasDirty();
    done();
}

void HideShowAction::doUndo(const Completion& done)
{
    // One call per object, because objects of one group can differ: if A was hidden and B visible
    // before hiding both, undo passes false for A and true for B.
    if (SequenceShapes* sequences = SequenceShapes::installed())
        for (const Former& f : m_former)
            sequences->setGroupObjectsVisible(m_visibilitySceneId, f.group, {f.shape}, f.visible);
    markCanvasDirty();
    done();
}

} // namespace OV2
