#pragma once

namespace OV2 {

// The export dialogs' QML types and resources; safe to call more than once.
void registerExportQmlTypes();

} // namespace OV2
