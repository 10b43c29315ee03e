#pragma once

// Bindable actions: the entry points that a MIDI, OSC, Art-Net or keyboard
// control can drive. An action is typed (a trigger, an on/off state or a
// continuous value), named by a command name computed from its owner at
// every use, and reports the value it ran with back to the controllers. An
// owner hands all its actions to one interface, which registers them with
// the binding side: each action gets a process-wide action id (never 0),
// and QML reaches the actions by their local ids (the owner's enum values).

#include "src/core/base/ids.h"
#include "src/ressource/actionvalue.h"
#include "src/ressource/binding.h"
#include "src/ressource/rangedsettings.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace OV2 {

class AssignableAction;
class AssignableInterfaceBase;

// The binding side as the actions and their interfaces meet it. The binding
// controller installs itself; without it, action ids are counted here and
// nothing is bound or fed back. Tests install their own to watch.
class BindingControllerBase
{
public:
    virtual ~BindingControllerBase();

    // The installed binding side, or the one that binds nothing.
    static BindingControllerBase& current();
    static void install(BindingControllerBase* controller);
    // Uninstalls only when `controller` is the installed one.
    static void uninstall(BindingControllerBase* controller);

    // One fresh action id per action of the interface, in its order.
    virtual std::vector<int> registerInterface(AssignableInterfaceBase* interface);
    // The interface goes: its bindings, rows and ids go with it.
    virtual void removeInterfaceBindings(AssignableInterfaceBase* /*interface*/) {}
    // Binds what a loading project keeps for the interface's commands.
    virtual void restorePendingBindings(AssignableInterfaceBase* /*interface*/) {}
    virtual void focusLearning(int /*actionId*/) {}
    // The text of the action's binding in the protocol being learned.
    virtual QString bindingText(int /*actionId*/) { return QString(); }
    virtual int activeActionId() const { return 0; }
    // A value changed in the user interface: to MIDI and OSC.
    virtual void feedback(int /*actionId*/, const QVariant& /*value*/) {}
    // The value an action's handler ran with: to the MIDI controller that
    // drove it.
    virtual void valueFeedback(int /*actionId*/, const QVariant& /*value*/) {}
    // The bindings of the action, for saving.
    virtual Binding getBinding(int /*actionId*/) { return Binding(); }
    // Binds the saved bindings to the actions of their command names; done
    // gets those that matched no action.
    virtual void applyBindings(std::vector<Binding> bindings,
                               std::function<void(std::vector<Binding> unmatched)> done)
    {
        if (done)
            done(std::move(bindings));
    }
};

class AssignableAction : public QObject
{
    Q_OBJECT

public:
    using ValueType = ActionValueType;
    // The owner's handler: a scene and an index for owners that address one
    // (null and 0 from controllers), and the value.
    using Handler = std::function<void(SceneID, int, const ActionValue&)>;
    using NameFunction = std::function<QString()>;
    // Called once, last in construction: owners connect their rename signals.
    using Setup = std::function<void(AssignableAction&)>;

    // An empty setup is a fault (bad function call).
    AssignableAction(ValueType valueType, Handler handler, NameFunction commandName, const Setup& setup);
    ~AssignableAction() override;

    // 0 until its interface registered it.
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    ValueType valueType() const { return m_valueType; }
    // Computed anew on every call.
    QString commandName() const;
    QString name() const { return commandName(); }
    // The action's range; null for triggers and toggles.
    const RangedSettings* rangedSettings() const { return m_range.get(); }

    // Runs the owner's handler, then feeds the value back: a trigger feeds
    // nothing (a null value), a toggle its bool, any other type its float;
    // the wrong alternative is a fault (bad variant access).
    virtual void call(SceneID scene, int index, const ActionValue& value);
    // The stored wrapper: `call` as a function.
    Handler handler();
    // A controller's value as its input gives it: a bool for triggers and
    // toggles (true when above 0.5), the float for float actions.
    void trigger(float value = 1.0f);

signals:
    void nameChanged(QString);

protected:
    // Subclasses that set their own handler and range.
    AssignableAction(ValueType valueType, NameFunction commandName, std::unique_ptr<RangedSettings> range);
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setRangedSettings(std::unique_ptr<RangedSettings> range) { m_range = std::move(range); }
    void runHandler(SceneID scene, int index, const ActionValue& value) const;
    void sendValueFeedback(const QVariant& value) const;

private:
    int m_id = 0;
    ValueType m_valueType;
    Handler m_handler;
    NameFunction m_commandName;
    std::unique_ptr<RangedSettings> m_range;
};

