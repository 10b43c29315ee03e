#pragma once

// Process-wide identity of this run, built when the program loads (before
// main) and destroyed after it returns.
//
// sessionId: a new random UUID per run, "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
// in lower-case hex (38 characters); computerName: the host name (UTF-8, empty
// when none can be read). Both never change; readers use the C-string pointers.

#include <string>

namespace OV2 {

extern const std::string computerName;
extern const std::string sessionId;
extern const char* const computerNameCStr;
extern const char* const sessionIdCStr;

} // namespace OV2
