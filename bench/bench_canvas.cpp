// The canvas painter at 1920 x 1080 with 500 shapes and their handles: a
// full repaint (the shapes drawn again into the faces texture, composited,
// overlays on top) and a hover change (only the area around the old and the
// new mark repainted, as the canvas does; a full repaint beside it), each beside
// the same drawing done by plain QPainter calls into an image uploaded the
// same way, measured in the same run. A hover must cost well under a frame.
//
// The interaction on the same number of shapes, on a real render thread: a
// rubber-band selection over 500 shapes and a drag of the whole selection,
// each mouse move timed on the GUI thread (goal: under 4 ms, a quarter of a
// frame) and until the render thread has applied it, beside a plain loop
// that moves the same points' positions in the same run.

#include "app/Actions/undoredostack.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Groups/groupcontent.h"
#include "app/Canevas/canvaspainter.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_glevent.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "bench/benchcontext.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/scenemanager.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <QOpenGLFramebufferObject>
#include <QPainter>

#include <chrono>
#include <optional>
#include <memory>

using namespace OV2;
using OV2::bench::spinUntil;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Both scenes lay the shapes out as 25 columns by 20 rows, so a change of this count also needs a
// look at the grid formulas in setUp and setUpEditing.
constexpr int kShapes = 500;
constexpr int kHandle = 8;

struct PainterScene
{
    // Declared first and so destroyed last: the framebuffer, painter and texture all belong to
    // this context.
    bench::GLBenchContext gl;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::unique_ptr<CanvasPainter> painter;
    std::shared_ptr<CanvasFacesData> faces;
    unsigned rawTexture = 0;
    // Set only at the end of setUp; the release step in main uses it to tell whether there are GL
    // objects to delete.
    bool ready = false;
};

// Made on first use and destroyed by main's release step, while the
// application (which its surface and context need) still exists.
std::unique_ptr<PainterScene> g_scene;

PainterScene& scene()
{
    if (!g_scene)
        g_scene = std::make_unique<PainterScene>();
    return *g_scene;
}

// Maps the range -1 to 1, with y up, to pixels with y down: (-1, 1) becomes (0, 0) and (0, 0)
// becomes (960, 540).
Coordinates toFrame(const Coordinates& c) { return Coordinates((c.x + 1.0f) * kWidth * 0.5f, (1.0f - c.y) * kHeight * 0.5f); }

// Each corner adds three points at the same place: the corner itself, then two inactive ones. A
// quad thus has 12 points but 4 vertices, and its corners sit at indices 0, 3, 6 and 9, which is
// why rawRepaintSeconds steps through the points by three.
CanvasShapeData quad(float cx, float cy, float r)
{
    CanvasShapeData s;
    s.kind = 2;
    const Coordinates corners[] = {{cx - r, cy + r}, {cx + r, cy + r}, {cx + r, cy - r}, {cx - r, cy - r}};
    for (const Coordinates& c : corners) {
        CanvasPointData p;
        p.position = c;
        s.points.push_back(p);
        CanvasPointData t = p;
        t.kind = 2;
        t.active = false;
        s.points.push_back(t);
        s.points.push_back(t);
        s.vertices.push_back(c);
    }
    s.centre = CanvasPointData {Coordinates(cx, cy), 4};
    s.centrePosition = Coordinates(cx, cy);
    return s;
}

