#include "app/layers/sceneviewcontroller.h"

#include "app/Actions/editmenuactions.h"
#include "app/Actions/hideshowaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Actions/movetogroupsequenceaction.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupobject.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QPointer>
#include <QTimer>

namespace OV2 {

namespace {

// Runs f on the group of that id in the edited sequence.
void onEditedGroup(uint groupId, const std::function<void(OV_GroupContent&)>& f)
{
    if (SequenceManager::exists())
        SequenceManager::instance()->applyOnGroupOfEditedSequence(groupId, f);
}

void setLocked(OV_GroupContent& group, const std::list<AbstractGroupObject*>& list, bool locked)
{
    if (!MappingManager::exists())
        return;
    Mapping* map = MappingManager::instance()->mapping(group.mappingID());
    if (!map)
        return;
    for (AbstractGroupObject* o : std::list<AbstractGroupObject*>(list))
        if (MappingGeoObject* shape = map->mappingGeoObject(o->shapeID()))
            shape->setLocked(locked);
}

void emitStates(OV_GroupContent& group)
{
    GroupBackend* b = group.groupBackend();
    group.emitLockStates(b->masksLocked(), b->shapesLocked());
    group.emitVisibilityStates(b->masksVisible(), b->shapesVisible());
}

void setVisible(OV_GroupContent& group, const std::list<AbstractGroupObject*>& list, bool visible)
{
    for (AbstractGroupObject* o : std::list<AbstractGroupObject*>(list))
        group.setGroupObjectVisible(dynamic_cast<GroupObject*>(o), visible);
}

} // namespace

SceneViewController::SceneViewController() = default;
SceneViewController::~SceneViewController() = default;

QString SceneViewController::objectTypeName(const AbstractGroupObject& object)
{
    if (object.isMask())
        return QStringLiteral("mask");
    if (object.kind() == 3)
        return QStringLiteral("player");
    return QStringLiteral("face");
}

void SceneViewController::setShowSubLists(bool show)
{
    if (show == m_showSubLists)
        return;
    m_showSubLists = show;
    emit showSubListsChanged(show);
}

void SceneViewController::setAutoScroll(bool on)
{
    m_autoScroll = on;
    emit autoScrollChanged(on);
}

void SceneViewController::setExpandOnClick(bool on)
{
    m_expandOnClick = on;
    emit expandOnClickChanged(on);
}

void SceneViewController::clearSelection()
{
    if (!MappingManager::exists())
        return;
    MappingManager* maps = MappingManager::instance();
    maps->applyToCurrentMapping([maps](Mapping& map) { maps->setAllSelected(map.mappingID(), false, true); });
}

void SceneViewController::setMasksLocked(uint groupId, bool locked)
{
    onEditedGroup(groupId, [locked](OV_GroupContent& g) {
        setLocked(g, g.masks, locked);
        emitStates(g);
    });
}

void SceneViewController::setShapesLocked(uint groupId, bool locked)
{
    onEditedGroup(groupId, [locked](OV_GroupContent& g) {
        setLocked(g, g.shapes, locked);
        emitStates(g);
    });
}

void SceneViewController::setMasksVisible(uint groupId, bool visible)
{
    onEditedGroup(groupId, [visible](OV_GroupContent& g) {
        setVisible(g, g.masks, visible);
        emitStates(g);
    });
}

void SceneViewController::setShapesVisible(uint groupId, bool visible)
{
    onEditedGroup(groupId, [visible](OV_GroupContent& g) {
        setVisible(g, g.shapes, visible);
        emitStates(g);
    });
}

void SceneViewController::selectGroup(GroupBackend* backend)
{
    if (!backend || !SequenceManager::exists())
        return;
    OV_GroupContent* group = backend->group();
    SequenceManager::instance()->applyOnSequence(group->sceneID(), [group](SequenceBackend& sequence) {
        sequence.setCurrentGroupContent(group, group->renderGroupID());
    });
}

void SceneViewController::changeGroupObjectOrder(uint groupId, uint mgoid, uint order)
{
    onEditedGroup(groupId, [mgoid, order](OV_GroupContent& g) { g.changeObjectOrder(MappingGeoObjectID(mgoid), int(order)); });
}

void SceneViewController::moveSelectionToGroupBelow(uint dstGroupId, int groupObjectId)
{
    onEditedGroup(dstGroupId, [groupObjectId](OV_GroupContent& g) {
        if (groupObjectId == -1)
            g.moveSelectionToFront();
        else
            g.moveSelectionAfter(MappingGeoObjectID(quint32(groupObjectId)));
    });
}

void SceneViewController::rotateSelection(float angleRad) { rotateEditedSelection(angleRad); }

void SceneViewController::createSymmetryFromSelection(uint dir) { mirrorEditedSelection(dir); }

void SceneViewController::useSelectionAsMask() { useEditedSelectionAs(false); }

void SceneViewController::useSelectionAsShape() { useEditedSelectionAs(true); }

void SceneViewController::resetCenterForGroupObject(uint mgoid) { resetEditedShapeCentre(MappingGeoObjectID(mgoid)); }

void SceneViewController::moveSelectionToGroup(uint dstGroupId)
{
    MoveToGroupSequenceAction::moveSelectedObjectsToGroup(dstGroupId, {});
}

void SceneViewController::resetGroupEffects(uint groupId) { resetEditedGroupEffects(groupId); }

void SceneViewController::resetAllGroupEffects() { resetAllEditedGroupsEffects(); }

void SceneViewController::deferAction(std::function<void()> command)
{
    if (m_actionPending) {
        if (m_actionRunning)
            command();
        return;
    }
    m_actionPending = true;
    QTimer::singleShot(0, Qt::PreciseTimer, this, [this, command = std::move(command)] {
        m_actionRunning = true;
        command();
        m_actionRunning = false;
        m_actionPending = false;
    });
}

void SceneViewController::addNewGroup()
{
    if (!MappingManager::exists() || !SequenceManager::exists())
        return;
    bool withMap = false;
    bool selection = false;
    MappingManager::instance()->applyToCurrentMapping([&](Mapping& map) {
        withMap = true;
        selection = !map.selectedMappingGeoObjects().empty();
    });
    if (!withMap)
        return;
    if (!selection) {
        SequenceManager::instance()->addGroupInCurrentSeq(true, -1);
        return;
    }
    deferAction([this] {
        if (!SequenceManager::exists())
            return;
        SequenceManager::instance()->addGroupInCurrentSeq(true, -1);
        clearSelection();
    });
}

void SceneViewController::setAllObjectsVisible(bool visible)
{
    if (!SequenceManager::exists() || !UndoRedoStack::exists())
        return;
    SequenceManager::instance()->applyOnEditedSequence([visible](SequenceBackend& sequence) {
        if (!sequence.mappingId().isNull()) {
            for (const OV_GroupContent* group : sequence.groupContents()) {
                std::list<MappingGeoObjectID> shapes;
                for (const AbstractGroupObject* object : group->allGroupObjects())
                    shapes.push_back(object->shapeID());
                UndoRedoStack::instance()->pushAction(
                    std::make_unique<HideShowAction>(sequence.mappingId(), sequence.id(), visible, std::move(shapes)));
            }
        }
    });
}

void SceneViewController::showAllObjectsOfAllGroups() { setAllObjectsVisible(true); }

void SceneViewController::hideAllObjectsOfAllGroups() { setAllObjectsVisible(false); }

void SceneViewController::changeClipModeForSelectedPlayers(bool clipped)
{
    if (!MappingManager::exists())
        return;
    MappingManager* maps = MappingManager::instance();
    maps->applyToCurrentMapping([maps, clipped](Mapping& map) {
        std::vector<MappingGeoObjectID> players;
        for (const MappingGeoObject* shape : map.selectedMappingGeoObjects())
            if (shape->isPlayer())
                players.push_back(shape->id());
        for (MappingGeoObjectID id : players)
            maps->setMappingGeoObjectClipped(map.mappingID(), id, clipped);
    });
}

namespace {
void deferOnEditedSequence(SceneViewController& controller, void (SequenceBackend::*move)())
{
    controller.deferAction([move] {
        if (SequenceManager::exists())
            SequenceManager::instance()->applyOnEditedSequence([move](SequenceBackend& s) { (s.*move)(); });
    });
}
} // namespace

void SceneViewController::moveSelectionForward() { deferOnEditedSequence(*this, &SequenceBackend::moveSelectedFaceForward); }

void SceneViewController::moveSelectionBackward()
{
    deferOnEditedSequence(*this, &SequenceBackend::moveSelectedFaceBackward);
}

void SceneViewController::moveSelectionToFront() { deferOnEditedSequence(*this, &SequenceBackend::moveSelectedFaceToFront); }

void SceneViewController::moveSelectionToBack() { deferOnEditedSequence(*this, &SequenceBackend::moveSelectedFaceToBack); }

} // namespace OV2
