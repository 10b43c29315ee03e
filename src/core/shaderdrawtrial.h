#pragma once

// How long an operator's shader may take to draw, and the trial that finds
// out before it is drawn whole. A fragment shader cannot be stopped once
// the driver runs it: an endless loop (llvmpipe ends each loop after 65535
// turns, so a frame of one takes seconds) holds the render thread and, on a
// software rasteriser that serves every context in turn, every window
// drawn after it. So a program is first drawn inside a small scissored
// tile that is finished and timed, then inside tiles four times as large,
// up to its whole target; each next tile's time is foreseen from the last
// one's by their areas, and a program whose next tile would take longer
// than the budget is never drawn larger (a tile that would end the trial
// is timed twice, the shorter time counting, so that one finish delayed on
// a loaded machine switches nothing off). A program that passed may still
// grow slow (a loop bounded by an input that rises): a frame that took
// longer than the budget has each program drawn in it tried again at its
// next draw.
//
// Render thread only, with the effect's context current.

#include <cstdint>
#include <functional>

class QOpenGLFunctions_3_3_Core;

namespace OV2 {

class ShaderDrawTrial
{
public:
    // A draw of one program over its target, or of the part of it inside the
    // current scissor box.
    using Draw = std::function<void()>;

    // The longest a program may take to draw one frame.
    static constexpr float BudgetMs = 250.f;

    struct Result
    {
        bool fits = true;
        // The time the last tile took, and what the next one, or the whole
        // target, was foreseen to take (0 when the whole target was drawn).
        float lastTileMs = 0.f;
        float foreseenMs = 0.f;
        int tiles = 0;
    };

    // Draws the program in growing tiles of its width x height target and
    // says whether it fits the budget. The caller's scissor state is kept.
    // When it fits, the whole target was drawn last.
    static Result run(QOpenGLFunctions_3_3_Core* f, int width, int height, const Draw& draw,
                      float budgetMs = BudgetMs);

    // Whether the program must be tried before it is drawn whole: never
    // tried, switched back on, or drawn in a frame that overran.
    bool needed() const;
    void passed();
    // A new program, or one switched back on: tried at its next draw.
    void reset();
    // The program is drawn in the current frame.
    void markDrawn();

    // The render worker's frames: each one that starts, and one that took
    // longer than the budget. Any thread.
    static void frameStarted();
    static void frameOverran();
    static std::uint64_t currentFrame();

private:
    bool m_passed = false;
    // The frame the program was last drawn in, and the overrun frame whose
    // retrial it passed.
    std::uint64_t m_drawnIn = 0;
    std::uint64_t m_retriedFor = 0;
};

} // namespace OV2
