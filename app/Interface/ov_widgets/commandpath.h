#pragma once

// The OSC address of a learnable command, derived from its display name
// ("Master / Opacity / Toggle" answers /master/opacity/toggle): a few name
// fragments whose address is worded differently are rewritten first, then
// blanks go and the result is lower case with one leading slash. Characters
// that OSC reserves for address patterns (#*?[]{}) and the comma never reach
// the address.

#include <QString>

namespace OV2 {

QString commandPathFromDisplayName(const QString& name);

} // namespace OV2
