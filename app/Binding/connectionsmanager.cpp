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
    if (auto* input = dynamic_cast<Input<T>*>(ressource)) {
        into = input->binding();
        return true;
    }
    return false;
}

} // namespace

ConnectionsManager::ConnectionsManager(std::function<GLManager*()> glManager, DropValues dropValues)
    : m_glManager(std::move(glManager))
    , m_dropValues(std::move(dropValues))
    , m_self(std::make_shared<ConnectionsManager*>(this))
{
}

ConnectionsManager::~ConnectionsManager()
{
    *m_self = nullptr;
    for (auto& entry : m_notYetConnected) {
        delete entry.second;
        delete entry.first;
    }
}

GLManager* ConnectionsManager::gl() const
{
    return m_glManager ? m_glManager() : nullptr;
}

// ---- Command face.

ConnectionsManager::ConnectionRequest ConnectionsManager::registerCommand(Ressource* ressource, RessourceClient* client,
                                                                          const QString& command,
                                                                          std::function<void(RessourceID)> onConnected)
{
    if (m_commands.contains(command))
        warnTaken(command);
    else
        m_commands.insert(command, ressource);
    if (!ov_verify(client && client->ressources().empty(),
                   OV_CHECK_MSG("app/Binding/connectionsmanager", "Client already has a bound ressource !")))
        return [](std::function<void(OwnedRessourceConnection&)>) {};
    m_notYetConnected[ressource] = client;
    std::weak_ptr<ConnectionsManager*> self = m_self;
    return [this, self, ressource, client, onConnected](std::function<void(OwnedRessourceConnection&)> then) {
        GLManager* manager = gl();
        if (!manager) {
            qWarning() << "No render side to connect a command to";
            return;
        }
        manager->addRessource(
            [self, ressource, client, onConnected, then](RessourceID id) {
                GLManager::postToGui([self, ressource, client, onConnected, then, id] {
                    const auto alive = self.lock();
                    if (!alive || !*alive || id.isNull())
                        return;
                    ConnectionsManager* me = *alive;
                    me->connectRessource(ressource, client, id);
                    if (onConnected)
                        onConnected(id);
                    if (then && !me->m_connections.empty())
                        then(*me->m_connections.back());
                });
            },
            ressource, true);
    };
}

void ConnectionsManager::updateCommand(const QString& oldName, const QString& newName)
{
    const auto it = m_commands.find(oldName);
    if (!ov_verify(it != m_commands.end(), OV_CHECK_MSG("app/Binding/connectionsmanager",
                                                        QStringLiteral("Trying to update non-existing command : ")
                                                            + oldName + QStringLiteral("->") + newName)))
        return;
    if (oldName == newName)
        return;
    Ressource* ressource = it.value();
    m_commands.erase(it);
    if (m_commands.contains(newName))
        warnTaken(newName);
    else
        m_commands.insert(newName, ressource);
}

void ConnectionsManager::restoreConnection(const QString& command, std::function<void(RessourceID)> apply,
                                           std::function<void()> done)
{
    const auto it = m_commands.constFind(command);
    GLManager* manager = gl();
    if (it == m_commands.constEnd() || !manager) {
        qWarning().noquote()
            << QStringLiteral("Command \"%1\"has not been found in list, thus connection cannot be restored").arg(command);
        done();
        return;
    }
    Ressource* ressource = it.value();
    if (m_notYetConnected.find(ressource) == m_notYetConnected.end()) {
        // Connected already: the binding applies to the ressource there.
        for (const auto& c : m_connections)
            if (c->ressourceId == ressource->id()) {
                if (apply)
                    apply(c->ressourceId);
                break;
            }
        done();
        return;
    }
    std::weak_ptr<ConnectionsManager*> self = m_self;
    manager->addRessource(
        [self, ressource, command, apply, done](RessourceID id) {
            GLManager::postToGui([self, ressource, command, apply, done, id] {
                const auto alive = self.lock();
                if (alive && *alive) {
                    ConnectionsManager* me = *alive;
                    const auto pending = me->m_notYetConnected.find(ressource);
                    if (pending != me->m_notYetConnected.end() && !id.isNull()) {
                        me->connectRessource(ressource, pending->second, id);
                        if (apply)
                            apply(id);
                    } else {
                        qWarning().noquote() << "Could not find the notYetConnectedRessource : commandName " << command
                                             << "     resid " << id.value();
                    }
                }
                done();
            });
        },
        ressource, true);
}

