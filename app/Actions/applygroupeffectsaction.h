#pragma once

// Undoable replacement of the whole effect state of one group of a sequence
// by a snapshot (a preset, the defaults, another group's effects); undo
// puts the group's former effects back.

#include "app/Actions/sequenceaction.h"
#include "src/core/base/ids.h"

#include <QtGlobal>

#include <memory>

namespace OV2 {

class GroupEffectsBlueprint;

class ApplyGroupEffectsAction : public SequenceAction
{
public:
    ApplyGroupEffectsAction(SceneID sceneId, quint32 groupId, std::shared_ptr<GroupEffectsBlueprint> newBlueprint,
                            std::shared_ptr<GroupEffectsBlueprint> backupBlueprint);
    // Takes the group's current effects as the backup.
    ApplyGroupEffectsAction(SceneID sceneId, quint32 groupId, std::shared_ptr<GroupEffectsBlueprint> newBlueprint);

    // Without both states (the group was not found, no snapshot given) the
    // action could not be undone: callers push it only when this holds.
    bool isComplete() const { return m_newBlueprint && m_backupBlueprint; }

    // The current effects of a group of a sequence; null when either is gone.
    static std::shared_ptr<GroupEffectsBlueprint> snapshotOf(SceneID sceneId, quint32 groupId);
    // Applies a snapshot to the group; done runs once in every case (a group
    // that is gone or a null snapshot is logged).
    static void apply(SceneID sceneId, quint32 groupId, const std::shared_ptr<GroupEffectsBlueprint>& blueprint,
                      const Completion& done);

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    SceneID m_groupSceneId;
    quint32 m_groupId;
    std::shared_ptr<GroupEffectsBlueprint> m_newBlueprint;
    std::shared_ptr<GroupEffectsBlueprint> m_backupBlueprint;
};

// The defaults applied to a group.
class ResetGroupEffectsAction : public ApplyGroupEffectsAction
{
public:
    ResetGroupEffectsAction(SceneID sceneId, quint32 groupId);
};

// Copies the effects of one group onto another, as the source had them when
// the copy was made; undo gives the target its own back.
class CopyGroupEffectsAction : public SequenceAction
{
public:
    CopyGroupEffectsAction(SceneID sourceScene, quint32 sourceGroup, SceneID targetScene, quint32 targetGroup);

    bool isComplete() const { return m_source.blueprint && m_target.blueprint; }

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    struct Snapshot
    {
        SceneID scene;
        quint32 group = 0;
        std::shared_ptr<GroupEffectsBlueprint> blueprint;
    };
    Snapshot m_source;
    Snapshot m_target;
};

// Pushes the action, not yet done, when it can be undone; otherwise drops
// it with a log line. Returns whether it was pushed.
bool pushGroupEffectsAction(std::unique_ptr<ApplyGroupEffectsAction> action);
bool pushGroupEffectsAction(std::unique_ptr<CopyGroupEffectsAction> action);

} // namespace OV2
