#pragma once

// A widget tree built a part at a time: each step adds one part of it, in
// order. Its owner runs the steps one per turn of the event loop, so that the
// window goes on answering while a large hidden panel is made, or all at once
// when the tree is needed now. A constructor given no list runs its steps
// before it returns.

#include <deque>
#include <functional>

namespace OV2 {

using BuildSteps = std::deque<std::function<void()>>;

// Runs the first step and removes it; false when there was none.
inline bool runNextBuildStep(BuildSteps& steps)
{
    if (steps.empty())
        return false;
    std::function<void()> step = std::move(steps.front());
    steps.pop_front();
    step();
    return true;
}

// Runs every step in order, those added meanwhile included.
inline void runBuildSteps(BuildSteps& steps)
{
    while (runNextBuildStep(steps)) {
    }
}

} // namespace OV2
