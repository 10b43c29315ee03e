#include "src/core/heaprelease.h"

#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/renderdevice.h"

#include "support/testsupport.h"
#include "support_countedframes.h"

#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QSettings>
#include <QThreadPool>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using OV2::GLManager;
using OV2::GLWorker;
using namespace OV2::test;

namespace {

constexpr long long mebibyte = 1024 * 1024;
constexpr long long transientBytes = 48 * mebibyte;
// The test's own rest window, short enough for a quick test and long
// beside the frame period.
constexpr int restMs = 400;

// The longest stretch without a frame from `fromMs` (steady clock) to now.
std::int64_t longestFrameGapSince(std::int64_t fromMs)
{
    std::lock_guard<std::mutex> guard(g_frameTimesLock);
    std::int64_t longest = 0;
    std::int64_t last = fromMs;
    for (const std::int64_t t : g_frameTimes) {
        if (t < fromMs)
            continue;
        longest = std::max(longest, t - last);
        last = t;
    }
    return std::max(longest, steadyMs() - last);
}

// The heap blocks in use in every arena, in bytes.
long long heapBlocksInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// Blocks freed on the render thread, by address: which share of the pages
// they alone covered is still resident. It reads only these pages, so what
// the rest of the process holds or gives back does not count.
class FreedBlocks
{
public:
    FreedBlocks(std::vector<void*> blocks, std::size_t blockBytes)
    {
        const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
        std::sort(blocks.begin(), blocks.end());
        // Blocks that follow one another (a chunk's header apart) make one
        // freed run.
        std::uintptr_t begin = 0, end = 0;
        const auto close = [&] {
            const std::uintptr_t first = (begin + page - 1) / page * page, last = end / page * page;
            if (last > first)
                m_runs.push_back({first, last - first});
        };
        for (void* block : blocks) {
            const auto at = reinterpret_cast<std::uintptr_t>(block);
            if (end && at > end + 64) {
                close();
                begin = 0;
            }
            if (!begin)
                begin = at;
            end = at + blockBytes;
        }
        if (begin)
            close();
    }

    std::size_t pages() const
    {
        std::size_t count = 0;
        for (const Run& run : m_runs)
            count += run.bytes / std::size_t(sysconf(_SC_PAGESIZE));
        return count;
    }

    // Of the pages, the share resident, from 0 to 1 (-1 when unknown).
    double residentShare() const
    {
        std::size_t resident = 0;
        for (const Run& run : m_runs) {
            std::vector<unsigned char> in(run.bytes / std::size_t(sysconf(_SC_PAGESIZE)));
            if (mincore(reinterpret_cast<void*>(run.begin), run.bytes, in.data()) != 0)
                return -1.0;
            resident += std::size_t(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
        }
        return pages() ? double(resident) / double(pages()) : -1.0;
    }

private:
    struct Run
    {
        std::uintptr_t begin;
        std::size_t bytes;
    };
    std::vector<Run> m_runs;
};

// Many small triangles, each a few pixels wide, drawn into a framebuffer of
// their own: a frame of them is what a rasteriser records in bulk.
class TriangleFrame
{
public:
    static constexpr int Side = 512;
    static constexpr int Triangles = 40000;

    // Context current.
    void create(QOpenGLFunctions_3_3_Core* f)
    {
        const char* vertex = "#version 330 core\nlayout(location = 0) in vec2 p;\n"
                             "void main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
        const char* fragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.5, 0.25, 1.0); }\n";
        m_program = f->glCreateProgram();
        for (const auto& [type, source] : {std::pair{GLenum(GL_VERTEX_SHADER), vertex},
                                           std::pair{GLenum(GL_FRAGMENT_SHADER), fragment}}) {
            const GLuint shader = f->glCreateShader(type);
            f->glShaderSource(shader, 1, &source, nullptr);
            f->glCompileShader(shader);
            f->glAttachShader(m_program, shader);
            f->glDeleteShader(shader);
        }
        f->glLinkProgram(m_program);
        std::vector<float> corners;
        const int columns = 200;
        const float cell = 2.0f / float(columns);
        const float size = 4.0f * 2.0f / float(Side);
        for (int k = 0; k < Triangles; ++k) {
            const float x = -1.0f + cell * float(k % columns), y = -1.0f + cell * float((k / columns) % columns);
            corners.insert(corners.end(), {x, y, x + size, y, x, y + size});
        }
        f->glGenVertexArrays(1, &m_vertexArray);
        f->glGenBuffers(1, &m_buffer);
        f->glBindVertexArray(m_vertexArray);
        f->glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
        f->glEnableVertexAttribArray(0);
        f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        f->glBindVertexArray(0);
        f->glBindBuffer(GL_ARRAY_BUFFER, 0);
        f->glGenTextures(1, &m_texture);
        f->glBindTexture(GL_TEXTURE_2D, m_texture);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Side, Side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        f->glBindTexture(GL_TEXTURE_2D, 0);
        f->glGenFramebuffers(1, &m_framebuffer);
        f->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The first `count` triangles; leaves the framebuffer bound.
    void draw(QOpenGLFunctions_3_3_Core* f, int count = Triangles)
    {
        f->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        f->glViewport(0, 0, Side, Side);
        f->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        f->glClear(GL_COLOR_BUFFER_BIT);
        f->glUseProgram(m_program);
        f->glBindVertexArray(m_vertexArray);
        f->glDrawArrays(GL_TRIANGLES, 0, 3 * count);
        f->glBindVertexArray(0);
        f->glUseProgram(0);
    }

