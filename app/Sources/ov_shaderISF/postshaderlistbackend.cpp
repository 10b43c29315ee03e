/*
 * Keeps an ordered list of post-processing shaders in step with the render side, which makes,
 * moves, switches and removes them through callbacks. An addition runs from addRecord through an
 * asset factory to makeShader, and becomes an entry in adopt once the render side has answered and
 * the answer is back on the GUI thread. Answers may come late, so a generation number tells
 * whether the list was emptied or reloaded meanwhile. Undoable edits hold a finder and shader
 * identifiers instead of a list pointer and indices, because lists are rebuilt and places change.
 */
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"

#include <QQmlEngine>

#include "app/Actions/undoredoaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Help/ov_orvane.h"
#include "app/sequences/callbackassignableaction.h"
#include "src/core/glmanager.h"
#include "src/core/glshadereffectmanager.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/guithreadposter.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>

#include <algorithm>
#include <deque>

namespace OV2 {

namespace {

// Into the history when there is one; otherwise the edit just happens.
void pushUndoable(std::unique_ptr<UndoRedoAction> action)
{
    if (UndoRedoStack::exists()) {
        UndoRedoStack::instance()->pushAction(std::move(action));
        return;
    }
    // The action now owns itself and goes when its redo reports completion, which may be after
    // this function has returned.
    UndoRedoAction* raw = action.release();
    raw->redo([raw] { raw->deleteLater(); });
}

// The lists alive, GUI thread only.
std::vector<PostshaderListBackend*>& liveLists()
{
    // The pointers are not owned: the constructor adds the list and the destructor takes it out.
    static std::vector<PostshaderListBackend*> lists;
    return lists;
}

} // namespace

// Switches the shader off in the lists that hold it through setShaderActivated, so that record,
// button and render side agree. Where it is off already, nothing happens.
void PostshaderListBackend::showSwitchedOff(GLShaderEffectId effect)
{
    // A copy: switching may run code that makes or deletes a list.
    const std::vector<PostshaderListBackend*> lists = liveLists();
    for (PostshaderListBackend* list : lists) {
        // An earlier round may have destroyed this list. Its pointer is only compared, not
        // followed, until it is found among the living ones.
        if (std::find(liveLists().begin(), liveLists().end(), list) == liveLists().end())
            continue;
        const int index = list->indexOf(effect);
        if (index >= 0)
            list->setShaderActivated(index, false);
    }
}

PostshaderListBackend::PostshaderListBackend(Finder finder, Add add, Remove remove, Position position, Move move,
                                             LearnableName learnableName, Connect connect, bool forRenderGroups,
                                             std::vector<std::string>, QObject* parent)
    : QObject(parent)
    , m_finder(std::move(finder))
    , m_add(std::move(add))
    , m_remove(std::move(remove))
    , m_position(std::move(position))
    , m_move(std::move(move))
    , m_learnableName(std::move(learnableName))
    , m_connect(std::move(connect))
    , m_activate([](GLShaderEffectId effect, bool activated, std::function<void()> done) {
        // Without a manager the completion is not run; setShaderActivated has already sent its
        // first signal by then and does not wait for it.
        if (GLManager* manager = mappingGLManager())
            manager->setShaderEffectActivated(effect, activated, std::move(done));
    })
    , m_forRenderGroups(forRenderGroups)
{
    liveLists().push_back(this);
}

PostshaderListBackend::~PostshaderListBackend()
{
    liveLists().erase(std::remove(liveLists().begin(), liveLists().end(), this), liveLists().end());
    // The entries go while the list already looks empty: what their
    // backends and assets call back on their way out finds nothing.
    std::vector<Entry> leaving;
    leaving.swap(m_entries);
    // One entry at a time, from the last to the first.
    while (!leaving.empty())
        leaving.pop_back();
}

namespace {
PostshaderListBackend::Prompts& promptStore()
{
    // One set of prompts serves all lists, whichever of them asks.
    static PostshaderListBackend::Prompts prompts;
    return prompts;
}
} // namespace

void PostshaderListBackend::setPrompts(Prompts prompts)
{
    promptStore() = std::move(prompts);
}

const PostshaderListBackend::Prompts& PostshaderListBackend::prompts()
{
    return promptStore();
}

// For "/fx/blur.fs" this looks for "/fx/blur - groups.fs" in the same folder and returns it when
// that file exists; otherwise the path comes back unchanged. Only the last suffix is split off, so
// "a.b.fs" becomes "a.b - groups.fs".
QString PostshaderListBackend::groupsVariantOf(const QString& path)
{
    const QFileInfo info(path);
    const QString variant =
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(" - groups.") + info.suffix();
    return QFileInfo(variant).isFile() ? variant : path;
}

void PostshaderListBackend::addNewShaders()
{
    const Prompts& p = prompts();
    if (!p.chooseShaderFiles)
        return;
    QStringList paths;
    for (const QString& path : p.chooseShaderFiles())
        if (!path.isEmpty())
            paths << (m_forRenderGroups ? groupsVariantOf(path) : path);
    // The files chosen together make one undo step, and an empty choice makes none.
    addShadersUndoably(paths);
}

// Adds the files one after another as a single action. With two files that both load, the first
// redo finds no records, makes each shader from its path and stores its capture. A later redo
// finds two records and makes the shaders from those, which carry the identifiers that undo and
// other actions refer to.
void PostshaderListBackend::addShadersUndoably(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // The first redo records what it made; later redos make the same
    // shaders again, under the same identifiers and with their values.
    auto made = std::make_shared<Records>();
    // Copied out of the member because the action can outlive this list object.
    const Finder finder = m_finder;
    auto redo = [finder, paths, made](const UndoRedoAction::Completion& done) {
        PostshaderListBackend* list = finder ? finder() : nullptr;
        if (!list) {
            done();
            return;
        }
        std::deque<SequentialStep> steps;
        for (int i = 0; i < paths.size(); ++i) {
            // The list is looked up again in each step: the addition before may have ended much
            // later, with another list in place or none.
            steps.push_back([finder, paths, made, i](std::function<void()> next) {
                PostshaderListBackend* list = finder ? finder() : nullptr;
                if (!list) {
                    next();
                    return;
                }
                std::shared_ptr<PostShaderBlueprint> record;
                if (i < int(made->size())) {
                    record = std::make_shared<PostShaderBlueprint>(*(*made)[std::size_t(i)]);
                    // Copying the record alone would share its shader, so the shader is copied as
                    // well and the stored one stays as it was captured.
                    record->shader = std::make_shared<ShaderBlueprint>(*record->shader);
                } else {
                    record = std::make_shared<PostShaderBlueprint>();
                    record->shader->path = paths[i];
                }
                list->addShader(record, [finder, made, i, next](bool added) {
                    // New entries go to the end, so the last one is the shader just added. It is
                    // captured once; on a later redo its record already exists and is kept.
                    PostshaderListBackend* list = finder ? finder() : nullptr;
                    if (added && list && !list->m_entries.empty() && int(made->size()) <= i)
                        made->push_back(list->capture(list->m_entries.back()));
                    else if (!added)
                        qWarning().noquote() << "Could not add the shader";
                    // Reached after a failure too, so that one bad file does not stop those after
                    // it.
                    next();
                });
            });
        }
        runSequentially(std::move(steps), done);
    };
    auto undo = [finder, made](const UndoRedoAction::Completion& done) {
        if (PostshaderListBackend* list = finder ? finder() : nullptr)
            for (const std::shared_ptr<PostShaderBlueprint>& r : *made) {
                // Found by the recorded identifier, since other edits may have moved the shader;
                // one that is gone already is skipped.
                const int index = list->indexOf(GLShaderEffectId(quint32(r->shader->id)));
                if (index >= 0)
                    list->removeShader(index);
            }
        done();
    };
    pushUndoable(std::make_unique<UndoRedoLambdaAction>(redo, undo));
}

// The effect must be in the list, as its index is used unchecked. The shader's state is captured
// here, when the action is made, but its bindings are taken at each redo, just before the removal.
std::unique_ptr<UndoRedoAction> PostshaderListBackend::removalAction(GLShaderEffectId effect, bool restorePlace)
{
    const int index = indexOf(effect);
    const std::shared_ptr<PostShaderBlueprint> state = capture(m_entries[std::size_t(index)]);
    auto bindings = std::make_shared<std::vector<Binding>>();
    const Finder finder = m_finder;
    auto redo = [finder, effect, bindings](const UndoRedoAction::Completion& done) {
        PostshaderListBackend* list = finder ? finder() : nullptr;
        const int at = list ? list->indexOf(effect) : -1;
        if (at < 0) {
            done();
            return;
        }
        // Deleting the shader's actions drops their bindings: kept for undo.
        const Entry& e = list->m_entries[std::size_t(at)];
        *bindings = e.backend ? e.backend->bindings() : (e.interface ? e.interface->bindings() : std::vector<Binding>());
        list->removeShader(at);
        done();
    };
    auto undo = [finder, state, bindings, index, restorePlace](const UndoRedoAction::Completion& done) {
        PostshaderListBackend* list = finder ? finder() : nullptr;
        if (!list) {
            done();
            return;
        }
        // Sharing the shader record is enough here: PostshaderAssetFactory::make copies it before
        // writing a path into it.
        auto record = std::make_shared<PostShaderBlueprint>(*state);
        // The shader returns at the end and is then moved. With B removed from A B C, the list is
        // A C after the removal and A C B after the addition, and moving 2 to 1 gives A B C.
        list->addShader(record, [finder, bindings, index, restorePlace, done](bool added) {
            PostshaderListBackend* list = finder ? finder() : nullptr;
            if (!added || !list) {
                done();
                return;
            }
            if (restorePlace)
                list->moveShader(list->count() - 1, index);
            // The bindings need the shader's actions, which exist again only after the addition,
            // and the action is complete only when they have been applied.
            BindingControllerBase::current().applyBindings(*bindings, [done](std::vector<Binding>) { done(); });
        });
    };
    return std::make_unique<UndoRedoLambdaAction>(redo, undo);
}

// An index outside the list is ignored, which also meets the need of removalAction for a shader
// that is present.
void PostshaderListBackend::requestRemoval(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    pushUndoable(removalAction(m_entries[std::size_t(index)].effect, true));
}

void PostshaderListBackend::deleteAllShaders()
{
    if (m_entries.empty())
        return;
    // Last first; undone in the reverse order, each comes back at the end
    // and the list is whole again; one undo step for all.
    std::vector<std::unique_ptr<UndoRedoAction>> actions;
    // A B C is removed as C, B, A, so undo adds A, then B, then C at the end. No place has to be
    // restored, hence the false.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        actions.push_back(removalAction(m_entries[std::size_t(i)].effect, false));
        if (actions.size() > 1)
            actions.back()->setStandsAlone(false);
    }
    // Pushed only when all are built: a push may carry out its removal at once, which would shift
    // the indices the loop above uses.
    for (std::unique_ptr<UndoRedoAction>& a : actions)
        pushUndoable(std::move(a));
}

