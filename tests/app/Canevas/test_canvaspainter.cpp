#include "app/Canevas/canvaspainter.h"
#include "app/Canevas/shapedrawing.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QPainter>
#include <QSignalSpy>

#include <algorithm>
#include <cstdint>
#include <string>

using namespace OV2;

namespace {

CanvasPointData point(float x, float y, int kind = 1, bool selected = false)
{
    CanvasPointData p;
    p.position = Coordinates(x, y);
    p.kind = kind;
    p.selected = selected;
    p.active = false;
    return p;
}

// A face through the corners, three entries a corner.
CanvasShapeData face(const std::vector<Coordinates>& corners, const std::vector<bool>& selected = {})
{
    CanvasShapeData shape;
    shape.kind = 2;
    for (size_t i = 0; i < corners.size(); ++i) {
        shape.points.push_back(point(corners[i].x, corners[i].y, 1, i < selected.size() && selected[i]));
        shape.points.push_back(point(corners[i].x, corners[i].y, 2));
        shape.points.push_back(point(corners[i].x, corners[i].y, 2));
    }
    shape.vertices = corners;
    return shape;
}

// Canvas coordinates in [-1, 1] x [-1, 1] cover a 200 x 100 frame.
Coordinates toFrame(const Coordinates& c) { return Coordinates((c.x + 1.0f) * 100.0f, (1.0f - c.y) * 50.0f); }
Coordinates fromFrame(const Coordinates& w) { return Coordinates(w.x / 100.0f - 1.0f, 1.0f - w.y / 50.0f); }

bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

struct GLPainterFixture : ::testing::Test
{
    QOpenGLContext context;
    QOffscreenSurface surface;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::unique_ptr<CanvasPainter> painter;

    void SetUp() override
    {
        f = OV2::test::makeOffscreenContext(context, surface, true);
        ASSERT_NE(f, nullptr);
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        fbo = std::make_unique<QOpenGLFramebufferObject>(200, 100, format);
        painter = std::make_unique<CanvasPainter>(1.0f, 200, 100, [] { return 10; }, toFrame, fromFrame);
        painter->initGL(&context, &surface);
        ASSERT_TRUE(painter->isGLInitialised());
    }
    void TearDown() override
    {
        context.makeCurrent(&surface);
        painter.reset();
        fbo.reset();
    }
    QImage frame()
    {
        fbo->bind();
        f->glViewport(0, 0, 200, 100);
        f->glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        f->glClear(GL_COLOR_BUFFER_BIT);
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        painter->paint(f, fbo->handle());
        context.makeCurrent(&surface);
        return fbo->toImage();
    }
    // One group of one face, the square of half-side 0.5 about the centre,
    // in the group's colour where one is given.
    void publishCentreSquare(const QColor& colour = QColor())
    {
        auto faces = std::make_shared<CanvasFacesData>();
        CanvasGroupData group;
        if (colour.isValid())
            group.colour = colour;
        group.others.push_back(face({{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}}));
        faces->groups.push_back(group);
        painter->sceneStore()->publishFaces(faces);
    }
};

} // namespace

TEST_F(GLPainterFixture, FacesHandlesAndOverlaysLandWhereTheyBelong)
{
    auto faces = std::make_shared<CanvasFacesData>();
    CanvasGroupData group;
    group.colour = QColor(220, 0, 0);
    group.others.push_back(face({{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}}, {true}));
    faces->groups.push_back(group);
    painter->sceneStore()->publishFaces(faces);
    painter->fillUnselectedFaces = true;
    painter->fillAlpha = 1.0f;
    CanvasOverlayData overlay;
    CanvasHoveredPoint hovered;
    hovered.position = Coordinates(0.3f, -0.2f);
    overlay.hoveredPoint = hovered;
    painter->sceneStore()->publishOverlay(overlay);

    const QImage image = frame();
    // Inside the face: its group colour (fully filled here).
    EXPECT_TRUE(near(image.pixelColor(80, 40), QColor(220, 0, 0))) << image.pixelColor(80, 40).name().toStdString();
    // The selected first point: an orange handle at (50, 25).
    EXPECT_TRUE(near(image.pixelColor(50, 25), canvasAccentColor)) << image.pixelColor(50, 25).name().toStdString();
    // An unselected point's handle is in the face's colour.
    EXPECT_TRUE(near(image.pixelColor(150, 75), QColor(220, 0, 0)));
    // The hovered point is drawn over the faces.
    EXPECT_TRUE(near(image.pixelColor(130, 60), canvasAccentColor)) << image.pixelColor(130, 60).name().toStdString();
    // Outside: the target as it was.
    EXPECT_TRUE(near(image.pixelColor(10, 90), QColor(0, 0, 255)));
}

