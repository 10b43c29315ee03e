#pragma once

// The GUI-thread face of one ISF shader effect that runs on the render
// thread: its name, credits, description, file, whether the file is there
// and whether it compiled, and one uniform backend per editable input. The
// QML views ShaderSettingsPopup, ShaderUniformsSettings and
// UncompiledShaderSettings bind to it. It never touches GL: what it shows
// comes from the effect's published summary, what it changes goes through
// the uniforms or through the GL manager's posted calls.
//
// Its owner says which inputs the render side feeds itself (they get no
// backend), how the backend is found again by undo actions (the locator;
// without one the operator's edits of the inputs are no undo steps),
// how its commands are named and what it does with each new bindable action.
// Every reload of the effect rebuilds the uniforms, and the bindings of the
// old ones are given to the new ones.
//
// ShaderLoader: applies a stored state to an effect once it has compiled,
// keeping it pending (and trying again after each reload) until then.

#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "src/core/glshadereffectid.h"
#include "src/geometry/maps/postshaderblueprint.h"
#include "src/ressource/assignableaction.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace OV2 {

class GLManager;
struct ShaderEffectSummary;

// The name of the shader of a path: the file's complete base name without a
// trailing " - groups", so that a preset saved from a post-shader's group
// variant matches its shader.
QString shaderNameOfPath(const QString& path);

class ShaderBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OV2::GLShaderEffectId id READ id CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString credits READ credits NOTIFY creditsChanged)
    Q_PROPERTY(QString description READ description NOTIFY descriptionChanged)
    Q_PROPERTY(QList<QObject*> uniforms READ uniformsList NOTIFY uniformsChanged)
    Q_PROPERTY(bool missing READ isMissing NOTIFY missingChanged)
    Q_PROPERTY(bool successfullyCompiled READ isCompiled NOTIFY successfullyCompiledChanged)
    Q_PROPERTY(QString path READ path NOTIFY pathChanged)

public:
    using Locator = std::function<ShaderBackend*()>;
    using CommandPrefix = std::function<QString()>;
    using ActionRegistrar = std::function<void(AssignableAction*)>;
    // Asks the operator for the file that replaces a missing one (empty:
    // none chosen). Installed by the main window.
    using LocatePrompt = std::function<QString(const QString& missingPath)>;
    static void setLocatePrompt(LocatePrompt prompt);
    // The settings of a shader that switched itself off for its time show
    // why (errorMessage): they read it again. GUI thread.
    static void showSwitchedOff(GLShaderEffectId effect);

    // valueBinding: who binds its inputs' values (UniformBackend::ValueBinding).
    ShaderBackend(Locator locator, GLShaderEffectId id, CommandPrefix commandPrefix, ActionRegistrar actionRegistrar,
                  QStringList excludedInputs, QObject* parent = nullptr,
                  UniformBackend::ValueBinding valueBinding = UniformBackend::ValueBinding::Action);
    ~ShaderBackend() override;

    GLShaderEffectId id() const { return m_id; }
    // The file's complete base name without a trailing " - groups".
    QString name() const;
    QString credits() const { return m_credits; }
    QString description() const { return m_description; }
    // Why the shader draws nothing: the parser's or the compiler's message
    // (at the lines of the operator's file), a missing file, or why it was
    // switched off; empty when it draws. The settings views read it through
    // ShaderViews.
    QString errorMessage() const;
    QString path() const;
    bool isMissing() const;
    bool isCompiled() const;
    QString commandPrefix() const { return m_commandPrefix ? m_commandPrefix() : QString(); }
    // The backend that stands for the same shader now; null when gone.
    ShaderBackend* locate() const { return m_locator ? m_locator() : nullptr; }

    const std::vector<std::unique_ptr<UniformBackend>>& uniforms() const { return m_uniforms; }
    QList<QObject*> uniformsList() const;
    int uniformCount() const { return int(m_uniforms.size()); }
    // Compared lower-cased and without blanks; the first match wins.
    UniformBackend* uniformByName(const QString& name) const;

    // The inputs' bindings, uniform after uniform.
    virtual std::vector<Binding> bindings() const;
    std::vector<BindingDescription> collectBindings() const;

    std::shared_ptr<ShaderBlueprint> blueprint() const;
    std::shared_ptr<ShaderBlueprint> randomBlueprint() const;
    std::shared_ptr<ShaderBlueprint> initialBlueprint() const;
    // Each uniform takes the entry of its name; done runs once, after the
    // last one, on this thread (at once without uniforms).
    void applyBlueprint(const ShaderBlueprint& blueprint, std::function<void()> done);

