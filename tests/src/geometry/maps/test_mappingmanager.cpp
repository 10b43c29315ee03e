// The map manager against a real GL manager (render thread, and again
// single-threaded): identifiers and names of maps, creation, removal,
// loading and importing from records (malformed ones included), copy and
// paste of shapes between maps, mirrored copies, and the neutral answers to
// an identifier that names no map.

#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/scenemanager.h"
#include "src/geometry/maps/centerpointanimationrange.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include "support/maprenderside.h"
#include "support/testsupport.h"
#include "support_blueprints.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>

#include <cmath>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

using test::polygon;

using test::square;

// Steps of 0.3 with a size of 0.2 keep the squares apart: with shapes = 2 they start at x = 0 and
// x = 0.3, so neighbours have no vertex to share. With 0 shapes the record is an empty map. An id
// of 0 builds a null MappingID.
MappingBlueprint mapRecord(quint32 id, QString name, int shapes)
{
    MappingBlueprint b;
    b.id = MappingID(id);
    b.name = std::move(name);
    for (int i = 0; i < shapes; ++i)
        b.mappingGeoObjects.push_back(polygon(square(0.3f * float(i), 0, 0.2f)));
    return b;
}

// Fixture run once per value of the parameter: false drives the GL manager from its render thread,
// true on the test's own thread. Creation of shapes is asynchronous in both modes, so the helpers
// below turn it into blocking calls by spinning the event loop until the callback has run.
class MappingManagerTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The render side comes up before the manager, since the manager's maps register their
        // geometry there; TearDown takes them down in the opposite order.
        gl = test::startMapRenderSide(GetParam());
        manager = std::make_unique<MappingManager>();
    }
    void TearDown() override
    {
        // The maps must go while the render side still runs. The services are cleared as well
        // because setServices is static: hooks left in place would keep references to locals of
        // the finished test and be called by the next one.
        manager.reset();
        MappingManager::setServices({});
        test::stopMapRenderSide(gl);
    }

    // Names in the order of the maps property, so that a test can compare order and content in one
    // expectation.
    std::vector<QString> names() const
    {
        std::vector<QString> n;
        for (const QVariant& v : manager->maps())
            n.push_back(v.toMap().value(QStringLiteral("name")).toString());
        return n;
    }
    // Returns the identifier the manager answers with, which is null when the record was refused.
    // The separate done flag is needed because a null identifier is a valid answer and can't tell
    // "refused" from "not answered yet".
    MappingID addFromRecord(const MappingBlueprint& b)
    {
        bool done = false;
        MappingID id;
        manager->addMappingFromBlueprint(b, [&](MappingID given) {
            done = true;
            id = given;
        });
        EXPECT_TRUE(test::spinUntil([&] { return done; }));
        return id;
    }
    // Blocks until the paste is answered. A refused paste hands over a pointer to an empty vector,
    // so a non-null pointer means answered in both cases, and callers look at the vector's size to
    // tell success from refusal.
    SharedMGOIDVec paste(int buffer, MappingID target, Coordinates at)
    {
        SharedMGOIDVec result;
        manager->pasteBufferAt(buffer, [&](SharedMGOIDVec ids, std::function<void()>) { result = ids; }, target, at);
        EXPECT_TRUE(test::spinUntil([&] { return bool(result); }));
        return result;
    }
    // Reads a handle where the render side holds it, as opposed to the map point's own copy. The
    // lock has to cover both the lookup and the copy out of the reference. A missing object or
    // handle yields (-999, -999), far from the canvas, so a comparison with a real point fails
    // instead of passing by chance.
    Coordinates handlePosition(GeoObjectID id, HandleID handle)
    {
        ThreadAwareLocker guard;
        GeoObject* object = gl->geoObject(id, guard);
        return object && object->hasHandle(handle) ? object->handleCoordinatesRef(handle) : Coordinates(-999, -999);
    }
    // True when each handle lies within 1e-5 of its point on both axes. It stops at the first
    // mismatch, and a map without points counts as matching.
    bool pointsMatchHandles(Mapping* map)
    {
        for (MappingPoint* p : map->mappingPoints())
            for (const MappingHandle& h : p->handles()) {
                const Coordinates g = handlePosition(h.geoObjectId, h.geoHandleId);
                if (std::abs(g.x - p->coordinates().x) > 1e-5f || std::abs(g.y - p->coordinates().y) > 1e-5f)
                    return false;
            }
        return true;
    }
    void expectPointsMatchHandles(Mapping* map)
    {
        // First the queued render tasks, then the reports they send back. The result of the spin
        // is ignored on purpose: if the positions don't settle, the loop below repeats the
        // comparison and reports the values that differ.
        gl->waitForPendingTasks();
        // Handles the render side moved itself reach the points through queued calls.
        test::spinUntil([&] { return pointsMatchHandles(map); });
        for (MappingPoint* p : map->mappingPoints())
            for (const MappingHandle& h : p->handles()) {
                const Coordinates g = handlePosition(h.geoObjectId, h.geoHandleId);
                EXPECT_NEAR(g.x, p->coordinates().x, 1e-5);
                EXPECT_NEAR(g.y, p->coordinates().y, 1e-5);
            }
    }

    // Declared before the manager, so that plain member destruction would also release the manager
    // first.
    std::unique_ptr<GLManager> gl;
    std::unique_ptr<MappingManager> manager;
};