void PostshaderListBackend::promptDeleteAllShaders(const QString& confirmationMessage)
{
    if (m_entries.empty())
        return;
    const Prompts& p = prompts();
    // Without a confirmation prompt nothing is deleted.
    if (p.confirm && p.confirm(confirmationMessage))
        deleteAllShaders();
}

QList<QObject*> PostshaderListBackend::shadersList() const
{
    QList<QObject*> out;
    for (const Entry& e : m_entries)
        if (e.backend)
            out << e.backend.get();
    return out;
}

PostshaderBackend* PostshaderListBackend::shaderBackend(int index) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return nullptr;
    return m_entries[std::size_t(index)].backend.get();
}

// Empties the list at once, without an undo step; deleteAllShaders is the undoable way.
void PostshaderListBackend::removeAllShaders()
{
    if (m_entries.empty())
        return;
    // Additions still on their way belong to the list that is gone.
    ++m_generation;
    // The list is already empty while the callbacks run, and the old entries live until the
    // function returns, so a backend still in use by a listener of the signal exists during it.
    std::vector<Entry> removed = std::move(m_entries);
    m_entries.clear();
    for (const Entry& e : removed) {
        forget(e.effect);
        if (m_remove)
            m_remove(e.effect);
    }
    emit shadersListChanged();
}

