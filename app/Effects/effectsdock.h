#pragma once

// Puts the Group Effects panel into the main window: a right dock holding
// the panel, shown and hidden by the checkable "Effects" button in the menu
// bar's right corner, and the hooks through which the groups' undoable effect edits
// read and show the panel's focused category.

class QMainWindow;

namespace OV2 {

class EffectsPanel;
class ProjectManager;

EffectsPanel* createEffectsPanelDock(QMainWindow& window, ProjectManager* projects);

} // namespace OV2
