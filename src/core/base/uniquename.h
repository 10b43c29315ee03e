#pragma once

// A name told apart from the others of its kind (sequences, sources): the
// requested one when it is free; otherwise its base (without a trailing
// " (n)") followed by " (i)", i = 1, 2, ... the first that is free.
// Comparison is the caller's (taken), case-sensitive for both users.

#include <QString>

#include <functional>

namespace OV2 {

QString uniqueCountedName(const QString& requested, const std::function<bool(const QString&)>& taken);

} // namespace OV2