// The target depends on the direction, because moveShader takes the shader out before putting it
// in. In A B C D, A after C is 0 to 2 and gives B C A D; D after A is 3 to 1 and gives A D B C.
void PostshaderListBackend::moveShaderAfter(GLShaderEffectId id, GLShaderEffectId dstId)
{
    const int from = indexOf(id);
    const int onto = indexOf(dstId);
    if (from < 0 || onto < 0 || from == onto)
        return;
    moveShaderUndoably(from, from < onto ? onto : onto + 1);
}

// The mirror case: in A B C D, A before C is 0 to 1 and gives B A C D, while D before B is 3 to 1
// and gives A D B C.
void PostshaderListBackend::moveShaderBefore(GLShaderEffectId id, GLShaderEffectId dstId)
{
    const int from = indexOf(id);
    const int onto = indexOf(dstId);
    if (from < 0 || onto < 0 || from == onto)
        return;
    moveShaderUndoably(from, from < onto ? onto - 1 : onto);
}

void PostshaderListBackend::moveShaderOnBottom(GLShaderEffectId id)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    moveShaderUndoably(index, int(m_entries.size()) - 1);
}

// Brings both places into the list and tells whether a move is left: with three shaders, 0 to 7
// becomes 0 to 2, and 2 to 7 becomes 2 to 2, which is none.
bool PostshaderListBackend::clampMove(int& from, int& to) const
{
    const int size = int(m_entries.size());
    // Must come before the clamping, since std::clamp with an upper bound of -1 below 0 is
    // undefined.
    if (size == 0)
        return false;
    from = std::clamp(from, 0, size - 1);
    to = std::clamp(to, 0, size - 1);
    return from != to;
}

