// The canvas's drawings marked stale from below the canvas: every painter
// hears it once the first painter has set the marker.
#include "app/canvasinvalidation.h"
#include "app/Canevas/canvaspainter.h"
#include "support/testsupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace OV2;

namespace {

std::unique_ptr<CanvasPainter> makePainter()
{
    const auto same = [](const Coordinates& c) { return c; };
    return std::make_unique<CanvasPainter>(1.0f, 40, 20, [] { return 8; }, same, same);
}

TEST(CanvasInvalidation, EveryPainterIsMarkedUntilTheMarkerIsRemoved)
{
    auto first = makePainter();
    auto second = makePainter();
    QSignalSpy firstMarked(first.get(), &CanvasPainter::markedAsDirty);
    QSignalSpy secondMarked(second.get(), &CanvasPainter::markedAsDirty);

    markCanvasDirty();
    EXPECT_EQ(firstMarked.count(), 1);
    EXPECT_EQ(secondMarked.count(), 1);

    // A painter gone is no longer reached; the others still are.
    first.reset();
    markCanvasDirty();
    EXPECT_EQ(secondMarked.count(), 2);

    // Without a marker nothing is marked; the next painter sets it again.
    setCanvasDirtyMarker(nullptr);
    markCanvasDirty();
    EXPECT_EQ(secondMarked.count(), 2);
    auto third = makePainter();
    QSignalSpy thirdMarked(third.get(), &CanvasPainter::markedAsDirty);
    markCanvasDirty();
    EXPECT_EQ(secondMarked.count(), 3);
    EXPECT_EQ(thirdMarked.count(), 1);
}

} // namespace
