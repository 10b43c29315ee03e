#pragma once

// The controller side of one binding: holds the binding record of its
// protocol, the callbacks that follow every change of it, and whether it is
// its protocol manager's learning target. Each protocol input is also a
// ressource that pushes the controller's values to the bound clients.

#include "src/core/base/ids.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <vector>

namespace OV2 {

template<class T>
class Input : public QObject
{
public:
    using Binding = T;
    using BindingCallback = std::function<void(const T&)>;

    explicit Input(QObject* parent = nullptr) : QObject(parent) {}
    ~Input() override = default;

    virtual void setMinimum(float x)
    {
        m_binding.min = x;
        onBindingRangeChanged();
    }
    virtual void setMaximum(float x)
    {
        m_binding.max = x;
        onBindingRangeChanged();
    }
    // Stores the record, takes its range, runs done, then every binding
    // callback in the order they were added.
    virtual void setBinding(const T& record, std::function<void()> done)
    {
        m_binding = record;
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

    bool isLearning() const { return m_learning; }
    void setLearning(bool learning) { m_learning = learning; }

    // The identifier of the ressource side of this input.
    virtual RessourceID ressourceId() const = 0;

protected:
    // Float inputs take the binding's range as their value range.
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
    T m_binding;
    std::vector<BindingCallback> m_callbacks;
    bool m_learning = false;
};

} // namespace OV2