    std::vector<unsigned char> pixels(QOpenGLFunctions_3_3_Core* f) const
    {
        std::vector<unsigned char> out(std::size_t(Side) * Side * 4);
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        f->glReadPixels(0, 0, Side, Side, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    void destroy(QOpenGLFunctions_3_3_Core* f)
    {
        f->glDeleteFramebuffers(1, &m_framebuffer);
        f->glDeleteTextures(1, &m_texture);
        f->glDeleteBuffers(1, &m_buffer);
        f->glDeleteVertexArrays(1, &m_vertexArray);
        f->glDeleteProgram(m_program);
    }

    GLuint framebuffer() const { return m_framebuffer; }

private:
    GLuint m_program = 0, m_vertexArray = 0, m_buffer = 0, m_texture = 0, m_framebuffer = 0;
};

QOpenGLFunctions_3_3_Core* currentFunctions()
{
    return QOpenGLContext::currentContext()->versionFunctions<QOpenGLFunctions_3_3_Core>();
}

class HeapRelease : public CountedFramesTest
{
protected:
    void TearDown() override
    {
        CountedFramesTest::TearDown();
        // A give-back still running on the global pool would lower the
        // next test's figures as it measures them.
        QThreadPool::globalInstance()->waitForDone();
        for (void* block : m_kept)
            std::free(block);
    }

    // On the render thread, as a project's build does: blocks written to,
    // then freed but for the last one, which holds the free run in the
    // middle of the arena, where the allocator does not trim by itself.
    FreedBlocks allocateAndFreeOnTheRenderThread(long long bytes = transientBytes)
    {
        constexpr std::size_t blockBytes = 2048;
        std::vector<void*> blocks(std::size_t(bytes) / blockBytes);
        manager->post(
            [&] {
                for (void*& block : blocks) {
                    block = std::malloc(blockBytes);
                    std::memset(block, 0x5a, blockBytes);
                }
                m_kept.push_back(blocks.back());
                blocks.pop_back();
                for (void* block : blocks)
                    std::free(block);
            },
            true);
        return FreedBlocks(std::move(blocks), blockBytes);
    }

    // Frames coming all along, as under an animation or a playing video,
    // and then the heap of a build freed on the render thread: its pages,
    // which the allocator keeps resident. Only these pages are read, so
    // what the rest of the process makes or gives back meanwhile does not
    // count.
    FreedBlocks freeHeapWhileFramesCome()
    {
        g_moving = true;
        manager->setRenderingEnabled(true);
        EXPECT_TRUE(OV2::test::spinUntil([] { return g_frames.load() > 0; }));
        FreedBlocks freed = allocateAndFreeOnTheRenderThread();
        EXPECT_GT(freed.pages(), std::size_t(transientBytes / 4096 / 2));
        EXPECT_GT(freed.residentShare(), 0.9) << "the allocator gave the pages back by itself";
        return freed;
    }

    std::vector<void*> m_kept;
};

} // namespace

TEST_P(HeapRelease, TheRenderThreadsFreedHeapGoesBackOnceItsFramesStop)
{
    const FreedBlocks heap = freeHeapWhileFramesCome();
    if (HasFailure())
        return;

    // While the frames come, the pages serve them and stay.
    const std::int64_t asked = steadyMs();
    OV2::releaseFreedHeapAtRest(*manager, restMs);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return steadyMs() - asked > 3 * restMs; }));
    const double resident = heap.residentShare();
    // A machine that held the render thread back longer than the window
    // made a rest of it: then there is nothing to tell.
    if (longestFrameGapSince(asked) < restMs)
        EXPECT_GT(resident, 0.75) << "given back while frames were rendered";

    // The frames stop: the pages go back, and the watch draws no frame.
    g_moving = false;
    manager->waitForPendingTasks();
    const int stopped = g_frames.load();
    EXPECT_TRUE(OV2::test::spinUntil([&] { return heap.residentShare() < 0.25; }))
        << "still resident: " << heap.residentShare() << " of " << heap.pages() << " pages";
    EXPECT_LE(g_frames.load(), stopped + 2) << "frames were drawn for the watch";
}

