#include "app/Actions/movetogroupsequenceaction.h"

#include "app/Actions/undoredostack.h"
#include "app/sequences/sequencebackend.h"
#include "src/geometry/maps/mappingmanager.h"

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
    if (!SequenceManager::exists() || !UndoRedoStack::exists())
        return false;
    SequenceManager* manager = SequenceManager::instance();
    SceneID scene;
    MappingID mapping;
    if (!manager->applyOnEditedSequence([&](SequenceBackend& seq) {
            scene = seq.id();
            mapping = seq.mappingId();
        }))
        return false;
    std::vector<TransferedObject> transfers;
    manager->collectSelectedObjects(scene, transfers);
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
    const UndoRedoAction* newest = before ? stack->doneActions().front() : nullptr;
    manager->moveSelectedFaceToFront();
    auto action = std::make_unique<MoveToGroupSequenceAction>(scene, mapping, target, std::move(transfers),
                                                              std::move(onMoved));
    // One step with the reorder when there was one; never joined to an
    // unrelated earlier edit.
    const bool reordered = stack->doneCount() != 0 && stack->doneActions().front() != newest;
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

void MoveToGroupSequenceAction::doRedo(const Completion& done)
{
    if (!SequenceManager::exists()) {
        done();
        return;
    }
    SequenceManager::instance()->moveObjectsToGroup(m_sceneId, m_targetGroup, m_transfers, [this, done] {
        if (SequenceManager::exists())
            SequenceManager::instance()->applyOnSequence(m_sceneId, [this](SequenceBackend& seq) {
                if (seq.hasGroupContent(m_targetGroup))
                    seq.setCurrentGroup(m_targetGroup);
            });
        selectMoved();
        if (m_onMoved)
            m_onMoved(m_transfers);
        done();
    });
}

void MoveToGroupSequenceAction::doUndo(const Completion& done)
{
    if (!SequenceManager::exists() || m_transfers.empty()) {
        done();
        return;
    }
    auto left = std::make_shared<std::size_t>(m_transfers.size());
    for (const TransferedObject& t : m_transfers)
        SequenceManager::instance()->moveObjectsToGroup(m_sceneId, t.group, {t}, [this, left, done] {
            if (--*left != 0)
                return;
            selectMoved();
            done();
        });
}

} // namespace OV2
