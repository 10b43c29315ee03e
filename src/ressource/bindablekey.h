#pragma once

// The keys a binding may use, as inclusive ranges of Qt key codes: space and
// printable ASCII, the function keys, the Latin-1 keys, and the four arrows.
// Modifiers are never part of a key binding.

#include <Qt>

namespace OV2 {

struct BindableKeyRange
{
    int from;
    int to;
};

constexpr BindableKeyRange bindableKeyRanges[] = {
    {Qt::Key_Space, Qt::Key_AsciiTilde},
    {Qt::Key_F1, Qt::Key_F35},
    {Qt::Key_nobreakspace, Qt::Key_ydiaeresis},
    {Qt::Key_Left, Qt::Key_Down},
};

constexpr bool isBindableKey(int key)
{
    for (const BindableKeyRange& range : bindableKeyRanges) {
        if (key >= range.from && key <= range.to)
            return true;
    }
    return false;
}

} // namespace OV2
