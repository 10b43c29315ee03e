#pragma once

// A small frame on a real context where looks are put on shapes and drawn
// alone: the set-up the pixel tests of the looks share. The shapes stay
// alive until their scene objects are gone; each shape gets an identifier
// of its own, so that backends are never shared across tests.

#include "src/appearance/glappearance.h"
#include "src/appearance/lookclock.h"
#include "src/core/coreresources.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/curve.h"
#include "support/testsupport.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace OV2::test {

using Rgba = std::array<float, 4>;

class LookFrame : public ::testing::Test
{
protected:
    explicit LookFrame(int size) : frameSize(size) {}

    void SetUp() override
    {
        initCoreResources();
        f = makeOffscreenContext(context, surface, true);
        ASSERT_NE(f, nullptr);
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        fbo = std::make_unique<QOpenGLFramebufferObject>(frameSize, frameSize, format);
        setRenderClockTime(0.0);
    }
    void TearDown() override
    {
        objects.clear();
        geos.clear();
        fbo.reset();
        context.doneCurrent();
    }

    // Takes the shape in under a fresh identifier.
    template<class Shape>
    Shape* keep(std::unique_ptr<Shape> shape)
    {
        static quint32 nextId = 70000;
        shape->setId(GeoObjectID(++nextId));
        Shape* raw = shape.get();
        geos.push_back(std::move(shape));
        return raw;
    }

    // The square [-half, half]^2 as a polygon curve, or as a warp grid.
    GeoObject* square(bool warpGrid, float half)
    {
        if (warpGrid)
            return keep(std::make_unique<BilinearPatch>(Coordinates(-half, half), Coordinates(half, half),
                                                        Coordinates(-half, -half), Coordinates(half, -half), 3, 3, 4));
        return keep(std::make_unique<Curve>(
            std::vector<Coordinates>{{-half, -half}, {half, -half}, {half, half}, {-half, half}}));
    }

    GLAppearance* addLook(GeoObject* geo, GLAppearance* look)
    {
        objects.push_back(std::make_unique<SceneGLObject>(geo));
        objects.back()->addAppearance(look);
        objects.back()->initializeGL(&context, &surface);
        look->setResolution(frameSize, frameSize);
        return look;
    }

    // Clears the frame (colour, depth and stencil) and draws the look alone
    // at that clock, without blending.
    void render(GLAppearance* look, float time)
    {
        context.makeCurrent(&surface);
        fbo->bind();
        f->glViewport(0, 0, frameSize, frameSize);
        f->glClearColor(0, 0, 0, 0);
        f->glClearStencil(0);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        f->glDisable(GL_BLEND);
        look->program()->bind();
        look->program()->setUniformValue("time", time);
        look->draw(f);
    }

    // The frame as floats, bottom row first.
    std::vector<Rgba> pixels()
    {
        std::vector<unsigned char> bytes(std::size_t(frameSize * frameSize * 4));
        f->glReadPixels(0, 0, frameSize, frameSize, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        std::vector<Rgba> out(std::size_t(frameSize * frameSize));
        for (std::size_t i = 0; i < out.size(); ++i)
            for (int c = 0; c < 4; ++c)
                out[i][std::size_t(c)] = bytes[i * 4 + std::size_t(c)] / 255.0f;
        return out;
    }

    std::vector<Rgba> draw(GLAppearance* look, float time)
    {
        render(look, time);
        return pixels();
    }

    // The frame as an image, top row first.
    QImage drawImage(GLAppearance* look, float time)
    {
        render(look, time);
        return fbo->toImage(true);
    }

    // Alpha of the image pixel under a point of the frame's [-1, 1]^2; -1
    // outside the frame.
    int alphaAt(const QImage& image, Coordinates p) const
    {
        const int px = int((p.x + 1.0f) * 0.5f * frameSize);
        const int py = int((1.0f - (p.y + 1.0f) * 0.5f) * frameSize);
        if (px < 0 || py < 0 || px >= frameSize || py >= frameSize)
            return -1;
        return qAlpha(image.pixel(px, py));
    }

    // Centre of pixel i in the frame's [-1, 1] coordinates.
    float ndc(int i) const { return (2.0f * (float(i) + 0.5f)) / float(frameSize) - 1.0f; }

    const int frameSize;
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::vector<std::unique_ptr<GeoObject>> geos;
    std::vector<std::unique_ptr<SceneGLObject>> objects;
};

} // namespace OV2::test