// A show that never rests (a playing video): at the end of the watch's
// wait the freed pages go back all the same, while the frames go on.
TEST_P(HeapRelease, TheRenderThreadsFreedHeapGoesBackAtTheEndOfTheWaitWhileFramesGoOn)
{
    const FreedBlocks heap = freeHeapWhileFramesCome();
    if (HasFailure())
        return;

    constexpr int waitMs = 6 * restMs;
    const std::int64_t asked = steadyMs();
    const int framesAtAsk = g_frames.load();
    OV2::releaseFreedHeapAtRest(*manager, restMs, waitMs);
    EXPECT_TRUE(OV2::test::spinUntil([&] { return heap.residentShare() < 0.25; }))
        << "still resident: " << heap.residentShare() << " of " << heap.pages() << " pages";
    // Given back while the frames went on, not at a rest.
    if (longestFrameGapSince(asked) < restMs) {
        EXPECT_GE(steadyMs() - asked, waitMs) << "given back before the end of the wait";
        EXPECT_GT(g_frames.load(), framesAtAsk) << "the frames stopped";
    }
    g_moving = false;
}

// A show that never rests frees as it goes (a looping video's decoding):
// after the first give-back, what it frees goes back at the end of the
// repeat window, while the frames go on, and never sooner.
TEST_P(HeapRelease, WhatTheFramesFreeAfterTheFirstGiveBackGoesBackAtTheEndOfTheRepeatWindow)
{
    constexpr long long roundBytes = 24 * mebibyte;
    static_assert(roundBytes > static_cast<long long>(OV2::heaprelease::KeptFreeBytes) * 2);
    constexpr int waitMs = 4 * restMs;
    constexpr int repeatMs = 8 * restMs;
    g_moving = true;
    manager->setRenderingEnabled(true);
    ASSERT_TRUE(OV2::test::spinUntil([] { return g_frames.load() > 0; }));
    const std::int64_t asked = steadyMs();
    const FreedBlocks load = allocateAndFreeOnTheRenderThread(roundBytes);
    ASSERT_GT(load.pages(), std::size_t(roundBytes / 4096 / 2));
    EXPECT_GT(load.residentShare(), 0.9) << "the allocator gave the pages back by itself";
    OV2::releaseFreedHeapAtRest(*manager, restMs, waitMs, repeatMs);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return load.residentShare() < 0.1; }, 4 * waitMs))
        << "the load's pages were not given back: " << load.residentShare();
    const std::int64_t firstSeen = steadyMs();
    QThreadPool::globalInstance()->waitForDone();

    // Freed after the first give-back: kept while the repeat window runs.
    const int framesBefore = g_frames.load();
    const FreedBlocks later = allocateAndFreeOnTheRenderThread(roundBytes);
    const double keptShare = later.residentShare();
    if (steadyMs() - firstSeen < repeatMs / 2)
        EXPECT_GT(keptShare, 0.9) << "given back before the end of the repeat window";
    EXPECT_TRUE(OV2::test::spinUntil([&] { return later.residentShare() < 0.1; }, 4 * repeatMs))
        << "still resident: " << later.residentShare() << " of " << later.pages() << " pages";
    const std::int64_t laterSeen = steadyMs();
    // Given back while the frames went on, a repeat window after the first
    // time.
    if (longestFrameGapSince(asked) < restMs) {
        EXPECT_GE(laterSeen - asked, waitMs + repeatMs) << "given back before the end of the repeat window";
        EXPECT_GT(g_frames.load(), framesBefore) << "the frames stopped";
    }
    g_moving = false;
}

