#pragma once

// A "Select" entry's look: the object's group colour, an icon of its kind
// (mask, player or face), a lock icon while it is locked, its name, and a
// tick while its shape is selected; all follow the object.

#include "app/Interface/ov_widgets/customactionwidget.h"

#include <QPointer>

namespace OV2 {

class GroupObject;

class SelectFaceActionWidget : public CustomActionWidget
{
public:
    SelectFaceActionWidget(GroupObject* face, QAction* action, QWidget* parent);

    QLabel* lockIcon() const { return m_lock; }

private:
    QPointer<GroupObject> m_face;
    QLabel* m_lock = nullptr;
};

} // namespace OV2
