/*
 * Keeps the records of which ressource and client serve which command or action, and moves
 * ressources to the render side and back through the GL manager. A command's pair waits in
 * m_notYetConnected until handOver() sends the ressource off; finishHandOver(), posted back to the
 * GUI, then lets connectRessource() record the connection and register the client.
 * deleteResource() and disconnectAll() undo this from whatever state the pair is in. Actions use
 * records of their own: connectAction() makes the client and registerPending() registers it in a
 * second step. Callbacks that come back later reach the manager through m_self, which tells them
 * whether it still exists.
 */
#include "app/Binding/connectionsmanager.h"

#include "src/core/base/ovcheck.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/glmanager.h"
#include "src/ressource/assignableaction.h"
#include "src/ressource/input.h"
#include "src/ressource/ressource.h"
#include "src/ressource/ressourceclient.h"

#include <QDebug>

#include <algorithm>
#include <any>
#include <variant>

namespace OV2 {

namespace {

// The client type that carries an action's values: bools for triggers and
// toggles, floats for float actions.
int clientTypeOf(ActionValueType type)
{
    // Each known type returns from its case; the Vec2 below the switch answers for a value outside
    // them.
    switch (type) {
    case ActionValueType::Bool:
    case ActionValueType::Toggle:
        return RessourceClient::Bool;
    case ActionValueType::Float:
        return RessourceClient::Float;
    }
    return RessourceClient::Vec2;
}

void warnTaken(const QString& command)
{
    qWarning().noquote() << QStringLiteral("Command \"%1\"is already registered").arg(command);
}

// Copies the record of an input of protocol T into the binding, when the
// ressource is one.
template<class T>
bool copyRecord(Ressource* ressource, std::optional<T>& into)
{
    // A ressource of another protocol leaves the target untouched, so one binding can be offered
    // to each protocol in turn.
    if (auto* input = dynamic_cast<Input<T>*>(ressource)) {
        into = input->binding();
        return true;
    }
    return false;
}

} // namespace

// m_self points at this manager for as long as it lives. Late callbacks hold it weakly and test
// two things: that it can still be locked, and that the pointer inside is not null. The second
// test covers a callback that holds a lock while the destructor runs.
ConnectionsManager::ConnectionsManager(std::function<GLManager*()> glManager, DropValues dropValues)
    : m_glManager(std::move(glManager))
    , m_dropValues(std::move(dropValues))
    , m_self(std::make_shared<ConnectionsManager*>(this))
{
}

ConnectionsManager::~ConnectionsManager()
{
    *m_self = nullptr;
    // Clients of finished connections go with their unique pointers; the ones here are held by raw
    // pointer and have to be deleted by hand.
    for (auto& entry : m_notYetConnected) {
        delete entry.second;
        // One on its way belongs to the render side already.
        if (m_connecting.find(entry.first) == m_connecting.end())
            delete entry.first;
    }
    // Only the client: an abandoned ressource was on its way when its command went, and the render
    // side owns it.
    for (auto& entry : m_abandoned)
        delete entry.second;
}

GLManager* ConnectionsManager::gl() const
{
    // Asked afresh at each use instead of being kept, and null when there is no render side, which
    // the callers test for.
    return m_glManager ? m_glManager() : nullptr;
}

// ---- Command face.

ConnectionsManager::ConnectionRequest ConnectionsManager::registerCommand(Ressource* ressource, RessourceClient* client,
                                                                          const QString& command,
                                                                          std::function<void(RessourceID)> onConnected)
{
    if (m_commands.contains(command))
        warnTaken(command);
    else {
        // The two maps mirror each other, name to ressource and ressource to name. updateCommand()
        // and forgetCommandOf() change them together as well.
        m_commands.insert(command, ressource);
        m_commandOf[ressource] = command;
    }
    // A client serves one ressource at a time. The refusal still returns a request that can be
    // called, one that does nothing, so the caller need not test it.
    if (!ov_verify(client && client->ressources().empty(),
                   OV_CHECK_MSG("app/Binding/connectionsmanager", "Client already has a bound ressource !")))
        return [](std::function<void(OwnedRessourceConnection&)>) {};
    // From here on the manager owns both the ressource and the client, until the ressource is
    // handed over.
    m_notYetConnected[ressource] = client;
    std::weak_ptr<ConnectionsManager*> self = m_self;
    // Registering sends nothing; the ressource travels when this request is first run. The request
    // uses the manager directly and so must run while it exists, whereas the continuation it
    // leaves behind goes through self.
    return [this, self, ressource, onConnected](std::function<void(OwnedRessourceConnection&)> then) {
        const auto connection = [self, then](RessourceID id) {
            const auto alive = self.lock();
            if (!alive || !*alive || !then)
                return;
            // Looked up by id at the time of the call, because the list of connections can change
            // between the request and the arrival.
            for (const auto& c : (*alive)->m_connections)
                if (c->ressourceId == id) {
                    then(*c);
                    return;
                }
        };
        // Neither waiting nor travelling means that the ressource arrived earlier or is no longer
        // known; in the latter case no connection matches and the continuation is not run.
        if (!isNotYetConnected(ressource) && m_connecting.find(ressource) == m_connecting.end()) {
            // Connected already: the continuation gets that connection.
            for (const auto& c : m_connections)
                if (m_ressourceIds.count(ressource) && c->ressourceId == m_ressourceIds.at(ressource)) {
                    connection(c->ressourceId);
                    return;
                }
            return;
        }
        // The order is fixed: onConnected hears the id first, then the continuation gets the
        // connection. After a refusal, which gives a null id, neither runs.
        handOver(ressource, [onConnected, connection](RessourceID id) {
            if (id.isNull())
                return;
            if (onConnected)
                onConnected(id);
            connection(id);
        });
    };
}

void ConnectionsManager::handOver(Ressource* ressource, std::function<void(RessourceID)> connected,
                                  std::function<void(Ressource*)> arrived)
{
    // Asked again while on its way (a press and its release, a restore):
    // the ressource goes once, and every caller hears when it is there.
    const auto on = m_connecting.find(ressource);
    // An entry in m_connecting means the ressource is travelling. Sending it a second time would
    // hand over something the render side already owns, so a repeated call only joins the waiting
    // list; arrived counts from the call that starts the trip.
    if (on != m_connecting.end()) {
        on->second.push_back(std::move(connected));
        return;
    }
    GLManager* manager = gl();
    if (!manager) {
        qWarning() << "No render side to connect a command to";
        // The caller hears a null id and the pair stays in m_notYetConnected, so a later call can
        // try again.
        if (connected)
            connected(RessourceID());
        return;
    }
    m_connecting[ressource].push_back(std::move(connected));
    // Still on this side, without a client: nothing pushes to it yet.
    ressource->holdValuesUntilClient();
    std::weak_ptr<ConnectionsManager*> self = m_self;
    manager->addRessource(
        [self, ressource, arrived = std::move(arrived)](RessourceID id) {
            // Refused, it is gone already.
            if (!id.isNull() && arrived)
                arrived(ressource);
            // The records are touched on the GUI side only, so the result is posted there. arrived
            // has run by then, ahead of the callers waiting for the id.
            GLManager::postToGui([self, ressource, id] {
                const auto alive = self.lock();
                if (alive && *alive)
                    (*alive)->finishHandOver(ressource, id);
            });
        },
        ressource, true);
}

void ConnectionsManager::finishHandOver(Ressource* ressource, RessourceID id)
{
    // The list is moved out and its entry erased before anything is called: a waiting function may
    // then ask for another hand-over without changing the list being walked, and finds the
    // ressource no longer marked as travelling.
    std::vector<std::function<void(RessourceID)>> waiting;
    if (const auto on = m_connecting.find(ressource); on != m_connecting.end()) {
        waiting = std::move(on->second);
        m_connecting.erase(on);
    }
    // Its command went while it was on its way: it goes from the render
    // side too, and nobody is told.
    if (const auto gone = m_abandoned.find(ressource); gone != m_abandoned.end()) {
        delete gone->second;
        m_abandoned.erase(gone);
        if (GLManager* manager = gl(); manager && !id.isNull())
            manager->removeRessourceLater(id);
        return;
    }
    const auto pending = m_notYetConnected.find(ressource);
    if (pending != m_notYetConnected.end() && !id.isNull()) {
        m_ressourceIds[ressource] = id;
        // connectRessource() erases the entry behind pending, which must not be used after this
        // call.
        connectRessource(ressource, pending->second, id);
    } else if (pending != m_notYetConnected.end()) {
        // Refused: the render side deleted it.
        delete pending->second;
        m_notYetConnected.erase(pending);
    }
    // Runs last, with the connection already recorded. A refusal is reported too, as a null id,
    // which lets restoreConnection() finish in that case.
    for (const auto& fn : waiting)
        if (fn)
            fn(id);
}

bool ConnectionsManager::updateCommand(const QString& oldName, const QString& newName)
{
    // True comes back only when the name really changed; an unknown command, an unchanged name and
    // a taken one each give false with the records as they were.
    const auto it = m_commands.find(oldName);
    if (!ov_verify(it != m_commands.end(), OV_CHECK_MSG("app/Binding/connectionsmanager",
                                                        QStringLiteral("Trying to update non-existing command : ")
                                                            + oldName + QStringLiteral("->") + newName)))
        return false;
    if (oldName == newName)
        return false;
    // Another command holds the name: both keep their names and bindings.
    if (m_commands.contains(newName)) {
        qWarning().noquote() << QStringLiteral("Command \"%1\" cannot be renamed \"%2\": that name is taken")
                                    .arg(oldName, newName);
        return false;
    }
    Ressource* ressource = it.value();
    m_commands.erase(it);
    m_commands.insert(newName, ressource);
    // The reverse entry has to follow, since forgetCommandOf() removes the command under the name
    // stored here.
    m_commandOf[ressource] = newName;
    return true;
}

void ConnectionsManager::restoreConnection(const QString& command, std::function<void(RessourceID)> apply,
                                           std::function<void()> done, std::function<void(Ressource*)> arrived)
{
    const auto it = m_commands.constFind(command);
    GLManager* manager = gl();
    if (it == m_commands.constEnd() || !manager) {
        qWarning().noquote()
            << QStringLiteral("Command \"%1\"has not been found in list, thus connection cannot be restored").arg(command);
        // done also runs where nothing could be applied, here and after a refusal, so a caller
        // counting its restores is not left waiting for this one.
        done();
        return;
    }
    Ressource* ressource = it.value();
    // Nothing travels in this case, so apply runs right away with the known id and arrived is not
    // used.
    if (!isNotYetConnected(ressource) && m_connecting.find(ressource) == m_connecting.end()) {
        // Connected already: the binding applies to the ressource there.
        const auto known = m_ressourceIds.find(ressource);
        if (known != m_ressourceIds.end() && apply)
            apply(known->second);
        done();
        return;
    }
    handOver(
        ressource,
        [apply, done, command](RessourceID id) {
            if (id.isNull())
                qWarning().noquote() << "Could not find the notYetConnectedRessource : commandName " << command;
            else if (apply)
                apply(id);
            done();
        },
        std::move(arrived));
}

void ConnectionsManager::connectRessource(Ressource* ressource, RessourceClient* client, RessourceID id)
{
    // Two callers' situations: a client still waiting with its ressource, or a client that already
    // has a connection and changes to another ressource.
    const auto pending = m_notYetConnected.find(ressource);
    if (pending != m_notYetConnected.end()) {
        m_notYetConnected.erase(pending);
    } else {
        const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                     [client](const auto& c) { return c->client.get() == client; });
        if (!ov_verify(it != m_connections.end(), OV_CHECK_MSG("app/Binding/connectionsmanager",
                                                               "Already-established connection should have been found")))
            return;
        // The client moves on to the new ressource: it is not deleted.
        (void)(*it)->client.release();
        m_connections.erase(it);
    }
    // Recorded first, then registered with the render side. From here the connection owns the
    // client, and erasing it deletes the client.
    auto connection = std::make_unique<OwnedRessourceConnection>();
    connection->client.reset(client);
    connection->ressourceId = id;
    m_connections.push_back(std::move(connection));
    if (GLManager* manager = gl())
        manager->registerClientForRessource(id, client);
}

