#pragma once

// Bindable actions: an edit a MIDI, OSC, Art-Net or keyboard control can be
// bound to. A control sends a value between 0 and 1; the action maps it into
// its own range and hands it to its handler. An interface groups the
// actions of one edited object under local ids and gives each the global
// command id the binding side knows it by.

#include "src/core/base/ids.h"
#include "src/ressource/rangedsettings.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace OV2 {

class AssignableAction : public QObject
{
    Q_OBJECT

public:
    using NameFunction = std::function<QString()>;

    AssignableAction(NameFunction name, std::unique_ptr<RangedSettings> range);
    ~AssignableAction() override;

    // Computed anew on every call.
    QString name() const;
    const RangedSettings& rangedSettings() const { return *m_range; }
    // A bound control's value, 0 to 1.
    virtual void trigger(float normalized) = 0;

signals:
    // Owners re-emit it when a part of the name changes.
    void nameChanged(QString name);

private:
    NameFunction m_name;
    std::unique_ptr<RangedSettings> m_range;
};

class FloatAssignableAction : public AssignableAction
{
    Q_OBJECT

public:
    // The scene and the integer are the binding side's; handlers of a
    // parameter ignore them.
    using Handler = std::function<void(SceneID, int, float)>;
    using Registration = std::function<void(AssignableAction*)>;

    // Calls `registration` with itself once constructed (when it is set).
    FloatAssignableAction(Handler handler, NameFunction name, std::unique_ptr<RangedSettings> range,
                          const Registration& registration);

    // Maps the value into the range and calls the handler.
    void trigger(float normalized) override;
    // A value already in the action's range.
    void triggerValue(float value);

private:
    Handler m_handler;
};

struct BindingDescription;

// What the binding side does with the actions of an interface: hand out a
// global command id for each, and drop every binding of an interface that
// goes away. Without one installed, ids are counted here and nothing is
// bound.
struct BindingRegistry
{
    std::function<int(AssignableAction*)> registerAction;
    std::function<void(const std::vector<int>& commandIds)> removeInterfaceBindings;
    // Sends a value back to the controls bound to the command (MIDI LEDs,
    // OSC output); 0 is a command without binding.
    std::function<void(int commandId, const QVariant& value)> feedback;
    // Binds again what was bound to these actions before their owner went
    // (an undone deletion), matching them by name; false when some could
    // not be.
    std::function<bool(const std::vector<BindingDescription>& saved)> applyBindings;
};

// One bindable action as the binding side knows it: its command id, the
// interface's local id and the action's current name.
struct BindingDescription
{
    int commandId = -1;
    int localId = 0;
    QString name;
};

class AssignableInterfaceBase : public QObject
{
    Q_OBJECT

public:
    using Actions = std::map<int, std::unique_ptr<AssignableAction>>;

    AssignableInterfaceBase();
    // Removes every binding of its actions, then its tables.
    ~AssignableInterfaceBase() override;

    static void setBindingRegistry(BindingRegistry registry);
    static BindingRegistry bindingRegistry();

    // The value goes back to the controls bound to the action (nothing when
    // no binding side is installed).
    Q_INVOKABLE void feedback(int localId, const QVariant& value) const;

    // Takes the table, registers each action and keeps its command id.
    void setActions(Actions actions);
    AssignableAction* action(int localId) const;
    // -1 for an id without action.
    int commandId(int localId) const;
    std::size_t actionCount() const { return m_actions.size(); }
    // One record per action, in ascending local ids.
    std::vector<BindingDescription> bindingDescriptions() const;
    bool isBeingDestroyed() const { return m_beingDestroyed; }
    // The range of an action; an empty map for an id without action.
    Q_INVOKABLE QVariantMap getRangedSettings(int localId) const;

private:
    Actions m_actions;
    std::map<int, int> m_commandIds;
    bool m_beingDestroyed = false;
};

// The interface of one kind of edited object, keyed by its action enum.
template<class ActionEnum>
class AssignableInterface : public AssignableInterfaceBase
{
public:
    AssignableAction* action(ActionEnum id) const { return AssignableInterfaceBase::action(int(id)); }
    using AssignableInterfaceBase::action;
};

} // namespace OV2
