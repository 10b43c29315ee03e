/*
 * Captures, applies and restores the settings of one group for two preset targets, one covering
 * effects and properties together, the other the properties alone. Both take the same path:
 * applyPreset and resetToDefaults end in applyBlueprint, which either applies the record directly
 * or pushes an undo step whose undo applies m_savedState. The end of an operation is reported
 * through a completion callback, wrapped by once() so that repeated runs report a single time. The
 * group is held through a guard and looked up again when needed, because it can be gone by then.
 */
#include "app/Effects/presettargetgroup.h"

#include "app/Groups/groupcontentblueprint.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupeffectsblueprint.h"

#include <QDebug>

namespace OV2 {

namespace {

using Done = PresetTarget::Done;

// Calls done once, however often the returned function runs.
Done once(Done done)
{
    // An empty done becomes a no-op, so the returned function can be called without a check.
    // Copies of that function share this one state: after one copy has run, the others do nothing.
    auto pending = std::make_shared<Done>(done ? std::move(done) : Done([] {}));
    return [pending] {
        if (!*pending)
            return;
        // Emptied before the call, so a done that runs the returned function again finds nothing
        // pending instead of calling itself.
        Done d = std::move(*pending);
        *pending = nullptr;
        d();
    };
}

// The group's effects first, then its properties; done when both are in.
void applyToGroup(OV_GroupContent& group, const std::shared_ptr<GroupPresetBlueprint>& blueprint, Done done)
{
    auto properties = std::make_shared<GroupContentBlueprint>();
    properties->properties = blueprint ? blueprint->properties : nullptr;
    // The callback keeps the guard and not the reference, since the group may be gone when the
    // effects are in; done is called even then.
    const ObjectGuard<OV_GroupContent> self = group.guard();
    auto applyProperties = [self, properties, done](bool) {
        if (OV_GroupContent* g = self.get())
            g->applyBlueprint(properties, done);
        else
            done();
    };
    GroupEffectsBackend* effects = group.groupEffectsBackend();
    // Without a backend or an effects record the group's effects stay as they are and the
    // properties follow at once.
    if (effects && blueprint && blueprint->effects)
        effects->applyBlueprint(blueprint->effects, applyProperties);
    else
        applyProperties(false);
}

void applyPropertiesToGroup(OV_GroupContent& group, const std::shared_ptr<GroupPropertiesBlueprint>& blueprint,
                            Done done)
{
    // Only the properties are set in this record; its groupEffects member is left as constructed.
    auto record = std::make_shared<GroupContentBlueprint>();
    record->properties = blueprint;
    group.applyBlueprint(record, std::move(done));
}

// One undo step on the group: the first redo finishes the application, a
// later redo after an undo does not call done again.
template<class Blueprint, class Apply>
void pushUndoable(OV_GroupContent& group, std::shared_ptr<Blueprint> blueprint, std::shared_ptr<Blueprint> backup,
                  Apply apply, Done done)
{
    // Made once outside the redo function, so that all its runs share the same pending completion.
    // On redo, undo, redo, done is called in the first redo only, while stepDone is called in
    // both.
    Done finish = once(std::move(done));
    auto redo = [blueprint, apply, finish](OV_GroupContent& g, std::function<void()> stepDone) {
        apply(g, blueprint, [finish, stepDone] {
            finish();
            stepDone();
        });
    };
    auto undo = [backup, apply](OV_GroupContent& g, std::function<void()> stepDone) {
        // The undo applies the backup the same way but reports to the undo step alone, never to
        // done.
        apply(g, backup, std::move(stepDone));
    };
    group.pushEffectsUndoAction(redo, undo, false);
}

} // namespace

// ---- the whole group

GroupPresetTarget::GroupPresetTarget(OV_GroupContent* group)
    : m_group(group ? group->guard() : ObjectGuard<OV_GroupContent>{})
{
}

GroupPresetTarget::BlueprintPtr GroupPresetTarget::captureBlueprint() const
{
    OV_GroupContent* group = m_group.get();
    if (!group)
        return nullptr;
    const std::shared_ptr<GroupContentBlueprint> whole = group->blueprint();
    auto record = std::make_shared<GroupPresetBlueprint>();
    // The record shares the two parts with the group's content blueprint through their pointers;
    // they are not copied here.
    record->effects = whole->groupEffects;
    record->properties = whole->properties;
    return record;
}

std::unique_ptr<GroupPreset> GroupPresetTarget::createPresetFrom() const
{
    // With the group gone the capture is null, and the preset is still created, on a null
    // blueprint.
    return std::make_unique<GroupPreset>(captureBlueprint());
}

void GroupPresetTarget::randomize(bool, Done done)
{
    qWarning("Not yet implemented");
    if (done)
        done();
}

bool GroupPresetTarget::isCompatibleWithPreset(Preset* preset) const
{
    // A null preset counts as incompatible too, since the cast of null gives null.
    return dynamic_cast<GroupPreset*>(preset) != nullptr;
}

void GroupPresetTarget::applyPreset(Preset* preset, bool undoable, Done done)
{
    auto groupPreset = dynamic_cast<GroupPreset*>(preset);
    BlueprintPtr blueprint = groupPreset ? groupPreset->takeBlueprint() : nullptr;
    // A preset of another kind and one without a blueprint end alike: nothing is changed and done
    // is still called.
    if (!blueprint) {
        if (done)
            done();
        return;
    }
    applyBlueprint(std::move(blueprint), undoable, std::move(done));
}

void GroupPresetTarget::saveCurrentState()
{
    m_savedState = captureBlueprint();
}

void GroupPresetTarget::restoreSavedState(Done done)
{
    if (!m_savedState) {
        if (done)
            done();
        return;
    }
    // Passed as a copy of the pointer, so the saved state remains and can be restored again. No
    // undo step is pushed.
    applyBlueprint(m_savedState, false, std::move(done));
}

void GroupPresetTarget::resetToDefaults(bool undoable, Done done)
{
    auto defaults = std::make_shared<GroupPresetBlueprint>();
    defaults->properties = std::make_shared<GroupPropertiesBlueprint>();
    // The default effects have to be given explicitly: a null effects record would make
    // applyToGroup skip the effects and reset the properties alone.
    defaults->effects = makeDefaultGroupEffectsBlueprint();
    applyBlueprint(std::move(defaults), undoable, std::move(done));
}

void GroupPresetTarget::applyBlueprint(BlueprintPtr blueprint, bool undoable, Done done)
{
    Done finish = once(std::move(done));
    OV_GroupContent* group = m_group.get();
    if (!group || !blueprint) {
        finish();
        return;
    }
    if (!undoable) {
        applyToGroup(*group, blueprint, finish);
        return;
    }
    // The backup is taken only when none exists, and it must be taken before the step is pushed.
    // From state S, applying A and then B undoably gives both steps the backup S, so undoing B
    // applies S, not A, until saveCurrentState is called again.
    if (!m_savedState)
        saveCurrentState();
    pushUndoable(*group, std::move(blueprint), m_savedState, &applyToGroup, finish);
}

// ---- the group's properties

GroupPropertiesPresetTarget::GroupPropertiesPresetTarget(OV_GroupContent* group)
    : m_group(group ? group->guard() : ObjectGuard<OV_GroupContent>{})
{
}

GroupPropertiesPresetTarget::BlueprintPtr GroupPropertiesPresetTarget::captureBlueprint() const
{
    OV_GroupContent* group = m_group.get();
    // Null when the group is gone, which a later restoreSavedState treats as nothing saved.
    return group ? group->blueprint()->properties : nullptr;
}

std::unique_ptr<GroupPropertiesPreset> GroupPropertiesPresetTarget::createPresetFrom() const
{
    return std::make_unique<GroupPropertiesPreset>(captureBlueprint());
}

void GroupPropertiesPresetTarget::randomize(bool, Done done)
{
    qWarning("Not yet implemented");
    if (done)
        done();
}

bool GroupPropertiesPresetTarget::isCompatibleWithPreset(Preset* preset) const
{
    return dynamic_cast<GroupPropertiesPreset*>(preset) != nullptr;
}

void GroupPropertiesPresetTarget::applyPreset(Preset* preset, bool undoable, Done done)
{
    auto propertiesPreset = dynamic_cast<GroupPropertiesPreset*>(preset);
    BlueprintPtr blueprint = propertiesPreset ? propertiesPreset->takeBlueprint() : nullptr;
    if (!blueprint) {
        if (done)
            done();
        return;
    }
    applyBlueprint(std::move(blueprint), undoable, std::move(done));
}

void GroupPropertiesPresetTarget::saveCurrentState()
{
    m_savedState = captureBlueprint();
}

void GroupPropertiesPresetTarget::restoreSavedState(Done done)
{
    OV_GroupContent* group = m_group.get();
    // This applies directly instead of through applyBlueprint, so it has to check the group
    // itself.
    if (!m_savedState || !group) {
        if (done)
            done();
        return;
    }
    applyPropertiesToGroup(*group, m_savedState, once(std::move(done)));
}

void GroupPropertiesPresetTarget::resetToDefaults(bool undoable, Done done)
{
    // The defaults are the values a newly constructed properties record holds.
    applyBlueprint(std::make_shared<GroupPropertiesBlueprint>(), undoable, std::move(done));
}

void GroupPropertiesPresetTarget::applyBlueprint(BlueprintPtr blueprint, bool undoable, Done done)
{
    Done finish = once(std::move(done));
    OV_GroupContent* group = m_group.get();
    if (!group || !blueprint) {
        finish();
        return;
    }
    if (!undoable) {
        applyPropertiesToGroup(*group, blueprint, finish);
        return;
    }
    // Same rule as for the whole group: later undoable applications share the first backup until a
    // new state is saved.
    if (!m_savedState)
        saveCurrentState();
    pushUndoable(*group, std::move(blueprint), m_savedState, &applyPropertiesToGroup, finish);
}

} // namespace OV2
