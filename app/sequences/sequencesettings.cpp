/*
 * Keeps one sequence's transition, post-shader list, clipping flags, duration and audio path, and
 * carries changes between the GUI thread and the render side. A new transition passes through
 * setTransition, which stores a record, bumps a generation counter and hands the file to
 * GLManager; the answer comes back to the GUI thread, where adoptTransition builds the backend or
 * clears the transition. The counter lets late answers be recognised and dropped. Operator choices
 * run through changeTransition, which compares the state before and after and pushes an undo step.
 * Loading applies the flags first, then the transition, and starts the post-shaders from the
 * transition's completion.
 */
#include "app/sequences/sequencesettings.h"

#include "app/sequences/sequenceaudioassetfactory.h"

#include "app/Actions/sequenceaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Groups/postshaderblueprint.h"
#include "app/projectloadnotes.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/transitionshaderbackend.h"
#include "app/sequences/sequenceaudioassetfactory.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesgrid.h"
#include "app/sequences/sequencetransitionassetfactory.h"
#include "app/windowservices.h"
#include "src/core/glmanager.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/gltransition.h"
#include "src/core/scene.h"
#include "src/core/shaderfilesearch.h"
#include "src/geometry/maps/guithreadposter.h"
#include "src/geometry/maps/mappinghandle.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

namespace OV2 {

namespace {

// Shared by the settings of all sequences and read at the moment of a change, so newly installed
// commands also serve settings that already exist.
SequenceSettings::SceneCommands g_commands;
std::function<QString()> g_transitionChooser;

// The render side answers on its own thread; the flag is stored and
// announced on the settings' thread.
std::function<void()> backOn(SequenceSettings* settings, std::function<void(SequenceSettings&)> apply)
{
    QPointer<SequenceSettings> guarded(settings);
    return [guarded, apply = std::move(apply)] {
        if (!guarded)
            return;
        // The settings are the context object: an answer given on their own thread runs at once,
        // one from another thread is queued to their event loop and dropped if they are destroyed
        // first.
        QMetaObject::invokeMethod(guarded, [guarded, apply] {
            if (guarded)
                apply(*guarded);
        });
    };
}

} // namespace

QString transitionCommandPrefix(const SequenceBackend* sequence)
{
    if (!sequence)
        return QString();
    const SequencesGrid* grid = sequence->sequencesGrid();
    // The two-argument form of arg fills both places in one pass, so a grid whose name contains
    // "%2" keeps it as text. Grid "Main" and sequence "Intro" give "Sequencer / Main / Intro /
    // Transition".
    return QStringLiteral("Sequencer / %1 / %2 / Transition")
        .arg(grid ? grid->name() : QStringLiteral("UNKNOWN"), sequence->name());
}

void SequenceSettings::setSceneCommands(SceneCommands commands)
{
    g_commands = std::move(commands);
}

const QString SequenceSettings::noTransitionFileName = QStringLiteral("(none).fs");

QString SequenceSettings::defaultTransitionPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data") +
           QStringLiteral("/Shaders/Transitions/Fade.fs");
}

