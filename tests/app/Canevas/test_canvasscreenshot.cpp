#include "app/Canevas/canvaspainter.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/shapedrawing.h"
#include "src/core/base/glutils.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QSurfaceFormat>
#include <QTest>
#include <QWindow>

using namespace OV2;

namespace {
CanvasShapeData shotSquare(float cx, float cy, float r, bool firstSelected)
{
    CanvasShapeData s;
    s.kind = 2;
    const Coordinates corners[] = {{cx - r, cy + r}, {cx + r, cy + r}, {cx + r, cy - r}, {cx - r, cy - r}};
    bool first = true;
    for (const Coordinates& c : corners) {
        CanvasPointData p;
        p.position = c;
        p.selected = first && firstSelected;
        first = false;
        s.points.push_back(p);
        CanvasPointData t = p;
        t.kind = 2;
        t.selected = false;
        t.active = false;
        s.points.push_back(t);
        s.points.push_back(t);
        s.vertices.push_back(c);
    }
    return s;
}

CanvasFacesData shotFaces(bool, bool)
{
    CanvasFacesData faces;
    CanvasGroupData group;
    group.colour = QColor(230, 40, 40);
    group.others.push_back(shotSquare(-0.8f, 0.3f, 0.25f, true));
    group.others.push_back(shotSquare(0.6f, -0.2f, 0.3f, false));
    CanvasShapeData player = shotSquare(0.0f, 0.6f, 0.15f, false);
    player.kind = 3;
    player.points = {player.points[0], player.points[3], player.points[6], player.points[9]};
    group.others.push_back(player);
    faces.groups.push_back(group);
    return faces;
}

struct ProviderGuard
{
    ~ProviderGuard() { OV_CanvasDrawWidget::setFacesProvider({}); }
};

// The canvas in the context the application asks for (a core profile);
// the process's default is restored afterwards.
struct AppFormatGuard
{
    AppFormatGuard() { QSurfaceFormat::setDefaultFormat(defaultSurfaceFormat()); }
    ~AppFormatGuard() { QSurfaceFormat::setDefaultFormat(previous); }
    QSurfaceFormat previous = QSurfaceFormat::defaultFormat();
};

// The canvas inside a window, as the main window holds it, with the faces of
// shotFaces.
struct ShownCanvas
{
    ShownCanvas()
    {
        OV_CanvasDrawWidget::setFacesProvider(shotFaces);
        window.resize(960, 600);
        canvas = new OV_CanvasDrawWidget(&window);
        canvas->setGeometry(0, 0, 960, 600);
    }
    // Shown at zoom 1; false when the window was not exposed.
    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window, 30000))
            return false;
        canvas->resetView();
        canvas->setZoom(1.0);
        return true;
    }
    // The canvas has drawn the map's faces.
    bool drawn() const
    {
        return QTest::qWaitFor([&] { return canvas->canvasPainter()->facesRenderCount() > 0; }, 30000);
    }

    ProviderGuard guard;
    QWidget window;
    OV_CanvasDrawWidget* canvas = nullptr;
};
} // namespace

// The canvas on screen with a few shapes, read back at points.
TEST(CanvasScreenshot, FacesHandlesAndBackdropAtTheirPlaces)
{
    ShownCanvas view;
    ASSERT_TRUE(view.show());
    OV_CanvasDrawWidget& canvas = *view.canvas;
    // The canvas's own frame once it holds the map (read from the widget,
    // not the screen, where another test's window may cover it).
    QImage shot;
    const bool shown = QTest::qWaitFor(
        [&] {
            if (canvas.canvasPainter()->facesRenderCount() == 0)
                return false;
            shot = canvas.grabFramebuffer();
            if (shot.isNull())
                return false;
            // The faces texture may reach the screen a frame after the
            // handles: wait for both.
            const qreal r = shot.width() / double(canvas.width());
            const Coordinates h = canvas.canvasToWidget(Coordinates(-1.05f, 0.55f));
            const Coordinates f = canvas.canvasToWidget(Coordinates(0.6f, -0.2f));
            const QColor face = shot.pixelColor(int(f.x * r), int(f.y * r));
            return shot.pixelColor(int(h.x * r), int(h.y * r)).red() > 200 && face.red() > face.green() + 10;
        },
        10000);
    ASSERT_TRUE(shown);
    const qreal ratio = shot.width() / double(canvas.width());
    auto at = [&](float x, float y) {
        const Coordinates w = canvas.canvasToWidget(Coordinates(x, y));
        return shot.pixelColor(int(w.x * ratio), int(w.y * ratio));
    };
    // Inside a face: its colour, faintly filled over the black area.
    const QColor inside = at(0.6f, -0.2f);
    EXPECT_GT(inside.red(), inside.green() + 10) << inside.name().toStdString();
    // The selected corner's handle is orange.
    const QColor handle = at(-1.05f, 0.55f);
    EXPECT_GT(handle.red(), 200) << handle.name().toStdString();
    EXPECT_GT(handle.green(), 120);
    EXPECT_LT(handle.blue(), 80);
    // A player corner carries a square handle in the group colour.
    const QColor corner = at(-0.15f, 0.75f);
    EXPECT_GT(corner.red(), 150) << corner.name().toStdString();
    // The rendering area outside the shapes is black.
    EXPECT_EQ(at(0.0f, -0.8f), QColor(Qt::black));
    // Around it the backdrop, and the grey outline at its edge: both are
    // drawn before the shapes are composited and must survive it.
    ASSERT_FALSE(canvas.canvasRects().isEmpty());
    const QRect area = canvas.canvasRects().front();
    ASSERT_GE(area.top(), 4);
    auto pixel = [&](int x, int y) { return shot.pixelColor(int(x * ratio), int(y * ratio)); };
    const QColor backdrop = pixel(area.center().x(), area.top() / 2);
    EXPECT_EQ(backdrop.name().toStdString(), "#1e1e1e");
    const QColor outline = pixel(area.center().x(), area.top() - 1);
    EXPECT_GT(outline.red(), 0x1e + 20) << outline.name().toStdString();
    EXPECT_NEAR(outline.red(), outline.blue(), 2) << outline.name().toStdString();
    // The map was drawn once; the next frame only composites it.
    const auto renders = canvas.canvasPainter()->facesRenderCount();
    canvas.repaint();
    EXPECT_EQ(canvas.canvasPainter()->facesRenderCount(), renders);
}