void ConnectionsManager::deleteResource(Ressource* ressource, std::function<void(const QString&)> onRemoved)
{
    // The ressource is in one of three states, each with its own way out: travelling, connected,
    // or still waiting on this side. Who may delete it depends on that state.
    const auto pending = m_notYetConnected.find(ressource);
    if (pending != m_notYetConnected.end() && m_connecting.find(ressource) != m_connecting.end()) {
        // On its way to the render side, which owns it already: it is
        // removed there once it arrived.
        m_abandoned[ressource] = pending->second;
        m_notYetConnected.erase(pending);
        // The callers are dropped but the emptied entry stays, as the ressource is still
        // travelling; finishHandOver() erases it on arrival.
        m_connecting[ressource].clear();
        forgetCommandOf(ressource, onRemoved);
        return;
    }
    const auto known = m_ressourceIds.find(ressource);
    // A ressource still waiting has no connection to look for, so it gets a null id and the search
    // below is skipped. Otherwise the recorded id is preferred to the ressource's own.
    const RessourceID id = pending == m_notYetConnected.end()
                               ? (known != m_ressourceIds.end() ? known->second : ressource->id())
                               : RessourceID();
    if (known != m_ressourceIds.end())
        m_ressourceIds.erase(known);
    const auto connected = id.isNull() ? m_connections.end()
                                       : std::find_if(m_connections.begin(), m_connections.end(),
                                                      [id](const auto& c) { return c->ressourceId == id; });
    if (connected != m_connections.end()) {
        // The client leaves first, so that the ressource is free when the
        // render thread looks.
        m_connections.erase(connected);
        if (GLManager* manager = gl())
            manager->removeRessourceIfNoClient(id);
    } else if (pending != m_notYetConnected.end()) {
        // It has not left this side, so both halves of the pair are deleted here and the render
        // side is not asked.
        delete pending->second;
        m_notYetConnected.erase(pending);
        delete ressource;
    } else {
        qDebug() << "ConnectionsManager::deleteResource : did not find connection or notYetConnectedResource";
    }
    // The ressource may be deleted by now; its address serves only as a key from here on.
    forgetCommandOf(ressource, onRemoved);
}

