#pragma once

// Makes the map manager's create, duplicate, remove and import requests,
// and the properties panel's tangent modes, undoable through the undo
// stack. The main window calls it once both exist; it keeps the manager's
// other services as they are.

namespace OV2 {

void installMappingUndoServices();
// Back to direct, not undoable requests (before the undo stack goes away).
void removeMappingUndoServices();

} // namespace OV2