void ConnectionsManager::connectRessource(Ressource* ressource, RessourceClient* client, RessourceID id)
{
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
    auto connection = std::make_unique<OwnedRessourceConnection>();
    connection->client.reset(client);
    connection->ressourceId = id;
    m_connections.push_back(std::move(connection));
    if (GLManager* manager = gl())
        manager->registerClientForRessource(id, client);
}

void ConnectionsManager::deleteResource(Ressource* ressource, std::function<void(const QString&)> onRemoved)
{
    const auto pending = m_notYetConnected.find(ressource);
    const RessourceID id = pending == m_notYetConnected.end() ? ressource->id() : RessourceID();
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
        delete pending->second;
        m_notYetConnected.erase(pending);
        delete ressource;
    } else {
        qDebug() << "ConnectionsManager::deleteResource : did not find connection or notYetConnectedResource";
    }
    for (auto it = m_commands.begin(); it != m_commands.end(); ++it) {
        if (it.value() == ressource) {
            const QString command = it.key();
            m_commands.erase(it);
            if (onRemoved)
                onRemoved(command);
            return;
        }
    }
    ov_verify(false, OV_CHECK_MSG("app/Binding/connectionsmanager", "Command should be registered"));
}

void ConnectionsManager::disconnectAll(std::function<void(RessourceID)> perConnection, std::function<void()> done)
{
    GLManager* manager = gl();
    if (m_connections.empty() || !manager) {
        done();
        return;
    }
    auto left = std::make_shared<int>(int(m_connections.size()));
    std::weak_ptr<ConnectionsManager*> self = m_self;
    auto countOne = [self, left, done] {
        if (--*left > 0)
            return;
        if (const auto alive = self.lock())
            if (*alive)
                (*alive)->m_connections.clear();
        done();
    };
    for (auto& connection : m_connections) {
        RessourceClient* client = connection->client.release();
        const RessourceID id = connection->ressourceId;
        perConnection(id);
        manager->takeRessource(id, [self, client, countOne](Ressource* ressource) {
            GLManager::postToGui([self, client, countOne, ressource] {
                const auto alive = self.lock();
                if (alive && *alive && ressource) {
                    (*alive)->m_notYetConnected[ressource] = client;
                } else {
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
    return m_notYetConnected.find(const_cast<Ressource*>(ressource)) != m_notYetConnected.end();
}

// ---- Action face.

ConnectionsManager::PendingRegistration ConnectionsManager::connectAction(Ressource* ressource,
                                                                          AssignableAction* action, int actionId)
{
    if (!ressource || !action)
        return {};
    const RessourceID id = ressource->id();
    m_ressourcesByAction[actionId][ressource] = id;
    for (const auto& c : m_actionConnections)
        if (c->action == action && c->ressourceId == id)
            return {};
    const ActionValueType type = action->valueType();
    DropValues drop = m_dropValues;
    auto connection = std::make_unique<ActionConnection>();
    std::shared_ptr<std::atomic<bool>> live = connection->live;
    connection->client = std::make_unique<RessourceClient>(
        clientTypeOf(type), [drop, action, type, live](const AnyValue& value) {
            if (!live->load() || (drop && drop()))
                return;
            try {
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
    const auto set = m_ressourcesByAction.find(actionId);
    if (set == m_ressourcesByAction.end())
        return;
    RessourceID removed;
    {
        ThreadAwareLocker guard;
        for (auto it = set->second.begin(); it != set->second.end(); ++it) {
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
    for (const auto& c : m_actionConnections)
        if (c->action == action)
            c->live->store(false);
}

std::unordered_set<Ressource*> ConnectionsManager::ressourcesOfAction(int actionId) const
{
    std::unordered_set<Ressource*> out;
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
    binding.command = action->commandName();
    const auto set = m_ressourcesByAction.find(action->id());
    GLManager* manager = gl();
    if (set == m_ressourcesByAction.end() || !manager)
        return binding;
    ThreadAwareLocker guard;
    for (const auto& entry : set->second) {
        if (manager->ressource(entry.second, guard) != entry.first)
            continue;
        copyRecord(entry.first, binding.key) || copyRecord(entry.first, binding.midi)
            || copyRecord(entry.first, binding.osc) || copyRecord(entry.first, binding.artnet);
    }
    return binding;
}

} // namespace OV2
