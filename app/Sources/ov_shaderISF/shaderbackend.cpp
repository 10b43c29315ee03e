#include "app/Sources/ov_shaderISF/shaderbackend.h"

#include "app/sequences/sequencesettingsblueprint.h"
#include "src/core/glmanager.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/animableparameterbackendimpl.h"
#include "src/ressource/commands/shaderuniformwrappers.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/shaderuniformclientwrapper.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>

#include <cmath>

namespace OV2 {

namespace {

// Edits of a shader input reach its wrapper at once, without undo.
class UniformStrategy : public AnimableParameterBackendImpl
{
public:
    explicit UniformStrategy(ShaderUniformClientWrapper* parameter) : m_parameter(parameter) {}

    void setValue(float value) override
    {
        m_parameter->setUniformValue(AnyValue(value));
        emit m_parameter->valueChanged();
    }
    void setLeftValue(float value) override { m_parameter->setMinValue(AnyValue(value)); }
    void setRightValue(float value) override { m_parameter->setMaxValue(AnyValue(value)); }
    void setAnimationMode(int mode) override { m_parameter->setAnimationModeAndBind(mode, [] {}); }
    void setTimeMode(bool speedMode) override { m_parameter->setTimeMode(speedMode ? 1 : 0); }
    void setTempoMultiplier(float multiplier) override { m_parameter->setTempoMultiplier(multiplier); }
    void setSpeed(float hz) override { m_parameter->setFrequency(hz); }
    void setPhase(float phase) override { m_parameter->setPhase(phase); }
    void setInvert(bool invert) override { m_parameter->setInvert(invert); }

private:
    ShaderUniformClientWrapper* m_parameter;
};

float floatOr(const AnyValue& value, float fallback)
{
    if (const float* f = std::any_cast<float>(&value))
        return *f;
    return fallback;
}

} // namespace

struct ShaderBackend::Uniform
{
    QString name;
    std::unique_ptr<ShaderUniformClientWrapper> wrapper;
    std::unique_ptr<AnimableParameterBackend> backend;
};

ShaderBackend::ShaderBackend(GLShaderEffectId id, QStringList excludedInputs, Locator locator,
                             CommandPrefix commandPrefix, ActionRegistrar actionRegistrar, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_locator(std::move(locator))
    , m_commandPrefix(std::move(commandPrefix))
{
    GLManager* manager = mappingGLManager();
    if (!manager || id.isNull())
        return;
    const QPointer<ShaderBackend> self(this);
    auto prefix = [self] { return self ? self->commandPrefix() : QString(); };
    // The effect's summary, not the effect under its manager's lock: the
    // render loop holds that lock for its frame.
    const std::shared_ptr<const ShaderEffectSummary> effect = manager->shaderEffectSummary(id);
    if (!effect)
        return;
    m_path = effect->fragmentPath;
    m_compiled = effect->compiled;
    if (!m_compiled || !effect->isf)
        return;
    for (const ShaderEffectSummary::Input& each : effect->inputs) {
        const ISFInput& input = each.input;
        const QString name = QString::fromStdString(input.name);
        if (input.type != ISFInputType::FLOAT || excludedInputs.contains(name))
            continue;
        RessourceClient* client = each.client;
        if (!client)
            continue;
        auto u = std::make_unique<Uniform>();
        u->name = name;
        u->wrapper = makeShaderUniformClientWrapper(manager, id, input, client);
        u->wrapper->setReady(true);
        const float low = input.min.isSet ? input.min.floatValue : 0.f;
        const float high = input.max.isSet ? input.max.floatValue : 1.f;
        u->backend = std::make_unique<AnimableParameterBackend>(std::make_unique<UniformStrategy>(u->wrapper.get()),
                                                                u->wrapper.get(), prefix, actionRegistrar, low, high);
        m_uniforms.push_back(std::move(u));
    }
}

ShaderBackend::~ShaderBackend()
{
    // The backends refer to their wrappers: they go first.
    for (std::unique_ptr<Uniform>& u : m_uniforms)
        u->backend.reset();
}

QString ShaderBackend::name() const
{
    return QFileInfo(m_path).completeBaseName();
}

AnimableParameterBackend* ShaderBackend::uniform(int index) const
{
    if (index < 0 || index >= int(m_uniforms.size()))
        return nullptr;
    return m_uniforms[std::size_t(index)]->backend.get();
}

AnimableParameterBackend* ShaderBackend::uniformByName(const QString& name) const
{
    for (const std::unique_ptr<Uniform>& u : m_uniforms)
        if (u->name == name)
            return u->backend.get();
    return nullptr;
}

std::vector<BindingDescription> ShaderBackend::collectBindings() const
{
    std::vector<BindingDescription> out;
    for (const std::unique_ptr<Uniform>& u : m_uniforms)
        if (const AssignableInterfaceBase* actions = u->backend->assignableInterface())
            for (BindingDescription& d : actions->bindingDescriptions())
                out.push_back(std::move(d));
    return out;
}

std::shared_ptr<ShaderBlueprint> ShaderBackend::blueprint() const
{
    auto b = std::make_shared<ShaderBlueprint>();
    b->path = m_path;
    b->effectId = m_id.value();
    for (const std::unique_ptr<Uniform>& u : m_uniforms)
        b->uniforms.insert(u->name, QString::number(double(floatOr(u->wrapper->value(), 0.f)), 'g', 9));
    return b;
}

void ShaderBackend::applyBlueprint(const ShaderBlueprint& blueprint, const std::function<void()>& done)
{
    for (const std::unique_ptr<Uniform>& u : m_uniforms) {
        const auto found = blueprint.uniforms.constFind(u->name);
        if (found == blueprint.uniforms.constEnd())
            continue;
        bool ok = false;
        const float value = found.value().toFloat(&ok);
        if (!ok || !std::isfinite(value)) {
            qWarning().noquote() << QStringLiteral("Shader %1: the saved value \"%2\" of %3 is not a number")
                                        .arg(name(), found.value(), u->name);
            continue;
        }
        u->wrapper->setUniformValue(AnyValue(value));
        emit u->wrapper->valueChanged();
    }
    if (done)
        done();
}

} // namespace OV2
