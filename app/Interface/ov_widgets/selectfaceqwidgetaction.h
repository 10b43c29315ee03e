#pragma once

// A menu entry for one group object: its shape's name, checked while the
// shape is selected. Choosing it selects that shape alone, or deselects it;
// with Ctrl held it adds the shape to the selection or takes it out.
// Hovering it calls the highlighter its menu gives it (the canvas's menu
// highlights the object on the canvas).

#include "src/core/base/ids.h"

#include <QWidgetAction>

#include <functional>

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
    // Called with true when the pointer enters the entry, false when it
    // leaves; none by default.
    void setHighlighter(std::function<void(bool)> highlight) { m_highlight = std::move(highlight); }

protected:
    // The entry's look: group colour, kind and lock icons, tick; hovering
    // it calls the highlighter.
    QWidget* createWidget(QWidget* parent) override;

private:
    void onToggled(bool checked);

    AbstractGroupObject* m_object = nullptr;
    MappingID m_mappingId;
    MappingGeoObjectID m_shapeId;
    std::function<void(bool)> m_highlight;
};

} // namespace OV2
