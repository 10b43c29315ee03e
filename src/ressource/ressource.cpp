#include "src/ressource/ressource.h"

#include "src/core/base/ovcheck.h"
#include "src/core/base/threadawarelocker.h"
#include "src/ressource/ressourceclient.h"

#include <algorithm>
#include <any>

namespace OV2 {

Ressource::~Ressource()
{
    removeAllClients();
}

void Ressource::pushValue(const AnyValue& value)
{
    AnyValue current = value;
    if (m_beforePush)
        m_beforePush();
    {
        ThreadAwareLocker guard(m_mutex);
        for (RessourceClient* client : m_clients) {
            // A client of another value type (a binding restored from a
            // damaged file) refuses the value; the others still get it.
            try {
                client->setValue(current);
            } catch (const std::bad_any_cast&) {
                ov_verify(false, OV_CHECK_MSG("src/ressource/ressource",
                                              QStringLiteral("Wrong value type pushed to a client of ressource %1")
                                                  .arg(m_id.value())));
                continue;
            }
            if (m_perClient)
                m_perClient(current);
        }
    }
    if (m_afterPush)
        m_afterPush();
}

void Ressource::notifyClients()
{
    ThreadAwareLocker guard(m_mutex);
    for (RessourceClient* client : m_clients)
        client->runChangeCallback();
}

void Ressource::addClient(RessourceClient* client)
{
    if (!client)
        return;
    ThreadAwareLocker guard(m_mutex);
    if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end())
        return;
    m_clients.push_back(client);
    client->attachRessource(this);
    if (m_pushOnConnect)
        client->setValue(value());
}

bool Ressource::removeClient(RessourceClient* client, bool silent)
{
    ThreadAwareLocker guard(m_mutex);
    const auto it = std::find(m_clients.begin(), m_clients.end(), client);
    if (it == m_clients.end())
        return false;
    m_clients.erase(it);
    if (!silent)
        client->forgetRessource(this, true);
    return true;
}

void Ressource::removeAllClients()
{
    ThreadAwareLocker guard(m_mutex);
    const std::vector<RessourceClient*> clients = std::move(m_clients);
    m_clients.clear();
    for (RessourceClient* client : clients)
        client->forgetRessource(this, true);
}

bool Ressource::hasClient(const RessourceClient* client) const
{
    ThreadAwareLocker guard(m_mutex);
    return std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end();
}

std::size_t Ressource::clientCount() const
{
    ThreadAwareLocker guard(m_mutex);
    return m_clients.size();
}

std::vector<RessourceClient*> Ressource::clients() const
{
    ThreadAwareLocker guard(m_mutex);
    return m_clients;
}

} // namespace OV2