void ConnectionsManager::forgetCommandOf(Ressource* ressource, const std::function<void(const QString&)>& onRemoved)
{
    const auto known = m_commandOf.find(ressource);
    if (!ov_verify(known != m_commandOf.end(),
                   OV_CHECK_MSG("app/Binding/connectionsmanager", "Command should be registered")))
        return;
    // A copy, because erasing the entry destroys the string. Both maps are cleared before
    // onRemoved runs, so the name is free again when it hears of it.
    const QString command = known->second;
    m_commandOf.erase(known);
    m_commands.remove(command);
    if (onRemoved)
        onRemoved(command);
}

void ConnectionsManager::disconnectAll(std::function<void(RessourceID)> perConnection, std::function<void()> done)
{
    GLManager* manager = gl();
    if (m_connections.empty() || !manager) {
        done();
        return;
    }
    // Counts the ressources still to come back. With three connections it goes 3, 2, 1, 0, and the
    // third return clears the list and runs done, in whatever order they arrive.
    auto left = std::make_shared<int>(int(m_connections.size()));
    std::weak_ptr<ConnectionsManager*> self = m_self;
    auto countOne = [self, left, done] {
        if (--*left > 0)
            return;
        // The list is cleared only if the manager still exists, but done runs either way.
        if (const auto alive = self.lock())
            if (*alive)
                (*alive)->m_connections.clear();
        done();
    };
    for (auto& connection : m_connections) {
        // Released, not deleted: the client goes back to waiting beside its ressource, ready for
        // the next hand-over. The emptied connection stays in the list until the last return.
        RessourceClient* client = connection->client.release();
        const RessourceID id = connection->ressourceId;
        // Called before the ressource is asked back, so that what hangs on the id can be undone
        // first.
        perConnection(id);
        manager->takeRessource(id, [self, client, countOne](Ressource* ressource) {
            GLManager::postToGui([self, client, countOne, ressource] {
                const auto alive = self.lock();
                if (alive && *alive && ressource) {
                    (*alive)->m_notYetConnected[ressource] = client;
                    (*alive)->m_ressourceIds.erase(ressource);
                } else {
                    // Without a manager or without a ressource there is no pair to keep. Whichever
                    // half came back is deleted, and deleting a null ressource does nothing.
                    delete client;
                    delete ressource;
                }
                countOne();
            });
        });
    }
}

