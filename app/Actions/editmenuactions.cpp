/*
 * Turns menu entries into undoable actions on whatever sequence is being edited when the entry is
 * triggered. The shape edits look up that sequence, then its map, then the shapes to change, and
 * stop quietly at the first that is absent; the group resets go from the sequence to its groups.
 * No result is kept between calls, so the entries follow a change of the edited sequence.
 */
#include "app/Actions/editmenuactions.h"

#include "app/Actions/applygroupeffectsaction.h"
#include "app/Actions/pasteaction.h"
#include "app/Actions/resetcenteraction.h"
#include "app/Actions/rotateaction.h"
#include "app/Actions/sequencegroupedits.h"
#include "app/Actions/sequencetargets.h"
#include "app/Actions/undoredostack.h"
#include "app/Actions/useasaction.h"
#include "src/geometry/boundingbox.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace OV2 {

namespace {

// The edited sequence and its map, or nothing.
std::optional<SequenceTargets::Edited> editedSequence()
{
    const SequenceTargets* targets = SequenceTargets::installed();
    return targets ? targets->edited() : std::nullopt;
}

// The map of the edited sequence, or nothing.
Mapping* editedMap()
{
    if (!MappingManager::exists())
        return nullptr;
    const std::optional<SequenceTargets::Edited> sequence = editedSequence();
    return sequence ? MappingManager::instance()->mapping(sequence->mapping) : nullptr;
}

// The sequence's groups front to back.
std::vector<SequenceGroupEdits::Group> editedGroups(SceneID sequence)
{
    const SequenceGroupEdits* groups = SequenceGroupEdits::installed();
    return groups ? groups->groupsOf(sequence) : std::vector<SequenceGroupEdits::Group>();
}

void push(std::unique_ptr<UndoRedoAction> action)
{
    // Without a stack the action is destroyed here without having been run.
    if (UndoRedoStack::exists())
        UndoRedoStack::instance()->pushAction(std::move(action));
}

void addEntry(QMenu* menu, QObject* context, const QString& text, const char* name, std::function<void()> run)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    // With context as the receiver, Qt drops the connection when context is destroyed, even if the
    // menu lives on.
    QObject::connect(action, &QAction::triggered, context, [run] { run(); });
}

} // namespace

void mirrorEditedSelection(unsigned direction)
{
    // The type is unsigned, so this one test also stops a negative number converted by the caller.
    if (direction > 3)
        return;
    // Only an empty selection is stopped here; the action gets the map and the direction, not a
    // list of shapes.
    if (Mapping* map = editedMap(); map && !map->selectedMappingGeoObjectIDs().empty())
        push(std::make_unique<SymmetryAction>(map->mappingID(), direction));
}

bool resetEditedShapeCentre(MappingGeoObjectID id)
{
    Mapping* map = editedMap();
    const MappingGeoObject* shape = map ? map->mappingGeoObject(id) : nullptr;
    // shape is null when there is no map, so past this test both map and the custom centre can be
    // used.
    if (!shape || shape->locked() || !shape->hasCustomCenter())
        return false;
    return resetCustomCenter(map->mappingID(), shape->customCenter()->handleId, true);
}

void rotateEditedSelection(float angle)
{
    Mapping* map = editedMap();
    if (!map)
        return;
    std::list<MappingGeoObjectID> shapes;
    BoundingBox box = BoundingBox::startBox();
    for (MappingGeoObjectID id : map->selectedMappingGeoObjectIDs())
        if (const MappingGeoObject* shape = map->mappingGeoObject(id); shape && !shape->locked()) {
            shapes.push_back(id);
            // Locked shapes are left out of the box as well as the list, so a shape that does not
            // turn cannot shift the centre.
            const BoundingBox b = shape->handleBox();
            box.extend(b.min);
            box.extend(b.max);
        }
    // Also keeps the centre from being computed from a box that was never extended.
    if (shapes.empty())
        return;
    // The middle of the common box, not the mean of the shapes' own centres: boxes spanning x 0 to
    // 2 and 4 to 10 give 5, where the mean would be 4.
    const Coordinates centre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f);
    pushRotateAction(map->mappingID(), std::move(shapes), centre, angle);
}

