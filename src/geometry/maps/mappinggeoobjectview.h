#pragma once

// An object that shows a map shape elsewhere and must follow it: it attaches
// itself to the shape, is told of the shape's five changes, and is warned
// before the shape is deleted. The group objects, which draw a shape inside
// a group of a sequence, are the views. GUI thread.

#include "src/core/base/ids.h"

#include <functional>

namespace OV2 {

class MappingGeoObject;
class MappingManager;

// The five change notifications. The group objects derive from it through
// two paths (their group-object part and their view part), virtually, so
// that they implement the notifications once.
class MappingGeoObjectViewBase
{
public:
    virtual ~MappingGeoObjectViewBase() = default;

    // The view must call completion once it has applied the change (the shape
    // counts the views down before it finishes a mask change).
    virtual void onMaskChanged(std::function<void()> completion) = 0;
    // The view reads the new values from the shape.
    virtual void onLockedChanged() = 0;
    virtual void onSelectedChanged() = 0;
    virtual void onNameChanged() = 0;
    virtual void onClippedChanged() = 0;
};

class MappingGeoObjectView : public virtual MappingGeoObjectViewBase
{
public:
    // Finds the shape of a map through the map manager; the map manager's
    // side installs it. Null when there is no such map or shape.
    using ShapeLocator = std::function<MappingGeoObject*(MappingManager*, MappingID, MappingGeoObjectID)>;
    static void setShapeLocator(ShapeLocator locator);

    // Attaches to the shape that the manager finds; a map or shape that does
    // not exist is logged and leaves the view detached.
    MappingGeoObjectView(MappingManager* manager, MappingGeoObjectID shapeId, MappingID mappingId);
    // Attaches to a shape the caller already holds (null: detached).
    MappingGeoObjectView(MappingGeoObject* shape, MappingID mappingId);
    MappingGeoObjectView(const MappingGeoObjectView&) = delete;
    MappingGeoObjectView& operator=(const MappingGeoObjectView&) = delete;
    // Detaches from the shape while still attached.
    ~MappingGeoObjectView() override;

    // Called once the shape is about to be deleted, while mappingGeoObjectID
    // still answers.
    virtual void onMappingGeoObjectAboutToBeDeleted() = 0;

    // The shape's identifier; 0 once detached.
    MappingGeoObjectID mappingGeoObjectID() const;
    MappingGeoObject* mappingGeoObject() const { return m_shape; }
    MappingID shapeMappingId() const { return m_shapeMappingId; }
    bool isShapeDeleted() const { return m_shapeDeleted; }

    // Shows the shape's current clipping and mask on the view's scene object.
    // The group object's constructor calls it last, once its scene
    // identifiers are set. A view that is not a group object is logged.
    void applyShapeState();

    // The shape's deletion protocol: marks the view detached, tells it, then
    // forgets the shape.
    void detachFromShape();

private:
    MappingGeoObject* m_shape = nullptr;
    MappingID m_shapeMappingId;
    bool m_shapeDeleted = false;
};

} // namespace OV2
