#pragma once

// A test with a current offscreen GL context of its own, the core's
// resources loaded; released when the test ends.

#include "src/core/coreresources.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

namespace OV2::test {

class OffscreenContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OV2::initCoreResources();
        f = makeOffscreenContext(context, surface);
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override { context.doneCurrent(); }

    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
};

} // namespace OV2::test
