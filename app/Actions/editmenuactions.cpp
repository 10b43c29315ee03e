#include "app/Actions/editmenuactions.h"

#include "app/Actions/applygroupeffectsaction.h"
#include "app/Actions/pasteaction.h"
#include "app/Actions/resetcenteraction.h"
#include "app/Actions/rotateaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Actions/useasaction.h"
#include "app/Groups/groupcontent.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/boundingbox.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace OV2 {

namespace {

// The map of the edited sequence, or nothing.
Mapping* editedMap()
{
    if (!SequenceManager::exists() || !MappingManager::exists())
        return nullptr;
    const SequenceBackend* sequence = SequenceManager::instance()->editedSequence();
    return sequence ? MappingManager::instance()->mapping(sequence->mappingId()) : nullptr;
}

void push(std::unique_ptr<UndoRedoAction> action)
{
    if (UndoRedoStack::exists())
        UndoRedoStack::instance()->pushAction(std::move(action));
}

void addEntry(QMenu* menu, QObject* context, const QString& text, const char* name, std::function<void()> run)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    QObject::connect(action, &QAction::triggered, context, [run] { run(); });
}

} // namespace

void mirrorEditedSelection(unsigned direction)
{
    if (direction > 3)
        return;
    if (Mapping* map = editedMap(); map && !map->selectedMappingGeoObjectIDs().empty())
        push(std::make_unique<SymmetryAction>(map->mappingID(), direction));
}

bool resetEditedShapeCentre(MappingGeoObjectID id)
{
    Mapping* map = editedMap();
    const MappingGeoObject* shape = map ? map->mappingGeoObject(id) : nullptr;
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
            const BoundingBox b = shape->handleBox();
            box.extend(b.min);
            box.extend(b.max);
        }
    if (shapes.empty())
        return;
    const Coordinates centre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f);
    pushRotateAction(map->mappingID(), std::move(shapes), centre, angle);
}

void useEditedSelectionAs(bool asShape)
{
    Mapping* map = editedMap();
    if (!map)
        return;
    auto action = std::make_unique<UseAsAction>(map->mappingID(), asShape);
    if (!action->shapes().empty())
        push(std::move(action));
}

void resetEditedGroupEffects(quint32 groupId)
{
    if (!SequenceManager::exists())
        return;
    const SequenceBackend* sequence = SequenceManager::instance()->editedSequence();
    if (sequence && sequence->hasGroupContent(groupId))
        pushGroupEffectsAction(std::make_unique<ResetGroupEffectsAction>(sequence->id(), groupId));
}

void resetAllEditedGroupsEffects()
{
    if (!SequenceManager::exists())
        return;
    const SequenceBackend* sequence = SequenceManager::instance()->editedSequence();
    if (!sequence)
        return;
    bool first = true;
    for (const OV_GroupContent* group : sequence->groupContents()) {
        auto action = std::make_unique<ResetGroupEffectsAction>(sequence->id(), group->groupId);
        // One operator step for every group.
        action->setStandsAlone(first);
        if (pushGroupEffectsAction(std::move(action)))
            first = false;
    }
}

void addShapeEditActions(QMenu* menu, QObject* context)
{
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
        if (!SequenceManager::exists())
            return;
        const SequenceBackend* sequence = SequenceManager::instance()->editedSequence();
        if (const OV_GroupContent* group = sequence ? sequence->currentGroupContent() : nullptr)
            resetEditedGroupEffects(group->groupId);
    });
}

} // namespace OV2