bool ConnectionsManager::isNotYetConnected(const Ressource* ressource) const
{
    // Also true while the ressource travels, as its entry goes only once it is connected, refused
    // or deleted. The cast is there for the map's key type; nothing is changed through it.
    return m_notYetConnected.find(const_cast<Ressource*>(ressource)) != m_notYetConnected.end();
}

// ---- Action face.

ConnectionsManager::PendingRegistration ConnectionsManager::connectAction(Ressource* ressource,
                                                                          AssignableAction* action, int actionId)
{
    if (!ressource || !action)
        return {};
    const RessourceID id = ressource->id();
    // Recorded even if the connection turns out to exist already; writing the same pair again
    // changes nothing.
    m_ressourcesByAction[actionId][ressource] = id;
    // A connection of a gone action can stay behind (its render side went
    // first); a new action at the same address, on a ressource of the same
    // id, is not that one.
    for (const auto& c : m_actionConnections)
        if (c->action == action && c->ressourceId == id && c->live->load())
            return {};
    const ActionValueType type = action->valueType();
    DropValues drop = m_dropValues;
    auto connection = std::make_unique<ActionConnection>();
    std::shared_ptr<std::atomic<bool>> live = connection->live;
    connection->client = std::make_unique<RessourceClient>(
        clientTypeOf(type), [drop, action, type, live](const AnyValue& value) {
            // The flag is tested before anything else because the action may be gone, and its
            // address must not be used then. Values are also discarded without a warning while
            // drop() says so.
            if (!live->load() || (drop && drop()))
                return;
            try {
                // A value that does not fit, such as a float for a toggle, throws in the cast; the
                // empty handlers let it run on to the warning below, so it is reported and not
                // passed on.
                switch (type) {
                case ActionValueType::Bool:
                case ActionValueType::Toggle:
                    action->call(SceneID(), 0, ActionValue(anyCast<bool>(value)));
                    return;
                case ActionValueType::Float:
                    action->call(SceneID(), 0, ActionValue(anyCast<float>(value)));
                    return;
                }
            } catch (const std::bad_any_cast&) {
            } catch (const std::bad_variant_access&) {
            }
            qWarning().noquote() << "A controller value of the wrong type is dropped for" << action->commandName();
        });
    connection->ressourceId = id;
    connection->action = action;
    // Taken before the connection is moved into the list. It refers to the client without owning
    // it, so registerPending() has to check that the client is still there.
    const PendingRegistration pending{id, connection->client.get()};
    m_actionConnections.push_back(std::move(connection));
    return pending;
}

