#pragma once

// What the binding model does with a protocol's records, the same for every
// protocol of the list and read from its row (ProtocolRow, beside its
// record): its learn-mode switch, its part of a saved binding, its manager,
// and the render side's operations on an input of that protocol.

#include "src/core/glmanager.h"
#include "src/ressource/binding.h"
#include "src/ressource/controllerprotocolinputs.h"
#include "src/ressource/learnmodeswitch.h"

#include <functional>
#include <optional>

namespace OV2 {

template<class T>
struct BindingProtocol
{
    using Manager = typename ProtocolRow<T>::Manager;
    static constexpr LearnProtocol protocol = ProtocolRow<T>::protocol;
    static std::optional<T> Binding::*part() { return ProtocolRow<T>::part; }
    static void setRecord(GLManager& gl, RessourceID id, const T& r) { gl.setControllerBinding(id, r); }
    static void resetRecord(GLManager& gl, RessourceID id) { gl.template resetControllerBinding<T>(id); }
    static void follow(GLManager& gl, RessourceID id, std::function<void(const T&)> f)
    {
        gl.template addControllerCallback<T>(id, std::move(f));
    }
};

} // namespace OV2
