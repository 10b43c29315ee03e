// The canvas driven by real X input (xdotool), as a hand drives it: a selected
// shape is scaled about its centre from just outside the middle of an edge,
// under the scale cursor, in one undo step, and Shift keeps the scale to one
// axis; a shape dragged from a tool bar button lands under the pointer, also
// when the pointer comes in fast; a click gives the keyboard to what it lands
// on, and reaches the widget drawn over the canvas under the pointer; the
// zoom bar's buttons drawn over the canvas show their hover look and tip
// under the pointer.
#include "test_gleventfixture.h"

#include "app/Canevas/ov_shapeszoomwidget.h"
#include "app/Interface/ov_widgets/ov_dragablebutton.h"
#include "src/geometry/maps/mappinggeoobject.h"

#include <QAbstractSpinBox>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolTip>

#include <algorithm>
#include <functional>

namespace OV2::test {
namespace {

// Counts the events of a type a widget gets.
class EventCounter : public QObject
{
public:
    EventCounter(QObject* watched, QEvent::Type type, int& count) : m_type(type), m_count(count)
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == m_type)
            ++m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

// The texts of the tips shown on screen, each as it is painted (a tip up
// already takes a new text without showing again).
class TipRecorder : public QObject
{
public:
    TipRecorder() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && watched->inherits("QTipLabel") && QToolTip::isVisible())
            if (shown.isEmpty() || shown.last() != QToolTip::text())
                shown << QToolTip::text();
        return false;
    }
    QStringList shown;
};

// The brightest channel of any pixel of a picture's part, weighed by its
// cover (a see-through pixel of an image shows nothing of its colour).
int brightest(const QImage& picture, const QRect& area)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int most = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            most = std::max({most, qRed(p), qGreen(p), qBlue(p)});
        }
    return most;
}

class GLEventRealInput : public GLEventFixture
{
protected:
    void SetUp() override
    {
        GLEventFixture::SetUp();
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server and xdotool";
    }
    void TearDown() override
    {
        CanvasEditActions::install({});
        GLEventFixture::TearDown();
    }

    // Runs xdotool with the commands while this thread keeps handling its
    // events (a drag started by the press runs its own loop meanwhile).
    void xdo(const QStringList& commands)
    {
        QProcess process;
        process.start(xdotool, commands);
        ASSERT_TRUE(process.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    // The commands of a pointer path: from the first point to the last in
    // steps of at most step pixels, pause seconds after each.
    static QStringList path(QPoint from, QPoint to, double step, const QString& pause)
    {
        QStringList commands;
        const QPoint d = to - from;
        const int steps = std::max(1, int(std::ceil(std::hypot(d.x(), d.y()) / step)));
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + d * (double(i) / steps);
            commands << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y())
                     << QStringLiteral("sleep") << pause;
        }
        return commands;
    }
    QPoint global(Coordinates c) const { return canvas->mapToGlobal(pixel(c).toPoint()); }
    void moveTo(QPoint at)
    {
        xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }
    void clickAt(QPoint at)
    {
        xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("sleep"),
             QStringLiteral("0.05"), QStringLiteral("click"), QStringLiteral("1")});
    }
    // The pointer brought to the canvas position without a button, as a
    // hand hovers before it presses.
    void hover(Coordinates c)
    {
        const QPoint at = global(c);
        xdo({QStringLiteral("mousemove"), QString::number(at.x() - 3), QString::number(at.y() + 2),
             QStringLiteral("sleep"), QStringLiteral("0.05"), QStringLiteral("mousemove"), QString::number(at.x()),
             QString::number(at.y())});
    }
    static Coordinates centreOf(const std::vector<Coordinates>& points)
    {
        BoundingBox box = BoundingBox::startBox();
        box.extend(points);
        return (box.min + box.max) * 0.5f;
    }

    QString xdotool;
};

