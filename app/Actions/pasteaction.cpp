/*
 * Creates shapes by pasting or mirroring, and makes that undoable through one record per shape
 * made. The first redo creates the shapes and has them added to groups; undo removes them through
 * the records, and later redos rebuild from the records without reading the copy buffer or the
 * selection again. Having records is what marks a redo as a later one, so undo keeps them.
 */
#include "app/Actions/pasteaction.h"

#define PASTEACTION_UNIT "app/Actions/pasteaction"

#include "app/Actions/sequenceshapes.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/groupobjectblueprint.h"
#include "src/geometry/maps/mappingmanager.h"

#include <memory>

namespace OV2 {

namespace {
}

ShapeRecordsAction::ShapeRecordsAction(MappingID mappingId)
    : MappingAction(mappingId)
{
    // A rebuilt shape may come back under another identifier, and without this the next undo would
    // look for the old one. Null means that it was not rebuilt, so the record keeps the identifier
    // it had.
    m_onObjectRestored = [](MappingGeoObjectID id, ObjectToDelete* record) {
        if (!id.isNull())
            record->setShapeId(id);
    };
}

std::vector<MappingGeoObjectID> ShapeRecordsAction::shapeIds() const
{
    std::vector<MappingGeoObjectID> out;
    for (const auto& r : m_records)
        out.push_back(r->shapeId());
    return out;
}

void ShapeRecordsAction::record(const std::vector<MappingGeoObjectID>& ids)
{
    for (MappingGeoObjectID id : ids)
        if (!id.isNull())
            m_records.push_back(std::make_unique<ObjectToDelete>(m_mappingId, id));
}

void ShapeRecordsAction::doUndo(const Completion& done)
{
    // Removed in record order, each record being refreshed once the earlier shapes have left. The
    // rebuild relies on that same order to put the shapes back in place.
    for (const auto& r : m_records)
        r->removeObject(m_mappingId);
    done();
}

void ShapeRecordsAction::rebuild(const Completion& done)
{
    // Plain pointers into m_records, which has to keep its records until the rebuild has
    // completed.
    std::vector<ObjectToDelete*> records;
    for (const auto& r : m_records)
        records.push_back(r.get());
    rebuildObjects(m_mappingId, records, m_onObjectRestored, done);
}

PasteAction::PasteAction(int buffer, MappingID mappingId)
    : ShapeRecordsAction(mappingId)
    , m_buffer(buffer)
    , m_atCopiedPlace(true)
{
}

PasteAction::PasteAction(int buffer, MappingID mappingId, Coordinates position)
    : ShapeRecordsAction(mappingId)
    , m_buffer(buffer)
    , m_position(position)
    , m_atCopiedPlace(false)
{
}

void PasteAction::doRedo(const Completion& done)
{
    if (!MappingManager::exists()) {
        done();
        return;
    }
    MappingManager* maps = MappingManager::instance();
    maps->setAllSelected(m_mappingId, false, false);
    // By now the copy buffer may hold something else, so a later redo gives back the recorded
    // shapes. An action that has recorded nothing goes on to paste.
    if (!m_records.empty()) {
        rebuild(done);
        return;
    }
    auto pasted = [this, done](SharedMGOIDVec ids, std::function<void()> finish) {
        onPasted(std::move(ids), std::move(finish), done);
    };
    if (m_atCopiedPlace)
        maps->pasteBuffer(m_buffer, pasted, m_mappingId);
    else
        maps->pasteBufferAt(m_buffer, pasted, m_mappingId, m_position);
}

void PasteAction::onPasted(SharedMGOIDVec ids, std::function<void()> finish, const Completion& done)
{
    // The step is reported as done before the manager's own finishing call runs, and each path
    // below ends through here.
    auto end = [done, finish] {
        done();
        if (finish)
            finish();
    };
    if (!ids || ids->empty() || !MappingManager::exists()) {
        end();
        return;
    }
    const MappingCopyBuffer& buffer = MappingManager::instance()->copyBuffer(m_buffer);
    const std::size_t n = ids->size();
    // Blueprint i is read for shape i further down, so a shorter buffer cannot be used. The shapes
    // are still recorded, which lets undo remove them, but they are added to no group.
    if (!ov_verify(buffer.blueprints.size() >= n,
                   OV_CHECK_MSG(PASTEACTION_UNIT, QStringLiteral("Copy buffer should not be empty if pasted not empty")))) {
        record(*ids);
        end();
        return;
    }
    const bool sameMap = buffer.sourceMappingID == m_mappingId;
    const SceneID copiedFrom(buffer.sequenceID);
    auto left = std::make_shared<std::size_t>(n);
    auto countDown = [this, left, ids, end] {
        if (--*left != 0)
            return;
        // Recorded after the last shape has been added to its groups, so the blueprints are taken
        // from the finished shapes.
        record(*ids);
        end();
    };
    for (std::size_t i = 0; i < n; ++i) {
        const MappingGeoObjectBlueprint& source = *buffer.blueprints[i];
        SequenceShapes* sequences = SequenceShapes::installed();
        // Such a shape has nothing to wait for but still has to be counted, or the paste would
        // never end.
        if (source.groupObjects.empty() || !sequences) {
            countDown();
            continue;
        }
        SequenceShapes::GroupChoice choice;
        auto chosen = std::make_shared<std::vector<std::shared_ptr<GroupObjectBlueprint>>>();
        auto take = [&](const GroupObjectBlueprint& b) {
            choice.emplace(b.sceneID, b.groupID);
            std::shared_ptr<GroupObjectBlueprint> copy(b.clone());
            // The copy stands for a new object in the sequence, so it must not carry the
            // identifier of the one it was copied from.
            copy->sceneObjectID = SceneObjectID();
            chosen->push_back(copy);
        };
        if (sameMap) {
            for (const auto& b : source.groupObjects)
                take(*b);
        } else {
            // From another map only one group is meaningful: the one the shape
            // had in the sequence edited when it was copied.
            const GroupObjectBlueprint* pick = source.groupObjects.front().get();
            // With group objects in sequences 3 and 8, a copy made while editing 8 picks the one
            // in 8. If neither matches the sequence it was copied from, the first in the list
            // stays picked.
            for (const auto& b : source.groupObjects)
                if (b->sceneID == copiedFrom) {
                    pick = b.get();
                    break;
                }
            take(*pick);
        }
        sequences->addMappingGeoObjectToSequences(m_mappingId, ids->at(i), choice, countDown, chosen);
    }
}

SymmetryAction::SymmetryAction(MappingID mappingId, unsigned direction)
    : ShapeRecordsAction(mappingId)
    , m_direction(direction)
{
}

void SymmetryAction::doRedo(const Completion& done)
{
    if (!MappingManager::exists()) {
        done();
        return;
    }
    if (!m_records.empty()) {
        MappingManager::instance()->setAllSelected(m_mappingId, false, false);
        rebuild(done);
        return;
    }
    MappingManager::instance()->createSymmetryFromSelection(
        [this, done](SharedMGOIDVec ids, std::function<void()> finish) {
            // A copy of the list, because the closing step may run after this callback has
            // returned.
            const std::vector<MappingGeoObjectID> made = ids ? *ids : std::vector<MappingGeoObjectID>();
            // Recorded before the shapes join their groups; that is early enough, as removal reads
            // each shape again and picks the groups up then.
            record(made);
            auto end = [this, made, done, finish] {
                if (MappingManager::exists()) {
                    MappingManager* maps = MappingManager::instance();
                    // Replaces the selection the mirror was made from with the new shapes, once
                    // they are in their sequences.
                    maps->setAllSelected(m_mappingId, false, false);
                    for (MappingGeoObjectID id : made)
                        maps->setMappingGeoObjectSelected(m_mappingId, id, true);
                }
                done();
                if (finish)
                    finish();
            };
            SequenceShapes* sequences = SequenceShapes::installed();
            // With nothing made, or no sequences to add to, the closing step runs directly so that
            // the completion is not lost.
            if (made.empty() || !sequences) {
                end();
                return;
            }
            sequences->addMappingGeoObjectsToSequences(m_mappingId, made, end);
        },
        m_mappingId, int(m_direction));
}

} // namespace OV2
