/*
 * Races two threads over one shared CanvasSceneStore: the test's thread publishes new faces and
 * overlays, while the other builds a painter, draws from the store and destroys the painter on
 * each pass. The closing checks run only once the drawing thread has been joined.
 */
#include "app/Canevas/canvaspainter.h"
#include "app/Canevas/canvasscenestore.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <atomic>
#include <thread>

using namespace OV2;

// The GUI thread publishes and marks while an output window's thread makes,
// draws with and deletes painters reading the same store.
TEST(CanvasPainterThreads, StoreAndPainterListAcrossThreads)
{
    auto store = std::make_shared<CanvasSceneStore>();
    std::atomic<bool> stop {false};
    std::atomic<int> drawn {0};
    std::thread output([&] {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        while (!stop.load()) {
            CanvasPainter painter(1.0f, 64, 64, [] { return 8; }, [](const Coordinates& c) { return c * 20.0f; },
                                  [](const Coordinates& c) { return c / 20.0f; });
            painter.setSceneStore(store);
            image.fill(Qt::transparent);
            QPainter p(&image);
            // Early passes can run before the first publication, so the result is tested before it
            // is drawn.
            if (auto faces = store->faces())
                painter.drawFaces(p, *faces);
            painter.paintOverlays(p);
            p.end();
            ++drawn;
        }
    });
    for (int i = 0; i < 300; ++i) {
        // A new object per pass, since the other thread may still be drawing the previous one.
        auto faces = std::make_shared<CanvasFacesData>();
        CanvasGroupData group;
        CanvasShapeData shape;
        shape.kind = 3;
        for (int k = 0; k < 3; ++k) {
            CanvasPointData p;
            // The height cycles through 0, 1 and 2: i = 4 gives (0,1), (1,1), (2,1).
            p.position = Coordinates(float(k), float(i % 3));
            shape.points.push_back(p);
            shape.vertices.push_back(p.position);
        }
        group.others.push_back(shape);
        faces->groups.push_back(group);
        store->publishFaces(faces);
        CanvasOverlayData overlay;
        overlay.hoveredPoint = CanvasHoveredPoint {Coordinates(1, 1), 1, 2};
        store->publishOverlay(overlay);
        CanvasPainter::markAllAsDirty();
    }
    // The 300 publications may finish before the thread has drawn much; this guarantees ten
    // complete passes.
    while (drawn.load() < 10)
        std::this_thread::yield();
    stop = true;
    output.join();
    EXPECT_GE(store->facesGeneration(), 300u);
    // Each painter dies with its loop pass, so after the join none remains.
    EXPECT_EQ(CanvasPainter::painterCount(), 0);
}
