// The GL side of a look batch on a real context: the vertex layout it
// declares, the index lists laid one after another, buffers written only
// when what they hold differs, and a program that does not build asked for
// once.

#include "src/appearance/lookbatchgl.h"
#include "src/appearance/plaincolorfillbatch.h"
#include "src/core/coreresources.h"
#include "src/core/sharedglprogram.h"
#include "support/offscreencontexttest.h"
#include "support/testsupport.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

int g_failedAcquires = 0;

std::shared_ptr<SharedGLProgram> failingProgram(QOpenGLFunctions_3_3_Core*)
{
    ++g_failedAcquires;
    return nullptr;
}

class LookBatchGLTest : public test::OffscreenContextTest
{
protected:
    // What the bound vertex array's index buffer holds.
    std::vector<std::uint32_t> boundIndices(std::size_t count)
    {
        std::vector<std::uint32_t> out(count);
        f->glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(std::uint32_t)), out.data());
        return out;
    }
    std::vector<float> boundVertices(std::size_t count)
    {
        GLint buffer = 0;
        f->glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        std::vector<float> out(count);
        f->glBindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
        f->glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(float)), out.data());
        f->glBindBuffer(GL_ARRAY_BUFFER, 0);
        return out;
    }
};

TEST_F(LookBatchGLTest, AttributesArePackedInTheOrderGiven)
{
    LookBatchGL gl(&PlainColorFillBatch::acquireProgram, {2, 3, 1});
    bool made = false;
    ASSERT_TRUE(gl.prepare(f, &made));
    EXPECT_TRUE(made);
    EXPECT_TRUE(gl.prepare(f, &made));
    EXPECT_FALSE(made) << "made once";
    ASSERT_NE(gl.program(), nullptr);
    gl.bindAndUpload(f, std::vector<float>(12, 0.5f), {});
    const int sizes[] = {2, 3, 1};
    const int offsets[] = {0, 2, 5};
    for (GLuint a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        GLint enabled = 0, size = 0, stride = 0;
        void* pointer = nullptr;
        f->glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        f->glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        f->glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        f->glGetVertexAttribPointerv(a, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ(enabled, GL_TRUE);
        EXPECT_EQ(size, sizes[a]);
        EXPECT_EQ(stride, GLint(6 * sizeof(float)));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer), std::uintptr_t(offsets[a]) * sizeof(float));
    }
    gl.unbind(f);
    gl.release(f);
}

TEST_F(LookBatchGLTest, BuffersAreWrittenOnlyWhenWhatTheyHoldDiffers)
{
    LookBatchGL gl(&PlainColorFillBatch::acquireProgram, {2, 2});
    ASSERT_TRUE(gl.prepare(f));
    std::vector<float> vertices = {0, 0, 1, 1, 1, 0, 2, 2, 1, 1, 3, 3};
    const std::vector<std::uint32_t> first = {0, 1, 2}, empty, third = {2, 1, 0, 0, 1, 2};

    gl.bindAndUpload(f, vertices, {&first, &empty, &third});
    EXPECT_EQ(gl.uploads(), 1);
    EXPECT_EQ(boundIndices(9), (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 0, 0, 1, 2})) << "one list after another";
    EXPECT_EQ(boundVertices(12), vertices);
    gl.unbind(f);

    // Not changed: nothing is compared or written. Changed to the same
    // contents, as a batch made again of the same looks: nothing written.
    gl.bindAndUpload(f, vertices, {&first, &empty, &third});
    gl.changed();
    gl.bindAndUpload(f, vertices, {&first, &empty, &third});
    EXPECT_EQ(gl.uploads(), 1);

    vertices[4] = 7.0f;
    gl.changed();
    gl.bindAndUpload(f, vertices, {&first, &empty, &third});
    EXPECT_EQ(gl.uploads(), 2);
    EXPECT_EQ(boundVertices(12), vertices);
    // A smaller batch rewrites the start of the storage.
    const std::vector<float> fewer = {5, 5, 6, 6};
    const std::vector<std::uint32_t> one = {0};
    gl.changed();
    gl.bindAndUpload(f, fewer, {&one});
    EXPECT_EQ(gl.uploads(), 3);
    EXPECT_EQ(boundVertices(4), fewer);
    EXPECT_EQ(boundIndices(1), one);
    gl.unbind(f);

    // Released, the buffers hold nothing: the same contents are written.
    gl.release(f);
    ASSERT_TRUE(gl.prepare(f));
    gl.changed();
    gl.bindAndUpload(f, fewer, {&one});
    EXPECT_EQ(gl.uploads(), 4);
    EXPECT_EQ(boundVertices(4), fewer);
    gl.unbind(f);
    gl.release(f);
}

TEST_F(LookBatchGLTest, AProgramThatDoesNotBuildIsAskedForOnceUntilReleased)
{
    g_failedAcquires = 0;
    LookBatchGL gl(&failingProgram, {2});
    bool made = true;
    EXPECT_FALSE(gl.prepare(f, &made));
    EXPECT_FALSE(made);
    EXPECT_FALSE(gl.prepare(f));
    EXPECT_EQ(g_failedAcquires, 1);
    EXPECT_EQ(gl.program(), nullptr);
    gl.release(f);
    EXPECT_FALSE(gl.prepare(f));
    EXPECT_EQ(g_failedAcquires, 2);
}

} // namespace
