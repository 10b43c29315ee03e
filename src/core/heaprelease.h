#pragma once

// Gives back to the system the heap pages a big change freed. Building a
// loaded project's render side (its looks, buffers and the driver's work for
// its first frames) allocates and frees tens of megabytes on the render
// thread; the allocator keeps what lies between blocks still in use
// resident for good, since it trims only the top of each arena on its own.

#include <cstddef>

class QOpenGLFunctions_3_3_Core;

namespace OV2 {

class GLManager;

// Once the render thread has rendered no frame for restMs, the driver lets go
// of what it recorded for the last frames (releaseRecordedFrames) and every
// arena's free pages go back (malloc_trim, on a thread of the global pool).
// While frames keep coming (an animation, a video) the watch waits up to
// waitMs, then gives the free pages back all the same: by then the build's
// first frames are over, and a show that never rests (a playing video)
// would otherwise keep what the build freed for good (about 14 MiB with 64
// players on one video); what the frames use stays allocated, and only free
// pages go. From the first call on, every later rest after frames (an
// edit's, an animation's end) does the same, with the windows of the last
// call. While frames keep coming after a give-back, the free pages go back
// again at the end of every repeatMs when the arenas hold more than
// KeptFreeBytes free: what a show frees as it goes (a looping video's
// decoding, a build whose frames took longer than the wait) does not stay
// resident for as long as it plays, and a trim costs the pool thread a few
// milliseconds. The watch adds no frame of its own. Any thread; nothing
// happens before the manager has its worker, and the watch ends with it.
namespace heaprelease {
constexpr int RestMs = 2000;
constexpr int WaitMs = 5000;
constexpr int RepeatMs = 20000;
constexpr std::size_t KeptFreeBytes = std::size_t(8) << 20;
} // namespace heaprelease

void releaseFreedHeapAtRest(GLManager& manager, int restMs = heaprelease::RestMs,
                            int waitMs = heaprelease::WaitMs, int repeatMs = heaprelease::RepeatMs);

// A software rasteriser (llvmpipe) keeps the commands it recorded for the
// last frames of a context, every binned triangle with its setup data (some
// 20 KiB per hundred triangles: 20 to 40 MiB for frames of 1,000 shapes),
// until the context records new frames in their place. Whether the last
// full frame is still held at rest depends on what the context drew after
// it, so without this a show settles at one of a few levels that far
// apart. This records that many frames of nothing: a clear of a one-pixel
// framebuffer of its own, flushed each time. What any framebuffer shows
// stays as it is, and the GL state is put back. The rasteriser takes for
// each new frame the first of its records whose frame is done, so frames
// that were recorded while earlier ones were still being drawn may keep a
// record this does not reach. Any thread; makes the manager's context
// current for the time of the call. False when it could not.
bool releaseRecordedFrames(GLManager& manager);
// The same on the context current on this thread, whose functions f are
// (the canvas's, once it lets an image of its own go).
void releaseRecordedFrames(QOpenGLFunctions_3_3_Core* f);
// Every arena's free pages go back to the system, on a thread of the
// global pool.
void releaseFreePages();
namespace heaprelease {
// More than the frames llvmpipe keeps per context (two seen in its use
// here, and a few more when a frame draws into many framebuffers).
constexpr int RecordedFramesReplaced = 4;
} // namespace heaprelease

} // namespace OV2
