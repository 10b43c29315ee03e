// Map operations named by an identifier that names nothing (a stale undo
// record, a damaged file): each is reported under its own name, changes
// nothing and still ends the caller's chain.

#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/piececountdown.h"

#include "support/testsupport.h"
#include "support_blueprints.h"
#include "support_mapfixture.h"

#include <gtest/gtest.h>

#include <QRectF>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace OV2;

namespace {

// The bool parameter picks the mode named in the instantiation further down: false for a separate
// render thread, true for a single-threaded run. A lookup that fails must report and complete
// alike in both.
class MappingUnknownIdTest : public test::MapFixture
{
};

// One row of the table: a call made on an identifier without a shape, the name it must be reported
// under and whether the call hands back a completion.
struct UnknownShapeCase
{
    // Spliced between "Mapping::" and the message text, so it is the name the map reports, which
    // need not be the method called: the last row calls rotateMappingGeoObjects and expects
    // transformMappingGeoObjects.
    const char* function;
    // Runs the operation on a shape identifier that names nothing; done is
    // given to operations that take a completion.
    std::function<void(Mapping&, MappingGeoObjectID, std::function<void()> done)> run;
    // True when run passes done on to the map. It must agree with the lambda, because the loop
    // then hands the call to runOnce, which supplies done; other rows get an empty function.
    bool completes;
};

// The baseline is taken once, before the loop, and compared after each operation, so a change made
// by one row shows at that row and is named by the trace.
TEST_P(MappingUnknownIdTest, OperationsOnAMissingShapeAreReportedAndChangeNothing)
{
    const MappingGeoObjectID kept = create(*test::polygon(test::square(0, 0, 0.5f)));
    ASSERT_FALSE(kept.isNull());
    // This test creates a single shape, so an identifier 40 above it lies well outside what was
    // handed out here: if kept is 1, missing is 41.
    const MappingGeoObjectID missing(kept.value() + 40);
    const std::size_t shapes = map->mappingGeoObjects().size();
    const std::size_t points = map->mappingPoints().size();
    const QString name = shape(kept)->name();

    const std::vector<UnknownShapeCase> cases = {
        {"renameMappingGeoObject", [](Mapping& m, MappingGeoObjectID id, auto) { m.renameMappingGeoObject(id, "x"); },
         false},
        {"setMappingGeoObjectLocked", [](Mapping& m, MappingGeoObjectID id, auto) { m.setMappingGeoObjectLocked(id, true, false); },
         false},
        {"setMappingGeoObjectClipped", [](Mapping& m, MappingGeoObjectID id, auto) { m.setMappingGeoObjectClipped(id, true); },
         false},
        {"setMappingGeoObjectMask", [](Mapping& m, MappingGeoObjectID id, auto done) { m.setMappingGeoObjectMask(id, true, done); },
         true},
        {"setAccurateRendering", [](Mapping& m, MappingGeoObjectID id, auto) { m.setAccurateRendering(id, true); }, false},
        {"setWarpingResolution", [](Mapping& m, MappingGeoObjectID id, auto) { m.setWarpingResolution(id, 0, 7); }, false},
        {"setWarpingShown", [](Mapping& m, MappingGeoObjectID id, auto) { m.setWarpingShown(id, true); }, false},
        {"setMappingGeoObjectSelected",
         [](Mapping& m, MappingGeoObjectID id, auto) { m.setMappingGeoObjectSelected(id, true, true, false); }, false},
        {"removeMappingGeoObject", [](Mapping& m, MappingGeoObjectID id, auto) { m.removeMappingGeoObject(id); }, false},
        {"createCurvePoints", [](Mapping& m, MappingGeoObjectID id, auto) { m.createCurvePoints(id, std::nullopt); },
         false},
        {"createPlayerPoints",
         [](Mapping& m, MappingGeoObjectID id, auto) { m.createPlayerPoints(id, std::nullopt, std::nullopt); }, false},
        {"transformMappingGeoObjects",
         [](Mapping& m, MappingGeoObjectID id, auto done) {
             // The list holds nothing but the missing shape, so there is nothing to turn, yet done
             // still has to run or the caller's chain would stop here.
             m.rotateMappingGeoObjects({id}, Coordinates(0.0f, 0.0f), 0.5f, done);
         },
         true},
    };
    for (const UnknownShapeCase& c : cases) {
        SCOPED_TRACE(c.function);
        // A fresh capture for each row keeps a message logged by an earlier operation from
        // satisfying this row's check.
        test::MessageCapture capture;
        if (c.completes)
            runOnce([&](std::function<void()> done) { c.run(*map, missing, done); });
        else
            c.run(*map, missing, [] {});
        EXPECT_TRUE(capture.contains(QStringLiteral("Mapping::%1: No such mapping geo object").arg(c.function)));
        EXPECT_EQ(map->mappingGeoObjects().size(), shapes);
        EXPECT_EQ(map->mappingPoints().size(), points);
        EXPECT_TRUE(map->selectedMappingGeoObjects().empty());
        EXPECT_EQ(shape(kept)->name(), name);
        EXPECT_FALSE(shape(kept)->locked());
    }
    expectPointsMatchHandles();
}

// Covers two paths to a missing point: a plain query, which answers false, and a batch of move
// records, where one bad entry must not stop the others.
TEST_P(MappingUnknownIdTest, RecordsNamingAMissingPointAreReportedAndStillComplete)
{
    const MappingGeoObjectID id = create(*test::polygon(test::square(0, 0, 0.5f)));
    MappingPoint* vertex = shape(id)->points()[1];
    const HandleID missing(vertex->handleId.value() + 500);
    const Coordinates before = vertex->coordinates();

    test::MessageCapture capture;
    EXPECT_FALSE(map->isMappingPointInSelectedShape(missing));
    EXPECT_TRUE(capture.contains(QStringLiteral("Mapping::isMappingPointInSelectedShape: No such mapping point")));

    // A move record whose point went away: the split it asks for is skipped,
    // the record's other moves are made and the completion runs once.
    MovedPointDesc gone;
    gone.point = missing;
    gone.position = Coordinates(0.9f, 0.9f);
    // A second unused identifier, one past the missing point, makes this record ask for a split.
    // The unchanged point count below shows that no point was made for it.
    gone.splitID = HandleID(missing.value() + 1);
    MovedPointDesc kept;
    kept.point = vertex->handleId;
    kept.position = before + Coordinates(0.1f, 0.0f);
    const std::size_t points = map->mappingPoints().size();
    // The bad record comes first on purpose of order: a loop that gave up at it would leave the
    // second record's vertex where it was.
    runOnce([&](std::function<void()> done) {
        map->setPositionAndFineMagnetListOfPointsIfNotLocked({gone, kept}, std::nullopt, done);
    });
    EXPECT_TRUE(capture.contains(
        QStringLiteral("Mapping::setPositionAndFineMagnetListOfPointsIfNotLocked: No such mapping point")));
    EXPECT_EQ(map->mappingPoints().size(), points);
    EXPECT_NEAR(vertex->coordinates().x, before.x + 0.1f, 1e-5);
    expectPointsMatchHandles();
}

INSTANTIATE_TEST_SUITE_P(Modes, MappingUnknownIdTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });

