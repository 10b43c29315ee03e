#pragma once

// Controls that the animable editors (a float value, a colour) share: the
// icons of the animation modes in their small combo box, that combo box's
// style, and the two buttons that switch an LFO between a speed and the
// tempo.

#include <QIcon>

class QPushButton;
class QStyle;
class QWidget;

namespace OV2 {

// The icon of a mode by its stem ("fixed", "sine", ... "high"): light in
// the list, dark on the selected row.
QIcon animationModeIcon(const char* stem);
// The "Windows" style of the editors' combo boxes, made once for all.
QStyle* editorComboStyle();
// One button of the speed-or-tempo switch ("bpm" or "clock" icons):
// checkable, auto-exclusive, at most 21 x 20.
QPushButton* makeSpeedOrTempoButton(QWidget* parent, const char* name, const char* iconStem, bool checked);
// Their style: grey on dark, the accent when checked, rounded outer corners.
extern const char* const kSpeedOrTempoButtonsStyle;

} // namespace OV2
