/*
 * Adds three entries to a menu, each opening a presets menu at the cursor for the current group of
 * the edited sequence. Nothing about the group is kept between clicks: each handler asks the
 * sequence manager anew, so the entries follow whatever group is current then. When no group can
 * be reached, a click leaves a line in the log and opens nothing.
 */
#include "app/presets/grouppresetactions.h"

#include "app/presets/preset.h"
#include "app/presets/presetsmenu.h"
#include "app/presets/presettarget.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/sequences/sequencemanager.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QMenu>
#include <QPointer>

namespace OV2 {

namespace {

EffectPresetTarget* currentGroupTarget()
{
    // Stays null without a sequence manager, a current group or an effects backend, and also when
    // the cast fails; all four end in the same log line. The lambda fills this local by reference,
    // so it must run before the call returns.
    EffectPresetTarget* target = nullptr;
    if (SequenceManager::exists())
        SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([&target](OV_GroupContent& group) {
            if (GroupEffectsBackend* effects = group.groupEffectsBackend())
                target = dynamic_cast<EffectPresetTarget*>(effects->presetTarget(int(PresetType::GroupEffectsPreset)));
        });
    if (!target)
        qInfo("Group effects preset: no current group in the edited sequence");
    return target;
}

} // namespace

void addGroupEffectsPresetActions(QMenu* menu, QWidget*)
{
    // The group's own presets menus, as its preset buttons open them.
    const std::pair<const char*, void (GroupBackend::*)(QPoint)> groupMenus[] = {
        {"Group Presets...", &GroupBackend::openGlobalPresetsMenuAt},
        {"Group Properties Presets...", &GroupBackend::openPropertiesPresetsMenuAt},
    };
    for (const auto& [text, open] : groupMenus) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        // The init capture copies the member pointer out of the structured binding, so the handler
        // does not depend on the loop's variables. With the menu as context, the connection ends
        // when the menu is destroyed.
        QObject::connect(action, &QAction::triggered, menu, [open = open] {
            bool found = false;
            if (SequenceManager::exists())
                SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([&found, open](OV_GroupContent& group) {
                    // Set before the backend is looked up: a group without a backend opens nothing
                    // and logs nothing.
                    found = true;
                    if (GroupBackend* backend = group.groupBackend())
                        (backend->*open)(QCursor::pos());
                });
            if (!found)
                qInfo("Group presets: no current group in the edited sequence");
        });
    }
    // The menu of the whole effects set: its presets, the defaults and
    // random effects for the current group.
    QAction* effects = menu->addAction(QStringLiteral("Group Effects Presets..."));
    effects->setObjectName(QStringLiteral("actionGroupEffectsPresetsMenu"));
    QObject::connect(effects, &QAction::triggered, menu, [] {
        if (EffectPresetTarget* target = currentGroupTarget())
            PresetsMenu::open(QCursor::pos(), PresetType::GroupEffectsPreset, target);
    });
}

} // namespace OV2