namespace {

// The render side of the sequence's scene, as the post-shader list reaches it.
PostshaderListBackend* makePostshaderList(SequenceSettings* settings, SceneID scene, SequenceBackend* sequence)
{
    // The list is looked up by scene identifier at each call instead of being captured, so a
    // caller that outlives the sequence gets null and not a dangling pointer.
    auto finder = [scene]() -> PostshaderListBackend* {
        PostshaderListBackend* list = nullptr;
        if (SequenceManager::exists())
            SequenceManager::instance()->applyOnSequence(scene, [&list](SequenceBackend& s) {
                list = s.settings()->postshaderListBackend();
            });
        return list;
    };
    auto add = [scene](const QString& path, GLShaderEffectId requested,
                       std::function<void(GLShaderEffectId)> completion) {
        GLManager* manager = mappingGLManager();
        // Without a render side the completion still runs, with a default identifier, so the
        // caller is not left waiting for an answer.
        if (!manager) {
            completion(GLShaderEffectId());
            return;
        }
        manager->addSceneShaderEffect(scene, path, requested, std::move(completion));
    };
    auto remove = [scene](GLShaderEffectId effect) {
        if (GLManager* manager = mappingGLManager())
            manager->removeSceneShaderEffect(scene, effect);
    };
    auto position = [scene](GLShaderEffectId effect) -> unsigned {
        GLManager* manager = mappingGLManager();
        if (!manager)
            return 0;
        // The guard is declared before the lookup and must outlive the use of the scene pointer;
        // the index is read while it is held.
        ThreadAwareLocker guard;
        Scene* s = manager->scene(scene, guard);
        return s ? s->shaderEffectIndex(effect) : 0;
    };
    auto move = [scene](unsigned from, unsigned to) {
        if (GLManager* manager = mappingGLManager())
            manager->moveSceneShaderEffect(scene, from, to);
    };
    const QPointer<SequenceSettings> guarded(settings);
    // Built anew at each call, so a renamed sequence or grid shows up in the next name asked for.
    auto prefix = [guarded] { return guarded ? guarded->postshaderCommandPrefix() : QString(); };
    const QPointer<SequenceBackend> owner(sequence);
    auto renameOnChanges = [owner, scene](AssignableAction* action) {
        if (!action)
            return;
        // The action is the context object of the connections below, so they end with it and the
        // raw pointer captured here is not used after its destruction. The name is read when the
        // signal fires, not now.
        auto rename = [action] { emit action->nameChanged(action->name()); };
        if (owner) {
            QObject::connect(owner, &SequenceBackend::nameChanged, action, rename);
            if (SequencesGrid* grid = owner->sequencesGrid())
                QObject::connect(grid, &SequencesGrid::nameChanged, action, rename);
        }
        // The scene announces its stack from the render thread: queued.
        if (GLManager* manager = mappingGLManager()) {
            ThreadAwareLocker guard;
            if (Scene* s = manager->scene(scene, guard))
                QObject::connect(s, &Scene::shaderEffectsListChanged, action, rename, Qt::QueuedConnection);
        }
    };
    return new PostshaderListBackend(finder, add, remove, position, move, prefix, renameOnChanges, false, {},
                                     nullptr);
}

std::vector<std::shared_ptr<PostShaderBlueprint>> copiesOf(const std::vector<std::shared_ptr<PostShaderBlueprint>>& in)
{
    // A copy of a sequence must not share its records: switching a shader
    // of one would switch the other's record.
    std::vector<std::shared_ptr<PostShaderBlueprint>> out;
    // Null records are skipped, so the result can be shorter than the input: three entries with
    // one null give two.
    out.reserve(in.size());
    for (const std::shared_ptr<PostShaderBlueprint>& r : in)
        if (r)
            out.push_back(std::make_shared<PostShaderBlueprint>(*r));
    return out;
}

// The transition found again through its sequence, its commands named
// after the sequence and its grid.
ShaderBackend::Locator locatorFor(SceneID id)
{
    return [id]() -> ShaderBackend* {
        ShaderBackend* found = nullptr;
        if (SequenceManager::exists())
            SequenceManager::instance()->applyOnSequence(id, [&found](SequenceBackend& s) {
                found = s.settings()->transition();
            });
        return found;
    };
}

ShaderBackend::CommandPrefix prefixFor(SequenceBackend* sequence)
{
    const QPointer<SequenceBackend> guarded(sequence);
    // Once the sequence is destroyed data() is null, and transitionCommandPrefix answers with an
    // empty string.
    return [guarded] { return transitionCommandPrefix(guarded.data()); };
}

ShaderBackend::ActionRegistrar registrarFor(SequenceBackend* sequence)
{
    const QPointer<SequenceBackend> guarded(sequence);
    return [guarded](AssignableAction* action) {
        if (!action || !guarded)
            return;
        auto rename = [action] { emit action->nameChanged(action->name()); };
        QObject::connect(guarded, &SequenceBackend::nameChanged, action, rename);
        if (SequencesGrid* grid = guarded->sequencesGrid())
            QObject::connect(grid, &SequencesGrid::nameChanged, action, rename);
    };
}

} // namespace

