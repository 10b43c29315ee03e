#pragma once

// What the layers panel's rows read beyond the members of the scene view
// controller: the kind of a row's shape, for its icon. One object per QML
// engine, the singleton "LayerViews"; it keeps no state of its own.
// GUI thread.

#include <QObject>
#include <QString>

namespace OV2 {

class LayerViews : public QObject
{
    Q_OBJECT

public:
    explicit LayerViews(QObject* parent = nullptr);

    // What a shape of the sequence's map looks like, for its row's icon:
    // "player", "ellipse", "triangle" and "quad" (polygons of three and four
    // vertices), "polygon", "curve"; empty when the sequence or the shape is
    // not found.
    Q_INVOKABLE QString shapeKindName(uint sceneId, uint mgoid) const;
};

} // namespace OV2
