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

#include "app/sequences/sequencebackend.h"
#include "app/singletoncontroller.h"
#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingmanager.h"

#include <functional>
#include <memory>
#include <vector>

class OV_GroupContent;

namespace OV2 {

class MappingGeoObject;
class MappingPoint;

class SequenceManager : public SingletonController<SequenceManager>
{
    Q_OBJECT
    Q_PROPERTY(OV2::SequenceBackend* editedSequence READ editedSequence NOTIFY editedSequenceChanged)

public:
    using SequenceFunction = std::function<void(SequenceBackend&)>;
    using GroupFunction = std::function<void(OV_GroupContent&)>;

    SequenceManager();
    ~SequenceManager() override;

    // ---- sequences

    // A new sequence under the scene identifier, not initialised yet; null
    // (reported) for identifier 0 or one already in use.
    SequenceBackend* addSequence(SceneID id);
    // Deletes the sequence; when it was the edited one nothing is edited.
    void removeSequence(SceneID id);
    bool hasSequence(SceneID id) const;
    // It exists and has finished its set-up, and the main window is not
    // closing: the apply operations refuse any other.
    bool isSequenceAvailable(SceneID id) const;
    // Null when absent.
    SequenceBackend* sequence(SceneID id) const;
    std::vector<SceneID> sequenceIds() const;

    // ---- the edited sequence

    SequenceBackend* editedSequence() const { return m_editedSequence; }
    bool isEditedSequence(SceneID id) const;
    // 0, or an identifier of no sequence, leaves nothing edited.
    void setEditedSequence(SceneID id);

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
    void sequencesListChanged();
    void editedSequenceAboutToChange();
    void sequenceUnedited(OV2::SceneID sceneID);
    void editedSequenceChanged();
    void currentGroupChanged();
    // Before the sequence is deleted: the playback engine lets go of it.
    void sequenceAboutToBeDestroyed(const OV2::SequenceBackend* seq);

private:
    SequenceBackend* findSequence(SceneID id) const;

    std::vector<std::unique_ptr<SequenceBackend>> m_sequences;
    SequenceBackend* m_editedSequence = nullptr;
    mutable ThreadAwareMutex m_mutex;
};

} // namespace OV2