// The scale handle of a selected shape is the band just outside its outline,
// away from its corners (which turn it); of several shapes, the band outside
// their box. The canvas shows the scale cursor there, a press and a drag
// scale the selection about its centre by the ratio of the pointer's
// distances to it, the box drawn around several shapes follows, and one undo
// takes the gesture back. With Shift held the drag scales along the one axis
// it follows.
TEST_F(GLEventRealInput, ASelectionIsScaledFromJustOutsideAnEdgeInOneUndoStep)
{
    struct Case
    {
        const char* name;
        std::vector<MappingGeoObjectID> shapes;
        bool shift;
        float expectedX, expectedY;
    };
    // The middle of A's left edge, which is also the left edge of the box of
    // A and B.
    const Coordinates edge(-0.9f, 0.35f);
    for (const Case& c : {Case{"one shape", {A}, false, 2.0f, 2.0f}, Case{"one shape, Shift", {A}, true, 2.0f, 1.0f},
                          Case{"two shapes", {A, B}, false, 1.5f, 1.5f}}) {
        SCOPED_TRACE(c.name);
        maps->setAllSelected(mid, false, false);
        for (MappingGeoObjectID s : c.shapes)
            maps->setMappingGeoObjectSelected(mid, s, true);
        settle();
        std::vector<Coordinates> before;
        for (MappingGeoObjectID s : c.shapes)
            for (const Coordinates& v : verticesOf(s))
                before.push_back(v);
        const Coordinates centre = centreOf(before);
        // 8 pixels out.
        const Coordinates handle = edge + Coordinates(-8.0f / pixelsPerUnit(), 0.0f);
        hover(handle);
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->isScaleMode(); }, 10000)) << "no scale hover";
        EXPECT_FALSE(canvas->isRotationMode());
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor) << "the scale cursor's picture";
        EXPECT_FALSE(ev->highlightedItem().has_value()) << "the handle shows no highlight";

        const std::size_t steps = undo->doneCount();
        QSignalSpy finished(canvas.get(), &OV_CanvasDrawWidget::finishedTransformActionFromMouse);
        const Coordinates target = centre + (handle - centre) * c.expectedX;
        QStringList gesture;
        if (c.shift)
            gesture << QStringLiteral("keydown") << QStringLiteral("shift");
        gesture << QStringLiteral("mousedown") << QStringLiteral("1")
                << path(global(handle), global(target), 4.0, QStringLiteral("0.01"));
        xdo(gesture);
        auto scaled = [&](const Coordinates& p) {
            return Coordinates(centre.x + (p.x - centre.x) * c.expectedX, centre.y + (p.y - centre.y) * c.expectedY);
        };
        // A pixel of the pointer's rounding on each side of the gesture.
        const float tolerance = 3.0f / pixelsPerUnit();
        auto expectScaled = [&](const char* when) {
            std::size_t i = 0;
            for (MappingGeoObjectID s : c.shapes)
                for (const Coordinates& v : verticesOf(s)) {
                    ASSERT_LT(i, before.size()) << when;
                    const Coordinates want = scaled(before[i++]);
                    EXPECT_NEAR(v.x, want.x, tolerance) << when << " " << i;
                    EXPECT_NEAR(v.y, want.y, tolerance) << when << " " << i;
                }
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->isScaleDragActive(); }, 10000));
        settle();
        expectScaled("held");
        const auto box = canvas->sceneStore()->overlay().transformBox;
        if (c.shapes.size() == 1) {
            EXPECT_FALSE(box.has_value()) << "one shape shows no box";
        } else {
            ASSERT_TRUE(box.has_value()) << "the box around the shapes";
            BoundingBox drawn = BoundingBox::startBox();
            drawn.extend(std::vector<Coordinates>(box->begin(), box->end()));
            BoundingBox want = BoundingBox::startBox();
            for (const Coordinates& p : before)
                want.extend(scaled(p));
            EXPECT_NEAR(drawn.min.x, want.min.x, tolerance);
            EXPECT_NEAR(drawn.max.y, want.max.y, tolerance);
        }
        QStringList end{QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mouseup"), QStringLiteral("1")};
        if (c.shift)
            end << QStringLiteral("keyup") << QStringLiteral("shift");
        xdo(end);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
        settle();
        expectScaled("released");
        EXPECT_EQ(undo->doneCount(), steps + 1) << "one undo step";
        undo->undoLastDoneAction();
        settle();
        std::size_t i = 0;
        for (MappingGeoObjectID s : c.shapes)
            for (const Coordinates& v : verticesOf(s)) {
                EXPECT_NEAR(v.x, before[i].x, 1e-5f) << "undone " << i;
                EXPECT_NEAR(v.y, before[i].y, 1e-5f) << "undone " << i;
                ++i;
            }
        // Away from the shapes, so that the next case hovers afresh.
        hover({0.0f, -0.6f});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->isScaleMode(); }, 10000));
    }
}