void PostshaderListBackend::moveShaderUndoably(int from, int to)
{
    // Clamped before the action is built, so that undo is the exact reverse: 0 to 9 in a list of
    // three is stored as 0 to 2, and its undo as 2 to 0.
    if (!clampMove(from, to))
        return;
    const Finder finder = m_finder;
    auto moving = [finder](int a, int b) {
        return [finder, a, b](const UndoRedoAction::Completion& done) {
            if (PostshaderListBackend* list = finder ? finder() : nullptr)
                list->moveShader(a, b);
            done();
        };
    };
    pushUndoable(std::make_unique<UndoRedoLambdaAction>(moving(from, to), moving(to, from)));
}

QString PostshaderListBackend::shaderPath(int index) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return QString();
    return m_entries[std::size_t(index)].record->shader->path;
}

// Gives -1 for a shader that is not here; callers test for it or pass it on to methods that ignore
// such an index.
int PostshaderListBackend::indexOf(GLShaderEffectId effect) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].effect == effect)
            return int(i);
    return -1;
}

bool PostshaderListBackend::isShaderActivated(int index) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return false;
    return m_entries[std::size_t(index)].record->enabled;
}

// The record changes first, so whoever reads the state on the signal gets the new value. The
// render side is told afterwards and the signal is sent again when it has answered.
void PostshaderListBackend::setShaderActivated(int index, bool activated)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    Entry& entry = m_entries[std::size_t(index)];
    // An unchanged state sends no signal and no request, so a control that writes back the value
    // it was just given ends here.
    if (entry.record->enabled == activated)
        return;
    entry.record->enabled = activated;
    if (entry.backend)
        emit entry.backend->activatedChanged();
    if (!m_activate)
        return;
    const QPointer<PostshaderListBackend> self(this);
    // The identifier goes into the callback instead of the index or the entry: by the time of the
    // answer the shader may have moved or gone, and the list with it.
    const GLShaderEffectId effect = entry.effect;
    m_activate(effect, activated, [self, effect] {
        GuiThreadPoster::deliver([self, effect] {
            const int at = self ? self->indexOf(effect) : -1;
            if (at >= 0 && self->m_entries[std::size_t(at)].backend)
                emit self->m_entries[std::size_t(at)].backend->activatedChanged();
        });
    });
}

void PostshaderListBackend::switchShaderUndoably(int index, bool activated)
{
    // Setting a switch to the state it already has leaves no empty step in the history.
    if (index < 0 || index >= int(m_entries.size()) || isShaderActivated(index) == activated)
        return;
    const GLShaderEffectId effect = m_entries[std::size_t(index)].effect;
    pushSwitches({{effect, !activated}}, {{effect, activated}});
}

void PostshaderListBackend::switchAllShadersUndoably(bool activate)
{
    // Only the shaders that really change are recorded. With on, off, on and everything to be
    // switched on, just the second goes into the step, and undo switches off that one alone.
    std::vector<std::pair<GLShaderEffectId, bool>> before, after;
    for (int i = 0; i < int(m_entries.size()); ++i)
        if (isShaderActivated(i) != activate) {
            before.emplace_back(m_entries[std::size_t(i)].effect, !activate);
            after.emplace_back(m_entries[std::size_t(i)].effect, activate);
        }
    if (!after.empty())
        pushSwitches(std::move(before), std::move(after));
}

void PostshaderListBackend::pushSwitches(std::vector<std::pair<GLShaderEffectId, bool>> before,
                                         std::vector<std::pair<GLShaderEffectId, bool>> after)
{
    // The shaders are found again by their identifiers: the list may have
    // been rebuilt, or a shader removed and brought back, in between.
    const Finder finder = m_finder;
    auto switching = [finder](std::vector<std::pair<GLShaderEffectId, bool>> states) {
        return [finder, states] {
            PostshaderListBackend* list = finder ? finder() : nullptr;
            if (!list)
                return;
            // A shader no longer in the list gives index -1, which setShaderActivated ignores.
            for (const auto& [effect, on] : states)
                list->setShaderActivated(list->indexOf(effect), on);
        };
    };
    pushUndoable(UndoRedoLambdaAction::immediate(switching(std::move(after)), switching(std::move(before))));
}

bool PostshaderListBackend::hasOneShaderActivated() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.record->enabled; });
}

