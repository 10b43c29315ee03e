#pragma once

// The wiring between controller input ressources (MIDI, OSC, Art-Net and
// keyboard inputs) and what they drive. Two faces:
// - commands (the learnable widgets through the bindings-dialog pages): each
//   learnable command name owns one input ressource and one client; the
//   ressource stays on the GUI side until the command is first bound, then
//   goes to the render thread and is connected to its client;
// - actions (the binding controller): an input ressource is connected to a
//   bindable action through a client made for the action's value type.
//
// GUI thread only, no lock of its own: the binding controller calls the
// action face under its lock, and never waits for the render thread there
// (connectAction hands back the registration to finish outside the lock).

#include "src/core/base/ids.h"
#include "src/ressource/binding.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace OV2 {

class AssignableAction;
class GLManager;
class Ressource;
class RessourceClient;

// One established connection of the command face; owns its client.
struct OwnedRessourceConnection
{
    std::unique_ptr<RessourceClient> client;
    RessourceID ressourceId;
};

class ConnectionsManager
{
public:
    // One connection of the action face; owns its client.
    struct ActionConnection
    {
        std::unique_ptr<RessourceClient> client;
        RessourceID ressourceId;
        AssignableAction* action = nullptr;
        // Cleared when the action goes before its connection: the client
        // then drops every value.
        std::shared_ptr<std::atomic<bool>> live = std::make_shared<std::atomic<bool>>(true);
    };
    // A client to register on its ressource, which waits for the render
    // thread: done outside every lock with registerPending.
    struct PendingRegistration
    {
        RessourceID ressourceId;
        RessourceClient* client = nullptr;
        explicit operator bool() const { return client != nullptr; }
    };
    // Called with a continuation that gets the newest connection.
    using ConnectionRequest = std::function<void(std::function<void(OwnedRessourceConnection&)>)>;
    // True while controller values must not reach actions (learn mode on,
    // the application closing); read on the render thread.
    using DropValues = std::function<bool()>;

    // The GL manager is asked anew at every use (null: nothing reaches the
    // render side, and what needs it is skipped with a warning).
    ConnectionsManager(std::function<GLManager*()> glManager, DropValues dropValues);
    ~ConnectionsManager();

    ConnectionsManager(const ConnectionsManager&) = delete;
    ConnectionsManager& operator=(const ConnectionsManager&) = delete;

    // ---- Command face.
    ConnectionRequest registerCommand(Ressource* ressource, RessourceClient* client, const QString& command,
                                      std::function<void(RessourceID)> onConnected);
    // The command takes the new name; false (logged) when another command
    // has it, and both keep theirs.
    bool updateCommand(const QString& oldName, const QString& newName);
    // Connects the command's ressource so that a binding read from a project
    // is applied to it (apply gets the new ressource id); done runs last, in
    // every case. arrived runs on the render thread as soon as the ressource
    // is there, before its client is (when this restore sends it there): a
    // binding placed then takes messages at once, which the ressource holds
    // for its client.
    void restoreConnection(const QString& command, std::function<void(RessourceID)> apply,
                           std::function<void()> done, std::function<void(Ressource*)> arrived = {});
    void connectRessource(Ressource* ressource, RessourceClient* client, RessourceID id);
    void deleteResource(Ressource* ressource, std::function<void(const QString&)> onRemoved);
    void disconnectAll(std::function<void(RessourceID)> perConnection, std::function<void()> done);
    bool isNotYetConnected(const Ressource* ressource) const;
    std::size_t connectionCount() const { return m_connections.size(); }

    // ---- Action face.
    // Files the ressource under the action and makes its client; the client
    // is registered on the ressource by registerPending (empty when this
    // action and ressource were connected already).
    PendingRegistration connectAction(Ressource* ressource, AssignableAction* action, int actionId);
    // Waits for the render thread: call it holding no lock.
    void registerPending(const PendingRegistration& pending);
    // Drops the first connection of the action whose ressource passes the
    // predicate, and removes the first such ressource of the action from the
    // render side (posted, never waiting).
    void removeConnection(int actionId, AssignableAction* action, const std::function<bool(Ressource*)>& predicate);
    std::unordered_set<Ressource*> ressourcesOfAction(int actionId) const;
    // The action goes: its clients no longer call it, whatever becomes of
    // their connections (the render side may be gone already).
    void forgetAction(const AssignableAction* action);
    // The bindings of the action's inputs, for saving and display.
    Binding bindingOfAction(const AssignableAction* action) const;
    std::size_t actionConnectionCount() const { return m_actionConnections.size(); }

private:
    GLManager* gl() const;
    // The command's ressource goes to the render side once; every caller
    // gets its id there (null when it could not go). What it receives on the
    // way waits for its client; arrived runs there first (render thread),
    // only for the caller that sends it.
    void handOver(Ressource* ressource, std::function<void(RessourceID)> connected,
                  std::function<void(Ressource*)> arrived = {});
    void finishHandOver(Ressource* ressource, RessourceID id);
    void forgetCommandOf(Ressource* ressource, const std::function<void(const QString&)>& onRemoved);

    std::function<GLManager*()> m_glManager;
    DropValues m_dropValues;
    std::list<std::unique_ptr<ActionConnection>> m_actionConnections;
    // Each ressource with its id, kept from when it was connected: the
    // address alone may outlive the ressource.
    std::unordered_map<int, std::unordered_map<Ressource*, RessourceID>> m_ressourcesByAction;
    std::list<std::unique_ptr<OwnedRessourceConnection>> m_connections;
    std::unordered_map<Ressource*, RessourceClient*> m_notYetConnected;
    // Ressources on their way to the render side, with who waits for them.
    std::unordered_map<Ressource*, std::vector<std::function<void(RessourceID)>>> m_connecting;
    // Their commands went while they were on their way: their clients.
    std::unordered_map<Ressource*, RessourceClient*> m_abandoned;
    // The render side's id of each command ressource connected.
    std::unordered_map<Ressource*, RessourceID> m_ressourceIds;
    QHash<QString, Ressource*> m_commands;
    // The name each command ressource is filed under in m_commands: a
    // ressource that goes finds its entry without a walk of every command
    // (a window's close takes thousands of them out).
    std::unordered_map<Ressource*, QString> m_commandOf;
    // Completions posted to the GUI thread find the manager gone through it.
    std::shared_ptr<ConnectionsManager*> m_self;
};

} // namespace OV2
