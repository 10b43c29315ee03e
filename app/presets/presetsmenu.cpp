/*
 * Builds a preset pop-up whose entries try a preset out on the target while hovered and apply it
 * for good when chosen. A hover goes through preview, which raises the in-flight flag and hands
 * the target a completion; that completion clears the flag and runs the one waiting choice, if
 * there is one. Choices go through runOrQueue, or through afterRestore when they need the target's
 * original values first. The flags live in a shared State, because completions and the final
 * restore can outlast the menu. The target's state has to be saved in populate before the menu is
 * shown, since each restore goes back to it.
 */
#include "app/presets/presetsmenu.h"

#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/presets/managepresetsdialog.h"
#include "app/presets/presetsmanager.h"
#include "app/presets/presettarget.h"
#include "app/globalaccessors.h"

#include <QApplication>
#include <QMetaObject>
#include <QScreen>

namespace OV2 {

namespace {

const QString rootKey = QStringLiteral("_____root_____");

// The QPointer turns null by itself when the menu is deleted, so no code has to clear it.
QPointer<PresetsMenu>& currentMenu()
{
    static QPointer<PresetsMenu> menu;
    return menu;
}

} // namespace

// Shared with the completions, which may arrive after the menu is gone.
struct PresetsMenu::State
{
    // True from the start of a preview until a choice, a restore or the menu's end settles it;
    // while true, the target may show values nobody has chosen.
    bool previewActive = false;
    bool applyInFlight = false;
    // A single slot: a later choice overwrites an earlier one that is still waiting.
    std::function<void()> pendingAction;
    QPointer<QAction> previewedAction;
};

PresetsMenu::PresetsMenu(QWidget* parent) : QMenu(parent), m_state(std::make_shared<State>())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(menuStyleSheet());
    m_reset = new QAction(tr("Reset to Default Values"), this);
    m_randomize = new QAction(tr("Randomize values"), this);
    m_manage = new QAction(tr("Manage presets..."), this);
    m_save = new QAction(tr("Save current values as..."), this);

    connect(m_reset, &QAction::triggered, this, [this] {
        // Clearing the preview marks the change as chosen; otherwise the handler of the menu's
        // destruction would restore the old values over it.
        m_state->previewActive = false;
        m_state->previewedAction = nullptr;
        // The action may run after the menu is gone, so it captures a guarded target rather than
        // the menu.
        QPointer<PresetTarget> target = m_target;
        runOrQueue([target] {
            if (target)
                target->resetToDefaults(true, [] {});
        });
    });
    connect(m_reset, &QAction::hovered, this, [this] {
        // m_target needs no check here: preview tests it and then calls this function at once.
        preview(m_reset, [this](std::function<void()> done) { m_target->resetToDefaults(false, std::move(done)); });
    });
    connect(m_randomize, &QAction::triggered, this, [this] {
        m_state->previewActive = false;
        m_state->previewedAction = nullptr;
        QPointer<PresetTarget> target = m_target;
        runOrQueue([target] {
            if (target)
                target->randomize(true, [] {});
        });
    });
    // A pointer to the member, because populate sets the kind after these connections are made;
    // the slots read it when triggered.
    const PresetType* type = &m_type;
    connect(m_manage, &QAction::triggered, this, [this, type] {
        const PresetType kind = *type;
        QPointer<PresetTarget> target = m_target;
        afterRestore([kind, target] { ManagePresetsDialog::openFor(kind, target); });
    });
    connect(m_save, &QAction::triggered, this, [this, type] {
        if (!m_target)
            return;
        const PresetType kind = *type;
        QPointer<PresetTarget> target = m_target;
        // Saved after the restore: the values the target had before any preview.
        afterRestore([kind, target] {
            if (!target || !PresetsManager::exists())
                return;
            const PresetID id = PresetsManager::instance()->saveCurrentValuesAs(kind, target);
            if (!id.isNull())
                ManagePresetsDialog::requestRenaming(kind, target, id);
        });
    });
    // These entries show nothing on the target, so hovering one takes the last preview back. Reset
    // is left out because it has a preview of its own.
    for (QAction* ending : {m_randomize, m_manage, m_save})
        connect(ending, &QAction::hovered, this, [this] { endPreview(); });
    connect(this, &QMenu::aboutToShow, this, [this] { placeOnScreen(); });
}

PresetsMenu::~PresetsMenu()
{
    // The submenus are children of the main window's widget, not of this menu, so they would
    // otherwise stay alive as long as that window.
    qDeleteAll(m_submenus);
}

