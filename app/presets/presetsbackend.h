#pragma once

// All presets of one kind: found in the kind's library folder at start-up,
// kept sorted by name with sub-folders, each under a PresetID handed out by
// the backend. It saves the current values of a target as a new preset,
// renames presets (asking before one replaces another) and removes them as
// an undoable step. QML reads the list through `presets`. GUI thread.

#include "app/presets/preset.h"

#include <QObject>
#include <QVariantList>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace OV2 {

class PresetTarget;

// An empty preset of the kind, to be loaded from a file; null outside the
// kinds.
std::unique_ptr<Preset> makeEmptyPreset(PresetType type);
// A new preset of the kind holding the target's current values; null when
// the target is not of that kind or has nothing to give.
std::unique_ptr<Preset> capturePreset(PresetType type, const PresetTarget* target);

class PresetsBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList presets READ presetsList FINAL NOTIFY presetsChanged)

public:
    struct Entry
    {
        PresetID id;
        std::unique_ptr<Preset> preset;
    };

    // The answer to the overwrite question of a rename.
    enum class OverwriteAnswer { KeepBoth, Overwrite, Closed };
    // Asks the question (rich text) and calls back once with the answer; the
    // program's choice dialog unless replaced.
    using OverwriteAsker = std::function<void(const QString& text, std::function<void(OverwriteAnswer)> answer)>;
    static void setOverwriteAsker(OverwriteAsker asker);

    // libraryFolder: where the kind's presets live; the kind's folder of the
    // user's preset library when empty.
    explicit PresetsBackend(PresetType type, QString libraryFolder = {});
    ~PresetsBackend() override;

    PresetType presetType() const { return m_type; }
    const QString& libraryFolder() const { return m_folder; }

    // Adds every preset file below that sub-folder of the library folder;
    // files that do not read as presets of the kind are skipped with their
    // warning.
    void loadPresets(const QStringList& subdirs = {});

    // One map per preset in list order: "id" (PresetID) and "preset".
    QVariantList presetsList() const;
    const std::vector<Entry>& entries() const { return m_entries; }
    Preset* preset(PresetID id) const;
    int userPresetCount() const;

    // Saves the target's values as "Preset N" (made unique) at the top of
    // the library folder. The null identifier when the target is of another
    // kind or the file could not be written; nothing is listed then.
    PresetID saveNewPreset(PresetTarget* target);
    // "Warm/Pink" gives the name "Warm / Pink" in the sub-folder Warm. Names
    // that would leave the kind's folder ("..", a backslash, a leading
    // slash) are refused with a warning.
    void renamePreset(PresetID id, const QString& name);
    // Undoable; the undo puts the file back under the same identifier.
    void removePreset(PresetID id);
    void sortPresets();

    QString uniqueNewPresetName(const QString& name, const Preset* preset) const;
    QString uniqueRenamedPresetName(const QString& name, const Preset* preset) const;
    bool renameInProgress() const { return m_renameInProgress; }

public slots:
    // The user presets (no factory ones) that the target accepts, as in
    // presetsList.
    QVariantList compatibleAndNonBuiltInPresets(const PresetTarget& target) const;

signals:
    void presetsChanged();

protected:
    virtual std::unique_ptr<Preset> createEmptyPreset() const;
    virtual std::unique_ptr<Preset> createPresetFrom(PresetTarget* target) const;

private:
    friend class RemovePresetStep;

    void scan(const QStringList& subdirs);
    PresetID addPreset(std::unique_ptr<Preset> preset, PresetID id = {});
    std::unique_ptr<Preset> takePreset(PresetID id);
    bool reserve(PresetID id);
    void commitRename(PresetID id, const QString& name);
    QString uniqueName(const QString& name, const std::function<bool(const QString&)>& clashes) const;

    PresetType m_type;
    QString m_folder;
    std::vector<Entry> m_entries;
    quint32 m_next = 1;
    std::set<quint32> m_reserved;
    bool m_renameInProgress = false;
};

// One backend class per kind. The kind fixes the library folder, the empty
// preset a file is read into and the target a new preset is captured from
// (makeEmptyPreset and capturePreset, by the kind the class gives).
#define OV_PRESETS_BACKEND_KIND(Class, Type)                                                                           \
    class Class : public PresetsBackend                                                                                \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Class(QString libraryFolder = {}) : PresetsBackend(PresetType::Type, std::move(libraryFolder)) {}     \
    };
OV_PRESETS_BACKEND_KIND(GroupEffectsPresetsBackend, GroupEffectsPreset)
OV_PRESETS_BACKEND_KIND(BorderEffectPresetsBackend, BorderEffectPreset)
OV_PRESETS_BACKEND_KIND(LinesEffectPresetsBackend, LinesEffectPreset)
OV_PRESETS_BACKEND_KIND(ColorEffectPresetsBackend, ColorEffectPreset)
OV_PRESETS_BACKEND_KIND(SpecialEffectPresetsBackend, SpecialEffectPreset)
OV_PRESETS_BACKEND_KIND(SnakeEffectPresetsBackend, SnakeEffectPreset)
OV_PRESETS_BACKEND_KIND(RotationEffectPresetsBackend, RotationEffectPreset)
OV_PRESETS_BACKEND_KIND(StructureEffectPresetsBackend, StructureEffectPreset)
OV_PRESETS_BACKEND_KIND(ShaderPresetsBackend, ShaderPreset)
OV_PRESETS_BACKEND_KIND(GroupPresetsBackend, GroupPreset)
OV_PRESETS_BACKEND_KIND(GroupPropertiesPresetsBackend, GroupPropertiesPreset)
#undef OV_PRESETS_BACKEND_KIND

} // namespace OV2
