#pragma once

// The group object base belongs to the maps model, which reaches the group
// objects through it; the group code keeps its usual include.

#include "src/geometry/maps/abstractgroupobject.h"
