/*
 * Drives one SnakePath through its five state changes and counts the markedAsDirty signals of a
 * CanvasPainter that is never handed to it.
 */
#include "app/Canevas/canvaspainter.h"
#include "app/Canevas/snakepath.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace OV2;

TEST(SnakePath, EveryChangeRedrawsThePainters)
{
    CanvasPainter painter(1.0f, 10, 10, [] { return 8; }, [](const Coordinates& c) { return c; },
                          [](const Coordinates& c) { return c; });
    QSignalSpy marked(&painter, &CanvasPainter::markedAsDirty);
    SnakePath path;
    path.activate(nullptr);
    path.startPath(Coordinates(0, 0));
    path.addPosition(Coordinates(1, 0));
    path.endPath();
    path.deactivate();
    // One signal per call, activate and deactivate included.
    EXPECT_EQ(marked.count(), 5);
    EXPECT_FALSE(path.isActive());
}
