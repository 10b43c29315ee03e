// The undoable map actions: a map that is created or
// deleted comes back under the same identifier and name.
#include "app/Actions/addmapaction.h"
#include "app/Actions/deletemapaction.h"
#include "app/Actions/mappingundoservices.h"
#include "app/Actions/undoredostack.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/scenemanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"

#include "support/maprenderside.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <cmath>
#include <memory>
#include <string>

using namespace OV2;

// Each test runs twice, with the parameter handed to the render side's start: false for a graphics
// thread of its own, true for a single thread. Results may therefore come later or at once, and
// the tests have to wait for them in a way that suits both.
class MapActions : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        gl = test::startMapRenderSide(GetParam());
        maps = std::make_unique<MappingManager>();
        stack = std::make_unique<UndoRedoStack>();
    }
    void TearDown() override
    {
        // A test that stopped early must not leave its undo services behind.
        removeMappingUndoServices();
        // The reverse of SetUp(): the stack's actions work on the maps and the maps on the render
        // side, so each goes before what it uses.
        stack.reset();
        maps.reset();
        test::stopMapRenderSide(gl);
    }

    // A map of one square face from (0, 0) to (0.4, -0.4), with its own
    // centre in the middle where asked; its id once made, null when it
    // never came.
    MappingID addSquareMap(bool withCentre)
    {
        MappingBlueprint record;
        auto square = std::make_unique<MappingGeoObjectBlueprint>();
        square->type = MappingGeoObjectBlueprint::CurveFromVertices;
        square->pointsCoordinates = {{0, 0}, {0.4f, 0}, {0.4f, -0.4f}, {0, -0.4f}};
        if (withCentre)
            square->customCenter = Coordinates(0.2f, -0.2f);
        record.mappingGeoObjects.push_back(std::move(square));
        MappingID id;
        // The id comes through the completion, possibly after the call has returned. Waiting here
        // lets a test use the map straight away; if the wait runs out, the expectation fails and
        // the test's own check for a null map stops it.
        maps->addMappingFromBlueprint(record, [&](MappingID given) { id = given; });
        EXPECT_TRUE(test::spinUntil([&] { return !id.isNull(); }));
        return id;
    }

    std::unique_ptr<GLManager> gl;
    std::unique_ptr<MappingManager> maps;
    std::unique_ptr<UndoRedoStack> stack;
};

TEST_P(MapActions, CreatedAndDeletedMapsComeBackUnderTheirIdentifier)
{
    const int before = maps->mappingCount();
    auto add = std::make_unique<AddMapAction>();
    // The stack takes ownership of the action, so a plain pointer is kept to ask it for the new
    // map's id after the push.
    AddMapAction* added = add.get();
    stack->pushAction(std::move(add));
    // Pushing is what performs the action: the count has gone up with no further call.
    ASSERT_EQ(maps->mappingCount(), before + 1);
    const MappingID id = added->mappingId();
    ASSERT_NE(maps->mapping(id), nullptr);
    const QString name = maps->mapping(id)->name();
    // Renamed directly on the map and not through the stack, so the next undo still takes back the
    // creation. The undo has to record the map as it is at that moment for the redo to bring this
    // name back.
    maps->mapping(id)->setName(QStringLiteral("Stage left"));

    stack->undoLastDoneAction();
    EXPECT_EQ(maps->mapping(id), nullptr);
    EXPECT_EQ(maps->mappingCount(), before);
    stack->redoLastUndoneAction();
    // Removal shows at once, but the rebuilt map may arrive later, so only the way back needs a
    // wait.
    ASSERT_TRUE(test::spinUntil([&] { return maps->mapping(id) != nullptr; }));
    EXPECT_EQ(maps->mapping(id)->name(), QStringLiteral("Stage left")) << "rebuilt as it was when undone, not as "
                                                                       << name.toStdString();

    stack->pushAction(std::make_unique<DeleteMapAction>(id));
    EXPECT_EQ(maps->mapping(id), nullptr);
    stack->undoLastDoneAction();
    ASSERT_TRUE(test::spinUntil([&] { return maps->mapping(id) != nullptr; }));
    EXPECT_EQ(maps->mapping(id)->name(), QStringLiteral("Stage left"));

    // A deletion of a map that is already gone changes nothing.
    stack->pushAction(std::make_unique<DeleteMapAction>(MappingID(0xdead)));
    // The one map above the starting count is the one restored just before. Undoing a deletion
    // that found nothing must not create a second.
    EXPECT_EQ(maps->mappingCount(), before + 1);
    stack->undoLastDoneAction();
    EXPECT_EQ(maps->mappingCount(), before + 1);
}

