#pragma once

// The plain data of one group of a sequence and its six setters; the group
// content implements the setters and keeps the lists.

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <list>

namespace OV2 {

class AbstractGroupObject;

using GroupID = quint32;

class AbstractGroup
{
public:
    AbstractGroup(GroupID id, QColor color) : groupId(id), color(std::move(color)) {}
    virtual ~AbstractGroup() = default;

    virtual void setOrder(int order, bool notify) = 0;
    virtual void setName(const QString& name) = 0;
    virtual void setColor(const QColor& color) = 0;
    virtual void setFolded(bool folded) = 0;
    virtual void setMasksFolded(bool folded) = 0;
    virtual void setShapesFolded(bool folded) = 0;

    const GroupID groupId;
    int order = 0;
    QColor color;
    QString name;
    bool folded = false;
    bool masksFolded = false;
    bool shapesFolded = false;
    // Every object, newest first.
    std::list<AbstractGroupObject*> objects;
    // Front first: index 0 is drawn in front. An object's order is its index.
    std::list<AbstractGroupObject*> shapes;
    std::list<AbstractGroupObject*> masks;
};

} // namespace OV2
