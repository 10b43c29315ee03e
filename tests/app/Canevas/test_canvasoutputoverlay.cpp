// The canvas overlay on an output window under Xvfb: the window's own canvas
// painter, made and run on the render thread, draws the highlighted
// selection and the aim cursor from the copies the canvas publishes.
#include "src/interface/support_projectionwindowfixture.h"

#include "app/Canevas/canvaspainter.h"
#include "app/Canevas/canvasprojectionoverlay.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "src/interface/projectionoverlay.h"

#include <QSettings>

namespace OV2::test {
namespace {

// A face through the four corners of the square of centre (cx, cy).
CanvasShapeData overlaySquare(float cx, float cy, float r, bool selected)
{
    CanvasShapeData shape;
    shape.kind = 2;
    shape.selected = selected;
    const Coordinates corners[] = {{cx - r, cy + r}, {cx + r, cy + r}, {cx + r, cy - r}, {cx - r, cy - r}};
    for (const Coordinates& c : corners) {
        CanvasPointData p;
        p.position = c;
        p.selected = selected;
        shape.points.push_back(p);
        p.kind = 2;
        p.active = false;
        shape.points.push_back(p);
        shape.points.push_back(p);
        shape.vertices.push_back(c);
    }
    return shape;
}

std::shared_ptr<CanvasFacesData> facesWith(CanvasShapeData shape)
{
    auto faces = std::make_shared<CanvasFacesData>();
    CanvasGroupData group;
    group.colour = QColor(0, 0, 255);
    group.others.push_back(std::move(shape));
    faces->groups.push_back(std::move(group));
    return faces;
}

CanvasOverlayData cursorAt(Coordinates canvas)
{
    CanvasOverlayData overlay;
    overlay.mouseCanvas = canvas;
    return overlay;
}

// Restores the cursor thickness the test sets.
struct CursorThickness
{
    explicit CursorThickness(int px) : previous(QSettings().value("cursorThickness"))
    {
        QSettings().setValue("cursorThickness", px);
    }
    ~CursorThickness()
    {
        if (previous.isValid())
            QSettings().setValue("cursorThickness", previous);
        else
            QSettings().remove("cursorThickness");
    }
    QVariant previous;
};

// The canvas's scene copies and its overlay over them, installed for the
// outputs while the test runs.
struct InstalledCanvasOverlay
{
    InstalledCanvasOverlay() { ProjectionOverlay::install(overlay); }
    ~InstalledCanvasOverlay() { ProjectionOverlay::install(nullptr); }
    std::shared_ptr<CanvasSceneStore> store = std::make_shared<CanvasSceneStore>();
    std::shared_ptr<CanvasProjectionOverlay> overlay = std::make_shared<CanvasProjectionOverlay>(store);
};

// The output is rendered at 320 x 180 on a 320 x 180 window: canvas (x, y)
// lands on pixel (160 + 90 x, 90 - 90 y), y from the top.
constexpr int kW = 320;
constexpr int kH = 180;
QColor shownAt(const Pixels& p, int x, int yFromTop) { return p.at(x, kH - 1 - yFromTop); }

class CanvasOutputOverlay : public ProjectionWindowFixture
{
protected:
    // Whether the outputs show the edited sequence, with the show rendered
    // at the window's size.
    void showsEditedSequence(bool shown)
    {
        ProjectionManager::Hooks hooks;
        hooks.editedSequenceDisplayed = [shown] { return shown; };
        projections->setHooks(hooks);
        projections->setRenderedTextureSize(kW, kH);
    }
};

TEST_P(CanvasOutputOverlay, SelectionAndCursorFollowTheCanvasCopies)
{
    CursorThickness thick(6);
    InstalledCanvasOverlay installed;
    CanvasSceneStore* store = installed.store.get();
    CanvasProjectionOverlay* overlay = installed.overlay.get();
    showsEditedSequence(true);

    // A selected square around (-1, 0): pixels x 25..115, y 45..135.
    store->publishFaces(facesWith(overlaySquare(-1.0f, 0.0f, 0.5f, true)));
    store->publishOverlay(cursorAt(Coordinates(1.0f, 0.5f)));
    ProjectionWindow* w = showWindow(QRect(0, 0, kW, kH));
    ASSERT_TRUE(w);
    feed(w, makeTexture(8, 8, [](int, int) { return QColor(255, 0, 0); }));

    // Highlight: the selected shape is filled white on the output, the rest
    // of the show untouched, and no cursor while the canvas does not ask.
    projections->setHighlightSelection(true);
    Pixels p = drawAndReadUntil(w, [](const Pixels& shown) {
        return shown.width == kW && near(shownAt(shown, 70, 90), QColor(255, 255, 255), 6);
    });
    EXPECT_TRUE(near(shownAt(p, 70, 90), QColor(255, 255, 255), 6));
    EXPECT_TRUE(near(shownAt(p, 250, 150), QColor(255, 0, 0)));
    EXPECT_TRUE(near(shownAt(p, 250, 20), QColor(255, 0, 0)));

    // The canvas asks for its cursor: a cross through (250, 45).
    overlay->setOverlayRequested(true);
    p = drawAndReadUntil(w, 250, kH - 1 - 150, QColor(255, 255, 255), 6);
    EXPECT_TRUE(near(shownAt(p, 250, 150), QColor(255, 255, 255), 6));
    EXPECT_TRUE(near(shownAt(p, 290, 45), QColor(255, 255, 255), 6));
    EXPECT_TRUE(near(shownAt(p, 290, 150), QColor(255, 0, 0)));

    // A newer copy moves the cross; the old place shows the show again.
    store->publishOverlay(cursorAt(Coordinates(0.5f, -0.5f)));
    p = drawAndReadUntil(w, 205, kH - 1 - 20, QColor(255, 255, 255), 6);
    EXPECT_TRUE(near(shownAt(p, 205, 20), QColor(255, 255, 255), 6));
    EXPECT_TRUE(near(shownAt(p, 250, 150), QColor(255, 0, 0)));

    // The shape's new copy is unselected: no highlight left on the output
    // (its faces are drawn again from the newer copy without a mark).
    store->publishFaces(facesWith(overlaySquare(-1.0f, 0.0f, 0.5f, false)));
    p = drawAndReadUntil(w, 70, kH - 1 - 90, QColor(255, 0, 0));
    EXPECT_TRUE(near(shownAt(p, 70, 90), QColor(255, 0, 0)));
}

TEST_P(CanvasOutputOverlay, CursorOnlyWhenTheMapIsNotShown)
{
    CursorThickness thick(6);
    InstalledCanvasOverlay installed;
    CanvasSceneStore* store = installed.store.get();
    CanvasProjectionOverlay* overlay = installed.overlay.get();
    showsEditedSequence(false);
    store->publishFaces(facesWith(overlaySquare(-1.0f, 0.0f, 0.5f, true)));
    store->publishOverlay(cursorAt(Coordinates(1.0f, 0.5f)));
    ProjectionWindow* w = showWindow(QRect(0, 0, kW, kH));
    ASSERT_TRUE(w);
    feed(w, makeTexture(8, 8, [](int, int) { return QColor(255, 0, 0); }));
    projections->setHighlightSelection(true);
    overlay->setOverlayRequested(true);
    // The displayed sequence is not the edited one: the cursor, not the map.
    // The frame waited for shows both the cursor and the fed show, so the
    // square's place is read from a frame that had the show to draw on.
    const Pixels p = drawAndReadUntil(w, [](const Pixels& shown) {
        return shown.width == kW && near(shownAt(shown, 250, 150), QColor(255, 255, 255), 6) &&
               near(shownAt(shown, 290, 150), QColor(255, 0, 0));
    });
    EXPECT_TRUE(near(shownAt(p, 250, 150), QColor(255, 255, 255), 6));
    EXPECT_TRUE(near(shownAt(p, 70, 90), QColor(255, 0, 0)));
}

INSTANTIATE_TEST_SUITE_P(Threading, CanvasOutputOverlay, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });

} // namespace
} // namespace OV2::test

