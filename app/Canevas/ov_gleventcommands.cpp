// The editing commands of the canvas (context menu and shortcuts): each acts
// on the selection of the current map and records its change as an undoable
// action, pushed as not yet done.

#include "app/Canevas/ov_glevent.h"

#include "app/Actions/undoredostack.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_gleventmap.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

using namespace OV2;

// Works on a buffer number and pushes no undo step. pasteInPlace reads buffer 0 and
// duplicateSelection goes through buffer 1, so the number decides which later paste sees the copy.
void OV_GLEvent::copySelection(int buffer)
{
    withMap([&](Mapping& map) { MappingManager::instance()->copySelectionToBuffer(buffer, map.mappingID(), true); });
}

void OV_GLEvent::deleteSelection()
{
    // Nothing is deleted while a plain drag still holds the points it is moving.
    if (isPlainDragInProgress())
        return;
    const CanvasEditActions& actions = CanvasEditActions::installed();
    withMap([&](Mapping& map) {
        const MappingID mid = map.mappingID();
        std::vector<MappingGeoObjectID> shapes;
        bool player = false;
        // Locked shapes stay: with three shapes selected and one of them locked, two identifiers
        // are collected. The player flag follows the same filter, so a locked player does not end
        // warping mode.
        for (const MappingGeoObject* shape : map.selectedMappingGeoObjects())
            if (!shape->locked()) {
                shapes.push_back(shape->id());
                player = player || shape->isPlayer();
            }
        // Warping mode ends before the points are collected, so the deletion is built from the map
        // as it stands outside that mode.
        if (player && isWarpingMode())
            m_widget->exitWarpingMode();
        std::vector<MappingHandle> points;
        std::vector<RemovedTangentRecord> tangents;
        MappingManager::instance()->collectPointsToDelete(mid, points, tangents);
        // Returning here keeps an empty step off the undo stack. One list with content is enough
        // to go on, for instance a single tangent with no shape and no point.
        if (shapes.empty() && points.empty() && tangents.empty())
            return;
        if (missingAction("deletion", bool(actions.deleteObjects)))
            return;
        pushAction(actions.deleteObjects(mid, shapes, points, tangents), false);
    });
}

void OV_GLEvent::duplicateSelection(Coordinates position)
{
    // The copy must come first, since pasteAt takes whatever buffer 1 holds. Using buffer 1 leaves
    // the content that pasteInPlace takes from buffer 0 as it was.
    copySelection(1);
    pasteAt(1, position);
}

void OV_GLEvent::resetSelectionCentres()
{
    if (isPlainDragInProgress())
        return;
    const CanvasEditActions& actions = CanvasEditActions::installed();
    withMap([&](Mapping& map) {
        // Unlike the makers used by the other commands, this one is called for its effect and
        // nothing is pushed here, so the undo record is up to the installed function.
        if (!missingAction("centre reset", bool(actions.resetSelectionCentres)))
            actions.resetSelectionCentres(map.mappingID());
    });
}

void OV_GLEvent::pasteAt(int buffer, Coordinates position)
{
    if (isPlainDragInProgress())
        return;
    const CanvasEditActions& actions = CanvasEditActions::installed();
    withMap([&](Mapping& map) {
        if (!missingAction("paste", bool(actions.paste)))
            pushAction(actions.paste(buffer, map.mappingID(), position), false);
    });
}

void OV_GLEvent::pasteInPlace()
{
    // An empty buffer 0 is caught before any action is made, so pasting nothing leaves no undo
    // step.
    if (isPlainDragInProgress() || !MappingManager::exists()
        || MappingManager::instance()->copyBuffer(0).blueprints.empty())
        return;
    const CanvasEditActions& actions = CanvasEditActions::installed();
    withMap([&](Mapping& map) {
        // The missing position is what sets this apart from pasteAt, which hands the maker a
        // target point.
        if (!missingAction("paste", bool(actions.paste)))
            pushAction(actions.paste(0, map.mappingID(), std::nullopt), false);
    });
}

void OV_GLEvent::hideSelection()
{
    if (isPlainDragInProgress())
        return;
    const CanvasEditActions& actions = CanvasEditActions::installed();
    // Stays a default identifier when there is no sequence manager or no edited sequence; the
    // action is made with it all the same.
    SceneID edited;
    if (SequenceManager::exists() && SequenceManager::instance()->editedSequence())
        edited = SequenceManager::instance()->editedSequence()->id();
    withMap([&](Mapping& map) {
        if (!missingAction("visibility", bool(actions.hideShow)))
            pushAction(actions.hideShow(map.mappingID(), edited, false, map.selectedMappingGeoObjectIDs()), false);
    });
}

void OV_GLEvent::lockSelection()
{
    // There is no test for a plain drag here or in the two commands below, unlike in hideSelection
    // and deleteSelection.
    const CanvasEditActions& actions = CanvasEditActions::installed();
    withMap([&](Mapping& map) {
        if (!missingAction("lock", bool(actions.lockUnlock)))
            pushAction(actions.lockUnlock(map.mappingID(), true, map.selectedMappingGeoObjectIDs()), false);
    });
}

void OV_GLEvent::unlockSelection()
{
    const CanvasEditActions& actions = CanvasEditActions::installed();
    withMap([&](Mapping& map) {
        if (!missingAction("lock", bool(actions.lockUnlock)))
            pushAction(actions.lockUnlock(map.mappingID(), false, map.selectedMappingGeoObjectIDs()), false);
    });
}

void OV_GLEvent::setAllLocked(bool locked)
{
    const CanvasEditActions& actions = CanvasEditActions::installed();
    withMap([&](Mapping& map) {
        // Takes the identifiers of all the map's shapes, selected or not, including those already
        // in the requested state.
        if (!missingAction("lock", bool(actions.lockUnlock)))
            pushAction(actions.lockUnlock(map.mappingID(), locked, map.mappingGeoObjects().ids()), false);
    });
}

void OV_GLEvent::applySymmetry(int kind)
{
    if (isPlainDragInProgress())
        return;
    const CanvasEditActions& actions = CanvasEditActions::installed();
    withMap([&](Mapping& map) {
        if (!missingAction("symmetry", bool(actions.symmetry)))
            pushAction(actions.symmetry(map.mappingID(), kind), false);
    });
}
