#pragma once

// The shader backend of one post-processing shader of a list: the shader's
// settings plus its switch. The switch's state and bindable toggle belong
// to the list, which this backend asks; QML's remove button asks the list
// for the (undoable) removal through removalRequested.

#include "app/Sources/ov_shaderISF/shaderbackend.h"

#include <functional>

namespace OV2 {

class PostshaderBackend : public ShaderBackend
{
    Q_OBJECT
    Q_PROPERTY(bool activated READ isActivated WRITE setActivated NOTIFY activatedChanged)
    Q_PROPERTY(OV2::AssignableInterfaceBase* assignableInterface READ assignableInterface NOTIFY
                   assignableInterfaceChanged)

public:
    struct Switch
    {
        std::function<bool()> isActivated;
        std::function<void(bool)> setActivated;
        std::function<AssignableInterfaceBase*()> interface;
    };

    PostshaderBackend(Locator locator, GLShaderEffectId id, CommandPrefix commandPrefix,
                      ActionRegistrar actionRegistrar, Switch onOff, QObject* parent = nullptr);

    bool isActivated() const { return m_switch.isActivated && m_switch.isActivated(); }
    void setActivated(bool activated);
    AssignableInterfaceBase* assignableInterface() const { return m_switch.interface ? m_switch.interface() : nullptr; }
    // The switch's bindings first, then the inputs'.
    std::vector<Binding> bindings() const override;

signals:
    void activatedChanged();
    // Emitted by the view's remove button with the backend's own id.
    void removalRequested(OV2::GLShaderEffectId shaderId);
    void assignableInterfaceChanged();

private:
    Switch m_switch;
};

} // namespace OV2
