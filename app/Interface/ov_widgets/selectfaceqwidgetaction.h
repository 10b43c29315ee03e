#pragma once

// A menu entry for one group object: its shape's name, checked while the
// shape is selected; choosing it selects or deselects the shape.

#include "src/core/base/ids.h"

#include <QWidgetAction>

class QMenu;

namespace OV2 {

class AbstractGroupObject;

class SelectFaceQWidgetAction : public QWidgetAction
{
    Q_OBJECT

public:
    SelectFaceQWidgetAction(AbstractGroupObject* object, QMenu* menu);

    // The check mark follows the shape's selection (signals blocked); the
    // name follows the shape's. Call it only while the object exists.
    void refresh();
    // For comparison by identity: the object may be gone since.
    AbstractGroupObject* object() const { return m_object; }
    MappingID mappingId() const { return m_mappingId; }
    MappingGeoObjectID shapeId() const { return m_shapeId; }

private:
    void onToggled(bool checked);

    AbstractGroupObject* m_object = nullptr;
    MappingID m_mappingId;
    MappingGeoObjectID m_shapeId;
};

} // namespace OV2
