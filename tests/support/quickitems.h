#pragma once

// Finds a QML item by its object name in the visual tree below an item,
// the item itself included: a Repeater's or a Loader's items are children
// in that tree, not QObject children, so QObject::findChild misses them.

#include <QQuickItem>
#include <QString>

namespace OV2::test {

inline QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace OV2::test
