#pragma once

// Owns the sequences of the project and knows which one the operator edits.
// No other part of the program keeps a sequence beyond one call: callers hand
// a function to the apply operations, which find the target and run it; on
// the GUI thread they take no lock, on any other thread they take the
// manager's, the sequence's and its map's locks, in that order.
//
// The maps ask it whether the edited sequence shows a point or a shape and
// whether its current group holds a shape; completeEditorAccess and
// completeMappingServices hand those answers to the map side.

#include "app/Actions/sequencegroupedits.h"
#include "app/Actions/sequenceshapes.h"
#include "app/Groups/abstractgroup.h"
#include "app/sequences/netsession.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequenceblueprint.h"
#include "app/sequences/sequencesgrid.h"
#include "src/core/base/singletoncontroller.h"
#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingmanager.h"
#include "netsync/datagram.h"

#include <functional>
#include <mutex>
#include <unordered_map>
#include <optional>
#include <memory>
#include <utility>
#include <vector>

class OV_GroupContent;

namespace OV2 {

class GLManager;

class AssignableInterfaceBase;
class PostshaderListBackend;
class SequenceActionLinks;
class SequenceDisplayer;
class UndoRedoAction;

class GroupObject;
class GroupObjectBlueprint;
class GroupEffectsBlueprint;
class MappingGeoObject;
class MappingPoint;
class MappingGeoObjectBlueprint;

class SequenceManager : public SingletonController<SequenceManager>
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> grids READ gridsForQml NOTIFY sequencesGridsChanged)
    Q_PROPERTY(OV2::SequencesGrid* editedSequencesGrid READ editedSequencesGrid NOTIFY editedSequencesGridChanged)
    Q_PROPERTY(OV2::SequenceBackend* editedSequence READ editedSequence NOTIFY editedSequenceChanged)
    Q_PROPERTY(QList<QObject*> sequencesList READ sequencesForQml NOTIFY sequencesListChanged)
    Q_PROPERTY(OV2::AssignableInterfaceBase* assignableInterface READ assignableInterface CONSTANT)
    Q_PROPERTY(OV2::PostshaderListBackend* masterShadersListBackend READ masterShadersListBackend CONSTANT)
    Q_PROPERTY(bool areMasterShadersClipped READ areMasterShadersClipped WRITE toggleMasterShadersClipping NOTIFY
                   masterShadersClippingChanged)
    Q_PROPERTY(bool hasSequenceInClipboard READ hasSequenceInClipboard NOTIFY hasSequenceInClipboardChanged)

