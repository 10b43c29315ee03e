/*
 * Binds actions to keyboard, MIDI, OSC and Art-Net inputs, learned live or taken from saved
 * bindings, and sends values back to OSC and MIDI controllers. Interfaces register for global ids,
 * and m_interfaces, guarded by m_mutex, leads from an id to its interface and so to the action. To
 * bind, a record is posted to the render thread, where the protocol's manager makes or updates an
 * input; the result is posted to the GUI thread, which connects a new input and refreshes texts
 * and rows. Pointers to actions are not carried between threads: the id is, and it is looked up
 * again.
 */
#include "app/Binding/bindingcontroller.h"

#include "app/Binding/connectionsmanager.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/windowservices.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/glmanager.h"
#include "src/interface/learnablebase.h"
#include "src/ressource/controllerprotocolinputs.h"
#include "src/ressource/input.h"
#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/ressource.h"

#include <QQmlEngine>

#include <algorithm>
#include <cstdint>

// The overlay that QML controls place over themselves in learn mode.
static void initBindingOverlayResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // OV2. Resources linked in through a static library may stay unregistered without it.
    Q_INIT_RESOURCE(bindingoverlay);
}

namespace OV2 {

namespace {

// Runs fun on the GUI thread, after what was posted there before.
void toGui(std::function<void()> fun)
{
    GLManager::postToGui(std::move(fun));
}

// Completes once every part did: true when all parts were bound.
std::function<void(bool)> countdown(int count, std::function<void(bool)> done)
{
    // Shared because the returned function is copied into several callbacks. With three parts
    // reporting true, false, true, left goes 3, 2, 1, 0 and done(false) runs once, at the last
    // one. Nothing locks the state, so all parts have to report on the same thread; learn and
    // applyBinding see to that by going through toGui.
    struct State
    {
        int left;
        bool all = true;
        std::function<void(bool)> done;
    };
    auto state = std::make_shared<State>(State{count, true, std::move(done)});
    // With no parts to wait for, done runs at once, inside this call.
    if (count <= 0) {
        if (state->done)
            state->done(true);
        return [](bool) {};
    }
    return [state](bool bound) {
        state->all = state->all && bound;
        if (--state->left == 0 && state->done)
            state->done(state->all);
    };
}

// The protocol in learn mode that wins over the others also in it (the
// first by learn value); none when no protocol learns.
std::optional<LearnProtocol> firstLearningProtocol()
{
    // The loop visits every protocol and cannot stop early; the test for an empty first keeps
    // later ones from replacing it.
    std::optional<LearnProtocol> first;
    ControllerProtocolList::forEachByLearnValue([&first](auto tag) {
        const LearnProtocol protocol = ProtocolRow<typename decltype(tag)::type>::protocol;
        if (!first && LearnModeSwitch::of(protocol).isLearningActive())
            first = protocol;
    });
    return first;
}

// The filter given to removeConnection, so that one protocol's inputs can be told from the others
// bound to the same action.
template<class T>
bool isInputOf(Ressource* ressource)
{
    return dynamic_cast<Input<T>*>(ressource) != nullptr;
}

} // namespace

BindingController& BindingController::instance()
{
    static BindingController controller;
    return controller;
}

BindingController::BindingController()
    : m_connections(std::make_unique<ConnectionsManager>([this] { return gl(); },
                                                         [this] { return dropsControllerValues(); }))
    , m_glManager([]() -> GLManager* {
        // Asked at each gl() call instead of being kept, so a window or GLManager that appears
        // after the controller is found. Null while there is no window.
        OV2::WindowServices* window = OV2::WindowServices::existing();
        return window ? window->glManager() : nullptr;
    })
{
    // QML may take ownership of a parentless QObject handed to it and delete it. This one is a
    // static object and must not be deleted.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    initBindingOverlayResources();
    install(this);
}

BindingController::~BindingController()
{
    uninstall(this);
}

void BindingController::setGLManagerSource(std::function<GLManager*()> source)
{
    m_glManager = std::move(source);
}

GLManager* BindingController::gl() const
{
    // An empty source is allowed and counts as having no render side.
    return m_glManager ? m_glManager() : nullptr;
}

void BindingController::connectProtocolManagers()
{
    // Later calls do nothing: a second set of connections would run onLearned twice for each
    // input.
    if (m_protocolsConnected)
        return;
    m_protocolsConnected = true;
    // The managers emit these only while their learn mode is on; the slots
    // run here, on the GUI thread.
    Binding::Protocols::forEach([this](auto tag) {
        using Record = typename decltype(tag)::type;
        ProtocolRow<Record>::connectLearned(this, [this](const Record& record) { onLearned(record); });
    });
    connect(&KeyboardManager::instance(), &KeyboardManager::deletePressed, this, &BindingController::onDeletePressed);
}

// ---- Actions.

std::vector<int> BindingController::registerInterface(AssignableInterfaceBase* interface)
{
    // Hands out one id per action, in action order, and does not reuse them. With m_nextId at 7,
    // an interface of three actions gets 7, 8 and 9. A null interface gets an empty list.
    ThreadAwareLocker guard(m_mutex);
    std::vector<int> ids;
    for (std::size_t i = 0; interface && i < interface->actionCount(); ++i) {
        const int id = m_nextId++;
        m_interfaces[id] = interface;
        ids.push_back(id);
    }
    return ids;
}

void BindingController::removeInterfaceBindings(AssignableInterfaceBase* interface)
{
    // Works in steps: the ids leave the map under the lock, then the connections forget the
    // actions, then rows and inputs go. Once an id is out of the map, lookups from other calls no
    // longer reach the interface.
    std::vector<std::pair<int, AssignableAction*>> gone;
    {
        ThreadAwareLocker guard(m_mutex);
        for (int id : interface->globalIds()) {
            // Ids that are unknown, or registered for another interface, are left alone.
            const auto it = m_interfaces.find(id);
            if (it == m_interfaces.end() || it->second != interface)
                continue;
            // Otherwise learning would go on aiming at an id that has no action any more.
            if (m_activeActionId.load() == id) {
                m_activeActionId.store(0);
                emit hasActiveLearningActionChanged();
            }
            // An action never made was never bound: nothing to forget.
            gone.emplace_back(id, interface->madeActionByGlobalId(id));
            m_interfaces.erase(it);
        }
    }
    // Comes before the early return below, so the connections are told of each action even while
    // the window closes.
    for (const auto& entry : gone)
        m_connections->forgetAction(entry.second);
    // While the window closes the render side may be gone already.
    OV2::WindowServices* window = OV2::WindowServices::existing();
    if ((window && window->isClosing()) || isShuttingDown())
        return;
    for (const auto& [id, action] : gone) {
        if (m_rows)
            Binding::Protocols::forEach([this, id = id](auto tag) {
                m_rows->removeRowsOfAction(ProtocolRow<typename decltype(tag)::type>::protocol, id);
            });
        // Needs the action pointer kept in gone: the id is out of the map by now, so removeBinding
        // could not find the action.
        Binding::Protocols::forEach([this, id = id, action = action](auto tag) {
            removeBindingOf<typename decltype(tag)::type>(id, action);
        });
    }
}

void BindingController::restorePendingBindings(AssignableInterfaceBase* interface)
{
    // Without pending bindings no command name is needed: actions made on
    // first need stay unmade.
    if (projectLoadingRegistry().pendingBindings().empty())
        return;
    for (int id : interface->globalIds()) {
        AssignableAction* action = assignableAction(id);
        if (!action)
            continue;
        const QString command = action->commandName();
        const std::optional<Binding> pending = projectLoadingRegistry().takeBindingsFor(command);
        if (!pending)
            continue;
        // The rows the pages showed while the binding had no action go; the
        // binding makes the real ones.
        if (m_rows)
            m_rows->removeMissingRows(command);
        applyBinding(*pending, id, [](bool) {});
    }
}

std::vector<int> BindingController::actionIds() const
{
    ThreadAwareLocker guard(m_mutex);
    std::vector<int> ids;
    ids.reserve(m_interfaces.size());
    // An id counts only while its interface still answers for it; hasAction and assignableAction
    // apply the same test.
    for (const auto& entry : m_interfaces)
        if (entry.second->hasGlobalId(entry.first))
            ids.push_back(entry.first);
    return ids;
}

bool BindingController::hasAction(int actionId) const
{
    ThreadAwareLocker guard(m_mutex);
    const auto it = m_interfaces.find(actionId);
    return it != m_interfaces.end() && it->second->hasGlobalId(actionId);
}

AssignableAction* BindingController::assignableAction(int actionId) const
{
    // onInputCreated and sendFeedback already hold m_mutex when they call this, to keep the lookup
    // and the use of the action together. The lock must therefore let the same thread take it
    // again.
    ThreadAwareLocker guard(m_mutex);
    const auto it = m_interfaces.find(actionId);
    if (it == m_interfaces.end() || !it->second->hasGlobalId(actionId))
        return nullptr;
    return it->second->actionByGlobalId(actionId);
}

// An unknown id gives an empty Binding, so bindingText needs no check of its own.
Binding BindingController::getBinding(int actionId)
{
    AssignableAction* action = assignableAction(actionId);
    return action ? m_connections->bindingOfAction(action) : Binding();
}

QString BindingController::bindingText(int actionId)
{
    // Texts appear only in learn mode, and for one protocol. An action bound to MIDI and OSC shows
    // its OSC text while OSC alone learns, and nothing while Art-Net alone learns.
    if (!learningActive())
        return QString();
    const Binding b = getBinding(actionId);
    // The first part, in list order, whose protocol learns.
    std::optional<QString> text;
    Binding::Protocols::forEach([&b, &text](auto tag) {
        using Record = typename decltype(tag)::type;
        const std::optional<Record>& part = b.template part<Record>();
        if (!text && part && LearnModeSwitch::of(ProtocolRow<Record>::protocol).isLearningActive())
            text = part->text();
    });
    return text.value_or(QString());
}

void BindingController::notifyBindingText(int actionId)
{
    // The interface is picked under the lock but the signal is emitted after it, so connected
    // slots do not run with m_mutex held by this call.
    AssignableInterfaceBase* interface = nullptr;
    {
        ThreadAwareLocker guard(m_mutex);
        const auto it = m_interfaces.find(actionId);
        if (it != m_interfaces.end() && !it->second->isBeingDestroyed())
            interface = it->second;
    }
    if (interface)
        interface->emitBindingTextChanged();
}

// ---- Learning.

void BindingController::focusLearning(int actionId)
{
    // Id 0 stands for no action; clearActiveLearningAction is the way to let go of the active one.
    if (actionId == 0)
        return;
    m_activeActionId.store(actionId);
    // Widget learning and action learning never run at once: no learnable
    // widget stays selected either.
    if (GLManager* manager = gl())
        Binding::Protocols::forEach([manager](auto tag) {
            manager->stopControllerLearning<typename decltype(tag)::type>();
        });
    LearnableBase::deselectAll();
    emit hasActiveLearningActionChanged();
}

void BindingController::clearActiveLearningAction()
{
    m_activeActionId.store(0);
    emit hasActiveLearningActionChanged();
}

// Runs in three stages: the caller's thread copies what is needed, the render thread has the
// manager bind the record, and the GUI thread takes up the result in onInputCreated or
// onInputUpdated. Results go through toGui, so an early failure is also posted and does not call
// done from within learn.
template<class T>
void BindingController::learn(const T& record, int actionId, Done done)
{
    const auto finish = [done](bool bound) {
        toGui([done, bound] {
            if (done)
                done(bound);
        });
    };
    AssignableAction* action = assignableAction(actionId);
    GLManager* manager = gl();
    if (!action || !manager) {
        finish(false);
        return;
    }
    // What the render thread needs of the action, copied here: the action
    // may go before the task runs.
    const int valueType = int(action->valueType());
    // A shared_ptr keeps the posted lambda copyable, which a unique_ptr would not. Null means the
    // action has no range.
    std::shared_ptr<const RangedSettings> range(action->rangedSettings() ? action->rangedSettings()->clone() : nullptr);
    manager->post(
        [this, record, actionId, valueType, range, finish] {
            // The input's record is copied here, where it changes.
            const auto recordOf = [](Ressource* input) {
                // The manager reports its input as a plain Ressource. One that is not an Input<T>
                // gives a default record.
                auto* typed = dynamic_cast<Input<T>*>(input);
                return typed ? typed->binding() : T();
            };
            ProtocolRow<T>::Manager::instance().bindAction(
                record, actionId, valueType, range.get(),
                [this, actionId, recordOf](Ressource* input) {
                    // Read here, where the input is at hand: if the action is gone later,
                    // onInputCreated removes the input by this id without touching the pointer.
                    const RessourceID id = input->id();
                    const T bound = recordOf(input);
                    toGui([this, actionId, input, id, bound] { onInputCreated<T>(actionId, input, id, bound); });
                },
                [this, actionId, recordOf](Ressource* input) {
                    const T bound = recordOf(input);
                    toGui([this, actionId, bound] { onInputUpdated<T>(actionId, bound); });
                },
                finish);
        },
        false);
}

// Connects a new input to its action. Lookup and connection happen under one lock, because
// removeInterfaceBindings takes the same one and could otherwise remove the action in between.
// Command name and range are copied there for the row, which is added after the lock has ended.
template<class T>
void BindingController::onInputCreated(int actionId, Ressource* input, RessourceID inputId, const T& record)
{
    ConnectionsManager::PendingRegistration pending;
    QString command;
    std::unique_ptr<RangedSettings> range;
    bool orphan = false;
    {
        ThreadAwareLocker guard(m_mutex);
        AssignableAction* action = assignableAction(actionId);
        if (action) {
            pending = m_connections->connectAction(input, action, actionId);
            command = action->commandName();
            if (action->rangedSettings())
                range = action->rangedSettings()->clone();
        } else {
            orphan = true;
        }
    }
    // Nothing was connected and no row was added in this case, so removing the input is all that
    // is left to do.
    if (orphan) {
        // The action went while its input was made: the input goes too.
        if (GLManager* manager = gl())
            manager->removeRessourceLater(inputId);
        return;
    }
    // Waits for the render thread: outside the lock.
    m_connections->registerPending(pending);
    notifyBindingText(actionId);
    if (m_rows) {
        // Filled with T's part alone, so the rows hear of this protocol and not of the action's
        // other bindings.
        Binding part;
        part.part<T>() = record;
        m_rows->addActionRow(actionId, command, part, range.get());
    }
}

// Used when the manager updated an input instead of making one: no connection is made here, just
// the text and the row follow the new record.
template<class T>
void BindingController::onInputUpdated(int actionId, const T& record)
{
    notifyBindingText(actionId);
    if (m_rows) {
        Binding part;
        part.part<T>() = record;
        m_rows->updateActionRow(actionId, part);
    }
}

// The body of learn is in this file, so it is instantiated here for each record type in the list;
// callers elsewhere could not link to it otherwise.
#define OV_LEARN_RECORD(R) template void BindingController::learn<R>(const R&, int, Done);
OV_EACH_BINDING_RECORD(OV_LEARN_RECORD)
#undef OV_LEARN_RECORD

void BindingController::learnKey(const binding::Key& record, int actionId, Done done)
{
    learn(record, actionId, std::move(done));
}

void BindingController::learnMidi(const binding::MIDI& record, int actionId, Done done)
{
    learn(record, actionId, std::move(done));
}

void BindingController::learnOsc(const binding::OSC& record, int actionId, Done done)
{
    learn(record, actionId, std::move(done));
}

void BindingController::learnArtnet(const binding::Artnet& record, int actionId, Done done)
{
    learn(record, actionId, std::move(done));
}

// Takes the action as well as the id, so it also works for an id that has left the map. A null
// action, one that was never made, has nothing to remove.
template<class T>
void BindingController::removeBindingOf(int actionId, AssignableAction* action)
{
    if (action)
        m_connections->removeConnection(actionId, action, &isInputOf<T>);
}

// Looks the action up by id, so it does nothing once the action is gone. The text is refreshed
// last, when the connection has been removed.
template<class T>
void BindingController::removeBinding(int actionId)
{
    AssignableAction* action = assignableAction(actionId);
    if (!action)
        return;
    removeBindingOf<T>(actionId, action);
    notifyBindingText(actionId);
}

void BindingController::removeKeyboardBinding(int actionId)
{
    removeBinding<binding::Key>(actionId);
}

void BindingController::removeMidiBinding(int actionId)
{
    removeBinding<binding::MIDI>(actionId);
}

void BindingController::removeOscBinding(int actionId)
{
    removeBinding<binding::OSC>(actionId);
}

void BindingController::removeArtnetBinding(int actionId)
{
    removeBinding<binding::Artnet>(actionId);
}

// Leads from a protocol known at run time to the record type the templates need: each type is
// tried, and the one whose row names this protocol is removed.
void BindingController::removeProtocolBinding(LearnProtocol protocol, int actionId)
{
    Binding::Protocols::forEach([this, protocol, actionId](auto tag) {
        using Record = typename decltype(tag)::type;
        if (ProtocolRow<Record>::protocol == protocol)
            removeBinding<Record>(actionId);
    });
}

template<class Record>
void BindingController::onLearned(const Record& record)
{
    // With no active action the id is 0 and the input is dropped. The id stays active afterwards,
    // so the next input is bound to the same action. No done is needed, as text and rows follow
    // from the input's own callbacks.
    if (const int id = activeActionId())
        learn(record, id, {});
}

void BindingController::onKeyReceived(int key)
{
    onLearned(binding::Key(key));
}

void BindingController::onMidiMessageReceived(const MidiMessageInfo& info)
{
    onLearned(binding::MIDI(info));
}

void BindingController::onOscAddressReceived(const QString& address)
{
    onLearned(binding::OSC(address));
}

void BindingController::onArtnetChannelReceived(int channel)
{
    onLearned(binding::Artnet(channel));
}

void BindingController::onDeletePressed()
{
    const int id = activeActionId();
    // Delete pressed without an active action removes nothing.
    if (id == 0)
        return;
    OV2::WindowServices* window = OV2::WindowServices::existing();
    if (window && window->isClosing())
        return;
    // Only the first protocol in learn mode; the action stays active.
    if (const std::optional<LearnProtocol> protocol = firstLearningProtocol()) {
        // The rows have to be removed here, since removeProtocolBinding takes care of the
        // connection and the text only.
        if (m_rows)
            m_rows->removeRowsOfAction(*protocol, id);
        removeProtocolBinding(*protocol, id);
    }
}

void BindingController::updateLearningState()
{
    // Once no protocol learns, the active action is let go; otherwise the next learn mode would
    // start with the old one still chosen.
    if (!learningActive()) {
        m_activeActionId.store(0);
        emit hasActiveLearningActionChanged();
    }
    // Copied under the lock and told after it, so the slots run without m_mutex being held here.
    std::vector<AssignableInterfaceBase*> interfaces;
    {
        ThreadAwareLocker guard(m_mutex);
        for (const auto& entry : m_interfaces)
            interfaces.push_back(entry.second);
    }
    for (AssignableInterfaceBase* interface : interfaces)
        if (!interface->isBeingDestroyed())
            interface->emitBindingTextChanged();
    emit learningActiveChanged();
    emit overlayColorChanged();
}

// ---- Saved bindings.

void BindingController::applyBinding(const Binding& binding, int actionId, Done done)
{
    // An id without an action fails as a whole, and the failure is posted like the other results.
    if (!hasAction(actionId)) {
        toGui([done] {
            if (done)
                done(false);
        });
        return;
    }
    // Counts one part per protocol, whether or not the binding has a record for it. With a MIDI
    // record alone, the other protocols report true and the MIDI result decides what done gets.
    const auto part = countdown(int(Binding::Protocols::size), std::move(done));
    Binding::Protocols::forEach([this, &binding, actionId, &part](auto tag) {
        using Record = typename decltype(tag)::type;
        if (const std::optional<Record>& record = binding.template part<Record>())
            learn(*record, actionId, part);
        else
            toGui([part] { part(true); });
    });
}

// Gives done the bindings whose command name fits no action. A binding that found an action but
// could not be learned is not among them, as the counted results are ignored. An empty list is
// answered at once, within this call.
void BindingController::applyBindings(std::vector<Binding> bindings,
                                      std::function<void(std::vector<Binding>)> done)
{
    if (bindings.empty()) {
        if (done)
            done(std::move(bindings));
        return;
    }
    // Shared with the completion, which may run long after this method has returned.
    auto unmatched = std::make_shared<std::vector<Binding>>();
    const auto all = countdown(int(bindings.size()), [unmatched, done](bool) {
        if (done)
            done(*unmatched);
    });
    for (const Binding& b : bindings) {
        // Collected under the lock and applied after it, since applyBinding goes on to post work
        // to other threads.
        std::vector<int> ids;
        {
            ThreadAwareLocker guard(m_mutex);
            for (const auto& [id, interface] : m_interfaces)
                if (interface->hasGlobalId(id) && interface->actionByGlobalId(id)->commandName() == b.command)
                    ids.push_back(id);
        }
        if (ids.empty()) {
            unmatched->push_back(b);
            // An unmatched binding still counts as finished; without this the countdown would not
            // reach zero and done would not run.
            all(true);
            continue;
        }
        // Every action of that command name gets it.
        const auto matches = countdown(int(ids.size()), all);
        // Two counts are nested: for a command with two actions, matches waits for both and then
        // takes one off all.
        for (int id : ids)
            applyBinding(b, id, matches);
    }
}

// ---- Feedback.

template<class Send>
void BindingController::sendFeedback(int actionId, Send send)
{
    // The common start of the feedback methods: nothing is sent for id 0, without a render side or
    // for an unknown action. Range and command name are copied under m_mutex, and send runs after
    // it is released, so this method does not hold m_mutex while send waits for a manager's mutex.
    if (actionId == 0 || !gl())
        return;
    std::unique_ptr<RangedSettings> range;
    QString command;
    {
        ThreadAwareLocker guard(m_mutex);
        AssignableAction* action = assignableAction(actionId);
        if (!action)
            return;
        if (action->rangedSettings())
            range = action->rangedSettings()->clone();
        command = action->commandName();
    }
    send(range.get(), command);
}

namespace {

// The range a value is normalised in: the input's binding range when it has
// one, else the action's.
template<class Input>
const RangedSettings* rangeFor(Input* input, const RangedSettings* actionRange)
{
    // The result is null when neither the input nor the action has a range.
    return input && input->bindingRange() ? input->bindingRange() : actionRange;
}

// The MIDI manager, if made: before it is, no MIDI input is bound to any
// action and there is no feedback to send. The render thread makes it as it
// starts; a feedback of the GUI thread (a sequence made with the window)
// would otherwise wait for that thread's context and MIDI ports.
MidiManager* madeMidiManager()
{
    return MidiManager::existingInstance();
}

void sendMidiFeedback(int actionId, const QVariant& value, const RangedSettings* range, const QString& command)
{
    MidiManager* midi = madeMidiManager();
    if (!midi)
        return;
    // Held over both the lookup and the use, so the input found is still the one being sent to.
    ThreadAwareLocker guard(midi->managerMutex());
    if (auto* input = midi->actionInput(actionId))
        midi->feedback(input, value, command, range);
}

} // namespace

void BindingController::feedback(int actionId, const QVariant& value)
{
    sendFeedback(actionId, [actionId, value](const RangedSettings* range, const QString& command) {
        OSCManager::instance().actionFeedback(actionId, value, command, range);
        sendMidiFeedback(actionId, value, range, command);
    });
}

void BindingController::oscFeedback(int actionId, const QVariant& value)
{
    sendFeedback(actionId, [actionId, value](const RangedSettings* range, const QString& command) {
        OSCManager::instance().actionFeedback(actionId, value, command, range);
    });
}

void BindingController::ledFeedback(int actionId, int ledValue)
{
    // A MIDI data byte holds 0 to 127: a value of 200 goes out as 127 and -5 as 0.
    const auto led = std::uint8_t(std::clamp(ledValue, 0, 127));
    sendFeedback(actionId, [actionId, led](const RangedSettings*, const QString&) {
        MidiManager* midi = madeMidiManager();
        if (!midi)
            return;
        MidiMessageInfo info;
        {
            ThreadAwareLocker guard(midi->managerMutex());
            auto* input = midi->actionInput(actionId);
            if (!input)
                return;
            // Only the message info is copied under the manager's mutex; the sending itself
            // happens after the mutex is released.
            info = input->binding().info;
        }
        midi->sendFeedback(info, led);
    });
}

void BindingController::valueFeedback(int actionId, const QVariant& value)
{
    // Unlike feedback, this prefers the input's own range. With 0 to 1 on the input and 0 to 100
    // on the action, the value is normalised in 0 to 1. The inner block releases the OSC mutex
    // before the MIDI one is taken, so the two are not held together.
    sendFeedback(actionId, [actionId, value](const RangedSettings* range, const QString&) {
        {
            OSCManager& osc = OSCManager::instance();
            ThreadAwareLocker guard(osc.managerMutex());
            if (auto* input = osc.actionInput(actionId))
                osc.feedbackValue(input, value, rangeFor(input, range));
        }
        MidiManager* midi = madeMidiManager();
        if (!midi)
            return;
        ThreadAwareLocker guard(midi->managerMutex());
        if (auto* input = midi->actionInput(actionId))
            midi->feedbackValue(input, value, rangeFor(input, range));
    });
}

// Handed to ConnectionsManager by the constructor. In learn mode a control is moved to be bound,
// not to change a value.
bool BindingController::dropsControllerValues() const
{
    return isShuttingDown() || LearnModeSwitch::anyLearningActive();
}

QColor BindingController::overlayColor() const
{
    // The learn colour of the first protocol in learn mode.
    QColor color(Qt::transparent);
    bool found = false;
    Binding::Protocols::forEachByLearnValue([&color, &found](auto tag) {
        using Row = ProtocolRow<typename decltype(tag)::type>;
        if (!found && LearnModeSwitch::of(Row::protocol).isLearningActive()) {
            color = QColor(Row::learnColor);
            found = true;
        }
    });
    // Applied only to a learn colour. Qt::transparent is black with alpha 0, so giving it this
    // alpha would darken the controls when nothing learns.
    if (found)
        color.setAlphaF(0.75);
    return color;
}

bool BindingController::learningActive() const
{
    return LearnModeSwitch::anyLearningActive();
}

} // namespace OV2
