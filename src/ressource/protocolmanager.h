#pragma once

// What the four protocol managers share: the inputs of bound actions (one per
// action), the inputs of learnable widgets and the learning target, all under
// one lock. Everything here runs on the render thread except the keyboard
// manager's delivery, which is why the lock exists.

#include "src/core/base/ids.h"
#include "src/core/base/ovcheck.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"
#include "src/ressource/input.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace OV2 {

template<class T>
class ProtocolManager
{
public:
    using InputType = Input<T>;

    ProtocolManager() = default;
    virtual ~ProtocolManager() = default;

    ProtocolManager(const ProtocolManager&) = delete;
    ProtocolManager& operator=(const ProtocolManager&) = delete;

    // Called after a binding left the action map, with a copy of it.
    virtual void onBindingRemoved(T /*binding*/) {}
    // Called, under the lock, when the input of a binding leaves the action
    // map: a protocol that files inputs elsewhere forgets it there too.
    virtual void onActionInputRemoved(InputType* /*input*/) {}

    // Files an input under an action; refused (logged) when the action
    // already has one in this protocol.
    bool addActionInput(int actionId, InputType* input)
    {
        ThreadAwareLocker guard(m_mutex);
        if (!ov_verify(m_actionInputs.find(actionId) == m_actionInputs.end(),
                       OV_CHECK_MSG("src/ressource/protocolmanager", "binding already exists for this action")))
            return false;
        m_actionInputs[actionId] = input;
        return true;
    }
    InputType* actionInput(int actionId) const
    {
        ThreadAwareLocker guard(m_mutex);
        const auto it = m_actionInputs.find(actionId);
        return it == m_actionInputs.end() ? nullptr : it->second;
    }
    std::vector<InputType*> actionInputs() const
    {
        ThreadAwareLocker guard(m_mutex);
        std::vector<InputType*> out;
        out.reserve(m_actionInputs.size());
        for (const auto& entry : m_actionInputs)
            out.push_back(entry.second);
        return out;
    }

    // Drops the action entry whose input is that ressource, so the
    // controller no longer drives it; runs onBindingRemoved with its binding.
    // Returns whether an entry was dropped.
    bool removeBindingOfRessource(RessourceID id)
    {
        ThreadAwareLocker guard(m_mutex);
        for (auto it = m_actionInputs.begin(); it != m_actionInputs.end(); ++it) {
            if (it->second && it->second->ressourceId() == id) {
                const T binding = it->second->binding();
                InputType* input = it->second;
                m_actionInputs.erase(it);
                onActionInputRemoved(input);
                onBindingRemoved(binding);
                return true;
            }
        }
        return false;
    }
    bool dropRessourceBinding(RessourceID id) { return removeBindingOfRessource(id); }

    void addLearnableInput(InputType* input)
    {
        ThreadAwareLocker guard(m_mutex);
        if (std::find(m_learnableInputs.begin(), m_learnableInputs.end(), input) == m_learnableInputs.end())
            m_learnableInputs.push_back(input);
    }
    std::vector<InputType*> learnableInputs() const
    {
        ThreadAwareLocker guard(m_mutex);
        return m_learnableInputs;
    }

    // The previous learning input's flag is cleared, this one's set.
    void setLearningInput(InputType* input)
    {
        ThreadAwareLocker guard(m_mutex);
        if (m_learningInput)
            m_learningInput->setLearning(false);
        m_learningInput = input;
        if (input)
            input->setLearning(true);
    }
    void stopLearning() { setLearningInput(nullptr); }
    InputType* learningInput() const
    {
        ThreadAwareLocker guard(m_mutex);
        return m_learningInput;
    }

    // An input that goes away leaves every list of its manager, so no
    // message is ever delivered to a dead input.
    void forgetInput(InputType* input)
    {
        ThreadAwareLocker guard(m_mutex);
        if (m_learningInput == input)
            m_learningInput = nullptr;
        m_learnableInputs.erase(std::remove(m_learnableInputs.begin(), m_learnableInputs.end(), input),
                                m_learnableInputs.end());
        for (auto it = m_actionInputs.begin(); it != m_actionInputs.end();) {
            if (it->second == input)
                it = m_actionInputs.erase(it);
            else
                ++it;
        }
    }

    ThreadAwareMutex& managerMutex() const { return m_mutex; }

protected:
    // Learnable inputs first, then action inputs; under the lock.
    template<class F>
    void forEachInput(F&& f) const
    {
        ThreadAwareLocker guard(m_mutex);
        const std::vector<InputType*> learnables = m_learnableInputs;
        std::vector<InputType*> actions;
        for (const auto& entry : m_actionInputs)
            actions.push_back(entry.second);
        for (InputType* input : learnables)
            f(input);
        for (InputType* input : actions)
            f(input);
    }

    mutable ThreadAwareMutex m_mutex{LockRank::ProtocolManager};
    InputType* m_learningInput = nullptr;
    std::vector<InputType*> m_learnableInputs;
    std::unordered_map<int, InputType*> m_actionInputs;
};

} // namespace OV2