TEST_P(MapActions, PanelTangentModesAreUndoneStepByStep)
{
    // Connects panel edits to undo steps; the doneCount() check below relies on it.
    installMappingUndoServices();
    const MappingID id = addSquareMap(false);
    Mapping* map = maps->mapping(id);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->mappingGeoObjects().size(), 1u);
    MappingGeoObject* shape = *map->mappingGeoObjects().begin();
    // Index 3, not 1, is the second vertex, because the tangent points between two vertices are in
    // the list too.
    MappingPoint* v1 = shape->points()[3];
    MappingPointQmlBackend* panel = v1->qmlBackend();
    ASSERT_NE(panel, nullptr);
    // The tangent on the side of V2. With V0 = (0, 0), V1 = (0.4, 0) and V2 = (0.4, -0.4), its
    // default place is (0.4, 0) + (0.4, -0.4) / 4 = (0.5, -0.1).
    MappingPoint* out = v1->tangents().back();
    // Default places: V1 + (V2 - V0) / 4.
    const Coordinates pulled(0.5f, -0.1f);
    // The tangent moves on the render side and its new place comes back
    // through queued reports: wait until the panel and the tangent show both.
    const auto settle = [&](MappingPointQmlBackend::TangentMode mode, Coordinates at) {
        // The result of the wait is left aside: if it runs out, the expectations after settle()
        // tell which of mode and place is wrong.
        test::spinUntil([&] {
            const Coordinates c = out->coordinates();
            return panel->tangentMode() == mode && std::abs(c.x - at.x) < 1e-5f && std::abs(c.y - at.y) < 1e-5f;
        });
    };
    EXPECT_EQ(panel->tangentMode(), MappingPointQmlBackend::NO_TANGENT);

    panel->setTangentMode(MappingPointQmlBackend::COLINEAR);
    settle(MappingPointQmlBackend::COLINEAR, pulled);
    EXPECT_EQ(panel->tangentMode(), MappingPointQmlBackend::COLINEAR);
    EXPECT_NEAR(out->coordinates().x, pulled.x, 1e-5);
    EXPECT_NEAR(out->coordinates().y, pulled.y, 1e-5);

    // Without tangents the point lies on its vertex, so the place to wait for is V1's own, (0.4,
    // 0).
    panel->setTangentMode(MappingPointQmlBackend::NO_TANGENT);
    settle(MappingPointQmlBackend::NO_TANGENT, v1->coordinates());
    EXPECT_EQ(panel->tangentMode(), MappingPointQmlBackend::NO_TANGENT);
    EXPECT_EQ(out->coordinates(), v1->coordinates());
    EXPECT_EQ(stack->doneCount(), 2u);

    // The first undo takes back the switch to NO_TANGENT, so the pulled tangent must reappear with
    // its mode; the second returns to the untouched corner.
    stack->undoLastDoneAction();
    settle(MappingPointQmlBackend::COLINEAR, pulled);
    EXPECT_EQ(panel->tangentMode(), MappingPointQmlBackend::COLINEAR);
    EXPECT_NEAR(out->coordinates().x, pulled.x, 1e-5);
    EXPECT_NEAR(out->coordinates().y, pulled.y, 1e-5);

    stack->undoLastDoneAction();
    settle(MappingPointQmlBackend::NO_TANGENT, v1->coordinates());
    EXPECT_EQ(panel->tangentMode(), MappingPointQmlBackend::NO_TANGENT);
    EXPECT_EQ(out->coordinates(), v1->coordinates());
}

