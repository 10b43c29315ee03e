#pragma once

// A name told apart from the others of its kind (sequences, sources): the
// requested one when it is free; otherwise its base (without a trailing
// " (n)") followed by " (i)", i = 1, 2, ... the first that is free.
// Comparison is the caller's (taken), case-sensitive for both users.

#include <QString>

#include <functional>

namespace OV2 {

QString uniqueCountedName(const QString& requested, const std::function<bool(const QString&)>& taken);

// How a name is compared when a shape, a map, a sequence or a cue is looked
// up by name (from a controller's address): case and blanks ignored.
QString nameLookupKey(const QString& name);

} // namespace OV2
