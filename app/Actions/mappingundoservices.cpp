/*
 * Connects the map manager and two panel back ends to the undo stack by installing callbacks that
 * build actions and push them. Installing and removing form a pair: removal empties the same four
 * service entries and replaces both back ends' callbacks with empty ones. Edits of a single
 * setting or flag read the old value first and carry it in closures, so undo needs no other
 * record.
 */
#include "app/Actions/mappingundoservices.h"

#include "app/Actions/addmapaction.h"
#include "app/Actions/deletemapaction.h"
#include "app/Actions/mappinglambdaaction.h"
#include "app/Actions/movepointsaction.h"
#include "app/Actions/removetangentsaction.h"
#include "app/Actions/resetcenteraction.h"
#include "app/Actions/setmappingpointanimationmodeaction.h"
#include "app/Actions/settangentssymmetryaction.h"
#include "app/Actions/undoredostack.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectqmlbackend.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace OV2 {

namespace {

// The current setting of a centre's X or Y animation; false when the map
// or the point is gone.
bool readCenterSetting(MappingID map, HandleID point, int axis, MappingPointQmlBackend::CenterSetting setting,
                       double& out)
{
    using S = MappingPointQmlBackend::CenterSetting;
    if (!MappingManager::exists())
        return false;
    const Mapping* m = MappingManager::instance()->mapping(map);
    const MappingPoint* p = m ? m->mappingPoint(point) : nullptr;
    // Each lookup passes a null on to the next, so the single test below covers a missing map,
    // point or parameter. In that case out keeps the caller's value.
    const AnimableParameterClientWrapper* a = p ? p->parameter(axis) : nullptr;
    if (!a)
        return false;
    // Every setting travels as a double so that one pair of closures can serve them all; invert
    // becomes 1 or 0.
    switch (setting) {
    case S::Phase: out = a->phase(); break;
    case S::Speed: out = a->frequency(); break;
    case S::TempoMultiplier: out = a->tempoMultiplier(); break;
    case S::TimeMode: out = a->timeMode(); break;
    case S::AnimationType: out = a->animationMode(); break;
    case S::LeftValue: out = a->leftValue<float>(); break;
    case S::RightValue: out = a->rightValue<float>(); break;
    case S::Invert: out = a->invert() ? 1.0 : 0.0; break;
    }
    return true;
}

// The counterpart of readCenterSetting: it turns the double back into the type each setter takes.
// Whole-number modes survive the trip exactly, so 2 becomes 2.0 and then 2 again. A setting added
// to one switch must be added to the other, or undo cannot restore it.
void applyCenterSetting(MappingID map, HandleID point, int axis, MappingPointQmlBackend::CenterSetting setting,
                        double v)
{
    using S = MappingPointQmlBackend::CenterSetting;
    if (!MappingManager::exists())
        return;
    MappingManager* m = MappingManager::instance();
    switch (setting) {
    case S::Phase: m->setMappingPointAnimPhase(map, point, axis, float(v)); break;
    case S::Speed: m->setMappingPointAnimSpeed(map, point, axis, float(v)); break;
    case S::TempoMultiplier: m->setMappingPointAnimTempoMultiplier(map, point, axis, float(v)); break;
    case S::TimeMode: m->setMappingPointAnimTimeMode(map, point, axis, int(v)); break;
    // The empty completion means that this function returns without waiting for the change of type
    // to be reported as finished.
    case S::AnimationType: m->setMappingPointAnimType(map, point, axis, int(v), [] {}); break;
    case S::LeftValue: m->setMappingPointLeftAnimValue(map, point, axis, float(v)); break;
    case S::RightValue: m->setMappingPointRightAnimValue(map, point, axis, float(v)); break;
    case S::Invert: m->toggleMappingPointAnimInvert(map, point, axis, v != 0.0); break;
    }
}

// How each shape flag is read and written.
struct ShapeFlagAccess
{
    // Plain function pointer: the readers are lambdas without captures, which convert to it.
    bool (*read)(const MappingGeoObject&);
    void (MappingManager::*write)(MappingID, MappingGeoObjectID, bool);
};
const ShapeFlagAccess& accessOf(ShapeFlag flag)
{
    // Indexed by the flag's numeric value, so the entries must stay in the order of the ShapeFlag
    // enumerators, and a new flag needs an entry at its own index. Being static, the table
    // outlives the call, which the closures in setShapesFlag rely on when they keep a reference to
    // an entry.
    static const ShapeFlagAccess table[] = {
        {[](const MappingGeoObject& s) { return s.clipped(); }, &MappingManager::setMappingGeoObjectClipped},
        {[](const MappingGeoObject& s) { return s.accurateRendering(); }, &MappingManager::setAccurateRendering},
    };
    return table[int(flag)];
}

} // namespace

