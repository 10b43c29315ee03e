// A render texture's lock as its readers on other threads hold it: the
// canvas keeps the texture's address while its read holds the lock, so the
// render side's deletion of the texture waits for that read to end.

#include "src/core/glrendertexture.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using OV2::GLRenderTexture;

TEST(GLRenderTexture, DeletionWaitsForTheReadThatHoldsIt)
{
    auto* texture = new GLRenderTexture(nullptr);
    // A read without GL work: no write fence to wait for, no read fence placed.
    texture->lock(nullptr, false);
    std::atomic<bool> deleted{false};
    std::thread renderSide([&] {
        delete texture;
        deleted = true;
    });
    // Only the read's end lets the deletion through: while it holds the
    // lock, a while of looking finds the texture still there.
    EXPECT_FALSE(OV2::test::waitFor([&] { return deleted.load(); }, 200));
    EXPECT_EQ(texture->pendingReadFences(), 0);
    texture->unlock(nullptr, false);
    renderSide.join();
    EXPECT_TRUE(deleted.load());
}

} // namespace
