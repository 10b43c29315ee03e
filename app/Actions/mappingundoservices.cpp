#include "app/Actions/mappingundoservices.h"

#include "app/Actions/addmapaction.h"
#include "app/Actions/deletemapaction.h"
#include "app/Actions/removetangentsaction.h"
#include "app/Actions/settangentssymmetryaction.h"
#include "app/Actions/undoredostack.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"

#include <memory>

namespace OV2 {

void installMappingUndoServices()
{
    MappingManager::Services s = MappingManager::services();
    s.pushNewMap = [] {
        if (!UndoRedoStack::exists())
            return false;
        UndoRedoStack::instance()->pushAction(std::make_unique<AddMapAction>());
        return true;
    };
    s.pushDuplicateMap = [](MappingID id) {
        if (!UndoRedoStack::exists())
            return false;
        UndoRedoStack::instance()->pushAction(std::make_unique<AddMapAction>(id));
        return true;
    };
    s.pushDeleteMap = [](MappingID id) {
        if (!UndoRedoStack::exists())
            return false;
        UndoRedoStack::instance()->pushAction(std::make_unique<DeleteMapAction>(id));
        return true;
    };
    s.pushImportedMaps = [](const std::vector<MappingBlueprint>& maps) {
        if (!UndoRedoStack::exists())
            return false;
        bool first = true;
        for (const MappingBlueprint& b : maps) {
            auto action = std::make_unique<AddMapAction>(b);
            // One operator step: the maps come and go together.
            action->setStandsAlone(first);
            first = false;
            UndoRedoStack::instance()->pushAction(std::move(action));
        }
        return true;
    };
    MappingManager::setServices(std::move(s));

    // The properties panel's tangent modes.
    MappingPointQmlBackend::Edits edits;
    edits.removeTangents = [](MappingID map, HandleID point) {
        if (UndoRedoStack::exists())
            UndoRedoStack::instance()->pushAction(std::make_unique<RemoveTangentsAction>(map, point));
    };
    edits.setTangentsSymmetry = [](MappingID map, HandleID point, int symmetry) {
        if (UndoRedoStack::exists())
            UndoRedoStack::instance()->pushAction(std::make_unique<SetTangentsSymmetryAction>(map, point, symmetry));
    };
    MappingPointQmlBackend::setEdits(std::move(edits));
}

void removeMappingUndoServices()
{
    MappingManager::Services s = MappingManager::services();
    s.pushNewMap = {};
    s.pushDuplicateMap = {};
    s.pushDeleteMap = {};
    s.pushImportedMaps = {};
    MappingManager::setServices(std::move(s));
    MappingPointQmlBackend::setEdits({});
}

} // namespace OV2
