/*
 * Owns the maps and is the entry through which callers edit them by identifier. Most calls look
 * the map up and pass the work on; when the map is gone, calls that take a completion still run
 * it, so that a waiting chain can go on. User actions such as creating, duplicating or removing a
 * map are first offered to an installed service and done directly only if it declines. Loading,
 * importing, duplicating, pasting and mirroring work on blueprints, whose shapes the map builds
 * and reports through a completion that may run later.
 */
#include "src/geometry/maps/mappingmanager.h"

#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/centerpointanimationrange.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectview.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/pointidtranslator.h"
#include "src/core/base/uniquename.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>
#include <cfloat>
#include <unordered_map>

// A macro and not a constant, because MANAGER_ANIM joins it to other string literals at compile
// time.
#define MANAGER_UNIT "src/geometry/maps/mappingmanager"

namespace OV2 {

namespace {

// A service called for a map that is gone still answers its caller (an
// undo step waits for it); the line says which edit found nothing to do.
void reportUnknownMap(const char* function, MappingID id)
{
    qWarning().noquote() << QStringLiteral("MappingManager::%1: no map with the id %2, nothing done")
                                .arg(QLatin1String(function))
                                .arg(id.value());
}


// No lock guards this store, so setServices must not run while another thread reads it.
MappingManager::Services& servicesStore()
{
    static MappingManager::Services s;
    return s;
}

void translateBlueprints(const std::vector<std::unique_ptr<MappingGeoObjectBlueprint>>& blueprints, Coordinates delta)
{
    translateMappingGeoObjectBlueprints(blueprints, delta);
}

} // namespace

void MappingManager::setServices(Services s)
{
    servicesStore() = std::move(s);
}

// Returns the live store, not a copy: a reference kept by a caller shows whatever setServices puts
// there later.
const MappingManager::Services& MappingManager::services()
{
    return servicesStore();
}

MappingManager::MappingManager()
{
    // Qt needs the type registered by name before a queued connection can carry it as an argument.
    qRegisterMetaType<SharedMGOIDVec>("OV2::SharedMGOIDVec");
    installHooks();
    markAsInitialized();
}

// removeAllMappings emits signals, and receivers would then question a manager that is being
// destroyed, so they are blocked while it runs. The maps' own signals reach listeners through this
// object and are held back as well.
MappingManager::~MappingManager()
{
    const bool blocked = blockSignals(true);
    removeAllMappings();
    blockSignals(blocked);
    // The hooks belong to the whole process. Only the manager that is the current instance clears
    // them; destroying another one leaves them working.
    if (exists() && instance() == this) {
        MappingPoint::setMapAccess({});
        PointIdTranslator::setHandleIdGenerator({});
        setMappingPointLookup({});
        MappingGeoObjectView::setShapeLocator({});
    }
}

// The lambdas capture nothing. They look the instance up on each call, or use the map or manager
// passed to them, so none of them holds a pointer that could go stale.
void MappingManager::installHooks()
{
    // What the points, the shape views and the copy translator ask of the
    // maps around them.
    MappingPoint::MapAccess access;
    access.emitMappingStateChanged = [](Mapping* m) {
        if (m)
            emit m->mappingStateChanged();
    };
    access.mappingId = [](const Mapping* m) { return m ? m->mappingID() : MappingID(); };
    access.mappingName = [](const Mapping* m) { return m ? m->name() : QString(); };
    access.shapeName = [](const Mapping* m, MappingGeoObjectID id) {
        const MappingGeoObject* s = m ? m->mappingGeoObject(id) : nullptr;
        return s ? s->name() : QString();
    };
    MappingPoint::setMapAccess(access);
    // The new identifier comes from the map that holds the source shape. A null answer means that
    // there is no shape or no manager.
    PointIdTranslator::setHandleIdGenerator([](const MappingGeoObject* shape) -> HandleID {
        if (!shape || !exists())
            return HandleID();
        return instance()->generateHandleID(shape->mappingId());
    });
    setMappingPointLookup([](MappingID mid, HandleID pid) -> MappingPoint* {
        Mapping* m = exists() ? instance()->mapping(mid) : nullptr;
        return m ? m->mappingPoint(pid) : nullptr;
    });
    // Searches the manager that the view was given, not the current instance.
    MappingGeoObjectView::setShapeLocator([](MappingManager* manager, MappingID mid, MappingGeoObjectID sid) {
        Mapping* m = manager ? manager->mapping(mid) : nullptr;
        return m ? m->mappingGeoObject(sid) : nullptr;
    });
}

// ---- maps

Mapping* MappingManager::mapping(MappingID id) const
{
    // find gives a pointer to the table's slot, null for an unknown identifier, hence the second
    // dereference.
    Mapping* const* map = m_mappings.find(id);
    return map ? *map : nullptr;
}

// Creates an empty map under the requested identifier, or under the next free one when the request
// is null. The table holds the raw pointer, and the map lives until removeMapping or
// removeAllMappings deletes it.
Mapping* MappingManager::insertMapping(MappingID requested)
{
    auto* map = new Mapping();
    MappingID id;
    if (requested.isNull()) {
        id = m_mappings.add(map);
    } else {
        const bool inserted = m_mappings.insert(requested, map);
        // addMappingFromBlueprint has already turned away identifiers in use, so a refusal here is
        // an error in the program and not bad input.
        ov_assert(inserted, OV_CHECK_MSG(MANAGER_UNIT, QStringLiteral("Emplace failed")));
        id = requested;
    }
    // Connected before the identifier is set, so that whatever the map announces from then on is
    // relayed.
    connect(map, &Mapping::mappingStateChanged, this, &MappingManager::mappingStateChanged);
    connect(map, &Mapping::selectionChanged, this, &MappingManager::selectionChanged);
    map->setMappingID(id);
    return map;
}

MappingID MappingManager::addNewMapping()
{
    Mapping* map = insertMapping(MappingID());
    // The size already includes the new map: with two maps present the third is called "Map 3". If
    // that name is taken, renameMapping turns it into "Map 3 (1)".
    renameMapping(map->mappingID(), QStringLiteral("Map %1").arg(m_mappings.size()));
    emit mapsListChanged();
    return map->mappingID();
}

// Builds one map from its record and answers with its identifier, or with a null one when the
// record is refused. Both checks come before insertMapping, so a refused record leaves the list of
// maps as it was.
void MappingManager::addMappingFromBlueprint(const MappingBlueprint& blueprint, std::function<void(MappingID)> completion)
{
    // A record from a file may carry an identifier in use or a broken shape:
    // that is a loading error, never a broken invariant.
    if (!blueprint.id.isNull() && m_mappings.contains(blueprint.id)) {
        ov_verify(false, OV_CHECK_MSG(MANAGER_UNIT, QStringLiteral("Map identifier already in use: %1")
                                                        .arg(blueprint.id.value())));
        completion(MappingID());
        return;
    }
    const QString error = blueprint.loadingError();
    if (!ov_verify(error.isEmpty(), OV_CHECK_MSG(MANAGER_UNIT, QStringLiteral("Cannot build map: ") + error))) {
        completion(MappingID());
        return;
    }
    MappingID id;
    if (!blueprint.id.isNull()) {
        id = insertMapping(blueprint.id)->mappingID();
        emit mapsListChanged();
    } else {
        // The map briefly has a "Map N" name, which the rename below replaces with the record's
        // own. The renaming also applies when the identifier was requested, so a name already in
        // use gets a number.
        id = addNewMapping();
    }
    renameMapping(id, blueprint.name);
    // Without point identifiers the record cannot say which points are shared, so points at the
    // same place are joined once the shapes exist. The first shape decides for the whole map.
    const bool weld = !blueprint.mappingGeoObjects.empty() && !blueprint.mappingGeoObjects.front()->requestedMpids;
    Mapping* map = m_mappings.at(id);
    // The answer may come after this manager is gone.
    const QPointer<MappingManager> self(this);
    // The map is found again by its identifier when the answer comes, because it may have been
    // deleted in the meantime. The completion runs in either case.
    map->addObjectsFromBlueprints(
        [self, id, weld, completion](SharedMGOIDVec, std::function<void()>) {
            if (Mapping* m = self ? self->mapping(id) : nullptr; m && weld)
                m->weldCoincidentPoints();
            completion(id);
        },
        blueprint.mappingGeoObjects);
}

void MappingManager::loadMappings(const std::vector<MappingBlueprint>& blueprints,
                                  std::function<void(const QString&)> done)
{
    // The present maps go before the new list is checked, so a list that is refused leaves the
    // manager without maps.
    removeAllMappings();
    std::vector<const MappingBlueprint*> list;
    for (const MappingBlueprint& b : blueprints)
        list.push_back(&b);
    // The records are checked as one list before the first is built: one bad record means that no
    // map is created.
    const QString error = mappingBlueprintsLoadingError(list, true);
    if (!error.isEmpty()) {
        qWarning() << "Project loading error:" << error;
        done(error);
        return;
    }
    // With no maps no completion would ever count down, and done would never be called.
    if (blueprints.empty()) {
        done(QString());
        return;
    }
    // Starts at the full number, because a completion may run inside the call that starts it;
    // counting up on the way could reach zero early. Three maps go 3, 2, 1, 0, and the third
    // answer calls done. A map that is refused answers too, so it counts like the others.
    auto remaining = std::make_shared<int>(int(blueprints.size()));
    for (const MappingBlueprint& b : blueprints)
        addMappingFromBlueprint(b, [remaining, done](MappingID) {
            if (--*remaining == 0)
                done(QString());
        });
}

void MappingManager::removeMapping(MappingID id)
{
    if (!mapping(id))
        return;
    // remove takes the map out of the table before the delete runs, so a lookup made during its
    // destruction no longer finds it.
    delete m_mappings.remove(id);
    emit mapsListChanged();
}

void MappingManager::removeAllMappings()
{
    // Works on a copy of the identifiers, since the table changes in the loop. The test inside
    // skips a map that a receiver of mapsListChanged has removed in the meantime.
    const std::vector<MappingID> ids = m_mappings.ids();
    for (MappingID id : ids) {
        if (!m_mappings.contains(id))
            continue;
        delete m_mappings.remove(id);
        emit mapsListChanged();
    }
    // Sent even when there was no map to remove.
    emit mappingStateChanged();
    emit selectionChanged();
}

// Uses up an identifier without creating a map for it.
MappingID MappingManager::generateMappingID()
{
    return m_mappings.takeNextId();
}

// Returns the name itself if no other map has it, then the name without its number, then the first
// free number. With "Stage" and "Stage (2)" present, asking for "Stage (2)" gives "Stage (1)". The
// excluded map is the one being renamed, so its own name is no clash.
QString MappingManager::makeUniqueMappingName(const QString& name, MappingID excluded) const
{
    auto taken = [&](const QString& candidate) {
        for (const Mapping* m : m_mappings)
            if (m->mappingID() != excluded && m->name() == candidate)
                return true;
        return false;
    };
    if (!taken(name))
        return name;
    // Takes off one number at the end: "A (1) (2)" becomes "A (1)".
    static const QRegularExpression suffix(QStringLiteral(" \\(\\d+\\)$"));
    QString base = name;
    base.remove(suffix);
    if (!taken(base))
        return base;
    // Ends without a limit of its own, because a finite number of maps can only take so many
    // candidates.
    for (quint64 i = 1;; ++i) {
        const QString candidate = base + QStringLiteral(" (%1)").arg(i);
        if (!taken(candidate))
            return candidate;
    }
}

// The map may end up with another name than the one asked for, so callers that need the result
// must read it from the map.
void MappingManager::renameMapping(OV2::MappingID mid, QString name)
{
    Mapping* map = mapping(mid);
    if (!map)
        return;
    map->setName(makeUniqueMappingName(name, mid));
    emit mapsListChanged();
}

Mapping* MappingManager::findMappingByName(const QString& name) const
{
    // Both sides go through nameLookupKey, so names match when their keys are equal. If several
    // maps match, the first in table order is returned.
    const QString wanted = nameLookupKey(name);
    for (Mapping* m : m_mappings)
        if (nameLookupKey(m->name()) == wanted)
            return m;
    return nullptr;
}

// Runs the function before returning; the result says whether the map was found, not what the
// function did.
bool MappingManager::applyToMapping(MappingID id, const std::function<void(Mapping&)>& function) const
{
    Mapping* map = mapping(id);
    if (!map)
        return false;
    function(*map);
    return true;
}

// False covers three cases: no service installed, no sequence being edited, or a sequence whose
// map no longer exists.
bool MappingManager::applyToCurrentMapping(const std::function<void(Mapping&)>& function) const
{
    quint32 sequence = 0;
    MappingID mid;
    if (!services().editedSequence || !services().editedSequence(sequence, mid))
        return false;
    return applyToMapping(mid, function);
}

// Counts shapes other than players in each map and returns the largest count. A map with 10 shapes
// of which 3 are players counts 7. The map that wins here need not be the one that wins in
// maxPlayerCountPerMap.
int MappingManager::maxShapeCountPerMap() const
{
    int best = 0;
    for (const Mapping* m : m_mappings)
        best = std::max(best, int(m->mappingGeoObjects().size()) - m->shapeCount(MappingGeoObjectKind::Player));
    return best;
}

int MappingManager::maxPlayerCountPerMap() const
{
    int best = 0;
    for (const Mapping* m : m_mappings)
        best = std::max(best, m->shapeCount(MappingGeoObjectKind::Player));
    return best;
}

// Each entry is a map with the keys "mid" and "name"; whoever reads the list depends on these two
// spellings.
QVariantList MappingManager::maps() const
{
    QVariantList list;
    for (const Mapping* m : m_mappings) {
        QVariantMap entry;
        entry.insert(QStringLiteral("mid"), QVariant::fromValue(m->mappingID()));
        entry.insert(QStringLiteral("name"), m->name());
        list.append(entry);
    }
    return list;
}

// ---- slots

void MappingManager::createNewMap()
{
    // A true answer means that the service has taken the request over, so adding a map here as
    // well would give two.
    if (services().pushNewMap && services().pushNewMap())
        return;
    addNewMapping();
}

void MappingManager::duplicateMap(OV2::MappingID mid)
{
    Mapping* map = mapping(mid);
    if (!map)
        return;
    if (services().pushDuplicateMap && services().pushDuplicateMap(mid))
        return;
    // Copies get fresh identifiers for their shapes and points.
    MappingBlueprint copy;
    // The copy starts with the same name, and renameMapping makes it distinct: "Intro" becomes
    // "Intro (1)" if that is free. Its identifier stays null, so the map gets a new one.
    copy.name = map->name();
    // One table serves all the shapes. A point shared by two shapes is translated once and gets
    // the same new identifier in both records, which keeps it shared in the copy.
    std::unordered_map<HandleID, HandleID> idMap;
    for (const MappingGeoObject* shape : map->mappingGeoObjects()) {
        PointIdTranslator translator(shape, &idMap);
        copy.mappingGeoObjects.push_back(shape->createBlueprint(false, &translator, false));
    }
    // The translator handed out identifiers of the source map; the copy is a
    // new map, so they only keep shared points shared.
    addMappingFromBlueprint(copy, [](MappingID) {});
}

void MappingManager::removeMap(OV2::MappingID mid)
{
    // The last map cannot be removed this way. removeMapping and removeAllMappings have no such
    // limit.
    if (!mapping(mid) || m_mappings.size() <= 1)
        return;
    if (services().pushDeleteMap && services().pushDeleteMap(mid))
        return;
    removeMapping(mid);
}

void MappingManager::openManageMapsDialog()
{
    if (services().openManageMapsDialog)
        services().openManageMapsDialog();
}

void MappingManager::openImportMapsDialogAndImportSelected(QUrl projectUrl)
{
    // toLocalFile gives an empty path for a URL that is not a local file. The dialog opens
    // afterwards even if nothing was imported.
    importMaps(projectUrl.toLocalFile());
    openManageMapsDialog();
}

// Reads the maps of another project, lets the user pick and adds the picked ones. Returns how many
// were picked, whatever the building answers later; 0 means that a service is missing or that
// nothing was chosen.
int MappingManager::importMaps(const QString& path)
{
    if (!services().readMaps || !services().chooseMaps)
        return 0;
    std::vector<MappingBlueprint> read = services().readMaps(path);
    QStringList names;
    for (const MappingBlueprint& b : read)
        names << b.name;
    const std::vector<int> chosen = services().chooseMaps(path, names);
    std::vector<MappingBlueprint> selected;
    // Indexes outside the list are skipped. An index given twice imports its map twice, each time
    // as a separate copy.
    for (int index : chosen)
        if (index >= 0 && index < int(read.size())) {
            selected.push_back(read[std::size_t(index)]);
            // Imported maps never keep the identifiers of the other project.
            selected.back().id = MappingID();
        }
    if (selected.empty())
        return 0;
    if (services().showSpinner)
        services().showSpinner(true);
    // The service gets the whole selection in one call; only if it is missing or declines are the
    // maps added here one by one.
    if (!services().pushImportedMaps || !services().pushImportedMaps(selected))
        for (const MappingBlueprint& b : selected)
            addMappingFromBlueprint(b, [](MappingID) {});
    if (services().showSpinner)
        services().showSpinner(false);
    return int(selected.size());
}

// ---- copy and paste

const MappingCopyBuffer& MappingManager::copyBuffer(int buffer) const
{
    // Reading clamps the index: -1 gives buffer 0 and 5 gives buffer 1. Copying and pasting refuse
    // such an index instead.
    return m_copyBuffers[std::size_t(std::clamp(buffer, 0, 1))];
}

void MappingManager::copySelectionToBuffer(int buffer, MappingID id, bool includeLocked)
{
    if (!ov_verify(buffer == 0 || buffer == 1, OV_CHECK_MSG(MANAGER_UNIT, QStringLiteral("No such copy buffer"))))
        return;
    MappingCopyBuffer& b = m_copyBuffers[std::size_t(buffer)];
    // Emptied before the map is looked up, so copying from an unknown map leaves an empty buffer
    // and not the previous contents.
    b.blueprints.clear();
    b.sourceMappingID = id;
    quint32 sequence = 0;
    MappingID edited;
    // Only the sequence is kept from this answer; the map is the one the caller named. A stored 0
    // means that no sequence was being edited.
    if (services().editedSequence && services().editedSequence(sequence, edited)) {
        b.sequenceID = sequence;
    } else {
        b.sequenceID = 0;
        qDebug() << "Current sequence was not OK when mapping selection was copied to buffer !";
    }
    Mapping* map = mapping(id);
    if (!map)
        return;
    // Shared by all copied shapes for the same reason as in duplicateMap: common points must stay
    // common.
    std::unordered_map<HandleID, HandleID> idMap;
    for (const MappingGeoObject* shape : map->selectedMappingGeoObjects()) {
        if (shape->locked() && !includeLocked)
            continue;
        PointIdTranslator translator(shape, &idMap);
        b.blueprints.push_back(shape->createBlueprint(false, &translator, false));
    }
}

// The plain mean of all stored positions, so a shape with more points weighs more and a point
// shared by two shapes counts twice. Points (0, 0), (2, 0) and (4, 3) give (2, 1). An empty buffer
// gives the origin, which avoids a division by zero.
Coordinates MappingManager::bufferCentroid(int buffer) const
{
    const MappingCopyBuffer& b = copyBuffer(buffer);
    Coordinates sum(0.0f, 0.0f);
    int count = 0;
    for (const auto& bp : b.blueprints)
        for (const Coordinates& c : bp->pointsCoordinates) {
            sum += c;
            ++count;
        }
    return count ? sum / float(count) : Coordinates(0.0f, 0.0f);
}

void MappingManager::pasteBuffer(int buffer, PasteCompletion completion, MappingID target)
{
    // Pasting at the buffer's own centroid makes the offset zero, so the shapes land where they
    // were copied.
    pasteBufferAt(buffer, std::move(completion), target, bufferCentroid(buffer));
}

// Adds copies of the buffered shapes to the target map with their centroid at the given position.
// Every refusal still answers, with an empty list and a selection function that does nothing, so
// callers can treat both outcomes alike.
void MappingManager::pasteBufferAt(int buffer, PasteCompletion completion, MappingID target, Coordinates position)
{
    // Uses the completion by reference, so it serves only the early exits, before the completion
    // is handed on below.
    auto empty = [&completion] { completion(std::make_shared<std::vector<MappingGeoObjectID>>(), [] {}); };
    if (m_pasteInProgress) {
        // Refused, but answered: the caller's chain must end.
        qWarning() << "Paste refused: another paste is in progress";
        empty();
        return;
    }
    if (!ov_verify(buffer == 0 || buffer == 1, OV_CHECK_MSG(MANAGER_UNIT, QStringLiteral("No such copy buffer")))) {
        empty();
        return;
    }
    Mapping* map = mapping(target);
    if (!map) {
        qWarning() << "Target mapping does not exist (id == " << target.value() << " )";
        empty();
        return;
    }
    MappingCopyBuffer& b = m_copyBuffers[std::size_t(buffer)];
    // A centroid at (1, 2) pasted at (4, 2) gives the offset (3, 0), which is applied to every
    // shape so that their arrangement is kept.
    const Coordinates offset = position - bufferCentroid(buffer);
    // Work on copies: the buffer stays as it was and can be pasted again.
    std::vector<std::unique_ptr<MappingGeoObjectBlueprint>> copies;
    for (const auto& bp : b.blueprints)
        copies.push_back(std::make_unique<MappingGeoObjectBlueprint>(*bp));
    translateBlueprints(copies, offset);
    // Point identifiers that the target already uses get new ones, the same
    // in every copied shape so that shared points stay shared.
    std::unordered_map<HandleID, HandleID> renamed;
    for (const auto& bp : copies) {
        if (!bp->requestedMpids)
            continue;
        for (HandleID& id : *bp->requestedMpids) {
            if (id.isNull())
                continue;
            // The table is asked before the map. Suppose point 7 exists in the target and occurs
            // in two copied shapes: the first occurrence draws a new identifier, and the second
            // finds it here and takes the same one. An identifier that the target does not use is
            // kept.
            auto it = renamed.find(id);
            if (it == renamed.end()) {
                if (!map->mappingPoint(id))
                    continue;
                it = renamed.emplace(id, map->generateHandleID()).first;
            }
            id = it->second;
        }
        bp->id = MappingGeoObjectID();
    }
    // Set before the call, because the map may answer from inside it; set afterwards, the flag
    // would stay on and block every later paste.
    m_pasteInProgress = true;
    const QPointer<MappingManager> self(this);
    map->addObjectsFromBlueprints(
        [self, completion](SharedMGOIDVec ids, std::function<void()> select) {
            // Cleared before the completion runs, so the completion may itself start the next
            // paste.
            if (self)
                self->m_pasteInProgress = false;
            completion(std::move(ids), std::move(select));
        },
        copies);
}

// Adds a mirrored copy of the selected shapes beside the originals. Directions 0 and 2 mirror in
// y, 1 and 3 in x; 0 and 1 put the axis past the largest coordinate, 2 and 3 before the smallest.
// Locked shapes are included, unlike in copySelectionToBuffer with its default filter off.
void MappingManager::createSymmetryFromSelection(PasteCompletion completion, MappingID id, int direction)
{
    Mapping* map = mapping(id);
    if (!map || direction < 0 || direction > 3) {
        completion(std::make_shared<std::vector<MappingGeoObjectID>>(), [] {});
        return;
    }
    std::vector<std::unique_ptr<MappingGeoObjectBlueprint>> blueprints;
    std::unordered_map<HandleID, HandleID> idMap;
    for (const MappingGeoObject* shape : map->selectedMappingGeoObjects()) {
        PointIdTranslator translator(shape, &idMap);
        blueprints.push_back(shape->createBlueprint(false, &translator, true));
    }
    const bool vertical = direction == 0 || direction == 2;
    const bool largest = direction == 0 || direction == 1;
    // Starts at the extreme that any real coordinate replaces. With nothing selected it keeps that
    // value, but then there is no point to mirror.
    float axis = largest ? -FLT_MAX : FLT_MAX;
    for (const auto& bp : blueprints)
        for (const Coordinates& c : bp->pointsCoordinates) {
            const float v = vertical ? c.y : c.x;
            axis = largest ? std::max(axis, v) : std::min(axis, v);
        }
    // Moves the axis 0.1 away from the shapes, which leaves a gap of 0.2 between original and
    // copy. In direction 1 with x from 0.2 to 0.6 the axis is 0.7, so 0.6 goes to 0.8 and 0.2 to
    // 1.2.
    axis += largest ? 0.1f : -0.1f;
    auto mirror = [&](Coordinates& c) {
        if (vertical)
            c.y = 2.0f * axis - c.y;
        else
            c.x = 2.0f * axis - c.x;
    };
    for (const auto& bp : blueprints) {
        for (Coordinates& c : bp->pointsCoordinates)
            mirror(c);
        // The warp grid and the custom centre hold positions of their own, so they must be
        // mirrored about the same axis or they would stay behind with the original.
        if (bp->warping)
            for (Coordinates& c : bp->warping->coordinates)
                mirror(c);
        if (bp->customCenter)
            mirror(*bp->customCenter);
        // A null identifier lets the map choose one; the source shape still holds its own.
        bp->id = MappingGeoObjectID();
    }
    map->addObjectsFromBlueprints(std::move(completion), blueprints);
}

// ---- forwarded

void MappingManager::addObjectFromBlueprint(std::function<void(MappingGeoObjectID)> completion, MappingID id,
                                            const MappingGeoObjectBlueprint& blueprint)
{
    Mapping* map = mapping(id);
    if (!map) {
        reportUnknownMap("addObjectFromBlueprint", id);
        // A null identifier tells the caller that no shape was made.
        completion(MappingGeoObjectID());
        return;
    }
    map->addObjectFromBlueprint(std::move(completion), blueprint);
}

void MappingManager::addObjectsFromBlueprints(PasteCompletion completion, MappingID id,
                                              const std::vector<const MappingGeoObjectBlueprint*>& blueprints)
{
    Mapping* map = mapping(id);
    if (!map) {
        reportUnknownMap("addObjectsFromBlueprints", id);
        // The list is empty but not null, and the function can be called, so the receiver needs no
        // special case.
        completion(std::make_shared<std::vector<MappingGeoObjectID>>(), [] {});
        return;
    }
    map->addObjectsFromBlueprints(std::move(completion), blueprints);
}

void MappingManager::removeMappingGeoObject(MappingID id, MappingGeoObjectID shape)
{
    Mapping* map = mapping(id);
    MappingGeoObject* s = map ? map->mappingGeoObject(shape) : nullptr;
    if (!s)
        return;
    // Warping mode is left while the player still exists, since it works on a player's grid. This
    // happens for any player that is removed, whether or not it is the one being warped.
    if (s->isPlayer() && services().exitWarpingMode)
        services().exitWarpingMode();
    map->removeMappingGeoObject(shape);
}

void MappingManager::unlockTangentsOfMappingGeoObject(MappingID id, MappingGeoObjectID shape)
{
    Mapping* map = mapping(id);
    if (map && map->mappingGeoObject(shape))
        map->unlockShapeTangents(shape);
}

// Adds animated points and warp handles to whatever the caller excludes. Returns an identifier and
// not a pointer, null when nothing qualifies. If the map is unknown, distance keeps the value the
// caller gave it.
HandleID MappingManager::closestMappingPointID(MappingID id, Coordinates position, float& distance,
                                               const MappingPoint* compareWith, quint8 exclusion) const
{
    Mapping* map = mapping(id);
    if (!map)
        return HandleID();
    const MappingPoint* p = map->closestMappingPoint(
        position, distance, compareWith, quint8(exclusion | Mapping::ExcludeAnimated | Mapping::ExcludeWarpHandles));
    return p ? p->handleId : HandleID();
}

// Excludes locked points in addition to the caller's kinds, but not animated points or warp
// handles, so its result can differ from closestMappingPointID for the same position.
MappingPoint* MappingManager::closestMappingPoint(MappingID id, Coordinates position, float& distance,
                                                  quint8 exclusion) const
{
    Mapping* map = mapping(id);
    return map ? map->closestMappingPoint(position, distance, nullptr, quint8(exclusion | Mapping::ExcludeLocked))
               : nullptr;
}

QRectF MappingManager::playerCropArea(MappingID id, MappingGeoObjectID shape) const
{
    Mapping* map = mapping(id);
    return map ? map->playerCropArea(shape) : QRectF();
}

void MappingManager::setPlayerCropArea(MappingID id, MappingGeoObjectID shape, const QRectF& area,
                                       std::function<void()> completion)
{
    Mapping* map = mapping(id);
    if (!map) {
        reportUnknownMap("setPlayerCropArea", id);
        completion();
        return;
    }
    map->setPlayerCropArea(shape, area, std::move(completion));
}

HandleID MappingManager::generateHandleID(MappingID id)
{
    Mapping* map = mapping(id);
    return map ? map->generateHandleID() : HandleID();
}

void MappingManager::selectPointsInRect(MappingID id, const BoundingBox& rectangle, const Mapping::PointFilter& filter,
                                        bool warpPoints)
{
    if (Mapping* map = mapping(id))
        map->selectMappingPointsInRectangle(rectangle, filter, warpPoints);
}

bool MappingManager::setAllSelected(MappingID id, bool select, bool skipWarpPoints)
{
    Mapping* map = mapping(id);
    return map ? map->setAllSelected(select, skipWarpPoints) : false;
}

// Declares map for the lines after it and returns early if the map or the shape is missing. It
// expects parameters called id and shape. The arguments are statements to run before that return,
// which is where a completion gets its answer. Only a missing map is logged; a missing shape
// returns quietly. __func__ expands inside the calling method, so the log names that method.
#define MANAGER_SHAPE_OR_RETURN(...)                          \
    Mapping* map = mapping(id);                               \
    if (!map || !map->mappingGeoObject(shape)) {              \
        if (!map)                                             \
            reportUnknownMap(__func__, id);                   \
        __VA_ARGS__;                                          \
        return;                                               \
    }

void MappingManager::setMappingGeoObjectClipped(MappingID id, MappingGeoObjectID shape, bool clipped)
{
    MANAGER_SHAPE_OR_RETURN()
    map->setMappingGeoObjectClipped(shape, clipped);
}

void MappingManager::setMappingGeoObjectLocked(MappingID id, MappingGeoObjectID shape, bool locked, bool skipWarpPoints)
{
    MANAGER_SHAPE_OR_RETURN()
    map->setMappingGeoObjectLocked(shape, locked, skipWarpPoints);
}

// The completion must be callable, because the early exit runs it untested; resetWarping, by
// contrast, accepts an empty one.
void MappingManager::setMappingGeoObjectMask(MappingID id, MappingGeoObjectID shape, bool mask,
                                             std::function<void()> completion)
{
    MANAGER_SHAPE_OR_RETURN(completion())
    map->setMappingGeoObjectMask(shape, mask, std::move(completion));
}

void MappingManager::renameMappingGeoObject(MappingID id, MappingGeoObjectID shape, const QString& name)
{
    MANAGER_SHAPE_OR_RETURN()
    map->renameMappingGeoObject(shape, name);
}

void MappingManager::setMappingGeoObjectSelected(MappingID id, MappingGeoObjectID shape, bool selected)
{
    MANAGER_SHAPE_OR_RETURN()
    map->setMappingGeoObjectSelected(shape, selected, true, true);
}

void MappingManager::setWarpingResolution(MappingID id, MappingGeoObjectID shape, int axis, int count)
{
    MANAGER_SHAPE_OR_RETURN()
    map->setWarpingResolution(shape, axis, count);
}

void MappingManager::resetWarping(MappingID id, MappingGeoObjectID shape, std::function<void()> completion)
{
    MANAGER_SHAPE_OR_RETURN(if (completion) completion())
    map->resetWarping(shape, std::move(completion));
}

void MappingManager::setWarpingShown(MappingID id, MappingGeoObjectID shape, bool shown)
{
    MANAGER_SHAPE_OR_RETURN()
    map->setWarpingShown(shape, shown);
}

void MappingManager::setAccurateRendering(MappingID id, MappingGeoObjectID shape, bool accurate)
{
    MANAGER_SHAPE_OR_RETURN()
    map->setAccurateRendering(shape, accurate);
}

// Returns the map's own answer for the move. If the map or the point is missing the completion
// runs at once and the result is false; only a missing map is logged.
bool MappingManager::setMappingPointCoordinates(MappingID id, HandleID point, Coordinates position,
                                                const Mapping::MoveFilter& filter, std::function<void()> completion)
{
    Mapping* map = mapping(id);
    MappingPoint* p = map ? map->mappingPoint(point) : nullptr;
    if (!p) {
        if (!map)
            reportUnknownMap("setMappingPointCoordinates", id);
        if (completion)
            completion();
        return false;
    }
    return map->moveMappingPoint(p, position, false, filter, std::move(completion));
}

bool MappingManager::setMappingPointSelected(MappingID id, HandleID point, bool selected,
                                             const Mapping::PointFilter& filter, bool propagate)
{
    Mapping* map = mapping(id);
    MappingPoint* p = map ? map->mappingPoint(point) : nullptr;
    // False also stands for a point or map that was not found.
    return p ? map->setMappingPointSelected(p, selected, propagate, filter) : false;
}

void MappingManager::setPositionAndFineMagnetListOfPointsIfNotLocked(
    MappingID id, const std::vector<MovedPointDesc>& moves,
    const std::optional<std::vector<MappingGeoObjectID>>& movedShapes, std::function<void()> completion)
{
    Mapping* map = mapping(id);
    if (!map) {
        reportUnknownMap("setPositionAndFineMagnetListOfPointsIfNotLocked", id);
        // Called without a test, so the caller must pass a real function here.
        completion();
        return;
    }
    map->setPositionAndFineMagnetListOfPointsIfNotLocked(moves, movedShapes, std::move(completion));
}

// ---- insertion, deletion, transforms

bool MappingManager::insertPoint(MappingID id, Mapping::InsertedPoints& result, MappingGeoObjectID shape,
                                 HandleID previousVertex, Coordinates position,
                                 const std::optional<Mapping::HandleTriple>& requestedPointIds,
                                 const std::optional<Mapping::HandleTriple>& requestedGeoHandles)
{
    // Reset before the lookup, so a failed insertion never leaves the points of an earlier one in
    // the caller's result.
    result = Mapping::InsertedPoints();
    Mapping* map = mapping(id);
    return map && map->insertPoint(result, shape, previousVertex, position, requestedPointIds, requestedGeoHandles);
}

// An unknown map leaves the caller's list as it was; it is not cleared here.
void MappingManager::collectPointsToDelete(MappingID id, std::vector<MappingHandle>& handles) const
{
    if (Mapping* map = mapping(id))
        map->collectPointsToDelete(handles);
}

void MappingManager::collectPointsToDelete(MappingID id, std::vector<MappingHandle>& handles,
                                           std::vector<RemovedTangentRecord>& tangents) const
{
    if (Mapping* map = mapping(id))
        map->collectPointsToDelete(handles, tangents);
}

std::vector<MappingHandle> MappingManager::deletePoints(MappingID id, const SharedDeletedPoints& records,
                                                        const std::vector<MappingHandle>& handles,
                                                        const std::vector<RemovedTangentRecord>& tangents)
{
    Mapping* map = mapping(id);
    if (!map) {
        // The records are shared with the caller, for instance to restore the points later, so
        // they are emptied: nothing was deleted and nothing may be restored from old contents.
        records->clear();
        return {};
    }
    return map->deletePoints(records, handles, tangents);
}

void MappingManager::makeDefaultTangents(MappingID id, HandleID point)
{
    if (Mapping* map = mapping(id))
        map->makeDefaultTangents(point);
}

void MappingManager::removeTangents(MappingID id, HandleID point, std::vector<RemovedTangentRecord>& records)
{
    // Cleared even when the map is unknown, so the caller cannot mistake older records for
    // tangents removed by this call.
    records.clear();
    if (Mapping* map = mapping(id))
        map->removeTangents(point, records);
}

void MappingManager::setTangentPositions(MappingID id, const std::vector<RemovedTangentRecord>& records,
                                         std::function<void()> completion)
{
    Mapping* map = mapping(id);
    if (!map) {
        reportUnknownMap("setTangentPositions", id);
        if (completion)
            completion();
        return;
    }
    map->setTangentPositions(records, std::move(completion));
}

// The result is the map's own answer, and false when there is no map; in that case the completion,
// if there is one, has already run when the call returns.
bool MappingManager::setTangentsSymmetry(MappingID id, HandleID point, int mode, bool activate, bool makeDefault,
                                         std::function<void()> completion)
{
    Mapping* map = mapping(id);
    if (!map) {
        reportUnknownMap("setTangentsSymmetry", id);
        if (completion)
            completion();
        return false;
    }
    return map->setTangentsSymmetry(point, mode, activate, makeDefault, std::move(completion));
}

void MappingManager::restoreDeletedPoints(MappingID id, const SharedDeletedPoints& records,
                                          std::function<void(std::shared_ptr<std::vector<MappingPoint*>>)> completion)
{
    Mapping* map = mapping(id);
    if (!map) {
        reportUnknownMap("restoreDeletedPoints", id);
        if (completion)
            completion(std::make_shared<std::vector<MappingPoint*>>());
        return;
    }
    map->restoreDeletedPoints(records, std::move(completion));
}

// An unknown map is logged and answered at once. The completion may be empty, which is why it is
// tested before the call; the two scaling methods below follow the same pattern.
void MappingManager::rotateMappingGeoObjects(MappingID id, const std::vector<MappingGeoObjectID>& shapes,
                                             Coordinates centre, float angle, std::function<void()> completion)
{
    Mapping* map = mapping(id);
    if (!map) {
        reportUnknownMap("rotateMappingGeoObjects", id);
        if (completion)
            completion();
        return;
    }
    map->rotateMappingGeoObjects(shapes, centre, angle, std::move(completion));
}

void MappingManager::scaleMappingGeoObjects(MappingID id, const std::vector<MappingGeoObjectID>& shapes,
                                            Coordinates centre, float sx, float sy, std::function<void()> completion)
{
    Mapping* map = mapping(id);
    if (!map) {
        reportUnknownMap("scaleMappingGeoObjects", id);
        if (completion)
            completion();
        return;
    }
    map->scaleMappingGeoObjects(shapes, centre, sx, sy, std::move(completion));
}

void MappingManager::scalePlayerToAspectRatio(MappingID id, MappingGeoObjectID shape, float ratio,
                                              std::function<void()> completion)
{
    Mapping* map = mapping(id);
    if (!map) {
        reportUnknownMap("scalePlayerToAspectRatio", id);
        if (completion)
            completion();
        return;
    }
    map->scalePlayerToAspectRatio(shape, ratio, std::move(completion));
}

// ---- animation of a point

#define MANAGER_ANIM(op, call, ...)                                                                    \
    Mapping* map = mapping(id);                                                                        \
    if (!ov_verify(map != nullptr, QStringLiteral(MANAGER_UNIT " MappingManager::" op       \
                                                  ": No such mapping"))) {                             \
        __VA_ARGS__;                                                                                   \
        return;                                                                                        \
    }                                                                                                  \
    map->call;

// The last macro argument runs when the map is missing, so the completion is answered on that path
// too and must be callable. The macro needs the operation's name as a literal, since it is joined
// to the message at compile time; __func__ would not do.
void MappingManager::setMappingPointAnimType(MappingID id, HandleID point, int axis, int type,
                                             std::function<void()> completion)
{
    MANAGER_ANIM("setMappingPointAnimType", setMappingPointAnimType(point, axis, type, completion), completion())
}

// Has no completion, so the macro gets no extra statement: a missing map is reported and the call
// simply ends. The other setters without a completion below behave the same way.
void MappingManager::setMappingPointLeftAnimValue(MappingID id, HandleID point, int axis, float value)
{
    MANAGER_ANIM("setMappingPointLeftAnimValue", setMappingPointLeftAnimValue(point, axis, value))
}

void MappingManager::setMappingPointRightAnimValue(MappingID id, HandleID point, int axis, float value)
{
    MANAGER_ANIM("setMappingPointRightAnimValue", setMappingPointRightAnimValue(point, axis, value))
}

void MappingManager::setMappingPointAnimTimeMode(MappingID id, HandleID point, int axis, int mode)
{
    MANAGER_ANIM("setMappingPointAnimTimeMode", setMappingPointAnimTimeMode(point, axis, mode))
}

void MappingManager::setMappingPointAnimTempoMultiplier(MappingID id, HandleID point, int axis, float value)
{
    MANAGER_ANIM("setMappingPointAnimTempoMultiplier", setMappingPointAnimTempoMultiplier(point, axis, value))
}

void MappingManager::setMappingPointAnimSpeed(MappingID id, HandleID point, int axis, float value)
{
    MANAGER_ANIM("setMappingPointAnimSpeed", setMappingPointAnimSpeed(point, axis, value))
}

void MappingManager::setMappingPointAnimPhase(MappingID id, HandleID point, int axis, float value)
{
    MANAGER_ANIM("setMappingPointAnimPhase", setMappingPointAnimPhase(point, axis, value))
}

// Despite the name, the caller passes the wanted state in invert, and it goes to the map as given;
// nothing is flipped here.
void MappingManager::toggleMappingPointAnimInvert(MappingID id, HandleID point, int axis, bool invert)
{
    MANAGER_ANIM("toggleMappingPointAnimInvert", toggleMappingPointAnimInvert(point, axis, invert))
}

} // namespace OV2
