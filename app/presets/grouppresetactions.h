#pragma once

// The main window's Presets menu: the presets menus of the current group of
// the edited sequence, for its whole effects set (which also offers random
// effects), the whole group and its properties. Each opens at the cursor,
// previews on hover and applies a choice as one undo step.

class QMenu;
class QWidget;

namespace OV2 {

void addGroupEffectsPresetActions(QMenu* menu, QWidget* dialogParent);

} // namespace OV2
