#pragma once

// Counts the applications of group effects under way: a record put back or
// an effect switched, each from its start until its completion is called
// (which may happen on the render thread) or, never called, dropped. A
// snapshot waits for them, so that it shows the looks chosen before it was
// asked for.

#include <functional>

class QObject;

namespace OV2 {

class GroupEffectsApplications
{
public:
    using Done = std::function<void(bool ok)>;

    // The completion that counts an application from now on; it calls
    // done, then ends the application.
    static Done countedUntilDone(Done done);
    static int underWay();

    // GUI thread: `then` runs on it, while context lives, once no
    // application is under way. When the last one ends, it runs after what
    // was queued on the GUI thread before (a preset menu starting the entry
    // chosen during a preview), and only if nothing started since.
    static void whenSettled(QObject* context, std::function<void()> then);
};

} // namespace OV2