void useEditedSelectionAs(bool asShape)
{
    Mapping* map = editedMap();
    if (!map)
        return;
    // The action works out its shapes when it is built, so it is built first and dropped if it
    // found none.
    auto action = std::make_unique<UseAsAction>(map->mappingID(), asShape);
    if (!action->shapes().empty())
        push(std::move(action));
}

void resetEditedGroupEffects(quint32 groupId)
{
    const std::optional<SequenceTargets::Edited> sequence = editedSequence();
    if (!sequence)
        return;
    // The identifier comes from the caller and may name a group the sequence does not have, so it
    // is checked against the present groups.
    const std::vector<SequenceGroupEdits::Group> groups = editedGroups(sequence->scene);
    if (std::any_of(groups.begin(), groups.end(), [groupId](const SequenceGroupEdits::Group& g) { return g.id == groupId; }))
        pushGroupEffectsAction(std::make_unique<ResetGroupEffectsAction>(sequence->scene, groupId));
}

void resetAllEditedGroupsEffects()
{
    const std::optional<SequenceTargets::Edited> sequence = editedSequence();
    if (!sequence)
        return;
    bool first = true;
    for (const SequenceGroupEdits::Group& group : editedGroups(sequence->scene)) {
        auto action = std::make_unique<ResetGroupEffectsAction>(sequence->scene, group.id);
        // One operator step for every group.
        action->setStandsAlone(first);
        // The flag is cleared only after a successful push. If the first of three groups is
        // refused, the second still stands alone and the third joins it; clearing the flag
        // regardless would leave the step without an action that stands alone.
        if (pushGroupEffectsAction(std::move(action)))
            first = false;
    }
}

void addShapeEditActions(QMenu* menu, QObject* context)
{
    // A quarter turn in radians, positive for clockwise. As a constexpr value passed by copy, it
    // can be used in the lambdas below without a capture.
    constexpr float quarter = 1.57079632679f;
    addEntry(menu, context, QStringLiteral("Mirror Up"), "actionMirrorUp", [] { mirrorEditedSelection(0); });
    addEntry(menu, context, QStringLiteral("Mirror Right"), "actionMirrorRight", [] { mirrorEditedSelection(1); });
    addEntry(menu, context, QStringLiteral("Mirror Down"), "actionMirrorDown", [] { mirrorEditedSelection(2); });
    addEntry(menu, context, QStringLiteral("Mirror Left"), "actionMirrorLeft", [] { mirrorEditedSelection(3); });
    menu->addSeparator();
    addEntry(menu, context, QStringLiteral("Rotate 90° Clockwise"), "actionRotateClockwise", [] { rotateEditedSelection(quarter); });
    addEntry(menu, context, QStringLiteral("Rotate 90° Counterclockwise"), "actionRotateCounterclockwise",
             [] { rotateEditedSelection(-quarter); });
    menu->addSeparator();
    addEntry(menu, context, QStringLiteral("Use as Mask"), "actionUseAsMask", [] { useEditedSelectionAs(false); });
    addEntry(menu, context, QStringLiteral("Use as Shape"), "actionUseAsShape", [] { useEditedSelectionAs(true); });
}

void addGroupEffectsResetAction(QMenu* menu, QObject* context)
{
    addEntry(menu, context, QStringLiteral("Reset Group Effects"), "actionResetGroupEffects", [] {
        // The group is looked up when the entry is triggered, not when the menu is built.
        const std::optional<SequenceTargets::Edited> sequence = editedSequence();
        const SequenceGroupEdits* groups = SequenceGroupEdits::installed();
        if (!sequence || !groups)
            return;
        if (const std::optional<quint32> current = groups->currentGroupOf(sequence->scene))
            resetEditedGroupEffects(*current);
    });
}

} // namespace OV2
