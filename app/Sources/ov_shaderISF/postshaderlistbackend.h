#pragma once

// The ordered list of post-processing shaders of one render group or one
// player. The owner hands it the operations that reach its own stack on the
// render side (add, remove, position, move); the list keeps the shaders'
// records in order and rebuilds itself from records. Each shader file is
// asked for through the list's asset tables (a PostshaderAssetFactory): a
// file found elsewhere is taken from there, a missing one still makes its
// shader (shown as missing) and is listed with the project's missing files,
// and a file relocated there reloads its shader. GUI thread; the add
// completion may arrive on any thread.

#include "app/assets.h"
#include "app/Sources/ov_shaderISF/postshaderbackend.h"
#include "app/sharedconstants.h"
#include "src/ressource/assignableaction.h"
#include "src/core/glshadereffectid.h"
#include "src/geometry/maps/postshaderblueprint.h"

#include <QObject>
#include <QPointer>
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

class PostshaderListBackend : public QObject, public OV2::ShaderLoader, public OV2::AssetController
{
    Q_OBJECT
    // The shaders' settings (PostshaderBackend), in the render side's order:
    // the views' rows, each read through its own members.
    Q_PROPERTY(QList<QObject*> shaders READ shadersList NOTIFY shadersListChanged)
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
    QList<QObject*> shadersList() const;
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
    void removeShader(int index);
    void moveShader(int from, int to);
    void removeAllShaders();
    // The panel's calls (slots below): the operator's choice of files
    // appended in their order; every shader deleted once the operator
    // agrees; a shader dropped on another or below the last one. Adding,
    // removing and moving are undoable.
    void addShadersUndoably(const QStringList& paths);
    // A shader's removalRequested: its removal as one undoable step.
    void requestRemoval(int index);
    // The settings of a shader (null for a bad index).
    PostshaderBackend* shaderBackend(int index) const;
    // A move as one undoable step.
    void moveShaderUndoably(int from, int to);
    // The shader file of an entry (empty for a bad index).
    QString shaderPath(int index) const;
    // Replaces the list by the records, in order; done runs once on the GUI
    // thread when every shader was asked for (a shader that failed to load
    // is left out and logged).
    void loadFromBlueprints(const Records& records, std::function<void()> done);

    // ---- switching. A shader's state is its record's "enabled" flag; the
    // render side follows it. setShaderActivated and activateAllShaders
    // (the controllers' switches) are not undoable; the panels' switches
    // are one undo step each, a switch for all of them too.
    // A shader's activatedChanged follows each change of its state and,
    // with a render side, once more when the render side has taken it. The
    // views' switches reach the undoable ones through ShaderViews.
    bool isShaderActivated(int index) const;
    void setShaderActivated(int index, bool activated);
    void switchShaderUndoably(int index, bool activated);
    void switchAllShadersUndoably(bool activate);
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
    QString shaderName(int index) const;
    // The switch of a shader (its PostshaderBackend's assignableInterface).
    AssignableInterfaceBase* shaderAssignableInterface(int index) const;
    // The place of a shader in the list; -1 when it holds none of that id.
    int indexOf(GLShaderEffectId effect) const;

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
    void addNewShaders();
    // The dragged shader goes after (before) the one it was dropped on, in
    // the render side's order, or to its end: one undoable move each.
    void moveShaderAfter(OV2::GLShaderEffectId id, OV2::GLShaderEffectId dstId);
    void moveShaderBefore(OV2::GLShaderEffectId id, OV2::GLShaderEffectId dstId);
    void moveShaderOnBottom(OV2::GLShaderEffectId id);
    void activateAllShaders(bool activate);
    void promptDeleteAllShaders(const QString& confirmationMessage);
    void deleteAllShaders();

signals:
    void shadersListChanged();
    void assignableInterfaceChanged();

private:
    using Entry = PostshaderEntry;
    // A move's two places, kept in the list; false when it moves nothing.
    bool clampMove(int& from, int& to) const;
    std::unique_ptr<ShaderInterface> makeShaderInterface(GLShaderEffectId effect);
    friend class PostshaderAssetFactory;
    // Asks for the record's file through the asset tables.
    void addRecord(std::shared_ptr<PostShaderBlueprint> record, std::function<void(bool)> done);
    // Makes the shader of the record, whose path is settled; made(id) runs
    // once on the GUI thread (0: nothing was made).
    void makeShader(std::shared_ptr<PostShaderBlueprint> record, std::function<void(GLShaderEffectId)> made);
    // The file of a shader was relocated: its record takes the new path.
    void setShaderPath(GLShaderEffectId effect, const QString& path);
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

// One shader file of a post-shader list as its asset tables ask for it:
// found (perhaps at another path), it becomes the list's shader; missing, the
// shader is made all the same and shows as missing. Once made, a relocation
// of the file reloads that shader from the new file.
class PostshaderAssetFactory : public AssetFactory
{
public:
    // added(success) runs once, when the shader was first asked for.
    PostshaderAssetFactory(PostshaderListBackend* list, std::shared_ptr<PostShaderBlueprint> stored,
                           std::function<void(bool)> added);
    void createAsset(const QString& path, std::function<void()> completion) override;
    void createMissingAsset(const QString& path, std::function<void()> completion) override;
    GLShaderEffectId effectId() const { return *m_effectId; }

private:
    void make(const QString& path, std::function<void()> completion);

    QPointer<PostshaderListBackend> m_list;
    std::shared_ptr<PostShaderBlueprint> m_stored;
    std::function<void(bool)> m_added;
    // 0 until the shader exists; shared with the render side's answer.
    std::shared_ptr<GLShaderEffectId> m_effectId = std::make_shared<GLShaderEffectId>();
};

} // namespace OV2