// A shape name dragged from a tool bar button is made where the pointer
// enters the canvas and follows it from there: it is dropped centred under
// the pointer, however fast the pointer came in, as one undo step.
TEST_F(GLEventRealInput, AShapeDraggedFromTheToolBarLandsUnderThePointer)
{
    installCreateFace();
    // The tool bar beside the canvas, as the main window has it above.
    QWidget bar;
    bar.setWindowFlags(Qt::FramelessWindowHint);
    auto* button = new OV_DragableButton(&bar);
    button->setText(QStringLiteral("Square"));
    button->setMimeText(QStringLiteral("square"));
    button->resize(80, 30);
    bar.resize(80, 30);
    const QRect window = canvas->window()->frameGeometry();
    bar.move(window.right() + 40, window.top() + 100);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.mapToGlobal(QPoint(0, 0)).x() > window.right(); }, 5000));

    struct Case
    {
        const char* name;
        QString pause;
        Coordinates drop;
    };
    for (const Case& c : {Case{"slow", QStringLiteral("0.02"), {-0.3f, -0.2f}},
                          Case{"fast", QStringLiteral("0.001"), {0.5f, -0.5f}}}) {
        SCOPED_TRACE(c.name);
        const std::size_t shapes = map->mappingGeoObjects().size();
        const std::size_t steps = undo->doneCount();
        const QPoint start = button->mapToGlobal(button->rect().center());
        const QPoint end = global(c.drop);
        QStringList gesture{QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()),
                            QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mousedown"),
                            QStringLiteral("1")};
        gesture << path(start, end, 15.0, c.pause) << QStringLiteral("sleep") << QStringLiteral("0.2")
                << QStringLiteral("mouseup") << QStringLiteral("1");
        xdo(gesture);
        ASSERT_TRUE(QTest::qWaitFor([&] { return undo->doneCount() == steps + 1; }, 10000)) << "one undo step";
        settle();
        ASSERT_EQ(map->mappingGeoObjects().size(), shapes + 1);
        const MappingGeoObjectID made = newestShape();
        const Coordinates landed = centreOf(verticesOf(made));
        const Coordinates pointer = canvasAt(QPointF(canvas->mapFromGlobal(end)));
        const float tolerance = 2.0f / pixelsPerUnit();
        EXPECT_NEAR(landed.x, pointer.x, tolerance);
        EXPECT_NEAR(landed.y, pointer.y, tolerance);
        EXPECT_NE(group->findGroupObject(made), nullptr) << "drawn in the current group";
        undo->undoLastDoneAction();
        settle();
        EXPECT_EQ(map->mappingGeoObjects().size(), shapes);
    }
}

