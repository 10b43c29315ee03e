// The layers panel in a real QML engine: filled through the controller's
// signals with a sequence of 30 groups of 50 shapes (the view's start-up
// announcement, then every object's), and a selection change of 100 shapes
// spread over the groups; beside a plain QML ListView fed the same rows, one
// call a row, in the same run. Each is timed until the view has drawn the
// frame that shows it. The ratios are printed; the goal is within 2x.

#include "app/Groups/groupcontent.h"
#include "app/Groups/groupobject.h"
#include "app/Groups/layerspanellink.h"
#include "app/layers/sceneviewcontroller.h"
#include "app/qmlregistration.h"
#include "app/sequences/sequencebackend.h"
#include "bench/benchcontext.h"
#include "bench/benchsequenceworld.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace OV2;
using OV2::bench::spinUntil;

namespace {

constexpr int kGroups = 30;
constexpr int kShapesPerGroup = 50;
constexpr int kSelected = 100;

// One object row as the controller announces it.
struct Row
{
    uint groupId;
    uint mgoid;
    QString type;
    uint soid;
    uint order;
    QString name;
    bool isClipped;
    bool isVisible;
    bool isLocked;
    bool isSelected;
};

// A list of rows with the same fields as the panel's, one delegate a row:
// a name and the two toggles' glyphs.
const char* const plainList = R"(
import QtQuick 2.15
ListView {
    id: list
    width: 263; height: 700
    clip: true
    property var rowOf: ({})
    model: ListModel { id: rows }
    function clearRows() { rows.clear(); rowOf = {} }
    function addGroup(groupId, name) {
        rows.append({ groupId: groupId, mgoid: 0, type: "group", soid: 0, name: name, isClipped: false,
                      isVisible: true, isLocked: false, isSelected: false })
    }
    function addObject(groupId, mgoid, type, soid, order, name, isClipped, isVisible, isLocked, isSelected) {
        rowOf[soid] = rows.count
        rows.append({ groupId: groupId, mgoid: mgoid, type: type, soid: soid, name: name, isClipped: isClipped,
                      isVisible: isVisible, isLocked: isLocked, isSelected: isSelected })
    }
    function setSelected(soid, selected) { rows.setProperty(rowOf[soid], "isSelected", selected) }
    delegate: Rectangle {
        width: list.width; height: 24
        color: model.isSelected ? "#5a4a20" : "#333333"
        Text { x: 34; anchors.verticalCenter: parent.verticalCenter; text: model.name; color: "#dddddd"; font.pixelSize: 11 }
        Row {
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 6
            Text { text: "\u25c9"; color: model.isVisible ? "#ffb11b" : "#808080" }
            Text { text: "\u26bf"; color: model.isLocked ? "#ffb11b" : "#808080" }
        }
        MouseArea { anchors.fill: parent; hoverEnabled: true }
    }
}
)";

using View = bench::QuickView;

struct World
{
    bench::SequenceWorld base;
    std::unique_ptr<SceneViewController> layers;
    std::vector<Row> rows;
    std::vector<std::pair<uint, QString>> groups;
    View panel;
    View plain;

    bool build();
    void release()
    {
        panel.widget.reset();
        plain.widget.reset();
        layers.reset();
        base.release();
    }
};

World& world() { return bench::programWorld<World>(); }

