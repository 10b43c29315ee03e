#pragma once

// The ordered list of post-processing shaders of one render group or one
// player. The owner hands it the operations that reach its own stack on the
// render side (add, remove, position, move); the list keeps the shaders'
// records in order and rebuilds itself from records. GUI thread; the add
// completion may arrive on any thread.

#include "app/Groups/postshaderblueprint.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/Sources/ov_shaderISF/postshaderbackend.h"
#include "app/sharedconstants.h"
#include "src/ressource/assignableaction.h"
#include "src/core/glshadereffectid.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OV2 {

class AssignableAction;
class UndoRedoAction;

// One shader of a post-shader list: its effect on the render side, its
// record (file and whether it draws), its bindable toggle and its settings.
struct PostshaderEntry
{
    GLShaderEffectId effect;
    std::shared_ptr<PostShaderBlueprint> record;
    std::unique_ptr<AssignableInterface<SharedConstants::PostShaderAction>> interface;
    std::unique_ptr<PostshaderBackend> backend;
    // The shader file, one of the project's assets.
    std::unique_ptr<Asset> file;
};

class PostshaderListBackend : public QObject, public ShaderLoader
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    Q_PROPERTY(OV2::AssignableInterfaceBase* assignableInterface READ assignableInterface NOTIFY
                   assignableInterfaceChanged)

public:
    using Finder = std::function<PostshaderListBackend*()>;
    using Add = std::function<void(const QString& path, GLShaderEffectId requested,
                                   std::function<void(GLShaderEffectId)> completion)>;
    using Remove = std::function<void(GLShaderEffectId)>;
    using Position = std::function<unsigned(GLShaderEffectId)>;
    using Move = std::function<void(unsigned from, unsigned to)>;
    using LearnableName = std::function<QString()>;
    using Connect = std::function<void(AssignableAction*)>;
    // Switches an effect on the render side; done runs there once it is set.
    using Activate = std::function<void(GLShaderEffectId, bool activated, std::function<void()> done)>;
    using ShaderInterface = AssignableInterface<SharedConstants::PostShaderAction>;
    using ListInterface = AssignableInterface<SharedConstants::PostShaderListAction>;

    // What the panels ask the operator: shader files to add (empty: none
    // chosen) and a yes or no to a question. Installed by the main window;
    // without them nothing is added and nothing is deleted.
    struct Prompts
    {
        std::function<QStringList()> chooseShaderFiles;
        std::function<bool(const QString& question)> confirm;
    };
    static void setPrompts(Prompts prompts);
    static const Prompts& prompts();
    // A shader file's variant for groups: " - groups" inserted before the
    // suffix when that file exists, else path itself.
    static QString groupsVariantOf(const QString& path);

    PostshaderListBackend(Finder finder, Add add, Remove remove, Position position, Move move,
                          LearnableName learnableName, Connect connect, bool forRenderGroups,
                          std::vector<std::string> initial, QObject* parent);
    ~PostshaderListBackend() override;

    using Records = std::vector<std::shared_ptr<PostShaderBlueprint>>;

    int count() const { return int(m_entries.size()); }
    // The shaders' states, in list order: copies, each the state waiting
    // for its shader to compile when there is one.
    Records blueprints() const;
    GLShaderEffectId effectAt(int index) const;
    // Where the render side draws the effect.
    unsigned position(GLShaderEffectId effect) const;
    QString learnablePrefix() const { return m_learnableName ? m_learnableName() : QString(); }
    bool forRenderGroups() const { return m_forRenderGroups; }

    // Appends a shader; done(success) runs once on the GUI thread.
    void addShader(const QString& path, std::function<void(bool)> done);
    // Appends a shader from its record: under the record's identifier when
    // it is free, and brought to the record's state once it has compiled.
    void addShader(std::shared_ptr<PostShaderBlueprint> record, std::function<void(bool)> done);
    // Without undo.
    Q_INVOKABLE void removeShader(int index);
    Q_INVOKABLE void moveShader(int from, int to);
    Q_INVOKABLE void removeAllShaders();
    // The panel's calls: the operator's choice of files appended in their
    // order; every shader deleted once the operator agrees; a shader
    // dropped below the last one. Adding and removing are undoable.
    Q_INVOKABLE void addNewShaders();
    void addShadersUndoably(const QStringList& paths);
    Q_INVOKABLE void requestRemoval(int index);
    Q_INVOKABLE void deleteAllShaders();
    Q_INVOKABLE void promptDeleteAllShaders(const QString& question);
    // The settings of a shader (null for a bad index); QML's form needs no
    // registered type.
    PostshaderBackend* shaderBackend(int index) const;
    Q_INVOKABLE QObject* shaderSettings(int index) const;
    Q_INVOKABLE void moveShaderOnBottom(int index);
    // A move as one undoable step.
    Q_INVOKABLE void moveShaderUndoably(int from, int to);
    // The shader file of an entry (empty for a bad index).
    Q_INVOKABLE QString shaderPath(int index) const;
    // Replaces the list by the records, in order; done runs once on the GUI
    // thread when every shader was asked for (a shader that failed to load
    // is left out and logged).
    void loadFromBlueprints(const Records& records, std::function<void()> done);

    // ---- switching. A shader's state is its record's "enabled" flag; the
    // render side follows it. setShaderActivated and activateAllShaders
    // (the controllers' switches) are not undoable; the panels' switches
    // are one undo step each, a switch for all of them too.
    Q_INVOKABLE bool isShaderActivated(int index) const;
    Q_INVOKABLE void setShaderActivated(int index, bool activated);
    Q_INVOKABLE void switchShaderUndoably(int index, bool activated);
    Q_INVOKABLE void switchAllShadersUndoably(bool activate);
    Q_INVOKABLE bool hasOneShaderActivated() const;
    // By default the map side's GL manager switches the effects.
    void setActivator(Activate activate) { m_activate = std::move(activate); }
    // A shader that switched itself off for its time shows off in every list
    // that holds it (not an undo step: the render side already stopped it).
    // GUI thread.
    static void showSwitchedOff(GLShaderEffectId effect);

    // ---- bindable actions. Each shader has its toggle, "<name> / Toggle"
    // with <name> the prefix and its place on the render side from 1. The
    // list's switch for all (ActivateAll) exists only once asked for: the
    // prefix with every "Shader" made "AllShaders", then "/ Toggle". It
    // switches every shader off when one is on, else every one on.
    Q_INVOKABLE QString shaderName(int index) const;
    // The switch of a shader, for the row's learning overlay too.
    Q_INVOKABLE OV2::AssignableInterfaceBase* shaderAssignableInterface(int index) const;

    // Look-ups for the controllers' bindings; null when none. The entry
    // lives until the list changes: use it at once.
    const PostshaderEntry* entry(GLShaderEffectId effect) const;
    // The first shader whose name (shaderName) matches, both lower-cased and
    // without blanks.
    const PostshaderEntry* shaderByName(const QString& name) const;
    void createAssignableInterface();
    AssignableInterfaceBase* assignableInterface() const { return m_interface.get(); }
    // The shaders' toggles in list order, then the list's switch for all
    // when it has one.
    std::vector<BindingDescription> collectBindings() const;