SequenceSettings::SequenceSettings(SceneID scene, SequenceBackend* sequence, bool defaultTransition)
    : m_scene(scene)
    , m_sequence(sequence)
    , m_audioPlayer(AudioHelper::createAudioPlayer())
{
    if (defaultTransition)
        askDefaultTransition();
    m_postshaders.reset(makePostshaderList(this, scene, sequence));
}

void SequenceSettings::askDefaultTransition()
{
    // setTransition raises the flag even when the file is missing, so a second call does nothing
    // and the missing file is not looked for again.
    if (!m_transitionChosen)
        setTransition(defaultTransitionPath(), GLShaderEffectId(), [] {});
}

// Defined here because the header only forward-declares the backend types held by unique_ptr;
// their destructors need the complete types.
SequenceSettings::~SequenceSettings() = default;

QString SequenceSettings::postshaderCommandPrefix() const
{
    const SequencesGrid* grid = m_sequence ? m_sequence->sequencesGrid() : nullptr;
    // The trailing space belongs to the prefix, which callers extend. Unlike
    // transitionCommandPrefix, a missing sequence does not give an empty string here but the
    // "UNKNOWN" grid and an empty name.
    return QStringLiteral("Sequencer / %1 / %2 / Shader ")
        .arg(grid ? grid->name() : QStringLiteral("UNKNOWN"), m_sequence ? m_sequence->name() : QString());
}

const PostshaderEntry* SequenceSettings::getPostshader(GLShaderEffectId effect) const
{
    return m_postshaders->entry(effect);
}

const PostshaderEntry* SequenceSettings::getPostshaderByName(const QString& name) const
{
    return m_postshaders->shaderByName(name);
}

std::vector<BindingDescription> SequenceSettings::collectBindings() const
{
    std::vector<BindingDescription> out;
    if (m_transition)
        out = m_transition->collectBindings();
    for (BindingDescription& d : m_postshaders->collectBindings())
        out.push_back(std::move(d));
    return out;
}

void SequenceSettings::setTransition(const QString& path, GLShaderEffectId requested,
                                     std::function<void()> completion)
{
    // Raised before anything can fail: an attempt with a missing file also counts as a choice and
    // keeps askDefaultTransition from stepping in later.
    m_transitionChosen = true;
    // Holds completion by reference and serves the early exits only. After completion is moved
    // into done below, it would find an empty function.
    auto finish = [&completion] {
        if (completion)
            completion();
    };
    // Only the file name is compared, so the marker clears the transition whatever folder stands
    // in front of it.
    if (QFileInfo(path).fileName() == noTransitionFileName) {
        clearTransition();
        finish();
        return;
    }
    QString located = path;
    // The lookup may rewrite located. On failure the generation stays as it was, which is how
    // changeTransition learns that nothing happened.
    if (!locateShaderFile(located)) {
        qWarning().noquote() << QStringLiteral("Transition shader not found: %1").arg(path);
        finish();
        return;
    }
    auto record = std::make_shared<ShaderBlueprint>();
    record->path = located;
    // Stored as signed and cast back to quint32 by the code that reloads it, which restores the
    // same bits: 3000000000 is kept as -1294967296 and comes back as 3000000000.
    record->id = qint32(requested.value());
    m_transitionShader = record;
    const quint64 generation = ++m_transitionGeneration;
    GLManager* manager = mappingGLManager();
    // The record stays in place without a render side, so transitionBlueprint still returns the
    // requested shader and it can be saved.
    if (!manager) {
        finish();
        return;
    }
    const QPointer<SequenceSettings> self(this);
    // Shared, so the nested callbacks copy a pointer and not the function with what it captured.
    auto done = std::make_shared<std::function<void()>>(std::move(completion));
    manager->setSceneTransition(m_scene, located, qint64(m_transitionDuration), requested, [self, generation, done] {
        // On the render thread, the scene has its new transition.
        GuiThreadPoster::deliver([self, generation, done] {
            // With two quick picks of generations 5 and 6, the answer to 5 finds 6 here and adopts
            // nothing. Its completion still runs below, so whoever waits on it is released.
            if (self && self->m_transitionGeneration == generation) {
                GLManager* gl = mappingGLManager();
                // Whether the shader built is known only once GL is initialised; until then the
                // adoption waits for glInitialized.
                if (gl && gl->isGLInitialized()) {
                    self->adoptTransition();
                } else if (gl) {
                    // Held by a shared pointer so the slot can disconnect itself on its first run.
                    // It checks the generation again, since another transition may have been
                    // chosen during the wait.
                    auto once = std::make_shared<QMetaObject::Connection>();
                    *once = QObject::connect(gl, &GLManager::glInitialized, self, [self, generation, once] {
                        QObject::disconnect(*once);
                        if (self && self->m_transitionGeneration == generation)
                            self->adoptTransition();
                    });
                }
            }
            // Runs after the adoption when GL is up, so a completion finds the new backend, or no
            // transition if the shader failed. While GL is still starting it runs without a
            // backend, and values given then wait in m_transitionShader.
            if (*done)
                (*done)();
        });
    });
}