TEST_P(MappingManagerTest, IdentifiersAndDefaultNames)
{
    QSignalSpy listChanges(manager.get(), &MappingManager::mapsListChanged);
    EXPECT_EQ(manager->addNewMapping(), MappingID(1));
    EXPECT_EQ(manager->addNewMapping(), MappingID(2));
    EXPECT_EQ(manager->addNewMapping(), MappingID(3));
    EXPECT_EQ(names(), (std::vector<QString>{"Map 1", "Map 2", "Map 3"}));
    EXPECT_GE(listChanges.count(), 3);
    // Two maps remain, so the next default name counts up to "Map 3". That name is still in use
    // and gets the suffix "(1)", while the identifier moves on to 4 and the freed 1 is not handed
    // out again.
    manager->removeMapping(MappingID(1));
    EXPECT_EQ(manager->addNewMapping(), MappingID(4));
    EXPECT_EQ(manager->mapping(MappingID(4))->name(), QStringLiteral("Map 3 (1)"));
    // Asking for an identifier uses it up even though no map is made from it, hence 6 for the next
    // map. Three maps exist at that point, which makes its name "Map 4": names follow the number
    // of maps, identifiers don't.
    EXPECT_EQ(manager->generateMappingID(), MappingID(5));
    EXPECT_EQ(manager->addNewMapping(), MappingID(6));
    // The property lists maps in creation order, whatever their names.
    manager->renameMapping(MappingID(2), QStringLiteral("Zeta"));
    EXPECT_EQ(names(), (std::vector<QString>{"Zeta", "Map 3", "Map 3 (1)", "Map 4"}));
    EXPECT_EQ(manager->maps().front().toMap().value(QStringLiteral("mid")).value<MappingID>(), MappingID(2));
}