TEST_F(GLPainterFixture, FacesAreRedrawnOnlyWhenDirty)
{
    auto faces = std::make_shared<CanvasFacesData>();
    painter->sceneStore()->publishFaces(faces);
    frame();
    const auto first = painter->facesRenderCount();
    frame();
    frame();
    EXPECT_EQ(painter->facesRenderCount(), first);
    painter->markFacesTextureAsDirty();
    frame();
    EXPECT_EQ(painter->facesRenderCount(), first + 1);
    // New shapes in the store count as a change too.
    painter->sceneStore()->publishFaces(std::make_shared<CanvasFacesData>());
    frame();
    EXPECT_EQ(painter->facesRenderCount(), first + 2);
    // Without any group nothing is drawn over the target.
    EXPECT_TRUE(near(frame().pixelColor(100, 50), QColor(0, 0, 255)));
    // Every painter is reached by a mark of all.
    QSignalSpy marked(painter.get(), &CanvasPainter::markedAsDirty);
    CanvasPainter::markAllAsDirty();
    EXPECT_EQ(marked.count(), 1);
    EXPECT_TRUE(painter->isFacesDirty());
}

TEST_F(GLPainterFixture, HiddenGeometryDrawsOnlyTheCursor)
{
    publishCentreSquare();
    painter->fillUnselectedFaces = true;
    painter->fillAlpha = 1.0f;
    painter->hideGeometry = true;
    painter->drawCursor = true;
    CanvasOverlayData overlay;
    overlay.mouseCanvas = Coordinates(-0.8f, 0.8f); // frame (20, 10)
    painter->sceneStore()->publishOverlay(overlay);
    const QImage image = frame();
    EXPECT_TRUE(near(image.pixelColor(100, 50), QColor(0, 0, 255)));
    // A one-pixel white line through the cursor, each way (antialiased over
    // two pixels).
    EXPECT_GT(std::max(image.pixelColor(19, 70).red(), image.pixelColor(20, 70).red()), 100);
    EXPECT_GT(std::max(image.pixelColor(150, 9).red(), image.pixelColor(150, 10).red()), 100);
    EXPECT_LT(image.pixelColor(60, 70).red(), 10);
}

// The faces image and texture, each of the canvas's size, are held only
// while there is a shape to show: none at the start, one pair once a shape
// comes, none again once the shapes go (a group without shapes shows none).
TEST_F(GLPainterFixture, TheFacesHoldAnImageAndATextureOnlyWhileThereAreShapes)
{
    const auto accounted = [] {
        std::int64_t bytes = -1;
        for (const OV2::MemoryAccount::Entry& e : OV2::MemoryAccount::entries())
            if (e.name == QStringLiteral("canvas faces"))
                bytes = std::max<std::int64_t>(bytes, 0) + e.bytes;
        return bytes;
    };
    EXPECT_TRUE(near(frame().pixelColor(100, 50), QColor(0, 0, 255)));
    EXPECT_TRUE(painter->lastFacesImage().isNull());
    EXPECT_EQ(painter->facesTexture(), 0u);
    EXPECT_EQ(accounted(), -1) << "not in the memory report";

    auto faces = std::make_shared<CanvasFacesData>();
    faces->groups.emplace_back();
    painter->sceneStore()->publishFaces(faces);
    frame();
    EXPECT_TRUE(painter->lastFacesImage().isNull()) << "a group without shapes";
    EXPECT_EQ(painter->facesTexture(), 0u);

    publishCentreSquare(QColor(220, 0, 0));
    painter->fillUnselectedFaces = true;
    painter->fillAlpha = 1.0f;
    const QImage image = frame();
    EXPECT_TRUE(near(image.pixelColor(100, 50), QColor(220, 0, 0))) << image.pixelColor(100, 50).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(10, 90), QColor(0, 0, 255)));
    EXPECT_NE(painter->facesTexture(), 0u);
    EXPECT_EQ(painter->lastFacesImage().size(), QSize(200, 100));
    EXPECT_EQ(accounted(), 2 * OV2::imageBytes(200, 100));
    EXPECT_TRUE(near(frame().pixelColor(100, 50), QColor(220, 0, 0))) << "composed again from the kept texture";

    painter->sceneStore()->publishFaces(std::make_shared<CanvasFacesData>());
    EXPECT_TRUE(near(frame().pixelColor(100, 50), QColor(0, 0, 255)));
    EXPECT_TRUE(painter->lastFacesImage().isNull());
    EXPECT_EQ(painter->facesTexture(), 0u);
    EXPECT_EQ(accounted(), -1);
    EXPECT_EQ(f->glGetError(), 0u);
}

