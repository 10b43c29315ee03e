#pragma once

namespace OV2 {

// In a build with AddressSanitizer, loads Mesa's driver for good; elsewhere
// does nothing. Mesa unloads its driver when the last display closes, before
// the leak check at exit: the blocks the driver still held would then look
// leaked, from no known library. A program's main calls it first thing.
void pinGlDriverForLeakCheck();

} // namespace OV2
