#pragma once

// The pop-up of a preset button: resets the target to its defaults, lists
// the presets of one kind that fit the target (the user's, then the factory
// ones) and applies the chosen one as one undo step, randomizes the target
// when it can, and saves the target's current values as a new preset of the
// user's library. A preset file that cannot be read is shown disabled and
// named in the log; a choice that fails says why in the log. GUI thread.

#include "app/Effects/preset.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace OV2 {

class PresetTarget;

// An empty preset of the kind, to be loaded from a file; null outside the
// kinds this program reads (the shader kind included).
std::unique_ptr<Preset> makeEmptyPreset(PresetType type);
// A new preset of the kind holding the target's current values; null when
// the target is not of that kind or has nothing to give.
std::unique_ptr<Preset> capturePreset(PresetType type, const PresetTarget* target);

class PresetsMenu : public QMenu
{
    Q_OBJECT

public:
    // folders: where the presets of the kind are looked for, the user's
    // folder first (new presets are saved there).
    PresetsMenu(PresetType type, PresetTarget* target, QStringList folders, QWidget* parent = nullptr);
    ~PresetsMenu() override;

    // Makes the menu of the kind's library folders for the target, the
    // current one, and pops it up at the global point. Null without a
    // target.
    static PresetsMenu* open(const QPoint& globalPoint, PresetType type, PresetTarget* target);
    // The menu opened last, while it exists.
    static PresetsMenu* current();

    PresetType presetType() const { return m_type; }
    // The entry of the preset file of that name; null when there is none.
    QAction* presetAction(const QString& name) const;
    QAction* resetAction() const { return m_reset; }
    QAction* randomizeAction() const { return m_randomize; }
    QAction* saveAction() const { return m_save; }

    // Saves the target's values as the user preset `name`. False, with a
    // message, for a name that is empty or would leave the folder, or when
    // the file cannot be written.
    bool saveCurrentValuesAs(const QString& name);

    // What "Save current values as..." asks for the name (a dialog unless
    // replaced); an empty answer cancels.
    using NameAsker = std::function<QString(QWidget* parent)>;
    static void setNameAsker(NameAsker asker);

private:
    void populate();
    void addEntries(const QString& folder);
    void commit(const QString& path);

    PresetType m_type;
    QPointer<PresetTarget> m_target;
    QStringList m_folders;
    QAction* m_reset = nullptr;
    QAction* m_randomize = nullptr;
    QAction* m_save = nullptr;
    std::vector<QAction*> m_entries;
};

} // namespace OV2
