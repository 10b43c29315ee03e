// The timeline panel in a real QML engine over a timeline of 2,000 cues
// (one every 300 ms of ten minutes), showing a minute of it: adding a cue at
// a time in view (through the panel's editor, as "+ Cue" does, one undo
// step), moving one (as the release of a drag does), and the repaint while
// playing (a playhead step of 40 ms, the view turning a page when the
// playhead leaves it). Each is timed until the panel has drawn the frame
// that shows it. Beside it, in the same run, the same edit of a second
// timeline of the same 2,000 cues that no view shows, timed until the
// timeline has applied it, then one frame of an empty window of the panel's
// size: the frame that any change costs. The ratios are printed; the goal
// is within 3x. Also printed: the delegates the panel holds, which must
// stay those of the cues in view.

#include "app/Actions/undoredostack.h"
#include "app/qmlregistration.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelinecuemodel.h"
#include "app/sequences/timelineshadereffect.h"
#include "bench/benchcontext.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// The panel's documents and the shared components, from the application
// library.
static void initTimelineResources()
{
    Q_INIT_RESOURCE(sequencer);
    Q_INIT_RESOURCE(qmlcomponents);
}

using namespace OV2;
using OV2::bench::spinUntil;

namespace {

constexpr int kCues = 2000;
constexpr int kSpacingMs = 300;
constexpr int kDurationMs = 600000;
// The minute in view, from the middle of the timeline.
constexpr int kViewStartMs = 300000;
constexpr int kViewMs = 60000;

// A view of the panel's size, and a frame asked of it and drawn.
constexpr int kWidth = 1600;
constexpr int kHeight = 124;
using View = bench::QuickView;

bool frameDrawn(View& view, int before)
{
    view.widget->quickWindow()->update();
    return view.drawnAfter(before);
}

struct World
{
    std::unique_ptr<UndoRedoStack> undo;
    std::unique_ptr<SequenceDisplayerPrivate> engine;
    // Shown by the panel, and kept in memory with no view.
    std::unique_ptr<TimelineBackend> shown;
    std::unique_ptr<TimelineBackend> memory;
    View panel;
    View empty;
    QObject* editor = nullptr;
    QQuickItem* cueViews = nullptr;

