#pragma once

// Where presets live: one user folder per preset kind below the user preset
// library, and the read-only factory presets beside the executable.

#include <QString>

namespace OV2 {

constexpr int presetKindCount = 11;

// "Orvane2-groupEffectsPresetFile" and the others; empty outside the kinds.
QString presetFileTag(int kind);
// The short name used in menus and messages ("Border"); empty outside.
QString presetKindDisplayName(int kind);
// The name in the manage dialog's title ("Border Effect"); "undefined"
// outside the kinds.
QString presetKindDialogName(int kind);
// The kind's folder relative to a preset library ("EffectPresets/ColorPresets/");
// empty outside 0 .. presetKindCount - 1.
QString presetKindFolder(int kind);
// "<documents>/Orvane/PresetsLibrary/".
QString userPresetsLibraryPath();
// userPresetsLibraryPath() + presetKindFolder(kind); empty outside the kinds.
QString userPresetKindFolderPath(int kind);
// The application folder + "data/PresetsLibrary/".
QString factoryPresetsFolderPath();

// The root-tag marker of preset files, and what factory presets add to it.
QString presetBuiltInSeparator();  // "_xmlTagNameBuiltInSeparator_"
QString presetBuiltInMarker();     // separator + "builtIn"

// Rewrites a copied factory preset so its root tag carries the built-in
// marker. Returns false when the file could not be read or rewritten.
bool markPresetAsBuiltIn(const QString& path);

// Makes the user folder of every kind and copies into the user library the
// factory presets of factoryPresetsFolder that it lacks, each marked as
// built in; a file already there (the user's own edit) stays, and ".gitkeep"
// files are left out. The start-up runs it after prepareUserFolders.
void preparePresetsLibrary(const QString& factoryPresetsFolder = factoryPresetsFolderPath());

} // namespace OV2
