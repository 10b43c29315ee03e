#pragma once

// How a colour control opens the program's colour picker: through the opener
// the main window installs (the views' picker). The opener shows the colour
// beside the anchor (global screen coordinates), hands each colour picked to
// picked and calls finished when the picker closes; both stop when client
// goes. One client at a time: opening for another forgets the previous one.
// Without an opener, asking opens nothing and leaves a log line. GUI thread.

#include <QColor>
#include <QRect>

#include <functional>

class QObject;

namespace OV2 {

using ColorPicked = std::function<void(const QColor& color)>;
using ColorPickerOpener = std::function<void(const QColor& color, const QRect& anchor, QObject* client,
                                             ColorPicked picked, std::function<void()> finished)>;

// An empty function removes the opener.
void setColorPickerOpener(ColorPickerOpener opener);
// Whether a picker opened.
bool openColorPicker(const QColor& color, const QRect& anchor, QObject* client, ColorPicked picked,
                     std::function<void()> finished);

} // namespace OV2
