#pragma once

// The editors' icons (":/icones/lfos/", ":/icones/time-tempo/",
// ":/icones/arrows/", ":/icones/checkbox/", ":/icones/effects_type/",
// ":/icones/smileys/", ":/icones/players_display_modes/*-grey",
// ":/icones/misc/checkerboard.png") live in the widget library's resource
// (app/Interface/ov_widgets/widgeticons.qrc): each widget that shows them,
// and the player that draws the checkerboard, registers it before its first
// use.

namespace OV2 {
void initWidgetIcons();
} // namespace OV2
