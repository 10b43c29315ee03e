#pragma once

// The controller side of one binding: holds the binding record of its
// protocol, the callbacks that follow every change of it, whether it is its
// protocol manager's learning target, and the two ranges that place the
// controller's travel on the bound action. Each protocol input is also a
// ressource that pushes the controller's values to the bound clients.

#include "src/core/base/ids.h"
#include "src/ressource/rangedsettings.h"

#include <QObject>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace OV2 {

class Ressource;

template<class T>
class Input : public QObject
{
public:
    using Binding = T;
    using BindingCallback = std::function<void(const T&)>;

    explicit Input(QObject* parent = nullptr) : QObject(parent) {}
    ~Input() override = default;

    // The start (end) of the binding's range, normalised in the action's.
    virtual void setMinimum(float x)
    {
        m_binding.min = x;
        if (m_bindingRange && m_actionRange)
            m_bindingRange->setMinimum(m_actionRange->denormalize(x));
        onBindingRangeChanged();
    }
    virtual void setMaximum(float x)
    {
        m_binding.max = x;
        if (m_bindingRange && m_actionRange)
            m_bindingRange->setMaximum(m_actionRange->denormalize(x));
        onBindingRangeChanged();
    }
    // Stores the record and its range, runs done, then every binding
    // callback in the order they were added.
    virtual void setBinding(const T& record, std::function<void()> done)
    {
        m_binding = record;
        placeBindingRange();
        onBindingRangeChanged();
        if (done)
            done();
        runBindingCallbacks();
    }
    // Becomes the learning target of its protocol manager.
    virtual void startLearning() = 0;
    // Inputs that remember a last value follow the application's value.
    virtual void setStateFromValue(const QVariant&) {}

    // The protocol's default record ("not bound"); the value range is kept.
    void resetBinding()
    {
        m_binding = T();
        runBindingCallbacks();
    }

    const T& binding() const { return m_binding; }
    void addBindingCallback(BindingCallback callback) { m_callbacks.push_back(std::move(callback)); }
    const std::vector<BindingCallback>& bindingCallbacks() const { return m_callbacks; }

    bool isLearning() const { return m_learning.load(); }
    void setLearning(bool learning) { m_learning.store(learning); }

    // A copy of the bound action's range becomes the action range, another
    // the binding range (its bounds follow the record's min and max); null
    // drops both.
    void setActionRange(const RangedSettings* actionRange)
    {
        m_actionRange = actionRange ? actionRange->clone() : nullptr;
        m_bindingRange = actionRange ? actionRange->clone() : nullptr;
        placeBindingRange();
        onBindingRangeChanged();
    }
    // The binding's range in the action's units; null without an action range.
    const RangedSettings* bindingRange() const { return m_bindingRange.get(); }
    const RangedSettings* actionRange() const { return m_actionRange.get(); }

    // The controller's value x in 0..1 placed on min..max of the binding
    // through both ranges, rounded as the action rounds; x itself without an
    // action range.
    float placeOnBindingRange(float x) const
    {
        if (m_bindingRange && m_actionRange)
            return m_actionRange->normalize(m_bindingRange->denormalize(x));
        return x;
    }

    // The ressource side of this input.
    virtual Ressource* asRessource() = 0;
    virtual RessourceID ressourceId() const = 0;

protected:
    // The record's min or max changed, or the action range.
    virtual void onBindingRangeChanged() {}
    // Changes the record without the callbacks (protocol-internal edits).
    T& mutableBinding() { return m_binding; }

    void runBindingCallbacks()
    {
        // A callback may add callbacks: walk a copy.
        const std::vector<BindingCallback> callbacks = m_callbacks;
        for (const BindingCallback& callback : callbacks)
            if (callback)
                callback(m_binding);
    }

private:
    void placeBindingRange()
    {
        if (!m_bindingRange || !m_actionRange)
            return;
        m_bindingRange->setMinimum(m_actionRange->denormalize(m_binding.min));
        m_bindingRange->setMaximum(m_actionRange->denormalize(m_binding.max));
    }

    T m_binding;
    std::vector<BindingCallback> m_callbacks;
    std::atomic<bool> m_learning{false};
    std::unique_ptr<RangedSettings> m_bindingRange;
    std::unique_ptr<RangedSettings> m_actionRange;
};

} // namespace OV2
