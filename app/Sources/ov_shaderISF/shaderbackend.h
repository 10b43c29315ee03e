#pragma once

// The operator's face of one ISF shader effect on the render side: its file,
// whether it built, and one animable, bindable parameter for each float
// input the operator may edit. Its owner says which inputs the render side
// feeds itself (they get no parameter), how the backend is found again by
// undo actions and presets, how its commands are named and when those names
// are recomputed. Its record is the shader's file, its identifier and the
// inputs' values. GUI thread.

#include "src/core/glshadereffectid.h"
#include "src/ressource/assignableaction.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace OV2 {

class AnimableParameterBackend;
class ShaderUniformClientWrapper;
struct ShaderBlueprint;

class ShaderBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(bool compiled READ isCompiled CONSTANT)
    Q_PROPERTY(int uniformCount READ uniformCount CONSTANT)

public:
    using Locator = std::function<ShaderBackend*()>;
    using CommandPrefix = std::function<QString()>;
    using ActionRegistrar = std::function<void(AssignableAction*)>;

    // Reads the effect under the shader-effect lock of the map side's GL
    // manager: without one, or for an effect that does not exist, the
    // backend has no file, is not compiled and has no parameter.
    ShaderBackend(GLShaderEffectId id, QStringList excludedInputs, Locator locator, CommandPrefix commandPrefix,
                  ActionRegistrar actionRegistrar, QObject* parent);
    ~ShaderBackend() override;

    GLShaderEffectId id() const { return m_id; }
    // The file's base name ("Fade" for ".../Fade.fs").
    QString name() const;
    QString path() const { return m_path; }
    bool isCompiled() const { return m_compiled; }
    QString commandPrefix() const { return m_commandPrefix ? m_commandPrefix() : QString(); }
    // The backend that stands for the same shader now (the owner may have
    // replaced this one); null when it is gone.
    ShaderBackend* locate() const { return m_locator ? m_locator() : nullptr; }

    int uniformCount() const { return int(m_uniforms.size()); }
    Q_INVOKABLE OV2::AnimableParameterBackend* uniform(int index) const;
    AnimableParameterBackend* uniformByName(const QString& name) const;

    // The bindable actions of every parameter, in the inputs' order.
    std::vector<BindingDescription> collectBindings() const;
    // File, identifier and the parameters' fixed values.
    std::shared_ptr<ShaderBlueprint> blueprint() const;
    // Gives each parameter the record's value of its name (others stay);
    // done runs once, on this thread.
    void applyBlueprint(const ShaderBlueprint& blueprint, const std::function<void()>& done);

private:
    struct Uniform;
    GLShaderEffectId m_id;
    QString m_path;
    bool m_compiled = false;
    Locator m_locator;
    CommandPrefix m_commandPrefix;
    std::vector<std::unique_ptr<Uniform>> m_uniforms;
};

} // namespace OV2