// The faces are composited only over the rectangle their image drew in: the
// same frame as a composite over the whole target, for less of it.
TEST_F(GLPainterFixture, TheFacesAreCompositedOnlyWhereTheirImageDrew)
{
    const std::uint64_t whole = 200 * 100;
    struct Case
    {
        const char* what;
        std::vector<std::vector<Coordinates>> faces;
        bool selected;
        QRect area; // a hover repaint's area, or the whole frame
        bool lessThanTheFrame;
    } cases[] = {
        {"a face in the middle", {{{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}}}, false, {}, true},
        {"a selected face, its handles beyond its outline",
         {{{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}}}, true, {}, true},
        {"a turned face over the frame's edges", {{{-1.4f, 0.2f}, {0.1f, 1.3f}, {0.9f, 0.1f}, {-0.2f, -1.2f}}}, false,
         {}, true},
        {"two faces at opposite corners",
         {{{-0.8f, 0.7f}, {-0.6f, 0.7f}, {-0.6f, 0.5f}, {-0.8f, 0.5f}},
          {{0.6f, -0.5f}, {0.8f, -0.5f}, {0.8f, -0.7f}, {0.6f, -0.7f}}},
         false, {}, true},
        {"a face covering the frame", {{{-1.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, -1.5f}, {-1.5f, -1.5f}}}, false, {}, false},
        {"a face outside the frame", {{{1.2f, 0.5f}, {1.6f, 0.5f}, {1.6f, -0.5f}, {1.2f, -0.5f}}}, false, {}, true},
        {"a hover repaint across the face's edge", {{{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}}},
         false, QRect(30, 10, 60, 40), true},
    };
    painter->fillUnselectedFaces = true;
    painter->fillAlpha = 0.6f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto faces = std::make_shared<CanvasFacesData>();
        CanvasGroupData group;
        group.colour = QColor(40, 220, 90);
        for (const auto& corners : c.faces)
            group.others.push_back(face(corners, {c.selected, c.selected}));
        faces->groups.push_back(group);
        painter->sceneStore()->publishFaces(faces);
        auto composite = [&](bool bounded, std::uint64_t& pixels) {
            painter->facesWithinTheirBounds = bounded;
            fbo->bind();
            f->glViewport(0, 0, 200, 100);
            f->glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
            f->glClear(GL_COLOR_BUFFER_BIT);
            f->glEnable(GL_BLEND);
            f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            painter->paintFaces(f, fbo->handle(), c.area);
            pixels = painter->facesComposedPixels();
            return fbo->toImage();
        };
        std::uint64_t boundedPixels = 0;
        std::uint64_t wholePixels = 0;
        const QImage bounded = composite(true, boundedPixels);
        const QImage everywhere = composite(false, wholePixels);
        const std::uint64_t asked = c.area.isValid() ? std::uint64_t(c.area.width() * c.area.height()) : whole;
        EXPECT_EQ(wholePixels, asked);
        EXPECT_EQ(bounded, everywhere) << "the same frame";
        if (c.lessThanTheFrame)
            EXPECT_LT(boundedPixels, asked);
        else
            EXPECT_EQ(boundedPixels, asked);
        // A face outside the frame shows nothing; the others show.
        bool shows = false;
        for (int y = 0; y < everywhere.height() && !shows; ++y)
            for (int x = 0; x < everywhere.width() && !shows; ++x)
                shows = !near(everywhere.pixelColor(x, y), QColor(0, 0, 255), 0);
        EXPECT_EQ(shows, std::string(c.what) != "a face outside the frame");
    }
    painter->facesWithinTheirBounds = true;
    EXPECT_EQ(f->glGetError(), 0u);
}

TEST_F(GLPainterFixture, ResizeMakesANewTextureAndRedraws)
{
    publishCentreSquare();
    frame();
    EXPECT_EQ(painter->lastFacesImage().size(), QSize(200, 100));
    const auto before = painter->facesRenderCount();
    painter->resize(100, 50, 2.0f);
    EXPECT_EQ(painter->widthPx(), 200);
    EXPECT_EQ(painter->heightPx(), 100);
    frame();
    EXPECT_EQ(painter->facesRenderCount(), before + 1);
    EXPECT_EQ(painter->lastFacesImage().size(), QSize(200, 100));
}