void ConnectionsManager::registerPending(const PendingRegistration& pending)
{
    if (!pending)
        return;
    // Still ours: a removal between connectAction and here deleted it.
    const bool known = std::any_of(m_actionConnections.begin(), m_actionConnections.end(),
                                   [&pending](const auto& c) { return c->client.get() == pending.client; });
    // The client pointer has only been compared up to here; it is passed on only if a connection
    // still holds it.
    GLManager* manager = gl();
    if (known && manager)
        manager->registerClientForRessource(pending.ressourceId, pending.client);
}

void ConnectionsManager::removeConnection(int actionId, AssignableAction* action,
                                          const std::function<bool(Ressource*)>& predicate)
{
    GLManager* manager = gl();
    if (!manager)
        return;
    // Looked up under the GL manager's lock, which the render thread holds
    // while it removes ressources; the client goes after it is released.
    std::unique_ptr<ActionConnection> dropped;
    {
        ThreadAwareLocker guard;
        // At most one connection goes per call, the first of this action whose ressource is still
        // there and satisfies the predicate. The predicate runs with the lock held.
        for (auto it = m_actionConnections.begin(); it != m_actionConnections.end(); ++it) {
            if ((*it)->action != action || !manager->hasRessource((*it)->ressourceId))
                continue;
            Ressource* ressource = manager->ressource((*it)->ressourceId, guard);
            if (ressource && predicate(ressource)) {
                dropped = std::move(*it);
                m_actionConnections.erase(it);
                break;
            }
        }
    }
    dropped.reset();
    // A second, separate pass: the ressource is looked for in the action's own records, whether or
    // not a connection was dropped above.
    const auto set = m_ressourcesByAction.find(actionId);
    if (set == m_ressourcesByAction.end())
        return;
    RessourceID removed;
    {
        ThreadAwareLocker guard;
        for (auto it = set->second.begin(); it != set->second.end(); ++it) {
            // The id must still lead to the very ressource recorded with it. Only then is the
            // pointer handed to the predicate; a record of something already removed is passed
            // over.
            if (manager->ressource(it->second, guard) == it->first && predicate(it->first)) {
                removed = it->second;
                set->second.erase(it);
                break;
            }
        }
    }
    // Its bindings in the protocol managers go first, then the ressource.
    if (!removed.isNull())
        manager->removeRessourceLater(removed);
}