public:
    using SequenceFunction = std::function<void(SequenceBackend&)>;
    using GroupFunction = std::function<void(OV_GroupContent&)>;
    using SequenceCallback = std::function<void(SequenceBackend*)>;

    // A cell: a grid (0 or an unknown one: the first free cell of the first
    // grid) and a point in it.
    struct Cell
    {
        SequencesGridID grid;
        QPoint coordinates;
    };

    // How sequences get their render scenes: addScene reports the scene's
    // identifier (the requested one when free; 0 on failure) with one render
    // group per requested one, made in it in the same step (0 for a refused
    // one), on any thread; no groups at all when it makes none. Installed by
    // the main window on its GL manager; without one, identifiers are
    // counted here and reported at once, with no render groups.
    struct SceneService
    {
        using Created = std::function<void(SceneID, std::vector<RenderGroupID>)>;
        std::function<void(SceneID requested, std::vector<RenderGroupID> groups, Created created)> addScene;
        std::function<void(SceneID)> removeScene;
        // An identifier addScene will make a scene under, handed out at
        // once (empty, or a null answer: the scene's identifier comes with
        // its creation).
        std::function<SceneID()> reserveScene;
        // An identifier addScene will make a render group under in that
        // scene (reserved above), handed out at once; a null answer: the
        // group is asked for once the scene is there.
        std::function<RenderGroupID(SceneID)> reserveRenderGroup;
    };
    static void setSceneService(SceneService service);
    // The service over a render side's scene commands.
    static SceneService sceneServiceOf(GLManager* manager);
    // Marks the project modified (grid renames); installed by the main
    // window with the project manager's.
    static void setModifiedNotifier(std::function<void()> notifier);
    // Through the notifier installed above (nothing without one).
    static void markProjectModified();

    static constexpr const char* defaultGridName = "Sequences";

    SequenceManager();
    ~SequenceManager() override;

    // ---- sequences

    // A new sequence under the scene identifier, not initialised yet; null
    // (reported) for identifier 0 or one already in use. It sits in no cell.
    SequenceBackend* addSequence(SceneID id);
    // The removal itself, without undo: the sequence leaves its cell and is
    // deleted; when it was the edited one, the first other sequence is
    // edited. The completion runs once, also for an unknown identifier.
    void eraseSequence(SceneID id, const std::function<void()>& completion = {});

    // Two-phase creation: the render scene first (the blueprint's
    // identifier, or a new one), then the sequence on the GUI thread, placed
    // at the cell and set up. Unless doNotEdit it becomes the edited one.
    void createSequence(SequenceCallback callback, Cell cell, bool doNotEdit,
                        std::shared_ptr<const SequenceBlueprint> blueprint);
    // Creation in the context of the edited sequence's map, undoable with
    // pushUndo (undo removes it, redo brings it back under the same scene
    // identifier and content). Without a current map the callback gets null.
    void createSequenceAt(SequenceCallback callback, Cell cell, std::shared_ptr<const SequenceBlueprint> blueprint,
                          bool pushUndo);
    // The first sequence of a new project, edited; the callback gets it.
    void createFirstSequence(SequenceCallback callback = {});

    // The cell holding the sequence; nullopt when no grid holds it.
    std::optional<Cell> cellOfSequence(SceneID id) const;

    // ---- grids

    std::vector<SequencesGrid*> grids() const;
    SequencesGrid* grid(SequencesGridID id) const;
    SequencesGrid* editedSequencesGrid() const { return m_editedGrid; }
    SequencesGridID addDefaultSequencesGrid();
    // A grid from a project file; null (warned) for a damaged record or an
    // identifier in use.
    SequencesGrid* addSequencesGrid(const SequencesGridBlueprint& blueprint);

    // A project's grids and sequences, after clear(false): damaged grids
    // are left out (reported); each sequence goes to its recorded cell (the
    // first free one when that is not free) and sets itself up; then the
    // first grid holding a sequence is edited with its first sequence. The
    // completion runs once, when every sequence has finished.
    void loadFromBlueprint(const SequencerBlueprint& blueprint, std::function<void()> completion);

    // ---- clipboard

    bool hasSequenceInClipboard() const { return bool(m_clipboard); }
    std::shared_ptr<const SequenceBlueprint> clipboard() const { return m_clipboard; }

    bool isClearing() const { return m_clearing; }
    // Resets everything (project closed or a new one); withDefault adds the
    // default grid and a first sequence. The completion runs once.
    void clear(bool withDefault, const std::function<void()>& completion);
    bool hasSequence(SceneID id) const;
    // It exists and has finished its set-up, and the main window is not
    // closing: the apply operations refuse any other.
    bool isSequenceAvailable(SceneID id) const;
    // Null when absent.
    SequenceBackend* sequence(SceneID id) const;
    // The name of the scene's sequence, shown in the history's entries;
    // empty when there is no such sequence or no manager.
    static QString sequenceNameOf(SceneID id);
    std::vector<SceneID> sequenceIds() const;
    // The name told apart from those of the other sequences than the one of
    // that scene (uniqueCountedName).
    QString uniqueSequenceName(const QString& requested, SceneID except) const;
    // Forwarded to the sequence; for an unknown one a debug line is logged
    // and the completion runs. A rebuild from a record replaces the groups
    // the sequence has.
    void initSequenceFromBlueprint(SceneID id, const std::shared_ptr<SequenceBlueprint>& blueprint,
                                   const std::function<void()>& completion);
    void switchSequenceToMapping(SceneID id, MappingID mapping, bool rebuildGroups, bool markModified,
                                 const std::function<void()>& completion);

    // ---- groups in sequences. Each completion and callback runs once; an
    // undoable edit keeps the identifiers it made, so that its redo brings
    // back the same group and render group.

    using GroupCallback = std::function<void(OV_GroupContent*)>;
    // The slot addGroupInSeq below, whose callback gets the new group
    // (null when none was made).
    void addGroupInSeq(SceneID sceneID, bool addActionUndo, bool transferSelectedObjects, int forceId,
                       RenderGroupID requestedRid, GroupCallback callback);
    // To a place in the group list (0 in front). An unknown sequence or
    // group is warned about and only runs the completion.
    void moveGroupInSequence(SceneID sceneID, quint32 groupId, int newIndex, std::function<void()> completion,
                             bool pushUndo);
    void moveGroupInEditedSequence(quint32 groupId, int newIndex, std::function<void()> completion, bool pushUndo);
    // The selected shapes of the sequence's map with the group that holds
    // each, back groups first and back objects first within a group;
    // shapes whose transfer is under way are left out.
    void collectSelectedObjects(SceneID sceneID, std::vector<TransferedObject>& out) const;
    void moveObjectsToGroup(SceneID sceneID, quint32 targetGroup, std::vector<TransferedObject> transfers,
                            std::function<void()> completion);
    // Shapes whose objects are between two groups.
    std::vector<MappingGeoObjectID> objectsInTransit() const { return m_transfered; }

    // ---- shapes in sequences

    // Per sequence, the group that receives a new object (else the current).
    using GroupChoice = SequenceShapes::GroupChoice;
    using GroupObjectBlueprints = SequenceShapes::GroupObjectBlueprints;
    // The group objects of an existing shape, one in every sequence of the
    // map; while they are made, (map, shape) is a pending creation.
    void addMappingGeoObjectToSequences(MappingID map, MappingGeoObjectID shape, const GroupChoice& groups,
                                        std::function<void()> completion, GroupObjectBlueprints blueprints = {});
    void addMappingGeoObjectsToSequences(MappingID map, const std::vector<MappingGeoObjectID>& shapes,
                                         std::function<void()> completion);
    // A new shape of the map from its record (under the record's identifier
    // when it is not 0), with its objects in every sequence of the map; the
    // map's selection is cleared first and the new shape selected last. The
    // completion runs once, on this thread, with the shape (0 when the map
    // could not make it, and then nothing else is done). No undo step.
    void addMappingGeoObjectFromBlueprint(MappingID map, const MappingGeoObjectBlueprint& blueprint,
                                          const GroupChoice& groups,
                                          std::function<void(MappingGeoObjectID)> completion,
                                          GroupObjectBlueprints blueprints = {});
    // Runs when a player shape is made that way (the main window shows its
    // sources panel).
    static void setPlayerShapeNotifier(std::function<void()> notifier);
    // Nothing but the completion when the sequence or the group is gone.
    void restoreGroupObject(MappingGeoObjectID shape, SceneID sceneID, quint32 groupId,
                            std::shared_ptr<GroupObjectBlueprint> blueprint, std::function<void()> completion);
    void setGroupObjectsVisible(SceneID sceneID, quint32 groupId, const std::vector<MappingGeoObjectID>& shapes,
                                bool visible);
    // Hands the record to the effects of that group of the sequence; the
    // completion runs once, with false (and the result is false) when the
    // sequence or the group is gone.
    bool applyGroupEffectsBlueprint(SceneID sceneID, quint32 groupId, std::shared_ptr<GroupEffectsBlueprint> blueprint,
                                    std::function<void(bool)> completion);
    // The player objects of the edited sequence whose shapes are selected.
    std::vector<GroupObject*> selectedPlayersOfEditedSequence() const;

    // The operator's switch of the master clipping: one undo step.
    void clipMasterShaders(bool clipped);
    bool areMasterShadersClipped() const { return m_masterShadersClipped; }
    // The window's list of post-shaders over every displayed sequence; null
    // without a window.
    PostshaderListBackend* masterShadersListBackend() const;
    // The sequence holding the player object; null (reported) when the
    // object is not a player or no sequence holds it.
    SequenceBackend* sequenceWithPlayer(const GroupObject* player) const;

    // ---- the edited sequence

    SequenceBackend* editedSequence() const { return m_editedSequence; }
    bool isEditedSequence(SceneID id) const;
    // The operator's choice, made on every computer of a synchronised
    // session (this one included, once the call comes back); at once here
    // while the choice is not distributed. 0 leaves nothing edited, here
    // only.
    void setEditedSequence(SceneID id);
    // A choice that arrived: an identifier of no sequence is reported and
    // changes nothing.
    void setEditedSequenceLocally(SceneID id);
    // The change signals run again for the edited sequence.
    void reeditSequence(SceneID id);
    // How the choice reaches the session (empty: made here at once).
    // onNetSynchronizerInitialized installs the call of the manager's own
    // "/setEditedSequence" handle.
    void setEditedSequenceDistributor(std::function<void(const netsync::Args&)> distribute);
    // Runs on any thread; reads the first argument as a 32-bit unsigned
    // scene identifier (anything else is refused with a warning) and
    // applies it on the GUI thread unless the manager is gone by then.
    std::function<void(const netsync::Args&)> editedSequenceReceiver();

    // ---- bindable actions: blackout, previous and next tab, group above
    // and below in the edited sequence.
    AssignableInterfaceBase* assignableInterface() const;
    // The Blackout action's feedback follows what the displayer shows: 1
    // while nothing is displayed, 0 otherwise.
    void followDisplayer(SequenceDisplayer* displayer);
    void sendBlackoutFeedback(SceneID displayed) const;

    // ---- access

    // Empty on the GUI thread (without calling take), take() elsewhere.
    static ThreadAwareLocker lockIfNotGuiThread(const std::function<ThreadAwareLocker()>& take);
    // The manager's lock through lockIfNotGuiThread.
    ThreadAwareLocker lock() const;

    // Each returns whether the function ran.
    bool applyOnSequence(SceneID id, const SequenceFunction& function) const;
    bool applyOnEditedSequence(const SequenceFunction& function) const;
    bool applyOnCurrentGroupOfEditedSequence(const GroupFunction& function) const;
    // The group of that id in the sequence (or the edited one); false when
    // the sequence or the group is missing.
    bool applyOnGroupOfSequence(SceneID id, quint32 groupId, const GroupFunction& function) const;
    bool applyOnGroupOfEditedSequence(quint32 groupId, const GroupFunction& function) const;

    // ---- shapes whose group objects are being created

    using PendingShapeCreation = std::pair<MappingID, MappingGeoObjectID>;
    // From the start of a shape's group-object creation until the last
    // sequence has it; each pair at most once.
    void addPendingShapeCreation(MappingID map, MappingGeoObjectID shape);
    void removePendingShapeCreation(MappingID map, MappingGeoObjectID shape);
    // Takes the pending lock into wrapper (held while it lives) and returns
    // the pairs. Copy them and release the wrapper before working on them.
    const std::vector<PendingShapeCreation>& lockPendingShapeCreations(ThreadAwareLocker& wrapper) const;

    // ---- what the maps ask

    // A shape that holds the point, in the edited sequence's map, is visible
    // there. Without such a map it logs "SequenceManager::isVisibleInEditedSequence
    // Current mappingID is not ok !" (at most 20 times a run) and says false.
    bool isVisibleInEditedSequence(const MappingPoint& point) const;
    // One of the shape's group objects belongs to the edited sequence's
    // scene and is visible; false when nothing is edited.
    bool isObjectVisibleInEditedSequence(const MappingGeoObject& shape) const;
    bool isObjectVisibleInSequence(SceneID id, const MappingGeoObject& shape) const;
    // The current group of the edited sequence shows the shape: for a curve,
    // a visible group object of it draws in that group; for a player, one of
    // its group objects is in that group. False without a current group.
    bool isInCurrentGroupOfEditedSequence(const MappingGeoObject& shape) const;

    // Fill the members of the map side that come from the edited sequence.
    // They ask the manager on each call; with no manager or no edited
    // sequence every point and shape is visible and no group is current.
    static void completeEditorAccess(Mapping::EditorAccess& access);
    static void completeMappingServices(MappingManager::Services& services);

