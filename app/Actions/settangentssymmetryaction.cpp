/*
 * Records the tangents around a point, has the mapping manager change them, and hands the records
 * back on undo. Both actions take a fresh record in every redo, so undo returns to the state just
 * before the latest redo, and a redo has to come before the first undo. Each step calls its
 * completion before it returns.
 */
#include "app/Actions/settangentssymmetryaction.h"

#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

namespace OV2 {

std::vector<RemovedTangentRecord> recordTangents(MappingID map, HandleID point)
{
    std::vector<RemovedTangentRecord> records;
    const Mapping* m = MappingManager::instance()->mapping(map);
    const MappingPoint* p = m ? m->mappingPoint(point) : nullptr;
    // An unknown map or point gives an empty list, and undo then hands over no tangents.
    if (!p)
        return records;
    // A vertex lists all its tangents; a tangent its siblings in its curve.
    for (const MappingPoint* t : p->tangentsOfSameShape())
        records.push_back({t->handleId, t->tangentSymmetryMode(), t->coordinates()});
    return records;
}

SetTangentsSymmetryAction::SetTangentsSymmetryAction(MappingID map, HandleID point, int mode)
    : m_map(map)
    , m_point(point)
    , m_mode(mode)
{
}

void SetTangentsSymmetryAction::redo(const Completion& done)
{
    // Recorded ahead of the change: taken after it, the record would hold the new places and undo
    // would change nothing.
    m_before = recordTangents(m_map, m_point);
    MappingManager::instance()->setTangentsSymmetry(m_map, m_point, m_mode, true, true, {});
    done();
}

void SetTangentsSymmetryAction::undo(const Completion& done)
{
    MappingManager::instance()->setTangentPositions(m_map, m_before, {});
    done();
}

MakeDefaultTangentsAction::MakeDefaultTangentsAction(MappingID map, HandleID point)
    : m_map(map)
    , m_point(point)
{
}

void MakeDefaultTangentsAction::redo(const Completion& done)
{
    m_before = recordTangents(m_map, m_point);
    MappingManager::instance()->makeDefaultTangents(m_map, m_point);
    done();
}

void MakeDefaultTangentsAction::undo(const Completion& done)
{
    MappingManager::instance()->setTangentPositions(m_map, m_before, {});
    done();
}

} // namespace OV2