PresetsMenu* PresetsMenu::open(const QPoint& globalPoint, PresetType type, PresetTarget* target)
{
    if (!target) {
        qWarning("Presets menu: nothing to apply presets to");
        return nullptr;
    }
    auto* menu = new PresetsMenu(mainWindowWidget());
    currentMenu() = menu;
    // Populating before the pop-up appears saves the target's state before a hover can change it.
    menu->populate(type, target);
    menu->popup(globalPoint);
    return menu;
}

PresetsMenu* PresetsMenu::current()
{
    return currentMenu().data();
}

bool PresetsMenu::coversGlobalPoint(const QPoint& globalPoint)
{
    PresetsMenu* menu = current();
    return menu && menu->isVisible() && menu->rect().contains(menu->mapFromGlobal(globalPoint));
}

bool PresetsMenu::previewActive() const
{
    return m_state->previewActive;
}

bool PresetsMenu::applyInFlight() const
{
    return m_state->applyInFlight;
}

std::function<void()> PresetsMenu::completion() const
{
    // The completion holds the state and not the menu, so it stays valid when the target finishes
    // after the menu's deletion.
    std::shared_ptr<State> state = m_state;
    return [state] {
        // Targets may complete on another thread; the state is the GUI thread's.
        QMetaObject::invokeMethod(qApp, [state] {
            // Cleared before the waiting action runs, so that the action finds nothing in flight.
            state->applyInFlight = false;
            if (state->pendingAction) {
                // Moved out and reset before the call, so an action queued during the call is kept
                // and the same one does not run twice.
                std::function<void()> action = std::move(state->pendingAction);
                state->pendingAction = nullptr;
                action();
            }
        });
    };
}

void PresetsMenu::populate(PresetType type, PresetTarget* target)
{
    clear();
    for (const QList<QAction*>& actions : m_presetActions)
        qDeleteAll(actions);
    m_presetActions.clear();
    qDeleteAll(m_submenus);
    m_submenus.clear();

    // Set before the entries are added, since addPresetEntries looks up the backend by this kind.
    m_type = type;
    if (target)
        target->saveCurrentState();
    m_target = target;
    m_manage->setText(tr("Manage %1 presets...").arg(PresetsManager::typeDisplayName(type)));

    // An uncommitted preview is undone when the menu goes.
    std::shared_ptr<State> state = m_state;
    // The destroyed signal comes from the QObject destructor, when this class's members no longer
    // exist. The handler therefore works on copies and has qApp as its context.
    QPointer<PresetTarget> kept = m_target;
    connect(this, &QObject::destroyed, qApp, [state, kept] {
        if (!state->previewActive || state->applyInFlight || !kept)
            return;
        state->previewActive = false;
        state->previewedAction = nullptr;
        state->applyInFlight = true;
        kept->restoreSavedState([state] {
            QMetaObject::invokeMethod(qApp, [state] { state->applyInFlight = false; });
        });
    });

    addAction(m_reset);
    addPresetEntries(false);
    addPresetEntries(true);
    addSeparator();
    if (m_target && m_target->canRandomize()) {
        addAction(m_randomize);
        addSeparator();
    }
    addAction(m_manage);
    addAction(m_save);
}

void PresetsMenu::addPresetEntries(bool builtIn)
{
    PresetsBackend* backend = PresetsManager::exists() ? PresetsManager::instance()->backend(m_type) : nullptr;
    if (!backend)
        return;
    const auto& entries = backend->entries();
    if (std::none_of(entries.begin(), entries.end(),
                     [builtIn](const PresetsBackend::Entry& e) { return e.preset->isBuiltInPreset() == builtIn; }))
        return;
    addSeparator();
    for (const PresetsBackend::Entry& entry : entries) {
        Preset* preset = entry.preset.get();
        // Called once per origin, so each pass skips the other origin's presets as well as those
        // the target cannot take.
        if (preset->isBuiltInPreset() != builtIn || !m_target || !m_target->isCompatibleWithPreset(*preset))
            continue;
        auto* action = new QAction(preset->name(), this);
        // presetAction finds the entry by this text.
        action->setData(preset->nameWithSubdirs());
        QPointer<Preset> chosen(preset);
        connect(action, &QAction::triggered, this, [this, chosen] {
            m_state->previewActive = false;
            m_state->previewedAction = nullptr;
            QPointer<PresetTarget> target = m_target;
            runOrQueue([target, chosen] {
                if (target && chosen)
                    target->applyPreset(chosen, true, [] {});
            });
        });
        connect(action, &QAction::hovered, this, [this, action, chosen] {
            preview(action, [this, chosen](std::function<void()> done) {
                // A preset deleted while the menu is open still has to complete, or applyInFlight
                // would stay set and block later previews.
                if (chosen)
                    m_target->applyPreset(chosen, false, std::move(done));
                else
                    done();
            });
        });
        QMenu* parent = this;
        // The key grows with the path: sub-folders Warm and Pink give "_____root_____/Warm", then
        // "_____root_____/Warm/Pink". Both passes share m_submenus, so a factory preset in Warm
        // joins the submenu a user preset already made.
        QString key = rootKey;
        for (const QString& folder : preset->subdirs()) {
            key += QLatin1Char('/') + folder;
            QMenu* sub = m_submenus.value(key);
            if (!sub) {
                sub = new QMenu(folder, mainWindowWidget());
                sub->setStyleSheet(menuStyleSheet());
                m_submenus.insert(key, sub);
                parent->addMenu(sub);
            }
            parent = sub;
        }
        parent->addAction(action);
        m_presetActions[key].push_back(action);
    }
}

