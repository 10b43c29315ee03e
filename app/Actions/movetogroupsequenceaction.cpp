/*
 * Moves the selected shapes of a sequence into one group and can send each back to its former
 * group and place. The static entry point gathers the selection, lets the reorder to the front
 * push its own step, then pushes the move and ties it to that reorder. Each redo notes the places
 * before the shapes leave, and undo applies them once the last shape is back in its group. The
 * submenu feeds the same entry point.
 */
#include "app/Actions/movetogroupsequenceaction.h"

#include "app/Actions/sequencetargets.h"
#include "app/Actions/undoredostack.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QMenu>

#include <algorithm>
#include <memory>

namespace OV2 {

MoveToGroupSequenceAction::MoveToGroupSequenceAction(SceneID sceneId, MappingID mappingId, quint32 targetGroup,
                                                     std::vector<TransferedObject> transfers, OnMoved onMoved)
    : SequenceAction(sceneId)
    , m_mappingId(mappingId)
    , m_targetGroup(targetGroup)
    , m_transfers(std::move(transfers))
    , m_onMoved(std::move(onMoved))
{
}

bool MoveToGroupSequenceAction::moveSelectedObjectsToGroup(quint32 target, OnMoved onMoved)
{
    const SequenceTargets* targets = SequenceTargets::installed();
    SequenceGroupEdits* groups = SequenceGroupEdits::installed();
    if (!targets || !groups || !UndoRedoStack::exists())
        return false;
    const std::optional<SequenceTargets::Edited> edited = targets->edited();
    if (!edited)
        return false;
    const SceneID scene = edited->scene;
    const MappingID mapping = edited->mapping;
    std::vector<TransferedObject> transfers;
    groups->collectSelectedObjects(scene, transfers);
    // True for an empty list as well, so an empty selection takes the path below: onMoved runs
    // with an empty list and nothing is pushed.
    const bool allThere = std::all_of(transfers.begin(), transfers.end(),
                                      [target](const TransferedObject& t) { return t.group == target; });
    if (allThere) {
        if (onMoved)
            onMoved(transfers);
        return false;
    }
    if (mapping.isNull())
        return false;
    UndoRedoStack* stack = UndoRedoStack::instance();
    const std::size_t before = stack->doneCount();
    // Used below only to compare addresses, never dereferenced, so it does not matter whether the
    // stack still holds that step.
    const UndoRedoAction* newest = before ? stack->doneActions().front() : nullptr;
    // Runs before the push, so that its step, if there is one, lies beneath the move and is undone
    // after it.
    groups->moveSelectedFaceToFront();
    auto action = std::make_unique<MoveToGroupSequenceAction>(scene, mapping, target, std::move(transfers),
                                                              std::move(onMoved));
    // One step with the reorder when there was one; never joined to an
    // unrelated earlier edit.
    const bool reordered = stack->doneCount() != 0 && stack->doneActions().front() != newest;
    // With A as the newest step, a reorder R changes the front from A to R, and the move joins R.
    // If the front is still A, the move stands alone and undoing it leaves A in place.
    action->setStandsAlone(!reordered);
    stack->pushAction(std::move(action));
    return true;
}

void MoveToGroupSequenceAction::selectMoved() const
{
    if (!MappingManager::exists())
        return;
    for (const TransferedObject& t : m_transfers)
        MappingManager::instance()->setMappingGeoObjectSelected(m_mappingId, t.shape, true);
}

std::vector<GroupPlace> groupPlacesInSequence(MappingID mappingId, SceneID sceneId,
                                              const std::vector<TransferedObject>& transfers)
{
    std::vector<MappingGeoObjectID> shapes;
    for (const TransferedObject& t : transfers)
        shapes.push_back(t.shape);
    std::vector<GroupPlace> places = groupPlacesOf(mappingId, shapes);
    // A shape may have places in several sequences, but the move touches only this one. Erasing
    // keeps the remaining places in their order, back one first, which restoreGroupPlaces depends
    // on.
    places.erase(std::remove_if(places.begin(), places.end(), [sceneId](const GroupPlace& p) { return p.scene != sceneId; }),
                 places.end());
    return places;
}

void MoveToGroupSequenceAction::doRedo(const Completion& done)
{
    SequenceGroupEdits* groups = SequenceGroupEdits::installed();
    if (!groups) {
        done();
        return;
    }
    // Read before the move, which changes both group and index. Each redo overwrites the places,
    // so undo returns to the order that held just before the latest redo.
    m_places = groupPlacesInSequence(m_mappingId, m_sceneId, m_transfers);
    // The callback works on members, so the action has to live until the move reports back. The
    // service is looked up again there because it may have been removed in the meantime.
    groups->moveObjectsToGroup(m_sceneId, m_targetGroup, m_transfers, [this, done] {
        if (SequenceGroupEdits* still = SequenceGroupEdits::installed())
            still->setCurrentGroup(m_sceneId, m_targetGroup);
        selectMoved();
        if (m_onMoved)
            m_onMoved(m_transfers);
        done();
    });
}

void MoveToGroupSequenceAction::doUndo(const Completion& done)
{
    SequenceGroupEdits* groups = SequenceGroupEdits::installed();
    // With no transfers the countdown below would never start, so the completion has to run here.
    if (!groups || m_transfers.empty()) {
        done();
        return;
    }
    // Each shape leaves the target for the group it came from, then takes
    // its former place in that group's order.
    auto left = std::make_shared<std::size_t>(m_transfers.size());
    // The group in the transfer is the one the shape is in now: a shape taken from group 2 into
    // target 5 is sent to 2 and listed as being in 5.
    for (const TransferedObject& t : m_transfers)
        groups->moveObjectsToGroup(m_sceneId, t.group, {TransferedObject {m_targetGroup, t.shape}}, [this, left, done] {
            if (--*left != 0)
                return;
            // Waits for the last shape, because an index noted in a full group only fits once all
            // the moved shapes are back in it.
            restoreGroupPlaces(m_places);
            selectMoved();
            done();
        });
}

QMenu* addMoveSelectionToGroupMenu(QMenu* parent)
{
    QMenu* menu = parent->addMenu(QStringLiteral("Move Selection to Group"));
    menu->setObjectName(QStringLiteral("menuMoveSelectionToGroup"));
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        // Clearing also deletes the entries the menu owns, and their connections with them, so
        // repeated openings do not pile up handlers.
        menu->clear();
        const SequenceTargets* targets = SequenceTargets::installed();
        const SequenceGroupEdits* groups = SequenceGroupEdits::installed();
        const std::optional<SequenceTargets::Edited> edited = targets ? targets->edited() : std::nullopt;
        if (!edited || !groups)
            return;
        for (const SequenceGroupEdits::Group& g : groups->groupsOf(edited->scene)) {
            // Copied for the handler, which runs long after the loop variable is gone.
            const quint32 id = g.id;
            const QString text = g.name.isEmpty() ? QStringLiteral("Group %1").arg(id) : g.name;
            QAction* entry = menu->addAction(text);
            entry->setData(id);
            QObject::connect(entry, &QAction::triggered, menu,
                             [id] { MoveToGroupSequenceAction::moveSelectedObjectsToGroup(id, {}); });
        }
    });
    return menu;
}

} // namespace OV2
