#pragma once

// The post-shader record belongs to the maps model, whose group-object
// records hold it; the group code keeps its usual include.

#include "src/geometry/maps/postshaderblueprint.h"