// Switches directly, without an undo step; switchAllShadersUndoably is the one that makes a step.
void PostshaderListBackend::activateAllShaders(bool activate)
{
    for (int i = 0; i < int(m_entries.size()); ++i)
        setShaderActivated(i, activate);
}

// The number is the shader's render position plus one, not its index in the list: position 4 gives
// a name ending in 5. Names therefore change when shaders move.
QString PostshaderListBackend::shaderName(int index) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return QString();
    return learnablePrefix() + QString::number(position(m_entries[std::size_t(index)].effect) + 1);
}

const PostshaderEntry* PostshaderListBackend::entry(GLShaderEffectId effect) const
{
    const int index = indexOf(effect);
    return index < 0 ? nullptr : &m_entries[std::size_t(index)];
}

// Upper and lower case and spaces do not count, so "Layer 2" and "layer2" are the same name. The
// first match in list order wins.
const PostshaderEntry* PostshaderListBackend::shaderByName(const QString& name) const
{
    auto folded = [](QString s) {
        s = s.toLower();
        s.remove(QChar(0x20));
        return s;
    };
    const QString wanted = folded(name);
    for (int i = 0; i < int(m_entries.size()); ++i)
        if (folded(shaderName(i)) == wanted)
            return &m_entries[std::size_t(i)];
    return nullptr;
}

AssignableInterfaceBase* PostshaderListBackend::shaderAssignableInterface(int index) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return nullptr;
    return m_entries[std::size_t(index)].interface.get();
}

// Builds the toggle that controllers can be bound to. Its callbacks outlive neither check: if the
// list or the shader is gone, the name is empty and the toggle does nothing.
std::unique_ptr<PostshaderListBackend::ShaderInterface> PostshaderListBackend::makeShaderInterface(GLShaderEffectId effect)
{
    const QPointer<PostshaderListBackend> self(this);
    // Both look the shader up by its effect: its place in the list changes.
    auto name = [self, effect] {
        const int index = self ? self->indexOf(effect) : -1;
        return index < 0 ? QString() : self->shaderName(index) + QStringLiteral(" / Toggle");
    };
    // The incoming value is ignored, so each trigger flips the state.
    auto toggle = [self, effect](float) {
        const int index = self ? self->indexOf(effect) : -1;
        if (index >= 0)
            self->setShaderActivated(index, !self->isShaderActivated(index));
    };
    AssignableInterfaceBase::Actions actions;
    actions[int(SharedConstants::PostShaderAction::Activate)] = std::make_unique<CallbackAssignableAction>(name, toggle);
    // The plain pointer is taken before the map is moved into the interface. The action itself
    // stays at its address, so the pointer is still good for the connection below.
    AssignableAction* action = actions.begin()->second.get();
    auto interface = std::make_unique<ShaderInterface>();
    interface->setActions(std::move(actions));
    if (m_connect)
        m_connect(action);
    return interface;
}

void PostshaderListBackend::createAssignableInterface()
{
    const QPointer<PostshaderListBackend> self(this);
    auto name = [self] {
        QString prefix = self ? self->learnablePrefix() : QString();
        // Turns the prefix of a single shader into that of the whole list: "Shader " gives
        // "AllShaders / Toggle". A prefix without that word in this exact case stays as it is.
        prefix.replace(QStringLiteral("Shader"), QStringLiteral("AllShaders"), Qt::CaseSensitive);
        return prefix + QStringLiteral("/ Toggle");
    };
    // One active shader is enough for the trigger to switch all off: on, off, off becomes off,
    // off, off, and only the next trigger switches all on.
    auto toggleAll = [self](float) {
        if (self)
            self->activateAllShaders(!self->hasOneShaderActivated());
    };
    AssignableInterfaceBase::Actions actions;
    actions[int(SharedConstants::PostShaderListAction::ActivateAll)] =
        std::make_unique<CallbackAssignableAction>(name, toggleAll);
    AssignableAction* action = actions.begin()->second.get();
    auto interface = std::make_unique<ListInterface>();
    interface->setActions(std::move(actions));
    if (m_connect)
        m_connect(action);
    // The old interface drops its bindings as it goes.
    m_interface = std::move(interface);
    emit assignableInterfaceChanged();
}

// Collects from the switch interfaces, first those of the shaders in list order and then the
// list's own toggle.
std::vector<BindingDescription> PostshaderListBackend::collectBindings() const
{
    std::vector<BindingDescription> out;
    for (const Entry& e : m_entries)
        if (e.interface)
            for (BindingDescription& d : e.interface->bindingDescriptions())
                out.push_back(std::move(d));
    if (m_interface)
        for (BindingDescription& d : m_interface->bindingDescriptions())
            out.push_back(std::move(d));
    return out;
}

