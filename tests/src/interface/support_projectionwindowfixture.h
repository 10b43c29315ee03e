#pragma once

// Projection windows on the Xvfb screen with a running GL manager (render
// thread or single-threaded): shows a window, hands it a texture made on the
// shared context as its scene's image, draws a frame on the render thread
// and reads what the window presents.

#include "src/interface/projectionmanager.h"
#include "src/interface/projectionoverlay.h"
#include "src/interface/projectionwindow.h"
#include "support/glmanagerfixture.h"
#include "support_glframe.h"

#include <functional>
#include <memory>

namespace OV2::test {

class ProjectionWindowFixture : public GLManagerTest
{
public:
    ProjectionWindowFixture() : GLManagerTest(Options::installedPipeline(false)) {}

protected:
    void SetUp() override;
    void TearDown() override;

    ProjectionWindow* window(ProjectionID id) const;
    // A new window projection shown as a window at that geometry, its
    // context handed to the render thread.
    ProjectionWindow* showWindow(QRect geometry, ProjectionID* id = nullptr);
    // Whether the window's context is where its frames run.
    bool readyToDraw(ProjectionWindow* w);
    bool waitReady(ProjectionWindow* w);
    // A texture on the GL manager's context (shared with the windows).
    GLuint makeTexture(int width, int height, const std::function<QColor(int, int)>& colour);
    // Shows the scene and gives the projection the texture as its image.
    void feed(ProjectionWindow* w, GLuint texture);
    // One frame on the render thread, then what the window shows.
    Pixels drawAndRead(ProjectionWindow* w);
    // Frames until the X server shows what `shown` looks for (a window just
    // mapped may drop its first frames), or 15 s; the last picture read.
    Pixels drawAndReadUntil(ProjectionWindow* w, const std::function<bool(const Pixels&)>& shown);
    // The same, waiting for one pixel's colour.
    Pixels drawAndReadUntil(ProjectionWindow* w, int x, int y, const QColor& colour, int tolerance = 3);

    std::unique_ptr<ProjectionManager> projections;
    SceneID scene;
    std::vector<GLuint> textures;
};

// An overlay painter that draws nothing and takes every setting without
// acting on it; a test's painter overrides what it watches.
class IdleOverlayPainter : public ProjectionOverlayPainter
{
public:
    void initializeGL(QOpenGLContext*, QSurface*) override {}
    void releaseGL() override {}
    void resize(int, int) override {}
    void paint(QOpenGLFunctions_3_3_Core*, GLuint) override {}
    void markFacesTextureAsDirty() override {}
    void setCursorDrawn(bool) override {}
    void setCursorOnly(bool) override {}
    void setFacesOnly(bool) override {}
    void setHighlight(bool) override {}
    void setOverlayOpacities(float, float) override {}
    void setLineWidths(int, int) override {}
};

} // namespace OV2::test