// Shared by the two painter benchmarks: whichever runs first builds the scene, and the other gets
// true at once. A failed context leaves ready false, so the next caller tries again.
bool setUp()
{
    PainterScene& s = scene();
    if (s.ready)
        return true;
    if (!s.gl.create(true))
        return false;
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    s.fbo = std::make_unique<QOpenGLFramebufferObject>(kWidth, kHeight, format);
    // The painter uses the same toFrame and handle size as the plain QPainter drawing, so both put
    // the shapes on the same pixels.
    s.painter = std::make_unique<CanvasPainter>(1.0f, kWidth, kHeight, [] { return kHandle; }, toFrame,
                                                [](const Coordinates& c) { return c; });
    s.painter->initGL(&s.gl.context, &s.gl.surface);
    s.painter->fillUnselectedFaces = true;
    s.faces = std::make_shared<CanvasFacesData>();
    CanvasGroupData group;
    group.colour = QColor(90, 160, 230);
    for (int i = 0; i < kShapes; ++i) {
        // Shape 26 is in column 1 of row 1, at x = -0.95 + 0.076 = -0.874 and y = -0.9 + 0.09 =
        // -0.81. The steps of 0.076 and 0.09 are wider than the 0.06 side of a quad, so no two
        // shapes overlap.
        const float x = -0.95f + 1.9f * float(i % 25) / 25.0f;
        const float y = -0.9f + 1.8f * float(i / 25) / 20.0f;
        group.others.push_back(quad(x, y, 0.03f));
    }
    s.faces->groups.push_back(group);
    // The faces are published once and stay in s.faces, where rawRepaintSeconds and the hover
    // benchmark read the same shapes.
    s.painter->sceneStore()->publishFaces(s.faces);
    s.gl.f->glGenTextures(1, &s.rawTexture);
    s.gl.f->glBindTexture(GL_TEXTURE_2D, s.rawTexture);
    // Reserves storage without contents. rawRepaintSeconds only replaces the pixels, so its upload
    // must keep this size and format.
    s.gl.f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    s.ready = true;
    return true;
}

// Draws one complete frame into the off-screen target. The blend function expects premultiplied
// colours, and glFinish waits for the GPU, so a clock read after this call covers the drawing and
// not just the issuing of commands.
void frame(PainterScene& s)
{
    s.fbo->bind();
    s.gl.f->glClearColor(0, 0, 0, 1);
    s.gl.f->glClear(GL_COLOR_BUFFER_BIT);
    s.gl.f->glEnable(GL_BLEND);
    s.gl.f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    s.painter->paint(s.gl.f, s.fbo->handle());
    s.gl.f->glFinish();
}