signals:
    void sequencesGridsChanged();
    void sequencesListChanged();
    void editedSequencesGridChanged();
    void masterShadersClippingChanged();
    void sequenceUnedited(OV2::SceneID);
    void editedSequenceChanged();
    void editedSequenceAboutToChange();
    // After a sequence was marked as a draft, or no longer.
    void sequenceMarkedAsDraft(OV2::SceneID, bool);
    void hasSequenceInClipboardChanged();
    void editedSequenceInitialized();
    void currentGroupChanged();
    void sequenceAdded(const OV2::SequenceBackend* sequence);
    // Before the sequence is deleted: the playback engine lets go of it.
    void sequenceAboutToBeDestroyed(const OV2::SequenceBackend* sequence);

public slots:
    void removeSequencesGrid(OV2::SequencesGridID sgid);
    void setEditedSequencesGrid(OV2::SequencesGridID sgid);
    void nextSequencesGrid();
    void previousSequencesGrid();
    // An empty sequence at the cell, one undo step; with
    // displayAfterCreation it is displayed once made.
    void addSequenceAt(OV2::SequencesGridID sgid, QPoint coord, bool displayAfterCreation);
    // Refused while fewer than two sequences remain (unless clearing).
    void removeSequence(OV2::SceneID sceneID, bool addActionUndo = true);
    // The displayer shows nothing (blackout).
    void unsetDisplayedSequence();
    void copySequence(OV2::SceneID sceneID);
    void cutSequence(OV2::SceneID sceneID);
    void pasteSequenceAt(OV2::SequencesGridID sgid, QPoint coord);
    void duplicateSequence(OV2::SceneID sceneID);
    // A sequence marked as a draft stops being displayed first.
    void markSequenceAsDraft(OV2::SceneID sceneID, bool draft, bool pushAsUndoRedoAction);
    void selectGroupAboveCurrentActive();
    void selectGroupBelowCurrentActive();
    // Whether the master post-shaders draw only inside the shapes; passed
    // to the render side's outputs. Starts from the settings.
    void toggleMasterShadersClipping(bool clipped);
    void deleteGroupInCurrentSeq(GroupID idGroup, bool addActionUndo = true);
    // The last group of a sequence stays; an unknown group is warned about.
    // With addActionUndo the group's shapes leave the map too (a
    // DeleteAction), in the same undo step; undo gives the group back whole
    // under its former identifiers, then the shapes with their objects in
    // every sequence, the group's own included.
    void deleteGroupInSeq(SceneID sceneID, GroupID idGroup, bool addActionUndo = true);
    void addGroupInCurrentSeq(bool addActionUndo = true, int forceId = -1);
    // A group in front of the sequence's others (the sequence's limit
    // holds: a full sequence only runs the callback). With
    // transferSelectedObjects the selected shapes' objects move into it. A
    // sequence that is gone is reported and only runs the callback.
    void addGroupInSeq(SceneID sceneID, bool addActionUndo = true, bool transferSelectedObjects = true,
                       int forceId = -1, RenderGroupID requestedRid = RenderGroupID(),
                       std::function<void()> callback = std::function<void()>());
    void moveSelectedFaceForward();
    void moveSelectedFaceBackward();
    void moveSelectedFaceToFront();
    void moveSelectedFaceToBack();
    // Checks that a sequence holds the player object (a fatal check).
    void findSequenceWithPlayer(const GroupObject* player);

