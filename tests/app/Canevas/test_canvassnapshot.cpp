// What the canvas shows of a shape, in the started main window: a circle
// made as the canvas makes it is a curve like any other, so a point of it
// picked in edit mode shows its two tangent handles, and the handles that
// can be dragged are never invisible.

#include "app/support_mainwindowfixture.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <cmath>

using namespace OV2;
using namespace OV2::test;

namespace canvassnapshot {

class CanvasShapesInMainWindow : public StartedMainWindowTest
{
protected:
    static QPoint widgetPoint(OV_CanvasDrawWidget* canvas, Coordinates c)
    {
        const Coordinates w = canvas->canvasToWidget(c);
        return QPoint(int(std::lround(w.x)), int(std::lround(w.y)));
    }
    // Pixels of the drawn canvas within `radius` of a canvas position that
    // differ from what the same place showed in `before`.
    static int changedAround(const QImage& before, const QImage& after, QPoint at, int radius)
    {
        int changed = 0;
        for (int y = at.y() - radius; y <= at.y() + radius; ++y)
            for (int x = at.x() - radius; x <= at.x() + radius; ++x)
                if (before.rect().contains(x, y) && after.rect().contains(x, y)
                    && before.pixel(x, y) != after.pixel(x, y))
                    ++changed;
        return changed;
    }
};

TEST_F(CanvasShapesInMainWindow, APointOfACirclePickedInEditModeShowsItsTangentHandles)
{
    OV_CanvasDrawWidget* canvas = window->canvas();
    ASSERT_NE(canvas, nullptr);
    const quint32 group = edited().groupContents().front()->groupId;
    // A circle of radius 0.4 about the centre, made as the canvas's
    // "Circle" makes it; its top point's tangents lie 0.22 to each side.
    MappingGeoObjectID circle;
    undo().pushAction(std::make_unique<CreateFaceAction>(
        mapId(), qint32(MappingGeoObjectBlueprint::EllipseFromPoints),
        std::vector<Coordinates>{{0.f, 0.4f}, {0.4f, 0.f}, {0.f, -0.4f}, {-0.4f, 0.f}},
        CreateFaceAction::GroupAssignment{{edited().id(), group}}, MappingGeoObjectID(),
        [&circle](MappingGeoObjectID id) { circle = id; }, nullptr));
    ASSERT_TRUE(spinUntil([&] { return !circle.isNull(); }));
    Mapping* map = MappingManager::instance()->mapping(mapId());
    ASSERT_NE(map, nullptr);
    const MappingGeoObject* shape = map->mappingGeoObject(circle);
    ASSERT_NE(shape, nullptr);
    const MappingPoint* top = shape->points().front();
    ASSERT_EQ(top->kind(), MappingPointKind::Vertex);
    std::vector<Coordinates> tangents;
    for (const MappingPoint* t : top->tangents())
        tangents.push_back(t->coordinates());
    ASSERT_EQ(tangents.size(), 2u);
    MappingManager::instance()->setAllSelected(mapId(), false, true);

    // Edit mode, as Ctrl+E sets it.
    canvas->setModeEdit(true);
    ASSERT_TRUE(canvas->isEditMode());
    ASSERT_TRUE(settle());
    const QImage before = canvas->grabFramebuffer();

    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, widgetPoint(canvas, top->coordinates()));
    ASSERT_TRUE(spinUntil([&] { return top->selected; })) << "the click did not pick the point";
    EXPECT_FALSE(shape->selected()) << "the click picked the whole circle";
    for (const MappingPoint* t : top->tangents())
        EXPECT_FALSE(t->locked) << "a tangent of the picked point stays locked";

    // Each handle is a ring about its tangent; it draws over the canvas,
    // far from the circle's outline.
    const qreal ratio = canvas->devicePixelRatioF();
    const int ring = std::max(4, int(std::lround(canvas->handleSize() * ratio)));
    bool shown = false;
    QImage after;
    int changed[2] = {0, 0};
    ASSERT_TRUE(spinUntil([&] {
        settle();
        after = canvas->grabFramebuffer();
        shown = true;
        for (std::size_t i = 0; i < tangents.size(); ++i) {
            const QPoint at = (QPointF(widgetPoint(canvas, tangents[i])) * ratio).toPoint();
            changed[i] = changedAround(before, after, at, ring);
            shown = shown && changed[i] > 0;
        }
        return shown;
    })) << "pixels changed around the tangents: " << changed[0] << ", " << changed[1];
}

} // namespace canvassnapshot