// What the overlay tells the outputs without a frame: the hit test and the
// cursor come from the latest copies.
TEST(CanvasProjectionOverlay, HitTestAndCursorReadTheLatestCopies)
{
    using namespace OV2;
    auto store = std::make_shared<CanvasSceneStore>();
    CanvasProjectionOverlay overlay(store);
    EXPECT_FALSE(overlay.hitTest(glm::vec2(0.0f, 0.0f)));
    auto faces = std::make_shared<CanvasFacesData>();
    CanvasGroupData group;
    CanvasShapeData face;
    face.vertices = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    group.others.push_back(face);
    CanvasShapeData hidden;
    hidden.visible = false;
    hidden.vertices = {{2.0f, 1.0f}, {4.0f, 1.0f}, {4.0f, -1.0f}, {2.0f, -1.0f}};
    group.others.push_back(hidden);
    CanvasShapeData player;
    player.kind = 3;
    for (const Coordinates& c : {Coordinates(-4.0f, 1.0f), Coordinates(-2.0f, 1.0f), Coordinates(-2.0f, -1.0f),
                                 Coordinates(-4.0f, -1.0f)}) {
        CanvasPointData p;
        p.position = c;
        player.points.push_back(p);
    }
    group.masks.push_back(player);
    faces->groups.push_back(group);
    store->publishFaces(faces);
    const struct
    {
        glm::vec2 at;
        bool hit;
    } cases[] = {{{0.0f, 0.0f}, true}, {{3.0f, 0.0f}, false}, {{-3.0f, 0.5f}, true}, {{0.0f, 2.0f}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(overlay.hitTest(c.at), c.hit) << c.at.x << ", " << c.at.y;

    EXPECT_EQ(overlay.cursor(), glm::vec2(0.0f, 0.0f));
    CanvasOverlayData state;
    state.mouseCanvas = Coordinates(0.25f, -0.5f);
    store->publishOverlay(state);
    EXPECT_EQ(overlay.cursor(), glm::vec2(0.25f, -0.5f));

    EXPECT_FALSE(overlay.requested());
    overlay.setOverlayRequested(true);
    std::lock_guard<std::mutex> lock(overlay.stateMutex());
    EXPECT_TRUE(overlay.overlayRequested());
}

// The canvas's overlay reads the canvas's own copies, and aiming asks the
// outputs for the cursor.
TEST(CanvasProjectionOverlay, TheCanvasAimsThroughItsOverlay)
{
    OV_CanvasDrawWidget canvas;
    const auto overlay = canvas.projectionOverlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->sceneStore(), canvas.sceneStore());
    EXPECT_FALSE(overlay->requested());
    canvas.setModeAim(true);
    EXPECT_TRUE(overlay->requested());
    canvas.setModeAim(false);
    EXPECT_FALSE(overlay->requested());
}
