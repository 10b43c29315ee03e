#pragma once

// Undoable hiding or showing of shapes in one sequence: the group objects
// that the sequence's groups hold for the shapes. Every redo records, for
// each group object, whether it was visible, so that undo gives each one
// back its own former state (a shape already hidden stays hidden).

#include "app/Actions/mappingaction.h"
#include "src/core/base/ids.h"

#include <QtGlobal>

#include <list>
#include <vector>

namespace OV2 {

class HideShowAction : public MappingAction
{
public:
    HideShowAction(MappingID mappingId, SceneID sceneId, bool visible, std::list<MappingGeoObjectID> shapes);

    const std::vector<quint32>& groupIds() const { return m_groupIds; }

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    struct Former
    {
        quint32 group;
        MappingGeoObjectID shape;
        bool visible;
    };
    // The group objects of the listed shapes in the sequence, as they are.
    std::vector<Former> collect() const;

    SceneID m_visibilitySceneId;
    std::vector<quint32> m_groupIds;
    bool m_visible;
    std::list<MappingGeoObjectID> m_shapeIds;
    std::vector<Former> m_former;
};

} // namespace OV2
