/*
 * Maps a preset kind's number to its strings and folders, and fills the user's library from the
 * factory presets. The lookups go through one table and one bounds check, so a number outside the
 * kinds gives an empty or fallback string. Paths are built by plain concatenation, which works
 * because the folder parts end in a slash.
 */
#include "app/presets/presetsfolders.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace OV2 {

namespace {

// One row per preset kind, by kind value.
struct PresetKindRow
{
    const char* fileTag;
    const char* folder;
    const char* displayName;
    const char* dialogName;
};

// The row position is the kind's value, so the order must follow PresetType. An extra row does not
// compile, but a missing one would leave null strings at the end of the table.
const PresetKindRow kindRows[presetKindCount] = {
    {"Orvane2-groupEffectsPresetFile", "EffectPresets/GroupEffectsPresets/", "Group Effects", "Group Effect"},
    {"Orvane2-borderEffectPresetFile", "EffectPresets/BorderPresets/", "Border", "Border Effect"},
    {"Orvane2-linesEffectPresetFile", "EffectPresets/LinesPresets/", "Lines", "Lines Effect"},
    {"Orvane2-colorEffectPresetFile", "EffectPresets/ColorPresets/", "Color", "Color Effect"},
    {"Orvane2-specialEffectPresetFile", "EffectPresets/SpecialPresets/", "Special", "Special Effect"},
    {"Orvane2-snakeEffectPresetFile", "EffectPresets/SnakePresets/", "Snake", "Snake Effect"},
    {"Orvane2-rotationEffectPresetFile", "EffectPresets/RotationPresets/", "Rotation", "Rotation Effect"},
    {"Orvane2-structureEffectPresetFile", "EffectPresets/StructurePresets/", "Structure", "Structure Effect"},
    {"Orvane2-shaderPresetFile", "ShaderPresets/", "Shader", "Shader"},
    {"Orvane2-groupPresetFile", "GroupPresets/GlobalPresets/", "Group", "Group"},
    {"Orvane2-groupPropertiesPresetFile", "GroupPresets/PropertiesPresets/", "Group Properties", "Group Properties"},
};

const PresetKindRow* kindRow(int kind)
{
    return kind >= 0 && kind < presetKindCount ? &kindRows[kind] : nullptr;
}

} // namespace

QString presetFileTag(int kind)
{
    const PresetKindRow* row = kindRow(kind);
    return row ? QString::fromLatin1(row->fileTag) : QString();
}

QString presetKindFolder(int kind)
{
    const PresetKindRow* row = kindRow(kind);
    return row ? QString::fromLatin1(row->folder) : QString();
}

QString presetKindDisplayName(int kind)
{
    const PresetKindRow* row = kindRow(kind);
    return row ? QString::fromLatin1(row->displayName) : QString();
}

QString presetKindDialogName(int kind)
{
    const PresetKindRow* row = kindRow(kind);
    return row ? QString::fromLatin1(row->dialogName) : QStringLiteral("undefined");
}

QString userPresetsLibraryPath()
{
    return documentsFolderPath() + QStringLiteral("PresetsLibrary/");
}

QString userPresetKindFolderPath(int kind)
{
    const QString folder = presetKindFolder(kind);
    // Without the check, an unknown kind would yield the library root itself instead of an empty
    // path.
    return folder.isEmpty() ? QString() : userPresetsLibraryPath() + folder;
}

QString factoryPresetsFolderPath()
{
    return applicationFolderPath() + QStringLiteral("data/PresetsLibrary/");
}

QString presetBuiltInSeparator()
{
    return QStringLiteral("_xmlTagNameBuiltInSeparator_");
}

QString presetBuiltInMarker()
{
    return presetBuiltInSeparator() + QStringLiteral("builtIn");
}

// Leaves the file untouched and returns true if the marker is already there.
bool markPresetAsBuiltIn(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QString text = QString::fromUtf8(in.readAll());
    // Closed before the rewrite, since Windows does not let an open file be replaced.
    in.close();
    // The marker begins with the separator, so a second pass would match again and turn "builtIn"
    // into "builtInbuiltIn".
    if (text.contains(presetBuiltInMarker()))
        return true;
    // Replaces every occurrence, so opening and closing tags keep the same name.
    text.replace(presetBuiltInSeparator(), presetBuiltInMarker());

    // Rewritten through a temporary file: a crash never leaves half a preset.
    QSaveFile out(path);
    const QByteArray bytes = text.toUtf8();
    // A short write counts as failure, and without commit the old file stays in place.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

void preparePresetsLibrary(const QString& factoryPresetsFolder)
{
    // mkpath also succeeds for a folder that exists, so this can run at every start.
    for (int kind = 0; kind < presetKindCount; ++kind)
        QDir().mkpath(userPresetKindFolderPath(kind));
    copyFolderContents(
        factoryPresetsFolder, userPresetsLibraryPath(), false,
        [](const QFileInfo& info) { return info.fileName() != QLatin1String(".gitkeep"); },
        [](const QString& copied) { markPresetAsBuiltIn(copied); });
}

} // namespace OV2