QAction* PresetsMenu::presetAction(const QString& nameWithSubdirs) const
{
    for (const QList<QAction*>& actions : m_presetActions)
        for (QAction* action : actions)
            if (action->data().toString() == nameWithSubdirs)
                return action;
    return nullptr;
}

void PresetsMenu::preview(QAction* entry, const std::function<void(std::function<void()>)>& apply)
{
    // Hovering the same entry again changes nothing, and a hover during an application is dropped,
    // not queued.
    if (!m_target || m_state->previewedAction == entry || m_state->applyInFlight)
        return;
    // The flags are set before apply because a target may complete within the call; set
    // afterwards, applyInFlight would never be cleared.
    m_state->applyInFlight = true;
    m_state->previewActive = true;
    m_state->previewedAction = entry;
    apply(completion());
}

void PresetsMenu::endPreview()
{
    if (!m_target || !m_state->previewActive || m_state->applyInFlight)
        return;
    m_state->previewActive = false;
    m_state->previewedAction = nullptr;
    m_state->applyInFlight = true;
    m_target->restoreSavedState(completion());
}

void PresetsMenu::runOrQueue(Action action)
{
    if (!m_state->applyInFlight) {
        action();
        return;
    }
    m_state->pendingAction = std::move(action);
}

// Runs the action on the values saved at opening. Without an active preview there is nothing to
// undo, and the action only waits for an application in flight.
void PresetsMenu::afterRestore(Action action)
{
    if (!m_state->previewActive || !m_target) {
        runOrQueue(std::move(action));
        return;
    }
    // Cleared now, so that the menu's destruction does not start a second restore.
    m_state->previewActive = false;
    m_state->previewedAction = nullptr;
    // The restore starts once nothing else is in flight; the action follows it.
    QPointer<PresetTarget> target = m_target;
    std::shared_ptr<State> state = m_state;
    runOrQueue([target, state, action] {
        if (!target) {
            action();
            return;
        }
        state->applyInFlight = true;
        target->restoreSavedState([state, action] {
            QMetaObject::invokeMethod(qApp, [state, action] {
                // The flag falls first, then the action runs, and only then a choice queued during
                // the restore. Saving thus reads the restored values before that choice can change
                // them.
                state->applyInFlight = false;
                action();
                if (state->pendingAction) {
                    std::function<void()> next = std::move(state->pendingAction);
                    state->pendingAction = nullptr;
                    next();
                }
            });
        });
    });
}

void PresetsMenu::placeOnScreen()
{
    QScreen* screen = QGuiApplication::screenAt(pos());
    if (!screen)
        return;
    const QRect area = screen->geometry();
    QPoint at = pos();
    const QSize size = sizeHint();
    // With a right edge of 1919, a menu 200 wide at x 1800 would reach 2000, so x becomes 1800 -
    // 230 = 1570. Vertically it moves up by its own height.
    if (at.x() + size.width() > area.right())
        at.rx() -= size.width() + 30;
    if (at.y() + size.height() > area.bottom())
        at.ry() -= size.height();
    if (at != pos())
        move(at);
}

// Deletion is deferred to the event loop, so a choice that has just hidden the menu can still emit
// its signal. An unchosen preview is then undone by the destroyed handler.
void PresetsMenu::hideEvent(QHideEvent* event)
{
    QMenu::hideEvent(event);
    if (QWidget* window = mainWindowWidget())
        window->setFocus(Qt::OtherFocusReason);
    // A pop-up is used once; it goes however it was closed.
    deleteLater();
}

} // namespace OV2
