/*
 * Fills a CanvasEditActions record with lambdas that turn plain canvas values into action objects.
 * Most of them return an action that the caller still has to push; resetSelectionCentres instead
 * does its work through resetCustomCentersOfSelection and returns a number. The lambdas capture
 * nothing, so the record depends on no other object's lifetime and can be copied freely.
 */
#include "app/Actions/canvaseditactions.h"

#include "app/Actions/addpointaction.h"
#include "app/Actions/createfaceaction.h"
#include "app/Actions/deleteaction.h"
#include "app/Actions/hideshowaction.h"
#include "app/Actions/lockunlockaction.h"
#include "app/Actions/objecttodelete.h"
#include "app/Actions/pasteaction.h"
#include "app/Actions/resetcenteraction.h"

#include <list>

namespace OV2 {

CanvasEditActions makeCanvasEditActions()
{
    CanvasEditActions edits;
    // The callbacks and containers arrive by value and are moved on, so the action owns them and
    // the caller need not keep them.
    edits.createFace = [](MappingID map, quint8 kind, std::vector<Coordinates> points, ShapeGroupMap groups,
                          MappingGeoObjectID existing, std::function<void(MappingGeoObjectID)> onCreated,
                          std::function<void()> onRemoved) -> CanvasEditActions::Action {
        return std::make_unique<CreateFaceAction>(map, qint32(kind), std::move(points), std::move(groups), existing,
                                                  std::move(onCreated), std::move(onRemoved));
    };
    edits.paste = [](int buffer, MappingID map, std::optional<Coordinates> at) -> CanvasEditActions::Action {
        // Having no position picks the shorter constructor, which stands for pasting in place.
        if (at)
            return std::make_unique<PasteAction>(buffer, map, *at);
        return std::make_unique<PasteAction>(buffer, map);
    };
    edits.deleteObjects = [](MappingID map, std::vector<MappingGeoObjectID> shapes,
                             std::vector<MappingHandle> points, std::vector<RemovedTangentRecord> tangents) {
        // Each shape becomes an owned ObjectToDelete record, in the order given, while points and
        // tangents pass through as they are. DeleteAction accepts an empty list for any of the
        // three.
        DeleteAction::Records records;
        for (MappingGeoObjectID id : shapes)
            records.push_back(std::make_unique<ObjectToDelete>(map, id));
        return std::make_unique<DeleteAction>(map, std::move(records), std::move(points), std::move(tangents));
    };
    edits.hideShow = [](MappingID map, SceneID scene, bool visible, std::vector<MappingGeoObjectID> shapes) {
        // The action takes a std::list, so the identifiers are copied over in the same order.
        return std::make_unique<HideShowAction>(map, scene, visible,
                                                std::list<MappingGeoObjectID>(shapes.begin(), shapes.end()));
    };
    edits.lockUnlock = [](MappingID map, bool locked, std::vector<MappingGeoObjectID> shapes) {
        return std::make_unique<LockUnlockAction>(map, locked,
                                                  std::list<MappingGeoObjectID>(shapes.begin(), shapes.end()));
    };
    edits.symmetry = [](MappingID map, int direction) {
        return std::make_unique<SymmetryAction>(map, unsigned(direction));
    };
    edits.addPoint = [](MappingID map, MappingGeoObjectID shape, HandleID previous, Coordinates at) {
        return std::make_unique<AddPointAction>(map, shape, previous, at);
    };
    edits.resetSelectionCentres = [](MappingID map) { return resetCustomCentersOfSelection(map); };
    return edits;
}

} // namespace OV2