public slots:
    void activateAllShaders(bool activate);

signals:
    void listChanged();
    void assignableInterfaceChanged();
    // The render side has taken the shader's new state.
    void shaderActivatedChanged(OV2::GLShaderEffectId effect, bool activated);

private:
    using Entry = PostshaderEntry;
    int indexOf(GLShaderEffectId effect) const;
    std::unique_ptr<ShaderInterface> makeShaderInterface(GLShaderEffectId effect);
    void addRecord(std::shared_ptr<PostShaderBlueprint> record, std::function<void(bool)> done);
    void adopt(GLShaderEffectId id, std::shared_ptr<PostShaderBlueprint> record);
    std::shared_ptr<PostShaderBlueprint> capture(const Entry& entry) const;
    std::unique_ptr<UndoRedoAction> removalAction(GLShaderEffectId effect, bool restorePlace);
    // Pushes, not yet done, the switch of each shader to its state after;
    // its undo gives each its state before.
    void pushSwitches(std::vector<std::pair<GLShaderEffectId, bool>> before,
                      std::vector<std::pair<GLShaderEffectId, bool>> after);
    void applyLoadedState(GLShaderEffectId id, std::shared_ptr<PostShaderBlueprint> state,
                          std::function<void()> done) override;

    Finder m_finder;
    Add m_add;
    Remove m_remove;
    Position m_position;
    Move m_move;
    LearnableName m_learnableName;
    Connect m_connect;
    Activate m_activate;
    std::unique_ptr<ListInterface> m_interface;
    bool m_forRenderGroups = false;
    std::vector<Entry> m_entries;
    // Bumped by every replacement: late additions of an older one are dropped.
    quint64 m_generation = 0;
};

} // namespace OV2
