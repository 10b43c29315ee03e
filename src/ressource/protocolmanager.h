#pragma once

// What the four protocol managers share: the inputs of bound actions (one per
// action and protocol), the inputs of learnable widgets, the learning target
// and the keys of the events being dispatched, all under one lock. Bindings
// are made, retuned and dropped on the render thread, which also delivers
// the protocol events (the keyboard manager delivers on the GUI thread).

#include "src/core/base/ids.h"
#include "src/core/base/ovcheck.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"
#include "src/ressource/input.h"
#include "src/ressource/rangedsettings.h"
#include "src/ressource/ressource.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

namespace OV2 {

class Ressource;

// The hand-over of new inputs to the render side, shared by every protocol.
class ProtocolManagerBase
{
public:
    // Takes the ressource (owned from then on) and calls back, on any thread,
    // with its new identifier, null when it was refused.
    using RessourceAdder = std::function<void(Ressource*, std::function<void(RessourceID)>)>;

    // The render side installs it, under its own address as owner; without
    // one no binding can be made.
    static void setRessourceAdder(RessourceAdder adder, const void* owner = nullptr);
    // Clears the adder only when `owner` installed it.
    static void resetRessourceAdder(const void* owner);
    static RessourceAdder ressourceAdder();
};

template<class T>
class ProtocolManager : public ProtocolManagerBase
{
public:
    using InputType = Input<T>;
    using RessourceCallback = std::function<void(Ressource*)>;
    // Always called once: whether the binding is in place.
    using Done = std::function<void(bool bound)>;

    ProtocolManager() = default;
    virtual ~ProtocolManager() = default;

    ProtocolManager(const ProtocolManager&) = delete;
    ProtocolManager& operator=(const ProtocolManager&) = delete;

    // A value of a bound action changed: sent back to the controller. The
    // input is null when the action has no binding in this protocol; the
    // range is the one the value is to be normalised in (may be null).
    virtual void feedback(InputType* /*input*/, const QVariant& /*value*/, const QString& /*command*/,
                          const RangedSettings* /*range*/)
    {
    }
    // The value an action's handler ran with, for the controller that drove it.
    virtual void feedbackValue(InputType* /*input*/, const QVariant& /*value*/, const RangedSettings* /*range*/) {}
    // A new input of this protocol for an action of that value type
    // (ActionValueType: 0 bool, 1 toggle, 2 float); null for another type.
    virtual InputType* createInput(int valueType) = 0;
    // A binding left the action map (its input is going); under the lock.
    virtual void onBindingReleased(T /*record*/) {}
    // Called, under the lock, when the input of a binding leaves the action
    // map: a protocol that files inputs elsewhere forgets it there too.
    virtual void onActionInputRemoved(InputType* /*input*/) {}

    // Creates the input of a new binding of the action, with copies of the
    // action's range, files it and hands it to the render side; the callback
    // gets it as a ressource once there (null when the render side refused
    // it: the binding is gone again). False, with nothing created and no
    // callback, when the action already has an input here.
    bool addBinding(const T& record, int actionId, int valueType, const RangedSettings* actionRange,
                    RessourceCallback callback)
    {
        ThreadAwareLocker guard(m_mutex);
        if (!ov_verify(m_actionInputs.find(actionId) == m_actionInputs.end(),
                       OV_CHECK_MSG("src/ressource/protocolmanager", "binding already exists for this action")))
            return false;
        InputType* input = createFiled(record, actionId, valueType, actionRange);
        guard.release();
        if (!input)
            return false;
        handOver(input, actionId, std::move(callback));
        return true;
    }
    // Gives the action's input the protocol data of the record, keeping its
    // range and force-toggle; the callback gets the input at once. False,
    // without callback, when the action has no input here.
    bool updateBinding(const T& record, int actionId, RessourceCallback callback)
    {
        ThreadAwareLocker guard(m_mutex);
        const auto it = m_actionInputs.find(actionId);
        if (!ov_verify(it != m_actionInputs.end(),
                       OV_CHECK_MSG("src/ressource/protocolmanager", "binding do not exists for this action")))
            return false;
        InputType* input = it->second;
        retune(input, record);
        guard.release();
        if (callback)
            callback(input->asRessource());
        return true;
    }
    // Retunes the action's input when it has one here, creates it otherwise,
    // in one step under the lock; then the matching callback with the input
    // and done(true). done(false) when no input could be made.
    void bindAction(const T& record, int actionId, int valueType, const RangedSettings* actionRange,
                    RessourceCallback onCreated, RessourceCallback onUpdated, Done done)
    {
        ThreadAwareLocker guard(m_mutex);
        const auto it = m_actionInputs.find(actionId);
        if (it != m_actionInputs.end()) {
            InputType* input = it->second;
            retune(input, record);
            guard.release();
            if (onUpdated)
                onUpdated(input->asRessource());
            if (done)
                done(true);
            return;
        }
        InputType* input = createFiled(record, actionId, valueType, actionRange);
        guard.release();
        if (!input) {
            if (done)
                done(false);
            return;
        }
        handOver(input, actionId, [onCreated = std::move(onCreated), done = std::move(done)](Ressource* r) {
            if (r && onCreated)
                onCreated(r);
            if (done)
                done(r != nullptr);
        });
    }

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
    bool hasActionInput(int actionId) const { return actionInput(actionId) != nullptr; }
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
    // controller no longer drives it; onBindingReleased gets its record.
    // Returns whether an entry was dropped. The render side calls it before
    // it destroys a ressource.
    bool dropRessourceBinding(RessourceID id)
    {
        ThreadAwareLocker guard(m_mutex);
        for (auto it = m_actionInputs.begin(); it != m_actionInputs.end(); ++it) {
            if (it->second && it->second->ressourceId() == id) {
                const T binding = it->second->binding();
                InputType* input = it->second;
                m_actionInputs.erase(it);
                onActionInputRemoved(input);
                onBindingReleased(binding);
                return true;
            }
        }
        return false;
    }

