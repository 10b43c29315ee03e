#pragma once

// The pop-up of a preset button. It lists the presets of one kind that fit
// a target (the user's, then the factory ones, sub-folders as submenus) and
// previews the hovered entry on the target at once, without an undo step;
// leaving the menu without a choice puts back the values the target had
// when the menu opened. A chosen entry is one undo step. It also resets the
// target to its defaults, randomizes it when it can, opens the manage
// dialog, and saves the current values as a new preset of the user's
// library. An application may complete later and on another thread: the
// menu starts no second one before the first has completed, and a choice
// made meanwhile runs when it has (only the last such choice). GUI thread.

#include "app/presets/preset.h"

#include <QMap>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>

namespace OV2 {

class PresetTarget;

class PresetsMenu : public QMenu
{
    Q_OBJECT

public:
    explicit PresetsMenu(QWidget* parent = nullptr);
    ~PresetsMenu() override;

    // A new menu for the kind's presets that fit the target, the current
    // one, popped up at the global point. Null without a target.
    static PresetsMenu* open(const QPoint& globalPoint, PresetType type, PresetTarget* target);
    // The menu opened last, while it exists.
    static PresetsMenu* current();
    // Whether the current menu covers the global point.
    static bool coversGlobalPoint(const QPoint& globalPoint);

    // Saves the target's state and lists the entries.
    void populate(PresetType type, PresetTarget* target);

    PresetType presetType() const { return m_type; }
    // The entry of the preset with that name and sub-folders ("Warm / Pink");
    // null when none is listed.
    QAction* presetAction(const QString& nameWithSubdirs) const;
    // The submenu of a folder key ("_____root_____/Warm"); null when none.
    QMenu* submenu(const QString& key) const { return m_submenus.value(key); }
    QAction* resetAction() const { return m_reset; }
    QAction* randomizeAction() const { return m_randomize; }
    QAction* manageAction() const { return m_manage; }
    QAction* saveAction() const { return m_save; }
    bool previewActive() const;
    bool applyInFlight() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    struct State;
    using Action = std::function<void()>;

    void addPresetEntries(bool builtIn);
    void preview(QAction* entry, const std::function<void(std::function<void()>)>& apply);
    void endPreview();
    void runOrQueue(Action action);
    void afterRestore(Action action);
    void placeOnScreen();
    std::function<void()> completion() const;

    PresetType m_type = PresetType::GroupEffectsPreset;
    QPointer<PresetTarget> m_target;
    std::shared_ptr<State> m_state;
    QAction* m_reset = nullptr;
    QAction* m_randomize = nullptr;
    QAction* m_manage = nullptr;
    QAction* m_save = nullptr;
    QMap<QString, QList<QAction*>> m_presetActions;
    QMap<QString, QMenu*> m_submenus;
};

} // namespace OV2
