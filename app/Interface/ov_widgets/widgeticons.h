#pragma once

// The editors' icons (":/icones/lfos/", ":/icones/time-tempo/",
// ":/icones/arrows/", ":/icones/checkbox/") live in a resource of the
// library: each editor that shows them registers it before its first use.

namespace OV2 {
void initWidgetIcons();
} // namespace OV2
