// A shape dragged on the canvas takes its centre along: the centre's panel
// and its parameters read the moved place and range in the middle of the
// drag, and one undo puts place, value and range back.
#include "test_gleventfixture.h"

#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"

#include <QSignalSpy>

namespace OV2::test {
namespace {

using GLEventDragCentre = GLEventFixture;

// A snapshot of the centre, taken before the drag and after the undo. The place is in canvas
// units, while value and range come from the parameters; index 0 is x and 1 is y.
struct CentreState
{
    Coordinates at;
    float value[2];
    float left[2];
    float right[2];
};

CentreState stateOf(const MappingPoint& centre)
{
    CentreState s{centre.coordinates(), {}, {}, {}};
    for (int axis = 0; axis < 2; ++axis) {
        const AnimableParameterClientWrapper* p = centre.parameter(axis);
        s.value[axis] = anyCast<float>(p->value());
        s.left[axis] = p->leftValue<float>();
        s.right[axis] = p->rightValue<float>();
    }
    return s;
}

TEST_F(GLEventDragCentre, TheCentreReadsMovedMidDragAndOneUndoPutsItAllBack)
{
    selectOnly(A);
    MappingGeoObject* shape = map->mappingGeoObject(A);
    ASSERT_TRUE(shape->hasCustomCenter());
    MappingPoint* centre = shape->customCenter();
    AnimableParameterBackend* panel = centre->qmlBackend()->centerXPosParamBackend();
    ASSERT_NE(panel, nullptr);
    // Connected before the press, so that signals sent during the drag are counted.
    QSignalSpy panelValue(panel, &AnimableParameterBackend::valueChanged);
    const CentreState before = stateOf(*centre);
    const MappingPoint* corner = vertexAt(A, {-0.9f, 0.5f});
    ASSERT_NE(corner, nullptr);
    const HandleID cornerId = corner->handleId;

    // Inside the face, away from its handles.
    const QPointF from = pixel({-0.8f, 0.42f});
    // Six moves of (5, 2) px add up to (30, 12), the very point of the later release, so letting
    // go adds no further distance.
    press(from);
    for (int i = 1; i <= 6; ++i)
        moveTo(from + QPointF(5.0 * i, 2.0 * i));
    // The shift is measured on the shape's corner and not taken from the mouse, so the centre is
    // held to what the shape really did. Nothing settles before these checks: the values must be
    // right during the drag.
    const Coordinates moved = map->mappingPoint(cornerId)->coordinates() - Coordinates(-0.9f, 0.5f);
    // Without a real shift the checks below would pass even for a centre that never moved.
    ASSERT_GT(std::fabs(moved.x), 1e-3f) << "the face follows the mouse";
    EXPECT_NEAR(centre->coordinates().x, before.at.x + moved.x, 1e-5f);
    EXPECT_NEAR(centre->coordinates().y, before.at.y + moved.y, 1e-5f);
    // The panel reads the parameter itself, as a controller action does.
    const MappingPoint::PixelFrame frame = MappingPoint::PixelFrame::current();
    EXPECT_NEAR(panel->value(), frame.toPixel(centre->coordinates().x, 0), 1e-2f);
    // The range moves with the value and keeps its width: a value of 100 in 0 to 200, shifted by
    // 15, would read 115 in 15 to 215.
    const float shiftX = panel->value() - before.value[0];
    EXPECT_NEAR(panel->leftValue(), before.left[0] + shiftX, 1e-2f);
    EXPECT_NEAR(panel->rightValue(), before.right[0] + shiftX, 1e-2f);
    EXPECT_GE(panelValue.count(), 1) << "the panel heard of the drag";
    release(from + QPointF(30.0, 12.0));
    settle();

    undo->undoLastDoneAction();
    settle();
    // The centre is read only once the undo manager has stopped waiting, with up to 10 seconds
    // allowed for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !undo->isWaiting(); }, 10000));
    const CentreState after = stateOf(*centre);
    EXPECT_NEAR(after.at.x, before.at.x, 1e-5f);
    EXPECT_NEAR(after.at.y, before.at.y, 1e-5f);
    for (int axis = 0; axis < 2; ++axis) {
        SCOPED_TRACE(axis);
        EXPECT_NEAR(after.value[axis], before.value[axis], 1e-2f);
        EXPECT_NEAR(after.left[axis], before.left[axis], 1e-2f);
        EXPECT_NEAR(after.right[axis], before.right[axis], 1e-2f);
    }
    // The panel is checked apart from the parameters, since it has to follow the undo as well.
    EXPECT_NEAR(panel->value(), before.value[0], 1e-2f);
}

} // namespace
} // namespace OV2::test