// Makes a record of the shader's present state that shares nothing with the entry, so undo steps
// and saved projects keep it unchanged by later edits.
std::shared_ptr<PostShaderBlueprint> PostshaderListBackend::capture(const Entry& e) const
{
    auto copy = std::make_shared<PostShaderBlueprint>();
    copy->enabled = e.record->enabled;
    // A shader that has not compiled keeps the state it was loaded with.
    if (std::shared_ptr<ShaderBlueprint> shader = ShaderLoader::capture(e.effect, e.backend.get()))
        copy->shader = std::move(shader);
    else
        copy->shader = std::make_shared<ShaderBlueprint>(*e.record->shader);
    // File and identifier come from the entry in both cases, so a path changed by setShaderPath is
    // the one recorded.
    copy->shader->path = e.record->shader->path;
    copy->shader->id = qint32(e.effect.value());
    return copy;
}

PostshaderListBackend::Records PostshaderListBackend::blueprints() const
{
    Records out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        out.push_back(capture(e));
    return out;
}

// Makes the entry for a shader the render side has already made. The callbacks given to the
// backend look the entry up by identifier at each call, so they stay right when the shader moves
// and answer null, empty or off when it is gone.
void PostshaderListBackend::adopt(GLShaderEffectId id, std::shared_ptr<PostShaderBlueprint> record)
{
    // The path asset reads from the same shared record that setShaderPath writes to, so it reports
    // a new file without being told.
    Entry entry{id, record, makeShaderInterface(id), nullptr,
                std::make_unique<PathAsset>(ShaderAssetKind, [record] {
                    return record->shader ? record->shader->path : QString();
                })};
    const QPointer<PostshaderListBackend> self(this);
    auto locator = [self, id]() -> ShaderBackend* {
        const int index = self ? self->indexOf(id) : -1;
        return index < 0 ? nullptr : self->m_entries[std::size_t(index)].backend.get();
    };
    auto prefix = [self, id] {
        const int index = self ? self->indexOf(id) : -1;
        return index < 0 ? QString() : self->shaderName(index);
    };
    PostshaderBackend::Switch onOff;
    onOff.isActivated = [self, id] {
        const int index = self ? self->indexOf(id) : -1;
        return index >= 0 && self->isShaderActivated(index);
    };
    onOff.setActivated = [self, id](bool on) {
        const int index = self ? self->indexOf(id) : -1;
        if (index >= 0)
            self->setShaderActivated(index, on);
    };
    onOff.interface = [self, id]() -> AssignableInterfaceBase* {
        const int index = self ? self->indexOf(id) : -1;
        return index < 0 ? nullptr : self->m_entries[std::size_t(index)].interface.get();
    };
    // The inputs' actions are registered through the same connection callback as the switch.
    entry.backend = std::make_unique<PostshaderBackend>(locator, id, prefix, m_connect, onOff);
    // The look-up guards removalAction, which needs the shader to be in the list.
    connect(entry.backend.get(), &PostshaderBackend::removalRequested, this, [self](GLShaderEffectId effect) {
        if (self && self->indexOf(effect) >= 0)
            pushUndoable(self->removalAction(effect, true));
    });
    // The panel's QML reads both (the shaders list, the switch's
    // interface): they stay the list's, never collected by the engine.
    QQmlEngine::setObjectOwnership(entry.interface.get(), QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(entry.backend.get(), QQmlEngine::CppOwnership);
    // Moving the entry does not move the interface or the backend, which live on the heap, so
    // pointers and connections made above hold. Until this line the callbacks find no entry.
    m_entries.push_back(std::move(entry));
}

// Puts a stored state on a shader that is already in the list: the switch first, then the input
// values through the backend. When the shader is gone or there is nothing to apply, done is run at
// once, so a waiting sequence goes on.
void PostshaderListBackend::applyLoadedState(GLShaderEffectId id, std::shared_ptr<PostShaderBlueprint> state,
                                             std::function<void()> done)
{
    const int index = indexOf(id);
    if (index < 0 || !state) {
        if (done)
            done();
        return;
    }
    setShaderActivated(index, state->enabled);
    Entry& e = m_entries[std::size_t(index)];
    if (e.backend && state->shader)
        e.backend->applyBlueprint(*state->shader, std::move(done));
    else if (done)
        done();
}

GLShaderEffectId PostshaderListBackend::effectAt(int index) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return GLShaderEffectId();
    return m_entries[std::size_t(index)].effect;
}

unsigned PostshaderListBackend::position(GLShaderEffectId effect) const
{
    return m_position ? m_position(effect) : unsigned(m_entries.size());
}

