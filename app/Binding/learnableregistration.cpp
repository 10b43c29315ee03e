/*
 * Makes controls learnable: an input ressource and its client are filed under a command name with
 * a protocol's page, and a request comes back that connects them when the operator first learns.
 * Project bindings are split by protocol and applied to the same commands. Controls that are
 * costly to make can wait in a table, found by name or by owner, until one of their names is
 * needed. Controller values are posted to the GUI thread before they touch a button. The tables
 * and the OSC callbacks are process-wide and have no lock.
 */
#include "app/Binding/learnableregistration.h"

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Interface/ov_widgets/commandpath.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "src/core/glmanager.h"
#include "src/interface/learnablecontrols.h"
#include "src/ressource/controllerprotocolinputs.h"
#include "src/ressource/ressourceclient.h"

#include <QAbstractButton>
#include <QHash>
#include <QDebug>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

namespace OV2 {

namespace {

// Built on the first call, so it can be set whatever the order in which other static objects are
// made. It stays empty until setLearnableOscCommandAdder runs.
LearnableOscCommandAdder& oscCommandAdder()
{
    static LearnableOscCommandAdder adder;
    return adder;
}

LearnableOscCommandRemover& oscCommandRemover()
{
    static LearnableOscCommandRemover remover;
    return remover;
}

GLManager* windowGl()
{
    return LearnableBase::defaultGlManager();
}

// The command's input is connected (first learn click) or restored: the
// page's row follows its binding, and the overlays of the command show it.
template<class T>
void attachCommandInput(PagePointer<T> page, const QString& command, RessourceID id,
                        const RangedSettings* range)
{
    LearnableBase::attachInput(command, id);
    GLManager* gl = windowGl();
    if (!gl)
        return;
    // Cloned because records keep coming long after the caller's range may have gone, and shared
    // because the follower and every call it posts hold it. A null range stays null and reaches
    // the row as such.
    std::shared_ptr<const RangedSettings> shared(range ? range->clone().release() : nullptr);
    auto name = std::make_shared<QString>(command);
    BindingProtocol<T>::follow(*gl, id, std::function<void(const T&)>([page, name, id, shared](const T& record) {
        GLManager::postToGui([page, name, id, shared, record] {
            auto* typed = page.data();
            // Tested inside the posted call, since the page can go while the call waits in the
            // queue. A record with an empty text brings up no row.
            if (!typed || record.text().isEmpty())
                return;
            typed->showCommandRow(
                *name, record, shared.get(),
                [id](const T& edited) {
                    // The manager is asked for at the moment of the edit, not captured, so an edit
                    // made when there is none is dropped.
                    if (GLManager* manager = windowGl())
                        BindingProtocol<T>::setRecord(*manager, id, edited);
                },
                [id] {
                    if (GLManager* manager = windowGl())
                        BindingProtocol<T>::resetRecord(*manager, id);
                });
        });
    }));
}

// Takes over the ressource and the client in every case. The callbacks and the range are set
// before the command is filed, so that whatever connects it later finds them in place.
template<class T>
LearnableConnectionRequest registerLearnable(Ressource* ressource, RessourceClient* client, const QString& name,
                                             LearnableControl* control)
{
    BindingsDialog* dialog = bindingsDialog();
    LearnableBase& learnable = control->learnable(BindingProtocol<T>::protocol);
    // Without a dialog nothing can own the pair, so both are deleted here. The request handed back
    // can still be called, but it never runs its continuation.
    if (!dialog) {
        qWarning().noquote() << "No bindings dialog: the control" << name << "cannot be bound";
        delete client;
        delete ressource;
        return [](std::function<void(RessourceID)>) {};
    }
    BindingInterface<T>& page = dialog->page<T>();
    const PagePointer<T> pagePointer(&page);
    learnable.setCommandChangedCallback([pagePointer](const QString& oldName, const QString& newName) {
        if (auto* typed = pagePointer.data()) {
            // The connections decide first and the row follows only when they accept. If the new
            // name belongs to another command, both the table and the row keep the old one.
            if (typed->connections().updateCommand(oldName, newName))
                typed->renameCommand(oldName, newName);
        }
    });
    learnable.setRemovedCallback([pagePointer, ressource] {
        if (auto* typed = pagePointer.data())
            typed->connections().deleteResource(ressource, [typed](const QString& command) {
                // The command name comes from the connections, not from the name given at
                // registration, so the right rows go even after a rename.
                typed->removeRowsOfCommand(command);
            });
    });
    std::shared_ptr<const RangedSettings> range;
    // An input of another kind than Input<T> skips the range and the listing below, yet still gets
    // its place on the page and its command.
    if (auto* input = dynamic_cast<Input<T>*>(ressource)) {
        if (std::unique_ptr<RangedSettings> controlRange = control->controlRange()) {
            input->setActionRange(controlRange.get());
            // Feedback reads the GUI side's copy of the input's range.
            learnable.setInputRange(controlRange.get());
            LearnableBase* owner = &learnable;
            learnable.setRangedSettingsGetter([owner] { return owner->inputBindingRange(); });
            range = std::move(controlRange);
        }
        using Manager = typename BindingProtocol<T>::Manager;
        // Keyboard inputs are listed at once and need no GL manager. For the other protocols a
        // missing manager means the input is not listed at all.
        if constexpr (std::is_same_v<T, binding::Key>) {
            Manager::instance().addLearnableInput(input);
        } else if (GLManager* gl = windowGl()) {
            // Listed on the render thread, which delivers; announced now, so
            // that a control removed before the task runs leaves nothing.
            Manager::instance().announceLearnableInput(input);
            gl->post([input] { Manager::instance().addAnnouncedLearnableInput(input); }, false);
        }
    }
    page.addCommand(name, ressource, range);
    ConnectionsManager::ConnectionRequest request = page.connections().registerCommand(
        ressource, client, name, [pagePointer, name, range](RessourceID id) {
            attachCommandInput<T>(pagePointer, name, id, range.get());
        });
    // Narrows the manager's request to the ressource id, so callers never see the connection that
    // owns the client. The continuation may be empty.
    return [request](std::function<void(RessourceID)> then) {
        request([then](OwnedRessourceConnection& connection) {
            if (then)
                then(connection.ressourceId);
        });
    };
}

// The binding a project kept for a learnable command: every part goes to
// its page's input of the command; done runs once per part.
template<class T>
void restorePart(BindingsDialog& dialog, const QString& command, const std::optional<T>& part,
                 const std::function<void()>& done)
{
    // A missing part still reports done, because applyLearnableBinding counts one call for each
    // protocol before it runs its own completion.
    if (!part) {
        done();
        return;
    }
    BindingInterface<T>& page = dialog.page<T>();
    const PagePointer<T> pagePointer(&page);
    // Copied, since the callbacks below can run after the caller's binding has gone.
    const T record = *part;
    page.connections().restoreConnection(
        command,
        [pagePointer, command, record](RessourceID id) {
            // Followed first, so that the overlays and the row see the record.
            // The row shows the range in the command's units, as a learnt one does.
            const auto* typed = pagePointer.data();
            attachCommandInput<T>(pagePointer, command, id, typed ? typed->commandRange(command) : nullptr);
            if (GLManager* gl = windowGl())
                BindingProtocol<T>::setRecord(*gl, id, record);
        },
        done,
        // Placed as soon as the input is on the render side: a message for
        // it from then on waits for its client instead of finding no input.
        [record](Ressource* ressource) {
            // This runs on the render thread, so it uses only the ressource and the copied record,
            // never the page.
            if (auto* input = dynamic_cast<Input<T>*>(ressource))
                input->setBinding(record, [] {});
        });
}

// Installed as the restorePendingBinding hook. A command the project holds nothing for is left
// alone.
void restoreLearnableBinding(const QString& command)
{
    if (const std::optional<Binding> pending = projectLoadingRegistry().takeBindingsFor(command))
        applyLearnableBinding(*pending, [] {});
}

// A client whose values reach the button on the GUI thread, unless the
// button went.
RessourceClient* buttonClient(int valueType, std::function<void()> act, DestructionFlag destroyed)
{
    // The flag is read on the GUI thread, inside the posted call: read any earlier, it could miss
    // a button destroyed while the call waited. The value itself is not looked at, so each one
    // that reaches the client runs act once.
    return new RessourceClient(valueType, [act, destroyed](const AnyValue&) {
        GLManager::postToGui([act, destroyed] {
            if (!*destroyed)
                act();
        });
    });
}

// The input registered with the page of its protocol; none (input and
// client deleted) for a protocol outside the list.
LearnableConnectionRequest registerProtocolInput(LearnProtocol protocol, Ressource* input, RessourceClient* client,
                                                 const QString& name, LearnableControl* control)
{
    LearnableConnectionRequest request;
    bool registered = false;
    ControllerProtocolList::forEach([&](auto tag) {
        using Record = typename decltype(tag)::type;
        // Ownership passes with the first match, so the registered flag keeps the same input and
        // client from being handed over twice. With no match the request stays empty, and a caller
        // has to test it before calling it.
        if (!registered && ProtocolRow<Record>::protocol == protocol) {
            request = registerLearnable<Record>(input, client, name, control);
            registered = true;
        }
    });
    if (!registered) {
        delete client;
        delete input;
    }
    return request;
}

// One input of Kind (the trigger or toggle template over a protocol's
// traits) for each protocol, made in the order of their learn values.
template<template<class> class Kind>
void registerButtonCommand(LearnableControl* control, int valueType, const std::function<void()>& act,
                           const DestructionFlag& destroyed, const QString& name)
{
    control->setCommand(name);
    ControllerProtocolList::forEachByLearnValue([&](auto tag) {
        using Record = typename decltype(tag)::type;
        using Row = ProtocolRow<Record>;
        // Each protocol gets an input and a client of its own, all sharing act and the destruction
        // flag. The request is kept as the protocol's callback, so nothing is connected yet at
        // this point.
        Ressource* input = new Kind<typename Row::Traits>;
        control->setProtocolCallback(
            Row::protocol, registerLearnable<Record>(input, buttonClient(valueType, act, destroyed), name, control));
    });
    // Last on purpose: a project binding may hold parts for several protocols, and each part needs
    // its input already filed under the name.
    LearnableBase::restorePendingBinding(name);
}

// The OSC command's feedback: the value, at the plain path.
LearnableOscFeedback feedbackAt(const QString& path)
{
    return [path](float value) { return std::vector<OSCCatalogue::FeedbackArgs>{{path, value}}; };
}

} // namespace

// Set it before controls register: commands added while it is empty are dropped, not kept for
// later.
void setLearnableOscCommandAdder(LearnableOscCommandAdder adder)
{
    oscCommandAdder() = std::move(adder);
}

void setLearnableOscCommandRemover(LearnableOscCommandRemover remover)
{
    oscCommandRemover() = std::move(remover);
}

void addLearnableOscCommand(const QString& path, const QString& commandName, LearnableOscHandler handler,
                            LearnableOscFeedback feedback, const QObject* owner)
{
    const LearnableOscCommandAdder& adder = oscCommandAdder();
    // With no adder the handler and the feedback are dropped, and the owner is not watched either.
    if (!adder)
        return;
    // Escaped so that signs with a meaning in a regular expression match only themselves: 1.5
    // becomes 1\.5 and does not match 1x5.
    adder(QRegularExpression::escape(path), QRegularExpression::escape(commandName), std::move(handler),
          std::move(feedback), owner);
    if (owner)
        QObject::connect(owner, &QObject::destroyed, [owner] {
            // The remover is looked up when the owner goes, so one set after this registration is
            // still used. By then the owner is being destroyed and its pointer serves only as a
            // key. Each command adds its own connection: an owner with two commands has the
            // remover called twice.
            if (const LearnableOscCommandRemover& remover = oscCommandRemover())
                remover(owner);
        });
}

// This and the next three functions fix the record type for callers that bring their own input.
// The input should be an Input of that same record type, or it gets neither range nor listing.
LearnableConnectionRequest registerKeyboardLearnable(Ressource* input, RessourceClient* client, const QString& name,
                                                     LearnableControl* control)
{
    return registerLearnable<binding::Key>(input, client, name, control);
}

LearnableConnectionRequest registerMidiLearnable(Ressource* input, RessourceClient* client, const QString& name,
                                                 LearnableControl* control)
{
    return registerLearnable<binding::MIDI>(input, client, name, control);
}

LearnableConnectionRequest registerOscLearnable(Ressource* input, RessourceClient* client, const QString& name,
                                                LearnableControl* control)
{
    return registerLearnable<binding::OSC>(input, client, name, control);
}

LearnableConnectionRequest registerArtnetLearnable(Ressource* input, RessourceClient* client, const QString& name,
                                                   LearnableControl* control)
{
    return registerLearnable<binding::Artnet>(input, client, name, control);
}

void registerLearnableCommand(LearnableControl* control, const WatchedButton& button, int valueType,
                              const QString& name)
{
    QAbstractButton* target = button.button;
    // animateClick shows the button pressed for 100 ms and then emits its usual signals, and it
    // does nothing on a disabled button.
    registerButtonCommand<BoolInputRessource>(control, valueType, [target] { target->animateClick(100); },
                          button.destroyed, name);
}

void registerLearnableTrigger(LearnableControl* control, std::function<void()> act, const QString& name)
{
    // There is no button here, so the control's own destruction is what stops act from being
    // called.
    registerButtonCommand<BoolInputRessource>(control, 8, act, watchDestruction(control), name);
}

void registerLearnableToggleCommand(LearnableControl* control, const WatchedToggle& toggle, int valueType,
                                    const QString& name)
{
    QAbstractButton* target = toggle.button;
    // The state can be read from another button than the one that is set. If the control is
    // checked, the target is set to unchecked, whatever the target showed before. Without a
    // control the target simply flips itself.
    QAbstractButton* state = toggle.control ? toggle.control : toggle.button;
    registerButtonCommand<ToggleInputRessource>(control, valueType, [target, state] { target->setChecked(!state->isChecked()); },
                          toggle.destroyed, name);
}

void registerLearnableOscCommand(const WatchedButton& button, const QString& name)
{
    const QString path = commandPathFromDisplayName(name);
    QAbstractButton* target = button.button;
    const DestructionFlag destroyed = button.destroyed;
    // Arguments and value are ignored: every message at the path clicks, even one that carries 0.
    addLearnableOscCommand(path, name, [target, destroyed](const QStringList&, float) {
        if (!*destroyed)
            target->animateClick(100);
    }, feedbackAt(path), target);
}

void registerLearnableOscToggleCommand(const WatchedButton& button, const QString& name)
{
    const QString path = commandPathFromDisplayName(name);
    QAbstractButton* target = button.button;
    const DestructionFlag destroyed = button.destroyed;
    addLearnableOscCommand(path, name, [target, destroyed](const QStringList&, float value) {
        // Sets the state from the value where the controller toggle flips it, so a repeated
        // message changes nothing. 0.5 still means off, 0.51 means on.
        if (!*destroyed)
            target->setChecked(value > 0.5f);
    }, feedbackAt(path), target);
}

void registerLearnableToggle(LearnableControl* control, QAbstractButton* button, const QString& name, bool withOsc)
{
    // The flag follows the control, not the button, so the button must live at least as long as
    // the control does.
    const DestructionFlag destroyed = watchDestruction(control);
    if (withOsc)
        registerLearnableOscToggleCommand({button, destroyed}, name);
    registerLearnableToggleCommand(control, {button, destroyed, button}, 8, name);
}

void registerLearnableButton(LearnablePushButton* button, const QString& name, bool withOsc)
{
    // Read once, here: make the button checkable before registering it, or it is bound as a plain
    // click.
    if (button->isCheckable()) {
        registerLearnableToggle(button, button, name, withOsc);
        return;
    }
    const DestructionFlag destroyed = watchDestruction(static_cast<LearnableControl*>(button));
    if (withOsc)
        registerLearnableOscCommand({button, destroyed}, name);
    registerLearnableCommand(button, {button, destroyed}, 8, name);
}

namespace {

// One deferral, shared by all its names and by its owner's entry. Which deferral a name belongs to
// is told by comparing these shared pointers.
struct DeferredMaker
{
    // Used only as a key and never dereferenced, so it does no harm that the owner may already be
    // in its destructor.
    const QObject* owner = nullptr;
    QStringList names;
    std::function<void()> make;
};

// The makers by name and by owner: a panel holds hundreds of names, and
// each owner's go at once.
struct DeferredCommands
{
    // Holds the latest maker of a name. An earlier maker of another owner still lists that name,
    // which is why forgetting compares makers before it erases.
    QHash<QString, std::shared_ptr<DeferredMaker>> byName;
    QHash<const QObject*, std::shared_ptr<DeferredMaker>> byOwner;
};

DeferredCommands& deferredCommands()
{
    static DeferredCommands commands;
    return commands;
}

} // namespace

void deferLearnableCommands(const QStringList& names, QObject* owner, std::function<void()> make)
{
    // An owner has one deferral at a time. If A and B were deferred and now B and C are, A would
    // otherwise still lead to the old maker.
    forgetDeferredLearnables(owner);
    for (const QString& name : names)
        if (projectLoadingRegistry().pendingBindingFor(name)) {
            // One kept binding is enough to make the whole group now. With names A, B, C and a
            // binding for B, make runs once and C is not looked up.
            make();
            return;
        }
    auto maker = std::make_shared<DeferredMaker>();
    maker->owner = owner;
    maker->names = names;
    maker->make = std::move(make);
    DeferredCommands& commands = deferredCommands();
    for (const QString& name : names)
        commands.byName.insert(name, maker);
    // Watched once per owner: a second deferral only replaces the names.
    static QSet<const QObject*> watched;
    if (!watched.contains(owner)) {
        watched.insert(owner);
        QObject::connect(owner, &QObject::destroyed, [owner] {
            // Taken out so that a later object at the same address is watched anew.
            watched.remove(owner);
            forgetDeferredLearnables(owner);
        });
    }
    commands.byOwner.insert(owner, std::move(maker));
}

// Returns true when at least one maker ran, false when nothing waited on the name.
bool makeDeferredLearnable(const QString& name)
{
    // What a maker makes may name the control late in turn (a panel made
    // late whose editor makes its rows late): make until none waits on it.
    std::shared_ptr<DeferredMaker> last;
    for (;;) {
        const auto found = deferredCommands().byName.constFind(name);
        // Suppose a panel's maker defers the same name again for its editor. The first pass runs
        // the panel's maker, the second finds and runs the editor's, and the third finds nothing
        // and returns true. The comparison with last ends the loop should the maker that just ran
        // still hold the name.
        if (found == deferredCommands().byName.constEnd() || found.value() == last)
            return last != nullptr;
        // The maker registers the names, which drops them: keep it alive.
        last = found.value();
        // Dropped before make runs, not after: a deferral that make files under the same owner
        // would otherwise be thrown away with this one. It also invalidates the iterator, so only
        // last is used from here.
        forgetDeferredLearnables(last->owner);
        last->make();
    }
}

void forgetDeferredLearnables(const QObject* owner)
{
    DeferredCommands& commands = deferredCommands();
    // Taking the owner's entry first makes a second call for the same owner do nothing.
    const std::shared_ptr<DeferredMaker> maker = commands.byOwner.take(owner);
    if (!maker)
        return;
    for (const QString& name : maker->names) {
        const auto it = commands.byName.find(name);
        // If another owner has deferred the name since, the entry is that owner's and has to stay.
        if (it != commands.byName.end() && it.value() == maker)
            commands.byName.erase(it);
    }
}

// Runs done once, after every protocol has reported, or at once when there is no dialog. An empty
// done is allowed.
void applyLearnableBinding(const Binding& binding, std::function<void()> done)
{
    BindingsDialog* dialog = bindingsDialog();
    if (!dialog) {
        if (done)
            done();
        return;
    }
    // Old rows go first, otherwise a protocol that the new binding has no part for would keep
    // showing its former row.
    dialog->removeRowsOfCommand(binding.command);
    // Starts at the number of protocols and is shared by all copies of part. For a binding with
    // only a MIDI part, the other protocols count down at once, and the MIDI restore brings it to
    // zero when it ends.
    auto left = std::make_shared<int>(int(Binding::Protocols::size));
    const std::function<void()> part = [left, done] {
        if (--*left == 0 && done)
            done();
    };
    Binding::Protocols::forEach([&](auto tag) {
        restorePart(*dialog, binding.command, binding.template part<typename decltype(tag)::type>(), part);
    });
}

void installLearnableHooks(GLManager* manager)
{
    // windowGl reads this default at each use, so follow, setRecord and the listing of inputs
    // reach the render side only once a manager is set.
    LearnableBase::setDefaultGlManager(manager);
    LearnableBase::Hooks hooks;
    // The controller is looked up when the hook runs, so installing the hooks does not create it.
    hooks.clearActiveLearningAction = [] { BindingController::instance().clearActiveLearningAction(); };
    hooks.restorePendingBinding = &restoreLearnableBinding;
    LearnableBase::setHooks(std::move(hooks));
}

LearnableRegistration::LearnableRegistration()
{
    // From here on the registry's users reach the methods below. Apart from onLearningChanged,
    // each hands its arguments to a free function above.
    LearnableRegistry::install(this);
}

LearnableRegistration::~LearnableRegistration() = default;

LearnableConnectionRequest LearnableRegistration::registerInput(LearnProtocol protocol, Ressource* input,
                                                                RessourceClient* client, const QString& name,
                                                                LearnableControl* control)
{
    // The input and the client belong to the callee from here on, even when the protocol is not in
    // the list and the request comes back empty.
    return registerProtocolInput(protocol, input, client, name, control);
}

void LearnableRegistration::addOscCommand(const QString& path, const QString& commandName,
                                          LearnableOscHandler handler, LearnableOscFeedback feedback,
                                          const QObject* owner)
{
    addLearnableOscCommand(path, commandName, std::move(handler), std::move(feedback), owner);
}

void LearnableRegistration::registerCommand(LearnableControl* control, const WatchedButton& button, int valueType,
                                            const QString& name)
{
    registerLearnableCommand(control, button, valueType, name);
}

void LearnableRegistration::registerOscCommand(const WatchedButton& button, const QString& name)
{
    registerLearnableOscCommand(button, name);
}

void LearnableRegistration::registerToggle(LearnableControl* control, QAbstractButton* button, const QString& name,
                                           bool withOsc)
{
    registerLearnableToggle(control, button, name, withOsc);
}

void LearnableRegistration::registerButton(LearnablePushButton* button, const QString& name, bool withOsc)
{
    registerLearnableButton(button, name, withOsc);
}

void LearnableRegistration::registerTrigger(LearnableControl* control, std::function<void()> act,
                                            const QString& name)
{
    registerLearnableTrigger(control, std::move(act), name);
}

void LearnableRegistration::onLearningChanged(QObject* receiver, std::function<void()> changed)
{
    // With the receiver as context, the connection ends when the receiver is destroyed, and
    // changed runs in the receiver's thread. Each call adds another connection.
    QObject::connect(&BindingController::instance(), &BindingController::learningActiveChanged, receiver,
                     std::move(changed));
}

void LearnableRegistration::deferCommands(const QStringList& names, QObject* owner, std::function<void()> make)
{
    deferLearnableCommands(names, owner, std::move(make));
}

void LearnableRegistration::forgetDeferred(const QObject* owner)
{
    forgetDeferredLearnables(owner);
}

} // namespace OV2
