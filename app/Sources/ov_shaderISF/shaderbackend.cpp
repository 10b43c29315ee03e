/*
 * Mirrors one render-side shader effect for the GUI thread and carries stored or edited input
 * states back to it. On construction and after each reload, initUniforms reads the effect's
 * summary, parses the shader file for its texts and rebuilds the uniform backends; the getters
 * read that summary again on each call. Edits become undo steps that keep the locator instead of a
 * backend, because a backend or its uniforms may have been replaced by the time a step runs.
 * ShaderLoader works beside this with two maps keyed by effect id: states that wait for a compile,
 * and the reload connections that will try them again. Callbacks that can come late hold a shared
 * alive flag and check it before they touch their object.
 */
#include "app/Sources/ov_shaderISF/shaderbackend.h"

#include "app/Actions/undoredoaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Help/ov_orvane.h"
#include "app/Sources/ov_shaderISF/shaderpresetslink.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "src/core/glmanager.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/ressource/ressourceclient.h"
#include "src/tools/isfparser.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>

namespace OV2 {

namespace {

// Into the history when there is one; otherwise the edit just happens
// (unless it has happened already).
void pushShaderEdit(std::unique_ptr<UndoRedoAction> action, bool alreadyDone = false)
{
    // The stack takes ownership of the action and is told whether the change is already in effect.
    if (UndoRedoStack::exists()) {
        UndoRedoStack::instance()->pushAction(std::move(action), alreadyDone);
        return;
    }
    // Returning here destroys the action unused: its change is in effect and no history wants it.
    if (alreadyDone)
        return;
    // A redo may finish after this function returns, so the action leaves the unique_ptr and
    // deletes itself when it reports completion. Nothing else frees it, so each action passed in
    // must call its completion, even when it finds nothing to do.
    UndoRedoAction* raw = action.release();
    raw->redo([raw] { raw->deleteLater(); });
}

ShaderBackend::LocatePrompt& locatePrompt()
{
    // One prompt serves all backends. The reference lets setLocatePrompt replace it in place, and
    // it stays empty until then.
    static ShaderBackend::LocatePrompt prompt;
    return prompt;
}

QString folded(QString s)
{
    // "Blur Amount" and "bluramount" both become "bluramount". Only the plain space is removed;
    // tabs, underscores and hyphens still make two names differ.
    s = s.toLower();
    s.remove(QChar(0x20));
    return s;
}

// The ressource types an ISF input's uniform may have.
bool ressourceTypeMatchesIsf(ISFInputType isf, int ressourceType)
{
    // An event also accepts a Bool uniform; the other kinds accept exactly one type. An input type
    // without a case here gives false, so initUniforms makes no uniform for it.
    switch (isf) {
    case ISFInputType::EVENT: return ressourceType == RessourceClient::Event || ressourceType == RessourceClient::Bool;
    case ISFInputType::BOOL: return ressourceType == RessourceClient::Bool;
    case ISFInputType::LONG: return ressourceType == RessourceClient::Int;
    case ISFInputType::FLOAT: return ressourceType == RessourceClient::Float;
    case ISFInputType::POINT2D: return ressourceType == RessourceClient::Vec2;
    case ISFInputType::COLOR: return ressourceType == RessourceClient::Vec4;
    default: return false;
    }
}

} // namespace

QString shaderNameOfPath(const QString& path)
{
    // completeBaseName drops only the last suffix, so dots inside a name survive: "/a/Glow.v2 -
    // groups.fs" gives "Glow.v2 - groups", then "Glow.v2". The ending is compared case-sensitively
    // and removed once.
    QString base = QFileInfo(path).completeBaseName();
    static const QString groups = QStringLiteral(" - groups");
    if (base.endsWith(groups))
        base.chop(groups.size());
    return base;
}

bool shaderEffectCompiled(GLManager* manager, GLShaderEffectId id)
{
    if (!manager || id.isNull())
        return false;
    const std::shared_ptr<const ShaderEffectSummary> s = manager->shaderEffectSummary(id);
    return s && s->compiled;
}

QMetaObject::Connection connectToShaderReload(GLManager* manager, GLShaderEffectId id, QObject* receiver,
                                              std::function<void()> onReloaded)
{
    // The empty connection returned here can still be stored and passed to disconnect, which then
    // does nothing.
    if (!manager || id.isNull())
        return {};
    // Held only to reach the effect object: the connection outlives it.
    ThreadAwareLocker guard;
    GLShaderEffect* effect = manager->shaderEffect(id, guard);
    if (!effect)
        return {};
    // The queued connection runs the handler later, from the event loop of the receiver's thread,
    // so it must read the effect's state afresh. Qt drops the connection when the effect or the
    // receiver is destroyed.
    return QObject::connect(effect, &GLShaderEffect::reloaded, receiver, std::move(onReloaded), Qt::QueuedConnection);
}

void ShaderBackend::setLocatePrompt(LocatePrompt prompt)
{
    // An empty function is allowed: locateOrReloadShader then acts as if the operator had chosen
    // no file.
    locatePrompt() = std::move(prompt);
}

ShaderBackend::ShaderBackend(Locator locator, GLShaderEffectId id, CommandPrefix commandPrefix,
                             ActionRegistrar actionRegistrar, QStringList excludedInputs, QObject* parent,
                             UniformBackend::ValueBinding valueBinding)
    : QObject(parent)
    , m_locator(std::move(locator))
    , m_id(id)
    , m_actionRegistrar(actionRegistrar)
    , m_excludedInputs(excludedInputs)
    , m_valueBinding(valueBinding)
    , m_commandPrefix(std::move(commandPrefix))
{
    // Its owner deletes it: QML, which receives it from calls, never does.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // The uniforms come before the initial blueprint, which is read from them. That blueprint is
    // taken once and not renewed by reloads; for an effect that has not compiled yet it holds no
    // uniforms.
    initUniforms();
    m_reloadConnection = connectToShaderReload(mappingGLManager(), m_id, this, [this] { onReloaded(); });
    m_initialBlueprint = blueprint();
    liveBackends().push_back(this);
}

ShaderBackend::~ShaderBackend()
{
    // Leaves the list first, so that showSwitchedOff no longer finds a backend that is being taken
    // apart.
    liveBackends().erase(std::remove(liveBackends().begin(), liveBackends().end(), this), liveBackends().end());
    *m_alive = false;
    // QObject's own destructor would cut this connection only after the members of this class are
    // gone, so it is cut by hand while they still exist.
    QObject::disconnect(m_reloadConnection);
    // The last first: the list stays in its order while it empties.
    while (!m_uniforms.empty())
        m_uniforms.pop_back();
}

std::vector<ShaderBackend*>& ShaderBackend::liveBackends()
{
    // There is no lock: construction, destruction and showSwitchedOff must all stay on the GUI
    // thread.
    static std::vector<ShaderBackend*> backends;
    return backends;
}

// errorMessage is no property and has no signal of its own, so the compile notification is used to
// make the views read again. Several backends may stand for one effect, so the loop does not stop
// at the first match.
void ShaderBackend::showSwitchedOff(GLShaderEffectId effect)
{
    const std::vector<ShaderBackend*> backends = liveBackends();
    for (ShaderBackend* backend : backends)
        if (backend->m_id == effect
            && std::find(liveBackends().begin(), liveBackends().end(), backend) != liveBackends().end())
            emit backend->successfullyCompiledChanged();
}

std::shared_ptr<const ShaderEffectSummary> ShaderBackend::summary() const
{
    // Looks the summary up on each call. A method that needs several matching fields should keep
    // one returned pointer, as initUniforms does, instead of calling this repeatedly.
    GLManager* manager = mappingGLManager();
    return manager && !m_id.isNull() ? manager->shaderEffectSummary(m_id) : nullptr;
}

void ShaderBackend::onReloaded()
{
    // Rebuilds first, so that slots of the signals below already read the new texts and uniforms.
    // The signals are sent without comparing old and new values.
    initUniforms();
    emit successfullyCompiledChanged();
    emit missingChanged();
    emit pathChanged();
    emit nameChanged();
    emit creditsChanged();
    emit descriptionChanged();
}

void ShaderBackend::initUniforms()
{
    // Deleting the uniforms withdraws their bindings: the new ones of the
    // same names take them back.
    const std::vector<Binding> kept = bindings();
    while (!m_uniforms.empty())
        m_uniforms.pop_back();

    const std::shared_ptr<const ShaderEffectSummary> s = summary();
    // Cleared before the file is looked at: if it has gone, the texts become empty instead of
    // keeping those of the earlier load.
    m_credits.clear();
    m_description.clear();
    m_parseError.clear();
    // Runs for a shader that failed to compile too, so its credits still show and errorMessage can
    // give the parser's reason.
    if (s && !s->fragmentPath.isEmpty() && QFileInfo::exists(s->fragmentPath)) {
        // Credits and description come from the file's header.
        ISFParser parser(s->fragmentPath, GLShaderEffectManager::vertexShaderPathFor(s->fragmentPath));
        parser.parse();
        m_credits = QString::fromStdString(parser.credits());
        m_description = QString::fromStdString(parser.description());
        if (!parser.isValid())
            m_parseError = QString::fromStdString(parser.errorMessage());
    }
    // An effect that failed to compile, or is no ISF shader, keeps an empty uniform list.
    if (s && s->compiled && s->isf) {
        // The prefix function is handed to the uniforms and evaluated when called, so it watches
        // this backend through a QPointer and gives an empty string once the backend is gone.
        const QPointer<ShaderBackend> self(this);
        auto prefix = [self] { return self ? self->commandPrefix() : QString(); };
        for (const ShaderEffectSummary::Input& each : s->inputs) {
            const ISFInput& input = each.input;
            // Excluded names must match exactly, in case and blanks, unlike the loose comparison
            // of uniformByName.
            if (m_excludedInputs.contains(QString::fromStdString(input.name), Qt::CaseSensitive))
                continue;
            // Without a client there is no value to edit, and a negative editor kind means the
            // input type has no editor.
            if (!each.client || UniformBackend::editorKindOf(input.type) < 0)
                continue;
            // The type declared in the ISF header and that of the uniform's client have to agree:
            // a FLOAT input over an Int client is logged and left out, while the other inputs
            // still get their backends.
            if (!ressourceTypeMatchesIsf(input.type, each.client->type())) {
                qWarning().noquote() << "ISF type is not compatible with uniform type:" << QString::fromStdString(input.name);
                continue;
            }
            m_uniforms.push_back(
                std::make_unique<UniformBackend>(m_id, input, each.client, prefix, m_actionRegistrar, m_valueBinding));
            // Captures a copy of the locator and not this, because the undo step made from the
            // edit can outlive this backend. Without a locator no recorder is set.
            if (m_locator)
                m_uniforms.back()->setEditRecorder([locator = m_locator](const QString& name,
                                                                         SharedShaderUniformBlueprint before,
                                                                         SharedShaderUniformBlueprint after) {
                    recordUniformEdit(locator, name, std::move(before), std::move(after));
                });
        }
    }
    if (!kept.empty())
        BindingControllerBase::current().applyBindings(kept, {});
    emit uniformsChanged();
}

QString ShaderBackend::name() const
{
    return shaderNameOfPath(path());
}

// The first reason that applies wins: switched off, compiled (no message), parser error, missing
// file, compiler message, then a general sentence. The switched-off test has to come before the
// compiled one, which would return an empty text.
QString ShaderBackend::errorMessage() const
{
    // A shader switched off for its time compiled: the message says why it
    // draws nothing.
    if (const std::shared_ptr<const ShaderEffectSummary> s = summary(); s && s->switchedOff)
        return s->errorMessage;
    if (isCompiled())
        return QString();
    // This text dates from the last initUniforms, while the other reasons are read from the
    // current summary.
    if (!m_parseError.isEmpty())
        return m_parseError;
    if (isMissing())
        return QStringLiteral("File not found: %1").arg(path());
    // The compiler's messages, at the lines of the operator's files.
    const std::shared_ptr<const ShaderEffectSummary> s = summary();
    if (s && !s->errorMessage.isEmpty())
        return s->errorMessage;
    return QStringLiteral("The shader does not compile");
}

QString ShaderBackend::path() const
{
    const std::shared_ptr<const ShaderEffectSummary> s = summary();
    return s ? s->fragmentPath : QString();
}

bool ShaderBackend::isMissing() const
{
    const std::shared_ptr<const ShaderEffectSummary> s = summary();
    // No summary at all counts as missing, and so does a missing vertex file even when the
    // fragment file is there.
    return !s || s->fragmentMissing || s->vertexMissing;
}

bool ShaderBackend::isCompiled() const
{
    const std::shared_ptr<const ShaderEffectSummary> s = summary();
    return s && s->compiled;
}

// The pointers still belong to m_uniforms. A list kept past the next rebuild points to deleted
// objects, so it has to be read again on uniformsChanged.
QList<QObject*> ShaderBackend::uniformsList() const
{
    QList<QObject*> out;
    for (const std::unique_ptr<UniformBackend>& u : m_uniforms)
        out << u.get();
    return out;
}

// The result lives only until the next reload rebuilds the uniforms; code that acts later should
// keep the name and look it up again, as recordUniformEdit does.
UniformBackend* ShaderBackend::uniformByName(const QString& name) const
{
    const QString wanted = folded(name);
    for (const std::unique_ptr<UniformBackend>& u : m_uniforms)
        if (folded(u->name()) == wanted)
            return u.get();
    return nullptr;
}

std::vector<Binding> ShaderBackend::bindings() const
{
    // initUniforms calls this virtual method from the constructor too, where C++ picks this
    // version even for a derived class; the list is still empty then.
    std::vector<Binding> out;
    for (const std::unique_ptr<UniformBackend>& u : m_uniforms)
        if (const AssignableInterfaceBase* i = u->assignableInterface())
            for (Binding& b : i->bindings())
                out.push_back(std::move(b));
    return out;
}

std::vector<BindingDescription> ShaderBackend::collectBindings() const
{
    std::vector<BindingDescription> out;
    for (const std::unique_ptr<UniformBackend>& u : m_uniforms)
        if (const AssignableInterfaceBase* i = u->assignableInterface())
            for (BindingDescription& d : i->bindingDescriptions())
                out.push_back(std::move(d));
    return out;
}

std::shared_ptr<ShaderBlueprint> ShaderBackend::blueprint() const
{
    // Holds the uniforms in list order. Inputs that initUniforms skipped do not appear in it.
    auto b = std::make_shared<ShaderBlueprint>();
    b->path = path();
    b->id = qint32(m_id.value());
    for (const std::unique_ptr<UniformBackend>& u : m_uniforms)
        b->uniforms.push_back(u->blueprint());
    return b;
}

std::shared_ptr<ShaderBlueprint> ShaderBackend::randomBlueprint() const
{
    // Builds a state without applying it. Each call draws anew, so a caller that wants the same
    // values twice has to keep the result.
    auto b = std::make_shared<ShaderBlueprint>();
    b->path = path();
    b->id = qint32(m_id.value());
    for (const std::unique_ptr<UniformBackend>& u : m_uniforms)
        b->uniforms.push_back(u->randomBlueprint());
    return b;
}

std::shared_ptr<ShaderBlueprint> ShaderBackend::initialBlueprint() const
{
    // Returns a copy, so a caller may change the result without altering the recorded initial
    // state.
    return std::make_shared<ShaderBlueprint>(m_initialBlueprint ? *m_initialBlueprint : ShaderBlueprint());
}

void ShaderBackend::applyBlueprint(const ShaderBlueprint& blueprint, std::function<void()> done)
{
    // Without uniforms nobody would call the shared completion below, so done runs directly.
    // uniformsChanged is not emitted in this case.
    if (m_uniforms.empty()) {
        if (done)
            done();
        return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    // The number of expected calls is fixed here: with three uniforms, the third call to finish
    // runs the body. Each uniform must therefore complete exactly once. If this backend is gone by
    // then only the signal is skipped; done still runs, so nobody waits forever.
    auto finish = metaCallback(int(m_uniforms.size()), [this, alive, done = std::move(done)] {
        if (*alive)
            emit uniformsChanged();
        if (done)
            done();
    });
    // The uniforms may go while they apply: iterate over a copy.
    for (UniformBackend* u : [this] {
             std::vector<UniformBackend*> list;
             for (const auto& each : m_uniforms)
                 list.push_back(each.get());
             return list;
         }())
        u->applyBlueprint(blueprint.uniforms, finish);
}

void ShaderBackend::locateOrReloadShader()
{
    GLManager* manager = mappingGLManager();
    if (!manager)
        return;
    QString file = path();
    // An empty path or a folder also fails this test and leads to the prompt.
    if (!QFileInfo(file).isFile()) {
        const LocatePrompt& prompt = locatePrompt();
        file = prompt ? prompt(file) : QString();
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
    }
    // Keeps the same effect id and only posts the reload. The uniforms and texts change later,
    // when the reloaded signal reaches onReloaded.
    manager->reloadShaderEffect(m_id, file, GLShaderEffectManager::vertexShaderPathFor(file), [] {});
}

void ShaderBackend::recordUniformEdit(const Locator& locator, const QString& name,
                                      SharedShaderUniformBlueprint before, SharedShaderUniformBlueprint after)
{
    // The input of that name on the backend that stands for the shader now:
    // a reload or a removal undone in between made new ones.
    auto applying = [locator, name](SharedShaderUniformBlueprint state) {
        // The outer lambda fixes the state; this inner one runs at each undo or redo and looks up
        // backend and uniform at that moment.
        return [locator, name, state](const UndoRedoAction::Completion& done) {
            ShaderBackend* backend = locator ? locator() : nullptr;
            UniformBackend* uniform = backend ? backend->uniformByName(name) : nullptr;
            if (!uniform) {
                // With the shader or the input gone there is nothing to change, but the step must
                // still report completion.
                done();
                return;
            }
            uniform->applyBlueprint({state}, done);
        };
    };
    // The state after the edit serves the redo, the one before it the undo. The edit has already
    // taken effect, hence the true.
    pushShaderEdit(std::make_unique<UndoRedoLambdaAction>(applying(std::move(after)), applying(std::move(before))),
                   true);
}

void ShaderBackend::randomize()
{
    if (m_randomizing)
        return;
    m_randomizing = true;
    // Both states are fixed before anything changes: the old one for the undo, and one random
    // draw, so that a repeated redo brings back the same values instead of new ones.
    const std::shared_ptr<ShaderBlueprint> before = blueprint();
    const std::shared_ptr<ShaderBlueprint> random = randomBlueprint();
    const Locator locator = m_locator;
    const std::shared_ptr<bool> alive = m_alive;
    auto applyTo = [locator](std::shared_ptr<ShaderBlueprint> state) {
        return [locator, state](const UndoRedoAction::Completion& done) {
            ShaderBackend* backend = locator ? locator() : nullptr;
            if (!backend) {
                done();
                return;
            }
            backend->applyBlueprint(*state, done);
        };
    };
    // Wraps the plain step to clear the busy flag when the values are in. The values go to
    // whichever backend the locator finds, but the flag belongs to this one, so it is touched only
    // while this object lives.
    auto redo = [this, alive, apply = applyTo(random)](const UndoRedoAction::Completion& done) {
        apply([this, alive, done] {
            if (*alive)
                m_randomizing = false;
            done();
        });
    };
    // The flag is cleared here too; otherwise the next press would be dropped.
    if (!m_locator) {
        // Nothing finds this backend again: not undoable.
        applyBlueprint(*random, [this, alive] {
            if (*alive)
                m_randomizing = false;
        });
        return;
    }
    // Pushed as not yet done, unlike a recorded edit: nothing has been applied so far, and it is
    // the redo that sets the random values.
    pushShaderEdit(std::make_unique<UndoRedoLambdaAction>(redo, applyTo(before)));
}

void ShaderBackend::openPresetsMenuAt(QPoint point)
{
    ShaderPresetsLink* link = ShaderPresetsLink::installed();
    if (!link) {
        qWarning() << "No shader presets to open a menu of for" << name();
        return;
    }
    // The target is made once and reused by later openings; it is destroyed with this backend.
    if (!m_presetTarget)
        m_presetTarget = link->makeTarget(this);
    link->openMenu(point, m_presetTarget.get());
}

// ---- loader

ShaderLoader::~ShaderLoader()
{
    *m_alive = false;
    // The receiver of these connections is the application object, so Qt would not drop them with
    // the loader. Calls already queued find the alive flag false and return.
    for (auto& [id, c] : m_waits)
        QObject::disconnect(c);
}

std::shared_ptr<PostShaderBlueprint> ShaderLoader::pending(GLShaderEffectId id) const
{
    // Hands out the stored object itself, not a copy; capture is the one that copies.
    const auto it = m_pending.find(id.value());
    return it == m_pending.end() ? nullptr : it->second;
}

std::shared_ptr<ShaderBlueprint> ShaderLoader::capture(GLShaderEffectId id, const ShaderBackend* backend) const
{
    // The waiting state goes first, because the effect does not have those values yet: saving the
    // backend's own instead would lose them.
    if (const std::shared_ptr<PostShaderBlueprint> waiting = pending(id))
        return std::make_shared<ShaderBlueprint>(*waiting->shader);
    if (backend && backend->isCompiled())
        return backend->blueprint();
    return nullptr;
}

void ShaderLoader::forget(GLShaderEffectId id)
{
    // Clears both maps, so a later reload no longer applies the dropped state.
    m_pending.erase(id.value());
    const auto it = m_waits.find(id.value());
    if (it != m_waits.end()) {
        // Erasing the handle alone would leave the connection in place.
        QObject::disconnect(it->second);
        m_waits.erase(it);
    }
}

void ShaderLoader::load(GLShaderEffectId id, std::shared_ptr<PostShaderBlueprint> state, std::function<void()> done)
{
    auto finish = [&done] {
        if (done)
            done();
    };
    if (id.isNull() || !state) {
        finish();
        return;
    }
    GLManager* manager = mappingGLManager();
    // The entries are removed before applying, so pending no longer reports a state that is on its
    // way into the effect.
    if (shaderEffectCompiled(manager, id)) {
        forget(id);
        applyLoadedState(id, state, std::move(done));
        return;
    }
    // A newer state for the same effect replaces the waiting one. Its old connection is cut below,
    // or the next reload would bring both states.
    m_pending[id.value()] = state;
    const auto old = m_waits.find(id.value());
    if (old != m_waits.end())
        QObject::disconnect(old->second);
    const std::shared_ptr<bool> alive = m_alive;
    // The application object runs it on the GUI thread; one shot.
    m_waits[id.value()] =
        connectToShaderReload(manager, id, QCoreApplication::instance(), [this, alive, id, state] {
            if (!*alive)
                return;
            // The connection is removed before load runs again, since load may store a new one
            // under the same id.
            const auto it = m_waits.find(id.value());
            if (it != m_waits.end()) {
                QObject::disconnect(it->second);
                m_waits.erase(it);
            }
            // A reload need not have compiled. If the first one fails, this call stores the state
            // and waits again; if the second one compiles, the state is applied and forgotten. The
            // completion is empty because the caller's was already run.
            load(id, state, {});
        });
    finish();
}

} // namespace OV2