// The common way in for additions, by path or by record. It goes through the asset system, which
// calls the factory's createAsset, or createMissingAsset for a missing file; both end in
// makeShader the first time.
void PostshaderListBackend::addRecord(std::shared_ptr<PostShaderBlueprint> record, std::function<void(bool)> done)
{
    if (!m_add || !record) {
        if (done)
            done(false);
        return;
    }
    // Taken out before the record is moved into the factory within the next call.
    const QString path = record->shader->path;
    createAssetFromFile(path, std::make_shared<PostshaderAssetFactory>(this, std::move(record), std::move(done)), {});
}

// Asks the render side for the shader and adds the entry when it answers. The add callback must be
// set, which addRecord has checked. The callback gets the new identifier, or a null one when no
// entry was made.
void PostshaderListBackend::makeShader(std::shared_ptr<PostShaderBlueprint> record,
                                       std::function<void(GLShaderEffectId)> made)
{
    const QPointer<PostshaderListBackend> self(this);
    // Remembered to recognise a late answer: removeAllShaders and loadFromBlueprints raise the
    // number, and an answer to a request from before then adds no entry.
    const quint64 generation = m_generation;
    auto finish = std::make_shared<std::function<void(GLShaderEffectId)>>(std::move(made));
    // The recorded identifier is only a request; the entry is made under the one that comes back.
    const GLShaderEffectId requested(quint32(record->shader->id));
    m_add(record->shader->path, requested, [self, generation, record, finish](GLShaderEffectId id) {
        // The render side answers on its own thread: the list lives here.
        GuiThreadPoster::deliver([self, generation, record, finish, id] {
            GLShaderEffectId added;
            if (self && self->m_generation == generation && id.value() != 0) {
                // The list keeps the file and the switch; the values go to
                // the shader once it has compiled.
                auto own = std::make_shared<PostShaderBlueprint>();
                own->enabled = record->enabled;
                own->shader->path = record->shader->path;
                own->shader->id = qint32(id.value());
                // The entry must exist before the signal and before the values are loaded, since
                // both find the shader through the list.
                self->adopt(id, own);
                // A shader stored as switched off is switched off there too.
                if (!record->enabled && self->m_activate)
                    self->m_activate(id, false, [] {});
                emit self->shadersListChanged();
                added = id;
                // With stored values the callback waits until they have been loaded, and the
                // return below keeps it from running a second time. Without any it runs at the end
                // of this function.
                if (!record->shader->uniforms.empty()) {
                    // Copied down to the shader, so that the loading works on its own record and
                    // the caller's stays untouched.
                    auto state = std::make_shared<PostShaderBlueprint>(*record);
                    state->shader = std::make_shared<ShaderBlueprint>(*record->shader);
                    self->load(id, state, [finish, id] {
                        if (*finish)
                            (*finish)(id);
                    });
                    return;
                }
            } else if (id.value() == 0) {
                qWarning().noquote() << "Could not load post shader" << record->shader->path;
            } else if (self && self->m_remove) {
                // Made for a list that has been replaced or emptied since:
                // the render side must not keep drawing it.
                self->m_remove(id);
            }
            // Still null here after a failure or a late answer, which the factory reports as not
            // added.
            if (*finish)
                (*finish)(added);
        });
    });
}

// Changes the record only; reloading the shader from the new file is done by
// PostshaderAssetFactory::createAsset.
void PostshaderListBackend::setShaderPath(GLShaderEffectId effect, const QString& path)
{
    const int index = indexOf(effect);
    if (index < 0)
        return;
    m_entries[std::size_t(index)].record->shader->path = path;
}

PostshaderAssetFactory::PostshaderAssetFactory(PostshaderListBackend* list, std::shared_ptr<PostShaderBlueprint> stored,
                                               std::function<void(bool)> added)
    : AssetFactory(ShaderAssetKind)
    , m_list(list)
    , m_stored(std::move(stored))
    , m_added(std::move(added))
{
}

// Serves two cases, told apart by the identifier. While it is null no shader has been made and one
// is added; afterwards a call means the file has a new place, and the existing shader keeps its
// identifier and entry.
void PostshaderAssetFactory::createAsset(const QString& path, std::function<void()> completion)
{
    if (m_effectId->isNull()) {
        make(path, std::move(completion));
        return;
    }
    // Relocated: the same shader, reloaded from the new file.
    const GLShaderEffectId effect = *m_effectId;
    if (m_list)
        m_list->setShaderPath(effect, path);
    GLManager* manager = mappingGLManager();
    // The shader may have been removed since, or rendering may not be running; the completion is
    // still run so that the caller does not wait.
    if (!manager || !m_list || m_list->indexOf(effect) < 0) {
        if (completion)
            completion();
        return;
    }
    // The completion is brought back to the GUI thread before it is called.
    manager->reloadShaderEffect(effect, path, GLShaderEffectManager::vertexShaderPathFor(path),
                                [completion = std::move(completion)] {
                                    GuiThreadPoster::deliver([completion] {
                                        if (completion)
                                            completion();
                                    });
                                });
}

