/*
 * Adds a redraw to changes of the path: each override runs MappingPath's own step first and marks
 * all canvas painters dirty afterwards.
 */
#include "app/Canevas/snakepath.h"

#include "app/Canevas/canvaspainter.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mappinggeoobject.h"

namespace OV2 {

bool isSnakeShape(const MappingGeoObject& shape)
{
    // Without a manager no shape is accepted; the test has to come before instance() is used.
    if (shape.isPlayer() || !SequenceManager::exists())
        return false;
    return SequenceManager::instance()->isInCurrentGroupOfEditedSequence(shape);
}

// The base class receives isSnakeShape() as its filter.
SnakePath::SnakePath() : MappingPath(&isSnakeShape) {}

void SnakePath::startPath(Coordinates position)
{
    MappingPath::startPath(position);
    CanvasPainter::markAllAsDirty();
}

void SnakePath::endPath()
{
    MappingPath::endPath();
    CanvasPainter::markAllAsDirty();
}

void SnakePath::addPosition(Coordinates position)
{
    MappingPath::addPosition(position);
    CanvasPainter::markAllAsDirty();
}

void SnakePath::activate(Mapping* mapping)
{
    MappingPath::activate(mapping);
    CanvasPainter::markAllAsDirty();
}

void SnakePath::deactivate()
{
    MappingPath::deactivate();
    CanvasPainter::markAllAsDirty();
}

} // namespace OV2