void SequenceSettings::setTransitionChooser(std::function<QString()> chooser)
{
    g_transitionChooser = std::move(chooser);
}

QString SequenceSettings::askTransitionFile()
{
    // A copy: the chooser's dialog may install another one while it runs.
    const std::function<QString()> chooser = g_transitionChooser;
    return chooser ? chooser() : QString();
}

void SequenceSettings::selectTransition()
{
    // The chooser may run a dialog with its own event loop, during which these settings can be
    // destroyed; self is tested before any member is touched.
    const QPointer<SequenceSettings> self(this);
    const QString path = askTransitionFile();
    if (self && !path.isEmpty())
        chooseTransition(path);
}

void SequenceSettings::selectAudioFile()
{
    const QPointer<SequenceSettings> self(this);
    const QString path = AudioHelper::askAudioFilePath();
    if (self && !path.isEmpty())
        SequenceAudioAssetFactory::chooseFile(m_scene, path);
}

void SequenceSettings::chooseTransition(const QString& path)
{
    changeTransition([path](SequenceSettings& s, std::function<void()> done) {
        s.setTransition(path, GLShaderEffectId(), std::move(done));
    }, true);
}

void SequenceSettings::removeTransition()
{
    QString fade = defaultTransitionPath();
    const bool found = locateShaderFile(fade);
    const std::shared_ptr<ShaderBlueprint> current = transitionShader();
    // QFileInfo compares the files and not the strings, so two spellings of the same path count as
    // the fade already being in place.
    if (found && current && QFileInfo(current->path) == QFileInfo(fade))
        return;
    // No fade to return to and nothing to clear: leaving here avoids an undo step that would
    // change nothing.
    if (!found && !current)
        return;
    // found is also passed as expectShader: ending without a shader is a failure when the fade was
    // requested, but the intended result when the transition is cleared.
    changeTransition([found, fade](SequenceSettings& s, std::function<void()> done) {
        if (found) {
            s.setTransition(fade, GLShaderEffectId(), std::move(done));
            return;
        }
        s.clearTransition();
        done();
    }, found);
}

std::shared_ptr<ShaderBlueprint> SequenceSettings::transitionShader() const
{
    // Copied so that a record kept in the undo history does not follow later changes to the live
    // transition.
    const std::shared_ptr<ShaderBlueprint> shader = transitionBlueprint()->shader;
    return shader ? std::make_shared<ShaderBlueprint>(*shader) : nullptr;
}