void PostshaderAssetFactory::createMissingAsset(const QString& path, std::function<void()> completion)
{
    // The shader is made all the same: it shows its file as missing, with
    // "Locate...".
    if (m_effectId->isNull())
        make(path, std::move(completion));
    else if (completion)
        completion();
}

void PostshaderAssetFactory::make(const QString& path, std::function<void()> completion)
{
    // Taken out and cleared so that it is called at most once, although make can run again after a
    // failed attempt. A moved-from function has no defined content, hence the explicit null.
    std::function<void(bool)> added = std::move(m_added);
    m_added = nullptr;
    if (!m_list || !m_stored) {
        if (added)
            added(false);
        if (completion)
            completion();
        return;
    }
    // A full copy, so the stored record keeps its own path and values for another attempt.
    auto record = std::make_shared<PostShaderBlueprint>(*m_stored);
    record->shader = std::make_shared<ShaderBlueprint>(*m_stored->shader);
    record->shader->path = path;
    // The asset tables may drop the factory before the render side answers.
    const std::shared_ptr<GLShaderEffectId> effect = m_effectId;
    m_list->makeShader(record, [effect, added, completion](GLShaderEffectId id) {
        *effect = id;
        if (added)
            added(!id.isNull());
        if (completion)
            completion();
    });
}

void PostshaderListBackend::addShader(const QString& path, std::function<void(bool)> done)
{
    auto record = std::make_shared<PostShaderBlueprint>();
    record->shader->path = path;
    addRecord(std::move(record), std::move(done));
}

void PostshaderListBackend::addShader(std::shared_ptr<PostShaderBlueprint> record, std::function<void(bool)> done)
{
    addRecord(std::move(record), std::move(done));
}

// Removes at once, without an undo step; requestRemoval is the undoable way. The identifier is
// copied first because the entry, with its backend and bindings, is gone before the render side is
// told.
void PostshaderListBackend::removeShader(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    const GLShaderEffectId effect = m_entries[std::size_t(index)].effect;
    forget(effect);
    m_entries.erase(m_entries.begin() + index);
    if (m_remove)
        m_remove(effect);
    emit shadersListChanged();
}

void PostshaderListBackend::moveShader(int from, int to)
{
    if (!clampMove(from, to))
        return;
    // Both render positions are read before anything moves. They need not equal the list's places:
    // if three shaders are drawn at 3, 4 and 5, moving 0 to 2 asks the render side for 3 to 5.
    const unsigned renderFrom = position(m_entries[std::size_t(from)].effect);
    const unsigned renderTo = position(m_entries[std::size_t(to)].effect);
    Entry moving = std::move(m_entries[std::size_t(from)]);
    m_entries.erase(m_entries.begin() + from);
    // The target counts places after the removal: in A B C, 0 to 2 leaves B C and inserting at 2
    // gives B C A.
    m_entries.insert(m_entries.begin() + to, std::move(moving));
    if (m_move)
        m_move(renderFrom, renderTo);
    emit shadersListChanged();
}

// Replaces the whole list without an undo step. The generation goes up first, so additions still
// under way for the old content are turned away when they answer.
void PostshaderListBackend::loadFromBlueprints(const Records& records, std::function<void()> done)
{
    ++m_generation;
    for (const Entry& e : m_entries) {
        forget(e.effect);
        if (m_remove)
            m_remove(e.effect);
    }
    // An already empty list sends no signal here; the shaders added below send their own.
    const bool hadEntries = !m_entries.empty();
    m_entries.clear();
    if (hadEntries)
        emit shadersListChanged();

    // One after another, so that the list keeps the records' order.
    std::deque<SequentialStep> steps;
    const QPointer<PostshaderListBackend> self(this);
    for (const std::shared_ptr<PostShaderBlueprint>& record : records) {
        if (!record)
            continue;
        // Each step goes on to the next even when its shader fails or the list has been destroyed,
        // so done is still reached.
        steps.push_back([self, record](std::function<void()> next) {
            if (!self) {
                next();
                return;
            }
            self->addRecord(record, [next](bool) { next(); });
        });
    }
    // An empty function stands in for a missing done, so there is something to call at the end.
    runSequentially(std::move(steps), done ? std::move(done) : std::function<void()>([] {}));
}

} // namespace OV2
