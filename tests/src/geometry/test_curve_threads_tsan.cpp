#include "src/geometry/curve.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

using OV2::Coordinates;
using OV2::Curve;
using OV2::HandleID;

namespace {

// Drags on a "Graphics Thread" against hit tests on the GUI thread: a reader
// that holds the geometry lock never sees a moved anchor whose samples have
// not followed it yet.
TEST(CurveThreads, ReadersUnderTheGeometryLockSeeWholeDrags)
{
    std::vector<Coordinates> anchors;
    for (int k = 0; k < 24; ++k) {
        const float a = 6.2831853f * float(k) / 24.0f;
        anchors.emplace_back(0.7f * std::cos(a), 0.5f * std::sin(a));
    }
    auto* curve = new Curve(anchors);
    std::vector<HandleID> anchorIds;
    int index = 0;
    for (const Curve::CubicBezierPoint& p : curve->cubicBezierPoints()) {
        if (index++ % 3 == 0)
            anchorIds.push_back(p.handleId);
    }

    // The drags run in the thread's own function (no queued call), so that
    // every hand-over between the two threads is one a race detector sees.
    std::atomic<bool> done{false};
    QThread* mainThread = QThread::currentThread();
    std::unique_ptr<QThread> graphics(QThread::create([&]() {
        for (int step = 0; step < 400; ++step) {
            const std::size_t k = std::size_t(step * 7) % anchorIds.size();
            const float wobble = 0.02f * float(step % 5 - 2);
            curve->setHandleCoordinates(anchorIds[k], anchors[k] * (1.0f + wobble));
            if (step % 50 == 0)
                curve->setTangentsSymmetry(anchorIds[k], step % 100 == 0 ? OV2::COLINEAR : OV2::MIRRORED);
        }
        curve->moveToThread(mainThread);
        done = true;
    }));
    graphics->setObjectName(QStringLiteral("Graphics Thread"));
    curve->moveToThread(graphics.get());
    graphics->start();

    int reads = 0;
    bool consistent = true;
    while (consistent && (!done || reads < 20)) {
        OV2::ThreadAwareLocker guard = curve->lock();
        consistent = curve->samples().size() == 24u * Curve::samplesPerSegment;
        for (std::size_t k = 0; consistent && k < anchorIds.size(); ++k)
            consistent = curve->samples()[k * Curve::samplesPerSegment] == curve->handleCoordinates(anchorIds[k]);
        consistent = consistent && curve->contains({0, 0}) && !curve->contains({2, 0});
        ++reads;
    }
    EXPECT_TRUE(consistent) << "after " << reads << " reads";

    graphics->wait();
    delete curve;
}

} // namespace
