#pragma once

// Short access to the most used controllers and to the main window's parts.
// Accessors of the main window's parts fail their check when no main window
// exists; accessors of controllers fail when the controller does not exist.

class OV_Stats;

namespace OV2 {
class GLManager;
class ProjectManager;
class ProjectionManager;

GLManager* glManager();
ProjectManager* projectManager();
// The main window's projection manager.
ProjectionManager* projectionManager();
// The usage statistics of this run (GUI thread).
OV_Stats* stats();
} // namespace OV2