namespace {
// Draws the faces without GL into an image of the painter's device size.
QImage drawn(CanvasPainter& painter, const CanvasFacesData& faces)
{
    QImage image(painter.widthPx(), painter.heightPx(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    painter.drawFaces(p, faces);
    p.end();
    return image;
}
} // namespace

TEST(ShapeDrawing, PointsOutsideTheDeviceFrameAreSkippedOnHiDpi)
{
    // Ratio 2: a 100 x 50 logical frame is 200 x 100 device pixels; the
    // culling bounds are those device pixels, not scaled a second time.
    CanvasPainter painter(2.0f, 100, 50, [] { return 10; },
                          [](const Coordinates& c) { return Coordinates(c.x, c.y); },
                          [](const Coordinates& c) { return c; });
    CanvasShapeData shape = face({{10, 10}, {101.5f, 25}, {20, 40}});
    shape.vertices = {{10, 10}, {20, 10}, {20, 40}};
    CanvasFacesData faces;
    CanvasGroupData group;
    group.colour = Qt::green;
    group.others.push_back(shape);
    faces.groups.push_back(group);
    // The second point lies at device x 203, outside the frame: no handle
    // reaches back into it.
    QImage image = drawn(painter, faces);
    EXPECT_TRUE(near(image.pixelColor(197, 50), Qt::black)) << image.pixelColor(197, 50).name().toStdString();
    // Exactly on the edge it is drawn.
    faces.groups[0].others[0].points[3].position = Coordinates(100.0f, 25.0f);
    image = drawn(painter, faces);
    EXPECT_TRUE(near(image.pixelColor(196, 50), Qt::green, 60)) << image.pixelColor(196, 50).name().toStdString();
}

TEST(ShapeDrawing, StrokeAndFillRules)
{
    ShapeDrawContext c;
    CanvasShapeData shape;
    const QColor group(200, 100, 50);
    EXPECT_EQ(shapeStrokeColour(c, shape, group), group);
    shape.locked = true;
    EXPECT_EQ(shapeStrokeColour(c, shape, group), QColor(100, 50, 25));
    shape.locked = false;
    shape.mask = true;
    EXPECT_EQ(shapeStrokeColour(c, shape, group), QColor(QStringLiteral("#404040")));
    shape.selected = true;
    EXPECT_EQ(shapeStrokeColour(c, shape, group), canvasAccentColor);
    // Being warped, a selected shape is not orange.
    shape.warped = true;
    EXPECT_EQ(shapeStrokeColour(c, shape, group), QColor(QStringLiteral("#404040")));

    // An unselected mask is filled at half its colour while aids show, not
    // at all when hidden.
    CanvasShapeData mask;
    mask.mask = true;
    EXPECT_TRUE(shapeIsFilled(c, mask));
    EXPECT_NEAR(shapeFillColour(c, mask, group).alphaF(), 0.5, 1e-3);
    c.hideEditingAids = true;
    EXPECT_FALSE(shapeIsFilled(c, mask));
    c.hideEditingAids = false;

    // Highlight selection with fill alpha 1: a selected face is opaque white,
    // an unselected one without selected points is not filled.
    c.highlightSelection = true;
    c.fillAlpha = 1.0f;
    CanvasShapeData selected;
    selected.selected = true;
    EXPECT_TRUE(shapeIsFilled(c, selected));
    EXPECT_EQ(shapeFillColour(c, selected, group), QColor(Qt::white));
    CanvasShapeData plain;
    EXPECT_FALSE(shapeIsFilled(c, plain));
}

TEST(ShapeDrawing, LockedFaceShowsOutlineButNoHandles)
{
    CanvasPainter painter(1.0f, 100, 100, [] { return 10; }, [](const Coordinates& c) { return c; },
                          [](const Coordinates& c) { return c; });
    CanvasShapeData shape = face({{20, 20}, {80, 20}, {80, 80}, {20, 80}}, {true});
    shape.locked = true;
    CanvasFacesData faces;
    CanvasGroupData group;
    group.colour = Qt::green;
    group.others.push_back(shape);
    faces.groups.push_back(group);
    const QImage image = drawn(painter, faces);
    // No orange handle at the selected point; the outline is there, halved.
    EXPECT_FALSE(near(image.pixelColor(17, 17), canvasAccentColor, 40));
    EXPECT_GT(image.pixelColor(50, 20).green(), 40);
    // Fewer than three entries: nothing at all.
    faces.groups[0].others[0].points.resize(2);
    const QImage none = drawn(painter, faces);
    EXPECT_EQ(none.pixelColor(50, 20), QColor(Qt::black));
}

TEST(ShapeDrawing, AnEllipseFollowsItsCurveAndShowsNoTangents)
{
    CanvasPainter painter(1.0f, 100, 100, [] { return 10; }, [](const Coordinates& c) { return c; },
                          [](const Coordinates& c) { return c; });
    // The outline through the corners; each corner's tangent handles lie
    // well outside it, half-way to the next corner.
    const std::vector<Coordinates> corners{{20, 20}, {80, 20}, {80, 80}, {20, 80}};
    const std::vector<Coordinates> handles{{50, 5}, {95, 50}, {50, 95}, {5, 50}};
    CanvasShapeData shape;
    shape.kind = 2;
    shape.ellipse = true;
    for (size_t i = 0; i < corners.size(); ++i) {
        shape.points.push_back(point(corners[i].x, corners[i].y, 1));
        shape.points.push_back(point(handles[i].x, handles[i].y, 2));
        shape.points.push_back(point(handles[i].x, handles[i].y, 2));
    }
    shape.vertices = corners;
    CanvasFacesData faces;
    CanvasGroupData group;
    group.colour = Qt::green;
    group.others.push_back(shape);
    faces.groups.push_back(group);
    const QImage image = drawn(painter, faces);
    EXPECT_GT(image.pixelColor(50, 20).green(), 40) << "the outline runs along the curve";
    EXPECT_EQ(image.pixelColor(35, 12), QColor(Qt::black)) << "nothing runs out to the tangent handles";
    EXPECT_EQ(image.pixelColor(65, 12), QColor(Qt::black));
}

TEST(ShapeDrawing, CentreDashesAreClippedToTheFrame)
{
    QPointF a, b;
    ASSERT_TRUE(clipSegmentToFrame(QPointF(50, 50), QPointF(150, 50), 100, 100, a, b));
    EXPECT_EQ(a, QPointF(50, 50));
    EXPECT_EQ(b, QPointF(100, 50));
    ASSERT_TRUE(clipSegmentToFrame(QPointF(-50, 50), QPointF(150, 50), 100, 100, a, b));
    EXPECT_EQ(a, QPointF(0, 50));
    EXPECT_EQ(b, QPointF(100, 50));
    EXPECT_FALSE(clipSegmentToFrame(QPointF(-50, -50), QPointF(-10, -80), 100, 100, a, b));
}

TEST(ShapeDrawing, LargeHandleSizeIsEven)
{
    EXPECT_EQ(largeHandleSize(8), 12);
    EXPECT_EQ(largeHandleSize(6), 10);
    EXPECT_EQ(largeHandleSize(2), 4);
    EXPECT_EQ(largeHandleSize(10), 16);
}

namespace {
// The overlays of a painter without GL, on a black 200 x 100 image.
QImage overlaysOf(const CanvasOverlayData& overlay, int lineWidth)
{
    CanvasPainter painter(1.0f, 200, 100, [] { return 10; }, toFrame, fromFrame);
    painter.lineWidth = lineWidth;
    painter.sceneStore()->publishOverlay(overlay);
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    painter.paintOverlays(p);
    p.end();
    return image;
}

// Three entries a point: the point, its out-tangent, the next in-tangent.
CanvasPointToPointData cornersPath(const std::vector<Coordinates>& points)
{
    CanvasPointToPointData tool;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            tool.path.push_back(points[i]);
        tool.path.push_back(points[i]);
        tool.path.push_back(points[i]);
    }
    tool.path.push_back(points.front());
    return tool;
}
} // namespace

TEST(PointToPointPreview, FirstPointThenOpenAndClosingPaths)
{
    const QColor green(0, 200, 50);
    // One point whose tangents follow the drag: the tangent bar (half the
    // painter's white), its rings and the green point, nothing at the cursor.
    {
        CanvasOverlayData overlay;
        CanvasPointToPointData tool;
        tool.path = {{-0.5f, 0.0f}, {-0.3f, 0.0f}, {-0.7f, 0.0f}};
        tool.state = 1;
        tool.cursor = Coordinates(0.5f, 0.0f);
        overlay.pointToPoint = tool;
        overlay.mouseCanvas = Coordinates(0.5f, 0.0f);
        const QImage image = overlaysOf(overlay, 3);
        EXPECT_TRUE(near(image.pixelColor(50, 50), green)) << image.pixelColor(50, 50).name().toStdString();
        EXPECT_TRUE(near(image.pixelColor(59, 50), QColor(127, 127, 127), 4)) << image.pixelColor(59, 50).name().toStdString();
        EXPECT_EQ(image.pixelColor(150, 50), QColor(Qt::black));
    }
    // Three corners (50, 25), (150, 25), (100, 75).
    const std::vector<Coordinates> corners = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -0.5f}};
    // The cursor on the first point: it will close, the first point is
    // large and orange and the closing segment is outlined in full.
    {
        CanvasOverlayData overlay;
        CanvasPointToPointData tool = cornersPath(corners);
        tool.willClose = true;
        tool.cursor = corners[0];
        overlay.pointToPoint = tool;
        overlay.mouseCanvas = corners[0];
        const QImage image = overlaysOf(overlay, 3);
        // Large handle (16 pixels) beyond the normal one's radius of 5 and
        // past the white tangent ring on it: orange.
        const QColor large = image.pixelColor(56, 27);
        EXPECT_GT(large.red(), 200) << large.name().toStdString();
        EXPECT_GT(large.green(), 140) << large.name().toStdString();
        EXPECT_LT(large.green(), 195) << large.name().toStdString();
        EXPECT_LT(large.blue(), 60) << large.name().toStdString();
        EXPECT_GT(image.pixelColor(75, 50).red(), 230) << image.pixelColor(75, 50).name().toStdString();
    }
    // The cursor elsewhere: the segment to it is drawn in half, the
    // closing segment is not outlined and the first point is green.
    {
        CanvasOverlayData overlay;
        CanvasPointToPointData tool = cornersPath(corners);
        tool.cursor = Coordinates(0.5f, -0.5f);
        overlay.pointToPoint = tool;
        overlay.mouseCanvas = Coordinates(0.5f, -0.5f);
        const QImage image = overlaysOf(overlay, 3);
        EXPECT_TRUE(near(image.pixelColor(125, 75), QColor(127, 127, 127), 4)) << image.pixelColor(125, 75).name().toStdString();
        EXPECT_LT(image.pixelColor(75, 50).red(), 100) << image.pixelColor(75, 50).name().toStdString();
        EXPECT_TRUE(near(image.pixelColor(50, 25), green)) << image.pixelColor(50, 25).name().toStdString();
        // The last point's handle is orange.
        EXPECT_TRUE(near(image.pixelColor(100, 75), canvasAccentColor));
    }
    // No tool, or an empty path: nothing.
    EXPECT_EQ(overlaysOf(CanvasOverlayData(), 3).pixelColor(50, 25), QColor(Qt::black));
}

