#pragma once

#include <functional>

// The program-wide busy indicator. The shell installs what shows it (the
// modal spinner); the controllers below the window call setBusy around work
// that holds the interface, without knowing which view shows it.

namespace OV2 {

// What shows (true) or hides (false) the indicator; empty shows nothing.
void setBusyIndicator(std::function<void(bool busy)> show);
// Shows or hides the indicator through what is installed (GUI thread).
void setBusy(bool busy);

} // namespace OV2
