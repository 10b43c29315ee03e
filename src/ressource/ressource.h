#pragma once

// Base of every value source (LFO, controller input, texture). Keeps its
// clients under its own lock and pushes values to them.

#include "src/core/anyvalue.h"
#include "src/core/ids.h"
#include "src/core/threadawaremutex.h"

#include <functional>
#include <vector>

namespace OV2 {

class RessourceClient;

class Ressource
{
public:
    Ressource() = default;
    virtual ~Ressource();

    Ressource(const Ressource&) = delete;
    Ressource& operator=(const Ressource&) = delete;

    virtual bool isType(int type) const = 0;
    virtual AnyValue value() const = 0;

    // Sets the value on every client in registration order, between the
    // optional hooks.
    void pushValue(const AnyValue& value);

    // Adds a client once; with push-on-connect it gets the current value.
    void addClient(RessourceClient* client);
    bool removeClient(RessourceClient* client);
    void removeAllClients();
    bool hasClient(const RessourceClient* client) const;

    void setPushOnConnect(bool push) { m_pushOnConnect = push; }
    void setPrePushHook(std::function<void()> hook) { m_prePush = std::move(hook); }
    void setPerClientHook(std::function<void(RessourceClient*)> hook) { m_perClient = std::move(hook); }
    void setPostPushHook(std::function<void()> hook) { m_postPush = std::move(hook); }

    RessourceID id() const { return m_id; }
    void setId(RessourceID id) { m_id = id; }

private:
    mutable ThreadAwareMutex m_mutex;
    std::vector<RessourceClient*> m_clients;
    bool m_pushOnConnect = false;
    RessourceID m_id;
    std::function<void()> m_prePush;
    std::function<void(RessourceClient*)> m_perClient;
    std::function<void()> m_postPush;
};

} // namespace OV2
