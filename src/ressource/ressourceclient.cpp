#include "src/ressource/ressourceclient.h"

#include "src/ressource/ressource.h"

namespace OV2 {

RessourceClient::RessourceClient(int type, Setter setter, bool dirty)
    : m_type(type), m_setter(std::move(setter)), m_dirty(dirty)
{
}

RessourceClient::~RessourceClient()
{
    detachFromAll();
}

void RessourceClient::setValue(const AnyValue& value)
{
    if (m_setter)
        m_setter(value);
    m_value = value;
    m_dirty = true;
}

void RessourceClient::detachFromAll()
{
    // removeClient edits m_ressources: work on a copy.
    const std::vector<Ressource*> attached = m_ressources;
    for (Ressource* ressource : attached)
        ressource->removeClient(this);
    m_ressources.clear();
}

} // namespace OV2