// A hover change repaints only around the old and the new mark: the new one
// shows, the old place is drawn again as it was, the map is not redrawn and
// the rest of the frame is kept.
TEST(CanvasScreenshot, HoverRepaintsTheOldAndTheNewPlace)
{
    AppFormatGuard format;
    ShownCanvas view;
    ASSERT_TRUE(view.show());
    ASSERT_TRUE(view.drawn());
    OV_CanvasDrawWidget& canvas = *view.canvas;
    QImage shot = canvas.grabFramebuffer();
    const qreal ratio = shot.width() / double(canvas.width());
    auto at = [&](const QImage& image, float x, float y) {
        const Coordinates w = canvas.canvasToWidget(Coordinates(x, y));
        return image.pixelColor(int(w.x * ratio), int(w.y * ratio));
    };
    auto isOrange = [](const QColor& c) { return c.red() > 200 && c.green() > 120 && c.blue() < 80; };
    auto isGroupRed = [](const QColor& c) { return c.red() > 150 && c.green() < 90; };
    // Two unselected corners of the same square, each with its red handle.
    const Coordinates first(0.3f, 0.1f);
    const Coordinates second(0.9f, 0.1f);
    ASSERT_TRUE(isGroupRed(at(shot, first.x, first.y))) << at(shot, first.x, first.y).name().toStdString();
    const auto renders = canvas.canvasPainter()->facesRenderCount();

    CanvasHoveredPoint hovered;
    hovered.position = first;
    canvas.setHoveredPoint(hovered);
    shot = canvas.grabFramebuffer();
    EXPECT_TRUE(isOrange(at(shot, first.x, first.y))) << at(shot, first.x, first.y).name().toStdString();
    EXPECT_TRUE(isGroupRed(at(shot, second.x, second.y))) << at(shot, second.x, second.y).name().toStdString();

    hovered.position = second;
    canvas.setHoveredPoint(hovered);
    shot = canvas.grabFramebuffer();
    EXPECT_TRUE(isOrange(at(shot, second.x, second.y))) << at(shot, second.x, second.y).name().toStdString();
    EXPECT_TRUE(isGroupRed(at(shot, first.x, first.y))) << at(shot, first.x, first.y).name().toStdString();
    // Away from both marks the frame is what it was: the face, the black
    // area, the backdrop.
    const QColor inside = at(shot, 0.6f, -0.2f);
    EXPECT_GT(inside.red(), inside.green() + 10) << inside.name().toStdString();
    EXPECT_EQ(at(shot, 0.0f, -0.8f), QColor(Qt::black));
    const QRect area = canvas.canvasRects().front();
    EXPECT_EQ(shot.pixelColor(int(area.center().x() * ratio), int(area.top() / 2 * ratio)).name().toStdString(),
              "#1e1e1e");

    canvas.setHoveredPoint(std::nullopt);
    shot = canvas.grabFramebuffer();
    EXPECT_TRUE(isGroupRed(at(shot, second.x, second.y))) << at(shot, second.x, second.y).name().toStdString();
    EXPECT_EQ(canvas.canvasPainter()->facesRenderCount(), renders);
}

// A paint the canvas did not ask for, such as its window's expose, keeps the
// frame it holds, which is what it would draw; a change of its picture
// draws again.
TEST(CanvasScreenshot, AnUnaskedPaintKeepsTheFrameAndAChangeDrawsAgain)
{
    AppFormatGuard format;
    ShownCanvas view;
    ASSERT_TRUE(view.show());
    ASSERT_TRUE(view.drawn());
    OV_CanvasDrawWidget& canvas = *view.canvas;
    const QImage drawn = canvas.grabFramebuffer();
    ASSERT_FALSE(drawn.isNull());
    const qreal ratio = drawn.width() / double(canvas.width());
    const Coordinates centre = canvas.canvasToWidget(Coordinates(0.0f, 0.0f));
    const QPoint middle(int(centre.x * ratio), int(centre.y * ratio));

    // The window system's repaint, as at an expose: the base class's update.
    const int skipped = canvas.unaskedPaintsSkipped();
    const int paints = canvas.paints();
    canvas.QWidget::update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas.paints() > paints; }, 30000));
    EXPECT_EQ(canvas.unaskedPaintsSkipped(), skipped + 1);
    EXPECT_EQ(canvas.grabFramebuffer(), drawn) << "the kept frame is the one drawn before";

    // The selection rectangle over the middle changes the picture there.
    const int skippedBefore = canvas.unaskedPaintsSkipped();
    canvas.setSelectionRectangle(QRectF(-0.5, -0.5, 1.0, 1.0));
    const QImage selected = canvas.grabFramebuffer();
    EXPECT_EQ(canvas.unaskedPaintsSkipped(), skippedBefore) << "an asked paint draws";
    EXPECT_NE(selected, drawn);
    EXPECT_EQ(selected.pixelColor(middle), drawn.pixelColor(middle)) << "only the rectangle's outline is new";
    canvas.setSelectionRectangle(std::nullopt);
    EXPECT_EQ(canvas.grabFramebuffer(), drawn) << "the rectangle's going draws the picture without it";
}
