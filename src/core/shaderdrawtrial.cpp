#include "src/core/shaderdrawtrial.h"

#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace OV2 {

namespace {

// The side of the first tile: a few of the rasteriser's blocks, so that an
// endless loop costs only what a handful of pixels take.
constexpr int FirstTileSide = 8;

std::atomic<std::uint64_t> g_frame{0};
std::atomic<std::uint64_t> g_overranFrame{0};
// A trial ran in the current frame: its own tiles made the frame long, so
// the frame's time says nothing of the programs drawn in it.
std::atomic<bool> g_trialInFrame{false};

float msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

ShaderDrawTrial::Result ShaderDrawTrial::run(QOpenGLFunctions_3_3_Core* f, int width, int height, const Draw& draw,
                                             float budgetMs)
{
    Result result;
    g_trialInFrame.store(true);
    width = std::max(width, 1);
    height = std::max(height, 1);
    const GLboolean scissorWasOn = f->glIsEnabled(GL_SCISSOR_TEST);
    GLint box[4] = {0, 0, 0, 0};
    f->glGetIntegerv(GL_SCISSOR_BOX, box);
    const auto restoreScissor = [&] {
        if (scissorWasOn)
            f->glEnable(GL_SCISSOR_TEST);
        else
            f->glDisable(GL_SCISSOR_TEST);
        f->glScissor(box[0], box[1], box[2], box[3]);
    };
    // What the frame sent before is not the program's time.
    f->glFinish();
    // A draw that covers no pixel: a driver that builds the program's code
    // at its first draw (llvmpipe does) spends that time here, on nothing
    // the program runs, and no later draw spends it again.
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(0, 0, 0, 0);
    draw();
    f->glFinish();
    int side = FirstTileSide;
    for (;;) {
        const int w = std::min(side, width);
        const int h = std::min(side, height);
        const bool whole = w >= width && h >= height;
        if (whole) {
            restoreScissor();
        } else {
            f->glEnable(GL_SCISSOR_TEST);
            f->glScissor(0, 0, w, h);
        }
        const int next = side * 2;
        const int nextW = std::min(next, width);
        const int nextH = std::min(next, height);
        const float growth = float(nextW) * float(nextH) / (float(w) * float(h));
        const auto timed = [&] {
            const auto start = std::chrono::steady_clock::now();
            draw();
            f->glFinish();
            ++result.tiles;
            return msSince(start);
        };
        const auto overruns = [&](float ms) { return ms > budgetMs || (!whole && ms * growth > budgetMs); };
        float ms = timed();
        // A tile that would end the trial is timed once more, and the shorter
        // time counts: a thread of a loaded machine put aside during one
        // finish does not switch a program off. The whole target drawn is
        // not drawn again.
        if (overruns(ms) && !whole)
            ms = std::min(ms, timed());
        result.lastTileMs = ms;
        result.foreseenMs = whole ? 0.f : ms * growth;
        if (overruns(ms)) {
            result.fits = false;
            break;
        }
        if (whole)
            break;
        side = next;
    }
    restoreScissor();
    return result;
}

bool ShaderDrawTrial::needed() const
{
    if (!m_passed)
        return true;
    const std::uint64_t overran = g_overranFrame.load();
    return overran != 0 && m_drawnIn == overran && m_retriedFor != overran;
}

void ShaderDrawTrial::passed()
{
    m_passed = true;
    m_retriedFor = g_overranFrame.load();
}

void ShaderDrawTrial::reset()
{
    m_passed = false;
}

void ShaderDrawTrial::markDrawn()
{
    m_drawnIn = g_frame.load();
}

void ShaderDrawTrial::frameStarted()
{
    g_frame.fetch_add(1);
    g_trialInFrame.store(false);
}

void ShaderDrawTrial::frameOverran()
{
    if (g_trialInFrame.load())
        return;
    g_overranFrame.store(g_frame.load());
}

std::uint64_t ShaderDrawTrial::currentFrame()
{
    return g_frame.load();
}

} // namespace OV2