// The same shapes drawn by plain QPainter calls and uploaded the same way.
double rawRepaintSeconds(PainterScene& s)
{
    const auto start = std::chrono::steady_clock::now();
    // This format stores bytes in the order GL_RGBA with GL_UNSIGNED_BYTE reads them, so the image
    // can be uploaded without a conversion. Allocating and clearing it is part of the measured
    // time.
    QImage image(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image's pixels are read for the upload.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill(90, 160, 230);
        fill.setAlphaF(0.1);
        for (const CanvasShapeData& shape : s.faces->groups[0].others) {
            QPainterPath path;
            const Coordinates first = toFrame(shape.vertices[0]);
            path.moveTo(first.x, first.y);
            for (const Coordinates& v : shape.vertices) {
                const Coordinates w = toFrame(v);
                path.lineTo(w.x, w.y);
            }
            path.closeSubpath();
            p.fillPath(path, fill);
            p.strokePath(path, QPen(QColor(90, 160, 230), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // Only every third point is a corner; the two after it lie at the same position and
            // would draw the same dot again.
            for (size_t i = 0; i < shape.points.size(); i += 3) {
                const Coordinates w = toFrame(shape.points[i].position);
                QPainterPath dot;
                dot.addEllipse(QPointF(w.x, w.y), kHandle * 0.5, kHandle * 0.5);
                p.fillPath(dot, QColor(90, 160, 230));
            }
            const Coordinates c = toFrame(*shape.centrePosition);
            p.setPen(QPen(QColor(90, 160, 230), 2));
            p.drawLine(QPointF(c.x - 4, c.y), QPointF(c.x + 4, c.y));
            p.drawLine(QPointF(c.x, c.y - 4), QPointF(c.x, c.y + 4));
        }
    }
    s.gl.f->glBindTexture(GL_TEXTURE_2D, s.rawTexture);
    s.gl.f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
    // Waits for the upload to finish, as frame does for its drawing, so the two times can be
    // compared.
    s.gl.f->glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CanvasFullRepaint(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    PainterScene& s = scene();
    // An untimed first frame takes the one-time costs of first use out of the average.
    frame(s);
    double total = 0.0;
    double raw = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Forces the shapes to be drawn again into the faces texture; this is what makes the
        // repaint a full one.
        s.painter->markFacesTextureAsDirty();
        frame(s);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The plain drawing runs inside the loop so that both sides see the same machine
        // conditions, but paused, so it stays out of the benchmark's own time. The counters come
        // from the separate sums total and raw.
        state.PauseTiming();
        raw += rawRepaintSeconds(s);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["frame_ms"] = total / n * 1e3;
    state.counters["raw_qpainter_ms"] = raw / n * 1e3;
    state.counters["ratio_to_raw"] = total / raw;
}

void BM_CanvasHoverChange(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    PainterScene& s = scene();
    // Fills the target with a complete picture first: the partial repaints below change only their
    // own area and rely on the rest being there.
    frame(s);
    // Read after the first frame, so faces_redrawn leaves out the drawing which that frame caused.
    const auto rendersBefore = s.painter->facesRenderCount();
    double total = 0.0;
    double raw = 0.0;
    int k = 0;
    // As the canvas repaints a hover: only around the old and the new mark,
    // the target keeping the rest of its last frame.
    std::optional<CanvasHoveredPoint> previous;
    double full = 0.0;
    for (auto _ : state) {
        CanvasOverlayData overlay;
        CanvasHoveredPoint hovered;
        // Each iteration marks the first corner of the next shape. Neighbours in a row are about
        // 73 pixels apart, but the step from shape 24 to shape 25 goes back to the start of the
        // next row.
        hovered.position = s.faces->groups[0].others[size_t(k++ % kShapes)].points[0].position;
        overlay.hoveredPoint = hovered;
        const auto start = std::chrono::steady_clock::now();
        s.painter->sceneStore()->publishOverlay(overlay);
        // The old mark's area has to be included, or that mark would stay on screen. The union is
        // one rectangle around both: for the step from shape 24 to 25 it is a strip over 1750
        // pixels wide, while other steps need only a small box. The first iteration has no old
        // mark.
        QRect area = s.painter->hoveredPointBounds(hovered);
        if (previous)
            area |= s.painter->hoveredPointBounds(*previous);
        previous = hovered;
        s.fbo->bind();
        s.gl.f->glEnable(GL_SCISSOR_TEST);
        // glScissor counts y from the bottom while the area counts it from the top. An area with y
        // = 100 and height 20 starts at 1080 - 100 - 20 = 960.
        s.gl.f->glScissor(area.x(), kHeight - area.y() - area.height(), area.width(), area.height());
        s.gl.f->glClearColor(0, 0, 0, 1);
        s.gl.f->glClear(GL_COLOR_BUFFER_BIT);
        // The scissor limits only the clear; paint is told the area through its own argument.
        s.gl.f->glDisable(GL_SCISSOR_TEST);
        s.gl.f->glEnable(GL_BLEND);
        s.gl.f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        s.painter->paint(s.gl.f, s.fbo->handle(), area);
        s.gl.f->glFinish();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        raw += rawRepaintSeconds(s);
        // The same hover through a full repaint, for comparison.
        const auto fullStart = std::chrono::steady_clock::now();
        // Besides giving the comparison time, this leaves a complete frame in the target for the
        // next iteration's partial repaint. The faces are not marked dirty here, so it differs
        // from BM_CanvasFullRepaint.
        frame(s);
        full += std::chrono::duration<double>(std::chrono::steady_clock::now() - fullStart).count();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["frame_ms"] = total / n * 1e3;
    state.counters["full_repaint_hover_ms"] = full / n * 1e3;
    state.counters["ratio_to_full_repaint"] = total / full;
    state.counters["raw_qpainter_repaint_ms"] = raw / n * 1e3;
    state.counters["ratio_to_raw"] = total / raw;
    // Of a 60 fps frame.
    state.counters["share_of_frame"] = (total / n) / (1.0 / 60.0);
    // Covers the whole loop, so a redraw caused by one of the comparison frames counts as well.
    state.counters["faces_redrawn"] = double(s.painter->facesRenderCount() - rendersBefore);
    // The floor of any frame here: clearing the 1920 x 1080 target.
    double clear = 0.0;
    // Averages 20 clears, each waited for with glFinish, as a lower bound to hold the hover cost
    // against.
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        s.fbo->bind();
        s.gl.f->glClear(GL_COLOR_BUFFER_BIT);
        s.gl.f->glFinish();
        clear += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["clear_only_ms"] = clear / 20.0 * 1e3;
    state.counters["ratio_to_clear"] = (total / n) / (clear / 20.0);
}

// ---- interaction

struct Editing
{
    // The members are listed in the order setUpEditing creates them, as the later ones build on
    // the earlier; main releases the canvas and the managers in the opposite order.
    std::unique_ptr<GLManager> gl;
    std::shared_ptr<GLManagerEffectsRenderSide> effects;
    std::unique_ptr<MappingManager> maps;
    std::unique_ptr<UndoRedoStack> undo;
    std::unique_ptr<SequenceManager> sequences;
    std::unique_ptr<OV_CanvasDrawWidget> canvas;
    MappingID mid;
    // Not owned: looked up in maps through mid, and valid only as long as maps keeps the mapping.
    Mapping* map = nullptr;
    bool ready = false;
};

std::unique_ptr<Editing> g_editing;

Editing& editing()
{
    if (!g_editing)
        g_editing = std::make_unique<Editing>();
    return *g_editing;
}

bool setUpEditing()
{
    // Built once and then reused. Because ready is set last, a step that fails makes the benchmark
    // skip and not run on a half-built scene.
    Editing& e = editing();
    if (e.ready)
        return true;
    // A render thread that keeps scenes but draws nothing.
    GLWorker::RenderSteps steps;
    steps.createManagers = [](GLManager& m) { m.setSceneManager(std::make_shared<SceneManager>()); };
    steps.destroyManagers = [](GLManager& m) { m.setSceneManager(nullptr); };
    // Registered before the GLManager is constructed, so the steps are in place for any render
    // work it starts.
    GLWorker::setRenderSteps(steps);
    setRenderingResolution(QSize(1920, 1080));
    e.gl = std::make_unique<GLManager>();
    // Hands over a raw pointer while e.gl stays the owner, so main sets it back to nullptr before
    // destroying the manager.
    setMappingGLManager(e.gl.get());
    e.effects = std::make_shared<GLManagerEffectsRenderSide>(e.gl.get());
    setEffectsRenderSide(e.effects);
    e.maps = std::make_unique<MappingManager>();
    e.undo = std::make_unique<UndoRedoStack>();
    e.sequences = std::make_unique<SequenceManager>();
    // Starts from the services already installed and adds the sequence side to them, so that
    // setServices does not drop the existing ones.
    MappingManager::Services services = MappingManager::services();
    SequenceManager::completeMappingServices(services);
    MappingManager::setServices(std::move(services));
    MappingBlueprint record;
    for (int i = 0; i < kShapes; ++i) {
        auto b = std::make_unique<MappingGeoObjectBlueprint>();
        b->type = MappingGeoObjectBlueprint::CurveFromVertices;
        // Columns are 0.12 apart and each shape is 0.06 wide. The last column starts at -1.5 +
        // 2.88 = 1.38 and ends at 1.44, and the top row reaches 0.81 + 0.03 = 0.84, so the rubber
        // band from (-1.7, 0.99) to (1.7, -0.99) encloses every shape.
        const float x = -1.5f + 3.0f * float(i % 25) / 25.0f;
        const float y = -0.9f + 1.8f * float(i / 25) / 20.0f;
        b->pointsCoordinates = {{x, y + 0.03f}, {x + 0.06f, y + 0.03f}, {x + 0.06f, y - 0.03f}, {x, y - 0.03f}};
        record.mappingGeoObjects.push_back(std::move(b));
    }
    bool done = false;
    e.maps->addMappingFromBlueprint(record, [&](MappingID id) {
        e.mid = id;
        done = true;
    });
    // The mapping arrives through the callback, so its id can be used only after this wait. A null
    // id counts as a failure too.
    if (!spinUntil([&] { return done; }) || e.mid.isNull())
        return false;
    e.map = e.maps->mapping(e.mid);
    SceneID scene;
    // The scene is created on the render thread. Passing true makes post wait for the task, which
    // is needed because scene is filled by reference and read on the next line.
    e.gl->post([&] { scene = e.gl->sceneManager()->addScene(SceneID()); }, true);
    SequenceBackend* sequence = e.sequences->addSequence(scene);
    sequence->setMappingId(e.mid);
    sequence->setInitialized(true);
    e.sequences->setEditedSequence(scene);
    // Every shape drawn in one group of the edited sequence.
    OV_GroupContent* group = nullptr;
    sequence->createGroupContent(1, QColor(Qt::red), [&](OV_GroupContent* g) { group = g; });
    if (!spinUntil([&] { return group != nullptr; }))
        return false;
    sequence->setCurrentGroup(group->groupId);
    int added = 0;
    for (const MappingGeoObjectID id : e.map->mappingGeoObjects().ids())
        group->addGroupObject(id, [&] { ++added; });
    // Each added object reports back through its own callback; editing starts only when all 500
    // have done so.
    if (!spinUntil([&] { return added == kShapes; }))
        return false;
    e.canvas = std::make_unique<OV_CanvasDrawWidget>();
    e.canvas->resize(1920, 1080);
    // The canvas is not shown here, and Qt holds back the resize event of a hidden widget until it
    // is shown, so the new size is passed to the canvas directly.
    QMetaObject::invokeMethod(e.canvas.get(), "onResizedImpl", Q_ARG(int, 1920), Q_ARG(int, 1080));
    e.ready = true;
    return true;
}

// sendEvent calls the handler directly and returns when it is done, so a timer around this call
// measures the full GUI-thread cost of the event. For a move, button is NoButton and buttons holds
// what is pressed.
void sendMouse(OV_CanvasDrawWidget& canvas, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, canvas.mapToGlobal(at.toPoint()), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &event);
}

QPointF widgetPixel(OV_CanvasDrawWidget& canvas, Coordinates c)
{
    const Coordinates p = canvas.canvasToWidget(c);
    return QPointF(p.x, p.y);
}

// Until every render task posted so far has run.
double renderAppliedSeconds(GLManager& gl, const QElapsedTimer& since)
{
    // The empty task is a marker: when post returns, the render thread has got past the work
    // queued before it. The timer was started before the mouse event, so the result includes the
    // GUI part of the move.
    gl.post([] {}, true);
    return double(since.nsecsElapsed()) * 1e-9;
}

// The plain baseline: the same points' positions moved in a flat array.
double plainMoveSeconds(std::vector<Coordinates>& positions, Coordinates delta)
{
    QElapsedTimer timer;
    timer.start();
    for (Coordinates& p : positions)
        p += delta;
    // Makes the moved positions count as used, so the compiler cannot drop the loop.
    benchmark::DoNotOptimize(positions.data());
    return double(timer.nsecsElapsed()) * 1e-9;
}

void BM_CanvasRubberBandAndDragOfTheSelection(benchmark::State& state)
{
    if (!setUpEditing()) {
        state.SkipWithError("no map");
        return;
    }
    Editing& e = editing();
    OV_CanvasDrawWidget& canvas = *e.canvas;
    std::vector<Coordinates> plain;
    // One entry for each mapping point of the map, so the baseline moves as many positions as the
    // map holds.
    for (const MappingPoint* p : e.map->mappingPoints())
        plain.push_back(p->coordinates());
    double bandGui = 0.0, dragGui = 0.0, dragApplied = 0.0, baseline = 0.0;
    int bandMoves = 0, dragMoves = 0;
    for (auto _ : state) {
        // Resets the selection, so the band has to select the shapes again in every iteration.
        e.maps->setAllSelected(e.mid, false, false);
        // Rubber band over every shape, in 10 moves.
        const QPointF from = widgetPixel(canvas, {-1.7f, 0.99f});
        const QPointF to = widgetPixel(canvas, {1.7f, -0.99f});
        sendMouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 10; ++i) {
            QElapsedTimer gui;
            gui.start();
            // Goes from 10 % to 100 % of the way, so the last move already reaches the corner
            // where the button is released.
            sendMouse(canvas, QEvent::MouseMove, from + (to - from) * (i / 10.0), Qt::NoButton, Qt::LeftButton);
            bandGui += double(gui.nsecsElapsed()) * 1e-9;
            ++bandMoves;
        }
        sendMouse(canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        // With nothing selected the drag would move no points and its times would mean nothing.
        if (e.map->selectedMappingPoints().empty()) {
            state.SkipWithError("the rubber band selected nothing");
            return;
        }
        // Drag of the whole selection from inside its frame, 20 moves of 3 px.
        const QPointF grab = widgetPixel(canvas, e.map->selectionCentre());
        sendMouse(canvas, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 20; ++i) {
            QElapsedTimer gui;
            gui.start();
            // The offset is counted from the grab point, not from the last move: 3, 6, up to 60
            // pixels. The release below uses the same 60, so it adds no further movement.
            sendMouse(canvas, QEvent::MouseMove, grab + QPointF(3.0 * i, 0.0), Qt::NoButton, Qt::LeftButton);
            dragGui += double(gui.nsecsElapsed()) * 1e-9;
            // Called after the GUI time is taken, so the wait does not count towards it. It also
            // lets the render thread catch up, which keeps one move's tasks from delaying the
            // next.
            dragApplied += renderAppliedSeconds(*e.gl, gui);
            // The baseline positions are never moved back; only the cost of moving them matters.
            baseline += plainMoveSeconds(plain, {0.003f, 0.0f});
            ++dragMoves;
        }
        sendMouse(canvas, QEvent::MouseButtonRelease, grab + QPointF(60.0, 0.0), Qt::LeftButton, Qt::NoButton);
        // Takes the drag back and waits until the stack is idle. Otherwise the shapes would drift
        // 60 pixels further each iteration, 300 over the five, and the band would no longer cover
        // the same layout.
        e.undo->undoLastDoneAction();
        spinUntil([&] { return !e.undo->isWaiting(); });
    }
    // Averages per mouse move, not per iteration: five iterations give 50 band moves and 100 drag
    // moves.
    state.counters["band_move_gui_ms"] = bandGui / bandMoves * 1e3;
    state.counters["drag_move_gui_ms"] = dragGui / dragMoves * 1e3;
    state.counters["drag_move_applied_ms"] = dragApplied / dragMoves * 1e3;
    state.counters["plain_move_ms"] = baseline / dragMoves * 1e3;
    state.counters["drag_ratio_to_plain"] = dragGui / baseline;
    // Of the 4 ms goal.
    state.counters["drag_share_of_goal"] = (dragGui / dragMoves) / 0.004;
}

BENCHMARK(BM_CanvasFullRepaint)->Unit(benchmark::kMillisecond)->Iterations(20);
// 40 iterations run past the end of the first row of 25 shapes, so the average includes one wide
// step between rows.
BENCHMARK(BM_CanvasHoverChange)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_CanvasRubberBandAndDragOfTheSelection)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return bench::runGLBenchmarks(argc, argv, [] {
        // If the interaction benchmark did not run, this creates an empty Editing and the resets
        // below do nothing. Otherwise the canvas goes first, then the managers, so that each is
        // destroyed before those it was built on.
        Editing& e = editing();
        e.canvas.reset();
        e.sequences.reset();
        e.undo.reset();
        e.maps.reset();
        // The render side is also registered globally, so it is withdrawn there while the
        // GLManager it was made with still exists.
        if (e.effects)
            resetEffectsRenderSide(e.effects.get());
        setMappingGLManager(nullptr);
        e.gl.reset();
        g_editing.reset();
        PainterScene& s = scene();
        if (s.ready) {
            // Deleting the texture, the painter's GL objects and the framebuffer needs their
            // context to be current.
            s.gl.makeCurrent();
            s.gl.f->glDeleteTextures(1, &s.rawTexture);
            s.painter.reset();
            s.fbo.reset();
            s.gl.doneCurrent();
        }
        // Comes last, because it destroys the context itself once everything living in it is gone.
        g_scene.reset();
    });
}
