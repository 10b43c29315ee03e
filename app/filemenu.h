#pragma once

// The main window's File menu: the project commands and their shortcuts.

class QMainWindow;
class QMenu;

namespace OV2 {

class ProjectManager;

// Puts the File menu first in the window's menu bar and returns it.
QMenu* addFileMenu(QMainWindow& window, ProjectManager& projects);

} // namespace OV2
