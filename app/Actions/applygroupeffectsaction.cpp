/*
 * Swaps the whole effect state of one group for a stored blueprint and puts the recorded one back
 * on undo. snapshotOf reads a group's state and apply writes one; the replacing and the copying
 * action both send redo and undo through apply and differ in which blueprint they hand over.
 * Snapshots are taken while an action is constructed, so it has to be built before the group's
 * effects change. The push functions at the end turn away actions that lack either state.
 */
#include "app/Actions/applygroupeffectsaction.h"

#define APPLYGROUPEFFECTSACTION_UNIT "app/Actions/applygroupeffectsaction"

#include "app/Actions/sequencegroupedits.h"
#include "app/Actions/undoredostack.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "src/core/base/ovcheck.h"

#include <QDebug>

namespace OV2 {

namespace {

GroupEffectsBackend* effectsOf(OV_GroupContent& group)
{
    GroupBackend* backend = group.groupBackend();
    return backend ? backend->groupEffectsBackend() : nullptr;
}
} // namespace

// Stays null when no sequence edits are installed, when the group is not found or when it has no
// effects backend; isComplete later turns that null into a refusal to push.
std::shared_ptr<GroupEffectsBlueprint> ApplyGroupEffectsAction::snapshotOf(SceneID sceneId, quint32 groupId)
{
    std::shared_ptr<GroupEffectsBlueprint> out;
    const SequenceGroupEdits* sequences = SequenceGroupEdits::installed();
    if (!sequences)
        return out;
    // out is captured by reference and returned right after, so this relies on applyOnGroup
    // running the callback before it returns.
    sequences->applyOnGroup(sceneId, groupId, [&](OV_GroupContent& group) {
        if (GroupEffectsBackend* effects = effectsOf(group))
            out = std::make_shared<GroupEffectsBlueprint>(*effects);
    });
    return out;
}

void ApplyGroupEffectsAction::apply(SceneID sceneId, quint32 groupId,
                                    const std::shared_ptr<GroupEffectsBlueprint>& blueprint, const Completion& done)
{
    SequenceGroupEdits* sequences = SequenceGroupEdits::installed();
    // The empty callback makes this a pure existence test: the result tells whether the group was
    // found before the real work starts.
    if (blueprint && sequences && sequences->applyOnGroup(sceneId, groupId, [](OV_GroupContent&) {})) {
        sequences->applyGroupEffectsBlueprint(sceneId, groupId, blueprint, [done](bool) { done(); });
        return;
    }
    qWarning().noquote() << QStringLiteral("Group effects not applied: no group %1 in the sequence %2%3")
                            .arg(groupId)
                            .arg(sceneId.value())
                            .arg(blueprint ? QString() : QStringLiteral(" or no effects to apply"));
    done();
}

ApplyGroupEffectsAction::ApplyGroupEffectsAction(SceneID sceneId, quint32 groupId,
                                                 std::shared_ptr<GroupEffectsBlueprint> newBlueprint,
                                                 std::shared_ptr<GroupEffectsBlueprint> backupBlueprint)
    : SequenceAction(sceneId)
    , m_groupSceneId(sceneId)
    , m_groupId(groupId)
    , m_newBlueprint(std::move(newBlueprint))
    , m_backupBlueprint(std::move(backupBlueprint))
{
    // The check looks at the member because the parameter has already been moved from.
    ov_verify(m_backupBlueprint != nullptr, OV_CHECK_MSG(APPLYGROUPEFFECTSACTION_UNIT, QStringLiteral("No blueprint backup, the action cannot be undone")));
}

ApplyGroupEffectsAction::ApplyGroupEffectsAction(SceneID sceneId, quint32 groupId,
                                                 std::shared_ptr<GroupEffectsBlueprint> newBlueprint)
    : ApplyGroupEffectsAction(sceneId, groupId, std::move(newBlueprint), snapshotOf(sceneId, groupId))
{
}

void ApplyGroupEffectsAction::doRedo(const Completion& done)
{
    apply(m_groupSceneId, m_groupId, m_newBlueprint, done);
}

void ApplyGroupEffectsAction::doUndo(const Completion& done)
{
    apply(m_groupSceneId, m_groupId, m_backupBlueprint, done);
}

// The defaults are the new state here, and the base constructor records the group's current
// effects for undo.
ResetGroupEffectsAction::ResetGroupEffectsAction(SceneID sceneId, quint32 groupId)
    : ApplyGroupEffectsAction(sceneId, groupId, makeDefaultGroupEffectsBlueprint())
{
}

// Both groups are captured now, so a later change to the source does not alter what redo copies.
// The target's scene goes to the base class, as the target is the group that gets edited.
CopyGroupEffectsAction::CopyGroupEffectsAction(SceneID sourceScene, quint32 sourceGroup, SceneID targetScene,
                                               quint32 targetGroup)
    : SequenceAction(targetScene)
    , m_source {sourceScene, sourceGroup, ApplyGroupEffectsAction::snapshotOf(sourceScene, sourceGroup)}
    , m_target {targetScene, targetGroup, ApplyGroupEffectsAction::snapshotOf(targetScene, targetGroup)}
{
}

void CopyGroupEffectsAction::doRedo(const Completion& done)
{
    ApplyGroupEffectsAction::apply(m_target.scene, m_target.group, m_source.blueprint, done);
}

void CopyGroupEffectsAction::doUndo(const Completion& done)
{
    ApplyGroupEffectsAction::apply(m_target.scene, m_target.group, m_target.blueprint, done);
}

namespace {
// A template because isComplete is declared separately in each of the two action classes.
template<class Action>
bool pushIfComplete(std::unique_ptr<Action> action)
{
    // The action is owned here from the call on, so a refused one is destroyed on return.
    if (!action || !UndoRedoStack::exists())
        return false;
    if (!action->isComplete()) {
        qWarning() << "Group effects edit dropped: the group's effects could not be recorded, so it could not be undone";
        return false;
    }
    UndoRedoStack::instance()->pushAction(std::move(action));
    return true;
}
} // namespace

bool pushGroupEffectsAction(std::unique_ptr<ApplyGroupEffectsAction> action)
{
    return pushIfComplete(std::move(action));
}

bool pushGroupEffectsAction(std::unique_ptr<CopyGroupEffectsAction> action)
{
    return pushIfComplete(std::move(action));
}

} // namespace OV2