// The manager settles name clashes by a numbered suffix. Maps b and c occupy "Stage" and "Stage
// (1)" while map a asks for one name after another.
TEST_P(MappingManagerTest, RenamingKeepsNamesUnique)
{
    const MappingID a = manager->addNewMapping();
    const MappingID b = manager->addNewMapping();
    const MappingID c = manager->addNewMapping();
    manager->renameMapping(b, QStringLiteral("Stage"));
    manager->renameMapping(c, QStringLiteral("Stage (1)"));
    struct Case
    {
        const char* asked;
        const char* given;
    };
    // "Stage" finds the plain name and (1) taken and gets (2). "Stage (1)" drops its suffix before
    // counting, so the result is again "Stage (2)" and not "Stage (1) (1)"; a bears that name
    // already, which shows that a map's own name doesn't count as taken. The free "Stage (5)" is
    // kept as asked, twice. The last name holds characters special to regular expressions and must
    // come through unchanged.
    for (const Case& k : {Case{"Stage", "Stage (2)"}, Case{"Stage (1)", "Stage (2)"}, Case{"Stage (5)", "Stage (5)"},
                          Case{"Stage (5)", "Stage (5)"}, Case{"st+ge [x]", "st+ge [x]"}}) {
        manager->renameMapping(a, QString::fromLatin1(k.asked));
        EXPECT_EQ(manager->mapping(a)->name(), QString::fromLatin1(k.given)) << k.asked;
    }
    QSignalSpy nameChanges(manager->mapping(a), &Mapping::mappingNameChanged);
    manager->renameMapping(a, manager->mapping(a)->name());
    EXPECT_EQ(nameChanges.count(), 1) << "renaming always announces";
    // "Map 1" is free again because a gave it up in the loop above. The lookup then ignores case
    // and spaces, including a trailing one.
    manager->renameMapping(b, QStringLiteral("Map 1"));
    for (const char* lookup : {"map 1", "Map1", "Map 1 "}) {
        EXPECT_EQ(manager->findMappingByName(QString::fromLatin1(lookup)), manager->mapping(b)) << lookup;
    }
    EXPECT_EQ(manager->findMappingByName(QStringLiteral("nope")), nullptr);
}

TEST_P(MappingManagerTest, CreateDuplicateAndRemoveMaps)
{
    // An identifier of 0 in a single added record asks the manager to assign one, unlike in
    // loadMappings, where 0 makes the whole set malformed.
    const MappingID first = addFromRecord(mapRecord(0, QStringLiteral("Map 1"), 2));
    ASSERT_FALSE(first.isNull());
    manager->removeMap(first);
    EXPECT_EQ(manager->mappingCount(), 1) << "the last map is never removed";

    manager->duplicateMap(first);
    // The copy appears in the list before its shapes are registered, so the wait needs both
    // conditions. The count is tested first, which keeps the index 1 within the list.
    ASSERT_TRUE(test::spinUntil([&] {
        return manager->mappingCount() == 2 && manager->mapping(manager->mappingIDs()[1])->mappingGeoObjects().size() == 2;
    }));
    Mapping* copy = manager->mapping(manager->mappingIDs()[1]);
    EXPECT_EQ(copy->name(), QStringLiteral("Map 1 (1)"));
    expectPointsMatchHandles(copy);

    manager->createNewMap();
    EXPECT_EQ(manager->mappingCount(), 3);
    // Noted before the removal, because copy points to a map that is gone once removeMap returns.
    const std::vector<GeoObjectID> geometries{copy->mappingGeoObjects().at(copy->mappingGeoObjects().ids()[0])->geoObjectId()};
    manager->removeMap(copy->mappingID());
    EXPECT_EQ(manager->mappingCount(), 2);
    // The geometry is removed by a task of the render side; without this wait the check could run
    // ahead of it.
    gl->waitForPendingTasks();
    EXPECT_FALSE(gl->hasGeoObject(geometries[0])) << "a removed map takes its geometry along";

    // With an undo service installed the slots hand their request over.
    int pushed = 0;
    // The hooks count their calls and return true, since pushed is at least 1 after the increment.
    // The slots then leave the maps untouched, so the count stays at 2 after one creation and one
    // removal.
    MappingManager::Services s;
    s.pushNewMap = [&] { return ++pushed > 0; };
    s.pushDeleteMap = [&](MappingID) { return ++pushed > 0; };
    MappingManager::setServices(s);
    manager->createNewMap();
    manager->removeMap(first);
    EXPECT_EQ(pushed, 2);
    EXPECT_EQ(manager->mappingCount(), 2);
}