// A continuous value: the controller's normalised value is placed on the
// range, the owner's handler runs with it in its own units, and that value
// is fed back.
class FloatAssignableAction : public AssignableAction
{
    Q_OBJECT

public:
    using FloatHandler = std::function<void(SceneID, int, float)>;
    // Kept from the owners' side: called with the new action (may be empty).
    using Registration = std::function<void(AssignableAction*)>;

    FloatAssignableAction(FloatHandler handler, NameFunction commandName, std::unique_ptr<RangedSettings> range,
                          const Registration& registration);

    // The value must be the float alternative (else bad variant access,
    // before anything runs).
    void call(SceneID scene, int index, const ActionValue& value) override;
    // A value already in the action's range: the handler alone.
    void triggerValue(float value);

private:
    FloatHandler m_floatHandler;
};

// One bindable action as its owner lists it: its action id, its local id
// and its current command name.
struct BindingDescription
{
    int commandId = 0;
    int localId = 0;
    QString name;
};

class AssignableInterfaceBase : public QObject
{
    Q_OBJECT

public:
    // Local id to action, walked in ascending local ids.
    using Actions = std::map<int, std::unique_ptr<AssignableAction>>;

    AssignableInterfaceBase();
    // Removes every binding of its actions, then its tables.
    ~AssignableInterfaceBase() override;

    // Takes the table, registers each action and gives it its action id,
    // then restores the pending bindings of their commands.
    void setActions(Actions actions);
    // The same for a table made when an action is first asked for (on any
    // thread, once): the actions of these local ids are registered now, so
    // their ids, lookups and bindings are those of a table given at once.
    // `make` returns one action per local id listed.
    using ActionsMaker = std::function<Actions()>;
    void setActionsMaker(std::vector<int> localIds, ActionsMaker make);

    // In ascending local ids.
    std::vector<int> globalIds() const;
    std::size_t actionCount() const { return m_ids.size(); }
    bool hasGlobalId(int actionId) const;
    // The id must be held (out of range otherwise).
    AssignableAction* actionByGlobalId(int actionId) const;
    AssignableAction* actionByLocalId(int localId) const;
    // The action when it is made already, null otherwise (or not held): for
    // those who drop what was done with it, which nothing can have been.
    AssignableAction* madeActionByGlobalId(int actionId) const;
    AssignableAction* action(int localId) const { return actionByLocalId(localId); }
    // 0 for a local id without action.
    int globalIdOf(int localId) const;
    int commandId(int localId) const { return globalIdOf(localId); }
    void emitBindingTextChanged() { emit bindingTextChanged(); }
    // The binding side's binding of each action, in globalIds order.
    std::vector<Binding> bindings() const;
    // One record per action, in ascending local ids.
    std::vector<BindingDescription> bindingDescriptions() const;
    bool isBeingDestroyed() const { return m_beingDestroyed; }

    // The range of an action as QML reads it; invalid without action or range.
    Q_INVOKABLE QVariant getRangedSettings(int localId) const;

signals:
    void rangedSettingsChanged();
    void bindingTextChanged();

public slots:
    void focusLearning(int localId);
    QString bindingText(int localId);
    bool isActiveActionId(int actionId);
    void feedback(int localId, QVariant value);

private:
    struct Deferred
    {
        std::once_flag once;
        ActionsMaker make;
        std::atomic<bool> made {false};
    };
    // Registers the listed local ids; the ids go to the actions when made.
    void registerLocalIds(const std::vector<int>& localIds);
    // The table of a maker, made on first need.
    const Actions& actions() const;

    // The (local id, action id) pair of an action id; null for none.
    const std::pair<int, int>* entryOfGlobalId(int actionId) const;

    bool m_beingDestroyed = false;
    // Local id and action id of each registered action, by local id.
    std::vector<std::pair<int, int>> m_ids;
    mutable Actions m_actions;
    std::unique_ptr<Deferred> m_deferred;
};

// The interface of one kind of owner, over its action enum.
template<class ActionEnum>
class AssignableInterface : public AssignableInterfaceBase
{
public:
    AssignableAction* action(ActionEnum id) const { return AssignableInterfaceBase::action(int(id)); }
    using AssignableInterfaceBase::action;
};

} // namespace OV2
