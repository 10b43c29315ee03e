#pragma once

// How the maps hand work back to the GUI thread: a render-side report runs
// there, whichever thread it arrives on. The editor's poster is used when
// installed, a queued call on the application object otherwise.

#include <functional>

namespace OV2 {

class GuiThreadPoster
{
public:
    using Poster = std::function<void(std::function<void()>)>;
    // Installs the editor's poster (an empty one restores the queued call on
    // the application object). Safe while other threads post.
    static void setPoster(Poster poster);
    // Queues the function on the GUI thread (reported and dropped without an
    // application object).
    static void post(std::function<void()> fun);
    // Runs the function at once on the GUI thread, queues it from any other.
    static void deliver(const std::function<void()>& fun);
    static bool onGuiThread();
};

} // namespace OV2