// The software rasteriser keeps what it recorded for its last frames (every
// binned triangle) until the context records new ones: at rest that is the
// whole last frame, for good. The watch lets go of it.
TEST_P(HeapRelease, WhatTheRasteriserRecordedForTheLastFramesGoesAtRest)
{
    bool software = false;
    manager->post([&] { software = OV2::isSoftwareRenderer(OV2::currentRenderer()); }, true);
    if (!software)
        GTEST_SKIP() << "only a software rasteriser records frames in the process's heap";
    TriangleFrame frame;
    // Everything the frames need but their record exists before the
    // count starts: the objects, and the programs the rasteriser builds
    // at the first draw.
    manager->post(
        [&] {
            QOpenGLFunctions_3_3_Core* f = currentFunctions();
            frame.create(f);
            frame.draw(f, 1);
            f->glFinish();
        },
        true);
    const long long before = heapBlocksInUse();
    g_frameDrawing = [&frame](GLManager&) { frame.draw(currentFunctions()); };
    g_moving = true;
    manager->setRenderingEnabled(true);
    ASSERT_TRUE(OV2::test::spinUntil([] { return g_frames.load() > 2; }));
    g_moving = false;
    manager->waitForPendingTasks();
    manager->post([] { currentFunctions()->glFinish(); }, true);
    const long long recorded = heapBlocksInUse() - before;
    // Some 170 bytes a triangle.
    ASSERT_GT(recorded, TriangleFrame::Triangles * 100LL) << "the frames recorded less than they drew";

    OV2::releaseFreedHeapAtRest(*manager, restMs);
    EXPECT_TRUE(OV2::test::spinUntil([&] { return heapBlocksInUse() < before + recorded / 4; }))
        << "still in use: " << (heapBlocksInUse() - before) / 1024 << " KiB of " << recorded / 1024;
    g_frameDrawing = nullptr;
    manager->post([&] { frame.destroy(currentFunctions()); }, true);
}

// After the load's rest the watch goes on: the heap an edit's frames free
// on the render thread goes back once they stop, with no call of its own.
TEST_P(HeapRelease, TheRenderThreadsFreedHeapGoesBackAtEveryLaterRestToo)
{
    manager->setRenderingEnabled(true);
    OV2::releaseFreedHeapAtRest(*manager, restMs);
    for (const char* round : {"the load's frames", "an edit's frames", "the next edit's frames"}) {
        SCOPED_TRACE(round);
        // As an edit does: a frame, and the ones the moving image brings,
        // coming all along while the heap is freed.
        const int drawn = g_frames.load();
        g_moving = true;
        manager->worker()->requestFrame();
        ASSERT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() > drawn + 2; }));
        // The block the last round kept goes once this round's is kept.
        std::vector<void*> keptBefore;
        keptBefore.swap(m_kept);
        const FreedBlocks heap = freeHeapWhileFramesCome();
        for (void* block : keptBefore)
            std::free(block);
        if (HasFailure())
            return;
        g_moving = false;
        EXPECT_TRUE(OV2::test::spinUntil([&] { return heap.residentShare() < 0.25; }))
            << "still resident: " << heap.residentShare() << " of " << heap.pages() << " pages";
    }
}

// The release draws into a framebuffer of its own and puts back the
// bindings and switches it changes: the picture of the framebuffer bound
// stays, and so does what the next draw finds.
TEST_P(HeapRelease, TheReleaseLeavesThePicturesAndTheStateAsTheyWere)
{
    TriangleFrame frame;
    std::vector<unsigned char> drawn, after;
    GLint framebuffer = -1, readFramebuffer = -1;
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean scissor = GL_FALSE;
    bool released = false;
    manager->post(
        [&] {
            QOpenGLFunctions_3_3_Core* f = currentFunctions();
            frame.create(f);
            frame.draw(f);
            drawn = frame.pixels(f);
            f->glBindFramebuffer(GL_FRAMEBUFFER, frame.framebuffer());
            f->glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
            f->glEnable(GL_SCISSOR_TEST);
            released = OV2::releaseRecordedFrames(*manager);
            f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
            f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
            f->glGetBooleanv(GL_COLOR_WRITEMASK, mask);
            scissor = f->glIsEnabled(GL_SCISSOR_TEST);
            f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            f->glDisable(GL_SCISSOR_TEST);
            after = frame.pixels(f);
            f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
            frame.destroy(f);
        },
        true);
    EXPECT_TRUE(released);
    EXPECT_EQ(framebuffer, GLint(frame.framebuffer()));
    EXPECT_EQ(readFramebuffer, GLint(frame.framebuffer()));
    EXPECT_EQ(std::vector<int>({mask[0], mask[1], mask[2], mask[3]}), std::vector<int>({1, 0, 1, 0}));
    EXPECT_EQ(scissor, GLboolean(GL_TRUE));
    ASSERT_FALSE(drawn.empty());
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), 255), 0) << "the triangles drew nothing";
    EXPECT_TRUE(after == drawn) << "the bound framebuffer's picture changed";
}

INSTANTIATE_TEST_SUITE_P(RenderThreadOrNot, HeapRelease, ::testing::Values(false, true));