bool World::build()
{
    World& w = *this;
    static const bool qmlTypes = (registerQmlTypes(), true);
    (void)qmlTypes;
    if (!w.base.build(kGroups * kShapesPerGroup, 50, 0.02f, kGroups,
                      [&w] { w.layers = std::make_unique<SceneViewController>(); }))
        return false;
    for (OV_GroupContent* g : w.base.sequence->groupContents()) {
        w.groups.emplace_back(g->groupId, g->name);
        for (AbstractGroupObject* o : g->allGroupObjects())
            if (auto* object = dynamic_cast<GroupObject*>(o))
                w.rows.push_back({g->groupId, object->shapeID().value(), LayersPanelLink::objectTypeName(*object),
                                  object->sceneObjectID.value(), object->order, object->name(), object->isClipped(),
                                  object->visible, object->isLocked(), object->isSelected()});
    }
    if (w.rows.size() != std::size_t(kGroups * kShapesPerGroup))
        return false;

    w.panel.widget = std::make_unique<QQuickWidget>();
    w.panel.widget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    w.panel.widget->setSource(QUrl(QStringLiteral("qrc:/ui_qml/Panels/LayersPanel.qml")));
    if (!w.panel.widget->errors().isEmpty() || !w.panel.root())
        return false;
    w.panel.show(263, 700);

    w.plain.widget = std::make_unique<QQuickWidget>();
    w.plain.widget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    QQmlComponent component(w.plain.widget->engine());
    component.setData(plainList, QUrl(QStringLiteral("qrc:/bench/PlainList.qml")));
    QObject* list = component.create();
    if (!list)
        return false;
    w.plain.widget->setContent(component.url(), &component, list);
    w.plain.show(263, 700);
    return w.panel.drawnAfter(0) && w.plain.drawnAfter(0);
}

uint sceneId() { return world().base.sequence->id().value(); }

int panelGroupRows() { return world().panel.root()->property("groupCount").toInt(); }

// The panel without its page, as before the view first met the sequence.
bool emptyPanel()
{
    World& w = world();
    const int before = w.panel.frames;
    emit w.layers->sceneSoonRemoved(sceneId());
    return w.panel.drawnAfter(before) && panelGroupRows() == 0;
}

void fillPanel()
{
    World& w = world();
    w.layers->onViewIsInitialized();
    for (const Row& r : w.rows)
        emit w.layers->groupObjectAdded(sceneId(), r.groupId, r.mgoid, r.type, r.soid, r.order, r.name, r.isClipped,
                                        r.isVisible, r.isLocked, r.isSelected);
}

void fillPlain()
{
    World& w = world();
    QQuickItem* list = w.plain.root();
    std::size_t next = 0;
    for (const auto& g : w.groups) {
        QMetaObject::invokeMethod(list, "addGroup", Q_ARG(QVariant, g.first), Q_ARG(QVariant, g.second));
        for (; next < w.rows.size() && w.rows[next].groupId == g.first; ++next) {
            const Row& r = w.rows[next];
            QMetaObject::invokeMethod(list, "addObject", Q_ARG(QVariant, r.groupId), Q_ARG(QVariant, r.mgoid),
                                      Q_ARG(QVariant, r.type), Q_ARG(QVariant, r.soid), Q_ARG(QVariant, r.order),
                                      Q_ARG(QVariant, r.name), Q_ARG(QVariant, r.isClipped), Q_ARG(QVariant, r.isVisible),
                                      Q_ARG(QVariant, r.isLocked), Q_ARG(QVariant, r.isSelected));
        }
    }
}

// Times f until `shown` holds and the view has drawn a frame after it (one
// is asked for: rows changed out of sight draw nothing by themselves).
double timed(View& view, const std::function<void()>& f, const std::function<bool()>& shown = {})
{
    const int before = view.frames;
    QElapsedTimer timer;
    timer.start();
    f();
    if (shown && !spinUntil(shown, 30000))
        return -1;
    view.widget->quickWindow()->update();
    if (!view.drawnAfter(before))
        return -1;
    return double(timer.nsecsElapsed()) * 1e-9;
}

// The rows a list view has made whose names start with `prefix`.
int madeRows(QQuickItem* list, QLatin1String prefix)
{
    auto* content = list->property("contentItem").value<QQuickItem*>();
    int rows = 0;
    if (content)
        for (QQuickItem* row : content->childItems())
            rows += row->objectName().startsWith(prefix) ? 1 : 0;
    return rows;
}

// The object rows the panel's list has made: those of the groups in view,
// each group's in its lists of masks and of shapes.
int panelObjectRows(QQuickItem* groupList)
{
    auto* content = groupList->property("contentItem").value<QQuickItem*>();
    int rows = 0;
    if (content)
        for (QQuickItem* group : content->childItems())
            for (QQuickItem* section : group->childItems())
                if (section->objectName() == QLatin1String("maskRows") ||
                    section->objectName() == QLatin1String("shapeRows"))
                    rows += madeRows(section, QLatin1String("object_"));
    return rows;
}