void SequenceSettings::restoreTransitionShader(const std::shared_ptr<ShaderBlueprint>& shader,
                                               std::function<void()> completion)
{
    if (!shader) {
        clearTransition();
        if (completion)
            completion();
        return;
    }
    const QPointer<SequenceSettings> self(this);
    // The values can go in only after the shader has been requested, hence the second stage in the
    // completion. The caller's completion also runs if the settings are gone by then.
    setTransition(shader->path, GLShaderEffectId(quint32(shader->id)), [self, shader, completion] {
        if (self)
            self->applyTransitionUniforms(std::make_shared<ShaderBlueprint>(*shader), completion);
        else if (completion)
            completion();
    });
}

void SequenceSettings::changeTransition(const std::function<void(SequenceSettings&, std::function<void()>)>& change,
                                        bool expectShader)
{
    const std::shared_ptr<ShaderBlueprint> before = transitionShader();
    // Taken before the change as the reference for the test below. Starting from 4, a missing file
    // leaves 4 and ends there; a file that is found makes 5, and if it does not build,
    // clearTransition makes 6 and leaves no shader, so the earlier record is restored.
    const quint64 generation = m_transitionGeneration;
    const SceneID scene = m_scene;
    const QPointer<SequenceSettings> self(this);
    change(*this, [self, before, generation, scene, expectShader] {
        // A file not found changed nothing.
        if (!self || self->m_transitionGeneration == generation)
            return;
        const std::shared_ptr<ShaderBlueprint> after = self->transitionShader();
        if (expectShader && !after) {
            // It did not build (the operator was told): the transition
            // before comes back.
            self->restoreTransitionShader(before, {});
            return;
        }
        // Each step finds the settings again by the sequence's identifier.
        auto restore = [scene](std::shared_ptr<ShaderBlueprint> shader) {
            return [scene, shader](const UndoRedoAction::Completion& done) {
                SequenceBackend* sequence =
                    SequenceManager::exists() ? SequenceManager::instance()->sequence(scene) : nullptr;
                // The sequence may have been removed since the step was recorded. The step then
                // reports itself done without effect, so the history is not kept waiting.
                if (!sequence) {
                    done();
                    return;
                }
                sequence->settings()->restoreTransitionShader(shader, [done] { done(); });
            };
        };
        if (UndoRedoStack::exists())
            UndoRedoStack::instance()->pushAction(
                std::make_unique<SequenceLambdaAction>(scene, restore(after), restore(before)), true);
    });
}

void SequenceSettings::adoptTransition()
{
    GLManager* manager = mappingGLManager();
    if (!manager)
        return;
    GLShaderEffectId effectId;
    {
        // The lock covers just the copy of the identifier. It is released before the summary is
        // read and before an error dialog can open, which would otherwise hold it while the
        // operator reads.
        ThreadAwareLocker guard;
        Scene* scene = manager->scene(m_scene, guard);
        if (!scene || !scene->transition())
            return;
        effectId = scene->transition()->shaderEffectId();
    }
    bool built = false;
    // The effect's summary: the render loop holds the effects' manager's
    // lock for its frame.
    if (const std::shared_ptr<const ShaderEffectSummary> effect = manager->shaderEffectSummary(effectId)) {
        built = effect->compiled;
        if (!built)
            GLShaderEffect::showShaderErrorDialog(effect->fragmentPath, effect->errorMessage);
    } else {
        qWarning().noquote() << QStringLiteral("The transition of sequence %1 has no shader").arg(m_scene.value());
    }
    // Covers both a shader that failed to compile and one without a summary. The clearing also
    // drops the stored record, so a broken shader is not saved with the sequence.
    if (!built) {
        clearTransition();
        return;
    }
    if (g_commands.followTransitionEnd) {
        ThreadAwareLocker guard;
        if (Scene* scene = manager->scene(m_scene, guard))
            g_commands.followTransitionEnd(*scene);
    }
    // Replaces the former backend and destroys it, so pointers obtained from transition() before
    // this line are no longer valid; transitionChanged tells holders to fetch the new one.
    m_transition = std::make_unique<TransitionShaderBackend>(locatorFor(m_sequence ? m_sequence->id() : SceneID()),
                                                             effectId, prefixFor(m_sequence),
                                                             registrarFor(m_sequence), m_sequence);
    // Values asked for before the shader was built.
    if (m_transitionShader && !m_transitionShader->uniforms.empty())
        m_transition->applyBlueprint(*m_transitionShader, {});
    emit transitionChanged();
}

