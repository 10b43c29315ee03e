#include "src/ressource/ressource.h"

#include "src/core/threadawarelocker.h"
#include "src/ressource/ressourceclient.h"

#include <algorithm>

namespace OV2 {

Ressource::~Ressource()
{
    removeAllClients();
}

void Ressource::pushValue(const AnyValue& value)
{
    if (m_prePush)
        m_prePush();
    {
        ThreadAwareLocker guard(m_mutex);
        for (RessourceClient* client : m_clients) {
            client->setValue(value);
            if (m_perClient)
                m_perClient(client);
        }
    }
    if (m_postPush)
        m_postPush();
}

void Ressource::addClient(RessourceClient* client)
{
    if (!client)
        return;
    ThreadAwareLocker guard(m_mutex);
    if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end())
        return;
    m_clients.push_back(client);
    client->m_ressources.push_back(this);
    if (m_pushOnConnect)
        client->setValue(value());
}

bool Ressource::removeClient(RessourceClient* client)
{
    ThreadAwareLocker guard(m_mutex);
    const auto it = std::find(m_clients.begin(), m_clients.end(), client);
    if (it == m_clients.end())
        return false;
    m_clients.erase(it);
    auto& back = client->m_ressources;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    return true;
}

void Ressource::removeAllClients()
{
    ThreadAwareLocker guard(m_mutex);
    for (RessourceClient* client : m_clients) {
        auto& back = client->m_ressources;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
    }
    m_clients.clear();
}

bool Ressource::hasClient(const RessourceClient* client) const
{
    ThreadAwareLocker guard(m_mutex);
    return std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end();
}

} // namespace OV2
