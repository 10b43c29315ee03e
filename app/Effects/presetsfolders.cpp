#include "app/Effects/presetsfolders.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"

#include <QFile>
#include <QSaveFile>

namespace OV2 {

QString presetKindFolder(int kind)
{
    // Indexed by the preset kind.
    static const char* const folders[presetKindCount] = {
        "EffectPresets/GroupEffectsPresets/",
        "EffectPresets/BorderPresets/",
        "EffectPresets/LinesPresets/",
        "EffectPresets/ColorPresets/",
        "EffectPresets/SpecialPresets/",
        "EffectPresets/SnakePresets/",
        "EffectPresets/RotationPresets/",
        "EffectPresets/StructurePresets/",
        "ShaderPresets/",
        "GroupPresets/GlobalPresets/",
        "GroupPresets/PropertiesPresets/",
    };
    if (kind < 0 || kind >= presetKindCount)
        return {};
    return QString::fromLatin1(folders[kind]);
}

QString userPresetsLibraryPath()
{
    return documentsFolderPath() + QStringLiteral("PresetsLibrary/");
}

QString userPresetKindFolderPath(int kind)
{
    const QString folder = presetKindFolder(kind);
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

bool markPresetAsBuiltIn(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QString text = QString::fromUtf8(in.readAll());
    in.close();
    if (text.contains(presetBuiltInMarker()))
        return true;
    text.replace(presetBuiltInSeparator(), presetBuiltInMarker());

    // Rewritten through a temporary file: a crash never leaves half a preset.
    QSaveFile out(path);
    const QByteArray bytes = text.toUtf8();
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace OV2
