/*
 * Moves preset records into and out of a group through one template, with a kind type supplying
 * capture, apply and defaults. Applying a preset, resetting and restoring all meet in
 * applyBlueprint, which either applies the record at once or pushes an undoable step. The saved
 * state has two uses: restoreSavedState applies it, and undoable steps take it as the record to go
 * back to. Completion callbacks travel down the whole chain, because applying may finish later
 * than the call.
 */
#include "app/presets/presettargetgroup.h"

#include "app/Groups/groupcontentblueprint.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "src/core/base/calledonce.h"

#include <QDebug>

namespace OV2 {

namespace {

using Done = PresetTarget::Done;

// One undo step on the group: the first redo finishes the application, a
// later redo after an undo does not call done again.
template<class Blueprint, class Apply>
void pushUndoable(OV_GroupContent& group, std::shared_ptr<Blueprint> blueprint, std::shared_ptr<Blueprint> backup,
                  Apply apply, Done done)
{
    Done finish = calledOnce(std::move(done));
    auto redo = [blueprint, apply, finish](OV_GroupContent& g, std::function<void()> stepDone) {
        apply(g, blueprint, [finish, stepDone] {
            finish();
            stepDone();
        });
    };
    // Undo reports only to the step's own completion; the caller's done belongs to redo.
    auto undo = [backup, apply](OV_GroupContent& g, std::function<void()> stepDone) {
        apply(g, backup, std::move(stepDone));
    };
    group.pushEffectsUndoAction(redo, undo, false);
}

} // namespace

// ---- the whole group: effects and properties

std::shared_ptr<GroupPresetBlueprint> GroupPresetKind::capture(OV_GroupContent& group)
{
    const std::shared_ptr<GroupContentBlueprint> whole = group.blueprint();
    auto record = std::make_shared<GroupPresetBlueprint>();
    record->effects = whole->groupEffects;
    record->properties = whole->properties;
    return record;
}

// A chain of two steps: the effects backend calls applyProperties when it is finished, and that
// passes done on to the group. done is called unchecked here, so it must not be empty.
void GroupPresetKind::apply(OV_GroupContent& group, const std::shared_ptr<GroupPresetBlueprint>& blueprint, Done done)
{
    // Only the properties are filled in, since the effects go through their own backend.
    auto properties = std::make_shared<GroupContentBlueprint>();
    properties->properties = blueprint ? blueprint->properties : nullptr;
    // The group may be destroyed before the effects are in, so the continuation holds a guard
    // instead of a reference and then just calls done.
    const ObjectGuard<OV_GroupContent> self = group.guard();
    // The flag is ignored: the properties are applied whatever the effects step reports, and also
    // when there is no effects step.
    auto applyProperties = [self, properties, done](bool) {
        if (OV_GroupContent* g = self.get())
            g->applyBlueprint(properties, done);
        else
            done();
    };
    GroupEffectsBackend* effects = group.groupEffectsBackend();
    if (effects && blueprint && blueprint->effects)
        effects->applyBlueprint(blueprint->effects, applyProperties);
    else
        applyProperties(false);
}

std::shared_ptr<GroupPresetBlueprint> GroupPresetKind::defaults()
{
    auto defaults = std::make_shared<GroupPresetBlueprint>();
    defaults->properties = std::make_shared<GroupPropertiesBlueprint>();
    defaults->effects = makeDefaultGroupEffectsBlueprint();
    return defaults;
}

// ---- the group's properties alone

std::shared_ptr<GroupPropertiesBlueprint> GroupPropertiesPresetKind::capture(OV_GroupContent& group)
{
    return group.blueprint()->properties;
}

void GroupPropertiesPresetKind::apply(OV_GroupContent& group, const std::shared_ptr<GroupPropertiesBlueprint>& blueprint,
                                      Done done)
{
    auto record = std::make_shared<GroupContentBlueprint>();
    record->properties = blueprint;
    group.applyBlueprint(record, std::move(done));
}

std::shared_ptr<GroupPropertiesBlueprint> GroupPropertiesPresetKind::defaults()
{
    return std::make_shared<GroupPropertiesBlueprint>();
}

// ---- what both targets do

template<class Kind>
GroupWidePresetTarget<Kind>::GroupWidePresetTarget(OV_GroupContent* group)
    : m_group(group ? group->guard() : ObjectGuard<OV_GroupContent>{})
{
}

template<class Kind>
typename GroupWidePresetTarget<Kind>::BlueprintPtr GroupWidePresetTarget<Kind>::captureBlueprint() const
{
    OV_GroupContent* group = m_group.get();
    return group ? Kind::capture(*group) : nullptr;
}

// Once the group is gone, the preset is built around a null record.
template<class Kind>
std::unique_ptr<typename Kind::PresetClass> GroupWidePresetTarget<Kind>::createPresetFrom() const
{
    return std::make_unique<typename Kind::PresetClass>(captureBlueprint());
}

template<class Kind>
void GroupWidePresetTarget<Kind>::randomize(bool, Done done)
{
    qWarning("Not yet implemented");
    if (done)
        done();
}

// Only the preset's class counts; its contents are not looked at.
template<class Kind>
bool GroupWidePresetTarget<Kind>::isCompatibleWithPreset(const Preset& preset) const
{
    return dynamic_cast<const typename Kind::PresetClass*>(&preset) != nullptr;
}

template<class Kind>
void GroupWidePresetTarget<Kind>::applyPreset(Preset* preset, bool undoable, Done done)
{
    // A null preset and one of the other kind both give null here, so they end in done with the
    // group unchanged.
    auto ours = dynamic_cast<typename Kind::PresetClass*>(preset);
    BlueprintPtr blueprint = ours ? ours->takeBlueprint() : nullptr;
    if (!blueprint) {
        if (done)
            done();
        return;
    }
    applyBlueprint(std::move(blueprint), undoable, std::move(done));
}

template<class Kind>
void GroupWidePresetTarget<Kind>::saveCurrentState()
{
    m_savedState = captureBlueprint();
}

template<class Kind>
void GroupWidePresetTarget<Kind>::restoreSavedState(Done done)
{
    if (!m_savedState) {
        if (done)
            done();
        return;
    }
    // The saved record is kept, so the same state can be restored again.
    applyBlueprint(m_savedState, false, std::move(done));
}

template<class Kind>
void GroupWidePresetTarget<Kind>::resetToDefaults(bool undoable, Done done)
{
    applyBlueprint(Kind::defaults(), undoable, std::move(done));
}

template<class Kind>
void GroupWidePresetTarget<Kind>::applyBlueprint(BlueprintPtr blueprint, bool undoable, Done done)
{
    Done finish = calledOnce(std::move(done));
    OV_GroupContent* group = m_group.get();
    if (!group || !blueprint) {
        finish();
        return;
    }
    if (!undoable) {
        Kind::apply(*group, blueprint, finish);
        return;
    }
    // The backup is not renewed between applications. With state S saved, applying A and then B
    // gives two steps that both undo to S, so undoing B does not bring back A.
    if (!m_savedState)
        saveCurrentState();
    // The step holds its own pointer to the backup, so a later saveCurrentState does not change
    // what this step undoes to.
    pushUndoable(*group, std::move(blueprint), m_savedState, &Kind::apply, finish);
}

// The member definitions are visible only in this source file and the header declares both
// instantiations extern, so a new kind needs a line in both places or it will not link.
template class GroupWidePresetTarget<GroupPresetKind>;
template class GroupWidePresetTarget<GroupPropertiesPresetKind>;

} // namespace OV2