// A shape whose group objects are still being made: filled in orange at the
// fill alpha, outlined in orange, with a cross at its centre, under the
// other overlays; nothing when the geometry is hidden.
TEST(PendingShapes, OrangeWithACentreCross)
{
    auto faces = std::make_shared<CanvasFacesData>();
    CanvasShapeData shape = face({{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}});
    shape.centrePosition = Coordinates(0.0f, 0.0f);
    faces->pending.push_back(shape);
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "geometry hidden" : "geometry shown");
        CanvasPainter painter(1.0f, 200, 100, [] { return 10; }, toFrame, fromFrame);
        painter.fillAlpha = 1.0f;
        painter.lineWidth = 3;
        painter.hideGeometry = hidden;
        painter.sceneStore()->publishFaces(faces);
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        painter.paintOverlays(p);
        p.end();
        const QColor fill = image.pixelColor(70, 40);
        const QColor edge = image.pixelColor(50, 40);
        if (hidden) {
            EXPECT_EQ(fill, QColor(Qt::black));
            EXPECT_EQ(edge, QColor(Qt::black));
            continue;
        }
        EXPECT_TRUE(near(fill, canvasAccentColor)) << fill.name().toStdString();
        EXPECT_TRUE(near(edge, canvasAccentColor)) << edge.name().toStdString();
        // The cross (stroke width 2, half-length 5) is orange too, over the
        // orange fill: look beside the shape for its absence instead.
        EXPECT_EQ(image.pixelColor(20, 50), QColor(Qt::black));
    }
}