TEST_P(MapActions, CentreEditsAreUndoableAndItsRangeMovesInPixels)
{
    installMappingUndoServices();
    const MappingID id = addSquareMap(true);
    Mapping* map = maps->mapping(id);
    ASSERT_NE(map, nullptr);
    MappingGeoObject* shape = *map->mappingGeoObjects().begin();
    MappingPoint* centre = shape->customCenter();
    ASSERT_NE(centre, nullptr);
    MappingPointQmlBackend* panel = centre->qmlBackend();
    ASSERT_NE(panel, nullptr);
    AnimableParameterBackend* x = panel->centerXPosParamBackend();
    ASSERT_NE(x, nullptr);
    // Another point selected: the move leaves the centre alone selected.
    maps->setMappingPointSelected(id, shape->points()[0]->handleId, true, [](MappingPoint*) { return true; }, false);

    // Everything is noted before the move, to check both what the undo restores and what the move
    // must leave alone. The x panel works in pixels while coordinates() is in map units, hence the
    // different tolerances.
    const Coordinates start = centre->coordinates();
    const float pixelX = x->value();
    const float leftX = x->leftValue();
    const float rightX = x->rightValue();
    const float leftY = centre->yParameter()->leftValue<float>();
    const float rightY = centre->yParameter()->rightValue<float>();
    const auto settled = [&](float px) {
        return test::spinUntil([&] { return std::abs(x->value() - px) < 0.01f; });
    };
    x->setValue(pixelX + 100.0f);
    ASSERT_TRUE(settled(pixelX + 100.0f));
    // Value, both ends of the range and the selection change together, yet they make a single
    // step, so one undo is enough.
    EXPECT_EQ(stack->doneCount(), 1u);
    EXPECT_NEAR(x->leftValue(), leftX + 100.0f, 0.01f) << "the range moves by the move in pixels";
    EXPECT_NEAR(x->rightValue(), rightX + 100.0f, 0.01f);
    // Only x was edited: the range and the coordinate of y have to stay where they were.
    EXPECT_NEAR(centre->yParameter()->leftValue<float>(), leftY, 0.01f);
    EXPECT_NEAR(centre->coordinates().y, start.y, 1e-6f);
    ASSERT_EQ(map->selectedMappingPoints().size(), 1u);
    EXPECT_EQ(map->selectedMappingPoints().front(), centre);

    stack->undoLastDoneAction();
    ASSERT_TRUE(settled(pixelX));
    EXPECT_NEAR(centre->coordinates().x, start.x, 1e-5f);
    EXPECT_NEAR(x->leftValue(), leftX, 0.01f);
    EXPECT_NEAR(x->rightValue(), rightX, 0.01f);
    EXPECT_NEAR(centre->yParameter()->rightValue<float>(), rightY, 0.01f);

    // A speed of 25 is 2.5 Hz; undo brings the old frequency back.
    const float hz = centre->xParameter()->frequency();
    // The frequency changes within the call, so no wait is needed, and the edit is a step of its
    // own on the stack.
    x->setSpeed(25.0f);
    EXPECT_FLOAT_EQ(centre->xParameter()->frequency(), 2.5f);
    stack->undoLastDoneAction();
    EXPECT_FLOAT_EQ(centre->xParameter()->frequency(), hz);
    stack->redoLastUndoneAction();
    EXPECT_FLOAT_EQ(centre->xParameter()->frequency(), 2.5f);
}

INSTANTIATE_TEST_SUITE_P(Modes, MapActions, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The returned text becomes the end of the test's name, so it must be
                             // unique and hold only letters, digits and underscores.
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });
