#pragma once

// Short access to the most used controllers and to the main window's parts.
// Accessors of the main window's parts fail their check when no main window
// exists; accessors of controllers fail when the controller does not exist.

class QWidget;

namespace OV2 {
class GLManager;
class ProjectManager;
class ProjectionManager;

GLManager* glManager();
ProjectManager* projectManager();
// The main window's projection manager.
ProjectionManager* projectionManager();
// The main window as a widget, the parent of the dialogs a view opens; null
// before the window is made and after it is gone.
QWidget* mainWindowWidget();
} // namespace OV2
