#pragma once

// Whether the windows' transparent pixels show what lies under them: on X
// only while a compositing manager runs (it owns the _NET_WM_CM_S<screen>
// selection); without one the server shows them black. Other window
// systems compose always.

#include <optional>

namespace OV2 {

// Asked of the X server at each call (a round trip on a connection kept
// open): a compositing manager may start or stop while the program runs.
// GUI thread.
bool windowsCompose();

// Tests that check a translucent window's own pixels (grabbed, not read
// from the screen) take either answer; std::nullopt asks the server again.
void overrideWindowsCompose(std::optional<bool> answer);

} // namespace OV2