    void addLearnableInput(InputType* input)
    {
        ThreadAwareLocker guard(m_mutex);
        if (std::find(m_learnableInputs.begin(), m_learnableInputs.end(), input) == m_learnableInputs.end())
            m_learnableInputs.push_back(input);
    }
    // An input announced on one thread and listed by a task on the thread
    // that delivers: one that goes before the task runs is never listed.
    void announceLearnableInput(InputType* input)
    {
        ThreadAwareLocker guard(m_mutex);
        m_announcedInputs.push_back(input);
    }
    void addAnnouncedLearnableInput(InputType* input)
    {
        ThreadAwareLocker guard(m_mutex);
        const auto it = std::find(m_announcedInputs.begin(), m_announcedInputs.end(), input);
        if (it == m_announcedInputs.end())
            return;
        m_announcedInputs.erase(it);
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

    // The keys (an OSC address, a channel) of the events being dispatched
    // right now, marked on the thread that dispatches them: feedback for a
    // key being received is not sent back to the controller that sent it.
    // Counted: every mark needs its release (two messages of one address in
    // flight stay marked until both are released).
    void setReceiving(const QString& key, bool receiving)
    {
        ThreadAwareLocker guard(m_mutex);
        if (receiving) {
            ++m_receivingKeys[key];
            return;
        }
        const auto it = m_receivingKeys.find(key);
        if (it != m_receivingKeys.end() && --it.value() <= 0)
            m_receivingKeys.erase(it);
    }
    bool isReceiving(const QString& key) const
    {
        ThreadAwareLocker guard(m_mutex);
        return m_receivingKeys.contains(key);
    }
    QSet<QString> receivingKeys() const
    {
        ThreadAwareLocker guard(m_mutex);
        QSet<QString> keys;
        for (auto it = m_receivingKeys.cbegin(); it != m_receivingKeys.cend(); ++it)
            keys.insert(it.key());
        return keys;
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
        m_announcedInputs.erase(std::remove(m_announcedInputs.begin(), m_announcedInputs.end(), input),
                                m_announcedInputs.end());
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
    std::vector<InputType*> m_announcedInputs;
    std::unordered_map<int, InputType*> m_actionInputs;
    QHash<QString, int> m_receivingKeys;

private:
    // Under the lock: a new input with the action's range and the record,
    // filed under the action. Null (logged) for a value type without input.
    InputType* createFiled(const T& record, int actionId, int valueType, const RangedSettings* actionRange)
    {
        InputType* input = createInput(valueType);
        if (!input) {
            qWarning().noquote() << "No controller input for an action of value type" << valueType;
            return nullptr;
        }
        input->setActionRange(actionRange);
        // Its messages count from now on, while its client is still on the
        // way: they wait for it rather than going nowhere.
        input->asRessource()->holdValuesUntilClient();
        input->setBinding(record, [] {});
        m_actionInputs[actionId] = input;
        return input;
    }
    // Learned again: the protocol data changes, the range and force-toggle stay.
    static void retune(InputType* input, const T& record)
    {
        T next = record;
        next.min = input->binding().min;
        next.max = input->binding().max;
        next.forceToggle = input->binding().forceToggle;
        input->setBinding(next, [] {});
    }
    // Outside the lock: the input goes to the render side, which owns it from
    // then on. Refused, it leaves the action map again.
    void handOver(InputType* input, int actionId, RessourceCallback callback)
    {
        const RessourceAdder adder = ressourceAdder();
        if (!adder) {
            qWarning().noquote() << "No render side takes controller inputs: the binding is dropped";
            forgetFiled(input, actionId);
            delete input;
            if (callback)
                callback(nullptr);
            return;
        }
        adder(input->asRessource(), [this, input, actionId, callback = std::move(callback)](RessourceID id) {
            // Refused, the input is already gone: only its address is used.
            if (id.isNull())
                forgetFiled(input, actionId);
            if (callback)
                callback(id.isNull() ? nullptr : input->asRessource());
        });
    }
    void forgetFiled(InputType* input, int actionId)
    {
        ThreadAwareLocker guard(m_mutex);
        const auto it = m_actionInputs.find(actionId);
        if (it != m_actionInputs.end() && it->second == input)
            m_actionInputs.erase(it);
    }
};

} // namespace OV2
