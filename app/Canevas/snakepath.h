#pragma once

// The path the operator draws over the shapes of the current group in snake
// mode: a map path that collects only the shapes the snake effect can use,
// and has every canvas painter redraw whenever it changes.

#include "src/interface/mappingpath.h"

namespace OV2 {

class MappingGeoObject;

class SnakePath : public MappingPath
{
public:
    SnakePath();

    void startPath(Coordinates position) override;
    void endPath() override;
    void addPosition(Coordinates position) override;
    void activate(Mapping* mapping) override;
    void deactivate() override;
};

// A shape the snake may use: the current group of the edited sequence shows
// it, and it is not a player.
bool isSnakeShape(const MappingGeoObject& shape);

} // namespace OV2
