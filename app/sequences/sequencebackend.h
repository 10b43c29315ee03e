#pragma once

// One sequence: the render scene it owns (its identifier), the map whose
// shapes its groups draw, and the group the operator edits in it. Created and
// owned by the sequence manager; GUI thread, except that the manager runs
// functions on it from other threads under its lock.

#include "app/sequences/abstractscene.h"
#include "app/sequences/sequenceactions.h"
#include "app/sequences/sequencerids.h"
#include "app/sequences/sequencesettings.h"
#include "src/core/base/ids.h"
#include "src/core/base/coordinates.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"
#include "src/core/glshadereffectid.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OV_GroupContent;

namespace OV2 {

class AbstractGroupObject;
class GroupBackend;
class GroupEffectsBlueprint;
class Scene;
struct PostshaderEntry;
class SequenceDisplayer;
class SequencesGrid;
struct GroupContentBlueprint;
struct SequenceBlueprint;
using GroupID = quint32;


class SequenceBackend : public QObject, public AbstractScene
{
    Q_OBJECT
    Q_INTERFACES(OV2::AbstractScene)
    Q_PROPERTY(OV2::SceneID id READ id CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString comment READ comment WRITE setComment NOTIFY commentChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(OV2::MappingID mappingId READ mappingId WRITE writeMappingId NOTIFY mappingIdChanged)
    Q_PROPERTY(bool displayed READ isDisplayed NOTIFY displayedChanged)
    Q_PROPERTY(bool edited READ isEdited NOTIFY editedChanged)
    Q_PROPERTY(bool markedAsDraft READ isMarkedAsDraft NOTIFY markedAsDraftChanged)
    Q_PROPERTY(OV2::SequenceSettings* settings READ settings CONSTANT)
    Q_PROPERTY(OV2::AssignableInterfaceBase* assignableInterface READ assignableInterface NOTIFY
                   assignableInterfaceChanged)

public:
    explicit SequenceBackend(SceneID id, QObject* parent = nullptr);
    ~SequenceBackend() override;

    // The render scene of the same identifier belongs to this sequence.
    SceneID id() const { return m_id; }
    // 0 for none.
    MappingID mappingId() const { return m_mappingId; }
    // Every group lets go of its objects and follows the map; announced and
    // marks the project modified. No undo record: see changeMapping.
    void setMappingId(MappingID id);
    // The operator's switch to another map: setMappingId, then (with
    // addShapesToCurrentGroup) every shape of the map, in the map's order,
    // into the current group. With pushUndo one already-done step goes on
    // the history; its undo and redo rebuild the sequence as it was before
    // and after. The completion runs once, on the GUI thread, also for a
    // map that does not exist (its id is stored, no shape is added).
    void changeMapping(MappingID id, bool addShapesToCurrentGroup, bool pushUndo,
                       std::function<void()> completion = {});
    // What writing the property does: an undoable switch with the shapes.
    void writeMappingId(MappingID id) { changeMapping(id, true, true); }
    // Rebuilds the sequence from the record: its groups are replaced by the
    // record's, under their identifiers.
    void restoreFromBlueprint(std::shared_ptr<const SequenceBlueprint> blueprint, std::function<void()> completion);

    SequenceSettings* settings() const { return m_settings.get(); }

    // The operator's name for the sequence.
    QString name() const { return m_name; }
    // Unique among the manager's other sequences (uniqueCountedName); a
    // change is announced and marks the project modified. No undo record.
    void assignName(const QString& name);
    // The operator's rename (what writing the property does): assignName,
    // as one undo step while an undo history exists.
    void setName(const QString& name);

    QString comment() const { return m_comment; }
    // A different value is stored, announced and marks the project modified.
    void setComment(const QString& comment);
    // "#707070" (the last sequence colour) until set. A change also updates
    // the controllers' LEDs.
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    // Mirrors of the displayer's and the manager's choices (false while
    // they do not exist).
    bool isDisplayed() const;
    bool isEdited() const;
    // Mirrors the displayer's changes (once however often called); a
    // sequence made while a displayer exists follows it from the start.
    void followDisplayer(SequenceDisplayer* displayer);

    // ---- bindable actions: Play (edited and displayed) and Edit (edited),
    // named after the grid given here and the sequence. Replaces (and drops
    // the bindings of) the previous interface.
    void createAssignableInterface(SequencesGridID grid);
    AssignableInterfaceBase* assignableInterface() const { return m_assignableInterface.get(); }
    // What the actions and the feedback reach; the defaults go through the
    // manager, the displayer and the render thread's queue.
    void setActionServices(SequenceActions::Services services) { m_actionServices = std::move(services); }
    // LED values of both actions, from the displayed, edited and colour state.
    void updateFeedback() const;
    // The OSC value of one action.
    void sendActionFeedback(SharedConstants::SequenceAction action, float value) const;

    // A draft is never displayed. Read from the playback thread too.
    bool isMarkedAsDraft() const { return m_markedAsDraft; }

    // A sequence is offered to callers only once its set-up has finished.
    bool isInitialized() const { return m_initialized; }
    void setInitialized(bool initialized) { m_initialized = initialized; }

    // The current group: its content and the render group that draws it;
    // null and 0 when the sequence has none.
    OV_GroupContent* currentGroupContent() const { return m_currentGroup; }
    RenderGroupID currentGroupId() const { return m_currentRenderGroup; }
    bool hasCurrentGroup() const { return m_currentGroup != nullptr; }
    // A null group is reported and changes nothing; a change is announced
    // with the render groups before and after.
    void setCurrentGroupContent(OV_GroupContent* group, RenderGroupID renderGroup);
    // Leaves the sequence without a current group (its groups were cleared).
    void clearCurrentGroup();

    // Set-up as a new, empty sequence drawing the map's shapes; the
    // completion runs once, on this thread, when it is available. Its first
    // group is placed at once under a render group made with the scene
    // (premade), else under one asked for; a premade group it does not need goes.
    void initializeNew(MappingID mapping, const std::function<void()>& completion,
                       RenderGroupID premade = RenderGroupID());
    // Set-up from a record (its scene identifier is this sequence's). With
    // `made`, the render groups of restorableGroups(blueprint), one each in
    // that order, are already in the scene.
    void initializeFromBlueprint(const SequenceBlueprint& blueprint, const std::function<void()>& completion,
                                 const std::optional<std::vector<RenderGroupID>>& made = std::nullopt);
    // The group records a set-up from the record rebuilds, in the order
    // their groups are made: a damaged record (too many groups, an
    // identifier twice) keeps the groups that fit, the first of each
    // identifier.
    static std::vector<std::shared_ptr<GroupContentBlueprint>> restorableGroups(const SequenceBlueprint& blueprint);
    // The record of the sequence as it is now.
    std::shared_ptr<SequenceBlueprint> blueprint() const;
    // Makes the sequence draw another map (0: none). With rebuildGroups its
    // groups are replaced by one group showing every shape of that map;
    // without, the groups stay as they are (for a map whose shapes keep the
    // identifiers they had). The completion runs once, on this thread.
    void switchToMapping(MappingID mapping, bool rebuildGroups, bool markModified,
                         const std::function<void()>& completion);
    // Removes every group with its render group, leaving the map's shapes
    // where they are: no current group, the colour pool as new. The layers
    // panel is told of each group before it goes.
    void clearGroups();
    // ---- groups: the sequence owns them, found by their group id. The list
    // runs front to back: a group's order is its place in it (0 in front).

    using GroupCallback = std::function<void(OV_GroupContent*)>;
    // A new group in front, made current, under its own render group (the
    // requested one, or a new one for 0) and the requested group id (-1:
    // the smallest one free). The completion gets null, and nothing is
    // added, for a full sequence (additions still in flight count), an id
    // in use or a refused render group.
    void addGroup(GroupCallback completion, int requestedGroupId = -1, RenderGroupID renderGroup = {});
    // addGroup under the record's identifiers, then the record applied.
    void addGroupFromBlueprint(std::shared_ptr<GroupContentBlueprint> blueprint, GroupCallback completion);
    // addGroupFromBlueprint for each record in turn (the last one ends in
    // front), with one render-side task for all their render groups, or
    // none with `made` (one render group per record, already made). The
    // completion runs once per record.
    void addGroupsFromBlueprints(std::vector<std::shared_ptr<GroupContentBlueprint>> blueprints,
                                 const GroupCallback& completion,
                                 const std::optional<std::vector<RenderGroupID>>& made = std::nullopt);
    // Removes the group with its render group, the map's shapes it shows
    // with removeShapes; its colour is the next one handed out. The front
    // group (the second when the front one goes) takes over as current.
    void removeGroup(GroupID id, bool removeShapes = true);
    // Moves the group to the place (clamped to the list) and renumbers.
    void moveGroup(GroupID id, int position);
    int groupCount() const;
    // The place of the group in the list; -1 when absent.
    int groupPosition(GroupID id) const;
    // The group id of the render group; -1 when absent.
    int groupIdOf(RenderGroupID renderGroup) const;
    // Names are compared lower-cased, without blanks ("Group 1" finds
    // "group1"). The render group of the first group, front to back, of
    // that name; 0 when none.
    RenderGroupID findRenderGroupIdByName(const QString& name) const;
    // The index counted from the back (0 the back group) of the first
    // group of that name scanning from the back; -1 when none.
    int findGroupPositionByName(const QString& name) const;
    static bool sameName(const QString& a, const QString& b);
    // By index counted from the back (0 the back group); 0 for a bad index.
    RenderGroupID groupAt(int index) const;
    // The group whose order is the one given; -1 when none.
    int groupIdAtOrder(int order) const;
    bool hasRenderGroup(RenderGroupID renderGroup) const;
    // Runs the function on the backend of the group drawn by the render
    // group, under the sequence's lock; false when no group has it.
    bool applyOnGroupBackend(RenderGroupID renderGroup, const std::function<void(GroupBackend*)>& function) const;
    // Hands the record to the effects of the group drawn by the render
    // group; the completion runs once, with false (and the result is false)
    // when no group of this sequence has it.
    bool applyGroupEffectsBlueprint(RenderGroupID renderGroup, std::shared_ptr<GroupEffectsBlueprint> blueprint,
                                    std::function<void(bool)> completion);
    // Shows or hides the objects of those shapes in the group drawn by the
    // render group (hiding deselects the shapes first); nothing for a render
    // group no group has.
    void setObjectsFlag(RenderGroupID renderGroup, const std::vector<MappingGeoObjectID>& shapes, bool visible);
    // Every group object, groups front to back and each group's objects in
    // their order, whose shape is selected.
    std::vector<AbstractGroupObject*> selectedObjects() const;
    // The post-shaders of the first player (groups front to back, objects in
    // their order) whose name matches (sameName): the one of that effect,
    // or of that shader name (PostshaderListBackend::shaderByName). Null
    // when nothing matches; other players of the same name are not searched.
    const PostshaderEntry* findPlayerPostshader(const QString& playerName, GLShaderEffectId effect) const;
    const PostshaderEntry* findPlayerPostshaderByName(const QString& playerName, const QString& shaderName) const;
    // The render scene of this sequence, with the scene manager's lock moved
    // into guard (read it while the guard lives); null without one.
    Scene* scene(ThreadAwareLocker& guard) const;
    // The grid holding the sequence; null when none does.
    SequencesGrid* sequencesGrid() const;
    // The bindable actions of the sequence, then of its settings (transition
    // and post-shaders), then of its groups (front to back): what the
    // operator loses with the sequence.
    std::vector<BindingDescription> bindings() const;
    // Makes the group current; nothing for an unknown id.
    void setCurrentGroup(GroupID id);
    // Applies the record's render-group settings to the group; the
    // completion runs once, also for an unknown id.
    void applyGroupBlueprint(GroupID id, std::shared_ptr<GroupContentBlueprint> blueprint,
                             std::function<void()> completion);
    // Reorder the selected shapes of the current group (one undo step).
    void moveSelectedFaceForward();
    void moveSelectedFaceBackward();
    void moveSelectedFaceToFront();
    void moveSelectedFaceToBack();


    // Takes the group; a null group or an id already in use is reported and
    // the group dropped (null result).
    OV_GroupContent* addGroupContent(std::unique_ptr<OV_GroupContent> group);
    // Makes a render group in the sequence's scene, then a group under it,
    // which addGroupContent takes (not made current); done gets it (null
    // when the render side refused, or the sequence went meanwhile).
    void createGroupContent(GroupID id, const QColor& color, GroupCallback done);
    // Deletes the group (nothing for an unknown id); the current group is
    // cleared first when it is that one.
    void removeGroupContent(quint32 groupId);
    bool hasGroupContent(quint32 groupId) const;
    // Null, reported, for an unknown id.
    OV_GroupContent* getGroupContent(quint32 groupId) const;
    // Front to back.
    std::vector<OV_GroupContent*> groupContents() const;
    // The group objects of every group whose shape encloses the canvas
    // position, in group order and object order (hidden objects included).
    std::vector<AbstractGroupObject*> groupObjectsAt(const glm::vec2& canvasPosition) const;
    // The same at the canvas cursor, as the canvas reports it (the origin
    // while no canvas has installed its cursor).
    std::vector<AbstractGroupObject*> objectsUnderCursor() const;
    // The canvas installs where its cursor lies, in canvas coordinates; an
    // empty function puts the origin back.
    static void setCanvasCursor(std::function<glm::vec2()> cursor);

    // The sequence's lock: guards the current group.
    ThreadAwareLocker lock() const { return ThreadAwareLocker(m_mutex); }

signals:
    void nameChanged();
    void commentChanged();
    void colorChanged();
    void mappingIdChanged();
    void currentGroupChanged(OV2::RenderGroupID before, OV2::RenderGroupID after);
    void displayedChanged();
    void editedChanged();
    void markedAsDraftChanged();
    // Its set-up has finished.
    void initialized();
    void assignableInterfaceChanged();

public slots:
    // Displayed at the next bar (4 beats); drafts are ignored by the displayer.
    void setAsDisplayed();
    void setAsEdited();
    void setAsEditedAndDisplayed();
    void markAsDraft(bool draft);

private slots:
    void onSequenceUndisplayed(OV2::SceneID);
    void onDisplayedSequenceChanged();
    void onSequenceUnedited(OV2::SceneID);
    void onEditedSequenceChanged();

private:
    SceneID m_id;
    QString m_comment;
    QColor m_color;
    SequenceActions::Services m_actionServices;
    std::unique_ptr<SequenceActions::Interface> m_assignableInterface;
    MappingID m_mappingId;
    QString m_name;
    std::unique_ptr<SequenceSettings> m_settings;
    bool m_initialized = false;
    std::atomic<bool> m_markedAsDraft {false};
    OV_GroupContent* m_currentGroup = nullptr;
    RenderGroupID m_currentRenderGroup;
    mutable ThreadAwareMutex m_mutex{LockRank::SequenceBackend};
    void markModified() const;
    void renumberGroups(bool notify);
    void resetColourPool();
    // -1 (any) or a positive id no group has; reported otherwise.
    bool groupIdFree(int requestedGroupId) const;
    // The group made in front under its new render group (0: refused), made
    // current; null (the render group removed) when the id was taken since.
    OV_GroupContent* placeGroup(int requestedGroupId, RenderGroupID created);
    // Removes render groups of this scene that no group uses (0s skipped).
    void removeRenderGroups(const std::vector<RenderGroupID>& groups) const;
    static void restoreGroup(OV_GroupContent* group, const std::shared_ptr<GroupContentBlueprint>& blueprint,
                             const GroupCallback& completion);

    // Palette indices free for new groups; the back is handed out next.
    std::deque<int> m_colourPool;
    int m_pendingGroupAdds = 0;
    // Records being restored as groups: each arrival goes in front without
    // renumbering the others (a render-side task per group and arrival) or
    // becoming current; the orders and the current group are set once all
    // are in.
    int m_bulkRestores = 0;
};

} // namespace OV2
