/*
 * Ties a view to the map shape it follows and keeps the two from pointing at each other after
 * either is gone. A view registers with its shape on construction and unregisters on destruction,
 * unless the shape went first and called detachFromShape. The function that finds shapes by
 * identifier is shared by all views and guarded by a mutex.
 */
#include "src/geometry/maps/mappinggeoobjectview.h"

#include "src/geometry/maps/abstractgroupobject.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mappinggeoobject.h"

#include <mutex>

namespace OV2 {

namespace {

std::mutex& locatorMutex()
{
    static std::mutex m;
    return m;
}

MappingGeoObjectView::ShapeLocator& locator()
{
    static MappingGeoObjectView::ShapeLocator l;
    return l;
}

} // namespace

void MappingGeoObjectView::setShapeLocator(ShapeLocator l)
{
    std::lock_guard<std::mutex> guard(locatorMutex());
    locator() = std::move(l);
}

MappingGeoObjectView::MappingGeoObjectView(MappingManager* manager, MappingGeoObjectID shapeId, MappingID mappingId)
    : m_shapeMappingId(mappingId)
{
    // The locator is copied under the lock and called after it, so the search through the maps
    // never runs with the mutex held.
    ShapeLocator find;
    {
        std::lock_guard<std::mutex> guard(locatorMutex());
        find = locator();
    }
    // With no locator installed the shape counts as not found and takes the same logged path.
    MappingGeoObject* shape = find ? find(manager, mappingId, shapeId) : nullptr;
    // A group read from a damaged project may name a shape that is not there:
    // the view then stays detached instead of ending the program.
    if (!ov_verify(shape != nullptr,
                   OV_CHECK_MSG("src/geometry/maps/mappinggeoobjectview",
                                QStringLiteral("ID does not exist in map (mapping %1, shape %2)")
                                    .arg(mappingId.value())
                                    .arg(shapeId.value()))))
        return;
    m_shape = shape;
    m_shape->registerView(this);
}

// Unlike the constructor above, a null shape is accepted here without a log line.
MappingGeoObjectView::MappingGeoObjectView(MappingGeoObject* shape, MappingID mappingId)
    : m_shape(shape)
    , m_shapeMappingId(mappingId)
{
    if (m_shape)
        m_shape->registerView(this);
}

MappingGeoObjectView::~MappingGeoObjectView()
{
    // After detachFromShape the pointer is null, so a shape in the middle of its deletion is not
    // called again.
    if (m_shape)
        m_shape->unregisterView(this);
}

MappingGeoObjectID MappingGeoObjectView::mappingGeoObjectID() const
{
    return m_shape ? m_shape->id() : MappingGeoObjectID();
}

void MappingGeoObjectView::applyShapeState()
{
    // A cross-cast from the view part of the object to its group-object part; it succeeds only
    // when the complete object has both.
    auto* groupObject = dynamic_cast<AbstractGroupObject*>(this);
    if (!ov_verify(groupObject != nullptr, OV_CHECK_MSG("src/geometry/maps/mappinggeoobjectview",
                                                        QStringLiteral("Not an AbstractGroupObject, change design ?"))))
        return;
    if (!m_shape)
        return;
    const MappingGeoObject::SceneObjectCommands commands = MappingGeoObject::sceneObjectCommands();
    const SceneID scene = groupObject->sceneID;
    const RenderGroupID group = groupObject->renderGroupID;
    const SceneObjectID object = groupObject->sceneObjectID;
    // Only true is ever sent, so a shape without the flag leaves the scene object as it is.
    // Clipping applies to players and the mask to the other shapes: a player with both flags set
    // gets the clip command alone.
    if (m_shape->clipped() && m_shape->isPlayer() && commands.setSceneObjectClipped)
        commands.setSceneObjectClipped(scene, group, object, true, [] {});
    if (m_shape->mask() && !m_shape->isPlayer() && commands.setSceneObjectMask)
        commands.setSceneObjectMask(scene, group, object, true, [] {});
}

void MappingGeoObjectView::detachFromShape()
{
    // Set before the notification, so isShapeDeleted already answers true inside it.
    m_shapeDeleted = true;
    // Receivers still ask mappingGeoObjectID during this call.
    onMappingGeoObjectAboutToBeDeleted();
    m_shape = nullptr;
}

} // namespace OV2