// Each iteration: `prepare`, then the plain list's side and the panel's,
// each timed by `timed` until its view has drawn the result (the plain one
// first: work the panel's side leaves for later frames falls into the next
// preparation, never into the plain list's time); the
// times per iteration, their ratio and one line "<what>: ..." are the
// benchmark's report. A step that fails (false, or a negative time) ends
// the run.
struct Sides
{
    std::function<bool()> prepare;
    std::function<double()> panel;
    std::function<double()> plain;
    std::function<bool()> shown;
};

void runBeside(benchmark::State& state, const Sides& sides, const std::string& what)
{
    double panel = 0, plain = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool prepared = !sides.prepare || sides.prepare();
        const double q = prepared ? sides.plain() : -1;
        state.ResumeTiming();
        const double p = prepared ? sides.panel() : -1;
        if (p < 0 || q < 0 || (sides.shown && !sides.shown())) {
            state.SkipWithError("the rows did not show");
            return;
        }
        panel += p;
        plain += q;
    }
    const double n = double(state.iterations());
    state.counters["panel_ms"] = panel / n * 1e3;
    state.counters["plain_ms"] = plain / n * 1e3;
    state.counters["ratio_to_plain"] = panel / plain;
    std::printf("%s: panel %.1f ms, plain list %.1f ms (ratio %.2f, goal 2)\n", what.c_str(), panel / n * 1e3,
                plain / n * 1e3, panel / plain);
}

QQuickItem* groupList() { return world().panel.root()->findChild<QQuickItem*>(QStringLiteral("groupList")); }

void BM_LayersPanelFill(benchmark::State& state)
{
    if (!bench::builtWorld<World>()) {
        state.SkipWithError("no panel");
        return;
    }
    World& w = world();
    Sides sides;
    sides.prepare = [&w] {
        QMetaObject::invokeMethod(w.plain.root(), "clearRows");
        return groupList() && emptyPanel();
    };
    // The rows of the first group fill the view.
    sides.panel = [&w] {
        return timed(w.panel, fillPanel, [] { return panelObjectRows(groupList()) >= kShapesPerGroup; });
    };
    sides.plain = [&w] { return timed(w.plain, fillPlain); };
    sides.shown = [] { return panelGroupRows() == kGroups; };
    runBeside(state, sides,
              "fill of " + std::to_string(kGroups) + " groups of " + std::to_string(kShapesPerGroup) + " shapes");
}
BENCHMARK(BM_LayersPanelFill)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LayersPanelSelectionChange(benchmark::State& state)
{
    if (!bench::builtWorld<World>()) {
        state.SkipWithError("no panel");
        return;
    }
    World& w = world();
    // Every 15th row: shapes of every group.
    std::vector<const Row*> picked;
    for (std::size_t i = 0; i < w.rows.size() && int(picked.size()) < kSelected; i += w.rows.size() / kSelected)
        picked.push_back(&w.rows[i]);
    bool selected = false;
    Sides sides;
    // Both lists hold every row, then the selection flips.
    sides.prepare = [&w, &selected] {
        if (panelGroupRows() != kGroups) {
            if (!emptyPanel())
                return false;
            fillPanel();
            QMetaObject::invokeMethod(w.plain.root(), "clearRows");
            fillPlain();
        }
        selected = !selected;
        return true;
    };
    sides.panel = [&] {
        return timed(w.panel, [&] {
            for (const Row* r : picked)
                emit w.layers->groupObjectIsSelectedChanged(sceneId(), r->groupId, r->type, r->soid, selected);
        });
    };
    sides.plain = [&] {
        return timed(w.plain, [&] {
            for (const Row* r : picked)
                QMetaObject::invokeMethod(w.plain.root(), "setSelected", Q_ARG(QVariant, r->soid),
                                          Q_ARG(QVariant, selected));
        });
    };
    runBeside(state, sides, "selection change of " + std::to_string(kSelected) + " shapes");
}
BENCHMARK(BM_LayersPanelSelectionChange)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWorldBenchmarks<World>(argc, argv);
}
