/*
 * Keeps one opener in a function-local static and forwards requests to it, so code that asks for a
 * menu does not depend on the menu class; installing another opener replaces it.
 */
#include "app/presets/presetsmenuopener.h"

#include <QDebug>

namespace OV2 {

namespace {

PresetsMenuOpener& installedOpener()
{
    static PresetsMenuOpener opener;
    return opener;
}

} // namespace

void setPresetsMenuOpener(PresetsMenuOpener opener)
{
    installedOpener() = std::move(opener);
}

void openPresetsMenu(const QPoint& globalPoint, PresetType type, PresetTarget* target)
{
    const PresetsMenuOpener& opener = installedOpener();
    if (!opener) {
        qWarning() << "No presets menu to open for the preset kind" << static_cast<int>(type);
        return;
    }
    opener(globalPoint, type, target);
}

} // namespace OV2