    bool build();
    void release()
    {
        panel.widget.reset();
        empty.widget.reset();
        TimelineShaderEffect::setTimeline(nullptr);
        if (shown)
            shown->stop();
        if (memory)
            memory->stop();
        undo.reset();
        shown.reset();
        memory.reset();
        engine.reset();
    }
};

World& world() { return bench::programWorld<World>(); }

// What the timeline has queued on its thread has run and its signals are in.
bool settle(TimelineBackend& timeline)
{
    std::atomic<bool> done{false};
    timeline.whenIdle([&] { done = true; });
    if (!spinUntil([&] { return done.load(); }, 30000))
        return false;
    QCoreApplication::processEvents();
    return true;
}

bool fill(TimelineBackend& timeline)
{
    timeline.setTimelineDuration(kDurationMs);
    for (int i = 0; i < kCues; ++i)
        timeline.addCueOfType(i % 5 == 4 ? TimelineCue::Pause : TimelineCue::PlaySequence, i * kSpacingMs,
                              i % 5 == 4 ? 0 : quint32(1 + i % 4));
    return settle(timeline) && timeline.cueIds().size() == std::size_t(kCues);
}

bool World::build()
{
    World& w = *this;
    static const bool qmlTypes = (initTimelineResources(), registerQmlTypes(), true);
    (void)qmlTypes;
    w.undo = std::make_unique<UndoRedoStack>();
    w.engine = std::make_unique<SequenceDisplayerPrivate>();
    w.shown = std::make_unique<TimelineBackend>(w.engine.get());
    w.memory = std::make_unique<TimelineBackend>(w.engine.get());
    TimelineBackend::Services services;
    services.hasSequence = [](SceneID id) { return id.value() >= 1 && id.value() <= 4; };
    services.sequenceName = [](SceneID id) { return QStringLiteral("Sequence %1").arg(id.value()); };
    services.sequenceColor = [](SceneID id) { return QColor::fromHsv(int(id.value()) * 80, 160, 200); };
    w.shown->setServices(services);
    w.memory->setServices(services);
    if (!fill(*w.shown) || !fill(*w.memory))
        return false;
    TimelineShaderEffect::setTimeline(w.shown.get());

    w.panel.widget = std::make_unique<QQuickWidget>();
    w.panel.widget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    w.panel.widget->setSource(QUrl(QStringLiteral("qrc:/ui_qml/Timeline/TimelinePanel.qml")));
    if (!w.panel.widget->errors().isEmpty() || !w.panel.root())
        return false;
    w.editor = w.panel.root()->property("editor").value<QObject*>();
    w.cueViews = w.panel.root()->findChild<QQuickItem*>(QStringLiteral("cueViews"));
    if (!w.editor || !w.cueViews)
        return false;
    w.editor->setProperty("timeline", QVariant::fromValue(w.shown.get()));
    w.panel.show(kWidth, kHeight);
    QMetaObject::invokeMethod(w.panel.root(), "setView", Q_ARG(QVariant, kViewStartMs), Q_ARG(QVariant, kViewMs));

    w.empty.widget = std::make_unique<QQuickWidget>();
    w.empty.widget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    QQmlComponent component(w.empty.widget->engine());
    component.setData("import QtQuick 2.15\nRectangle { color: \"#232323\" }", QUrl(QStringLiteral("qrc:/bench/Empty.qml")));
    QObject* root = component.create();
    if (!root)
        return false;
    w.empty.widget->setContent(component.url(), &component, root);
    w.empty.show(kWidth, kHeight);
    return frameDrawn(w.panel, 0) && frameDrawn(w.empty, 0)
        && spinUntil([&] { return w.cueViews->property("count").toInt() > 0; }, 30000);
}

int delegates() { return world().cueViews->property("count").toInt(); }

// Times f until `applied` holds and the view has drawn a frame after it.
double timedUntilDrawn(View& view, const std::function<void()>& f, const std::function<bool()>& applied)
{
    const int before = view.frames;
    QElapsedTimer timer;
    timer.start();
    f();
    if (!spinUntil(applied, 30000) || !frameDrawn(view, before))
        return -1;
    return double(timer.nsecsElapsed()) * 1e-9;
}

// The edit of the timeline in memory, until applied, then the frame of an
// empty window.
double timedInMemory(const std::function<void()>& f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    if (!settle(*world().memory))
        return -1;
    const int before = world().empty.frames;
    if (!frameDrawn(world().empty, before))
        return -1;
    return double(timer.nsecsElapsed()) * 1e-9;
}

// Everything the last step left to draw is drawn, untimed.
bool drawnOut()
{
    World& w = world();
    return frameDrawn(w.panel, w.panel.frames) && frameDrawn(w.empty, w.empty.frames);
}

// The iterations of one side: prepare (untimed), then the timed step; the
// most delegates the panel held are reported.
void runSide(benchmark::State& state, const std::function<bool()>& prepare, const std::function<double()>& step)
{
    int most = 0;
    for (auto _ : state) {
        if (!prepare() || !drawnOut()) {
            state.SkipWithError("the preparation did not end");
            return;
        }
        const double seconds = step();
        if (seconds < 0) {
            state.SkipWithError("the change did not show");
            return;
        }
        state.SetIterationTime(seconds);
        most = std::max(most, delegates());
    }
    state.counters["delegates"] = most;
}

// A time in view between two cues.
int timeInView(int i) { return kViewStartMs + 10000 + (i % 100) * kSpacingMs + kSpacingMs / 2; }

void BM_AddCuePanel(benchmark::State& state)
{
    World* w = bench::builtWorld<World>();
    if (!w) {
        state.SkipWithError("no panel");
        return;
    }
    int i = 0;
    runSide(
        state,
        [w, &i] {
            // Back to 2,000 cues.
            if (w->shown->cueIds().size() > std::size_t(kCues))
                w->undo->undoLastDoneAction();
            ++i;
            return settle(*w->shown) && w->shown->cueIds().size() == std::size_t(kCues);
        },
        [w, &i] {
            const int before = delegates();
            return timedUntilDrawn(
                w->panel,
                [&] {
                    QMetaObject::invokeMethod(w->editor, "addCue",
                                              Q_ARG(OV2::TimelineCue::ActionType, TimelineCue::PlaySequence),
                                              Q_ARG(int, timeInView(i)), Q_ARG(QVariant, QVariant::fromValue(SceneID(2))));
                },
                [&] { return delegates() == before + 1; });
        });
}

void BM_AddCueInMemory(benchmark::State& state)
{
    World* w = bench::builtWorld<World>();
    if (!w) {
        state.SkipWithError("no panel");
        return;
    }
    int i = 0;
    std::atomic<quint32> added{0};
    runSide(
        state,
        [w, &i, &added] {
            if (added)
                w->memory->removeCue(TimelineCueID(added.exchange(0)));
            ++i;
            return settle(*w->memory) && w->memory->cueIds().size() == std::size_t(kCues);
        },
        [w, &i, &added] {
            return timedInMemory([&] {
                w->memory->addCueOfType(TimelineCue::PlaySequence, timeInView(i), 2,
                                        [&added](TimelineCueID id) { added = id.value(); });
            });
        });
}
BENCHMARK(BM_AddCuePanel)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_AddCueInMemory)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

