#pragma once

// The export entries of the main menu: "Export As Video..." and "Export As
// Image..." (Ctrl+Shift+P). The first call makes the export controllers for
// the main window; they go when the window announces its destruction.

class QMenu;

namespace OV2 {

void addExportActions(QMenu* menu);

} // namespace OV2