TEST_P(MappingManagerTest, LoadingBuildsEveryMapOrRefusesMalformedRecords)
{
    // This map must be gone afterwards: loading replaces the present maps, and the identifiers
    // compared below are those of the records alone.
    manager->addNewMapping();
    std::vector<MappingBlueprint> records;
    records.push_back(mapRecord(7, QStringLiteral("A"), 2));
    records.push_back(mapRecord(3, QStringLiteral("B"), 0));
    records.push_back(mapRecord(9, QStringLiteral("C"), 3));
    int calls = 0;
    // Added up inside the callback, not after it, so it shows how much existed at that moment: 2 +
    // 0 + 3 = 5. A second call would also push it past 5.
    std::size_t shapesAtDone = 0;
    QString error = QStringLiteral("unset");
    manager->loadMappings(records, [&](const QString& e) {
        ++calls;
        error = e;
        for (MappingID id : manager->mappingIDs())
            shapesAtDone += manager->mapping(id)->mappingGeoObjects().size();
    });
    ASSERT_TRUE(test::spinUntil([&] { return calls > 0; }));
    // The condition is never true, so this just keeps the event loop turning for a while, to let a
    // wrong second completion arrive before the calls are counted.
    test::spinUntil([] { return false; }, 20);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(shapesAtDone, 5u) << "done runs after every shape exists";
    // The maps keep the order and the identifiers of the records: 7, 3, 9, not sorted.
    EXPECT_EQ(manager->mappingIDs(), (std::vector<MappingID>{MappingID(7), MappingID(3), MappingID(9)}));
    EXPECT_EQ(manager->mapping(MappingID(9))->name(), QStringLiteral("C"));

    // Duplicate, zero identifiers or a broken shape: a loading error, nothing built.
    std::vector<std::vector<MappingBlueprint>> bad(3);
    bad[0].push_back(mapRecord(4, QStringLiteral("A"), 1));
    bad[0].push_back(mapRecord(4, QStringLiteral("B"), 1));
    bad[1].push_back(mapRecord(0, QStringLiteral("A"), 1));
    bad[2].push_back(mapRecord(5, QStringLiteral("A"), 1));
    // A list of two tangent symmetries on a square makes this shape the broken one; its map
    // identifier and name are in order.
    bad[2][0].mappingGeoObjects[0]->tangentSymmetries = std::vector<qint32>{1, 2};
    for (auto& set : bad) {
        calls = 0;
        manager->loadMappings(set, [&](const QString& e) {
            ++calls;
            error = e;
        });
        // No spinning here: a refusal is answered inside the call. The first bad set also finds
        // the three maps loaded above, and the count of 0 shows that a refused load leaves the
        // manager empty rather than with the former maps.
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(manager->mappingCount(), 0);
    }

    calls = 0;
    // An empty set is valid. With no shape to wait for, completion comes inside the call and
    // without an error.
    manager->loadMappings({}, [&](const QString& e) {
        ++calls;
        error = e;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(error.isEmpty());

    // A record whose identifier is taken does not replace the map.
    const MappingID taken = manager->addNewMapping();
    test::MessageCapture log;
    // The refusal reaches the caller as a null identifier through the same callback, so the
    // helper's wait ends here too.
    EXPECT_TRUE(addFromRecord(mapRecord(taken.value(), QStringLiteral("X"), 1)).isNull());
    EXPECT_EQ(manager->mappingCount(), 1);
}

TEST_P(MappingManagerTest, CopyAndPasteKeepSharedPointsSharedAndTheBufferIntact)
{
    // Two squares touching at one vertex: welded after loading.
    MappingBlueprint record;
    record.name = QStringLiteral("Src");
    record.mappingGeoObjects.push_back(polygon(square(0, 0, 0.2f)));
    // The first square reaches from x = 0 to 0.2 and this one from 0.2 to 0.4. The vertices on x =
    // 0.2 coincide, and loading joins them into points with more than one handle; the count below
    // finds two.
    record.mappingGeoObjects.push_back(polygon(square(0.2f, 0, 0.2f)));
    const MappingID source = addFromRecord(record);
    const MappingID target = manager->addNewMapping();
    Mapping* src = manager->mapping(source);
    std::size_t sharedCount = 0;
    for (MappingPoint* p : src->mappingPoints())
        sharedCount += p->handles().size() > 1;
    ASSERT_EQ(sharedCount, 2u);
    // The points reach their map through the hooks the manager installs.
    MappingPoint* any = src->mappingPoints().at(src->mappingPoints().ids()[0]);
    EXPECT_EQ(any->mappingId(), source);
    EXPECT_EQ(findMappingPoint(source, any->handleId), any);
    // Points are looked up within one map, so the same handle identifier finds nothing in the
    // target.
    EXPECT_EQ(findMappingPoint(target, any->handleId), nullptr);

    // Copying takes what is selected at that moment; both squares have to be selected to end up in
    // the buffer.
    manager->setAllSelected(source, true, true);
    manager->copySelectionToBuffer(0, source, false);
    ASSERT_EQ(manager->copyBuffer(0).blueprints.size(), 2u);
    const Coordinates centroid = manager->bufferCentroid(0);
    EXPECT_NEAR(centroid.x, 0.2f, 1e-5);

    // The paste position is where the centroid lands. Centroid plus (0.5, 0.5) therefore moves
    // each shape by exactly 0.5 on both axes, and the first vertex goes from (0, 0) to (0.5, 0.5).
    const SharedMGOIDVec ids = paste(0, target, centroid + Coordinates(0.5f, 0.5f));
    ASSERT_EQ(ids->size(), 2u);
    Mapping* dst = manager->mapping(target);
    EXPECT_EQ(dst->mappingGeoObjects().size(), 2u);
    std::size_t pastedShared = 0;
    for (MappingPoint* p : dst->mappingPoints())
        pastedShared += p->handles().size() > 1;
    EXPECT_EQ(pastedShared, 2u) << "shared points stay shared in the copy";
    const MappingGeoObject* pasted = dst->mappingGeoObject(ids->front());
    EXPECT_NEAR(pasted->points()[0]->coordinates().x, 0.5f, 1e-5);
    EXPECT_NEAR(pasted->points()[0]->coordinates().y, 0.5f, 1e-5);
    EXPECT_NEAR(manager->bufferCentroid(0).x, centroid.x, 1e-6) << "the buffer is not moved";
    expectPointsMatchHandles(dst);

    // Pasting into the source map again gives the copies new point ids.
    const std::size_t before = src->mappingPoints().size();
    // At the old centroid the copies lie right on top of the originals. The number of points still
    // doubles: the copies are neither joined to the points below them nor given identifiers
    // already in use.
    ASSERT_EQ(paste(0, source, centroid)->size(), 2u);
    EXPECT_EQ(src->mappingPoints().size(), 2 * before);
    expectPointsMatchHandles(src);
}

TEST_P(MappingManagerTest, RefusedPastesAreAnsweredNotDropped)
{
    MappingBlueprint record = mapRecord(0, QStringLiteral("Src"), 1);
    const MappingID source = addFromRecord(record);
    manager->setAllSelected(source, true, true);
    manager->copySelectionToBuffer(1, source, false);

    test::MessageCapture log;
    // Map 42 doesn't exist. The caller still gets its answer, an empty list, and can end whatever
    // it chained to the paste.
    SharedMGOIDVec missing = paste(1, MappingID(42), Coordinates(0, 0));
    EXPECT_TRUE(missing->empty());
    EXPECT_TRUE(log.contains(QStringLiteral("Target mapping does not exist")));

    // A second paste while the first waits for its shapes.
    SharedMGOIDVec first, second;
    manager->pasteBuffer(1, [&](SharedMGOIDVec ids, std::function<void()>) { first = ids; }, source);
    ASSERT_FALSE(first) << "shapes are created once the render side has registered them";
    manager->pasteBuffer(1, [&](SharedMGOIDVec ids, std::function<void()>) { second = ids; }, source);
    // The refusal comes within the call, with no turn of the event loop, and doesn't disturb the
    // first paste, which completes below with its one shape.
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->empty());
    EXPECT_TRUE(log.contains(QStringLiteral("another paste is in progress")));
    ASSERT_TRUE(test::spinUntil([&] { return bool(first); }));
    EXPECT_EQ(first->size(), 1u);
    EXPECT_FALSE(manager->isPasteInProgress());
}

TEST_P(MappingManagerTest, SymmetryMirrorsBeyondTheSelection)
{
    MappingBlueprint record;
    // The triangle reaches from x = 0.2 to x = 0.5.
    record.mappingGeoObjects.push_back(polygon({{0.2f, 0}, {0.5f, 0}, {0.5f, -0.3f}}));
    const MappingID id = addFromRecord(record);
    manager->setAllSelected(id, true, true);
    SharedMGOIDVec ids;
    manager->createSymmetryFromSelection([&](SharedMGOIDVec r, std::function<void()>) { ids = r; }, id, 1);
    ASSERT_TRUE(test::spinUntil([&] { return bool(ids); }));
    ASSERT_EQ(ids->size(), 1u);
    // Start values outside the canvas, so the first point replaces both.
    float minX = 10, maxX = -10;
    for (MappingPoint* p : manager->mapping(id)->mappingGeoObject(ids->front())->points()) {
        minX = std::min(minX, p->coordinates().x);
        maxX = std::max(maxX, p->coordinates().x);
    }
    // These bounds fit a mirror line at x = 0.6, which is 0.1 to the right of the selection: 0.5
    // goes to 0.7 and 0.2 to 1.0. The copy therefore stands clear of the original by 0.2.
    EXPECT_NEAR(minX, 0.7f, 1e-5);
    EXPECT_NEAR(maxX, 1.0f, 1e-5);
}

TEST_P(MappingManagerTest, ImportTakesTheChosenMapsUnderNewIdentifiers)
{
    addFromRecord(mapRecord(0, QStringLiteral("Here"), 0));
    MappingManager::Services s;
    // The path is ignored, so the import reads no file and depends on these two records alone.
    s.readMaps = [](const QString&) {
        std::vector<MappingBlueprint> maps;
        maps.push_back(mapRecord(1, QStringLiteral("One"), 1));
        maps.push_back(mapRecord(2, QStringLiteral("Here"), 2));
        return maps;
    };
    QStringList offered;
    s.chooseMaps = [&](const QString&, const QStringList& names) {
        offered = names;
        // Positions in the offered list, deliberately out of order. 7 lies beyond the two names
        // and is skipped, which leaves the 2 that importMaps returns.
        return std::vector<int>{1, 7, 0};
    };
    MappingManager::setServices(s);
    EXPECT_EQ(manager->importMaps(QStringLiteral("/nowhere/other.ov")), 2);
    EXPECT_EQ(offered, (QStringList{"One", "Here"}));
    // importMaps returns its count before the shapes exist, so wait for 0 + 2 + 1 = 3 of them.
    ASSERT_TRUE(test::spinUntil([&] {
        std::size_t shapes = 0;
        for (MappingID id : manager->mappingIDs())
            shapes += manager->mapping(id)->mappingGeoObjects().size();
        return manager->mappingCount() == 3 && shapes == 3;
    }));
    // Maps arrive in the order chosen, the second record first. Its name "Here" is taken by the
    // present map, hence "Here (1)".
    EXPECT_EQ(names(), (std::vector<QString>{"Here", "Here (1)", "One"}));
}

// The maps and their render side go away while a shape is being registered:
// the late answer still ends the caller's chain, and it leaves alone the
// next render side, which hands out the same geometry identifiers again.
TEST_P(MappingManagerTest, AnAnswerThatOutlivesItsRenderSideLeavesTheNextOneAlone)
{
    bool answered = false;
    manager->addMappingFromBlueprint(mapRecord(0, QStringLiteral("Gone"), 1), [&](MappingID) { answered = true; });
    // No turn of the event loop since the request, so its answer is still outstanding when manager
    // and render side are replaced.
    manager.reset();
    test::stopMapRenderSide(gl);
    gl = test::startMapRenderSide(GetParam());
    manager = std::make_unique<MappingManager>();

    const MappingID next = addFromRecord(mapRecord(0, QStringLiteral("Next"), 1));
    ASSERT_TRUE(test::spinUntil([&] { return answered; }));
    Mapping* map = manager->mapping(next);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->mappingGeoObjects().size(), 1u);
    // Lets a removal meant for the old shape run, if one was queued. Had it reached the new render
    // side, the geometry bearing the same identifier would now be missing.
    gl->waitForPendingTasks();
    EXPECT_TRUE(gl->hasGeoObject((*map->mappingGeoObjects().begin())->geoObjectId()));
    EXPECT_EQ(manager->mappingCount(), 1);
}

