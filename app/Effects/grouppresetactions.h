#pragma once

// The main window's entries for the effects presets of the current group of
// the edited sequence: capture the group's effects into a preset file, and
// apply one (an undoable step), the files chosen in a file dialog opened on
// the user's preset folder of the kind; and open the group's presets menus
// (the whole effects set's offers random effects).

class QMenu;
class QWidget;

namespace OV2 {

void addGroupEffectsPresetActions(QMenu* menu, QWidget* dialogParent);

} // namespace OV2