// Reports all pieces but one, checks that nothing has completed, then reports the last. The rows
// cover totals of 1, 4, 4 and 7 pieces, reached with and without add.
TEST(PieceCountdown, CompletesOnceAfterTheLastPieceWhateverTheOrder)
{
    struct Case
    {
        int initial;
        int added;
    };
    for (const Case c : {Case{1, 0}, Case{1, 3}, Case{4, 0}, Case{2, 5}}) {
        SCOPED_TRACE(testing::Message() << c.initial << " + " << c.added);
        int completions = 0;
        const auto countdown = PieceCountdown::create([&] { ++completions; }, c.initial);
        // Pieces are added before the first is reported, while the count is still above zero. For
        // Case{1, 3} the count goes from 1 to 4; three reports leave 1 and the final done
        // completes. Adding 0 must change nothing.
        countdown->add(c.added);
        const auto piece = PieceCountdown::piece(countdown);
        for (int i = 0; i < c.initial + c.added - 1; ++i)
            piece();
        EXPECT_EQ(completions, 0);
        countdown->done();
        EXPECT_EQ(completions, 1);
    }
}

TEST(PieceCountdown, PiecesReportedFromManyThreadsCompleteOnce)
{
    std::atomic<int> completions{0};
    constexpr int threads = 4, perThread = 500;
    // The count is 4 * 500 + 1 = 2001. The extra piece is held back by this thread, so after the
    // joins one is still open and completions must be 0 until the done below.
    const auto countdown = PieceCountdown::create([&] { ++completions; }, threads * perThread + 1);
    std::vector<std::thread> reporters;
    for (int t = 0; t < threads; ++t)
        reporters.emplace_back([countdown] {
            for (int i = 0; i < perThread; ++i)
                countdown->done();
        });
    for (std::thread& r : reporters)
        r.join();
    EXPECT_EQ(completions.load(), 0);
    countdown->done();
    EXPECT_EQ(completions.load(), 1);
}

} // namespace
