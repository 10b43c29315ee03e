#pragma once

// Keys a binding may use: printable ASCII and space, F1..F35, Latin-1, and
// the four arrows.

#include <Qt>

namespace OV2 {

inline bool isBindableKey(int key)
{
    return (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) || (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        || (key >= Qt::Key_nobreakspace && key <= Qt::Key_ydiaeresis) || (key >= Qt::Key_Left && key <= Qt::Key_Down);
}

} // namespace OV2
