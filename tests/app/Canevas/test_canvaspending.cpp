// The shapes the canvas shows as pending: those of the edited sequence's map
// whose group objects the sequences are still making, taken from the
// sequence manager's list.
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/support_sequencemanagerfixture.h"

namespace OV2::test {
namespace {

using CanvasPendingShapes = SequenceManagerTest;

std::vector<MappingGeoObjectID> pendingOf(OV_CanvasDrawWidget& canvas)
{
    canvas.refreshFaces();
    std::vector<MappingGeoObjectID> ids;
    for (const CanvasShapeData& shape : canvas.sceneStore()->faces()->pending)
        ids.push_back(shape.id);
    return ids;
}

TEST_F(CanvasPendingShapes, OnlyTheEditedMapsShapesWhileTheyArePending)
{
    addSequence(S1, mid);
    sequences->setEditedSequence(S1);
    OV_CanvasDrawWidget canvas;
    EXPECT_TRUE(pendingOf(canvas).empty());

    sequences->addPendingShapeCreation(mid, A);
    // Once only, however often it is added.
    sequences->addPendingShapeCreation(mid, A);
    // Another map's shape, and a shape the map does not hold.
    sequences->addPendingShapeCreation(MappingID(mid.value() + 50), B);
    sequences->addPendingShapeCreation(mid, MappingGeoObjectID(9999));
    EXPECT_EQ(pendingOf(canvas), std::vector<MappingGeoObjectID>{A});
    {
        ThreadAwareLocker wrapper;
        EXPECT_EQ(sequences->lockPendingShapeCreations(wrapper).size(), 3u);
    }

    sequences->addPendingShapeCreation(mid, P);
    EXPECT_EQ(pendingOf(canvas), (std::vector<MappingGeoObjectID>{A, P}));
    sequences->removePendingShapeCreation(mid, A);
    EXPECT_EQ(pendingOf(canvas), std::vector<MappingGeoObjectID>{P});

    // Without an edited sequence nothing is pending on the canvas.
    sequences->setEditedSequence(SceneID());
    EXPECT_TRUE(pendingOf(canvas).empty());
}

} // namespace
} // namespace OV2::test