void ConnectionsManager::forgetAction(const AssignableAction* action)
{
    // Flags the action's connections without erasing them. Each client shares its flag, so its
    // callback returns from now on before it uses the action.
    for (const auto& c : m_actionConnections)
        if (c->action == action)
            c->live->store(false);
}

std::unordered_set<Ressource*> ConnectionsManager::ressourcesOfAction(int actionId) const
{
    std::unordered_set<Ressource*> out;
    // Answers from the records alone, without asking whether the render side still has the
    // ressources, so the pointers serve to tell them apart. An unknown action gives an empty set.
    const auto it = m_ressourcesByAction.find(actionId);
    if (it != m_ressourcesByAction.end())
        for (const auto& entry : it->second)
            out.insert(entry.first);
    return out;
}

Binding ConnectionsManager::bindingOfAction(const AssignableAction* action) const
{
    Binding binding;
    if (!action)
        return binding;
    // Filled in first, so an action without inputs, or one asked for while there is no render
    // side, still gives a binding with its command name and no protocol parts.
    binding.command = action->commandName();
    const auto set = m_ressourcesByAction.find(action->id());
    GLManager* manager = gl();
    if (set == m_ressourcesByAction.end() || !manager)
        return binding;
    // Held for the whole loop, so that a ressource found present is not removed while its record
    // is being copied.
    ThreadAwareLocker guard;
    for (const auto& entry : set->second) {
        if (manager->ressource(entry.second, guard) != entry.first)
            continue;
        bool copied = false;
        Binding::Protocols::forEach([&](auto tag) {
            // Once one protocol has matched, the rest are skipped for this ressource. Of two
            // inputs of the same protocol, the one visited last stays in the binding.
            copied = copied || copyRecord(entry.first, binding.template part<typename decltype(tag)::type>());
        });
    }
    return binding;
}

} // namespace OV2