// A cue in view, moved forth and back by 120 ms, as the release of a drag
// moves it.
void moveSide(benchmark::State& state, TimelineBackend& timeline, const std::function<double(TimelineCueID, int)>& move)
{
    const TimelineCue* cue = timeline.findCueAtOrAfter(kViewStartMs + 20000);
    if (!cue) {
        state.SkipWithError("no cue in view");
        return;
    }
    const TimelineCueID id = cue->id();
    const qint64 home = cue->timestamp();
    qint64 to = home;
    runSide(
        state,
        [&] {
            to = to == home ? home + 120 : home;
            return true;
        },
        [&] { return move(id, int(to)); });
}

void BM_MoveCuePanel(benchmark::State& state)
{
    World* w = bench::builtWorld<World>();
    if (!w) {
        state.SkipWithError("no panel");
        return;
    }
    moveSide(state, *w->shown, [w](TimelineCueID id, int to) {
        return timedUntilDrawn(
            w->panel, [&] { QMetaObject::invokeMethod(w->editor, "moveCue", Q_ARG(OV2::TimelineCueID, id), Q_ARG(int, to)); },
            [&] { return w->shown->cue(id)->timestamp() == to && !w->undo->isWaiting(); });
    });
}

void BM_MoveCueInMemory(benchmark::State& state)
{
    World* w = bench::builtWorld<World>();
    if (!w) {
        state.SkipWithError("no panel");
        return;
    }
    moveSide(state, *w->memory, [w](TimelineCueID id, int to) {
        return timedInMemory([&] { w->memory->setCueTimestamp(id, to); });
    });
}
BENCHMARK(BM_MoveCuePanel)->Unit(benchmark::kMillisecond)->Iterations(40)->UseManualTime();
BENCHMARK(BM_MoveCueInMemory)->Unit(benchmark::kMillisecond)->Iterations(40)->UseManualTime();

// The timeline plays from the view's start; each step puts the playhead a
// second further (the ticks between are its own), so a page turns every
// 57 steps.
void playSide(benchmark::State& state, TimelineBackend& timeline, const std::function<double(int)>& step)
{
    timeline.setPlayheadTimestamp(kViewStartMs, false);
    timeline.play();
    if (!settle(timeline)) {
        state.SkipWithError("the timeline does not play");
        return;
    }
    int at = kViewStartMs;
    runSide(
        state,
        [&] {
            at += 1000;
            return true;
        },
        [&] { return step(at); });
    timeline.stop();
    settle(timeline);
}

void BM_PlayingPanel(benchmark::State& state)
{
    World* w = bench::builtWorld<World>();
    if (!w) {
        state.SkipWithError("no panel");
        return;
    }
    playSide(state, *w->shown, [w](int at) {
        return timedUntilDrawn(
            w->panel, [&] { w->shown->setPlayheadTimestamp(at, false); },
            [&] { return w->panel.root()->property("playhead").toInt() >= at; });
    });
}

void BM_PlayingInMemory(benchmark::State& state)
{
    World* w = bench::builtWorld<World>();
    if (!w) {
        state.SkipWithError("no panel");
        return;
    }
    playSide(state, *w->memory, [w](int at) { return timedInMemory([&] { w->memory->setPlayheadTimestamp(at, false); }); });
}
BENCHMARK(BM_PlayingPanel)->Unit(benchmark::kMillisecond)->Iterations(120)->UseManualTime();
BENCHMARK(BM_PlayingInMemory)->Unit(benchmark::kMillisecond)->Iterations(120)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    OV2::bench::MedianReporter reporter;
    return OV2::bench::runWorldBenchmarks<World>(argc, argv, &reporter, [&reporter] {
        for (const char* what : {"AddCue", "MoveCue", "Playing"})
            reporter.printRatio(std::string(what) + ": panel / in memory with a frame",
                                std::string("BM_") + what + "Panel", std::string("BM_") + what + "InMemory",
                                " (goal: 3.00 or less)");
    });
}
