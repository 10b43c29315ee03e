/*
 * Forwards the switch of one shader to the callbacks it was built with and puts the switch's
 * bindings ahead of the inputs'.
 */
#include "app/Sources/ov_shaderISF/postshaderbackend.h"

namespace OV2 {

PostshaderBackend::PostshaderBackend(Locator locator, GLShaderEffectId id, CommandPrefix commandPrefix,
                                     ActionRegistrar actionRegistrar, Switch onOff, QObject* parent)
    : ShaderBackend(std::move(locator), id, std::move(commandPrefix), std::move(actionRegistrar), QStringList(), parent)
    , m_switch(std::move(onOff))
{
}

void PostshaderBackend::setActivated(bool activated)
{
    // Nothing is signalled or stored here: the state is the list's, and the list emits
    // activatedChanged when it really changes.
    if (m_switch.setActivated)
        m_switch.setActivated(activated);
}

std::vector<Binding> PostshaderBackend::bindings() const
{
    std::vector<Binding> out;
    if (const AssignableInterfaceBase* i = assignableInterface())
        out = i->bindings();
    for (Binding& b : ShaderBackend::bindings())
        out.push_back(std::move(b));
    return out;
}

} // namespace OV2