TEST_P(MappingManagerTest, UnknownMapsGetNeutralAnswers)
{
    const MappingID none(77);
    float d = -1;
    EXPECT_FALSE(manager->setAllSelected(none, true, true));
    EXPECT_TRUE(manager->generateHandleID(none).isNull());
    EXPECT_TRUE(manager->closestMappingPointID(none, Coordinates(0, 0), d, nullptr, 0).isNull());
    EXPECT_EQ(manager->closestMappingPoint(none, Coordinates(0, 0), d, 0), nullptr);
    EXPECT_TRUE(manager->playerCropArea(none, MappingGeoObjectID(1)).isNull());
    EXPECT_FALSE(manager->setMappingPointSelected(none, HandleID(1), true, {}, true));
    EXPECT_FALSE(manager->applyToMapping(none, [](Mapping&) {}));
    EXPECT_FALSE(manager->applyToCurrentMapping([](Mapping&) {}));
    int calls = 0;
    // Starts as a non-null value, so a null one afterwards proves that the callback ran and was
    // given a null identifier.
    MappingGeoObjectID created(5);
    manager->addObjectFromBlueprint([&](MappingGeoObjectID id) { created = id; }, none, *polygon(square(0, 0, 1)));
    EXPECT_TRUE(created.isNull());
    SharedMGOIDVec ids;
    manager->addObjectsFromBlueprints([&](SharedMGOIDVec r, std::function<void()>) { ids = r; }, none, {});
    ASSERT_TRUE(ids);
    EXPECT_TRUE(ids->empty());
    // The setters that can't find the map still run their completion, and do so inside the call:
    // three calls are counted without any waiting. A caller that chains steps isn't left hanging.
    EXPECT_FALSE(manager->setMappingPointCoordinates(none, HandleID(1), Coordinates(0, 0), {}, [&] { ++calls; }));
    manager->setPlayerCropArea(none, MappingGeoObjectID(1), QRectF(), [&] { ++calls; });
    manager->setPositionAndFineMagnetListOfPointsIfNotLocked(none, {}, std::nullopt, [&] { ++calls; });
    EXPECT_EQ(calls, 3);
    // The animation setters additionally log the unknown map. The type setter has a completion,
    // which raises the count to 4; the phase setter is called without one.
    test::MessageCapture log;
    manager->setMappingPointAnimType(none, HandleID(1), 0, 1, [&] { ++calls; });
    manager->setMappingPointAnimPhase(none, HandleID(1), 0, 0.5f);
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(log.contains(QStringLiteral("MappingManager::setMappingPointAnimType: No such mapping")));
    EXPECT_TRUE(log.contains(QStringLiteral("MappingManager::setMappingPointAnimPhase: No such mapping")));
    // Shape operations on a missing shape of an existing map do nothing.
    const MappingID real = manager->addNewMapping();
    manager->renameMappingGeoObject(real, MappingGeoObjectID(9), QStringLiteral("x"));
    manager->removeMappingGeoObject(real, MappingGeoObjectID(9));
    // The map is there but has no shapes, so the largest count is 0.
    EXPECT_EQ(manager->maxShapeCountPerMap(), 0);
}

// Builds the readable suffix of each test's name; the order of the values, false then true,
// matches RenderThread and SingleThreaded.
INSTANTIATE_TEST_SUITE_P(Modes, MappingManagerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SingleThreaded" : "RenderThread");
                         });

} // namespace
