#pragma once

// A GL manager whose render steps only count their frames and keep the
// time each was drawn, for the tests of the worker's pacing and of what
// runs once its frames stop. Each test runs with and without a render
// thread (its parameter: single-threaded), and whether the picture moves on
// its own is the test's to say through g_moving.

#include "src/core/glmanager.h"
#include "src/core/glworker.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace OV2::test {

inline std::atomic<int> g_frames{0};
// What the render steps report after each frame: the image moves on its own.
inline std::atomic<bool> g_moving{false};
// What each frame draws besides counting itself, the frame's context
// current; nothing unless a test sets it (and clears it at its end).
inline std::function<void(GLManager&)> g_frameDrawing;
inline std::mutex g_frameTimesLock;
inline std::vector<std::int64_t> g_frameTimes; // steady clock, milliseconds

inline std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class CountedFramesTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        QSettings().setValue(QStringLiteral("singleThreaded"), GetParam());
        g_frames = 0;
        g_moving = false;
        {
            std::lock_guard<std::mutex> guard(g_frameTimesLock);
            g_frameTimes.clear();
        }
        // Put back afterwards whatever steps the program had installed.
        m_previousSteps = GLWorker::renderSteps();
        GLWorker::RenderSteps steps;
        steps.renderScenes = [](GLManager& m) {
            if (g_frameDrawing)
                g_frameDrawing(m);
            {
                std::lock_guard<std::mutex> guard(g_frameTimesLock);
                g_frameTimes.push_back(steadyMs());
            }
            ++g_frames;
        };
        steps.moving = [](GLManager&) { return g_moving.load(); };
        GLWorker::setRenderSteps(steps);
        manager = std::make_unique<GLManager>();
        std::atomic<bool> done{false};
        ASSERT_TRUE(manager->initializeGL([&] { done = true; }));
        ASSERT_TRUE(spinUntil([&] { return done.load(); }));
    }
    void TearDown() override
    {
        manager.reset();
        g_frameDrawing = nullptr;
        GLWorker::setRenderSteps(m_previousSteps);
        QSettings().remove(QStringLiteral("singleThreaded"));
    }

    GLWorker::RenderSteps m_previousSteps;
    std::unique_ptr<GLManager> manager;
};

} // namespace OV2::test