// A click gives the keyboard to what it lands on, as on any widget: on the
// canvas, whose shortcuts then answer (Shift+R makes a square), or on the
// zoom bar's field drawn over it, which the keys then type into.
TEST_F(GLEventRealInput, AClickGivesTheKeyboardToTheCanvasOrToTheFieldDrawnOverIt)
{
    installCreateFace();
    auto* field = canvas->shapesZoomBar()->findChild<QAbstractSpinBox*>(QStringLiteral("lb_zoom"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    const std::size_t shapes = map->mappingGeoObjects().size();
    struct Case
    {
        const char* name;
        QWidget* clicked;
        QWidget* focusedBefore;
        QPoint at;
        QStringList keys;
        std::function<bool()> answered;
    };
    const Case cases[] = {
        {"the canvas", canvas.get(), field, canvas->mapToGlobal(QPoint(40, canvas->height() - 40)),
         {QStringLiteral("key"), QStringLiteral("shift+r")},
         [&] { return map->mappingGeoObjects().size() == shapes + 1; }},
        {"the zoom field", field, canvas.get(), field->mapToGlobal(field->rect().center()),
         {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("type"), QStringLiteral("150")},
         [&] { return field->text().contains(QStringLiteral("150")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.focusedBefore->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.focusedBefore->hasFocus(); }, 30000));
        clickAt(c.at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == c.clicked; }, 30000))
            << "the keyboard went to "
            << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nobody");
        xdo(c.keys);
        EXPECT_TRUE(QTest::qWaitFor(c.answered, 30000))
            << "the keys did nothing; the field shows " << qPrintable(field->text()) << ", the keyboard is with "
            << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nobody");
    }
}

// Over the canvas's window, a click reaches the widget drawn under the
// pointer as it would without the window: the zoom bar's zoom-in button
// zooms in; a plain widget the window around the canvas lays over it (as the
// tutorial's dim layer) takes the click, and the shape under it stays as it
// was, which the same click without the layer selects.
TEST_F(GLEventRealInput, AClickOverTheCanvasReachesTheWidgetDrawnThere)
{
    auto* plus = canvas->shapesZoomBar()->findChild<QPushButton*>(QStringLiteral("pb_plusZoom"));
    ASSERT_NE(plus, nullptr);
    ASSERT_TRUE(plus->isVisible());
    const double zoom = canvas->zoom();
    clickAt(plus->mapToGlobal(plus->rect().center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->zoom() > zoom; }, 30000)) << "the zoom-in button was not reached";

    QWidget holder;
    holder.setWindowFlags(Qt::FramelessWindowHint);
    holder.resize(800, 600);
    auto* inner = new OV_CanvasDrawWidget(&holder);
    inner->setGeometry(holder.rect());
    auto* dim = new QWidget(&holder);
    dim->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 153);"));
    dim->setAttribute(Qt::WA_StyledBackground);
    dim->setGeometry(holder.rect());
    int dimPresses = 0;
    EventCounter counter(dim, QEvent::MouseButtonPress, dimPresses);
    holder.move(canvas->window()->frameGeometry().topLeft());
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder, 30000));
    QMetaObject::invokeMethod(inner, "onResizedImpl", Q_ARG(int, 800), Q_ARG(int, 600));
    settle();
    MappingGeoObject* shape = map->mappingGeoObject(A);
    ASSERT_NE(shape, nullptr);
    const Coordinates centre = centreOf(verticesOf(A));
    const Coordinates px = inner->canvasToWidget(centre);
    const QPoint at = inner->mapToGlobal(QPoint(int(px.x), int(px.y)));
    ASSERT_TRUE(inner->rect().contains(inner->mapFromGlobal(at)));
    for (const bool layered : {true, false}) {
        SCOPED_TRACE(layered ? "under the layer" : "without the layer");
        maps->setAllSelected(mid, false, false);
        settle();
        ASSERT_FALSE(shape->selected());
        dim->setVisible(layered);
        const int presses = dimPresses;
        const std::size_t steps = undo->doneCount();
        clickAt(at);
        if (layered) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return dimPresses == presses + 1; }, 30000)) << "the layer got no press";
            settle();
            EXPECT_FALSE(shape->selected()) << "the click went through the layer";
            EXPECT_EQ(undo->doneCount(), steps);
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return shape->selected(); }, 30000)) << "the click selected nothing";
            EXPECT_EQ(dimPresses, presses);
        }
    }
}

