#pragma once

// The check messages of the map and of its editing parts: the unit, then
// Class::function and the text, so that a log line names the function that
// refused.

#include "src/core/base/ovcheck.h"

#include <QLatin1String>
#include <QString>

#define OV_MAPPING_CHECK(unit, owner, text) \
    OV_CHECK_MSG(unit, QStringLiteral(owner "::") + QLatin1String(__func__) + QStringLiteral(": ") + (text))