void setShapesFlag(MappingID map, const std::vector<MappingGeoObjectID>& shapes, ShapeFlag flag, bool on)
{
    if (!MappingManager::exists())
        return;
    const ShapeFlagAccess& access = accessOf(flag);
    const Mapping* m = MappingManager::instance()->mapping(map);
    using Former = std::vector<std::pair<MappingGeoObjectID, bool>>;
    Former former;
    // Only shapes whose flag really changes are kept. With A clipped and B not, switching clipping
    // on records just B with false: redo sets B, undo clears B, and A is touched by neither.
    for (MappingGeoObjectID id : shapes)
        if (const MappingGeoObject* shape = m ? m->mappingGeoObject(id) : nullptr)
            if (const bool was = access.read(*shape); was != on)
                former.emplace_back(id, was);
    // Nothing would change, so no empty step is added to the undo stack.
    if (former.empty())
        return;
    // Written through the map manager, which reports a map or a shape gone
    // since.
    auto write = [map, &access](const Former& values, std::optional<bool> all) {
        // The list is captured by copy, since the action outlives this call. With a value in all,
        // every listed shape gets that value; without one, each gets its recorded flag.
        return [map, &access, values, all](const UndoRedoAction::Completion& done) {
            if (MappingManager::exists())
                for (const auto& [id, was] : values)
                    (MappingManager::instance()->*access.write)(map, id, all.value_or(was));
            done();
        };
    };
    // Redo is given the new flag for all shapes, undo no common value, so that it falls back on
    // the recorded ones.
    auto action = std::make_unique<MappingLambdaAction>(map, write(former, on), write(former, std::nullopt));
    // Without a stack the edit is still made, but the action is dropped afterwards and cannot be
    // undone.
    if (UndoRedoStack::exists())
        UndoRedoStack::instance()->pushAction(std::move(action));
    else
        action->redo([] {});
}

void installMappingUndoServices()
{
    // Starts from the services already set, so that entries other than the four assigned here are
    // kept.
    MappingManager::Services s = MappingManager::services();
    s.pushNewMap = [] {
        // False tells the caller that no action was pushed; true is returned once one has been
        // handed to the stack.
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
        // Three maps get the flags true, false, false. An empty list pushes nothing and still
        // returns true.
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
    edits.setCenterAnimation = [](MappingID map, HandleID point, int axis, MappingPointQmlBackend::CenterSetting s,
                                  double value) {
        // The old value has to be read before the push. If it cannot be, there is nothing undo
        // could restore, so no step is made.
        double old = 0.0;
        if (!UndoRedoStack::exists() || !readCenterSetting(map, point, axis, s, old))
            return;
        // A change of type has an action of its own. The old value read above is not passed to it;
        // here that read only confirms that the point's parameter exists.
        if (s == MappingPointQmlBackend::CenterSetting::AnimationType) {
            UndoRedoStack::instance()->pushAction(
                std::make_unique<SetMappingPointAnimationModeAction>(map, point, axis, int(value)));
            return;
        }
        // The old value is read now; redo and undo go through the map
        // manager, which reports a map or point that has gone since.
        UndoRedoStack::instance()->pushAction(std::make_unique<MappingLambdaAction>(
            map,
            [=](const UndoRedoAction::Completion& done) {
                // Everything is captured by copy, identifiers rather than pointers, so the
                // closures stay usable after the map has been removed and rebuilt under the same
                // identifiers.
                applyCenterSetting(map, point, axis, s, value);
                done();
            },
            [=](const UndoRedoAction::Completion& done) {
                applyCenterSetting(map, point, axis, s, old);
                done();
            }));
    };
    edits.moveCenter = [](MappingID map, const MovedPointDesc& before, const MovedPointDesc& after) {
        if (!UndoRedoStack::exists() || !MappingManager::exists())
            return;
        // A move of a single point: one description before, one after, and no shapes on either
        // side.
        UndoRedoStack::instance()->pushAction(std::make_unique<MovePointsAction>(
            map, std::vector<MovedPointDesc>{before}, std::vector<MappingGeoObjectID>{},
            std::vector<MovedPointDesc>{after}, std::vector<MappingGeoObjectID>{}));
    };
    // The point panel's reset of a centre: one undo step; a centre shared
    // with other faces is refused with a log line.
    edits.resetCustomCenter = [](MappingID map, HandleID point) { resetCustomCenter(map, point, true); };
    MappingPointQmlBackend::setEdits(std::move(edits));

    // The properties panel's shape flags.
    MappingGeoObjectQMLBackend::setForwarders(
        {[](MappingID map, MappingGeoObjectID shape, bool clipped) {
             // A single shape takes the same path as several, so setting a flag to the value it
             // already has adds no undo step.
             setShapesFlag(map, {shape}, ShapeFlag::Clipped, clipped);
         },
         [](MappingID map, MappingGeoObjectID shape, bool accurate) {
             setShapesFlag(map, {shape}, ShapeFlag::AccurateRendering, accurate);
         }});
}

void removeMappingUndoServices()
{
    // As on installation, the current set is copied and changed, so the other services survive the
    // removal.
    MappingManager::Services s = MappingManager::services();
    s.pushNewMap = {};
    s.pushDuplicateMap = {};
    s.pushDeleteMap = {};
    s.pushImportedMaps = {};
    MappingManager::setServices(std::move(s));
    MappingPointQmlBackend::setEdits({});
    MappingGeoObjectQMLBackend::setForwarders({});
}

} // namespace OV2