void SequenceSettings::clearTransition()
{
    m_transitionChosen = true;
    // Makes answers still on their way from the render side stale, so a shader requested earlier
    // cannot reappear after the clearing.
    ++m_transitionGeneration;
    m_transitionShader.reset();
    if (GLManager* manager = mappingGLManager())
        manager->clearSceneTransition(m_scene);
    m_transition.reset();
    emit transitionChanged();
}

void SequenceSettings::applyTransitionUniforms(std::shared_ptr<ShaderBlueprint> shader,
                                               std::function<void()> completion)
{
    // The record is updated even when a backend exists, and without one it is where
    // adoptTransition finds the values later.
    if (shader && m_transitionShader)
        m_transitionShader->uniforms = shader->uniforms;
    if (m_transition && shader) {
        m_transition->applyBlueprint(*shader, completion);
        return;
    }
    if (completion)
        completion();
}

std::shared_ptr<SequenceTransitionBlueprint> SequenceSettings::transitionBlueprint() const
{
    auto b = std::make_shared<SequenceTransitionBlueprint>();
    b->duration = m_transitionDuration;
    b->clipped = m_transitionClipped;
    // The live backend takes precedence because it holds the current input values; the stored
    // record stands in while no backend has been made.
    if (m_transition)
        b->shader = m_transition->blueprint();
    else if (m_transitionShader)
        b->shader = std::make_shared<ShaderBlueprint>(*m_transitionShader);
    return b;
}

void SequenceSettings::loadTransitionBlueprint(std::shared_ptr<SequenceTransitionBlueprint> blueprint,
                                               std::function<void()> completion)
{
    if (!blueprint) {
        if (completion)
            completion();
        return;
    }
    // The blueprint's clipped flag is not read here; loadBlueprint hands it to
    // setTransitionClipping beforehand.
    m_transitionDuration = blueprint->duration;
    if (!blueprint->shader) {
        clearTransition();
        if (completion)
            completion();
        return;
    }
    const std::shared_ptr<ShaderBlueprint> shader = blueprint->shader;
    // Handled before the asset tables are involved, since the marker names no real file and would
    // be listed as missing.
    if (QFileInfo(shader->path).fileName() == noTransitionFileName) {
        setTransition(shader->path, GLShaderEffectId(quint32(shader->id)), std::move(completion));
        return;
    }
    // The file is asked for through the asset tables: found elsewhere it is
    // read from there; missing, it is listed with the load's other missing
    // files and becomes the transition once located.
    m_transitionChosen = true;
    const QPointer<SequenceSettings> self(this);
    createAssetFromFile(shader->path, std::make_shared<SequenceTransitionAssetFactory>(this, blueprint),
                        [self, shader, completion](bool exists) {
                            if (!exists && self) {
                                // Saved again as it was read until its file is located.
                                self->m_transitionShader = std::make_shared<ShaderBlueprint>(*shader);
                                // The project's bindings to it wait under its learnable name.
                                WindowServices* window = WindowServices::existing();
                                ProjectLoadNotes* notes = ProjectLoadNotes::installed();
                                if (window && window->isProjectLoading() && notes)
                                    notes->addName(transitionCommandPrefix(self->m_sequence));
                            }
                            if (completion)
                                completion();
                        });
}