private slots:
    // Registers "/setEditedSequence" with the network synchroniser (again
    // on each call: the new handle replaces the one held).
    void onNetSynchronizerInitialized();

public:
    Q_INVOKABLE bool hasOnlyOneSequence() const { return m_sequences.size() == 1; }
    Q_INVOKABLE OV2::SequencesGridID addNewSequencesGrid();
    // The displayer shows the edited sequence (nothing edited and nothing
    // displayed count as the same).
    Q_INVOKABLE bool isEditedSequenceSameThanDisplayed() const;

private:
    // The swap and its signals; null leaves nothing edited.
    void changeEditedSequence(SequenceBackend* target);
    void createAssignableInterface();
    SequenceBackend* findSequence(SceneID id) const;
    SequencesGrid* insertGrid(SequencesGridID id, QSize size, const QString& name);
    void wireGrid(SequencesGrid& grid);
    void setClipboard(std::shared_ptr<SequenceBlueprint> blueprint);
    QList<QObject*> gridsForQml() const;
    QList<QObject*> sequencesForQml() const;

    std::vector<std::unique_ptr<SequencesGrid>> m_grids;
    quint32 m_nextGridId = 1;
    SequencesGrid* m_editedGrid = nullptr;
    std::shared_ptr<SequenceBlueprint> m_clipboard;
    bool m_clearing = false;
    std::vector<std::unique_ptr<SequenceBackend>> m_sequences;
    SequenceBackend* m_editedSequence = nullptr;
    mutable ThreadAwareMutex m_mutex{LockRank::SequenceManager};
    std::vector<MappingGeoObjectID> m_transfered;
    std::function<void(const netsync::Args&)> m_distributeEdited;
    std::unique_ptr<NetSession::DistributedFunction> m_editedSequenceCall;
    std::unique_ptr<AssignableInterfaceBase> m_assignableInterface;
    mutable ThreadAwareMutex m_pendingMutex{LockRank::SequencePending};
    std::vector<PendingShapeCreation> m_pendingShapeCreations;
    bool m_masterShadersClipped = initialMasterShadersClipping();
    // What the undoable actions reach of the sequences, installed while the
    // manager lives.
    std::unique_ptr<SequenceActionLinks> m_actionLinks;
    static bool initialMasterShadersClipping();
};

} // namespace OV2
