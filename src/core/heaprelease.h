#pragma once

// Gives back to the system the heap pages a big change freed. Building a
// loaded project's render side (its looks, buffers and the driver's work for
// its first frames) allocates and frees tens of megabytes on the render
// thread; the allocator keeps what lies between blocks still in use
// resident for good, since it trims only the top of each arena on its own.

namespace OV2 {

class GLManager;

// Once the render thread has rendered no frame for restMs, every arena's
// free pages go back (malloc_trim, on a thread of the global pool). While frames keep coming (an animation,
// a video) the watch waits up to waitMs, then gives the free pages back all
// the same: by then the build is long over, and a show that never rests (a
// playing video) would otherwise keep what the build freed for good (about
// 16 MiB with 64 players on one video); what the frames use stays
// allocated, and only free pages go. The watch adds no frame of its own.
// Any thread; nothing happens before the manager has its worker, and the
// watch ends with it.
namespace heaprelease {
constexpr int RestMs = 2000;
constexpr int WaitMs = 20000;
} // namespace heaprelease

void releaseFreedHeapAtRest(GLManager& manager, int restMs = heaprelease::RestMs,
                            int waitMs = heaprelease::WaitMs);

} // namespace OV2