void SequenceSettings::setDisplayed(bool displayed)
{
    if (displayed)
        m_audioPlayer->restart();
    else
        m_audioPlayer->stop();
}

void SequenceSettings::setTransitionDurationMs(uint ms)
{
    if (ms == m_transitionDuration)
        return;
    // Stored before the render side answers, so transitionDuration() gives the new value at once
    // while the signal waits for the answer. The clipping flags work the other way round and
    // change only with the answer.
    m_transitionDuration = ms;
    if (g_commands.setTransitionDuration)
        g_commands.setTransitionDuration(m_scene, qint64(ms), backOn(this, [](SequenceSettings& s) {
            emit s.transitionDurationChanged();
        }));
    else
        emit transitionDurationChanged();
}

void SequenceSettings::setClipping(bool on, bool SequenceSettings::*flag, void (SequenceSettings::*changed)(),
                                   ClipCommand SceneCommands::*command)
{
    if (on == this->*flag)
        return;
    auto apply = [on, flag, changed](SequenceSettings& s) {
        // Tested again because the flag does not change until the answer arrives: two requests for
        // true can both pass the first test, and then the first answer sets and announces it while
        // the second finds nothing to do.
        if (s.*flag == on)
            return;
        s.*flag = on;
        emit(s.*changed)();
    };
    if (const ClipCommand& send = g_commands.*command)
        send(m_scene, on, backOn(this, apply));
    else
        apply(*this);
}

void SequenceSettings::setTransitionClipping(bool on)
{
    setClipping(on, &SequenceSettings::m_transitionClipped, &SequenceSettings::transitionClippedChanged,
                &SceneCommands::setTransitionClipped);
}

void SequenceSettings::setPostshadersClipping(bool on)
{
    setClipping(on, &SequenceSettings::m_postshadersClipped, &SequenceSettings::postshadersClippedChanged,
                &SceneCommands::setShadersClipped);
}

void SequenceSettings::setAudioFilePath(const QString& path)
{
    // Ignoring an empty path is what lets loadBlueprint pass its audio path unchecked and keep the
    // current file when the record has none.
    if (path.isEmpty() || path == m_audioFilePath)
        return;
    m_audioFilePath = path;
    emit audioFilePathChanged();
}

void SequenceSettings::removeAudioFile()
{
    if (m_audioFilePath.isEmpty())
        return;
    m_audioFilePath.clear();
    // The player lets go of the file before the signal, so listeners find the path and the player
    // in agreement.
    m_audioPlayer->removeFile();
    emit audioFilePathChanged();
}

std::shared_ptr<SequenceSettingsBlueprint> SequenceSettings::blueprint() const
{
    auto b = std::make_shared<SequenceSettingsBlueprint>();
    b->transition = transitionBlueprint();
    // Separate records, so editing the returned blueprint does not reach the live list.
    b->postshaders = copiesOf(m_postshaders->blueprints());
    b->audioFilePath = m_audioFilePath;
    b->shadersClipped = m_postshadersClipped;
    return b;
}

void SequenceSettings::loadBlueprint(const SequenceSettingsBlueprint& blueprint, const std::function<void()>& completion)
{
    setAudioFilePath(blueprint.audioFilePath);
    if (blueprint.transition)
        setTransitionClipping(blueprint.transition->clipped);
    setPostshadersClipping(blueprint.shadersClipped);
    const QPointer<SequenceSettings> self(this);
    // Copied now because blueprint is the caller's reference and may be gone when the transition's
    // completion runs.
    const auto postshaders = copiesOf(blueprint.postshaders);
    loadTransitionBlueprint(blueprint.transition, [self, postshaders, completion] {
        if (!self) {
            if (completion)
                completion();
            return;
        }
        // An empty completion is replaced by one that does nothing, so the list receives a
        // callable function in both cases.
        self->m_postshaders->loadFromBlueprints(postshaders, completion ? completion : [] {});
    });
}

} // namespace OV2
