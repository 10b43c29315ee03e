#pragma once

// The canvas interaction tests' world: the group tests' map (faces A, B, C and
// player P, each drawn in one group of the edited sequence) shown on a real
// canvas widget, with helpers that send mouse and key events to the widget at
// canvas positions or widget pixels.

#include "app/Actions/canvaseditactions.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_glevent.h"
#include "app/Groups/support_groupfixture.h"
#include "app/Interface/ov_widgets/ov_clicmenu.h"
#include "app/layers/sceneviewcontroller.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <memory>

namespace OV2::test {

class GLEventFixture : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        MappingManager::Services services = MappingManager::services();
        SequenceManager::completeMappingServices(services);
        MappingManager::setServices(std::move(services));
        Mapping::EditorAccess access;
        SequenceManager::completeEditorAccess(access);
        Mapping::setEditorAccess(std::move(access));
        // The layers controller, which the canvas menu's keys reach.
        layersController = std::make_unique<SceneViewController>();
        group = makeGroup(1);
        ASSERT_NE(group, nullptr);
        for (MappingGeoObjectID id : {A, B, C, P})
            add(*group, id);
        sequence->setCurrentGroup(group->groupId);
        ASSERT_EQ(sequence->currentGroupContent(), group);
        canvas = std::make_unique<OV_CanvasDrawWidget>();
        // The right-click menu and its keys, as the main window installs them.
        canvasMenu = OV_ClicMenu::installOn(canvas.get());
        canvas->resize(1200, 800);
        canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get(), 30000));
        // Without a window manager the window is made active here, so that
        // the canvas holds the keyboard focus.
        QApplication::setActiveWindow(canvas.get());
        canvas->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] {
            if (!canvas->hasFocus()) {
                QApplication::setActiveWindow(canvas.get());
                canvas->setFocus();
            }
            return canvas->hasFocus();
        }));
        QMetaObject::invokeMethod(canvas.get(), "onResizedImpl", Q_ARG(int, 1200), Q_ARG(int, 800));
        ev = canvas->glEvent();
        ASSERT_NE(ev, nullptr);
        settle();
    }
    void TearDown() override
    {
        canvas.reset();
        settle();
        layersController.reset();
        GroupFixture::TearDown();
    }

    QPointF pixel(Coordinates c) const
    {
        const Coordinates p = canvas->canvasToWidget(c);
        return QPointF(p.x, p.y);
    }
    Coordinates canvasAt(QPointF px) const { return canvas->widgetToCanvas(Coordinates(float(px.x()), float(px.y()))); }
    void mouse(QEvent::Type type, QPointF px, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, px, canvas->mapToGlobal(px.toPoint()), button, buttons, modifiers);
        QApplication::sendEvent(canvas.get(), &event);
    }
    void press(QPointF px, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, px, b, b, m);
    }
    void moveTo(QPointF px, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButtons held = Qt::LeftButton)
    {
        mouse(QEvent::MouseMove, px, Qt::NoButton, held, m);
    }
    void release(QPointF px, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonRelease, px, b, Qt::NoButton, m);
        settle();
    }
    void click(QPointF px, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(px, m);
        release(px, m);
    }
    // A drag in steps of at most 5 pixels, as a hand makes it.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(from, m);
        const QPointF d = to - from;
        const int steps = std::max(1, int(std::ceil(std::hypot(d.x(), d.y()) / 5.0)));
        for (int i = 1; i <= steps; ++i)
            moveTo(from + d * (double(i) / steps), m);
        release(to, m);
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier, bool autoRepeat = false, bool pressOnly = false)
    {
        QKeyEvent down(QEvent::KeyPress, k, m, QString(), autoRepeat);
        QApplication::sendEvent(canvas.get(), &down);
        if (pressOnly)
            return;
        QKeyEvent up(QEvent::KeyRelease, k, m, QString(), autoRepeat);
        QApplication::sendEvent(canvas.get(), &up);
        settle();
    }

    // Shape creation, the paste, or every edit, by the application's own
    // actions, added to the actions installed; the caller's TearDown
    // installs the empty set again.
    static void installCreateFace()
    {
        CanvasEditActions actions = CanvasEditActions::installed();
        actions.createFace = makeCanvasEditActions().createFace;
        CanvasEditActions::install(std::move(actions));
    }
    static void installPaste()
    {
        CanvasEditActions actions = CanvasEditActions::installed();
        actions.paste = makeCanvasEditActions().paste;
        CanvasEditActions::install(std::move(actions));
    }
    static void installAllEdits() { CanvasEditActions::install(makeCanvasEditActions()); }
    // The shape added last to the map.
    MappingGeoObjectID newestShape() const { return map->mappingGeoObjects().ids().back(); }

    // The first vertex of a shape at the position (within 1e-5).
    MappingPoint* vertexAt(MappingGeoObjectID shape, Coordinates c)
    {
        for (MappingPoint* p : map->mappingGeoObject(shape)->points())
            if (p->kind() == MappingPointKind::Vertex && std::fabs(p->coordinates().x - c.x) < 1e-5f
                && std::fabs(p->coordinates().y - c.y) < 1e-5f)
                return p;
        return nullptr;
    }
    std::vector<Coordinates> verticesOf(MappingGeoObjectID shape)
    {
        std::vector<Coordinates> out;
        for (MappingPoint* p : map->mappingGeoObject(shape)->points())
            if (p->kind() == MappingPointKind::Vertex)
                out.push_back(p->coordinates());
        return out;
    }
    std::vector<HandleID> selectedPoints()
    {
        std::vector<HandleID> out;
        for (const MappingPoint* p : map->selectedMappingPoints())
            out.push_back(p->handleId);
        return out;
    }
    void selectOnly(MappingGeoObjectID shape)
    {
        maps->setAllSelected(mid, false, false);
        maps->setMappingGeoObjectSelected(mid, shape, true);
    }
    float pixelsPerUnit() const
    {
        return float(std::hypot(pixel({1, 0}).x() - pixel({0, 0}).x(), pixel({1, 0}).y() - pixel({0, 0}).y()));
    }

    OV_GroupContent* group = nullptr;
    std::unique_ptr<SceneViewController> layersController;
    std::unique_ptr<OV_CanvasDrawWidget> canvas;
    OV_ClicMenu* canvasMenu = nullptr;
    OV_GLEvent* ev = nullptr;
};

} // namespace OV2::test