// The zoom bar's buttons are drawn in the canvas's picture of the widgets
// over it: the one under the pointer shows its hover image there, brighter
// than its own, and goes back to its own once the pointer leaves it, for
// another button or for the canvas. Resting on a button shows its tip.
TEST_F(GLEventRealInput, TheZoomBarButtonUnderThePointerShowsItsHoverLookAndTip)
{
    OV_ShapesZoomWidget* bar = canvas->shapesZoomBar();
    auto* plus = bar->findChild<QPushButton*>(QStringLiteral("pb_plusZoom"));
    auto* minus = bar->findChild<QPushButton*>(QStringLiteral("pb_minusZoom"));
    ASSERT_NE(plus, nullptr);
    ASSERT_NE(minus, nullptr);
    ASSERT_TRUE(plus->isVisible());
    ASSERT_TRUE(minus->isVisible());
    // The images the buttons show, as their style sheet names them.
    struct Look
    {
        QPushButton* button;
        int normal, hovered;
    };
    const auto look = [](QPushButton* button, const char* name) {
        const QImage normal(QStringLiteral(":/icones/zoom/zoom_%1_a2a2a2_32x32.png").arg(QLatin1String(name)));
        const QImage hovered(QStringLiteral(":/icones/zoom/zoom_%1_cccccc_32x32.png").arg(QLatin1String(name)));
        return Look{button, brightest(normal, normal.rect()), brightest(hovered, hovered.rect())};
    };
    const Look looks[] = {look(plus, "plus"), look(minus, "minus")};
    for (const Look& l : looks)
        ASSERT_GT(l.hovered, l.normal) << qPrintable(l.button->objectName());
    // Whether the button shows its hover image in the canvas's picture: its
    // brightest pixel there is nearer the hover image's than its own's.
    const auto shownHovered = [this](const Look& l) {
        const QImage& picture = canvas->overlayPicture();
        const qreal dpr = picture.devicePixelRatio();
        const QRect area(canvas->mapFromGlobal(l.button->mapToGlobal(QPoint())), l.button->size());
        const int most = brightest(picture, QRect((QPointF(area.topLeft()) * dpr).toPoint(), area.size() * dpr));
        return std::abs(most - l.hovered) < std::abs(most - l.normal);
    };
    const QPoint away = canvas->mapToGlobal(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->overlayPicture().isNull(); }, 30000));
    // Tips show in the active window, or in one that always shows them: the
    // test programs run beside it may take the activation away.
    canvas->window()->setAttribute(Qt::WA_AlwaysShowToolTips);
    struct Case
    {
        const char* name;
        QPoint at;
        QPushButton* hovered;
    };
    const Case cases[] = {
        {"away from the bar", away, nullptr},
        {"over zoom-in", plus->mapToGlobal(plus->rect().center()), plus},
        {"from zoom-in to zoom-out", minus->mapToGlobal(minus->rect().center()), minus},
        {"back over zoom-in", plus->mapToGlobal(plus->rect().center()), plus},
        {"from zoom-in to the canvas", away, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TipRecorder tips;
        moveTo(c.at);
        const auto asExpected = [&] {
            return std::all_of(std::begin(looks), std::end(looks),
                               [&](const Look& l) { return shownHovered(l) == (l.button == c.hovered); });
        };
        EXPECT_TRUE(QTest::qWaitFor(asExpected, 30000))
            << "zoom-in shows " << (shownHovered(looks[0]) ? "hovered" : "normal") << ", zoom-out shows "
            << (shownHovered(looks[1]) ? "hovered" : "normal");
        for (const Look& l : looks)
            EXPECT_EQ(l.button->underMouse(), l.button == c.hovered) << qPrintable(l.button->objectName());
        if (c.hovered) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return tips.shown.contains(c.hovered->toolTip()); }, 30000))
                << "tips shown: " << qPrintable(tips.shown.join(QStringLiteral(" | ")));
        }
    }
}

} // namespace
} // namespace OV2::test
