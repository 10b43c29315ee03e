#pragma once

// A binding side installed for a test's lifetime (the former one back after
// it): it hands each action of a registered interface an id from 1 up,
// keeps the interfaces still live, and gives every live action a key
// binding under its command name, so that each is saved. What the restore
// does with saved bindings is the test's (applyBindings).

#include "src/ressource/assignableaction.h"
#include "src/ressource/binding.h"

#include <QString>

#include <iterator>
#include <map>
#include <vector>

namespace OV2::test {

class LiveBindingSide : public BindingControllerBase
{
public:
    LiveBindingSide() : m_former(&BindingControllerBase::current()) { install(this); }
    ~LiveBindingSide() override
    {
        uninstall(this);
        install(m_former);
    }
    LiveBindingSide(const LiveBindingSide&) = delete;
    LiveBindingSide& operator=(const LiveBindingSide&) = delete;

    std::vector<int> registerInterface(AssignableInterfaceBase* interface) override
    {
        std::vector<int> ids;
        for (std::size_t i = 0; i < interface->actionCount(); ++i) {
            ids.push_back(++m_next);
            m_live[m_next] = interface;
        }
        return ids;
    }
    void removeInterfaceBindings(AssignableInterfaceBase* interface) override
    {
        for (auto it = m_live.begin(); it != m_live.end();)
            it = it->second == interface ? m_live.erase(it) : std::next(it);
    }
    Binding getBinding(int actionId) override
    {
        Binding b;
        const auto it = m_live.find(actionId);
        if (it != m_live.end() && it->second->hasGlobalId(actionId))
            b.command = it->second->actionByGlobalId(actionId)->commandName();
        b.key = binding::Key(actionId);
        return b;
    }

    // Whether an action of that name is live.
    bool isLive(const QString& name) const
    {
        for (const auto& [id, interface] : m_live)
            if (interface->hasGlobalId(id) && interface->actionByGlobalId(id)->name() == name)
                return true;
        return false;
    }

private:
    BindingControllerBase* m_former;
    std::map<int, AssignableInterfaceBase*> m_live;
    int m_next = 0;
};

} // namespace OV2::test