public slots:
    // "Reload" when the file is there, "Locate..." when it is missing.
    void locateOrReloadShader();
    // The shader presets' menu at that global position.
    void openPresetsMenuAt(QPoint p);
    // Random values for every input, as one undoable step; a press while
    // one is being applied is dropped.
    void randomize();

signals:
    void uniformsChanged();
    void successfullyCompiledChanged();
    void missingChanged();
    void pathChanged();
    void nameChanged();
    void creditsChanged();
    void descriptionChanged();

private slots:
    void initUniforms();

private:
    // One finished edit of an input as an undo step, pushed as done: its
    // undo and redo bring the input of that name to the state before or
    // after.
    static void recordUniformEdit(const Locator& locator, const QString& name, SharedShaderUniformBlueprint before,
                                  SharedShaderUniformBlueprint after);
    std::shared_ptr<const ShaderEffectSummary> summary() const;
    // The backends alive, GUI thread only.
    static std::vector<ShaderBackend*>& liveBackends();
    void onReloaded();

    Locator m_locator;
    GLShaderEffectId m_id;
    std::vector<std::unique_ptr<UniformBackend>> m_uniforms;
    ActionRegistrar m_actionRegistrar;
    QStringList m_excludedInputs;
    UniformBackend::ValueBinding m_valueBinding;
    bool m_randomizing = false;
    CommandPrefix m_commandPrefix;
    std::shared_ptr<ShaderBlueprint> m_initialBlueprint;
    QString m_credits;
    QString m_description;
    QString m_parseError;
    QMetaObject::Connection m_reloadConnection;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // What the presets menu applies shader presets to; made on first use.
    std::unique_ptr<QObject> m_presetTarget;
};

// Brings effects made from stored state to that state once they compiled.
class ShaderLoader
{
public:
    virtual ~ShaderLoader();

    // An identifier of 0 (creation failed) just completes. A compiled
    // effect gets the state at once; another keeps it pending, applied
    // after the reload that compiles it, and completes now.
    void load(GLShaderEffectId id, std::shared_ptr<PostShaderBlueprint> state, std::function<void()> done);
    bool hasPending(GLShaderEffectId id) const { return m_pending.count(id.value()) != 0; }
    std::shared_ptr<PostShaderBlueprint> pending(GLShaderEffectId id) const;
    void forget(GLShaderEffectId id);
    // The inputs' state to keep for the effect, as a detached copy: the one
    // still waiting for its compile, else the backend's own once it
    // compiled; null when there is neither (the owner keeps what it was
    // given).
    std::shared_ptr<ShaderBlueprint> capture(GLShaderEffectId id, const ShaderBackend* backend) const;

protected:
    virtual void applyLoadedState(GLShaderEffectId id, std::shared_ptr<PostShaderBlueprint> state,
                                  std::function<void()> done) = 0;

private:
    std::unordered_map<quint32, std::shared_ptr<PostShaderBlueprint>> m_pending;
    std::unordered_map<quint32, QMetaObject::Connection> m_waits;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Whether the effect compiled, from its published summary; false without one.
bool shaderEffectCompiled(GLManager* manager, GLShaderEffectId id);
// Connects once to the effect's reloaded signal (queued to the receiver's
// thread); an empty connection when the effect does not exist.
QMetaObject::Connection connectToShaderReload(GLManager* manager, GLShaderEffectId id, QObject* receiver,
                                              std::function<void()> onReloaded);

} // namespace OV2
